#include "controls/DepthTrack.h"

#include "common/DashLine.h"
#include "common/ErrorLog.h"
#include "controls/TrackDrawing.h"
#include "platform/NumText.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <charconv>
#include <cmath>

using namespace platform;
using trackdraw::TruncPixel;

namespace {

QString ShortestFloat(float v, std::chars_format fmt) {
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, v, fmt);
  if (res.ec != std::errc())
    return QStringLiteral("0");
  return QString::fromLatin1(buf, static_cast<int>(res.ptr - buf));
}

void StyleLabel(QLabel* label, const TFont& font, TColor color) {
  QFont f = font.ToQFont();
  label->setFont(f);
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, TColorToQColor(color));
  label->setPalette(pal);
}

} // namespace

TGraphicControl3::TGraphicControl3(QWidget* parent) : TLogTrack(parent) {
  DepthLabel = new QLabel(this);
  DepthLabel->setProperty("Tag", 5);
  DepthLabel->hide();
}

TGraphicControl3::~TGraphicControl3() {
  try {
    Canvas.Release();
    // Labels and shapes live on the panel and the parent; they go with the
    // track that made them.
    for (auto& c : CurveList)
      delete c->ValueLabel.data();
    delete DepthLabel.data();
    delete ReadoutLine.data();
    delete ZoomFrame.data();
    CurveList.clear();
    CommentList.clear();
  } catch (const std::exception& e) {
    ErrorLog(objectName().toStdString(), "Graphic3 : Destructor", e.what(),
             trackdraw::ExceptionClassName(e));
  }
}

// ---- configuration -------------------------------------------------------

void TGraphicControl3::SetLabels(const TFont& baseFont, const TFont& commentFont,
                                 const TFont& valueFont, const TFont& curveTextFont) {
  BaseFont = baseFont;
  CommentFont = commentFont;
  ValueFont = valueFont;
  CurveTextFont = curveTextFont;
  for (auto& c : CurveList)
    if (c->ValueLabel)
      StyleLabel(c->ValueLabel, ValueFont, c->Color);
}

void TGraphicControl3::SetLogAndMin_MaxValue(bool logarithmic, float min, float max) {
  Logarithmic = logarithmic;
  LogMinInt = GetIntFromFloat(min, LogMinScale);
  LogMaxInt = GetIntFromFloat(max, LogMaxScale);
}

void TGraphicControl3::EnsureShapes() {
  QWidget* host = parentWidget();
  if (!ReadoutLine) {
    ReadoutLine = new trackdraw::TTrackShape(host ? host : this);
    ReadoutLine->setProperty("Tag", 5);
  } else if (host && ReadoutLine->parentWidget() != host) {
    ReadoutLine->setParent(host);
  }
  if (!ZoomFrame) {
    ZoomFrame = new trackdraw::TTrackShape(host ? host : this);
    ZoomFrame->move(x() - 1, y() - 1);
  } else if (host && ZoomFrame->parentWidget() != host) {
    ZoomFrame->setParent(host);
  }
  ReadoutLine->hide();
  ZoomFrame->hide();
}

void TGraphicControl3::MakeFirstCurveLayout() {
  if (ValuesPanel)
    DepthLabel->setParent(ValuesPanel);
  DepthLabel->setAttribute(Qt::WA_TranslucentBackground);
  DepthLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  DepthLabel->move(0, 0);
  DepthLabel->adjustSize();
  NextLabelTop = DepthLabel->height() + 1;
  ValuesHeight = DepthLabel->height();
  EnsureShapes();
}

