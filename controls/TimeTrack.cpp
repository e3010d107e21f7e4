#include "controls/TimeTrack.h"

#include "common/DashLine.h"
#include "common/EpicDate.h"
#include "common/ErrorLog.h"
#include "controls/TrackDrawing.h"
#include "platform/NumText.h"
#include "platform/TimeUtil.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

using namespace platform;
using trackdraw::TruncPixel;

namespace {

constexpr int kGrowStep = 300;
constexpr int kMajorRow = 60;       // pixels between major rows at zoom 1
constexpr int64_t kWeek = 604800;

int ClampInt(int64_t v) {
  if (v > std::numeric_limits<int>::max())
    return std::numeric_limits<int>::max();
  if (v < std::numeric_limits<int>::min())
    return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

// Shortest text that reads back as the same single-precision value.
QString ShortestFloat(float v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  if (r.ec != std::errc())
    return QString();
  return QString::fromLatin1(buf, static_cast<int>(r.ptr - buf));
}

// A new sample's point; its bar starts on its own row.
TGraphicControl2::point_struct NewPoint(int x, int y, float value, int position, int64_t time) {
  TGraphicControl2::point_struct p;
  p.X = x;
  p.Y = p.BarY = y;
  p.Value = value;
  p.Position = position;
  p.Time = time;
  return p;
}

QRect SegmentRect(int x1, int y1, int x2, int y2, int penWidth) {
  const int pad = std::max(1, penWidth) + 1;
  return QRect(QPoint(std::min(x1, x2), std::min(y1, y2)),
               QPoint(std::max(x1, x2), std::max(y1, y2)))
      .adjusted(-pad, -pad, pad, pad);
}

} // namespace

TGraphicControl2::TGraphicControl2(QWidget* parent) : TLogTrack(parent) {
  m_leftClickOnly = true;
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  Canvas.SetImage(&BackBuffer);
  TimeLabel = new QLabel(this);
  TimeLabel->setProperty("Tag", 5);
  TimeLabel->hide();
  EnsureShapes();
}

TGraphicControl2::~TGraphicControl2() {
  try {
    Canvas.Release();
    // Labels and shapes live in other widgets but belong to the track.
    for (auto& c : CurveList)
      delete c->ValueLabel.data();
    delete TimeLabel.data();
    delete ReadoutLine.data();
    delete ZoomFrame.data();
    CurveList.clear();
    CommentList.clear();
  } catch (...) {
    LogFailure("Graphic2 : Destructor");
  }
}

// Called inside a catch block: logs the exception being handled.
void TGraphicControl2::LogFailure(const char* method) {
  try {
    throw;
  } catch (const std::exception& e) {
    ErrorLog(objectName(), QString::fromLatin1(method), QString::fromLocal8Bit(e.what()),
             QString::fromStdString(trackdraw::ExceptionClassName(e)));
  } catch (...) {
    ErrorLog(objectName(), QString::fromLatin1(method), QStringLiteral("Unknown exception"),
             QStringLiteral("UnKnown"));
  }
}

// ---------------------------------------------------------------- configuration

void TGraphicControl2::SetLabels(const TFont& baseFont, const TFont& commentFont,
                                 const TFont& valueFont, const TFont& curveTextFont) {
  BaseFont = baseFont;
  CommentFont = commentFont;
  CurveTextFont = curveTextFont;
  SetValueFont(valueFont);
}

void TGraphicControl2::SetBaseFont(const TFont& font) { BaseFont = font; }
void TGraphicControl2::SetCommentFont(const TFont& font) { CommentFont = font; }
void TGraphicControl2::SetCurveTextFont(const TFont& font) { CurveTextFont = font; }

void TGraphicControl2::SetValueFont(const TFont& font) {
  ValueFont = font;
  for (auto& c : CurveList)
    if (c->ValueLabel)
      StyleLabel(c->ValueLabel, ValueFont, c->Color);
}

void TGraphicControl2::SetGridSettings(int timeScale, int verticalLines, bool hideGridValue,
                                       int minorGridLines, int hMinorGridLines,
                                       int minorGridStyle) {
  TimeScale = timeScale;
  VerticalLines = verticalLines;
  HideGridValue = hideGridValue;
  MinorGridLines = minorGridLines;
  HMinorGridLines = hMinorGridLines;
  MinorGridStyle = minorGridStyle;
}

void TGraphicControl2::SetLogAndMin_MaxValue(bool logarithmic, float min, float max) {
  Logarithmic = logarithmic;
  LogMinInt = GetIntFromFloat(min, LogMinScale);
  LogMaxInt = GetIntFromFloat(max, LogMaxScale);
}

void TGraphicControl2::StyleLabel(QLabel* label, const TFont& font, TColor color) {
  if (!label)
    return;
  label->setFont(font.ToQFont());
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, TColorToQColor(color));
  label->setPalette(pal);
  label->setAutoFillBackground(false);
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TGraphicControl2::EnsureShapes() {
  QWidget* p = parentWidget();
  if (!p)
    return;
  if (!ReadoutLine) {
    ReadoutLine = new trackdraw::TTrackShape(p);
    ReadoutLine->setProperty("Tag", 5);
    ReadoutLine->SetFilled(true);
  } else if (ReadoutLine->parentWidget() != p) {
    ReadoutLine->setParent(p);
  }
  if (!ZoomFrame) {
    ZoomFrame = new trackdraw::TTrackShape(p);
    ZoomFrame->move(x() - 1, y() - 1);
  } else if (ZoomFrame->parentWidget() != p) {
    ZoomFrame->setParent(p);
  }
}

void TGraphicControl2::MakeFirstCurveLayout() {
  if (!TimeLabel) {
    TimeLabel = new QLabel(this);
    TimeLabel->setProperty("Tag", 5);
    TimeLabel->hide();
  }
  TFont f = ValueFont;
  f.Color = BaseFont.Color;
  StyleLabel(TimeLabel, f, f.Color);
  if (ValuesPanel && TimeLabel->parentWidget() != ValuesPanel) {
    TimeLabel->setParent(ValuesPanel);
    TimeLabel->hide();
  }
  const int h = QFontMetrics(TimeLabel->font()).height();
  TimeLabel->setGeometry(0, 0, TimeLabel->width(), h);
  NextLabelTop = h + 1;
  ValuesHeight = h;
  EnsureShapes();
}

void TGraphicControl2::InitializeCurvesList(
    int id, float min, float max, TColor Color, int LineThickness, const QString& CurveTitle,
    const QString& Unit, bool ApplyPrecision, int Precision, bool IsHistogram,
    int XHistogramInterval, int YHistogramInterval, bool IsReversed, int CurveType,
    bool keepHeaderHeight, bool HideCurve, bool HideValues, bool HideQuarterValues,
    int TextDistance, int Curve_Style, int Hashering_Style, TColor Hashering_Color) {
  if (CurveList.empty())
    MakeFirstCurveLayout();
  auto c = std::make_unique<CurveObj>();
  c->id = id;
  trackcommon::ModifyCurve(*c, min, max, Color, LineThickness, CurveTitle, ApplyPrecision,
                           Precision, IsReversed, HideCurve, Curve_Style, Hashering_Style,
                           Hashering_Color, IsHistogram, XHistogramInterval, YHistogramInterval);
  c->Unit = Unit;
  c->CurveType = CurveType;
  c->HideValues = HideValues;
  c->HideQuarterValues = HideQuarterValues;
  c->TextDistance = TextDistance;

  QLabel* label = new QLabel(ValuesPanel ? ValuesPanel.data() : static_cast<QWidget*>(this));
  label->setProperty("Tag", id + 100);
  label->hide();
  StyleLabel(label, ValueFont, Color);
  const int h = QFontMetrics(label->font()).height();
  label->setGeometry(0, NextLabelTop, 0, h);
  NextLabelTop += h + 1;
  ValuesHeight += h;
  c->ValueLabel = label;
  CurveList.push_back(std::move(c));
  if (!keepHeaderHeight && ValuesPanel)
    ValuesPanel->resize(ValuesPanel->width(), ValuesHeight);
}

TGraphicControl2::CurveObj* TGraphicControl2::FindCurve(int id) {
  return trackcommon::FindCurve(CurveList, id);
}

// ---------------------------------------------------------------- helpers

int TGraphicControl2::GetIntFromFloat(float v, int& scale) {
  if (!(v > 0))
    return 0;
  v = trackcommon::ScaleToWhole(v, scale);
  if (!(v < 2147483520.0f))
    return std::numeric_limits<int>::max();
  return static_cast<int>(v);
}

int TGraphicControl2::GetIndexofPoint_byYposition(int y, const std::vector<point_struct>& points) {
  return trackcommon::GetIndexofPoint_byYposition(y, points);
}

std::vector<TGraphicControl2::IntersectionPair> TGraphicControl2::Get_IntersectionPoints(
    const std::vector<point_struct>& first, const std::vector<point_struct>& second,
    int thickness) {
  // Positions are whole seconds in rising order: halved, from index 1 on.
  const int n2 = static_cast<int>(second.size());
  auto match = [&](int i) {
    for (int lo = 1, hi = n2 - 1; lo <= hi;) {
      const int mid = lo + (hi - lo) / 2;
      if (second[mid].Position == first[i].Position)
        return mid;
      if (second[mid].Position < first[i].Position)
        lo = mid + 1;
      else
        hi = mid - 1;
    }
    return -1;
  };
  return trackcommon::Get_IntersectionPoints(first, second, thickness, match);
}

int TGraphicControl2::UnzoomedWidth() const { return width() / Xz(); }

int TGraphicControl2::RowOf(int position) const {
  return TruncPixel(static_cast<double>(position) * Zoom / Ts() + 0.5);
}

int TGraphicControl2::ColumnOf(const CurveObj& c, float value) const {
  const double w = width();
  int x;
  if (Logarithmic) {
    const float lo = static_cast<float>(LogMinInt) / (LogMinScale == 0 ? 1 : LogMinScale);
    const float hi = static_cast<float>(LogMaxInt) / (LogMaxScale == 0 ? 1 : LogMaxScale);
    x = TruncPixel(GetLogarithmicOf(value, lo, hi) * w / Xz());
  } else {
    const double k = (c.max == c.min) ? c.min : w / (double(c.max) - c.min);
    x = TruncPixel((double(value) - c.min) * k / Xz() + 0.5);
  }
  // Mirrored within the unzoomed width so that x * XZoom stays on the track.
  if (c.IsReversed)
    x = UnzoomedWidth() - x;
  return x;
}

// ---------------------------------------------------------------- data

void TGraphicControl2::Touch(const QRect& r) { m_dirty = m_dirty.united(r); }

void TGraphicControl2::Flush() {
  Canvas.Release();
  const QRect r = m_dirty.intersected(rect());
  m_dirty = QRect();
  if (r.isEmpty())
    return;
  // One update per turn of the event loop: a history load draws hundreds of
  // thousands of segments, and a region of that many rectangles is slow.
  m_pending = m_pending.united(r);
  if (m_updateQueued)
    return;
  m_updateQueued = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        m_updateQueued = false;
        update(m_pending);
        m_pending = QRect();
      },
      Qt::QueuedConnection);
}

