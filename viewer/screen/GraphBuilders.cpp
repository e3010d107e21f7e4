// The builders of graph scrolls and what they hold: time and depth tracks
// with their curve headers and read-out panels, and lithology columns.
#include "viewer/screen/MDIScreenForm.h"
#include "viewer/screen/ScreenHost.h"

#include "common/ErrorLog.h"
#include "controls/CurveHeader.h"
#include "controls/DepthTrack.h"
#include "controls/Lithology.h"
#include "controls/TimeTrack.h"
#include "controls/ValuesPanel.h"
#include "platform/Canvas.h"
#include "platform/Paths.h"

#include <QChildEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>

using viewer::ObjectFont;
using viewer::ScreenObject;

namespace {

// Dynamic property that DrawLithology sets on a column once it starts moving with the scroll bar,
// and that Fit reads. A control without it reads as false and counts with its full height.
constexpr const char* kFollowsView = "followsView";

// The inside of a graph scroll: as large as the tracks it holds, so that
// the scroll area scrolls over all of them as they grow.
class TGraphScrollContent : public QWidget {
public:
  explicit TGraphScrollContent(QWidget* parent = nullptr) : QWidget(parent) {}

protected:
  // Filters each child widget from the moment it is added, so the builders need not report their
  // controls here. The child's own constructor may still be running at this point, so it is used
  // only as a plain QWidget.
  bool event(QEvent* e) override {
    if (e->type() == QEvent::ChildAdded) {
      if (auto* w = qobject_cast<QWidget*>(static_cast<QChildEvent*>(e)->child()))
        w->installEventFilter(this);
    }
    return QWidget::event(e);
  }
  // Refits on a child's geometry change or first showing, then passes the event on, so the child
  // still handles it.
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Resize || e->type() == QEvent::Move || e->type() == QEvent::Show)
      Fit();
    return QWidget::eventFilter(o, e);
  }

private:
  void Fit() {
    // Starting from one pixel at the origin keeps the size at least 1 x 1 and measures width and
    // height from 0, even if no child is shown.
    QRect bounds(0, 0, 1, 1);
    // A control that follows the view does not lengthen what it follows,
    // but it still needs its width: without it the inside ends left of the
    // control and clips it to nothing.
    for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
      // isHidden is true only for a control that is itself hidden, such as a read-out panel at
      // rest. isVisible would also be false while the window is not yet shown, and would drop
      // every track.
      if (w->isHidden())
        continue;
      const QRect g = w->geometry();
      // A follower counts as a strip one pixel high at the top: at x 300, 120 wide and moved down
      // to y 5000, it asks for a width of 420 and a height of 1.
      bounds = bounds.united(w->property(kFollowsView).toBool() ? QRect(g.x(), 0, g.width(), 1) : g);
    }
    // QRect's right and bottom are the last pixels inside it, hence the + 1: a track of 400 x 1200
    // at the origin ends at 399 and 1199.
    const QSize want(bounds.right() + 1, bounds.bottom() + 1);
    if (want != size())
      resize(want);
  }
};

// A font missing from the record falls back to the default object font. Without withColor the
// record's colour is left out and the TFont keeps the one it was made with.
platform::TFont TrackFont(const std::optional<ObjectFont>& f, bool withColor) {
  const ObjectFont o = f.value_or(viewer::DefaultObjectFont());
  platform::TFont t;
  t.Name = o.Name;
  t.Size = o.size;
  if (withColor)
    t.Color = o.color;
  t.Bold = o.bold;
  return t;
}

// Tracks must be children of the scroll area's inner widget to scroll and to be measured by Fit. A
// parent that is no scroll area, or has no inner widget, is used itself.
QWidget* ContentOf(QWidget* parent) {
  if (auto* s = qobject_cast<QScrollArea*>(parent))
    return s->widget() ? s->widget() : parent;
  return parent;
}

// The tag of a graph scroll is its record's id, set by DrawGraphScroll. It leads to the matching
// header band and goes into the names of the child controls; null or an unset tag gives 0.
int ParentTag(const QWidget* w) { return w ? w->property("Tag").toInt() : 0; }