void TGraphicControl3::InitializeCurvesList(
    int id, float min, float max, TColor Color, int LineThickness, const QString& CurveTitle,
    const QString& Unit, bool ApplyPrecision, int Precision, bool IsHistogram,
    int XHistogramInterval, int YHistogramInterval, bool IsReversed, bool HideCurve,
    bool HideValues, bool HideQuarterValues, int CurveType, bool keepHeaderHeight,
    int Curve_Style, int Hashering_Style, TColor Hashering_Color) {
  if (CurveList.empty())
    MakeFirstCurveLayout();
  auto c = std::make_unique<CurveObj>();
  c->id = id;
  trackcommon::ModifyCurve(*c, min, max, Color, LineThickness, CurveTitle, ApplyPrecision,
                           Precision, IsReversed, HideCurve, Curve_Style, Hashering_Style,
                           Hashering_Color, IsHistogram, XHistogramInterval, YHistogramInterval);
  c->Unit = Unit;
  c->HideValues = HideValues;
  c->HideQuarterValues = HideQuarterValues;
  c->CurveType = CurveType;

  auto* label = new QLabel(ValuesPanel ? ValuesPanel.data() : static_cast<QWidget*>(this));
  label->setProperty("Tag", id + 100);
  label->setAttribute(Qt::WA_TranslucentBackground);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  StyleLabel(label, ValueFont, Color);
  label->move(0, NextLabelTop);
  label->setText(QStringLiteral("t"));
  label->adjustSize();
  NextLabelTop += label->height() + 1;
  ValuesHeight += label->height();
  label->setText(QString());
  label->adjustSize();
  label->hide();
  c->ValueLabel = label;
  CurveList.push_back(std::move(c));
  if (!keepHeaderHeight && ValuesPanel)
    ValuesPanel->resize(ValuesPanel->width(), ValuesHeight);
}

TGraphicControl3::CurveObj* TGraphicControl3::FindCurve(int id) {
  return trackcommon::FindCurve(CurveList, id);
}

// ---- helpers -------------------------------------------------------------

int TGraphicControl3::GetIntFromFloat(float v, int& scale) {
  if (!(v > 0))
    return 0;
  return TruncPixel(trackcommon::ScaleToWhole(v, scale));
}

float TGraphicControl3::LogMin() const {
  return LogMinScale != 0 ? static_cast<float>(LogMinInt) / LogMinScale : 0;
}
float TGraphicControl3::LogMax() const {
  return LogMaxScale != 0 ? static_cast<float>(LogMaxInt) / LogMaxScale : 0;
}

int TGraphicControl3::GetIndexofPoint_byYposition(int y, const std::vector<point_struct>& points) {
  return trackcommon::GetIndexofPoint_byYposition(y, points);
}

std::vector<TGraphicControl3::IntersectionPair> TGraphicControl3::Get_IntersectionPoints(
    const std::vector<point_struct>& first, const std::vector<point_struct>& second,
    int thickness) {
  // Depths are not whole numbers: the first one within a tolerance counts.
  const int n2 = static_cast<int>(second.size());
  auto match = [&](int i) {
    for (int k = 0; k < n2; ++k)
      if (std::fabs(second[k].Position - first[i].Position) < 0.00001f)
        return k;
    return -1;
  };
  return trackcommon::Get_IntersectionPoints(first, second, thickness, match);
}

bool TGraphicControl3::ScaleUsable() const { return DepthScale > 0 && std::isfinite(DepthScale); }

float TGraphicControl3::EffectiveXZoom() const {
  return XZoom > 0 && std::isfinite(XZoom) ? XZoom : 1.0f;
}

int TGraphicControl3::DrawnX(int x) const { return TruncPixel(x * EffectiveXZoom() + 0.5); }

int TGraphicControl3::RowOf(float position) const {
  // No rows without a usable scale: the samples are kept for a later one.
  if (!ScaleUsable())
    return 0;
  return TruncPixel(position * Zoom / DepthScale + 0.5);
}

int TGraphicControl3::ColumnOf(const CurveObj& c, float value) const {
  const int W = width();
  const float xz = EffectiveXZoom();
  int x;
  if (Logarithmic) {
    x = TruncPixel(GetLogarithmicOf(value, LogMin(), LogMax()) * W / xz + 0.5);
  } else {
    const float k = c.max != c.min ? W / (c.max - c.min) : c.min;
    x = TruncPixel((value - c.min) * k / xz + 0.5);
  }
  if (c.IsReversed)
    x = W - x;
  return x;
}

QString TGraphicControl3::DepthText(float depth) {
  return ShortestFloat(depth, std::chars_format::fixed);
}

// ---- data ----------------------------------------------------------------

void TGraphicControl3::ResizeBackBuffer(int w, int h, bool keepPixels) {
  Canvas.Release();
  if (w < 1 || h < 1) {
    BackBuffer = QImage();
  } else if (BackBuffer.width() != w || BackBuffer.height() != h) {
    BackBuffer = trackdraw::GrownImage(keepPixels ? BackBuffer : QImage(), w, h, BackColor);
  }
  Canvas.SetImage(&BackBuffer);
}