void TGraphicControl2::DrawSegment(CurveObj& c, int x1, int y1, int x2, int y2) {
  if (c.Curve_Style >= 1 && c.Curve_Style <= 4 && c.LineThickness > 1) {
    DrawDashLine(Canvas, c.Curve_Style, &c.DashPhase, x1, y1, x2, y2);
  } else {
    Canvas.MoveTo(x1, y1);
    Canvas.LineTo(x2, y2);
  }
  Touch(SegmentRect(x1, y1, x2, y2, Canvas.Pen.Width));
}

void TGraphicControl2::SetTrackHeight(int h) {
  h = std::clamp(h, 0, kMaxHeight);
  if (h != height())
    resize(width(), h);
}

void TGraphicControl2::ResizeBackBuffer(int w, int h, bool keepPixels) {
  Canvas.Release();
  w = std::max(w, 0);
  h = std::clamp(h, 0, kMaxHeight);
  if (BackBuffer.width() == w && BackBuffer.height() == h && !BackBuffer.isNull())
    return;
  QImage img;
  if (w > 0 && h > 0) {
    img = QImage(w, h, QImage::Format_RGB32);
    if (!img.isNull()) {
      img.fill(TColorToQRgb(BackColor));
      if (keepPixels && !BackBuffer.isNull()) {
        const int rows = std::min(h, BackBuffer.height());
        const int bytes = std::min(w, BackBuffer.width()) * 4;
        for (int y = 0; y < rows; ++y)
          std::memcpy(img.scanLine(y), BackBuffer.constScanLine(y), static_cast<size_t>(bytes));
      }
    }
  }
  BackBuffer = img;
  Canvas.SetImage(&BackBuffer);
}