// The curve header of a time or depth graph, in the header band above the
// tracks: one line per curve of the record.
TGraphicControl1* NewCurveHeader(ScreenObject& r, QWidget* band, int tag, const QString& name,
                                 int left, int width, int curveSpace) {
  auto* header = new TGraphicControl1(band);
  header->setProperty("Tag", tag);
  header->setObjectName(name);
  header->setGeometry(left, 0, width, band->height());
  header->CurveSpace = curveSpace;
  const ObjectFont hf = r.Headerfont.value_or(viewer::DefaultObjectFont());
  header->SetHeaderBrushColor(r.headerColor, hf.Name, hf.size, hf.bold, false);
  header->SetLogarithmic(r.logarithmic);
  // The builders pass this count to DrawCurve later, so the header has to be made before the track
  // is drawn.
  r.CurveCount = static_cast<int32_t>(r.Curves.size());
  // Lines are added under the curve's id, the same key EditGraphCurves uses to replace them after
  // an edit.
  for (const viewer::CurveObj& c : r.Curves)
    header->AddLine(c.id, c.CurveTitle, c.Color, c.min, c.max, c.LineThickness, c.HideCurve, c.Unit,
                    c.AutomaticUnit, c.IsReversed, c.HideValues, c.HideQuarterValues,
                    c.Curve_Style);
  return header;
}

// The read-out panel of a track, hidden until the mouse is over it.
TValuesPanel* NewValuesPanel(const ScreenObject& r, QWidget* content, const QString& name) {
  auto* values = new TValuesPanel(content);
  values->setObjectName(name);
  values->hide();
  // A style outside 0 to 2 is ignored and the panel keeps its own.
  if (r.HintStyle >= 0 && r.HintStyle <= 2)
    values->SetBackgroundStyle(r.HintStyle);
  values->SetColor(r.HintBackColor);
  values->SetBorderColor(r.HintBorderBackColor);
  return values;
}

// Track height of a depth window: trunc(trunc(span / scale) + 0.5); a
// scale of 0 or less (or a span that gives no whole height) keeps fallback.
int DepthHeight(float span, float scale, int fallback) {
  // Written as a negated test so that a NaN scale takes the fallback too.
  if (!(scale > 0))
    return fallback;
  // A span of 800 at scale 2.5 gives 320 rows, and a history span of 1300 gives 520.
  const double rows = std::trunc(static_cast<double>(span) / scale);
  // Checked before the cast, because converting a double that does not fit an int is undefined.
  // Heights above 65536 are refused as well.
  if (!std::isfinite(rows) || rows < 0 || rows > 65536.0)
    return fallback;
  return static_cast<int>(std::trunc(rows + 0.5));
}

} // namespace

// Finds the band by the name DrawGraphScroll gave it, so the scroll must be built before its
// tracks. Null means the parent's tag belongs to no graph scroll, and the builders throw on it.
QWidget* TMDIForm::HeaderBandOf(QWidget* parent) const {
  const QString name = QStringLiteral("graph_Header") + QString::number(ParentTag(parent));
  return findChild<QWidget*>(name);
}

// Passes a track's mouse signals to the window's handlers. Moves arrive in the track's own
// coordinates, while a press is turned into a global position. A control that is no TTrackControl
// is left unwired.
void TMDIForm::WireTrackMouse(QWidget* control) {
  auto* t = qobject_cast<trackcommon::TTrackControl*>(control);
  if (!t)
    return;
  connect(t, &trackcommon::TTrackControl::MouseMove, this,
          [this, t](int x, int y) { GraphMouseMove(t, x, y); });
  connect(t, &trackcommon::TTrackControl::MouseLeave, this, [this, t] { GraphMouseLeave(t); });
  connect(t, &trackcommon::TTrackControl::MouseDown, this,
          [this, t](Qt::MouseButton b, int x, int y) {
            GraphMouseDown(t, b, t->mapToGlobal(QPoint(x, y)));
          });
  connect(t, &trackcommon::TTrackControl::Clicked, this, [this, t] { FormClick(t); });
}