void TGraphicControl3::DrawLine(int style, int width, bool dashed, float* phase, int x1, int y1,
                                int x2, int y2) {
  if (dashed) {
    Canvas.Pen.Width = width;
    DrawDashLine(Canvas, style, phase, x1, y1, x2, y2);
  } else {
    Canvas.MoveTo(x1, y1);
    Canvas.LineTo(x2, y2);
  }
}

void TGraphicControl3::SetXY(float value, float position, int curveId, const QString& unit) {
  try {
    CurveObj* c = FindCurve(curveId);
    if (!c)
      return;
    const int W = width();
    Canvas.SetImage(&BackBuffer);
    Canvas.Pen.Color = c->Color;
    Canvas.Pen.Width = c->LineThickness;
    if (c->Curve_Style <= 4) {
      Canvas.Pen.Style = trackdraw::CurvePenStyle(c->Curve_Style);
    } else {
      Canvas.Pen.Style = psSolid;
      FullRedrawPending = true;
    }
    int x = ColumnOf(*c, value);
    if (Logarithmic) {
      // Values at or below the scale minimum have no column.
      const int unreversed = c->IsReversed ? W - x : x;
      if (unreversed < 1)
        return;
    }
    const int y = RowOf(position);
    int fromX, fromY;
    int barSpan = 0;
    const bool dashed = c->Curve_Style >= 1 && c->Curve_Style <= 4 && c->LineThickness > 1;
    const bool draw = ScaleUsable() && !BackBuffer.isNull();
    if (!c->Points.empty()) {
      point_struct& L = c->Points.back();
      if (position < L.Position)
        return;
      if (position == L.Position && !(c->IsHistogram && value != L.Value))
        return;
      if (!c->IsHistogram) {
        fromX = DrawnX(L.X);
        fromY = L.Y;
      } else {
        const int d = std::abs(TruncPixel(value - L.Value));
        const bool join =
            (c->XHistogramInterval != -1 && d <= c->XHistogramInterval) ||
            (c->YHistogramInterval != -1 &&
             (position - L.Position) + L.BarSpan <= c->YHistogramInterval);
        if (join) {
          x = L.X;
          value = L.Value;
          L.BarSpan = TruncPixel(position - L.Position + L.BarSpan);
        } else {
          L.BarSpan = 0;
        }
        if (draw)
          DrawLine(c->Curve_Style, c->LineThickness, dashed, &c->DashPhase, DrawnX(L.X), L.BarY,
                   DrawnX(L.X), y);
        fromX = DrawnX(L.X);
        fromY = y;
      }
      barSpan = L.BarSpan;
    } else {
      c->Unit = unit;
      fromX = DrawnX(x);
      fromY = y;
    }
    if (draw)
      DrawLine(c->Curve_Style, c->LineThickness, dashed, &c->DashPhase, fromX, fromY, DrawnX(x),
               y);

    // Values past the right end come back from the left as a dotted trace.
    Canvas.Pen.Style = psDot;
    Canvas.Pen.Width = 1;
    if (!c->Points.empty() && !c->WrapPoints.empty() && draw) {
      const point_struct& w = c->WrapPoints.back();
      Canvas.MoveTo(DrawnX(w.X), w.Y);
      Canvas.LineTo(x - W, y);
    }
    point_struct wrap;
    wrap.X = x - W;
    wrap.Y = y;
    wrap.Value = value;
    wrap.Position = position;
    c->WrapPoints.push_back(wrap);

    point_struct p;
    p.X = x;
    p.Y = p.BarY = y;
    p.Value = value;
    p.Position = position;
    p.BarSpan = barSpan;
    c->Points.push_back(p);
    if (position > MaxPosition)
      MaxPosition = position;
    Canvas.Pen.Style = psSolid;
    Canvas.Release();
    update(QRect(std::min(fromX, DrawnX(x)) - c->LineThickness, std::min(fromY, y) - 1,
                 std::abs(DrawnX(x) - fromX) + 2 * c->LineThickness + 1,
                 std::abs(y - fromY) + 3));

    if (draw && y + 300 > height() && height() < kMaxHeight) {
      // The track grows by the new row and 300 more, up to the cap.
      const int h = static_cast<int>(std::min<int64_t>(int64_t(height()) + y + 300, kMaxHeight));
      resize(W, h);
      ResizeBackBuffer(W, h, true);
      Canvas.Release();
      RebuildScale = true;
      update();
    }
  } catch (const std::exception& e) {
    Canvas.Release();
    ErrorLog(objectName().toStdString(), "TGraphicControl3::SetXY", e.what(),
             trackdraw::ExceptionClassName(e));
  }
}

