/*
 * Carries the settings in an object's record over to the controls that show it on the design
 * surface. UpdateControlsOf picks the update function by type; each one casts the record's
 * controls to the classes it expects and skips a control that is absent or of another class. Graph
 * scrolls, tracks and lithology columns have a second control, the header, which FollowPartners
 * keeps aligned with the main one. Data flows from record to control, except that a newly loaded
 * picture writes its size back into the record.
 */
#include "editor/controls/Preview.h"

#include "common/ErrorLog.h"
#include "controls/CurveHeader.h"
#include "controls/DepthTrack.h"
#include "controls/Lithology.h"
#include "controls/LithologyLegend.h"
#include "controls/TimeTrack.h"
#include "controls/instruments/AnalogGauge.h"
#include "controls/instruments/LinearGauge.h"
#include "controls/instruments/Tank.h"
#include "editor/controls/BuildSteps.h"
#include "platform/Prompter.h"

#include <QCoreApplication>
#include <QImageReader>
#include <algorithm>
#include <cmath>

namespace designer {

using editor::ObjectFont;
using editor::ScreenObject;

namespace {

// The children of the record's main control, in the parent's order, whose
// name is prefix + the control's Tag.
template <class T>
T* NamedChild(QWidget* parent, const char* prefix) {
  if (!parent)
    return nullptr;
  const QString name = steps::TagName(prefix, parent);
  // Searches direct children only. A child with the right name but another class is passed over,
  // and the search goes on.
  for (QObject* o : parent->children())
    if (o->objectName() == name)
      if (auto* w = qobject_cast<T*>(o))
        return w;
  return nullptr;
}

// Null when the record has no control or one of another class, which is why each caller tests the
// result before using it.
template <class T>
T* Main(const ScreenObject& rec) {
  return qobject_cast<T*>(rec.DesignerControl);
}

// Name, size, colour and bold of f into a track font; the font's other
// parts stay as they were.
void TakeFont(platform::TFont& into, const ObjectFont* f, bool colour, bool bold) {
  // A record without this font leaves the track font as it is.
  if (!f)
    return;
  into.Name = QString::fromStdString(f->Name);
  into.Size = f->size;
  if (colour)
    into.Color = f->color;
  if (bold)
    into.Bold = f->bold;
}

// Name, size and colour of f, and the styles listed, into the grid
// column's font; the other styles stay as they were.
QFont GridFont(QFont base, const ObjectFont& f, bool italic) {
  const QFont from = ToQFont(f);
  base.setFamily(from.family());
  // The size is passed on in pixels, so ToQFont has to give a font with a pixel size; QFont
  // reports -1 for one set in points.
  base.setPixelSize(from.pixelSize());
  base.setBold(f.bold);
  if (italic)
    base.setItalic(f.italic);
  return base;
}

// Sets two palette roles because Qt widgets differ in which they draw with: item views and edits
// use Text, labels use WindowText.
void SetTextColor(QWidget* w, TColor c) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::Text, platform::TColorToQColor(c));
  pal.setColor(QPalette::WindowText, platform::TColorToQColor(c));
  w->setPalette(pal);
}

// Updates one label of a value box, found by prefix and the panel's Tag; without such a label
// nothing happens. setGeometry wants x before y, so a record with top 10 and left 5 puts the label
// at (5, 10).
void ValueBoxPart(TPanel* panel, const char* prefix, const std::string& caption,
                  const editor::ObjectRect* r, TColor color, const ObjectFont* font) {
  auto* l = NamedChild<TLabel>(panel, prefix);
  if (!l)
    return;
  ApplyFont(l, font);
  l->SetCaption(QString::fromStdString(caption));
  // The rectangle wins over the size the caption gave the label.
  if (r)
    l->setGeometry(r->left, r->top, r->width, r->height);
  SetControlColor(l, color);
}

