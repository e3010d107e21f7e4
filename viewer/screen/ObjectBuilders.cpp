// The builders of the screen's plain objects: frames, legends, pictures,
// value and text boxes, labels, gauges, tanks, data tables and the message
// box. Graph scrolls and what lives in them are in GraphBuilders.cpp.
#include "viewer/screen/DataTableView.h"
#include "viewer/screen/MDIScreenForm.h"
#include "viewer/screen/ScreenHost.h"

#include "controls/LithologyLegend.h"
#include "controls/instruments/AnalogGauge.h"
#include "controls/instruments/LinearGauge.h"
#include "controls/instruments/Tank.h"
#include "platform/Canvas.h"
#include "platform/Color.h"
#include "platform/Paths.h"

#include <QByteArray>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

using viewer::ObjectFont;
using viewer::ScreenObject;

namespace {
// trunc(v * scale + 0.5): the placement rule of every scaled extent.
int Scaled(int v, float scale) {
  // For non-negative input this rounds to nearest with halves going up: 10 at 1.25 is 12.5, plus
  // 0.5 is 13, while 10 at 1.24 is 12.4, which ends as 12.
  return static_cast<int>(std::trunc(static_cast<double>(v) * static_cast<double>(scale) + 0.5));
}

// Sets both palette roles because plain widgets and frames fill themselves from Window, while
// edits and item viewports fill from Base. It works on a copy of the current palette, so text
// colours set by ApplyFont survive whichever of the two runs first.
void SetBackground(QWidget* w, TColor color) {
  w->setAutoFillBackground(true);
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, platform::TColorToQColor(color));
  pal.setColor(QPalette::Base, platform::TColorToQColor(color));
  w->setPalette(pal);
}

// The size comes in apart from the font so that callers can pass it already scaled. It stays a
// double here, whereas ApplyFont takes whole sizes.
instruments::TInstrumentFont GaugeFont(const ObjectFont& f, double size) {
  instruments::TInstrumentFont g;
  g.Name = f.Name;
  g.Size = size;
  g.Color = f.color;
  g.Bold = f.bold;
  g.Italic = f.italic;
  g.Underline = f.underline;
  g.StrikeOut = f.strikeOut;
  return g;
}

// Returns a reference, either into the record's optional or to one static fallback built on the
// first call. The former is valid only while that optional keeps its font, so don't hold it beyond
// the record.
const ObjectFont& FontOr(const std::optional<ObjectFont>& f) {
  static const ObjectFont fallback = viewer::DefaultObjectFont();
  return f ? *f : fallback;
}

// The scale and colours a gauge takes from its record, flat and without glass.
void SetGaugeScale(instruments::TGauge* g, const ScreenObject& r, const viewer::GaugeScale& s) {
  // The range goes in before the value, and the value starts at the minimum, so a fresh gauge
  // rests at the low end of its scale.
  g->SetMaximum(s.max);
  g->SetMinimum(s.min);
  g->SetValue(s.min);
  g->SetOuterBevel(instruments::TBevelStyle::None);
  g->SetInnerBevel(instruments::TBevelStyle::None);
  g->SetGlassVisible(false);
  g->SetColor(r.color);
  g->SetHandColor(s.scaleColor);
  g->SetMajorTicksColor(s.majorTicksColor);
  g->SetMinorTicksColor(s.minorTicksColor);
  g->SetLabelsColor(s.GuageLabelColor);
}

// A press on an instrument opens the window's value menu.
void ConnectValueMenu(TMDIForm* form, instruments::TInstrument* control) {
  // Passing the form as context object makes Qt drop the connection when the form is destroyed, so
  // the captured pointer can't outlive it. The position arrives in the instrument's own
  // coordinates and is mapped to the screen before it is handed on.
  QObject::connect(control, &instruments::TInstrument::MouseDown, form,
                   [form](instruments::TInstrument* sender, Qt::MouseButton b,
                          Qt::KeyboardModifiers, QPoint pos) {
                     form->ValueControlMouseDown(sender, b, sender->mapToGlobal(pos));
                   });
}
} // namespace

int TMDIForm::ScaledX(int v) const { return Scaled(v, ScaleX); }
int TMDIForm::ScaledY(int v) const { return Scaled(v, ScaleY); }

