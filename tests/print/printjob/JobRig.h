/*
 * Builds a graph scroll in memory, sends it through the viewer's job writer and the print
 * program's reader, and hands back the records for comparison. The Add functions give a record
 * fixed settings, create its control under the host widget and link the two through
 * DisplayControl; the tests then feed samples, comments or intervals into the returned control.
 * RoundTrip comes last, because the job is written from what the scroll, its controls and the
 * window hold at that moment. Records belong to the fixture and controls to their parent widget,
 * so the scroll and the records hold plain pointers to both.
 */
#pragma once
// Graph scrolls built the way the screen window builds them: model records
// with their track controls, fed with known samples, comments and intervals.
#include "controls/DepthTrack.h"
#include "controls/Lithology.h"
#include "controls/TimeTrack.h"
#include "controls/ValuesPanel.h"
#include "print/PrintJob.h"
#include "support/TestEnv.h"
#include "viewer/document/PrintJobWriter.h"
#include "viewer/document/ScreenModel.h"

#include <QWidget>
#include <memory>
#include <vector>

namespace jobrig {

// 15/12/2026 00:00:00 on the wall clock.
constexpr int64_t kStart = 1797292800;

inline viewer::ObjectFont Font(const char* name, int size, int color, bool bold) {
  viewer::ObjectFont f;
  f.Name = QString::fromUtf8(name);
  f.size = size;
  f.color = color;
  f.bold = bold;
  return f;
}

// One curve of a time track. Tests fill it by position, so the order of the fields matters and a
// new field belongs at the end, with a default.
struct TimeCurve {
  int id;
  float min, max;
  TColor color;
  int type = 0;
  bool reversed = false;
  bool histogram = false;
  int style = 0;
  QString title = QStringLiteral("ROP");
  QString unit = QStringLiteral("m/h");
  int textDistance = 0;
  TColor hatch = 0x00FF00;  // of its hatching or shading
};

class JobTest : public MorwickTest {
protected:
  void SetUp() override {
    MorwickTest::SetUp();
    host = std::make_unique<QWidget>();
    host->resize(1600, 1200);
    panel = new TValuesPanel(host.get());
    scroll.id = 3;
    scroll.type = viewer::ObjectType::PerformanceGraph;
    scroll.Name = QStringLiteral("graph_scroll3");
    scroll.width = 900;
    scroll.top = 40;
    scroll.color = -16777201;
    scroll.HeaderTop = 12;
    window.Well = QStringLiteral("Well A");
    window.Wellbore = QStringLiteral("Bore 1");
    window.PrintShowDateHours = 6;
  }
  // Deleting the host deletes the panel and the tracks created under it. The records live on until
  // the fixture goes, and their DisplayControl pointers must not be used after this.
  void TearDown() override {
    host.reset();
    MorwickTest::TearDown();
  }

  // The record sits behind a unique_ptr, so its address survives growth of the vector; the
  // returned reference and the pointer in scroll.Children depend on that.
  viewer::ScreenObject& NewRecord(int type, int id) {
    records.push_back(std::make_unique<viewer::ScreenObject>());
    viewer::ScreenObject& r = *records.back();
    r.type = type;
    r.id = id;
    r.Name = QStringLiteral("graph_%1").arg(id);
    r.width = 200;
    r.height = 600;
    r.top = 0;
    // Ids that differ modulo 5 stand side by side: 5 gives 10, 6 gives 220, 8 gives 640.
    r.left = 10 + 210 * (id % 5);
    r.color = 0xFFFFFF;
    r.scale = 10;
    r.verticalLines = 4;
    r.Gridcolor = 0xC0C0C0;
    r.headerColor = 0x00FFFF;
    r.MinorGridcolor = 0x808080;
    r.MinorGridLines = 2;
    r.HMinorGridLines = 3;
    r.MinorGridstyle = 2;
    r.lineThickness = 1;
    r.CurveSpace = 22;
    // Depends on the id so that a job with graphs 5 and 6 carries both values of the flag.
    r.hideGridValue = id % 2 == 0;
    r.showComments = true;
    r.Basefont = Font("DejaVu Sans", 8, 0x000080, false);
    r.Commentfont = Font("DejaVu Serif", 9, 0x008000, true);
    r.CurveTextfont = Font("Liberation Mono", 7, 0, true);
    r.secBasetfont = Font("Liberation Sans", 10, 0, false);
    r.Headerfont = Font("DejaVu Sans", 11, 0, true);
    scroll.Children.push_back(&r);
    return r;
  }

