// The three column kinds of the page composer: their layout once per
// build, and the slice of their body that one page holds; the activity
// names of activity text curves.
#include "print/pages/PageComposer.h"

#include "common/ErrorLog.h"
#include "controls/CurveHeader.h"
#include "controls/DepthTrack.h"
#include "controls/TimeTrack.h"
#include "localdb/LocalTables.h"
#include "platform/NumText.h"
#include "platform/Paths.h"
#include "print/pages/PrintLithologyControl.h"
#include "print/pages/SliceFills.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace tarrow {

namespace {

// A job font at the page's font factor; a missing block gives the
// track's defaults.
platform::TFont PageFont(const std::optional<ObjectFont>& f, float g, bool withColour) {
  platform::TFont font;
  if (!f)
    return font;
  font.Name = f->Name;
  font.Size = std::max(1, int(float(f->size) * g));
  if (withColour)
    font.Color = f->color;
  font.Bold = f->bold;
  return font;
}

int Scaled(int v, float g) { return int(float(v) * g); }

// The four label fonts of a track at the page's font factor.
struct LabelFonts {
  platform::TFont Base, Comment, Value, CurveText;
};
LabelFonts LabelFontsOf(const ScreenObject& r, float g) {
  return {PageFont(r.Basefont, g, true), PageFont(r.Commentfont, g, true),
          PageFont(r.secBasetfont, g, false), PageFont(r.CurveTextfont, g, false)};
}

// Rows beyond each end of a slice whose samples, comments and grid labels
// are drawn too: more than any text or pen of the column reaches over a
// page break, so both pages draw their part of it.
int MarginOf(const ScreenObject& r, float g) {
  const LabelFonts f = LabelFontsOf(r, g);
  int text = 0;
  for (const platform::TFont* font : {&f.Base, &f.Comment, &f.Value, &f.CurveText})
    text = std::max(text, platform::PointsToPixels96(font->Size));
  int pen = Scaled(r.lineThickness, g);
  for (const CurveObj& k : r.Curves)
    pen = std::max(pen, Scaled(k.LineThickness, g) + 1);
  return 2 * text + 4 * pen + 16;
}

// The points of a curve that the picture's rows [from, to) need (the
// picture and a margin around it): those whose rows fall inside and one
// more on each side, so that the lines into and out of it are drawn.
// Points out of key order are all taken.
template <class RowOf>
std::pair<size_t, size_t> PointsFor(const std::vector<point_struct>& points, bool sorted, int from,
                                    int to, RowOf rowOf) {
  if (!sorted)
    return {0, points.size()};
  auto below = [&](int limit) {
    return size_t(std::partition_point(points.begin(), points.end(),
                                       [&](const point_struct& p) { return rowOf(p) < limit; }) -
                  points.begin());
  };
  size_t lo = below(from), hi = below(to);
  lo = lo > 0 ? lo - 1 : 0;
  hi = std::min(points.size(), hi + 1);
  return {lo, hi};
}

// The points of curve i that a slice of rows rows draws: those that reach
// its rows, and for a curve whose drawing carries on from sample to sample
// those from its first; all of them where the whole curve is asked for.
// (Fills are found on the whole column beforehand, and the ends of the
// curves that bound them are kept by the track.)
template <class Layout, class RowOf>
std::pair<size_t, size_t> SlicePointsOf(const Layout& layout, const std::vector<point_struct>& points,
                                        size_t i, int rows, bool whole, RowOf rowOf) {
  if (whole)
    return {0, points.size()};
  const int M = layout.Margin;
  auto range = PointsFor(points, layout.Sorted[i], -M, rows + M, rowOf);
  if (layout.Stateful[i])
    range.first = 0;
  return range;
}

template <class Key>
std::vector<bool> SortedCurves(const ScreenObject& r, Key key) {
  std::vector<bool> sorted;
  for (const CurveObj& k : r.Curves)
    sorted.push_back(std::is_sorted(
        k.Points.begin(), k.Points.end(),
        [&](const point_struct& a, const point_struct& b) { return key(a) < key(b); }));
  return sorted;
}

// Whether a column's fills can be found on its curves alone: no colour of
// its background, grid, labels or comments (all drawn before any curve)
// is the colour a fill stops at.
bool FillsBoundByCurvesOnly(const ScreenObject& r) {
  std::vector<int> borders;
  for (const CurveObj& k : r.Curves)
    if (k.Curve_Style == 5)
      borders.push_back(k.Color);
  if (r.Curves.size() >= 2 && r.Curves[0].Curve_Style >= 6)
    borders.push_back(r.Curves[0].Color);
  std::vector<int> others = {r.backcolor, r.Gridcolor, r.MinorGridcolor};
  // A missing font draws in the default black.
  others.push_back(r.Basefont ? r.Basefont->color : 0);
  others.push_back(r.Commentfont ? r.Commentfont->color : 0);
  for (int b : borders)
    for (int o : others)
      if ((b & 0xFFFFFF) == (o & 0xFFFFFF))
        return false;
  return true;
}

// Hatched curves (style 5) and shading between the first two (6 and up)
// are drawn by a track's full redraw only.
bool NeedsRedraw(const ScreenObject& r) {
  return std::any_of(r.Curves.begin(), r.Curves.end(),
                     [](const CurveObj& k) { return k.Curve_Style >= 5; });
}

// The curves whose points the seed strip of the fill planner draws whole:
// a hatched curve is bounded by lines to its own ends, and the shading's
// seeds lie where the first two curves cross. And how many curves a strip
// of the planner draws: none after the last that can make a fill.
std::vector<bool> SeedCurvesOf(const ScreenObject& r, size_t& planCurves) {
  std::vector<bool> seeds(r.Curves.size(), false);
  planCurves = 0;
  for (size_t i = 0; i < r.Curves.size(); ++i)
    if (r.Curves[i].Curve_Style == 5) {
      seeds[i] = true;
      planCurves = i + 1;
    }
  if (r.Curves.size() >= 2 && r.Curves[0].Curve_Style >= 6) {
    seeds[0] = seeds[1] = true;
    planCurves = std::max<size_t>(planCurves, 2);
  }
  return seeds;
}

// Whether the planner may find a column's first run of fills on an 8-bit
// picture: drawn bare (no text), with solid lines only up to the last curve
// that can bound a fill, the pixels of each colour are those of a
// full-colour picture. (Thin patterned lines run on into the rows beyond a
// full-colour picture only.)
bool PlanSmall(const ScreenObject& r, bool bare, size_t planCurves) {
  if (!bare)
    return false;
  for (size_t i = 0; i < planCurves && i < r.Curves.size(); ++i) {
    const CurveObj& k = r.Curves[i];
    if (k.CurveType != 0 || (k.Curve_Style >= 1 && k.Curve_Style <= 4))
      return false;
  }
  return true;
}

// Whether the planner may find a column's shading and the hatching of a
// curve after the shaded pair in one pass, each on a picture without the
// other's fill. The shading comes first (curve 1 is not hatched: its
// hatching is made within the shading). Drawn bare, what lies under it is
// the background, and curves 0 and 1 in curve 0's colour, the shading's
// border, which it leaves as it is (a value text as curve 1 has its own
// colour, and is drawn again after the shading). So its painting changes no
// pixel that bounds the hatching unless its brush has a hatched curve's
// colour.
bool FillsInOnePass(const ScreenObject& r, bool bare) {
  if (!bare || r.Curves.size() < 3 || r.Curves[0].Curve_Style < 6 || r.Curves[1].Curve_Style == 5)
    return false;
  const TColor brush = r.Curves[0].Hashering_Color & 0xFFFFFF;
  for (size_t i = 2; i < r.Curves.size(); ++i)
    if (r.Curves[i].Curve_Style == 5 && (r.Curves[i].Color & 0xFFFFFF) == brush)
      return false;
  return true;
}

// Whether one of a depth column's first `curves` curves comes back from the
// left as its dotted trace: a value at or past its scale's right end. Only a
// full-colour picture carries the trace's dots on over its top and bottom
// edges as the taller picture has them (TCanvas::SetRowsBeyond), so such a
// column's fills are found in full colour.
bool DepthTraceShows(const TGraphicControl3& track, const ScreenObject& r, size_t curves) {
  for (size_t i = 0; i < curves && i < r.Curves.size(); ++i) {
    const CurveObj& k = r.Curves[i];
    const auto* curve = track.FindCurve(k.id);
    if (!curve || k.HideCurve)
      continue;
    for (const point_struct& p : k.Points)
      if (track.Data().DrawnX(track.ColumnOf(*curve, p.value) - track.width()) >= -2)
        return true;
  }
  return false;
}

// Curves whose drawing at a sample depends on every sample before it: the
// dash phase of a wide patterned pen runs on from the first sample, a text
// curve with a text distance counts from the last label, and merged
// histogram bars from the bar they join. A slice gives them all their
// samples from the first on.
std::vector<bool> StatefulCurves(const ScreenObject& r, bool byDepth) {
  std::vector<bool> out;
  for (const CurveObj& k : r.Curves) {
    const bool dashed = k.Curve_Style >= 1 && k.Curve_Style <= 4 && k.LineThickness > 0;
    const bool spaced = !byDepth && k.CurveType != 0 && k.TextDistance >= 1;
    const bool merged =
        k.IsHistogram && (k.XHistogramInterval != -1 || k.YHistogramInterval != -1);
    out.push_back(dashed || spaced || merged);
  }
  return out;
}

// A print track's look from its record: hidden, named, its colours, grid
// and label fonts at the page's scale g.
void SetUpPrintTrack(TLogTrack& track, const ScreenObject& record, float g, const QString& name) {
  track.hide();
  track.setObjectName(name + QString::number(record.id));
  track.SetBrushColor(record.backcolor);
  track.SetGridColorThickness(record.Gridcolor, Scaled(record.lineThickness, g), record.MinorGridcolor);
  const LabelFonts fonts = LabelFontsOf(record, g);
  track.SetLabels(fonts.Base, fonts.Comment, fonts.Value, fonts.CurveText);
}

// Draws one slice of a track over target's rows from row first: the track
// holds the only picture over those rows, so it draws in place; draw puts
// the grid and the samples, and hatching or shading takes a redraw after.
// True when the picture drawn is still target's.
// fills decide the flood fills (none: the picture is flooded as it stands);
// seeds: the slice holds every sample and gives them their seeds; bare: it
// is drawn for its fills only, without grid and comments.
template <class Track, class Draw>
bool DrawSliceInPlace(Track& track, int first, int bodyRows, int margin, bool needsRedraw,
                      TSliceFills* fills, bool seeds, bool bare, QImage target, Draw draw) {
  track.ClearSamples();
  track.SetPrintWindow(first, bodyRows, margin);
  track.SetPrintFills(fills);
  if (fills)
    fills->BeginSlice(seeds);
  const uchar* const rowsAt = target.constBits();
  const int rows = target.height();
  track.SetPrintSmall(target.format() == QImage::Format_Indexed8);
  track.SetPrintPicture(std::move(target));
  // Drawn sample by sample in the order a full redraw takes, the picture is
  // the redrawn one already; only hatching and shading need the redraw, and
  // then the samples are only kept for it.
  track.SetPrintQuiet(needsRedraw);
  draw(rows);
  track.SetPrintQuiet(false);
  if (needsRedraw) {
    track.SetRebuildScale(true);
    track.SetPrintBare(bare);
    track.Print_rePaint();
    track.SetPrintBare(false);
  }
  const bool drawn = track.BackBuffer().constBits() == rowsAt;
  track.SetPrintPicture(QImage());
  track.SetPrintFills(nullptr);
  track.SetPrintSmall(false);
  return drawn;
}

} // namespace