void TMDIForm::Place(QWidget* w, const ScreenObject* r) {
  // Position and size are rounded separately, so edges may differ by a pixel from a scaled right
  // edge: left 1 and width 1 at 1.5 become 2 and 2, ending at 4, though 2 alone scales to 3.
  w->setGeometry(ScaledX(r->left), ScaledY(r->top), ScaledX(r->width), ScaledY(r->height));
  // The record's id travels on the widget as "Tag". Builders with inner widgets repeat it on some
  // of these, so a child can also be traced to its record.
  w->setProperty("Tag", r->id);
  w->setProperty("screenControl", true);
}

// The size is used as given; a caller that wants it to follow the window must scale it first. The
// colour goes to WindowText for labels and to Text for edits and item views.
void TMDIForm::ApplyFont(QWidget* w, const ObjectFont& f, int size) {
  platform::TFont t;
  t.Name = f.Name;
  t.Size = size;
  t.Bold = f.bold;
  t.Italic = f.italic;
  t.Underline = f.underline;
  t.StrikeOut = f.strikeOut;
  QFont q = t.ToQFont();
  q.setStyleStrategy(QFont::PreferDefault);
  w->setFont(q);
  QPalette pal = w->palette();
  pal.setColor(QPalette::WindowText, platform::TColorToQColor(f.color));
  pal.setColor(QPalette::Text, platform::TColorToQColor(f.color));
  w->setPalette(pal);
}

void TMDIForm::AddAlarmRecord(const ScreenObject* r) {
  // With the flag off the existing list stays as it is, so objects can be built again without
  // adding entries. With it on, nothing filters duplicates: two objects showing the same standard
  // value add two entries.
  if (!NewAlarmList)
    return;
  Alarm_struct a;
  a.name = viewer::CutToField(r->standardvalue, Alarm_struct::kNameWidth);
  AlarmList.push_back(a);
}

void TMDIForm::DrawFrame(ScreenObject* r, QWidget* parent) {
  auto* panel = new QFrame(parent);
  Place(panel, r);
  panel->setObjectName(r->Name);
  SetBackground(panel, r->color);
  const ObjectFont& font = FontOr(r->TitleFont);
  // The title height is taken from the record unscaled, and so is the title's font size below, so
  // the two keep their proportion. Without a title rect the height is 0.
  const int titleHeight = r->TitleRect ? r->TitleRect->height : 0;

  auto* bar = new QFrame(panel);
  bar->setObjectName(QStringLiteral("shape") + QString::number(r->id));
  SetBackground(bar, r->TitleColor);
  // The panel's width is already scaled by Place. The bar stops one pixel short of it and reaches
  // 3 pixels below the title: a title height of 20 gives a bar of 23, and a height of 0 still
  // leaves a strip of 3.
  bar->setGeometry(0, 0, std::max(0, panel->width() - 1), titleHeight + 3);

  auto* title = new QLabel(panel);
  title->setObjectName(QStringLiteral("Title") + QString::number(r->id));
  title->setText(r->TitleText);
  title->setAlignment(Qt::AlignCenter);
  title->setProperty("Tag", r->id);
  title->setGeometry(0, 0, panel->width(), titleHeight);
  ApplyFont(title, font, font.size);
  // The title label fills no background of its own, so the bar has to lie beneath it for its
  // colour to show behind the text.
  bar->lower();
  panel->show();
  // The Qt parent owns the widget; the record only gets a pointer to it. Each builder does this
  // last, once the object is complete.
  r->DisplayControl = panel;
}

void TMDIForm::DrawLithologyHeader(ScreenObject* r, QWidget* parent) {
  auto* legend = new TLithologyHeaderControl(parent);
  Place(legend, r);
  legend->setObjectName(r->Name);
  SetBackground(legend, r->color);
  // A scroll area shows its contents on the viewport, which is a widget of its own, so the colour
  // is set there as well.
  SetBackground(legend->viewport(), r->color);
  const ObjectFont& font = FontOr(r->font);
  ApplyFont(legend, font, font.size);
  legend->InitializeControl(
      platform::JoinPath(platform::ProgramFolder(), QStringLiteral("Icons/Lithologiespics")));
  legend->show();
  r->DisplayControl = legend;
}

