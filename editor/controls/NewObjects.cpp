/*
 * Supplies what the designer needs when an object is added from the palette. PaletteType turns the
 * caption into a type number, and NewObjectRecord uses that number to build the starting record:
 * general defaults first, then type, number and position, then the one fill function that belongs
 * to the type. Since the fill function runs last, its values win. LayoutGraphScroll works later,
 * on controls that already exist: it spaces them evenly, copies the result back into the child
 * records and has RedrawTrack draw each one at its new size.
 */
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
  // Captions and type names cross here: "Parameter Box" gives otValueBox, the box with title,
  // value and unit, while "Value Box" gives otTextBox. The misspelt captions are keys too, so a
  // change of spelling must be made on both sides of the comparison.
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

// Colour values hold red in the lowest byte and blue in the highest, so 255 is pure red and
// 16711680 (0xFF0000) is pure blue.
constexpr editor::TColorValue kRed = 255;

// The font every new control takes from the surface.
std::unique_ptr<ObjectFont> Font(const char* name = "Tahoma", int size = 8,
                                 editor::TColorValue color = 0, bool bold = false) {
  // Just these four fields are set; the rest of the font keeps what ObjectFont starts with.
  auto f = std::make_unique<ObjectFont>();
  f->Name = name;
  f->size = size;
  f->color = color;
  f->bold = bold;
  return f;
}

// The order is top, left, height, width, unlike Qt's x, y, width, height. All four are plain ints,
// so the compiler won't notice a swap.
std::unique_ptr<editor::ObjectRect> Rect(int top, int left, int height, int width) {
  auto r = std::make_unique<editor::ObjectRect>();
  r->top = top;
  r->left = left;
  r->height = height;
  r->width = width;
  return r;
}

// With flags of 0 a line break in the text starts a new line, so a text of several lines is
// measured at its full height.
QSize TextSize(const ObjectFont& f, const std::string& text) {
  const QFontMetrics fm(ToQFont(f));
  return fm.size(0, QString::fromStdString(text));
}

// Resolves a system colour such as clBtnFace to a plain RGB value before it goes into the record.
editor::TColorValue Rgb(editor::TColorValue c) { return platform::ColorToRGB(c); }

// What a value-showing control starts with beyond the new-object defaults.
void ValueFields(ScreenObject& r) {
  r.Precision = 2;
  r.ApplyPrecision = true;
}

