// The graph scroll and what stands in it: the scroll box with its header
// panel, time and depth tracks with their curve headers, lithology columns
// with their icons.
#include "editor/controls/BuildSteps.h"

#include "common/ErrorLog.h"
#include "controls/CurveHeader.h"
#include "controls/DepthTrack.h"
#include "controls/Lithology.h"
#include "controls/TimeTrack.h"
#include "platform/Canvas.h"
#include "platform/TimeUtil.h"

#include <algorithm>
#include <cmath>

namespace designer {

using editor::ScreenObject;
using namespace steps;

int64_t NewTimeTrackStart() { return platform::WallClockNow() - 43200; }

namespace {

// Keeps a font alive as long as the control that draws with it.
class FontHolder : public QObject {
public:
  explicit FontHolder(QObject* owner) : QObject(owner) {}
  platform::TFont Font;
};

platform::TFont TrackFont(const editor::ObjectFont* f, bool colour, bool bold) {
  platform::TFont out;
  if (!f)
    return out;
  out.Name = QString::fromStdString(f->Name);
  out.Size = f->size;
  if (colour)
    out.Color = f->color;
  if (bold)
    out.Bold = f->bold;
  return out;
}

// The header panel of the graph scroll whose box is parentControl.
TPanel* HeaderPanelOf(QWidget* parentControl) {
  QWidget* container = parentControl->parentWidget();
  if (!container)
    return nullptr;
  const int tag = Tag(parentControl);
  const QString name = QStringLiteral("graph_Header") + QString::number(tag);
  // The name first: reading a property is a look-up by text, and a large
  // surface has hundreds of panels.
  for (QObject* o : container->children()) {
    auto* p = qobject_cast<TPanel*>(o);
    if (p && p->objectName() == name && Tag(p) == tag)
      return p;
  }
  return nullptr;
}

// Right edge of the header panel's controls other than its scroll bar.
int RightmostHeaderEdge(const TPanel* header) {
  int left = 0, width = 0;
  for (QObject* o : header->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || qobject_cast<TScrollBar*>(w))
      continue;
    if (w->x() + w->width() > left + width) {
      left = w->x();
      width = w->width();
    }
  }
  return left + width;
}

// Name and number of a graph or column: s_n from the graph scroll's tag and
// the record's id (or the next object number when renumbering).
int OwnNumber(DesignerHost& host, ScreenObject& rec, bool renumber) {
  if (renumber)
    rec.id = host.NextObjectNumber;
  return rec.id;
}

QString PartName(const char* prefix, const QWidget* box, int n) {
  return QString::fromLatin1(prefix) + QString::number(Tag(box)) + QLatin1Char('_') +
         QString::number(n);
}

// The name a track or column keeps: its pattern name, unique on the surface.
// A loaded one keeps the name its file gave it for the file; a pasted one
// is named anew.
void NameRecordAfter(DesignerHost& host, QWidget* control, ScreenObject& rec, const QString& name,
                     bool renumber) {
  const std::string unique = UniqueName(host, name.toStdString());
  host.UsedNames.insert(unique);
  control->setObjectName(QString::fromStdString(unique));
  if (renumber)
    rec.GivenName.clear();
  else if (rec.GivenName.empty() && rec.Name != unique)
    rec.GivenName = rec.Name;
  rec.Name = unique;
}

TGraphicControl1* BuildCurveHeader(DesignerHost& host, ScreenObject& rec, QWidget* box,
                                   TPanel* header, int n, bool renumber) {
  if (!header) {
    ErrorLog("WorkSpace_Frm", "BuildGraph",
             "\"" + rec.Name + "\" does not stand in a graph scroll; it gets no curve header",
             "EComponentError");
    return nullptr;
  }
  // The place is taken before the new header stands among the others.
  const int left = renumber ? RightmostHeaderEdge(header) : rec.left;
  auto* ch = new TGraphicControl1(header);
  SetTag(ch, Tag(box));
  ch->setObjectName(PartName("GraphHeader", box, n));
  ch->move(left, 0);
  ch->resize(rec.width, header->height());
  ch->CurveSpace = rec.CurveSpace;
  const editor::ObjectFont* hf = rec.Headerfont.get();
  ch->SetHeaderBrushColor(rec.headerColor, hf ? QString::fromStdString(hf->Name) : QString(),
                          hf ? hf->size : 8, hf && hf->bold, false);
  rec.CurveCount = static_cast<int32_t>(rec.Curves.size());
  for (const auto& c : rec.Curves)
    ch->AddLine(c->id, QString::fromStdString(c->CurveTitle), c->Color, c->min, c->max,
                c->LineThickness, c->HideCurve, QString::fromStdString(c->Unit), c->AutomaticUnit,
                c->IsReversed, c->HideValues, c->HideQuarterValues, c->Curve_Style);
  ch->SetLogarithmic(rec.logarithmic);
  host.HookControl(ch, HandlerSet::HeaderPart);
  ch->show();
  return ch;
}

template <class Track>
Track* BuildTrack(DesignerHost& host, ScreenObject& rec, QWidget* box, bool renumber,
                  const char* prefix) {
  TPanel* header = HeaderPanelOf(box);
  const int n = OwnNumber(host, rec, renumber);
  TGraphicControl1* ch = BuildCurveHeader(host, rec, box, header, n, renumber);
  rec.CurveCount = static_cast<int32_t>(rec.Curves.size());

  auto* track = new Track(box);
  NameRecordAfter(host, track, rec, PartName(prefix, box, n), renumber);
  MoveToContentTop(track, renumber && ch ? ch->x() : rec.left, 0);
  track->resize(rec.width, rec.height);
  SetTag(track, Tag(box));
  track->SetBrushColor(rec.color);
  track->SetGridColorThickness(rec.Gridcolor, rec.lineThickness, rec.MinorGridcolor);
  track->SetLabels(TrackFont(rec.Basefont.get(), true, true),
                   TrackFont(rec.Commentfont.get(), true, true),
                   TrackFont(rec.secBasetfont.get(), false, false),
                   TrackFont(rec.CurveTextfont.get(), false, true));
  if (rec.logarithmic && !rec.Curves.empty())
    track->SetLogAndMin_MaxValue(true, rec.Curves[0]->min, rec.Curves[0]->max);
  rec.HeaderControl = ch;
  return track;
}

} // namespace