// The object's own picture bytes win; the record's general background is decoded only when they
// are empty.
void TMDIForm::DrawPicture(ScreenObject* r, QWidget* parent) {
  // Decoded from the bytes in memory; the extension only picks a format.
  const QImage picture = viewer::DecodeScreenPicture(
      r->ObjectBackground.isEmpty() ? r->background : r->ObjectBackground, r->exten, r->PicSize);
  // Thrown before the label exists, so a bad picture leaves no half-built widget and
  // DisplayControl keeps its former value. The caller has to be ready for the exception.
  if (picture.isNull())
    throw std::runtime_error("the picture of " + r->Name.toStdString() + " cannot be loaded");
  auto* image = new QLabel(parent);
  image->setPixmap(QPixmap::fromImage(picture));
  Place(image, r);
  image->setObjectName(r->Name);
  // Stretches the pixmap to the scaled rectangle in both directions, so the aspect ratio follows
  // the record and the window, not the picture.
  image->setScaledContents(true);
  image->show();
  r->DisplayControl = image;
}

void TMDIForm::DrawValueBox(ScreenObject* r, QWidget* parent) {
  auto* box = new QFrame(parent);
  Place(box, r);
  box->setObjectName(r->Name);
  box->setProperty("screenMouse", QStringLiteral("value"));
  // The filter sits on the box alone. Plain text labels ignore mouse presses, so Qt passes a press
  // on one of them up to the box, where the form sees it.
  box->installEventFilter(this);
  box->setFrameStyle(QFrame::Panel | (r->Pramborderstyle != 0 ? QFrame::Raised : QFrame::Sunken));
  box->setLineWidth(1);
  SetBackground(box, r->color);

  // Builds one inner label, placed relative to the box with the same scale as the box itself. The
  // object name is the prefix plus the record's id, which keeps the parts of different boxes
  // apart.
  auto label = [&](const QString& name, const QString& text, TColor color,
                   const std::optional<viewer::ObjectRect>& rect,
                   const std::optional<ObjectFont>& font) {
    auto* l = new QLabel(box);
    l->setObjectName(name + QString::number(r->id));
    const viewer::ObjectRect rc = rect.value_or(viewer::ObjectRect{});
    l->setGeometry(ScaledX(rc.left), ScaledY(rc.top), ScaledX(rc.width), ScaledY(rc.height));
    SetBackground(l, color);
    const ObjectFont& f = FontOr(font);
    // Font sizes follow the vertical scale only and are cut, not rounded: 10 at 1.25 gives 12,
    // where a scaled extent of 10 would give 13.
    ApplyFont(l, f, static_cast<int>(std::trunc(f.size * ScaleY)));
    l->setText(text);
    return l;
  };
  label(QStringLiteral("title"), r->TitleText, r->TitleColor, r->TitleRect, r->TitleFont);
  label(QStringLiteral("prefix"), r->ValueText, r->ValueColor, r->ValueRect, r->ValueFont);
  // For other ShowAs values no unit label is created at all, so code looking one up by name must
  // cope with finding none.
  if (r->ShowAs == 0)
    label(QStringLiteral("unit"), r->UnitText, r->UnitColor, r->UnitRect, r->UnitFont);
  AddAlarmRecord(r);
  box->show();
  r->DisplayControl = box;
}

void TMDIForm::DrawTextBox(ScreenObject* r, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  Place(edit, r);
  edit->setObjectName(r->Name);
  // Any standard value, "Error" (a name the list lacks) too: the menu and
  // the alarm record are there for it.
  if (!r->standardvalue.isEmpty()) {
    // Turns off the edit's built-in copy and select menu, which would otherwise compete with the
    // value menu.
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    edit->setProperty("screenMouse", QStringLiteral("value"));
    edit->installEventFilter(this);
    AddAlarmRecord(r);
  }
  edit->setText(r->text);
  edit->setReadOnly(true);
  SetBackground(edit, r->color);
  const ObjectFont& f = FontOr(r->font);
  ApplyFont(edit, f, static_cast<int>(std::trunc(f.size * ScaleY)));
  edit->setFrame(r->borderstyle != 0);
  // setText leaves the cursor at the end, which would scroll a long text to its tail; going back
  // to 0 shows its beginning.
  edit->setCursorPosition(0);
  edit->show();
  r->DisplayControl = edit;
}