void TGraphicControl2::Grow(int y, bool noGrow) {
  if (HistoryScreen && !RealTimeStarted)
    return;
  if (noGrow || y + kGrowStep <= height())
    return;
  const int nh = std::min(height() + kGrowStep, kMaxHeight);
  if (nh <= height())
    return;  // at the height limit: samples further down are kept, not drawn
  SetTrackHeight(nh);
  ResizeBackBuffer(width(), nh, true);
  RebuildScale = true;
  update();
}

void TGraphicControl2::AddPoint(CurveObj& c, point_struct p, bool noGrow) {
  const int position = p.Position, y = p.Y;
  c.Points.push_back(std::move(p));
  LastPosition = position;
  Grow(y, noGrow);
}

void TGraphicControl2::SetXY(float value, int position, int curveId, const QString& unit,
                             int64_t time, bool noGrow) {
  CurveObj* c = FindCurve(curveId);
  if (!c)
    return;
  try {
    Canvas.Pen.Color = c->Color;
    Canvas.Pen.Width = c->LineThickness;
    if (c->Curve_Style <= 4) {
      Canvas.Pen.Style = static_cast<TPenStyle>(c->Curve_Style);
    } else {
      Canvas.Pen.Style = psSolid;
      FullRedrawPending = true;
    }
    const int xz = Xz();
    int x = ColumnOf(*c, value);
    const int y = RowOf(position);
    int fromX, fromY, barSpan = 0;
    if (!c->Points.empty()) {
      point_struct& L = c->Points.back();
      if (!c->IsHistogram) {
        if (L.Time >= time) {
          Flush();
          return;
        }
        fromX = L.X * xz;
        fromY = L.Y;
      } else {
        const double d = std::fabs(std::trunc(double(value) - L.Value));
        const int64_t span = int64_t(position) - L.Position + L.BarSpan;
        const bool join = (c->XHistogramInterval != -1 && d <= c->XHistogramInterval) ||
                          (c->YHistogramInterval != -1 && span <= c->YHistogramInterval);
        if (join) {
          x = L.X;
          value = L.Value;
          L.BarSpan = ClampInt(span);
        } else {
          L.BarSpan = 0;
        }
        DrawSegment(*c, L.X * xz, L.BarY, L.X * xz, y);
        fromX = L.X * xz;
        fromY = y;
        barSpan = L.BarSpan;
      }
    } else {
      c->Unit = unit;
      fromX = x * xz;
      fromY = y;
    }
    DrawSegment(*c, fromX, fromY, x * xz, y);

    // Values beyond the right end reappear from the left as a dotted trace.
    Canvas.Pen.Style = psDot;
    Canvas.Pen.Width = 1;
    const int wx = x - UnzoomedWidth();
    if (!c->Points.empty() && !c->WrapPoints.empty()) {
      const point_struct& W = c->WrapPoints.back();
      Canvas.MoveTo(W.X * xz, W.Y);
      Canvas.LineTo(wx * xz, y);
      Touch(SegmentRect(W.X * xz, W.Y, wx * xz, y, 1));
    }
    c->WrapPoints.push_back(NewPoint(wx, y, value, position, time));

    point_struct p = NewPoint(x, y, value, position, time);
    p.BarSpan = barSpan;
    AddPoint(*c, std::move(p), noGrow);
  } catch (...) {
    LogFailure("TGraphicControl2::SetXY");
  }
  Flush();
}