  TGraphicControl2* AddTimeTrack(int id, const std::vector<TimeCurve>& curves,
                                 int64_t start = kStart, QWidget* parent = nullptr) {
    viewer::ScreenObject& r = NewRecord(viewer::ObjectType::TimeGraph, id);
    auto* t = new TGraphicControl2(parent ? parent : host.get());
    t->setObjectName(r.Name);
    t->SetValuesPanel(panel);
    // Some flags follow from the curve id, so that curves differ: 1 gets false and false for the
    // two remainders, 2 gets true and false, 9 gets false and true.
    for (const TimeCurve& c : curves)
      t->InitializeCurvesList(c.id, c.min, c.max, c.color, 1, c.title, c.unit, true, 2,
                              c.histogram, -1, -1, c.reversed, c.type, false, c.id % 2 == 0,
                              c.id % 3 == 0, true, c.textDistance, c.style, 4, c.hatch);
    t->DrawCurve(10, 4, r.width, r.height, int(curves.size()), start, true, 0, 0, 0);
    r.DisplayControl = t;
    return t;
  }

  // The track covers 500 units of depth from topDepth, so 1000 ends at 1500. Curves 21 and 22 are
  // given nearly opposite flags, so a swapped or lost flag shows up in a comparison.
  TGraphicControl3* AddDepthTrack(int id, float depthScale, int topDepth) {
    viewer::ScreenObject& r = NewRecord(viewer::ObjectType::DepthGraph, id);
    r.scale = depthScale;
    r.StartDepth = topDepth;
    r.EndDepth = float(topDepth + 500);
    auto* t = new TGraphicControl3(host.get());
    t->setObjectName(r.Name);
    t->SetValuesPanel(panel);
    t->InitializeCurvesList(21, 0, 150, 0x0000FF, 2, QStringLiteral("GR"), QStringLiteral("API"),
                            false, 0, false, -1, -1, true, false, true, false, 0, false, 1, 3,
                            0x123456);
    t->InitializeCurvesList(22, -5, 5, 0xFF0000, 1, QStringLiteral("SP"), QStringLiteral("mV"),
                            true, 1, true, 2, -1, false, true, false, true, 2, false, 6, 5, 0);
    t->DrawCurve(depthScale, 4, r.width, r.height, 2, float(topDepth + 500), false, 0, 0, 0);
    r.DisplayControl = t;
    return t;
  }

  TLithologyControl* AddLithology(int id) {
    viewer::ScreenObject& r = NewRecord(viewer::ObjectType::Lithology, id);
    r.scale = 0.5f;
    r.standardvalue = QStringLiteral("LITHOLOGY");
    r.lithologyType = 'I';
    r.hintBackcolor = 0xE0FFFF;
    r.Hintfont = Font("DejaVu Sans", 8, 0x000000, true);
    auto* col = new TLithologyControl(host.get());
    col->setObjectName(r.Name);
    // The control receives the address of hover, which is why the font is a fixture member and not
    // a local.
    col->SetupControlsColors_Fonts(r.color, r.hintBackcolor, &hover);
    col->InitilaizeControl(r.scale, 60, 400, 0);
    r.DisplayControl = col;
    return col;
  }

  // The job through the file and the print program's reader.
  tarrow::PrintJobList RoundTrip(bool historyScreen = false) {
    const QString text = HelperAppManager::PrintJobXML(&scroll, historyScreen, window);
    const QString path = HelperAppManager::PrintJobFilePath();
    EXPECT_TRUE(HelperAppManager::WritePrintJobFile(text, path));
    tarrow::PrintJobList list;
    tarrow::ReadXmlFile(path, list);
    // The log is counted from the start of the test, so an error logged while the tracks were
    // being filled fails here too.
    EXPECT_EQ(ErrorLogBlocks(), 0) << ErrorLogText().toStdString();
    return list;
  }

  std::unique_ptr<QWidget> host;
  TValuesPanel* panel = nullptr;
  platform::TFont hover;
  viewer::ScreenObject scroll;
  std::vector<std::unique_ptr<viewer::ScreenObject>> records;
  HelperAppManager::PrintJobWindow window;
};

} // namespace jobrig