// Shared start of both graph types. A time graph gets scale 10, base 'T' and height 8700; a depth
// graph gets scale 1, base 'D' and height 533. Setting top to 0 overrides the position the caller
// passed, while left is kept.
void GraphFields(ScreenObject& r, bool time) {
  r.top = 0;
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

void NewFrame(ScreenObject& r, const std::string& num) {
  r.Name = "frame" + num;
  r.width = 550;
  r.height = 450;
  r.color = Rgb(platform::clBtnFace);
  r.TitleText = "Frame Title";
  // Only the height matters when the frame is updated: UpdateFrameControl leaves the title's width
  // alone, so 0 does no harm here.
  r.TitleRect = Rect(0, 0, 20, 0);
  r.TitleFont = Font();
  r.TitleColor = 0xF0CAA6;  // sky blue
}

void NewCommentBox(ScreenObject& r, const std::string& num) {
  r.Name = "CommentBox" + num;
  r.width = 400;
  r.height = 350;
  r.color = 0xFFFFFF;
  r.Gridcolor = 0;
  r.Font = Font();
  r.CurveTextfont = Font();
  r.Msg1Color = 16711680;
  r.Msg2Color = 255;
  // UpdateCommentBoxControl gives the message column what remains: 400 - 130 - 3 = 267 pixels at
  // the starting size.
  r.TimeColWidth = 130;
}

void NewPicture(ScreenObject& r, const std::string& num) {
  r.Name = "Image" + num;
  // A provisional size. Once a picture is loaded after a change, UpdatePictureControl replaces it
  // with the size of the picture.
  r.width = 32;
  r.height = 32;
  r.PicturePath =
      platform::JoinPath(platform::ProgramFolder(), QStringLiteral("Icons/defaultPic.ico")).toStdString();
}

// A label is as large as its text in its font.
void NewLabel(ScreenObject& r, const std::string& num) {
  r.Name = "Label" + num;
  r.text = "Label " + num;
  r.Font = Font();
  r.lbltype = 1;
  ValueFields(r);
  // Font and text must both be set by now, because the size is measured from them.
  const QSize s = TextSize(*r.Font, r.text);
  r.width = s.width();
  r.height = s.height();
}

void NewTextBox(ScreenObject& r, const std::string& num) {
  r.Name = "textbox" + num;
  r.text = r.Name;
  r.Font = Font();
  r.borderstyle = 1;
  r.color = 0xFFFFFF;
  r.width = 121;
  r.height = 21;
  ValueFields(r);
}

// Title, value and unit, each a text in its own font and rectangle.
void NewValueBox(ScreenObject& r, const std::string& num) {
  r.Name = "ValueBox" + num;
  r.width = 100;
  r.height = 100;
  r.color = Rgb(platform::clBtnFace);
  r.Pramborderstyle = 1;
  ValueFields(r);
  // Caption and top left corner of one part; its size is not listed because it is measured from
  // the caption.
  struct Part {
    const char* caption;
    int top, left;
  };
  const Part parts[3] = {{"title", 10, 5}, {"Value", 40, 15}, {"Unit", 50, 50}};
  std::unique_ptr<editor::ObjectRect>* rects[3] = {&r.TitleRect, &r.ValueRect, &r.UnitRect};
  std::unique_ptr<ObjectFont>* fonts[3] = {&r.TitleFont, &r.ValueFont, &r.UnitFont};
  std::string* texts[3] = {&r.TitleText, &r.ValueText, &r.UnitText};
  editor::TColorValue* colours[3] = {&r.TitleColor, &r.ValueColor, &r.UnitColor};
  // Index i means the same part in all five arrays, so their order must stay title, value, unit.
  // Font and caption are filled in before the measuring, which reads both.
  for (int i = 0; i < 3; ++i) {
    *fonts[i] = Font();
    *texts[i] = parts[i].caption;
    *colours[i] = Rgb(platform::clBtnFace);
    const QSize s = TextSize(**fonts[i], *texts[i]);
    *rects[i] = Rect(parts[i].top, parts[i].left, s.height(), s.width());
  }
}

// Sets only the maximum and the scale colour; the minimum, the tick colours and the orientation
// keep the defaults of GaugeScale.
std::unique_ptr<editor::GaugeScale> NewScale() {
  auto g = std::make_unique<editor::GaugeScale>();
  g->max = 100;
  g->scaleColor = kRed;
  return g;
}

void NewTank(ScreenObject& r, const std::string& num) {
  r.Name = "Tank" + num;
  r.width = 30;
  r.height = 80;
  r.Gauge = NewScale();
  r.color = 0xFFFFFF;
}

void NewGauge(ScreenObject& r, const std::string& num) {
  // One function fills both gauge types, so r.type must be set before the call, as NewObjectRecord
  // does. Only the analog gauge gets a unit text with its own font.
  const bool linear = r.type == editor::otLinearGauge;
  r.Name = (linear ? "LinearGauage" : "AnalogGuage") + num;
  r.width = linear ? 40 : 120;
  r.height = 120;
  r.Gauge = NewScale();
  r.color = 0xFFFFFF;
  r.Font = Font("Tahoma", 5);
  if (!linear) {
    r.UnitText = "Unit";
    r.UnitFont = Font("Tahoma", 8);
  }
}

void NewLithologyHeader(ScreenObject& r, const std::string& num) {
  r.Name = "LithologyHeader" + num;
  r.width = 200;
  r.height = 180;
  r.color = Rgb(platform::cl3DLight);
  r.Font = Font();
}

void NewDataTable(ScreenObject& r, const std::string& num) {
  r.Name = "DataTable" + num;
  r.width = 350;
  r.height = 250;
  r.color = 0xFFFFFF;
  r.Font = Font();
  r.borderstyle = 1;
  r.TimeInterval = 10;
  r.DepthInterval = 0.1f;
  r.Tabletype = 0;
}

void NewGraphScroll(ScreenObject& r, const std::string& num) {
  r.Name = "graph_scroll" + num;
  r.width = 350;
  r.height = 300;
  r.color = 0xFFFFFF;
}

// Tracks and columns get their names when they are placed in a graph scroll.
void NewTimeGraph(ScreenObject& r, const std::string&) { GraphFields(r, true); }
void NewDepthGraph(ScreenObject& r, const std::string&) { GraphFields(r, false); }

void NewLithology(ScreenObject& r, const std::string&) {
  r.top = 0;
  r.height = 533;
  r.scale = 0.2f;
  r.color = 0xFFFFFF;
  r.hintBackcolor = 0;
  r.Hintfont = Font("Tohama", 8, 0xFFFFFF);
  // 'I' makes UpdateLithologyControl show Interpreted.png as the column's icon; another letter
  // gives Cuttings.png.
  r.lithologyType = 'I';
}

} // namespace