int TPageComposer::BodyRowsOf(double rows) {
  constexpr double kMost = 1 << 30;
  if (!(rows >= 1))
    return 1;
  return int(std::min(rows, kMost));
}

QString TPageComposer::GetActivityName(int code) {
  if (!m_activitiesRead) {
    m_activitiesRead = true;
    try {
      for (const QSqlRecord& row : localdb::Select(
               QStringLiteral("SELECT Code, ActivtyCode FROM ActivitiesDB ORDER BY rowid"))) {
        const int c = row.value(0).toInt();
        if (!m_activities.contains(c))  // the first row of a code holds
          m_activities.insert(c, row.value(1).toString());
      }
    } catch (const std::exception& e) {
      LogOnce(QStringLiteral("GetActivityName"), QString::fromUtf8(e.what()));
    }
  }
  auto it = m_activities.find(code);
  return it == m_activities.end() ? QStringLiteral("Undefined Status") : *it;
}

void TPageComposer::DrawHeader(Layout& layout) {
  ScreenObject& record = *layout.record;
  const Column& c = layout.c;
  auto header = std::make_unique<TGraphicControl1>();
  header->hide();
  header->setObjectName(QStringLiteral("GraphHeader5_") + QString::number(record.id));
  header->resize(c.Wh, c.HeaderHeight);
  header->CurveSpace = int(float(record.CurveSpace) * c.f);
  if (!record.Headerfont)
    LogOnce(QStringLiteral("DrawHeader"),
            QStringLiteral("Column %1 has no header font; the default is used").arg(record.id));
  const platform::TFont font = PageFont(record.Headerfont, c.g, false);
  header->SetHeaderBrushColor(record.headerColor, font.Name, font.Size, font.Bold, true);
  header->SetLogarithmic(record.logarithmic);
  for (const CurveObj& k : record.Curves)
    header->AddLine(k.id, k.CurveTitle, k.Color, k.min, k.max, Scaled(k.LineThickness, c.g),
                    k.HideCurve, k.Unit, false, k.IsReversed, k.HideValues, k.HideQuarterValues,
                    k.Curve_Style);
  header->RePaint_Print();
  layout.Header = header->BackBuffer.copy();
  record.HeaderControl = header.get();
  layout.HeaderControl = std::move(header);
}

