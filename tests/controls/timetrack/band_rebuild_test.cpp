// A zoom's new layout drawn a band of rows at a time: the picture and the
// points' rows are those of the layout drawn whole, for every mix of curve,
// grid and picture, and the zoom of a tall track never holds all its rows.
#include "TrackRig.h"

#include <QFile>

#include <cmath>
#include <fstream>
#include <string>

using namespace rig;
using Track = TGraphicControl2;

namespace {

// What one case lays out, draws and zooms.
struct BandMix {
  int style = 0;       // the line curve's style (5 hatched; 6-8 shaded with a second curve)
  int pen = 1;
  bool histogram = false;
  bool small = false;  // a history screen's 8-bit picture
  int minorStyle = 0;
  int zoom = 1;
  bool log = false;
  bool comments = false;
  bool wrap = false;   // values past the right edge
  int textType = 0;    // a text curve beside the line curve (1, 2)
  int textDistance = 0;
  int bandRows = 37;
  std::string Name() const {
    return "style " + std::to_string(style) + " pen " + std::to_string(pen) +
           (histogram ? " histogram" : "") + (small ? " 8-bit" : " full colour") + " minor " +
           std::to_string(minorStyle) + " zoom " + std::to_string(zoom) + (log ? " log" : "") +
           (comments ? " comments" : "") + (wrap ? " wrap" : "") + " text " +
           std::to_string(textType) + "/" + std::to_string(textDistance) + " band " +
           std::to_string(bandRows);
  }
};

class TimeTrackBands : public TrackHostTest {
protected:

  static constexpr int kW = 90, kH = 240;