std::unique_ptr<ScreenObject> NewObjectRecord(int type, int n, QPoint at) {
  using Fill = void (*)(ScreenObject&, const std::string&);
  // Must be kept in step with the table in PaletteType. A type without an entry still yields a
  // record, but one with no type-specific settings.
  static const std::array<std::pair<int, Fill>, 15> kFills = {{
      {editor::otFrame, &NewFrame},
      {editor::otCommentBox, &NewCommentBox},
      {editor::otPicture, &NewPicture},
      {editor::otLabel, &NewLabel},
      {editor::otTextBox, &NewTextBox},
      {editor::otValueBox, &NewValueBox},
      {editor::otTank, &NewTank},
      {editor::otLinearGauge, &NewGauge},
      {editor::otAnalogGauge, &NewGauge},
      {editor::otLithologyHeader, &NewLithologyHeader},
      {editor::otDataTable, &NewDataTable},
      {editor::otGraphScroll, &NewGraphScroll},
      {editor::otTimeGraph, &NewTimeGraph},
      {editor::otDepthGraph, &NewDepthGraph},
      {editor::otLithology, &NewLithology},
  }};
  auto r = std::make_unique<ScreenObject>();
  // Has to come first, so that type, number, position and the fill function's values replace the
  // defaults and not the other way round.
  screenformat::SetNewObjectDefaults(*r);
  r->type = type;
  r->id = n;
  r->left = at.x();
  r->top = at.y();
  // The fill function may override the position: a time graph created at (40, 75) ends up with
  // left 40 and top 0.
  for (const auto& [t, fill] : kFills)
    if (t == type)
      fill(*r, std::to_string(n));
  return r;
}

// Box and header panel are laid out separately, each from its own width and its own number of
// parts. Columns and their headers therefore line up only while both agree in width and count. The
// order from left to right is the order of the parent's children.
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
    // Also keeps the division below from dividing by zero.
    if (parts.empty())
      return;
    // Integer division leaves the remainder unused at the right. A box 350 wide with three tracks
    // gives 327 / 3 = 109, so they start at 0, 109 and 218.
    const int w = (parent->width() - 23) / static_cast<int>(parts.size());
    for (size_t i = 0; i < parts.size(); ++i) {
      parts[i]->move(w * static_cast<int>(i), parts[i]->y());
      parts[i]->resize(w, header ? parent->height() : parts[i]->height());
    }
  };
  lay(box, false);
  if (header)
    lay(header, true);
  // Runs after the layout because it reads the final positions from the controls. Top and height
  // in the records are not touched.
  for (ScreenObject* child : scroll.Children) {
    QWidget* c = child->DesignerControl;
    if (!c)
      continue;
    child->left = c->x();
    child->width = c->width();
    RedrawTrack(*child);
  }
}

// The class of the control, not rec.type, decides how to draw. A record without a control falls
// through, since qobject_cast of a null pointer gives null. The time track takes the scale cut to
// a whole number, clamped first so that the conversion to int stays in range; the depth track
// takes the fraction too.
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