// ---------------------------------------------------------------- time graphs

void TPageComposer::LayOutTimeGraph(ScreenObject& record) {
  LayOutGraph(record, false);
}

void TPageComposer::LayOutGraph(ScreenObject& record, bool byDepth) {
  const QString method = byDepth ? QStringLiteral("DrawDepthGraph") : QStringLiteral("DrawTimeGraph");
  const QString kind = byDepth ? QStringLiteral("Depth graph %1") : QStringLiteral("Time graph %1");
  Layout layout;
  layout.record = &record;
  // Screen pixels per time or depth step at the page's size.
  if (!PlaceColumn(record, byDepth ? m_metrics.Base() * 0.02f : m_metrics.Base() / 60.0f, layout.c))
    return;
  // A time scale counts in whole minutes; a depth scale may be a fraction.
  if (byDepth ? !(record.scale > 0) : int(record.scale) <= 0) {
    LogOnce(method, kind.arg(record.id) +
                        (byDepth ? QStringLiteral(" has no depth scale; left out")
                                 : QStringLiteral(" has no time scale; left out")));
    return;
  }
  record.CurveCount = int(record.Curves.size());
  DrawHeader(layout);
  if (!record.Basefont || !record.Commentfont || !record.secBasetfont || !record.CurveTextfont)
    LogOnce(method, kind.arg(record.id) + QStringLiteral(" lacks a font; defaults are used"));
  auto keyOf = byDepth ? +[](const point_struct& p) { return double(p.depthKey); }
                       : +[](const point_struct& p) { return double(p.key); };
  // Rows at screen size: the job's height, or as far as the first curve
  // with samples reaches; then the page factor.
  double rows = record.height;
  for (const CurveObj& k : record.Curves)
    if (!k.Points.empty()) {
      rows = std::trunc(keyOf(k.Points.back()) / record.scale + 0.5);
      break;
    }
  rows = std::max(rows, 1.0);
  layout.BodyRows = BodyRowsOf(double(float(rows) * layout.c.f));
  layout.Margin = MarginOf(record, layout.c.g);
  layout.Sorted = SortedCurves(record, keyOf);
  layout.Stateful = StatefulCurves(record, byDepth);
  layout.NeedsRedraw = NeedsRedraw(record);
  layout.PlanBare = FillsBoundByCurvesOnly(record);
  layout.SeedCurves = SeedCurvesOf(record, layout.PlanCurves);
  layout.PlanSmall = PlanSmall(record, layout.PlanBare, layout.PlanCurves);
  layout.PlanTogether = FillsInOnePass(record, layout.PlanBare);
  if (layout.NeedsRedraw)
    PlanFills(layout);
  AddLayout(std::move(layout));
}