// Builds the scroll area and, as its sibling, the header band: the band lies outside the scrolled
// content, so headers stay put while the tracks move. It must run before the builders of the
// tracks inside, which look up the band and the content.
void TMDIForm::DrawGraphScroll(ScreenObject* r, QWidget* parent) {
  if (!r->LoadFlag)
    return;
  auto* s = new QScrollArea(parent);
  auto* h = new QFrame(parent);
  s->setFrameShape(QFrame::NoFrame);
  auto* content = new TGraphScrollContent;
  content->setAutoFillBackground(true);
  // The content is made without a parent; setWidget hands it to the scroll area, which then owns
  // it.
  s->setWidget(content);
  // The content sets its own size in Fit. A resizable one would be stretched or shrunk by the
  // scroll area instead.
  s->setWidgetResizable(false);
  const int top = ScaledY(r->top), left = ScaledX(r->left);
  s->setProperty("Tag", r->id);
  s->setProperty("screenControl", true);
  s->setObjectName(QStringLiteral("graph_scroll") + QString::number(r->id));
  content->setProperty("Tag", r->id);
  const int headerTop = ScaledY(r->HeaderTop);
  QPalette pal = s->palette();
  pal.setColor(QPalette::Window, platform::TColorToQColor(r->color));
  s->setPalette(pal);
  s->viewport()->setPalette(pal);
  s->viewport()->setAutoFillBackground(true);
  content->setPalette(pal);
  s->setGeometry(left, top, ScaledX(r->width), ScaledY(r->height));
  // Both need the filter, since a click below or beside the tracks lands on the viewport when the
  // content is smaller than the view.
  for (QWidget* w : {static_cast<QWidget*>(s->viewport()), static_cast<QWidget*>(content)}) {
    w->setProperty("screenMouse", QStringLiteral("click"));
    w->installEventFilter(this);
  }

  ScrollGraph g;
  g.LogHistory = HistoryScreen;
  g.AutoScroll = true;
  g.GraphScrollId = r->id;
  g.NewestPosition = 0;
  // The entry refers to the box by name, so the object name has to be set before this.
  g.ScrollBoxName = s->objectName();
  ScrollGraphs.push_back(g);

  h->setObjectName(QStringLiteral("graph_Header") + QString::number(r->id));
  h->setProperty("Tag", r->id);
  // The band runs from HeaderTop to two pixels above the scroll: a header top of 10 and a scroll
  // top of 90 give a height of 78. An overlap gives 0, not a negative height.
  h->setGeometry(s->x(), headerTop, s->width(), std::max(0, s->y() - (headerTop + 2)));
  h->setAutoFillBackground(true);
  h->setPalette(pal);

  auto* bar = new QScrollBar(Qt::Vertical, h);
  bar->setObjectName(QStringLiteral("ScrlBar") + QString::number(r->id));
  bar->setGeometry(std::max(0, h->width() - 16), 0, 16, h->height());
  bar->hide();
  s->show();
  h->show();
  r->DisplayControl = s;
  r->HeaderControl = h;
}