// Settings shared by the analog and the linear gauge. The scale's scaleColor becomes the colour of
// the hand, and a record without a font leaves the caption font unchanged.
template <class Gauge>
void GaugeCommon(Gauge* g, const ScreenObject& rec) {
  const auto& s = ScaleOf(rec);
  g->SetMaximum(s.max);
  g->SetMinimum(s.min);
  // The needle rests at the minimum on the surface.
  g->SetValue(s.min);
  g->SetCaptionText(QString::fromStdString(rec.text));
  g->SetColor(rec.color);
  g->SetHandColor(s.scaleColor);
  g->SetMajorTicksColor(s.majorTicksColor);
  g->SetMinorTicksColor(s.minorTicksColor);
  g->SetLabelsColor(s.GuageLabelColor);
  if (rec.Font)
    g->SetCaptionFont(InstrumentFont(rec.Font.get()));
}

// Settings shared by time and depth tracks, whose classes offer the same setters. Each font is
// fetched, changed and handed back, so the parts the record doesn't supply survive.
template <class Track>
void TrackCommon(Track* track, const ScreenObject& rec) {
  track->SetGridColorThickness(rec.Gridcolor, rec.lineThickness, rec.MinorGridcolor);
  track->SetBrushColor(rec.color);
  platform::TFont base = track->BaseFont();
  TakeFont(base, rec.Basefont.get(), true, true);
  track->SetBaseFont(base);
  platform::TFont comment = track->CommentFont();
  TakeFont(comment, rec.Commentfont.get(), true, true);
  track->SetCommentFont(comment);
  platform::TFont value = track->ValueFont();
  // Only name and size come from secBasetfont; colour and bold of the value font stay as the track
  // has them.
  TakeFont(value, rec.secBasetfont.get(), false, false);
  track->SetValueFont(value);
  // The next paint rebuilds the whole picture with the new settings.
  track->SetRebuildScale(true);
  track->update();
}

void UpdateCurveHeader(const ScreenObject& rec) {
  auto* header = qobject_cast<TGraphicControl1*>(rec.HeaderControl);
  if (!header)
    return;
  header->CurveSpace = rec.CurveSpace;
  const ObjectFont* hf = rec.Headerfont.get();
  // Without a header font in the record, the header's present size is passed back to it and bold
  // is switched off.
  header->SetHeaderBrushColor(rec.headerColor, hf ? QString::fromStdString(hf->Name) : QString(),
                              hf ? hf->size : header->HeaderFontSize, hf && hf->bold, false);
  header->update();
}

} // namespace

void UpdateFrameControl(ScreenObject& rec) {
  auto* panel = Main<TPanel>(rec);
  if (!panel)
    return;
  SetControlColor(panel, rec.color);
  // Both names end in the panel's Tag, so only this frame's own title label and title bar match,
  // not other children.
  const QString title = steps::TagName("Title", panel);
  const QString shape = steps::TagName("shape", panel);
  for (QObject* o : panel->children()) {
    if (auto* l = qobject_cast<TLabel*>(o); l && l->objectName() == title) {
      ApplyFont(l, rec.TitleFont.get());
      l->setText(QString::fromStdString(rec.TitleText));
      if (rec.TitleRect)
        l->resize(l->width(), std::max(0, rec.TitleRect->height));
    } else if (auto* s = qobject_cast<TShape*>(o); s && s->objectName() == shape) {
      s->BrushColor = rec.TitleColor;
      // The bar is 3 pixels higher than the title: a title height of 20 gives a bar of 23. Widths
      // are left alone, and a negative height in the record is cut to 0.
      if (rec.TitleRect)
        s->resize(s->width(), std::max(0, rec.TitleRect->height + 3));
      s->update();
    }
  }
  // The title is docked at the top: the docked children follow its height.
  LayoutAligned(panel);
}

void UpdateCommentBoxControl(ScreenObject& rec) {
  auto* panel = Main<TPanel>(rec);
  if (!panel)
    return;
  SetControlColor(panel, rec.color);
  TNextGrid* grid = CommentBoxGrid(panel);
  if (!grid)
    return;
  SetGridColors(grid, rec.color, rec.Gridcolor);
  // The sample rows and the widths below need a time and a message column, so a grid with fewer
  // gets them first.
  if (grid->columnCount() < 2)
    grid->setColumnCount(2);
  // The two sample rows in the time and message fonts (name, size, colour,
  // bold and italic of each).
  FillCommentSampleRows(grid, rec);
  grid->setColumnWidth(0, std::max(0, rec.TimeColWidth));
  // The message column takes the rest of the record's width, not the control's, less 3 pixels: 400
  // wide with a time column of 130 leaves 267. A time column wider than the box gives 0 and not a
  // negative width.
  grid->setColumnWidth(1, std::max(0, rec.width - rec.TimeColWidth - 3));
  // Comes after the rows are filled, because their fonts decide how high they must be.
  grid->resizeRowsToContents();
  grid->viewport()->update();
}