void TMDIForm::DrawLabel(ScreenObject* r, QWidget* parent) {
  auto* label = new QLabel(parent);
  Place(label, r);
  label->setObjectName(r->Name);
  // Only labels of type 1 join the alarm list and take part in value mouse handling; the others
  // are plain captions.
  if (r->lbltype == 1) {
    AddAlarmRecord(r);
    label->setProperty("screenMouse", QStringLiteral("value"));
    label->installEventFilter(this);
  }
  label->setText(r->text);
  const ObjectFont& f = FontOr(r->font);
  ApplyFont(label, f, static_cast<int>(std::trunc(f.size * ScaleY)));
  label->show();
  r->DisplayControl = label;
}

void TMDIForm::DrawAnalogGauge(ScreenObject* r, QWidget* parent) {
  auto* g = new instruments::TAnalogGauge(parent);
  Place(g, r);
  g->SetTransparent(true);
  g->setObjectName(r->Name);
  g->SetCaptionText(r->text);
  g->SetCaptionFontProportional(false);
  const ObjectFont& f = FontOr(r->font);
  // Gauge fonts keep the fraction: 9 at 1.25 stays 11.25, where the text widgets would cut it to
  // 11.
  g->SetCaptionFont(GaugeFont(f, f.size * ScaleY));
  const ObjectFont& uf = FontOr(r->UnitFont);
  g->AddAdditionalCaption(r->UnitText, GaugeFont(uf, uf.size * ScaleY));
  // A record without gauge data gets a default-constructed scale, so the builder needs no separate
  // path for it.
  SetGaugeScale(g, *r, r->Gauge.value_or(viewer::GaugeScale{}));
  g->SetBorderShape(instruments::TBorderShape::Rectangle);
  g->SetBorderColor(platform::clBlack);
  ConnectValueMenu(this, g);
  AddAlarmRecord(r);
  g->show();
  r->DisplayControl = g;
}

void TMDIForm::DrawLinearGauge(ScreenObject* r, QWidget* parent) {
  auto* g = new instruments::TLinearGauge(parent);
  Place(g, r);
  g->SetTransparent(true);
  g->setObjectName(r->Name);
  g->SetCaptionFontProportional(false);
  g->SetCaptionText(r->text);
  const viewer::GaugeScale s = r->Gauge.value_or(viewer::GaugeScale{});
  SetGaugeScale(g, *r, s);
  g->SetRotationAngle(s.orientation != 0 ? 90 : 0);
  const ObjectFont& f = FontOr(r->font);
  g->SetCaptionFont(GaugeFont(f, f.size * ScaleY));
  ConnectValueMenu(this, g);
  AddAlarmRecord(r);
  g->show();
  r->DisplayControl = g;
}

void TMDIForm::DrawTank(ScreenObject* r, QWidget* parent) {
  auto* t = new instruments::TTank(parent);
  // A starting angle only; the call further down, which reads the record's orientation, decides
  // the one that stays.
  t->SetRotationAngle(90);
  t->SetTransparent(true);
  Place(t, r);
  t->setObjectName(r->Name);
  const viewer::GaugeScale s = r->Gauge.value_or(viewer::GaugeScale{});
  t->SetMaximum(s.max);
  t->SetMinimum(s.min);
  // Unlike the gauges, which start at their minimum, a tank starts at a fixed 50 whatever its
  // range: between 0 and 200 that is a quarter full.
  t->SetValue(50.0);
  t->SetKind(instruments::TTank::KindFromTankStyle(r->TankStyle));
  t->SetOuterBevel(instruments::TBevelStyle::None);
  t->SetInnerBevel(instruments::TBevelStyle::None);
  t->SetBevelsProportional(false);
  t->SetBorderColor(r->BorderColor);
  t->SetColor(r->color);
  t->AddColorItem(s.scaleColor);
  // The reverse of the linear gauge: orientation 0 stands the tank upright.
  t->SetRotationAngle(s.orientation != 0 ? 0 : 90);
  ConnectValueMenu(this, t);
  AddAlarmRecord(r);
  t->show();
  r->DisplayControl = t;
}