void TGraphicControl2::SetXYTextCurve(float value, const QString& text, int position, int curveId,
                                      const QString& unit, int64_t time, bool noGrow) {
  CurveObj* c = FindCurve(curveId);
  if (!c)
    return;
  try {
    Canvas.Font = CurveTextFont;
    Canvas.Font.Color = c->Color;
    Canvas.Brush.Style = bsClear;
    const int y = RowOf(position);
    QString t = text;
    if (c->CurveType != 1 && c->ApplyPrecision)
      t = QFormatFixed(value, c->Precision);
    const int tw = Canvas.TextWidth(t);
    const int x = width() - tw - 20;
    bool draw;
    int labelPos;
    if (c->Points.empty()) {
      c->Unit = unit;
      draw = true;
      labelPos = position;
    } else {
      const point_struct& L = c->Points.back();
      if (c->TextDistance < 1) {
        draw = c->CurveType == 1 ? value != L.Value : t != L.Text;
        labelPos = L.LabelPosition;
      } else if (int64_t(position) - L.LabelPosition < c->TextDistance) {
        draw = false;
        labelPos = L.LabelPosition;
      } else {
        draw = true;
        labelPos = position;
      }
    }
    if (draw) {
      Canvas.TextOut(x, y, t);
      Touch(QRect(x, y, tw + 1, Canvas.TextHeight(t) + 1));
    }
    point_struct p = NewPoint(x, y, value, position, time);
    p.Text = t;
    p.LabelPosition = labelPos;
    AddPoint(*c, std::move(p), noGrow);
  } catch (...) {
    LogFailure("TGraphicControl2::SetXYTextCurve");
  }
  Flush();
}

void TGraphicControl2::AddComment(int position, const QString& text, int64_t time) {
  try {
    for (const auto& m : CommentList)
      if (m.Position == position && m.Text == text)
        return;
    if (!CommentList.empty() && CommentList.back().Text == text)
      return;
    Canvas.Font = CommentFont;
    Canvas.Brush.Style = bsClear;
    const int y = RowOf(position);
    const int tw = Canvas.TextWidth(text);
    // Centred across the track; kept unzoomed like the curve columns.
    const int x = ((width() - tw) / 2) / Xz();
    Canvas.TextOut(x * Xz(), y, text);
    Touch(QRect(x * Xz(), y, tw + 1, Canvas.TextHeight(text) + 1));
    message_struct m;
    m.Position = position;
    m.Text = text;
    m.X = x;
    m.Y = y;
    m.Time = time;
    CommentList.push_back(std::move(m));
  } catch (...) {
    LogFailure("TGraphicControl2::AddComment");
  }
  Flush();
}

// ---------------------------------------------------------------- grid

int TGraphicControl2::DatedRowPeriod() const {
  const int hours = PrintDateHours < 1 ? 1 : PrintDateHours;
  int period = (60 / Ts()) * hours;
  if (period < 1)  // rows worth more than an hour
    period = std::max(1, hours * 60 / Ts());
  return period;
}