void BuildGraphScroll(DesignerHost& host, ScreenObject& rec, QWidget* parentControl, bool renumber,
                      bool pasted) {
  auto* box = Outer<TScrollBox>(host, rec, parentControl, renumber, pasted);
  auto* header = new TPanel(parentControl);
  SetControlColor(box, rec.color);
  header->setObjectName(QStringLiteral("graph_Header") + QString::number(rec.id));
  SetTag(header, Tag(box));
  const int headerTop = rec.HeaderTop;
  header->setGeometry(box->x(), headerTop, box->width(), std::max(0, box->y() - (headerTop + 2)));
  SetControlColor(header, rec.color);

  auto* bar = new TScrollBar(header);
  bar->setOrientation(Qt::Vertical);
  bar->setEnabled(false);
  bar->setObjectName(QStringLiteral("ScrlBar") + QString::number(rec.id));
  bar->resize(bar->sizeHint().width(), header->height());
  SetAlign(bar, Align::Right);
  LayoutAligned(header);
  host.HookControl(header, HandlerSet::GraphHeader);
  header->show();
  rec.HeaderControl = header;
  Finish(host, box, rec, HandlerSet::GraphScroll);
}

void BuildTimeGraph(DesignerHost& host, ScreenObject& rec, QWidget* box, bool renumber) {
  auto* track = BuildTrack<TGraphicControl2>(host, rec, box, renumber, "timeGraph");
  // Minutes per grid line; the editor shows an empty track. The track keeps
  // its settings and its first paint draws the picture from them, as after
  // an edit: a large screen's tracks out of view are never drawn. Its height
  // is the one the drawing would give it, so that its box scrolls as far.
  const int scale = static_cast<int>(std::trunc(std::clamp(rec.scale, -2e9f, 2e9f)));
  track->resize(track->width(), std::clamp(track->height(), 0, TGraphicControl2::kMaxHeight));
  track->SetGridSettings(scale, rec.verticalLines, rec.hideGridValue, rec.MinorGridLines,
                         rec.HMinorGridLines, rec.MinorGridstyle);
  track->SetStartTime(NewTimeTrackStart());
  track->SetRebuildScale(true);
  Finish(host, track, rec, HandlerSet::Track);
}

void BuildDepthGraph(DesignerHost& host, ScreenObject& rec, QWidget* box, bool renumber) {
  auto* track = BuildTrack<TGraphicControl3>(host, rec, box, renumber, "depthGraph");
  // The track labels from 500 less than the depth it is given: from 0 here.
  track->DrawCurve(rec.scale, rec.verticalLines, track->width(), track->height(), rec.CurveCount,
                   500.0f, rec.hideGridValue, rec.MinorGridLines, rec.MinorGridstyle,
                   rec.HMinorGridLines);
  Finish(host, track, rec, HandlerSet::Track);
}

void BuildLithology(DesignerHost& host, ScreenObject& rec, QWidget* box, bool renumber) {
  TPanel* header = HeaderPanelOf(box);
  const int n = OwnNumber(host, rec, renumber);
  TImage* icon = nullptr;
  if (header) {
    const int left = renumber ? RightmostHeaderEdge(header) : rec.left;
    icon = new TImage(header);
    icon->setObjectName(PartName("Lithologyimg", box, n));
    icon->move(left, 0);
    icon->resize(rec.width, header->height());
    icon->SetPicture(IconPicture(rec.lithologyType == 'I' ? QStringLiteral("Interpreted.png")
                                                          : QStringLiteral("Cuttings.png")));
    icon->Stretch = true;
    SetTag(icon, Tag(box));
    host.HookControl(icon, HandlerSet::HeaderPart);
    icon->show();
  } else {
    ErrorLog("WorkSpace_Frm", "BuildLithology",
             "\"" + rec.Name + "\" does not stand in a graph scroll; it gets no header icon",
             "EComponentError");
  }
  auto* column = new TLithologyControl(box);
  // The record's name follows the column's, as a graph's follows its track.
  NameRecordAfter(host, column, rec, PartName("Lithology", box, n), renumber);
  MoveToContentTop(column, renumber && icon ? icon->x() : rec.left, rec.top);
  column->resize(rec.width, rec.height);
  SetTag(column, Tag(box));
  auto* hint = new FontHolder(column);
  if (const editor::ObjectFont* f = rec.Hintfont.get()) {
    hint->Font.Name = QString::fromStdString(f->Name);
    hint->Font.Size = f->size;
    hint->Font.Color = f->color;
    hint->Font.Bold = f->bold;
  }
  // Colours first, so that the empty column shows its own background on the
  // surface rather than the black of a column never coloured.
  column->SetupControlsColors_Fonts(rec.color, rec.hintBackcolor, &hint->Font);
  column->InitilaizeControl(rec.scale, rec.width, rec.height, 0);
  rec.HeaderControl = icon;
  Finish(host, column, rec, HandlerSet::LithologyColumn);
}

} // namespace designer