void TPageComposer::PlanFills(Layout& layout) {
  layout.Fills = std::make_unique<TSliceFills>(layout.BodyRows, layout.c.Wh);
  // Each run of fills is found on the column as the runs before it left
  // it, strip by strip from the top, each strip drawing the samples that
  // reach it as a page does; a strip's picture is all the memory taken
  // beside the runs kept. The first strip draws every sample of the curves
  // that bound a fill or give its seeds: its fills have the whole column's
  // seeds, and the track keeps the ends of those curves from it.
  const int strip = std::clamp(m_metrics.Height / 4, 256, 1024);
  // The first run is found on an 8-bit picture where its pixels are the
  // same: a plan reads and clears the whole column's pixels. Later runs are
  // found on the fills of the runs before them, painted in full colour;
  // or, where the runs before them change no pixel that bounds them, in
  // the first run's pass (PlanTogether).
  QImage picture;
  auto pictureFor = [&](int run) {
    const QImage::Format format =
        run == 0 && layout.PlanSmall ? QImage::Format_Indexed8 : QImage::Format_RGB32;
    if (picture.isNull() || picture.format() != format)
      picture = QImage(layout.c.Wh, std::min(strip, layout.BodyRows), format);
    return &picture;
  };
  constexpr int kMostRuns = 8;  // a track makes two at most
  int runs = 0;
  m_planning = true;
  const struct Done {
    bool& planning;
    ~Done() { planning = false; }
  } done{m_planning};
  for (int run = 0; run < kMostRuns;) {
    const int together = run == 0 && layout.PlanTogether ? kMostRuns : 1;
    layout.Fills->StartCapture(run, together);
    QImage* strips = pictureFor(run);
    for (int first = 0; first < layout.BodyRows; first += strip) {
      const int rows = std::min(strip, layout.BodyRows - first);
      m_seedStrip = first == 0;
      DrawBody(layout, first, ViewOf(*strips, 0, 0, layout.c.Wh, rows));
      m_seedStrip = false;
      if (first == 0 && run == 0) {
        // The first strip's track may find that the run needs full colour
        // (PlanSmall turned off): it starts again on such a picture.
        if (strips->format() == QImage::Format_Indexed8 && !layout.PlanSmall) {
          layout.Fills->StartCapture(run, together);
          strips = pictureFor(run);
          first -= strip;
          continue;
        }
        // The strip with its seeds is drawn to its end: its runs are all
        // the column's.
        KeepEnds(layout);
        runs = layout.Fills->RunsMade();
        if (runs == 0)
          return;
        layout.Fills->CaptureUpTo(runs);
      }
      if (first == 0)
        GiveBackSeedSamples(layout);
    }
    layout.Fills->SolveCapture();
    const int solved = layout.Fills->Regions();
    if (solved <= run || solved >= runs)
      break;
    run = solved;
  }
}