void TGraphicControl3::AddComment(int position, const QString& text) {
  for (const auto& m : CommentList)
    if (m.Position == position && m.Text == text)
      return;
  Canvas.SetImage(&BackBuffer);
  Canvas.Font = CommentFont;
  Canvas.Brush.Style = bsClear;
  const int y = RowOf(static_cast<float>(position));
  const int x = (width() - Canvas.TextWidth(text)) / 2;
  if (ScaleUsable())
    Canvas.TextOut(DrawnX(x), y, text);
  Canvas.Release();
  CommentList.push_back({position, text, x, y});
  update();
}

// ---- drawing -------------------------------------------------------------

void TGraphicControl3::DrawCurve(float depthScale, int verticalLines, int width, int height,
                                 int curveCount, float startDepth, bool hideGridValue,
                                 int minorGridLines, int minorGridStyle, int hMinorGridLines) {
  try {
    DepthScale = depthScale;
    TopDepth = startDepth - 500;
    VerticalLines = verticalLines;
    resize(width, height);
    CurveCount = curveCount;
    MinorGridLines = minorGridLines;
    MinorGridStyle = minorGridStyle;
    HMinorGridLines = hMinorGridLines;
    HideGridValue = hideGridValue;
    GridReady = true;
    ResizeBackBuffer(width, height, false);
    ControlRect = QRect(0, 0, width, height);
    const int W = width, H = height;
    if (BackBuffer.isNull()) {
      Canvas.Release();
      update();
      return;
    }
    BackBuffer.fill(TColorToQColor(BackColor));
    Canvas.Brush.Style = bsClear;

    SetMinorGridPen(W);
    auto vline = [&](int x) {
      Canvas.MoveTo(x, 0);
      Canvas.LineTo(x, H);
    };
    const bool logUsable = Logarithmic && LogMinInt > 0;
    const float lmin = LogMin(), lmax = LogMax();
    DrawMinorColumns(W, H, lmin, lmax);

    const float majorRow = 50 * Zoom;
    HMinorStep = HMinorGridLines + 1 > 0 ? majorRow / (HMinorGridLines + 1) : 0;
    if (HMinorStep >= 1 && std::isfinite(HMinorStep))
      for (float r = HMinorStep; r < H; r += HMinorStep) {
        if (std::fmod(r, majorRow) == 0)
          continue;
        Canvas.MoveTo(0, TruncPixel(r));
        Canvas.LineTo(W, TruncPixel(r));
      }

    Canvas.Pen.Width = GridThickness;
    Canvas.Pen.Color = GridColor;
    Canvas.Pen.Style = psSolid;
    Canvas.Font = BaseFont;
    for (int k = 1, y = 0; y < H; ++k) {
      Canvas.MoveTo(0, y);
      Canvas.LineTo(W, y);
      if (!HideGridValue) {
        const float depth = TopDepth + (k - 1) * DepthScale * 50;
        const QString t = DepthText(depth);
        Canvas.TextOut(3, y - Canvas.TextHeight(t) - 2, t);
      }
      const int next = TruncPixel(y + majorRow);
      if (next <= y)
        break;  // a zoom below 1/50 would never leave the row
      y = next;
    }

    if (Logarithmic) {
      vline(0);
      if (logUsable)
        for (int64_t d = LogMinInt; d <= LogMaxInt; d *= 10) {
          const float f = GetLogarithmicOf(static_cast<float>(d), lmin, lmax) * W;
          if (f >= 0)
            vline(TruncPixel(f));
        }
    } else if (MajorStep > 0) {
      for (int x = 0; x <= W; x += MajorStep)
        vline(x);
    } else {
      vline(0);
    }
    MajorPositions.clear();
  } catch (const std::exception& e) {
    ErrorLog(objectName().toStdString(), "Graphic3 : DrawCurve", e.what(),
             trackdraw::ExceptionClassName(e));
  }
  Canvas.MoveTo(0, 0);
  Canvas.Pen.Style = psSolid;
  Canvas.Release();
  update();
}

