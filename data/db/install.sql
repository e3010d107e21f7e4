-- Installation rows of the local tables.

INSERT INTO UserCredentials (Username, Password, URL, RememberMe, RequestFilePath)
  VALUES ('', '', '', 'false', '');

INSERT INTO StandardValues (ID, StandardValue, UserValue) VALUES
  (1, 'ACTIVITYCODE', 'Activity'),
  (2, 'DATETIME', 'Date Time'),
  (3, 'DEPHEVERT', 'Hole Depth TVD'),
  (4, 'DEPHEMEAS', 'Hole Depth'),
  (5, 'DEPBTMEAS', 'Bit Depth'),
  (6, 'BPOS', 'Block Position'),
  (7, 'HKLA', 'Hook Load'),
  (8, 'WOBA', 'Weight on Bit'),
  (9, 'RPMA', 'Rotary Speed'),
  (10, 'TQA', 'Torque'),
  (11, 'SPPA', 'Pump Pressure'),
  (12, 'MFIA', 'Flow In'),
  (13, 'MFOA', 'Flow Out'),
  (14, 'ROPA', 'Rate of Penetration'),
  (15, 'SPM1', 'Pump 1 Strokes'),
  (16, 'SPM2', 'Pump 2 Strokes'),
  (17, 'TVA', 'Pit Volume Total'),
  (18, 'MDIA', 'Mud Weight In'),
  (19, 'MTIA', 'Mud Temperature In'),
  (20, 'GASA', 'Total Gas'),
  (21, 'METH', 'Methane C1'),
  (22, 'ETH', 'Ethane C2'),
  (23, 'PRP', 'Propane C3'),
  (24, 'IBUT', 'Iso-Butane'),
  (25, 'NBUT', 'Normal-Butane'),
  (26, 'H2S', 'Hydrogen Sulphide'),
  (27, 'DXC', 'Corrected d-Exponent');

INSERT INTO DepthStandardValues (ID, StandardValue, UserValue) VALUES
  (1, 'DEPHEMEAS', 'Hole Depth'),
  (2, 'DEPBTMEAS', 'Bit Depth'),
  (3, 'DEPHEVERT', 'Hole Depth TVD'),
  (4, 'LAGDEPTH', 'Lagged Depth');

INSERT INTO ActivitiesDB (Code, ActivtyCode) VALUES
  (1, 'Drilling'),
  (2, 'Reaming'),
  (3, 'Circulating'),
  (4, 'Tripping In'),
  (5, 'Tripping Out'),
  (6, 'Connection'),
  (7, 'Running Casing'),
  (8, 'Cementing'),
  (9, 'Logging'),
  (10, 'Rig Repair'),
  (11, 'Waiting on Weather'),
  (12, 'Other');

INSERT INTO RockTbl (Lithology, DisplayName, BMBFile) VALUES
  ('SST', 'Sandstone', 'Sandstone.bmp'),
  ('SH', 'Shale', 'Shale.bmp'),
  ('LST', 'Limestone', 'Limestone.bmp'),
  ('DOL', 'Dolomite', 'Dolomite.bmp'),
  ('SLT', 'Siltstone', 'Siltstone.bmp'),
  ('CLY', 'Claystone', 'Claystone.bmp'),
  ('MRL', 'Marl', 'Marl.bmp'),
  ('ANH', 'Anhydrite', 'Anhydrite.bmp'),
  ('SALT', 'Salt', 'Salt.bmp'),
  ('COAL', 'Coal', 'Coal.bmp'),
  ('CGL', 'Conglomerate', 'Conglomerate.bmp'),
  ('CHT', 'Chert', 'Chert.bmp');