size_t TPageComposer::CurvesDrawn(const Layout& layout) const {
  const size_t all = layout.record->Curves.size();
  return m_planning ? std::min(all, layout.PlanCurves) : all;
}

bool TPageComposer::WholeCurve(const Layout& layout, size_t i) const {
  return m_whole || (m_seedStrip && layout.SeedCurves[i]);
}

void TPageComposer::KeepEnds(Layout& layout) {
  if (layout.record->type == PrintType::TimeGraph)
    static_cast<TGraphicControl2*>(layout.Body.get())->KeepPrintEnds();
  else if (layout.record->type == PrintType::DepthGraph)
    static_cast<TGraphicControl3*>(layout.Body.get())->KeepPrintEnds();
}

// The seed strip's samples are every sample of the curves that bound a
// fill: their room goes back at once, where the track would keep what it
// holds for the next slice's few hundred samples.
void TPageComposer::GiveBackSeedSamples(Layout& layout) {
  if (layout.record->type == PrintType::TimeGraph)
    static_cast<TGraphicControl2*>(layout.Body.get())->ClearSamples(true);
  else if (layout.record->type == PrintType::DepthGraph)
    static_cast<TGraphicControl3*>(layout.Body.get())->ClearSamples(true);
}

bool TPageComposer::DrawTimeSlice(Layout& layout, int first, QImage target) {
  ScreenObject& record = *layout.record;
  const Column& c = layout.c;
  const int M = layout.Margin;
  // One track per column draws one slice after another: its picture, its
  // curves and their labels are made once.
  auto* track = static_cast<TGraphicControl2*>(layout.Body.get());
  if (!track) {
    auto made = std::make_unique<TGraphicControl2>();
    track = made.get();
    layout.Body = std::move(made);
    SetUpPrintTrack(*track, record, c.g, QStringLiteral("timeGraph5_"));
    track->SetPrintDateHours((*m_records)[0]->printtime);
    for (const CurveObj& k : record.Curves)
      track->InitializeCurvesList(k.id, k.min, k.max, k.Color, Scaled(k.LineThickness, c.g),
                                  k.CurveTitle, k.Unit, k.ApplyPrecision, k.Precision,
                                  k.IsHistogram, k.XHistogramInterval, k.YHistogramInterval,
                                  k.IsReversed, k.CurveType, true, k.HideCurve, k.HideValues,
                                  k.HideQuarterValues, k.TextDistance, k.Curve_Style,
                                  k.Hashering_Style, k.Hashering_Color);
    if (record.logarithmic && !record.Curves.empty())
      track->SetLogAndMin_MaxValue(true, record.Curves[0].min, record.Curves[0].max);
    // Print mode first, so that the picture is made as printing keeps it;
    // there is nothing to redraw yet.
    track->Print_rePaint();
    track->SetZoom(c.f);
    record.DisplayControl = track;
  }
  const auto draw = [&](int rows) {
    const int64_t start = record.startIndex;
    track->DrawCurve(int(record.scale), record.verticalLines, c.Wh, rows, record.CurveCount, start,
                     record.hideGridValue, record.MinorGridLines, record.MinorGridstyle,
                     record.HMinorGridLines);
    // The comments on the picture, and the one before them: a comment with
    // the text of the last one is not added again. Comments go first, under
    // the curves, as a full redraw lays them.
    const std::vector<Comment_struct>& comments = record.Comments;
    for (size_t j = 0; j < comments.size(); ++j) {
      auto inside = [&](size_t n) {
        const int row = track->RowOf(comments[n].position);
        return row >= -M && row < rows + M;
      };
      if (inside(j) || (j + 1 < comments.size() && inside(j + 1)))
        track->AddComment(comments[j].position, comments[j].text, start + comments[j].position);
    }
    // A redraw draws a curve's wrap trace as one dotted line through all its
    // points: where the trace shows, the curve is drawn from its first one.
    if (layout.NeedsRedraw && !layout.WrapsChecked) {
      layout.WrapsChecked = true;
      const int xz = track->Data().Xz();
      for (size_t i = 0; i < record.Curves.size(); ++i) {
        const CurveObj& k = record.Curves[i];
        const auto* curve = track->FindCurve(k.id);
        if (!curve || k.CurveType != 0)
          continue;
        for (const point_struct& p : k.Points)
          if ((track->ColumnOf(*curve, p.value) - track->Data().UnzoomedWidth()) * xz >= -2) {
            layout.Stateful[i] = true;
            break;
          }
      }
    }
    // The height comes from the job: samples near the bottom must not grow it.
    std::vector<TGraphicControl2::Sample> samples;
    for (size_t i = 0; i < CurvesDrawn(layout); ++i) {
      const CurveObj& k = record.Curves[i];
      const auto [lo, hi] = SlicePointsOf(layout, k.Points, i, rows, WholeCurve(layout, i),
                                          [&](const point_struct& p) { return track->RowOf(p.key); });
      // A slice that a redraw follows only keeps its samples: a line curve's
      // go to the track in one call, not one call each (the seed strip
      // hands over every sample of the curves that bound a fill).
      if (layout.NeedsRedraw && k.CurveType == 0) {
        samples.clear();
        samples.reserve(hi - lo);
        for (size_t j = lo; j < hi; ++j)
          samples.push_back({k.Points[j].value, k.Points[j].key, start + k.Points[j].key});
        if (hi > lo)
          track->AppendSamples(k.id, samples, QString(), true);
        continue;
      }
      for (size_t j = lo; j < hi; ++j) {
        const point_struct& p = k.Points[j];
        const int64_t time = start + p.key;
        switch (k.CurveType) {
        case 0:
          track->SetXY(p.value, p.key, k.id, QString(), time, true);
          break;
        case 1:
          track->SetXYTextCurve(p.value, GetActivityName(int(p.value)), p.key, k.id, QString(),
                                time, true);
          break;
        case 2:
          track->SetXYTextCurve(p.value, platform::QFormatGeneral(double(p.value), 15), p.key,
                                k.id, QString(), time, true);
          break;
        default:
          break;
        }
      }
    }
  };
  return DrawSliceInPlace(*track, first, layout.BodyRows, M, layout.NeedsRedraw,
                          m_whole ? nullptr : layout.Fills.get(), m_seedStrip, m_planning && layout.PlanBare,
                          std::move(target), draw);
}