void TGraphicControl3::DrawGrid() {
  Canvas.SetImage(&BackBuffer);
  QPainter* p = Canvas.Painter();
  if (p) {
    p->save();
    p->setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    p->setPen(QPen(TColorToQColor(Canvas.Pen.Color), 1));
    p->setBrush(Qt::NoBrush);
    p->drawRect(QRect(0, y(), width() - 1, height() - y() - 1));
    p->restore();
  }
  Canvas.Release();
}

void TGraphicControl3::RedrawCurve(CurveObj& c, int penWidth, TColor penColor, int penStyle,
                                   bool drawWrap, bool fromPosition) {
  c.DashPhase = 0;
  const int W = width();
  Canvas.Pen.Width = penWidth;
  Canvas.Pen.Color = penColor;
  const int ownStyle = fromPosition ? penStyle : (c.Curve_Style > 4 ? 0 : penStyle);
  Canvas.Pen.Style = trackdraw::CurvePenStyle(ownStyle);
  const bool dashedStep = penStyle != 0 && penWidth >= 2;
  const bool dashedSegment = dashedStep && penStyle <= 4;
  for (size_t i = 0; i < c.Points.size(); ++i) {
    point_struct& p = c.Points[i];
    if (fromPosition)
      p.Y = RowOf(p.Position);
    else
      p.X = ColumnOf(c, p.Value);
    if (i == 0) {
      Canvas.MoveTo(DrawnX(p.X), p.Y);
      continue;
    }
    const point_struct& prev = c.Points[i - 1];
    if (c.IsHistogram) {
      const QPoint from = Canvas.PenPos;
      p.BarY = p.Y;
      DrawLine(penStyle, penWidth, dashedStep, &c.DashPhase, from.x(), from.y(), DrawnX(prev.X),
               p.Y);
      Canvas.MoveTo(DrawnX(prev.X), p.Y);
    }
    const QPoint from = Canvas.PenPos;
    DrawLine(penStyle, penWidth, dashedSegment, &c.DashPhase, from.x(), from.y(), DrawnX(p.X),
             p.Y);
    Canvas.MoveTo(DrawnX(p.X), p.Y);
    Canvas.Pen.Style = trackdraw::CurvePenStyle(ownStyle);
    Canvas.Pen.Width = penWidth;
  }

  if (FullRedrawPending && c.Curve_Style == 5 && !c.Points.empty()) {
    const point_struct& f = c.Points.front();
    const point_struct& l = c.Points.back();
    Canvas.Pen.Style = psSolid;
    Canvas.Pen.Width = 1;
    Canvas.Pen.Color = c.Color;
    Canvas.MoveTo(-1, f.Y);
    Canvas.LineTo(DrawnX(f.X), f.Y);
    Canvas.MoveTo(-1, l.Y);
    Canvas.LineTo(DrawnX(l.X), l.Y);
    Canvas.Brush.Style = trackdraw::HatcheringBrushStyle(c.Hashering_Style);
    Canvas.Brush.Color = c.Hashering_Color;
    Canvas.FloodFill(DrawnX(l.X) / 2, l.Y - c.LineThickness - 1, c.Color, fsBorder);
    Canvas.Brush.Style = bsClear;
    FullRedrawPending = false;
  }

  if (!fromPosition && !Logarithmic && !c.IsReversed) {
    c.WrapPoints.clear();
    for (const point_struct& p : c.Points) {
      point_struct w = p;
      w.X = p.X - W;
      c.WrapPoints.push_back(w);
    }
  }
  if (drawWrap && !c.WrapPoints.empty()) {
    Canvas.Pen.Style = psDot;
    Canvas.Pen.Width = 1;
    Canvas.Pen.Color = penColor;
    for (size_t i = 0; i < c.WrapPoints.size(); ++i) {
      point_struct& w = c.WrapPoints[i];
      if (fromPosition)
        w.Y = RowOf(w.Position);
      if (i == 0)
        Canvas.MoveTo(DrawnX(w.X), w.Y);
      else
        Canvas.LineTo(DrawnX(w.X), w.Y);
    }
  }
  Canvas.Pen.Style = psSolid;
}

void TGraphicControl3::RedrawGraph_ScaleChanged(CurveObj* curve, int penWidth, TColor penColor,
                                                int penStyle, bool drawWrap) {
  RedrawOnBuffer(curve, penWidth, penColor, penStyle, drawWrap, true);
}