void UpdateLithologyHeaderControl(ScreenObject& rec) {
  auto* legend = Main<TLithologyHeaderControl>(rec);
  if (!legend)
    return;
  ApplyFont(legend, rec.Font.get());
  SetControlColor(legend, rec.color);
  // The content widget has a background of its own, so it is given the colour as well when there
  // is one.
  if (legend->widget())
    SetControlColor(legend->widget(), rec.color);
  legend->update();
}

// Returns true only if a picture was loaded and the record's size was rewritten. pictureChanged is
// both request and receipt: nothing is read from disk unless it is set.
bool UpdatePictureControl(ScreenObject& rec, bool& pictureChanged) {
  if (!pictureChanged)
    return false;
  // Cleared before the attempt, so a file that can't be read is reported once and not again at
  // each later update.
  pictureChanged = false;
  auto* img = Main<TImage>(rec);
  if (!img)
    return false;
  QImageReader reader(QString::fromStdString(rec.PicturePath));
  QImage picture = reader.read();
  if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0) {
    // The image keeps its picture and the record its size: a size of 0 x 0
    // would leave an object nobody can pick on the surface.
    const QString why = reader.errorString();
    ErrorLog("MainScreen", "UpdatePictureControl",
             "cannot load the picture \"" + rec.PicturePath + "\": " + why.toStdString(),
             "EInvalidGraphic");
    platform::GetPrompter().Message(
        nullptr, QCoreApplication::applicationName(),
        QStringLiteral("Cannot load the picture \"%1\".\n%2")
            .arg(QString::fromStdString(rec.PicturePath), why),
        platform::MsgIcon::Error, platform::mbOK);
    return false;
  }
  // Stretch is off while the new picture goes in and the control takes the picture's size, then on
  // again so that later resizing scales the picture.
  img->Stretch = false;
  img->SetPicture(picture);
  img->resize(picture.size());
  img->Stretch = true;
  // Read back from the control and not from the picture, so the record agrees with the surface
  // even if the widget's size limits altered the request.
  rec.height = img->height();
  rec.width = img->width();
  return true;
}

// Changes font and text only; the width and height in the record are not recalculated for the new
// caption.
void UpdateLabelControl(ScreenObject& rec) {
  auto* label = Main<TLabel>(rec);
  if (!label)
    return;
  ApplyFont(label, rec.Font.get());
  label->setText(QString::fromStdString(rec.text));
}

void UpdateTextBoxControl(ScreenObject& rec) {
  auto* edit = Main<TEdit>(rec);
  if (!edit)
    return;
  ApplyFont(edit, rec.Font.get());
  edit->setText(QString::fromStdString(rec.text));
  // setText leaves the cursor at the end, which would scroll a long text to its tail; position 0
  // shows its beginning.
  edit->setCursorPosition(0);
  SetControlColor(edit, rec.color);
  edit->setFrame(rec.borderstyle != 0);
}

void UpdateValueBoxControl(ScreenObject& rec) {
  auto* panel = Main<TPanel>(rec);
  if (!panel)
    return;
  SetControlColor(panel, rec.color);
  panel->SetBevel(rec.Pramborderstyle != 0 ? TPanel::Bevel::Raised : TPanel::Bevel::Lowered);
  // The label for the value is the one whose name starts with "prefix". Names are compared with
  // case, so "title" here is not the "Title" that a frame uses.
  ValueBoxPart(panel, "title", rec.TitleText, rec.TitleRect.get(), rec.TitleColor,
               rec.TitleFont.get());
  ValueBoxPart(panel, "prefix", rec.ValueText, rec.ValueRect.get(), rec.ValueColor,
               rec.ValueFont.get());
  ValueBoxPart(panel, "unit", rec.UnitText, rec.UnitRect.get(), rec.UnitColor,
               rec.UnitFont.get());
}