// ---------------------------------------------------------------- depth graphs

void TPageComposer::LayOutDepthGraph(ScreenObject& record) {
  LayOutGraph(record, true);
}

bool TPageComposer::DrawDepthSlice(Layout& layout, int first, QImage target) {
  ScreenObject& record = *layout.record;
  const Column& c = layout.c;
  const int M = layout.Margin;
  auto* track = static_cast<TGraphicControl3*>(layout.Body.get());
  if (!track) {  // made once per column, as a time track
    auto made = std::make_unique<TGraphicControl3>();
    track = made.get();
    layout.Body = std::move(made);
    SetUpPrintTrack(*track, record, c.g, QStringLiteral("depthGraph5_"));
    for (const CurveObj& k : record.Curves)
      track->InitializeCurvesList(k.id, k.min, k.max, k.Color,
                                  int(float(k.LineThickness) * c.g + 0.5f), k.CurveTitle,
                                  QString(), k.ApplyPrecision, k.Precision, k.IsHistogram,
                                  k.XHistogramInterval, k.YHistogramInterval, k.IsReversed,
                                  k.HideCurve, k.HideValues, k.HideQuarterValues, 0, true,
                                  k.Curve_Style, k.Hashering_Style, k.Hashering_Color);
    if (record.logarithmic && !record.Curves.empty())
      track->SetLogAndMin_MaxValue(true, record.Curves[0].min, record.Curves[0].max);
    track->Print_rePaint();
    track->SetZoom(c.f);
    record.DisplayControl = track;
  }
  const auto draw = [&](int rows) {
    track->DrawCurve(record.scale, record.verticalLines, c.Wh, rows, record.CurveCount,
                     float(record.startDepth) + 500.0f, record.hideGridValue, record.MinorGridLines,
                     record.MinorGridstyle, record.HMinorGridLines);
    if (m_planning && m_seedStrip && layout.PlanSmall &&
        DepthTraceShows(*track, record, layout.PlanCurves))
      layout.PlanSmall = false;
    for (size_t i = 0; i < CurvesDrawn(layout); ++i) {
      const CurveObj& k = record.Curves[i];
      const auto [lo, hi] = SlicePointsOf(layout, k.Points, i, rows, WholeCurve(layout, i),
                                          [&](const point_struct& p) { return track->RowOf(p.depthKey); });
      for (size_t j = lo; j < hi; ++j)
        track->SetXY(k.Points[j].value, k.Points[j].depthKey, k.id, QString());
    }
  };
  return DrawSliceInPlace(*track, first, layout.BodyRows, M, layout.NeedsRedraw,
                          m_whole ? nullptr : layout.Fills.get(), m_seedStrip, m_planning && layout.PlanBare,
                          std::move(target), draw);
}

