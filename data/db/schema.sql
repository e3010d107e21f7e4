-- Local tables of the alias "DBDEMOS". Text columns are never NULL so that
-- look-ups by exact text behave the same for empty values.

CREATE TABLE UserCredentials (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Username VARCHAR(50) NOT NULL DEFAULT '',
  Password TEXT NOT NULL DEFAULT '',
  URL VARCHAR(255) NOT NULL DEFAULT '',
  RememberMe VARCHAR(5) NOT NULL DEFAULT 'false',
  RequestFilePath VARCHAR(255) NOT NULL DEFAULT ''
);

CREATE TABLE StandardValues (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  StandardValue VARCHAR(50) NOT NULL DEFAULT '',
  UserValue VARCHAR(100) NOT NULL DEFAULT ''
);

CREATE TABLE DepthStandardValues (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  StandardValue VARCHAR(50) NOT NULL DEFAULT '',
  UserValue VARCHAR(100) NOT NULL DEFAULT ''
);

-- Mapping tables: no key, several rows may share well, wellbore and
-- standard value; readers take the first in rowid order.
CREATE TABLE WitsmlWellLogDepthMapping (
  WitsmlWellID TEXT NOT NULL DEFAULT '',
  WitsmlWellboreID TEXT NOT NULL DEFAULT '',
  WitsmlWellLogID TEXT NOT NULL DEFAULT '',
  WitsmlLogHeaderID TEXT NOT NULL DEFAULT '',
  WellLogMnemonic TEXT NOT NULL DEFAULT '',
  MnemonicID INTEGER,
  StandardValueID TEXT NOT NULL DEFAULT '',
  StartIndex TEXT NOT NULL DEFAULT ''
);
CREATE INDEX WitsmlWellLogDepthMapping_Well
  ON WitsmlWellLogDepthMapping (WitsmlWellID, WitsmlWellboreID);

CREATE TABLE WitsmlWellLogTimeMapping (
  WitsmlWellID TEXT NOT NULL DEFAULT '',
  WitsmlWellboreID TEXT NOT NULL DEFAULT '',
  WitsmlWellLogID TEXT NOT NULL DEFAULT '',
  WitsmlLogHeaderID TEXT NOT NULL DEFAULT '',
  WellLogMnemonic TEXT NOT NULL DEFAULT '',
  StandardValueID TEXT NOT NULL DEFAULT '',
  StartIndex TEXT NOT NULL DEFAULT ''
);
CREATE INDEX WitsmlWellLogTimeMapping_Well
  ON WitsmlWellLogTimeMapping (WitsmlWellID, WitsmlWellboreID);

CREATE TABLE WitsmlRealtimeMapping (
  WitsmlWellID TEXT NOT NULL DEFAULT '',
  WitsmlWellboreID TEXT NOT NULL DEFAULT '',
  RealtimeUID TEXT NOT NULL DEFAULT '',
  RealtimeHeaderUID TEXT NOT NULL DEFAULT '',
  RealtimeID TEXT NOT NULL DEFAULT '',
  Unit TEXT NOT NULL DEFAULT '',
  Type TEXT NOT NULL DEFAULT '',
  RealtimeMnemonic TEXT NOT NULL DEFAULT '',
  StandardValueID TEXT NOT NULL DEFAULT ''
);
CREATE INDEX WitsmlRealtimeMapping_Well
  ON WitsmlRealtimeMapping (WitsmlWellID, WitsmlWellboreID);

CREATE TABLE ActivitiesDB (
  Code INTEGER NOT NULL,
  ActivtyCode VARCHAR(50) NOT NULL DEFAULT ''
);

CREATE TABLE RockTbl (
  Lithology VARCHAR(20) NOT NULL DEFAULT '',
  DisplayName VARCHAR(50) NOT NULL DEFAULT '',
  BMBFile VARCHAR(100) NOT NULL DEFAULT ''
);