void TGraphicControl2::DrawCurve(int timeScale, int verticalLines, int width, int height,
                                 int curveCount, int64_t startTime, bool hideGridValue,
                                 int minorGridLines, int minorGridStyle, int hMinorGridLines) {
  try {
    TimeScale = timeScale;
    VerticalLines = verticalLines;
    resize(std::max(width, 0), std::clamp(height, 0, kMaxHeight));
    CurveCount = curveCount;
    StartTime = startTime;
    HideGridValue = hideGridValue;
    MinorGridLines = minorGridLines;
    MinorGridStyle = minorGridStyle;
    HMinorGridLines = hMinorGridLines;
    GridReady = true;
    const int W = this->width(), H = this->height();
    ResizeBackBuffer(W, H, false);
    ControlRect = QRect(0, 0, W, H);
    if (!BackBuffer.isNull())
      BackBuffer.fill(TColorToQRgb(BackColor));

    auto vline = [&](int c) {
      Canvas.MoveTo(c, 0);
      Canvas.LineTo(c, H);
    };
    auto hline = [&](int r) {
      Canvas.MoveTo(0, r);
      Canvas.LineTo(W, r);
    };

    SetMinorGridPen(W);

    const float logLo = static_cast<float>(LogMinInt) / (LogMinScale == 0 ? 1 : LogMinScale);
    const float logHi = static_cast<float>(LogMaxInt) / (LogMaxScale == 0 ? 1 : LogMaxScale);
    // Decade values run from the scale minimum; a minimum below 1 would
    // never advance.
    auto forDecades = [&](auto&& fn) {
      if (LogMinInt < 1)
        return;
      for (int64_t d = LogMinInt; d <= LogMaxInt; d *= 10)
        fn(d);
    };

    DrawMinorColumns(W, H, logLo, logHi);

    // Minor horizontal lines; those on a major row are left to it.
    const float rowStep = kMajorRow * Zoom;
    if (HMinorGridLines + 1 > 0) {
      HMinorStep = rowStep / (HMinorGridLines + 1);
      if (HMinorStep >= 1)
        for (int k = 1;; ++k) {
          const float r = k * HMinorStep;
          if (!(r < H))
            break;
          if (k % (HMinorGridLines + 1) != 0 && std::fmod(r, rowStep) != 0)
            hline(TruncPixel(r));
        }
    }

    // Major rows with their time labels.
    Canvas.Pen.Width = GridThickness;
    Canvas.Pen.Color = GridColor;
    Canvas.Pen.Style = psSolid;
    Canvas.Font = BaseFont;
    Canvas.Brush.Style = bsClear;
    const int period = DatedRowPeriod();
    int y = 0;
    for (int k = 1; y < H; ++k) {
      hline(y);
      if (!HideGridValue) {
        const int64_t t = StartTime + int64_t(k - 1) * Ts() * 60;
        const bool dated = HistoryView || k == 1 || (PrintMode && k % period == 0);
        const QString text = QFormatUtc(t, dated ? "%d/%m/%Y %H:%M" : "%H:%M");
        Canvas.TextOut(3, y - Canvas.TextHeight(text) - 2, text);
      }
      const int ny = TruncPixel(y + rowStep);
      if (ny <= y)
        break;
      y = ny;
    }

    // Major vertical lines.
    if (Logarithmic) {
      vline(0);
      forDecades([&](int64_t d) {
        const float c = GetLogarithmicOf(float(d), logLo, logHi) * W;
        if (c >= 0)
          vline(TruncPixel(c));
      });
    } else if (MajorStep > 0) {
      for (int c = 0; c <= W; c += MajorStep)
        vline(c);
    }
    MajorPositions.clear();
  } catch (...) {
    LogFailure("Graphic2 : DrawCurve");
  }
  Canvas.Release();
  Canvas.MoveTo(0, 0);
  Canvas.Pen.Style = psSolid;
  update();
}

void TGraphicControl2::DrawGrid() {
  QPainter* p = Canvas.Painter();
  if (p) {
    p->setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    p->setPen(QPen(TColorToQColor(Canvas.Pen.Color), 1));
    p->setBrush(Qt::NoBrush);
    p->drawRect(QRect(QPoint(0, y()), QPoint(width() - 1, height() - 1)).adjusted(0, 0, -1, -1));
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
  }
  Canvas.Release();
  update();
}

// ---------------------------------------------------------------- rebuilds

void TGraphicControl2::Paint() { Repaint(false); }

void TGraphicControl2::Print_rePaint() { Repaint(true); }

void TGraphicControl2::Repaint(bool print) {
  if (!PaintIdle)
    return;
  PaintIdle = false;
  const bool rebuild = RebuildScale || RebuildCurveScale;
  if (print)
    PrintMode = true;
  try {
    Rebuild(print);
  } catch (...) {
    LogFailure("Graphic2 : Painting");
  }
  Canvas.Release();
  FullRedrawPending = false;
  PaintIdle = true;
  // A print always shows what it drew.
  if (rebuild || print)
    update();
}

