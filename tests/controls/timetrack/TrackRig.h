#pragma once
// A time track on a host widget with its read-out panel, pure fixture
// colours and a few shortcuts for registering curves and laying out grids.
#include "controls/TimeTrack.h"
#include "controls/ValuesPanel.h"
#include "support/Pixels.h"
#include "support/TestEnv.h"

#include <QWidget>
#include <memory>

namespace rig {

constexpr TColor kRed = 0x0000FF, kBlue = 0xFF0000, kGrid = 0x00FF00, kMinor = 0xFF00FF;
constexpr TColor kHatch = 0x00FFFF, kText = 0x000000, kComment = 0x008080, kBack = 0xFFFFFF;
constexpr TColor kPurple = 0x800080, kTeal = 0x808000;
// 15/12/2026 00:00:00 on the wall clock.
constexpr int64_t kStart = 1797292800;

inline uint32_t Q(TColor c) { return platform::TColorToQRgb(c) & 0xFFFFFF; }

struct Curve {
  int id = 1;
  TColor color = kRed;
  float min = 0, max = 100;
  int thickness = 1;
  int style = 0;
  int hatchStyle = 0;
  TColor hatchColor = kHatch;
  bool reversed = false;
  bool histogram = false;
  int xHist = -1, yHist = -1;
  int type = 0;
  int textDistance = 0;
  bool precision = false;
  int decimals = 0;
  QString title = QStringLiteral("ROP");
  QString unit = QStringLiteral("m/h");
  bool keepHeaderHeight = false;
};

// The fixture's colours and fonts on a track.
inline void StyleTrack(TGraphicControl2& t) {
  t.SetBrushColor(kBack);
  t.SetGridColorThickness(kGrid, 1, kMinor);
  platform::TFont base;
  base.Name = QStringLiteral("DejaVu Sans");
  base.Color = kText;
  platform::TFont comment = base;
  comment.Color = kComment;
  t.SetLabels(base, comment, base, base);
}

// Tracks of a test's own on a host widget that takes them with it.
class TrackHostTest : public MorwickTest {
protected:
  void SetUp() override {
    MorwickTest::SetUp();
    host = std::make_unique<QWidget>();
    host->resize(1200, 1200);
  }
  void TearDown() override {
    host.reset();
    MorwickTest::TearDown();
  }
  // A new track on the host, styled as the rig's.
  TGraphicControl2* NewStyledTrack() {
    auto* t = new TGraphicControl2(host.get());
    StyleTrack(*t);
    return t;
  }

  std::unique_ptr<QWidget> host;
};

class TrackTest : public TrackHostTest {
protected:
  void SetUp() override {
    TrackHostTest::SetUp();
    panel = new TValuesPanel(host.get());
    track = new TGraphicControl2(host.get());
    track->setObjectName(QStringLiteral("timeGraph_7"));
    track->move(10, 20);
    track->SetValuesPanel(panel);
    StyleTrack(*track);
  }

  void Add(const Curve& c) {
    track->InitializeCurvesList(c.id, c.min, c.max, c.color, c.thickness, c.title, c.unit,
                                c.precision, c.decimals, c.histogram, c.xHist, c.yHist,
                                c.reversed, c.type, c.keepHeaderHeight, false, false, false,
                                c.textDistance, c.style, c.hatchStyle, c.hatchColor);
  }
  // Grid without time labels, no vertical lines: only the major rows are
  // drawn (in kGrid), so curve colours stand alone.
  void Plain(int w, int h, int timeScale = 10) {
    track->DrawCurve(timeScale, 0, w, h, int(track->CurveList().size()), kStart, true, 0, 3, 0);
  }
  // A sample at a position, with its wall-clock time.
  void Xy(float value, int position, int id = 1, bool noGrow = false) {
    track->SetXY(value, position, id, QStringLiteral("m/h"), kStart + position, noGrow);
  }
  QImage Buffer() const { return track->BackBuffer().copy(); }

  TValuesPanel* panel = nullptr;
  TGraphicControl2* track = nullptr;
};

} // namespace rig
