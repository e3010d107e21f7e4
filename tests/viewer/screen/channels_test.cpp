// Channel request fragments from the real-time mapping table.
#include "ScreenRig.h"

#include <QRegularExpression>

namespace {

// Before each test the fixture fills the mapping table with five rows for one well, so request
// fragments built for that well can turn standard values into mnemonics. Tests compare just the
// mnemonics pulled out of a request, so order and repeats count while the rest of the XML does
// not.
class ChannelTest : public ScreenTest {
protected:
  void SetUp() override {
    ScreenTest::SetUp();
    Map("ROPA", "rop");
    Map("WOBA", "wob");
    Map("DEPHEMEAS", "bitdepth_md");
    Map("HKLA", "hookload");
    Map("DEPBTMEAS", "dbtm");
  }
  // The UID is derived from the well, so "W-001" gives "RT-W-001". The wellbore is the same in
  // each row, which leaves the well id to tell two wells apart.
  static void Map(const QString& standardValue, const QString& mnemonic,
                  const QString& well = "W-001") {
    localdb::RealtimeMappingRow r;
    r.WitsmlWellID = well;
    r.WitsmlWellboreID = "WB-001-1";
    r.RealtimeUID = "RT-" + well;
    r.RealtimeMnemonic = mnemonic;
    r.StandardValueID = standardValue;
    localdb::InsertRealtimeMapping(r);
  }
  // The mnemonics of a request, in order.
  static QStringList Mnemonics(const QString& request) {
    QStringList out;
    static const QRegularExpression re("<mnemonic>([^<]*)</mnemonic>");
    for (auto it = re.globalMatch(request); it.hasNext();)
      out << it.next().captured(1);
    return out;
  }
};

TEST_F(ChannelTest, DepthGraphGivesItsOwnThenEachCurveAndItsDepth) {
  TMDIForm* w = BuildFixture("window_graphs.xml", 800, 600);
  w->WellID = "W-001";
  w->WellboreID = "WB-001-1";
  viewer::ScreenObject* depth = Record(w, 22);
  QString request = w->ObjectChannelRequest(depth);
  // Each curve adds its own channel and then its depth channel. The depth mnemonic is repeated for
  // each curve, not merged, which gives bitdepth_md three times for two curves.
  for (viewer::CurveObj& c : depth->Curves) {
    request += w->CurveChannelRequest(&c);
    request += w->DepthCurveChannelRequest(&c);
  }
  EXPECT_EQ(Mnemonics(request),
            QStringList({"bitdepth_md", "rop", "bitdepth_md", "wob", "bitdepth_md"}));
  // The look-ups also write what they found back into the object and its curves, so these fields
  // are filled only after the request calls above.
  EXPECT_EQ(depth->RealtimeMnemonic, "bitdepth_md");
  EXPECT_EQ(depth->RealtimeUID, "RT-W-001");
  EXPECT_EQ(depth->Curves[0].RealtimeMnemonic, "rop");
  EXPECT_EQ(depth->Curves[1].DepthRealtimeMnemonic, "bitdepth_md");
}

TEST_F(ChannelTest, UnmappedValuesKeepTheirMnemonicAndAskNothing) {
  TMDIForm w(nullptr, "x.xml", 1);
  w.WellID = "W-001";
  w.WellboreID = "WB-001-1";
  viewer::CurveObj curve;
  curve.standardvalue = "TQA";  // no row
  curve.RealtimeUID = "old-uid";
  curve.RealtimeMnemonic = "old";
  EXPECT_TRUE(w.CurveChannelRequest(&curve).isEmpty());
  EXPECT_EQ(curve.RealtimeMnemonic, "old");
  EXPECT_EQ(curve.RealtimeUID, "old-uid");

  // A toolbar entry counts only what this start found.
  TMDIForm::ToolBarStruct entry{"DEPHEVERT", "tvd_from_before"};
  EXPECT_TRUE(w.ToolbarChannelRequest(&entry).isEmpty());
  TMDIForm::ToolBarStruct mapped{"DEPBTMEAS", QString()};
  EXPECT_EQ(Mnemonics(w.ToolbarChannelRequest(&mapped)), QStringList({"dbtm"}));
  EXPECT_EQ(mapped.RealtimeMnemonic, "dbtm");

  // Another well's rows are not this screen's.
  Map("TQA", "torque", "W-002");
  // TQA now has a row, but under W-002, while the form asks for W-001, so the result is as empty
  // as before.
  EXPECT_TRUE(w.CurveChannelRequest(&curve).isEmpty());
}

TEST_F(ChannelTest, RealTimeRequestCoversTheScreenAndTheToolbar) {
  TMDIForm* w = BuildFixture("window_builders.xml", 800, 600);
  w->WellID = "W-001";
  w->WellboreID = "WB-001-1";
  int started = 0;
  // The gate is checked inside the callback because it has to be open by the time the real-time
  // start happens, not just after CreateRealTimeThread returns.
  w->Seams().StartRealTime = [&](TMDIForm* f) {
    ++started;
    EXPECT_TRUE(f->Shared->RealTimeGate);
  };
  w->CreateRealTimeThread();
  EXPECT_EQ(started, 1);
  EXPECT_EQ(w->RealTimeUID, "RT-W-001");
  // lblValue HKLA, vbShow0 WOBA, txtStd ROPA; the time table's HKLA and
  // WOBA; the depth table's ROPA; then the toolbar's DEPHEMEAS, DEPBTMEAS.
  EXPECT_EQ(Mnemonics(w->RealTimeRequest),
            QStringList({"hookload", "wob", "rop", "hookload", "wob", "rop", "bitdepth_md", "dbtm"}));
  // A hostile mnemonic is put in as text, not as request XML.
  Map("SPPA", "<evil/>");
  // The second call looks the mappings up again, so a row added after the first call reaches the
  // new request.
  w->CreateRealTimeThread();
  EXPECT_FALSE(w->RealTimeRequest.contains("<evil/>"));
  EXPECT_TRUE(w->RealTimeRequest.contains("&lt;evil/&gt;"));
}

TEST_F(ChannelTest, LastDepthOfAnObjectWithoutAStandardValueIsZero) {
  TMDIForm w(nullptr, "x.xml", 1);
  int asked = 0;
  w.Seams().LastDepthLookup = [&](TMDIForm*, viewer::ScreenObject*) {
    ++asked;
    return 1523.0f;
  };
  viewer::ScreenObject r;
  // Blank text and "Error" count as no standard value, with or without spaces around them. The
  // look-up would answer 1523, so a zero shows that it was not consulted.
  for (const char* sv : {"", "  ", "Error", " Error "}) {
    r.standardvalue = sv;
    EXPECT_EQ(w.getLastDepth_ByStandardValue(&r), 0.0f) << sv;
  }
  EXPECT_EQ(asked, 0);
  r.standardvalue = "DEPHEMEAS";
  EXPECT_EQ(w.getLastDepth_ByStandardValue(&r), 1523.0f);
  EXPECT_EQ(asked, 1);
}

} // namespace