void UpdateAnalogGaugeControl(ScreenObject& rec) {
  auto* g = Main<instruments::TAnalogGauge>(rec);
  if (!g)
    return;
  GaugeCommon(g, rec);
  // The unit is shown as the gauge's first additional caption, which is written only if the gauge
  // has one.
  if (g->AdditionalCaptionCount() > 0) {
    g->SetAdditionalCaptionText(0, QString::fromStdString(rec.UnitText));
    if (rec.UnitFont)
      g->SetAdditionalCaptionFont(0, InstrumentFont(rec.UnitFont.get()));
  }
}

void UpdateLinearGaugeControl(ScreenObject& rec) {
  auto* g = Main<instruments::TLinearGauge>(rec);
  if (!g)
    return;
  GaugeCommon(g, rec);
  // Any orientation other than 0 turns the gauge by 90 degrees.
  g->SetRotationAngle(ScaleOf(rec).orientation != 0 ? 90 : 0);
}

void UpdateTankControl(ScreenObject& rec) {
  auto* t = Main<instruments::TTank>(rec);
  if (!t)
    return;
  const auto& s = ScaleOf(rec);
  t->SetMaximum(s.max);
  t->SetMinimum(s.min);
  // Shows the tank half full: 0 to 100 gives 50. The cast makes the sum a double before it is
  // halved.
  t->SetValue((static_cast<double>(s.min) + s.max) * 0.5);
  t->SetColor(rec.color);
  t->SetBorderColor(rec.BorderColor);
  t->SetKind(instruments::TTank::KindFromTankStyle(rec.TankStyle));
  // The first colour item is reused, so repeated updates don't pile up items.
  if (t->ColorItemCount() > 0)
    t->SetColorItem(0, s.scaleColor);
  else
    t->AddColorItem(s.scaleColor);
  // The opposite of the linear gauge: a horizontal tank lies at 0 degrees.
  t->SetRotationAngle(s.orientation != 0 ? 0 : 90);
}

void UpdateDataTableControl(ScreenObject& rec) {
  auto* grid = Main<TNextGrid>(rec);
  if (!grid)
    return;
  SetControlColor(grid, rec.color);
  // Family, size and bold go into the grid's font and the colour into its palette, because a QFont
  // carries no colour. Italic is left as it was, and a record without a font changes neither.
  if (const ObjectFont* f = rec.Font.get()) {
    grid->setFont(GridFont(grid->font(), *f, false));
    SetTextColor(grid, f->color);
  }
  grid->setFrameShape(rec.borderstyle != 0 ? QFrame::Box : QFrame::NoFrame);
  grid->viewport()->update();
  grid->update();
}

// Aligns the header control with the main control. With fromRecord the record supplies position
// and width, as after an edited setting; otherwise the main control's present geometry does.
// Nothing happens unless both controls exist.
void FollowPartners(ScreenObject& rec, bool fromRecord) {
  QWidget* c = rec.DesignerControl;
  QWidget* partner = rec.HeaderControl;
  if (!c || !partner)
    return;
  const int left = fromRecord ? rec.left : c->x();
  const int width = std::max(0, fromRecord ? rec.width : c->width());
  // Headers of tracks and columns take over left and width but keep their own top and height; only
  // a graph scroll's header panel also changes its height.
  switch (rec.type) {
    case editor::otTimeGraph:
    case editor::otDepthGraph:
    case editor::otLithology:
      partner->setGeometry(left, partner->y(), width, partner->height());
      break;
    case editor::otGraphScroll: {
      // The panel fills the space between HeaderTop and the box, less 2 pixels: a box at 120 with
      // HeaderTop 20 gives 98. The sum is done in long long so that extreme values can't overflow,
      // then clamped to 0 and 16777216 before it goes back to int.
      const long long h = static_cast<long long>(fromRecord ? rec.top : c->y()) - rec.HeaderTop - 2;
      partner->setGeometry(left, rec.HeaderTop, width,
                           static_cast<int>(std::clamp<long long>(h, 0, 1 << 24)));
      // The curve headers and icons carry the graph scroll's number.
      for (QObject* o : partner->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && Tag(w) == Tag(c))
          w->resize(w->width(), partner->height());
      // Docked children are placed last, once the panel has its new size.
      LayoutAligned(partner);
      break;
    }
    default:
      break;
  }
}