// Builds header, read-out panel and track, then draws. Curves, fonts and geometry are set before
// DrawCurve, which is given the track's size and the curve count. Unlike the depth and lithology
// builders it catches nothing, so its throw reaches the caller.
void TMDIForm::DrawTimeGraph(ScreenObject* r, QWidget* parent) {
  if (!r->LoadFlag)
    return;
  QWidget* band = HeaderBandOf(parent);
  if (!band)
    throw std::runtime_error("a time graph outside a graph scroll");
  QWidget* content = ContentOf(parent);
  const int p = ParentTag(parent), i = r->id;

  TGraphicControl1* header = NewCurveHeader(*r, band, p, GraphChildName("GraphHeader", p, i),
                                            ScaledX(r->left), ScaledX(r->width),
                                            ScaledY(r->CurveSpace));
  WireHeaderDoubleClick(header);
  TValuesPanel* values = NewValuesPanel(*r, content, GraphChildName("pnlValues", p, i));

  auto* track = new TGraphicControl2(content);
  track->setObjectName(GraphChildName("timeGraph", p, i));
  track->SetValuesPanel(values);
  // The design height plus 200 pixels, whatever the window's size.
  track->setGeometry(ScaledX(r->left), 0, ScaledX(r->width), r->height + 200);
  track->setProperty("Tag", p);
  track->SetBrushColor(r->color);
  track->SetGridColorThickness(r->Gridcolor, r->lineThickness, r->MinorGridcolor);
  track->SetLabels(TrackFont(r->Basefont, true), TrackFont(r->Commentfont, true),
                   TrackFont(r->secBasetfont, false), TrackFont(r->CurveTextfont, false));
  for (const viewer::CurveObj& c : r->Curves)
    track->InitializeCurvesList(c.id, c.min, c.max, c.Color, c.LineThickness, c.CurveTitle, c.Unit,
                                c.ApplyPrecision, c.Precision, c.IsHistogram,
                                c.XHistogramInterval, c.YHistogramInterval, c.IsReversed,
                                c.CurveType, false, c.HideCurve, c.HideValues,
                                c.HideQuarterValues, c.TextDistance, c.Curve_Style,
                                c.Hashering_Style, c.Hashering_Color);
  WireTrackMouse(track);
  // The track has one logarithmic range, taken from the first curve; an empty list has none to
  // give.
  if (r->logarithmic && !r->Curves.empty())
    track->SetLogAndMin_MaxValue(true, r->Curves.front().min, r->Curves.front().max);
  // A history screen starts at its own index when that is above 0, otherwise at the window's
  // StartTime. The record keeps this value without the zone offset.
  r->WindowTime = static_cast<int32_t>(HistoryScreen && StartTimeIndex > 0 ? StartTimeIndex
                                                                            : StartTime);
  track->SetHistoryView(HistoryMode || HistoryScreen);
  track->SetHistoryScreen(HistoryScreen);
  // The track runs on the wall clock; a live track opens half a day back.
  int64_t start = static_cast<int64_t>(r->WindowTime) + TimeZoneOffset;
  // With a WindowTime of 1700000000 and an offset of 3600, a live track starts at 1699960400, and
  // a history one at 1700003600.
  if (!HistoryMode && !HistoryScreen)
    start -= 43200;
  // The scale is cut to a whole number here, 10.7 becoming 10, while a depth track gets it
  // unrounded.
  track->DrawCurve(static_cast<int>(std::trunc(r->scale)), r->verticalLines, track->width(),
                   track->height(), r->CurveCount, start, r->hideGridValue, r->MinorGridLines,
                   r->MinorGridstyle, r->HMinorGridLines);
  // A live track keeps its rows up to the height limit (a week at 10 s a
  // pixel), whatever span the screen's tables keep: users scroll it back
  // days.
  header->show();
  track->show();
  r->DisplayControl = track;
  r->HeaderControl = header;
}

// Looks the last depth up once and keeps it in LastDepth for the window's other depth columns. The
// first caller decides for all: after a depth graph has set 530, a lithology column gets 530 too,
// not 500.
float TMDIForm::DepthWindowEndFor(ScreenObject* r, bool lithology) {
  if (!LastDepthKnown) {
    float end = static_cast<float>(screen::RoundDownTen(
        static_cast<int>(std::trunc(getLastDepth_ByStandardValue(r)))));
    // The floor keeps the start worked out in LayOutDepthWindow, 500 above the last depth, from
    // going below zero.
    if (end < 500)
      end = lithology ? 500.0f : 530.0f;
    LastDepth = end;
    LastDepthKnown = true;
    return end;
  }
  return LastDepth;
}