void TGraphicControl2::Rebuild(bool print) {
  // A new time base wins over new curve scales; the rebuild serves both.
  const bool scale = RebuildScale;
  if (!scale && !RebuildCurveScale)
    return;
  FullRedrawPending = true;
  if (scale && HistoryScreen && !print) {
    SetTrackHeight(int(kWeek / Ts()) + kMajorRow);
    EndTime = StartTime + kWeek;
  }
  DrawCurve(TimeScale, VerticalLines, width(), height(), CurveCount, StartTime, HideGridValue,
            MinorGridLines, MinorGridStyle, HMinorGridLines);
  if (scale) {
    DrawComments(true, print);
    ShowZoomFrame();
  }
  for (size_t i = 0; i < CurveList.size(); ++i) {
    if (i == 1 && CurveList[0]->Curve_Style >= 6)
      Shade(scale);
    CurveObj* c = CurveList[i].get();
    RedrawCurve(c, c->LineThickness, c->Color, c->Curve_Style, true, scale);
  }
  if (scale)
    RebuildScale = false;
  else
    RebuildCurveScale = false;
}

void TGraphicControl2::DrawComments(bool fromTime, bool print) {
  Canvas.Font = CommentFont;
  Canvas.Brush.Style = bsClear;
  for (auto& m : CommentList) {
    if (fromTime && !print) {
      m.Position = ClampInt(m.Time - StartTime);
      if (HistoryScreen && !(StartTime < m.Time && m.Time < EndTime))
        continue;
    }
    m.Y = RowOf(m.Position);
    // Centred again, the width may have changed since it was added.
    m.X = ((width() - Canvas.TextWidth(m.Text)) / 2) / Xz();
    Canvas.TextOut(m.X * Xz(), m.Y, m.Text);
  }
}

void TGraphicControl2::ShowZoomFrame() {
  EnsureShapes();
  if (!ZoomFrame)
    return;
  if (Zoom > 1.0f) {
    ZoomFrame->SetPen(BaseFont.Color, 3);
    ZoomFrame->setGeometry(x() - 2, y() - 2, width() + 4, height() + 4);
    ZoomFrame->show();
    ZoomFrame->raise();
    raise();
  } else {
    ZoomFrame->hide();
  }
}

void TGraphicControl2::RedrawGraph_ScaleChanged(CurveObj* curve, int penWidth, TColor penColor,
                                                int penStyle, bool drawWrap) {
  RedrawCurve(curve, penWidth, penColor, penStyle, drawWrap, true);
}

void TGraphicControl2::RedrawGraph_CurveScalechanged(CurveObj* curve, int penWidth,
                                                     TColor penColor, int penStyle,
                                                     bool drawWrap) {
  RedrawCurve(curve, penWidth, penColor, penStyle, drawWrap, false);
}

// fromTime: rows follow a new time base; otherwise columns follow new
// curve scales.
void TGraphicControl2::RedrawCurve(CurveObj* curve, int penWidth, TColor penColor, int penStyle,
                                   bool drawWrap, bool fromTime) {
  if (!curve)
    return;
  curve->DashPhase = 0;
  if (curve->CurveType != 0)
    DrawTextCurve(*curve, fromTime);
  else
    DrawLineCurve(*curve, penWidth, penColor, penStyle, drawWrap, fromTime, fromTime);
}

void TGraphicControl2::DrawTextCurve(CurveObj& c, bool fromTime) {
  Canvas.Font = CurveTextFont;
  Canvas.Font.Color = c.Color;
  Canvas.Brush.Style = bsClear;
  const int W = width();
  auto reformat = [&](point_struct& p) {
    if (c.ApplyPrecision)
      p.Text = QFormatFixed(p.Value, c.Precision);
  };
  for (size_t i = 0; i < c.Points.size(); ++i) {
    point_struct& p = c.Points[i];
    if (fromTime) {
      p.Position = ClampInt(p.Time - StartTime);
      p.Y = p.BarY = RowOf(p.Position);
    }
    const int row = fromTime ? p.Y : RowOf(p.Position);
    auto label = [&] { Canvas.TextOut(W - 20 - Canvas.TextWidth(p.Text), row, p.Text); };
    if (i == 0) {
      if (c.CurveType == 2)
        reformat(p);
      label();
      // The first label's position follows the new time base for both
      // kinds, so the distance rule of the next sample stays right.
      p.LabelPosition = p.Position;
      continue;
    }
    const point_struct& prev = c.Points[i - 1];
    const bool byText = c.CurveType != 1;
    if (c.TextDistance < 1) {
      if (byText) {
        reformat(p);
        if (p.Text != prev.Text)
          label();
      } else if (p.Value != prev.Value) {
        label();
      }
    } else if (int64_t(p.Position) - prev.LabelPosition < c.TextDistance) {
      p.LabelPosition = prev.LabelPosition;
    } else {
      if (byText)
        reformat(p);
      label();
      p.LabelPosition = p.Position;
    }
  }
}