// Box and header are handled independently, so a box of another class doesn't stop the header from
// being coloured.
void UpdateGraphScrollControl(ScreenObject& rec) {
  auto* box = Main<TScrollBox>(rec);
  if (box)
    SetControlColor(box, rec.color);
  auto* header = qobject_cast<TPanel*>(rec.HeaderControl);
  if (!header)
    return;
  SetControlColor(header, rec.color);
  FollowPartners(rec, true);
}

void UpdateTimeGraphControl(ScreenObject& rec) {
  // If the control is not a time track only the grid and font settings are skipped; the curve
  // header and its alignment are still brought up to date.
  if (auto* track = Main<TGraphicControl2>(rec)) {
    // Whole minutes per grid line; out-of-range scales pin at the int range.
    const int scale = static_cast<int>(std::trunc(std::clamp(rec.scale, -2e9f, 2e9f)));
    track->SetGridSettings(scale, rec.verticalLines, rec.hideGridValue, rec.MinorGridLines,
                           rec.HMinorGridLines, rec.MinorGridstyle);
    TrackCommon(track, rec);
  }
  UpdateCurveHeader(rec);
  FollowPartners(rec, true);
}

void UpdateDepthGraphControl(ScreenObject& rec) {
  if (auto* track = Main<TGraphicControl3>(rec)) {
    // The scale goes in with its fraction, unlike the time track's, which is cut to a whole
    // number.
    track->SetGridSettings(rec.scale, rec.verticalLines, rec.hideGridValue, rec.MinorGridLines,
                           rec.HMinorGridLines, rec.MinorGridstyle);
    TrackCommon(track, rec);
  }
  UpdateCurveHeader(rec);
  FollowPartners(rec, true);
}

void UpdateLithologyControl(ScreenObject& rec) {
  if (auto* column = Main<TLithologyControl>(rec)) {
    column->Scale = rec.scale;
    column->BackColor = rec.color;
    column->HoverBackColor = rec.hintBackcolor;
    // The hover font is changed in place through the column's pointer, which may be null.
    if (column->HoverFont)
      TakeFont(*column->HoverFont, rec.Hintfont.get(), true, true);
    // The next paint lays the column out again at its scale and in its
    // background colour (a painted column keeps its old picture otherwise).
    column->ScaleChanged = true;
    column->update();
  }
  // The header of a lithology column is an icon and not a curve header, so UpdateCurveHeader isn't
  // used. Every lithologyType but 'I' shows the cuttings icon.
  if (auto* icon = qobject_cast<TImage*>(rec.HeaderControl)) {
    icon->SetPicture(IconPicture(rec.lithologyType == 'I' ? QStringLiteral("Interpreted.png")
                                                          : QStringLiteral("Cuttings.png")));
  }
  FollowPartners(rec, true);
}

// True tells the caller that the record's size was changed, which only a picture can cause. For
// other types pictureChanged stays as it was, and an unknown type is ignored.
bool UpdateControlsOf(ScreenObject& rec, bool& pictureChanged) {
  switch (rec.type) {
    case editor::otFrame: UpdateFrameControl(rec); break;
    case editor::otCommentBox: UpdateCommentBoxControl(rec); break;
    case editor::otLithologyHeader: UpdateLithologyHeaderControl(rec); break;
    case editor::otPicture: return UpdatePictureControl(rec, pictureChanged);
    case editor::otLabel: UpdateLabelControl(rec); break;
    case editor::otTextBox: UpdateTextBoxControl(rec); break;
    case editor::otValueBox: UpdateValueBoxControl(rec); break;
    case editor::otAnalogGauge: UpdateAnalogGaugeControl(rec); break;
    case editor::otLinearGauge: UpdateLinearGaugeControl(rec); break;
    case editor::otTank: UpdateTankControl(rec); break;
    case editor::otDataTable: UpdateDataTableControl(rec); break;
    case editor::otGraphScroll: UpdateGraphScrollControl(rec); break;
    case editor::otTimeGraph: UpdateTimeGraphControl(rec); break;
    case editor::otDepthGraph: UpdateDepthGraphControl(rec); break;
    case editor::otLithology: UpdateLithologyControl(rec); break;
    default: break;
  }
  return false;
}

} // namespace designer