void TGraphicControl3::RedrawGraph_CurveScalechanged(CurveObj* curve, int penWidth,
                                                     TColor penColor, int penStyle,
                                                     bool drawWrap) {
  RedrawOnBuffer(curve, penWidth, penColor, penStyle, drawWrap, false);
}

// A caller outside a rebuild has no canvas open: the redraw opens its own.
void TGraphicControl3::RedrawOnBuffer(CurveObj* curve, int penWidth, TColor penColor,
                                      int penStyle, bool drawWrap, bool fromPosition) {
  if (!curve)
    return;
  const bool own = !Canvas.Image();
  if (own)
    Canvas.SetImage(&BackBuffer);
  RedrawCurve(*curve, penWidth, penColor, penStyle, drawWrap, fromPosition);
  if (own)
    Canvas.Release();
}

void TGraphicControl3::Shade(bool scaleRebuild, bool print) {
  CurveObj& c0 = *CurveList[0];
  CurveObj& c1 = *CurveList[1];
  RedrawCurve(c1, 1, c0.Color, 0, false, scaleRebuild);
  if (c0.Points.empty() || c1.Points.empty())
    return;
  Canvas.Pen.Style = psSolid;
  Canvas.Pen.Width = 1;
  Canvas.Pen.Color = c0.Color;
  Canvas.MoveTo(DrawnX(c1.Points.front().X), c1.Points.front().Y);
  Canvas.LineTo(DrawnX(c0.Points.front().X), c0.Points.front().Y);
  Canvas.MoveTo(DrawnX(c1.Points.back().X), c1.Points.back().Y);
  Canvas.LineTo(DrawnX(c0.Points.back().X), c0.Points.back().Y);

  std::vector<IntersectionPair> pairs =
      Get_IntersectionPoints(c0.Points, c1.Points, c0.LineThickness);
  const bool onlyFirst = pairs.size() == 1;
  const bool haveLast = c0.Points.size() >= 2 && c1.Points.size() >= 2;
  const IntersectionPair last{static_cast<int>(c0.Points.size()) - 2,
                              static_cast<int>(c1.Points.size()) - 2};
  if (haveLast && !(print && onlyFirst))
    pairs.push_back(last);
  Canvas.Brush.Style = trackdraw::HatcheringBrushStyle(c0.Hashering_Style);
  Canvas.Brush.Color = c0.Hashering_Color;
  const int style = c0.Curve_Style;
  auto fill = [&](const point_struct& p0, const point_struct& p1) {
    int fx = 0, fy = 0;
    bool any = false;
    const int rowLift = print ? c0.LineThickness : 1;
    if (p0.X > p1.X && style != 7) {
      fx = DrawnX(p1.X) + (p0.X - p1.X) / 2;
      fy = p1.Y - rowLift;
      any = true;
    } else if (p0.X < p1.X && style != 8) {
      fx = DrawnX(p0.X) + (p1.X - p0.X) / 2;
      fy = p0.Y - rowLift;
      any = true;
    }
    if (!any)
      return;
    if (!print && scaleRebuild) {
      const int a = DrawnX(p0.X), b = DrawnX(p1.X);
      if (!(fx > std::min(a, b) && fx < std::max(a, b)))
        return;
    }
    Canvas.FloodFill(fx, fy, c0.Color, fsBorder);
  };
  for (size_t k = print ? 0 : 1; k < pairs.size(); ++k)
    fill(c0.Points[pairs[k].First], c1.Points[pairs[k].Second]);
  if (print && onlyFirst && haveLast) {
    // No crossing: one fill between the two curves' second-to-last points,
    // on curve 1's row.
    const point_struct& p0 = c0.Points[last.First];
    const point_struct& p1 = c1.Points[last.Second];
    point_struct a = p0, b = p1;
    a.Y = b.Y = p1.Y;
    fill(a, b);
  }
  Canvas.Brush.Style = bsClear;
}

void TGraphicControl3::ShowZoomFrame() {
  EnsureShapes();
  // The frame stands around the track on its parent; a track without one
  // has nowhere to show it.
  if (Zoom > 1.0f && parentWidget()) {
    ZoomFrame->SetPen(BaseFont.Color, 3);
    ZoomFrame->setGeometry(x() - 2, y() - 2, width() + 4, height() + 4);
    ZoomFrame->show();
    ZoomFrame->raise();
    raise();
  } else {
    ZoomFrame->hide();
  }
}