void TGraphicControl2::DrawLineCurve(CurveObj& c, int penWidth, TColor penColor, int penStyle,
                                     bool drawWrap, bool fromTime, bool) {
  const int xz = Xz();
  Canvas.Pen.Width = penWidth;
  Canvas.Pen.Color = penColor;
  const int styleSource = fromTime ? penStyle : c.Curve_Style;
  Canvas.Pen.Style = styleSource > 4 || penStyle < 0 || penStyle > 4
                         ? psSolid
                         : static_cast<TPenStyle>(penStyle);
  const bool dashed = c.Curve_Style >= 1 && c.Curve_Style <= 4 && c.LineThickness > 1;
  const TPenStyle lineStyle = Canvas.Pen.Style;
  int curX = 0, curY = 0;
  auto seg = [&](int x2, int y2) {
    if (dashed) {
      DrawDashLine(Canvas, c.Curve_Style, &c.DashPhase, curX, curY, x2, y2);
    } else {
      Canvas.Pen.Style = lineStyle;
      Canvas.MoveTo(curX, curY);
      Canvas.LineTo(x2, y2);
    }
    curX = x2;
    curY = y2;
  };
  for (size_t i = 0; i < c.Points.size(); ++i) {
    point_struct& p = c.Points[i];
    if (fromTime) {
      p.Position = ClampInt(p.Time - StartTime);
      p.Y = RowOf(p.Position);
    } else {
      p.X = ColumnOf(c, p.Value);
    }
    p.BarY = p.Y;  // bars end at the point's row in the new geometry too
    if (i == 0) {
      curX = p.X * xz;
      curY = p.Y;
      continue;
    }
    if (c.IsHistogram)
      seg(c.Points[i - 1].X * xz, p.Y);
    seg(p.X * xz, p.Y);
  }

  if (FullRedrawPending && c.Curve_Style == 5 && !c.Points.empty()) {
    const point_struct& first = c.Points.front();
    const point_struct& last = c.Points.back();
    Canvas.Pen = TPen{c.Color, 1, psSolid};
    Canvas.MoveTo(-1, first.Y);
    Canvas.LineTo(first.X * xz, first.Y);
    Canvas.MoveTo(-1, last.Y);
    Canvas.LineTo(last.X * xz, last.Y);
    Canvas.Brush.Color = c.Hashering_Color;
    Canvas.Brush.Style = trackdraw::HatcheringBrushStyle(c.Hashering_Style);
    Canvas.FloodFill((last.X * xz) / 2, last.Y - c.LineThickness - 1, c.Color, fsBorder);
    FullRedrawPending = false;
  }

  if (!fromTime && !Logarithmic && !c.IsReversed) {
    c.WrapPoints.clear();
    c.WrapPoints.reserve(c.Points.size());
    const int uw = UnzoomedWidth();
    for (const point_struct& p : c.Points) {
      point_struct w;
      w.X = p.X - uw;
      w.Y = w.BarY = p.Y;
      w.Value = p.Value;
      w.Position = p.Position;
      w.Time = p.Time;
      c.WrapPoints.push_back(w);
    }
  }
  if (drawWrap) {
    Canvas.Pen.Style = psDot;
    Canvas.Pen.Width = 1;
    Canvas.Pen.Color = penColor;
    QVector<QPoint> trace;
    trace.reserve(static_cast<qsizetype>(c.WrapPoints.size()));
    for (point_struct& w : c.WrapPoints) {
      if (fromTime) {
        w.Position = ClampInt(w.Time - StartTime);
        w.Y = w.BarY = RowOf(w.Position);
      }
      trace.append(QPoint(w.X * xz, w.Y));
    }
    Canvas.Polyline(trace);
  }
}

void TGraphicControl2::Shade(bool scaleRebuild) {
  CurveObj* c0 = CurveList[0].get();
  CurveObj* c1 = CurveList[1].get();
  // Curve 1 in curve 0's colour, so one colour bounds the region.
  RedrawCurve(c1, 1, c0->Color, psSolid, false, scaleRebuild);
  const auto& P0 = c0->Points;
  const auto& P1 = c1->Points;
  if (P0.empty() || P1.empty())
    return;
  const int xz = Xz();
  Canvas.Pen = TPen{c0->Color, 1, psSolid};
  Canvas.MoveTo(P1.front().X * xz, P1.front().Y);
  Canvas.LineTo(P0.front().X * xz, P0.front().Y);
  Canvas.MoveTo(P1.back().X * xz, P1.back().Y);
  Canvas.LineTo(P0.back().X * xz, P0.back().Y);

  std::vector<IntersectionPair> pairs = Get_IntersectionPoints(P0, P1, c0->LineThickness);
  if (P0.size() >= 2 && P1.size() >= 2)
    pairs.push_back({static_cast<int>(P0.size()) - 2, static_cast<int>(P1.size()) - 2});
  Canvas.Brush.Color = c0->Hashering_Color;
  Canvas.Brush.Style = trackdraw::HatcheringBrushStyle(c0->Hashering_Style);
  const int style = c0->Curve_Style;
  for (size_t k = 1; k < pairs.size(); ++k) {
    const point_struct& p0 = P0[pairs[k].First];
    const point_struct& p1 = P1[pairs[k].Second];
    int fx = 0, fy = 0;
    if (p0.X > p1.X && style != 7) {
      fx = p1.X * xz + ((p0.X - p1.X) * xz) / 2;
      fy = p1.Y - 1;
    } else if (p0.X < p1.X && style != 8) {
      fx = p0.X * xz + ((p1.X - p0.X) * xz) / 2;
      fy = p0.Y - 1;
    } else {
      continue;
    }
    if (scaleRebuild) {
      const int lo = std::min(p0.X, p1.X) * xz, hi = std::max(p0.X, p1.X) * xz;
      if (!(fx > lo && fx < hi))
        continue;
    }
    Canvas.FloodFill(fx, fy, c0->Color, fsBorder);
  }
}