// ---------------------------------------------------------------- lithology columns

void TPageComposer::LayOutLithologyColumn(ScreenObject& record) {
  Layout layout;
  layout.record = &record;
  if (!PlaceColumn(record, m_metrics.Base() * 0.02f, layout.c))
    return;
  const Column& c = layout.c;
  if (!(record.scale > 0)) {
    LogOnce(QStringLiteral("DrawLithologyColumn"),
            QStringLiteral("Lithology column %1 has no depth scale; left out").arg(record.id));
    return;
  }
  const QString legendFile =
      platform::JoinPath(platform::ProgramFolder(), record.lithologyType == 'I'
                                                        ? QStringLiteral("Icons/Interpreted.png")
                                                        : QStringLiteral("Icons/Cuttings.png"));
  layout.Header = QImage(legendFile);
  layout.StretchHeader = true;
  if (layout.Header.isNull())
    LogOnce(QStringLiteral("DrawLithologyColumn"),
            QStringLiteral("Cannot read the legend picture ") + legendFile);

  auto column = std::make_unique<TPrintGraphicLithologyControl>();
  column->setObjectName(QStringLiteral("Lithology5_") + QString::number(record.id));
  // The column's intervals are the mud log's depths. The depth tracks
  // beside it begin at their first depth: so does the column, level with
  // them; without a depth track it begins where the screen's column began
  // (depth 0 in a job that does not say).
  int topDepth = record.startDepth;
  for (const ScreenObject* sibling : (*m_records)[1]->Children)
    if (sibling->type == PrintType::DepthGraph) {
      topDepth = sibling->startDepth;
      break;
    }
  layout.LithologyTop = topDepth;
  int height = 500;
  if (!record.Intervals.empty()) {
    const double f = c.f;
    const double h =
        (double(record.Intervals.back().end - topDepth) / (double(record.scale) * f)) * f * f;
    height = BodyRowsOf(h);
  }
  // Nothing is drawn until a page asks for its slice.
  column->SetWindow(0, 0);
  column->InitilaizeControl(c.f, record.scale, c.Wh, height, topDepth);
  column->SetupControlsColors_Fonts(record.backcolor);
  for (const Interval_struct& i : record.Intervals)
    column->AddInterval(i.id, i.start, i.end);
  for (const Lithology_Struct2& piece : record.Lithologies)
    column->AddLithology(piece.id, piece.code, piece.percent, piece.path);
  layout.BodyRows = BodyRowsOf(column->Rows());
  record.DisplayControl = column.get();
  layout.Body = std::move(column);
  AddLayout(std::move(layout));
}

bool TPageComposer::DrawLithologySlice(Layout& layout, int first, QImage target) {
  auto* column = static_cast<TPrintGraphicLithologyControl*>(layout.Body.get());
  column->SetWindow(first, target.height());
  column->RedrawPending = true;
  column->RePaint_Print();
  if (column->BackBuffer.isNull())
    return false;
  QPainter p(&target);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.drawImage(0, 0, column->BackBuffer);
  return true;
}

} // namespace tarrow