// Sets the record's start and end depth and returns the height in pixels. It also updates the
// window's LastDepth and StartDepth, which the callers read afterwards, so they must call it
// before drawing.
int TMDIForm::LayOutDepthWindow(ScreenObject* r, bool lithology) {
  int height = r->height;
  // Without a lookup the record's design height stays. LastDepthKnown is not set here, so this 500
  // does not count as a looked-up depth.
  if (SkipLastDepthLookup) {
    r->EndDepth = 500.0f;
    LastDepth = 500.0f;
  } else {
    r->EndDepth = DepthWindowEndFor(r, lithology);
    if (HistoryMode) {
      // History shows a fixed span: from a StartDepth of 2000 the end is 3300, replacing the
      // looked-up end. The lookup above still fills LastDepth.
      r->EndDepth = static_cast<float>(StartDepth) + 1300.0f;
      height = DepthHeight(r->EndDepth - static_cast<float>(StartDepth), r->scale, r->height);
    } else {
      height = DepthHeight(800.0f, r->scale, r->height);
    }
  }
  // Here the window's own StartDepth moves, and the record takes it over below. Otherwise the
  // record starts 500 above the last depth: 3210 gives 2710.
  if (HistoryScreen && StartDepthIndex > 0)
    StartDepth = static_cast<int32_t>(std::trunc(StartDepthIndex));
  else
    r->StartDepth = static_cast<int32_t>(std::trunc(LastDepth - 500.0f));
  // History windows start where the window's depth window starts.
  if (HistoryMode || HistoryScreen)
    r->StartDepth = StartDepth;
  return height;
}

void TMDIForm::DrawDepthGraph(ScreenObject* r, QWidget* parent) {
  if (!r->LoadFlag)
    return;
  // A failure is logged and goes no further, so one bad depth graph does not stop its caller.
  try {
    QWidget* band = HeaderBandOf(parent);
    if (!band)
      throw std::runtime_error("a depth graph outside a graph scroll");
    QWidget* content = ContentOf(parent);
    const int p = ParentTag(parent), i = r->id;

    TGraphicControl1* header = NewCurveHeader(*r, band, p, GraphChildName("GraphHeader", p, i),
                                              ScaledX(r->left), ScaledX(r->width),
                                              ScaledY(r->CurveSpace));
    WireHeaderDoubleClick(header);
    header->show();
    r->HeaderControl = header;

    TValuesPanel* values = NewValuesPanel(*r, content, GraphChildName("pnlValues", p, i));

    auto* track = new TGraphicControl3(content);
    track->setObjectName(GraphChildName("depthGraph", p, i));
    track->SetValuesPanel(values);
    // Set before the steps that may throw, so the record already points at the track if one of
    // them fails.
    r->DisplayControl = track;
    const int height = LayOutDepthWindow(r, false);
    track->setGeometry(ScaledX(r->left), 0, ScaledX(r->width), height);
    track->setProperty("Tag", p);
    track->SetBrushColor(r->color);
    track->SetGridColorThickness(r->Gridcolor, r->lineThickness, r->MinorGridcolor);
    track->SetLabels(TrackFont(r->Basefont, true), TrackFont(r->Commentfont, true),
                     TrackFont(r->secBasetfont, false), TrackFont(r->CurveTextfont, false));
    for (viewer::CurveObj& c : r->Curves) {
      DepthCurveChannelRequest(&c);
      // Depth curves draw as lines whatever type the file gives them.
      track->InitializeCurvesList(c.id, c.min, c.max, c.Color, c.LineThickness, c.CurveTitle,
                                  c.Unit, c.ApplyPrecision, c.Precision, c.IsHistogram,
                                  c.XHistogramInterval, c.YHistogramInterval, c.IsReversed,
                                  c.HideCurve, c.HideValues, c.HideQuarterValues, 0, false,
                                  c.Curve_Style, c.Hashering_Style, c.Hashering_Color);
    }
    WireTrackMouse(track);
    if (r->logarithmic && !r->Curves.empty())
      track->SetLogAndMin_MaxValue(true, r->Curves.front().min, r->Curves.front().max);
    // Relies on LayOutDepthWindow having set both values. From a StartDepth of 2000 a history
    // track is given 2500; a live one gets the last depth.
    const float bottom =
        HistoryMode || HistoryScreen ? static_cast<float>(StartDepth) + 500.0f : LastDepth;
    track->DrawCurve(r->scale, r->verticalLines, track->width(), track->height(), r->CurveCount,
                     bottom, r->hideGridValue, r->MinorGridLines, r->MinorGridstyle,
                     r->HMinorGridLines);
    track->show();
  } catch (const std::exception& e) {
    LogFailure("DrawDepthGraph", e);
  }
}