  // A track of the mix with its samples, zoomed as the user zooms it: the
  // new layout drawn in bands of bandRows (0: whole).
  Track* Zoomed(const BandMix& m, int bandRows) {
    Track* t = NewStyledTrack();
    t->SetBandRows(bandRows);
    t->SetHistoryScreen(m.small);
    const float lo = m.log ? 1 : 0, hi = m.log ? 1000 : 100;
    Curve line;
    line.style = m.style;
    line.thickness = m.pen;
    line.histogram = m.histogram;
    line.min = lo;
    line.max = hi;
    line.hatchStyle = platform::bsBDiagonal;
    AddTo(*t, line);
    if (m.style >= 6) {
      Curve second = line;
      second.id = 2;
      second.color = kBlue;
      AddTo(*t, second);
    }
    if (m.textType != 0) {
      Curve text;
      text.id = 3;
      text.color = kPurple;
      text.type = m.textType;
      text.textDistance = m.textDistance;
      text.precision = m.textType == 2;
      text.decimals = 1;
      AddTo(*t, text);
    }
    if (m.log)
      t->SetLogAndMin_MaxValue(true, lo, hi);
    // 8-bit: a history week at 300 s a row; full colour: 10 s a row.
    const int ts = m.small ? 300 : 10;
    const int span = m.small ? 604800 - 3600 : kH * 10 - 50;
    const int step = m.small ? 900 : 10;
    t->DrawCurve(ts, 4, kW, kH, int(t->CurveList().size()), kStart, false, 2, m.minorStyle, 2);
    for (int s = 0, i = 0; s <= span; s += step, ++i) {
      const float wave = 0.5f + 0.45f * std::sin(float(i) / 7.0f);
      const float past = 140 + 10 * wave;  // beyond the right edge
      const float v = m.log ? 2 + 800 * wave : (m.wrap && i % 23 > 15 ? past : 100 * wave);
      t->SetXY(v, s, 1, QStringLiteral("u"), kStart + s, true);
      if (m.style >= 6)
        t->SetXY(m.log ? 2 + 800 * (1 - wave) : 100 * (1 - wave), s, 2, QStringLiteral("u"),
                 kStart + s, true);
      if (m.textType != 0 && i % 3 == 0)
        t->SetXYTextCurve(float(i / 5), QString::number(i / 5), s, 3, QStringLiteral("u"),
                          kStart + s, true);
    }
    if (m.comments)
      for (int s = 35; s < span; s += span / 9)
        t->AddComment(s, QStringLiteral("note %1").arg(s), kStart + s);
    // New curve scales first, which lays out the wrap traces.
    t->SetRebuildCurveScale(true);
    t->Paint();
    t->SetXZoom(m.zoom);
    t->SetZoom(float(m.zoom));
    t->resize(kW * m.zoom, kH * m.zoom);
    t->SetRebuildScale(true);
    t->Paint();
    return t;
  }
  static void AddTo(Track& t, const Curve& c) {
    t.InitializeCurvesList(c.id, c.min, c.max, c.color, c.thickness, c.title, c.unit,
                           c.precision, c.decimals, c.histogram, c.xHist, c.yHist, c.reversed,
                           c.type, c.keepHeaderHeight, false, false, false, c.textDistance,
                           c.style, c.hatchStyle, c.hatchColor);
  }
  static QImage Shown(const Track& t) {
    return t.BackBuffer().convertToFormat(QImage::Format_RGB32);
  }
};

// Every curve style with every pen, plain and as a histogram, on both kinds
// of picture; the grid's minor style, the zoom, the scale, comments, wrap
// traces, text curves and the band's height run through their values
// across them, so that band edges fall on sample rows, label rows and
// comment rows alike.
std::vector<BandMix> BandTable() {
  std::vector<BandMix> table;
  const int bands[] = {37, 60, 64, 120, 181};
  int i = 0;
  for (int style = 0; style <= 8; ++style)
    for (int pen = 1; pen <= 4; ++pen)
      for (const bool histogram : {false, true})
        for (const bool small : {false, true}) {
          BandMix m;
          m.style = style;
          m.pen = pen;
          m.histogram = histogram;
          m.small = small;
          m.minorStyle = i % 4;
          m.zoom = 1 + (i / 2) % 5;
          m.log = (i / 3) % 2 == 1 && style < 6;
          m.comments = (i / 4) % 2 == 1;
          m.wrap = !m.log && (i / 5) % 4 == 1;
          m.textType = (i / 6) % 3;
          m.textDistance = (i / 7) % 2 == 1 ? 15 : 0;
          m.bandRows = m.zoom % 2 == 0 ? 60 * m.zoom : bands[i % 5];
          table.push_back(m);
          ++i;
        }
  return table;
}

TEST_F(TimeTrackBands, AZoomDrawnInBandsIsTheZoomDrawnWhole) {
  int differing = 0;
  for (const BandMix& m : BandTable()) {
    SCOPED_TRACE(m.Name());
    Track* whole = Zoomed(m, 1 << 30);
    Track* banded = Zoomed(m, m.bandRows);
    ASSERT_GT(banded->height(), 2 * m.bandRows);
    // Fills and shown wrap traces keep the whole drawing.
    const bool bands = m.style <= 4 && !m.wrap;
    EXPECT_EQ(banded->RebuildBands() > 0, bands);
    EXPECT_EQ(whole->RebuildBands(), 0);
    // The bytes as kept (an 8-bit picture's indexes and its table too).
    EXPECT_TRUE(whole->BackBuffer() == banded->BackBuffer());
    EXPECT_EQ(whole->BackBuffer().colorTable(), banded->BackBuffer().colorTable());
    const QImage a = Shown(*whole), b = Shown(*banded);
    ASSERT_EQ(a.size(), b.size());
    if (a != b) {
      ++differing;
      ADD_FAILURE() << "pixels differ";
      pixels::SaveArtefact(a, QStringLiteral("band_whole_%1").arg(differing));
      pixels::SaveArtefact(b, QStringLiteral("band_banded_%1").arg(differing));
    }
    // What later samples and the read-out go by.
    for (size_t k = 0; k < whole->CurveList().size(); ++k) {
      const auto& p = whole->CurveList()[k]->Points;
      const auto& q = banded->CurveList()[k]->Points;
      ASSERT_EQ(p.size(), q.size());
      for (size_t j = 0; j < p.size(); ++j) {
        ASSERT_EQ(p[j].Y, q[j].Y) << "curve " << k << " point " << j;
        ASSERT_EQ(p[j].LabelPosition, q[j].LabelPosition) << "curve " << k << " point " << j;
      }
      EXPECT_EQ(whole->CurveList()[k]->DashPhase, banded->CurveList()[k]->DashPhase);
    }
    for (size_t k = 0; k < whole->CommentList().size(); ++k) {
      EXPECT_EQ(whole->CommentList()[k].Y, banded->CommentList()[k].Y);
      EXPECT_EQ(whole->CommentList()[k].X, banded->CommentList()[k].X);
    }
    delete whole;
    delete banded;
  }
}

// The peak of the process's resident memory since the last reset, in kB.
long PeakKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0)
      return std::stol(line.substr(6));
  return -1;
}
bool ResetPeak() {
  std::ofstream refs("/proc/self/clear_refs");
  refs << "5";
  return bool(refs);
}

// A tall track zoomed in: its 64 MB of new rows were all in place before
// any was packed, beside the rows it kept.
TEST_F(TimeTrackBands, AZoomOfATallTrackNeverHoldsItsWholeNewPicture) {
  Track* t = NewStyledTrack();
  Curve c;
  AddTo(*t, c);
  t->DrawCurve(10, 4, 200, 3200, 1, kStart, false, 4, 1, 2);
  for (int s = 0; s <= 31000; s += 10)
    t->SetXY(50 + 30 * std::sin(float(s) / 900.0f), s, 1, QStringLiteral("u"), kStart + s, true);
  t->PackRowsOutOfView(true);
  ASSERT_TRUE(ResetPeak());
  const long before = PeakKb();
  ASSERT_GT(before, 0);
  t->SetXZoom(5);
  t->SetZoom(5);
  t->resize(1000, 16000);
  t->SetRebuildScale(true);
  t->Paint();
  const long added = PeakKb() - before;
  EXPECT_GT(t->RebuildBands(), 10);
  const size_t picture = t->PictureBytes();
  ASSERT_GE(picture, size_t(60) << 20);
  EXPECT_LT(size_t(added) * 1024, picture / 4) << added << " kB added";
  // What a paint shows of it is what was drawn: a curve's pixels mid-way.
  const QImage mid = t->BackBuffer().copy(0, 8000, 1000, 400);
  EXPECT_GT(pixels::Count(mid, Q(kRed), mid.rect()), 100);
  delete t;
}

} // namespace