void TGraphicControl3::Rebuild(bool print) {
  const bool scale = RebuildScale;
  FullRedrawPending = true;
  DrawCurve(DepthScale, VerticalLines, width(), height(), CurveCount, TopDepth + 500,
            HideGridValue, MinorGridLines, MinorGridStyle, HMinorGridLines);
  Canvas.SetImage(&BackBuffer);
  if (BackBuffer.isNull()) {
    Canvas.Release();
    return;
  }
  if (scale) {
    Canvas.Font = BaseFont;
    ShowZoomFrame();
  }
  for (size_t i = 0; i < CurveList.size(); ++i) {
    CurveObj& c = *CurveList[i];
    if (i == 1 && CurveList[0]->Curve_Style >= 6)
      Shade(scale, print);
    RedrawCurve(c, c.LineThickness, c.Color, c.Curve_Style, true, scale);
  }
  Canvas.Release();
  if (scale)
    RebuildScale = false;
  else
    RebuildCurveScale = false;
}

void TGraphicControl3::Paint() { Repaint(false); }

void TGraphicControl3::Print_rePaint() { Repaint(true); }

void TGraphicControl3::Repaint(bool print) {
  if (!PaintIdle)
    return;
  PaintIdle = false;
  try {
    if (print)
      PrintMode = true;
    if (RebuildScale || RebuildCurveScale)
      Rebuild(print);
    FullRedrawPending = false;
  } catch (const std::exception& e) {
    Canvas.Release();
    ErrorLog(objectName().toStdString(), "Graphic3 : Painting", e.what(),
             trackdraw::ExceptionClassName(e));
  }
  PaintIdle = true;
}

void TGraphicControl3::paintEvent(QPaintEvent* event) {
  Paint();
  QPainter p(this);
  if (!BackBuffer.isNull())
    p.drawImage(event->rect(), BackBuffer, event->rect());
}

// ---- read-out ------------------------------------------------------------

void TGraphicControl3::ShowValues(int x, int y, int scrollPos) {
  if (CurveList.empty() && (!DepthLabel || DepthLabel->parentWidget() == this))
    MakeFirstCurveLayout();
  EnsureShapes();
  for (auto& c : CurveList)
    if (c->ValueLabel)
      c->ValueLabel->hide();
  ValuesLeft = x > width() - 110 ? x + this->x() - 100 : x + this->x();
  NextLabelTop = y - scrollPos + 3;
  ReadoutLine->SetPen(BaseFont.Color, 1);
  ReadoutLine->setGeometry(this->x(), NextLabelTop, width(), 1);
  ReadoutLine->show();
  ReadoutLine->raise();
  NextLabelTop += 6;

  const float zoom = Zoom != 0 ? Zoom : 1.0f;
  const double depth = std::trunc(DepthScale / zoom * y + TopDepth);
  const QString caption =
      QStringLiteral("  ") + QString::number(static_cast<long long>(std::trunc(depth + 0.5))) +
      QStringLiteral("  ");
  TFont labelFont = ValueFont;
  labelFont.Color = BaseFont.Color;
  StyleLabel(DepthLabel, labelFont, BaseFont.Color);
  DepthLabel->setText(caption);
  DepthLabel->adjustSize();
  DepthLabel->show();
  ValuesWidth = QFontMetrics(DepthLabel->font()).horizontalAdvance(caption);
  if (ValuesPanel) {
    ValuesPanel->move(ValuesLeft, NextLabelTop);
    ValuesPanel->show();
    ValuesPanel->raise();
  }
  for (auto& c : CurveList) {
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
                                            : ShortestFloat(hit->Value, std::chars_format::general);
    const QString text = trackcommon::ValueCaption(c->CurveTitle, value, c->Unit);
    StyleLabel(c->ValueLabel, ValueFont, c->Color);
    c->ValueLabel->setText(text);
    c->ValueLabel->adjustSize();
    c->ValueLabel->show();
    ValuesWidth = std::max(ValuesWidth,
                           QFontMetrics(c->ValueLabel->font()).horizontalAdvance(text));
  }
  if (ValuesPanel)
    ValuesPanel->resize(ValuesWidth, ValuesPanel->height());
}