void TMDIForm::DrawLithology(ScreenObject* r, QWidget* parent) {
  if (!r->LoadFlag)
    return;
  try {
    QWidget* band = HeaderBandOf(parent);
    if (!band)
      throw std::runtime_error("a lithology column outside a graph scroll");
    QWidget* content = ContentOf(parent);
    const int p = ParentTag(parent), i = r->id;

    // A lithology column has no curves, so a picture takes the place of the curve header in the
    // band.
    auto* picture = new QLabel(band);
    picture->setObjectName(GraphChildName("Lithologyimg", p, i));
    picture->setGeometry(ScaledX(r->left), 0, ScaledX(r->width), band->height());
    // Any type other than 'I' shows the cuttings picture. An image that cannot be loaded gives a
    // null pixmap and leaves the label blank.
    picture->setPixmap(QPixmap(platform::JoinPath(
        platform::ProgramFolder(), r->lithologyType == 'I' ? QStringLiteral("Icons/Interpreted.png")
                                                           : QStringLiteral("Icons/Cuttings.png"))));
    picture->setScaledContents(true);
    picture->setProperty("Tag", p);
    picture->show();
    r->HeaderControl = picture;

    auto* column = new TLithologyControl(content);
    column->setObjectName(GraphChildName("Lithology", p, i));
    r->DisplayControl = column;
    const ObjectFont hint = r->Hintfont.value_or(viewer::DefaultObjectFont());
    auto font = std::make_unique<platform::TFont>();
    font->Name = hint.Name;
    font->Size = hint.size;
    font->Color = hint.color;
    font->Bold = hint.bold;
    column->SetupControlsColors_Fonts(r->color, r->hintBackcolor, font.get());
    // The column was given a bare pointer, so the window keeps the font. Moving the unique_ptr
    // does not move the font, and the pointer stays good as the list grows.
    m_hintFonts.push_back(std::move(font));

    const int height = LayOutDepthWindow(r, true);
    column->setGeometry(ScaledX(r->left), r->top, ScaledX(r->width), height);
    column->setProperty("Tag", p);
    // A live column counts its depths from 0, a history one from the window's StartDepth, which
    // LayOutDepthWindow may just have changed.
    const int topDepth = HistoryMode || HistoryScreen ? StartDepth : 0;
    column->InitilaizeControl(r->scale, column->width(), column->height(), topDepth);
    WireTrackMouse(column);
    column->show();
    // Beside time tracks the column shows depths, not the rows' times: it
    // stays in view as the box follows the newest time.
    if (auto* box = qobject_cast<QScrollArea*>(content->parentWidget()
                                                   ? content->parentWidget()->parentWidget()
                                                   : nullptr)) {
      // The box is found two parents up, since a scroll area's content sits in its viewport. The
      // design top is copied so the handler does not depend on the record living on.
      const int top = r->top;
      // The column is the connection's context, so the handler goes with it. Adding the scroll
      // value cancels the scroll: with a top of 10 and a value of 300 the column moves to 310 and
      // still shows at 10.
      connect(box->verticalScrollBar(), &QScrollBar::valueChanged, column, [column, top](int v) {
        QWidget* inside = column->parentWidget();
        // Asked at each scroll, not once at build time, because a time track may be added to the
        // box after this column.
        if (!inside ||
            !inside->findChild<TGraphicControl2*>(QString(), Qt::FindDirectChildrenOnly))
          return;
        // Must come before the move: the move makes Fit run, and an unmarked column would lengthen
        // the content, and with it the scroll range, at every step down.
        column->setProperty(kFollowsView, true);
        column->move(column->x(), top + v);
      });
    }
  } catch (const std::exception& e) {
    LogFailure("DrawLithology", e);
  }
}