void TMDIForm::DrawDataTable(ScreenObject* r, QWidget* parent) {
  auto* list = new TDataTableView(parent);
  Place(list, r);
  list->setObjectName(r->Name);
  // The tree serves as a flat list, so no room is kept for expand marks. Uniform heights let Qt
  // measure one row instead of each, which matters for long tables; rows of differing height would
  // break that promise.
  list->setRootIsDecorated(false);
  list->setUniformRowHeights(true);
  list->setAlternatingRowColors(false);
  SetBackground(list->viewport(), r->color);
  list->viewport()->setProperty("screenMouse", QStringLiteral("table"));
  // Mouse events of an item view arrive at its viewport, so a filter on the list itself would miss
  // clicks on the rows.
  list->viewport()->installEventFilter(this);
  r->AutoScroll = true;
  const ObjectFont& f = FontOr(r->font);
  // Changes a copy, leaving the record's font untouched. Bold is kept, and the size is not scaled
  // here.
  ObjectFont plain = f;
  plain.italic = plain.underline = plain.strikeOut = false;
  ApplyFont(list, plain, f.size);
  list->setFrameShape(r->borderstyle != 0 ? QFrame::Box : QFrame::NoFrame);

  const int n = static_cast<int>(r->Curves.size());
  // The first column and the n curves share the scaled width equally, less 3 pixels each: a width
  // of 403 with 3 curves gives 403 / 4 = 100, then 97. The n + 1 also keeps the division valid
  // when there are no curves.
  const int w = list->width() / (n + 1) - 3;
  QStringList captions;
  if (r->Tabletype == 0) {
    captions << QStringLiteral("Date-Time");
  } else {
    captions << QStringLiteral("Depth");
    // Only depth tables get an end depth here. With the skip flag set the lookup is not made and
    // 500 is used; otherwise the last depth is cut to a whole number before RoundDownTen.
    r->EndDepth = SkipLastDepthLookup
                      ? 500.0f
                      : static_cast<float>(screen::RoundDownTen(
                            static_cast<int>(std::trunc(getLastDepth_ByStandardValue(r)))));
  }
  // Column 0 holds the time or depth, so the curve at index i belongs to column i + 1. Code that
  // fills rows must keep this order.
  for (const viewer::CurveObj& c : r->Curves)
    captions << c.CurveTitle;
  list->setColumnCount(static_cast<int>(captions.size()));
  list->setHeaderLabels(captions);
  // Otherwise the last column would swallow the leftover width and ignore the equal share set
  // below.
  list->header()->setStretchLastSection(false);
  list->header()->setDefaultAlignment(Qt::AlignCenter);
  for (int i = 0; i < captions.size(); ++i)
    list->setColumnWidth(i, w);
  list->show();
  r->DisplayControl = list;
}

