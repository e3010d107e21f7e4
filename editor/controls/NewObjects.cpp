#include "editor/controls/NewObjects.h"

#include "controls/DepthTrack.h"
#include "controls/Lithology.h"
#include "controls/TimeTrack.h"
#include "controls/TrackCommon.h"
#include "editor/controls/DesignerBuild.h"
#include "editor/controls/DesignerWidgets.h"
#include "platform/Paths.h"

#include <QFontMetrics>
#include <QVariant>
#include <algorithm>
#include <array>
#include <cmath>

namespace designer {

using editor::ObjectFont;
using editor::ScreenObject;

int PaletteType(const QString& caption) {
  static const std::array<std::pair<const char*, int>, 15> kItems = {{
      {"  Frame", editor::otFrame},
      {"  Lithology Header", editor::otLithologyHeader},
      {"  Picture", editor::otPicture},
      {"  Parameter Box", editor::otValueBox},
      {"  Value Box", editor::otTextBox},
      {"  Label", editor::otLabel},
      {"  Analouge Guage", editor::otAnalogGauge},
      {"  Linear Guage", editor::otLinearGauge},
      {"  Tank", editor::otTank},
      {"  Time Based Graph", editor::otTimeGraph},
      {"  Depth Based Graph", editor::otDepthGraph},
      {"  Lithology", editor::otLithology},
      {"  ScrollBox", editor::otGraphScroll},
      {"  Data Table", editor::otDataTable},
      {"  Comment Box", editor::otCommentBox},
  }};
  for (const auto& [text, type] : kItems)
    if (caption == QLatin1String(text))
      return type;
  return 0;
}

bool IsPlottingType(int type) {
  return type == editor::otTimeGraph || type == editor::otDepthGraph || type == editor::otLithology;
}

namespace {

constexpr editor::TColorValue kRed = 255;
constexpr editor::TColorValue kYellow = 65535;

// The font every new control takes from the surface.
std::unique_ptr<ObjectFont> Font(const char* name = "Tahoma", int size = 8,
                                 editor::TColorValue color = 0, bool bold = false) {
  auto f = std::make_unique<ObjectFont>();
  f->Name = name;
  f->size = size;
  f->color = color;
  f->bold = bold;
  return f;
}

std::unique_ptr<editor::ObjectRect> Rect(int top, int left, int height, int width) {
  auto r = std::make_unique<editor::ObjectRect>();
  r->top = top;
  r->left = left;
  r->height = height;
  r->width = width;
  return r;
}

QSize TextSize(const ObjectFont& f, const std::string& text) {
  const QFontMetrics fm(ToQFont(f));
  return fm.size(0, QString::fromStdString(text));
}

editor::TColorValue Rgb(editor::TColorValue c) { return platform::ColorToRGB(c); }

void ValueFields(ScreenObject& r) {
  r.MaxAlarmcolor = kRed;
  r.MinAlarmcolor = kYellow;
  r.Precision = 2;
  r.ApplyPrecision = true;
  r.ShowAs = 0;
}

void GraphFields(ScreenObject& r, bool time) {
  r.color = 0xFFFFFF;
  r.Gridcolor = 333201;
  r.lineThickness = 2;
  r.MinorGridcolor = 0;
  r.scale = time ? 10.0f : 1.0f;
  r.verticalLines = 4;
  r.MinorGridLines = 3;
  r.MinorGridstyle = 1;
  r.HMinorGridLines = 3;
  r.headerColor = 16777215;
  r.CurveSpace = 30;
  r.showComments = true;
  r.HintStyle = 2;
  r.HintBackColor = 0xFFFFFF;
  r.base = time ? 'T' : 'D';
  // The spelling of the font name is that of the screens the editor has
  // always written.
  r.Basefont = Font("Tohama", 8, 0x008000);
  r.Commentfont = Font("Tohama", 8, 0xFFFFFF);
  r.secBasetfont = Font("Tohama", 8, 0);
  r.CurveTextfont = Font("Tohama", 8, 0);
  r.Headerfont = Font("Tohama", 8, 0);
  r.height = time ? 8700 : 533;
}

} // namespace

std::unique_ptr<ScreenObject> NewObjectRecord(int type, int n, QPoint at) {
  auto r = std::make_unique<ScreenObject>();
  ScreenObject& rec = *r;
  rec.type = type;
  rec.id = n;
  rec.left = at.x();
  rec.top = at.y();
  rec.MaxAlarmcolor = kRed;
  rec.MinAlarmcolor = kYellow;
  rec.TankStyle = 1;
  const std::string num = std::to_string(n);
  switch (type) {
    case editor::otFrame:
      rec.Name = "frame" + num;
      rec.width = 550;
      rec.height = 450;
      rec.color = Rgb(platform::clBtnFace);
      rec.TitleText = "Frame Title";
      rec.TitleRect = Rect(0, 0, 20, 0);
      rec.TitleFont = Font();
      rec.TitleColor = 0xF0CAA6;  // sky blue
      break;
    case editor::otCommentBox:
      rec.Name = "CommentBox" + num;
      rec.width = 400;
      rec.height = 350;
      rec.color = 0xFFFFFF;
      rec.Gridcolor = 0;
      rec.Font = Font();
      rec.CurveTextfont = Font();
      rec.Msg1Color = 16711680;
      rec.Msg2Color = 255;
      rec.TimeColWidth = 130;
      break;
    case editor::otPicture:
      rec.Name = "Image" + num;
      rec.width = 32;
      rec.height = 32;
      rec.PicturePath =
          platform::JoinPath(platform::ProgramFolder(), QStringLiteral("Icons/defaultPic.ico")).toStdString();
      break;
    case editor::otLabel: {
      rec.Name = "Label" + num;
      rec.text = "Label " + num;
      rec.Font = Font();
      rec.lbltype = 1;
      ValueFields(rec);
      const QSize s = TextSize(*rec.Font, rec.text);
      rec.width = s.width();
      rec.height = s.height();
      break;
    }
    case editor::otTextBox:
      rec.Name = "textbox" + num;
      rec.text = rec.Name;
      rec.Font = Font();
      rec.borderstyle = 1;
      rec.color = 0xFFFFFF;
      rec.width = 121;
      rec.height = 21;
      ValueFields(rec);
      break;
    case editor::otValueBox: {
      rec.Name = "ValueBox" + num;
      rec.width = 100;
      rec.height = 100;
      rec.color = Rgb(platform::clBtnFace);
      rec.Pramborderstyle = 1;
      ValueFields(rec);
      struct Part {
        const char* caption;
        int top, left;
      };
      const Part parts[3] = {{"title", 10, 5}, {"Value", 40, 15}, {"Unit", 50, 50}};
      std::unique_ptr<editor::ObjectRect>* rects[3] = {&rec.TitleRect, &rec.ValueRect, &rec.UnitRect};
      std::unique_ptr<ObjectFont>* fonts[3] = {&rec.TitleFont, &rec.ValueFont, &rec.UnitFont};
      std::string* texts[3] = {&rec.TitleText, &rec.ValueText, &rec.UnitText};
      editor::TColorValue* colours[3] = {&rec.TitleColor, &rec.ValueColor, &rec.UnitColor};
      for (int i = 0; i < 3; ++i) {
        *fonts[i] = Font();
        *texts[i] = parts[i].caption;
        *colours[i] = Rgb(platform::clBtnFace);
        const QSize s = TextSize(**fonts[i], *texts[i]);
        *rects[i] = Rect(parts[i].top, parts[i].left, s.height(), s.width());
      }
      break;
    }
    case editor::otTank:
      rec.Name = "Tank" + num;
      rec.width = 30;
      rec.height = 80;
      rec.Gauge = std::make_unique<editor::GaugeScale>();
      rec.Gauge->max = 100;
      rec.Gauge->scaleColor = kRed;
      rec.TankStyle = 1;
      rec.BorderColor = 0;
      rec.color = 0xFFFFFF;
      break;
    case editor::otLinearGauge:
    case editor::otAnalogGauge:
      rec.Name = (type == editor::otLinearGauge ? "LinearGauage" : "AnalogGuage") + num;
      rec.width = type == editor::otLinearGauge ? 40 : 120;
      rec.height = 120;
      rec.Gauge = std::make_unique<editor::GaugeScale>();
      rec.Gauge->max = 100;
      rec.Gauge->scaleColor = kRed;
      rec.color = 0xFFFFFF;
      rec.Font = Font("Tahoma", 5);
      if (type == editor::otAnalogGauge) {
        rec.UnitText = "Unit";
        rec.UnitFont = Font("Tahoma", 8);
      }
      break;
    case editor::otLithologyHeader:
      rec.Name = "LithologyHeader" + num;
      rec.width = 200;
      rec.height = 180;
      rec.color = Rgb(platform::cl3DLight);
      rec.Font = Font();
      break;
    case editor::otDataTable:
      rec.Name = "DataTable" + num;
      rec.width = 350;
      rec.height = 250;
      rec.color = 0xFFFFFF;
      rec.Font = Font();
      rec.borderstyle = 1;
      rec.TimeInterval = 10;
      rec.DepthInterval = 0.1f;
      rec.Tabletype = 0;
      break;
    case editor::otGraphScroll:
      rec.Name = "graph_scroll" + num;
      rec.width = 350;
      rec.height = 300;
      rec.color = 0xFFFFFF;
      break;
    case editor::otTimeGraph:
    case editor::otDepthGraph:
      GraphFields(rec, type == editor::otTimeGraph);
      rec.top = 0;
      break;
    case editor::otLithology:
      rec.top = 0;
      rec.height = 533;
      rec.scale = 0.2f;
      rec.color = 0xFFFFFF;
      rec.hintBackcolor = 0;
      rec.Hintfont = Font("Tohama", 8, 0xFFFFFF);
      rec.lithologyType = 'I';
      break;
    default:
      break;
  }
  return r;
}

void LayoutGraphScroll(ScreenObject& scroll) {
  QWidget* box = scroll.DesignerControl;
  QWidget* header = scroll.HeaderControl;
  if (!box)
    return;
  auto lay = [](QWidget* parent, bool header) {
    std::vector<QWidget*> parts;
    for (QObject* o : parent->children())
      // Only the designer parts: tracks, columns, headers and icons with the
      // graph scroll's number (a track's read-out line stands beside it).
      if (auto* w = qobject_cast<QWidget*>(o);
          w && (qobject_cast<trackcommon::TTrackControl*>(w) || qobject_cast<TImage*>(w)) &&
          Tag(w) == Tag(parent))
        parts.push_back(w);
    if (parts.empty())
      return;
    const int w = (parent->width() - 23) / static_cast<int>(parts.size());
    for (size_t i = 0; i < parts.size(); ++i) {
      parts[i]->move(w * static_cast<int>(i), parts[i]->y());
      parts[i]->resize(w, header ? parent->height() : parts[i]->height());
    }
  };
  lay(box, false);
  if (header)
    lay(header, true);
  for (ScreenObject* child : scroll.Children) {
    QWidget* c = child->DesignerControl;
    if (!c)
      continue;
    child->left = c->x();
    child->width = c->width();
    RedrawTrack(*child);
  }
}

void RedrawTrack(ScreenObject& rec) {
  QWidget* c = rec.DesignerControl;
  ScreenObject* child = &rec;
  {
    // A track draws its empty grid for the size it was given: draw again.
    if (auto* t = qobject_cast<TGraphicControl2*>(c))
      t->DrawCurve(static_cast<int>(std::trunc(std::clamp(child->scale, -2e9f, 2e9f))),
                   child->verticalLines, c->width(), c->height(), child->CurveCount,
                   NewTimeTrackStart(), child->hideGridValue, child->MinorGridLines,
                   child->MinorGridstyle, child->HMinorGridLines);
    else if (auto* d = qobject_cast<TGraphicControl3*>(c))
      d->DrawCurve(child->scale, child->verticalLines, c->width(), c->height(), child->CurveCount,
                   500.0f, child->hideGridValue, child->MinorGridLines, child->MinorGridstyle,
                   child->HMinorGridLines);
    else if (auto* l = qobject_cast<TLithologyControl*>(c))
      l->InitilaizeControl(child->scale, c->width(), c->height(), 0);
  }
}

} // namespace designer