// ---------------------------------------------------------------- read-out

void TGraphicControl2::ShowValues(int x, int y, int scrollPos) {
  if (CurveList.empty() && (!TimeLabel || !ValuesPanel || TimeLabel->parentWidget() != ValuesPanel))
    MakeFirstCurveLayout();
  for (auto& c : CurveList)
    if (c->ValueLabel)
      c->ValueLabel->hide();
  const int W = width();
  const int panelX = x > W - 110 ? x - 100 : x;  // flips left near the right edge
  ValuesLeft = panelX + this->x();
  NextLabelTop = y - scrollPos + 3;

  // Our scroll areas do not shift their children, so the shapes are placed
  // by mapping the track's own coordinates into their parents.
  EnsureShapes();
  if (ReadoutLine) {
    const QPoint at = mapTo(parentWidget(), QPoint(0, y + 3));
    ReadoutLine->SetPen(BaseFont.Color, 1);
    ReadoutLine->setGeometry(at.x(), at.y(), W, 1);
    ReadoutLine->show();
    ReadoutLine->raise();
  }
  NextLabelTop += 6;
  if (!ValuesPanel || !TimeLabel)
    return;
  if (TimeLabel->parentWidget() != ValuesPanel)
    TimeLabel->setParent(ValuesPanel);
  const QPoint global = mapToGlobal(QPoint(panelX, y + 9));
  ValuesPanel->move(ValuesPanel->parentWidget() ? ValuesPanel->parentWidget()->mapFromGlobal(global)
                                                : global);

  const float zoom = Zoom > 0 ? Zoom : 1.0f;
  const int64_t t = int64_t(TruncPixel(y / zoom)) * Ts() + StartTime;
  TFont tf = ValueFont;
  tf.Color = BaseFont.Color;
  StyleLabel(TimeLabel, tf, tf.Color);
  const QString timeText = QStringLiteral("  ") + QString::fromStdString(GetDateFromEpic(t)) +
                           QStringLiteral("  ");
  TimeLabel->setText(timeText);
  const QFontMetrics tfm(TimeLabel->font());
  ValuesWidth = tfm.horizontalAdvance(timeText);
  TimeLabel->setGeometry(0, 0, ValuesWidth, tfm.height());
  TimeLabel->show();
  ValuesPanel->show();
  ValuesPanel->raise();

  int top = tfm.height();
  for (auto& c : CurveList) {
    if (c->CurveType != 0 && c->CurveType != 2)
      continue;
    if (!c->ValueLabel)
      continue;
    const point_struct* hit = nullptr;
    for (const point_struct& p : c->Points)
      if (p.Y >= y) {
        hit = &p;
        break;
      }
    if (!hit)
      continue;
    const QString value = c->ApplyPrecision ? QFormatFixed(hit->Value, c->Precision)
                                            : ShortestFloat(hit->Value);
    const QString caption = trackcommon::ValueCaption(c->CurveTitle, value, c->Unit);
    QLabel* label = c->ValueLabel;
    if (label->parentWidget() != ValuesPanel)
      label->setParent(ValuesPanel);
    StyleLabel(label, ValueFont, c->Color);
    label->setText(caption);
    const QFontMetrics fm(label->font());
    const int w = fm.horizontalAdvance(caption);
    ValuesWidth = std::max(ValuesWidth, w);
    label->setGeometry(0, top, w, fm.height());
    top += fm.height();
    label->show();
  }
  ValuesPanel->resize(ValuesWidth, ValuesPanel->height());
}

// ---------------------------------------------------------------- widget

void TGraphicControl2::paintEvent(QPaintEvent* event) {
  Paint();
  QPainter p(this);
  const QRect r = event->rect();
  p.fillRect(r, TColorToQColor(BackColor));
  if (!BackBuffer.isNull())
    p.drawImage(r.topLeft(), BackBuffer, r);
}

void TGraphicControl2::resizeEvent(QResizeEvent*) { emit Resized(); }