void TMDIForm::DrawMessageBox(ScreenObject* r, QWidget* parent) {
  // Nothing is built and DisplayControl is not touched when the flag is off, so callers can't
  // count on a widget after this call.
  if (!r->LoadFlag)
    return;
  const QString tag = QString::number(r->id);
  auto* box = new QFrame(parent);
  Place(box, r);
  box->setObjectName(r->Name);
  box->setFrameShape(QFrame::Box);
  SetBackground(box, r->color);
  auto* outer = new QVBoxLayout(box);
  outer->setContentsMargins(1, 1, 1, 1);
  outer->setSpacing(0);

  auto* grid = new QTableWidget(box);
  grid->setObjectName(QStringLiteral("DataMsg") + tag);
  grid->setProperty("Tag", r->id);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setColumnCount(2);
  grid->horizontalHeader()->hide();
  grid->verticalHeader()->hide();
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setWordWrap(true);
  grid->setFrameShape(QFrame::Box);
  grid->setShowGrid(true);
  SetBackground(grid->viewport(), r->color);
  // The grid lines take the background's colour, so they keep their spacing between cells without
  // being seen.
  grid->setStyleSheet(QStringLiteral("QTableWidget { gridline-color: %1; }")
                          .arg(platform::TColorToQColor(r->color).name()));
  grid->viewport()->setProperty("screenMouse", QStringLiteral("messages"));
  r->AutoScroll = true;
  // The grid alone has a stretch factor, and the entry strip below has a fixed height, so a taller
  // box gives all its extra height to the messages.
  outer->addWidget(grid, 1);

  auto* entry = new QFrame(box);
  entry->setObjectName(QStringLiteral("Title") + tag);
  entry->setProperty("Tag", r->id);
  entry->setFrameShape(QFrame::Box);
  entry->setFixedHeight(50);
  auto* row = new QHBoxLayout(entry);
  row->setContentsMargins(1, 1, 1, 1);
  row->setSpacing(0);
  auto* memo = new QPlainTextEdit(entry);
  memo->setObjectName(QStringLiteral("Msgbox") + tag);
  memo->setProperty("Tag", r->id);
  row->addWidget(memo, 1);
  auto* send = new QToolButton(entry);
  send->setObjectName(QStringLiteral("btnSendMessage") + tag);
  send->setProperty("Tag", r->id);
  send->setText(QStringLiteral("Send"));
  send->setAutoRaise(true);
  send->setFixedWidth(100);
  send->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  send->setIcon(QIcon(
      platform::JoinPath(platform::ProgramFolder(), QStringLiteral("Icons/Send_Arrow.bmp"))));
  send->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  row->addWidget(send);
  outer->addWidget(entry);
  // The layout sizes the grid now, so the message column can take the rest.
  box->show();
  outer->activate();

  // The time column keeps its recorded width unscaled and the message column gets the rest less 3
  // pixels: an inner width of 400 with a time width of 120 leaves 277. A box narrower than its
  // time column gives 0, not a negative width.
  const int timeWidth = r->TimeColWidth;
  grid->setColumnWidth(0, timeWidth);
  // The grid's inside: its frame is no room for the message column.
  grid->setColumnWidth(1, std::max(0, grid->contentsRect().width() - timeWidth - 3));
  // Columns have no component names of their own; their header items carry
  // them.
  for (int i = 0; i < 2; ++i) {
    // The table takes ownership of the items handed to it, here and in the rows below, so none are
    // deleted by hand.
    auto* h = new QTableWidgetItem;
    h->setData(Qt::UserRole, i == 0 ? QStringLiteral("TimeCol") : QStringLiteral("MsgCol"));
    grid->setHorizontalHeaderItem(i, h);
  }
  // Table items are not widgets, so ApplyFont can't serve them. This builds the same kind of font,
  // scaled by height, but leaves out underline and strikeout.
  auto columnFont = [this](const ObjectFont& f) {
    platform::TFont t;
    t.Name = f.Name;
    t.Size = static_cast<int>(std::trunc(f.size * ScaleY));
    t.Bold = f.bold;
    t.Italic = f.italic;
    QFont q = t.ToQFont();
    q.setStyleStrategy(QFont::PreferDefault);
    return q;
  };
  const ObjectFont& tf = FontOr(r->font);
  const ObjectFont& mf = FontOr(r->CurveTextfont);
  grid->setRowCount(2);
  for (int i = 0; i < 2; ++i) {
    auto* t = new QTableWidgetItem(QStringLiteral("time"));
    t->setFont(columnFont(tf));
    t->setForeground(platform::TColorToQColor(tf.color));
    grid->setItem(i, 0, t);
    auto* m = new QTableWidgetItem(QStringLiteral("Message"));
    m->setFont(columnFont(mf));
    m->setForeground(platform::TColorToQColor(mf.color));
    grid->setItem(i, 1, m);
    // Comes after both cells and the column widths are set, because with word wrap the row height
    // depends on the text, its font and the width available.
    grid->resizeRowToContents(i);
  }
  // Installed only now, so the form receives no viewport events from the show and layout above
  // while the columns and rows are still being built.
  grid->viewport()->installEventFilter(this);
  WireCommentBox(r, grid, send);
  r->WindowTime = static_cast<int32_t>(StartTime);
  // The record points to the outer box, not the grid; the inner parts are its descendants and
  // carry the id in their object names.
  r->DisplayControl = box;
}
