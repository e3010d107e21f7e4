#include "editor/controls/DesignerWidgets.h"

#include "platform/Canvas.h"
#include "platform/TextWidths.h"

#include <QByteArray>
#include <QChildEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QPalette>
#include <QResizeEvent>
#include <QVariant>
#include <QWheelEvent>
#include <algorithm>
#include <vector>

namespace designer {

int Tag(const QWidget* control) { return control ? control->property("Tag").toInt() : 0; }

void SetTag(QWidget* control, int tag) {
  if (control)
    control->setProperty("Tag", tag);
}

void SetControlColor(QWidget* control, TColor color) {
  QPalette pal = control->palette();
  const QColor c = platform::TColorToQColor(color);
  pal.setColor(QPalette::Window, c);
  pal.setColor(QPalette::Base, c);
  control->setPalette(pal);
  control->setAutoFillBackground(true);
}

QFont ToQFont(const editor::ObjectFont& font) {
  QFont f(QString::fromStdString(font.Name));
  f.setPixelSize(platform::PointsToPixels96(font.size <= 0 ? 8 : std::min(font.size, 2000)));
  f.setBold(font.bold);
  f.setItalic(font.italic);
  f.setUnderline(font.underline);
  f.setStrikeOut(font.strikeOut);
  return f;
}

namespace {
void SetTextColor(QPalette& pal, const editor::ObjectFont& font) {
  const QColor c = platform::TColorToQColor(font.color);
  pal.setColor(QPalette::WindowText, c);
  pal.setColor(QPalette::Text, c);
  pal.setColor(QPalette::ButtonText, c);
}
} // namespace

void ApplyFont(QWidget* control, const editor::ObjectFont* font) {
  if (!control || !font)
    return;
  control->setFont(ToQFont(*font));
  QPalette pal = control->palette();
  SetTextColor(pal, *font);
  control->setPalette(pal);
}

namespace {
// A palette with the background and, where a font is given, the text in
// the given colours. The labels of a screen's value boxes take a few such
// palettes over and over, so the last few are kept: the same palette (its
// brushes, what it sets and its colour group) and colours give the same one.
struct ColouredPalette {
  QPalette from;
  TColor background = 0;
  bool withText = false;
  TColor text = 0;
  QPalette made;
  bool Gives(const QPalette& pal, TColor back, const editor::ObjectFont* font) const {
    return background == back && withText == (font != nullptr) && (!font || text == font->color) &&
           from.resolveMask() == pal.resolveMask() &&
           from.currentColorGroup() == pal.currentColorGroup() && from == pal;
  }
};

QPalette Coloured(const QPalette& pal, TColor back, const editor::ObjectFont* font) {
  // The user's thread builds every control; kept for the program's life,
  // never destroyed after the application.
  static auto* kept = new std::vector<ColouredPalette>;
  for (const ColouredPalette& k : *kept)
    if (k.Gives(pal, back, font))
      return k.made;
  QPalette made = pal;
  const QColor c = platform::TColorToQColor(back);
  made.setColor(QPalette::Window, c);
  made.setColor(QPalette::Base, c);
  if (font)
    SetTextColor(made, *font);
  constexpr size_t kKept = 8;
  if (kept->size() >= kKept)
    kept->erase(kept->begin());
  kept->push_back({pal, back, font != nullptr, font ? font->color : 0, made});
  return made;
}
} // namespace

void ApplyColorAndFont(QWidget* control, TColor color, const editor::ObjectFont* font) {
  if (font)
    control->setFont(ToQFont(*font));
  control->setPalette(Coloured(control->palette(), color, font));
  control->setAutoFillBackground(true);
}

namespace {
// A font as a control measures with it: its metrics follow the control's
// resolution as well, which the font's equality leaves aside.
struct MeasuredFont {
  QFont font;
  int dpi = 0;
  bool operator==(const MeasuredFont&) const = default;
};
} // namespace

QSize TextCellSize(const QWidget* control, const QString& text) {
  // Labels of a screen repeat a few fonts and texts ("0.0", units), and
  // laying a text out is the costly part of fitting a label to it.
  const QFont f = control->font();
  platform::TTextWidthMemo<MeasuredFont, QSize> sizes(MeasuredFont{f, control->logicalDpiY()});
  return sizes.Width(text, [&](const QString& t) { return QFontMetrics(f).size(0, t); });
}

void SetAlign(QWidget* child, Align align) {
  if (child)
    child->setProperty("Align", static_cast<int>(align));
}

namespace {
// Asking an object for a property it lacks first searches every property
// its classes declare by name; most children carry no docking rule, and a
// panel lays its children out at each resize.
Align DockingOf(const QObject* w) {
  if (!w->dynamicPropertyNames().contains(QByteArrayLiteral("Align")))
    return Align::None;
  return static_cast<Align>(w->property("Align").toInt());
}
} // namespace

QRect LayoutAligned(QWidget* parent) {
  QRect free = parent->contentsRect();
  const auto* frame = qobject_cast<QFrame*>(parent);
  if (!frame)
    free = parent->rect();
  // Each child's rule is read once: a property is looked up by its name.
  std::vector<QWidget*> client;
  for (QObject* o : parent->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w)
      continue;
    const Align a = DockingOf(w);
    switch (a) {
      case Align::Top:
        w->setGeometry(free.left(), free.top(), free.width(), w->height());
        free.setTop(free.top() + w->height());
        break;
      case Align::Bottom:
        w->setGeometry(free.left(), free.bottom() + 1 - w->height(), free.width(), w->height());
        free.setBottom(free.bottom() - w->height());
        break;
      case Align::Right:
        w->setGeometry(free.right() + 1 - w->width(), free.top(), w->width(), free.height());
        free.setRight(free.right() - w->width());
        break;
      case Align::TopWidth:
        w->setGeometry(free.left(), w->y(), free.width(), w->height());
        break;
      case Align::Client:
        client.push_back(w);
        break;
      case Align::None:
        break;
    }
  }
  for (QWidget* w : client)
    w->setGeometry(free);
  return free;
}

} // namespace designer

void TPanel::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  designer::LayoutAligned(this);
}

TPanel::TPanel(QWidget* parent) : QFrame(parent) {
  setAutoFillBackground(true);
  SetBevel(Bevel::Raised);
}

void TPanel::SetBevel(Bevel outer) {
  switch (outer) {
    case Bevel::None: setFrameStyle(QFrame::NoFrame); break;
    case Bevel::Raised: setFrameStyle(QFrame::Panel | QFrame::Raised); break;
    case Bevel::Lowered: setFrameStyle(QFrame::Panel | QFrame::Sunken); break;
  }
  setLineWidth(1);
}

void TPanel::SetBorderSingle(bool on) {
  if (on) {
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
  } else {
    SetBevel(Bevel::Raised);
  }
}

TLabel::TLabel(QWidget* parent) : QLabel(parent) {
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  SetTransparent(true);
}

void TLabel::SetCaption(const QString& text) {
  setText(text);
  FitToText();
}

void TLabel::SetLabelFont(const editor::ObjectFont* font) {
  designer::ApplyFont(this, font);
  FitToText();
}

void TLabel::SetTransparent(bool on) { setAutoFillBackground(!on); }

void TLabel::FitToText() {
  if (!AutoSize)
    return;
  resize(designer::TextCellSize(this, text().isEmpty() ? QStringLiteral(" ") : text()));
}

TShape::TShape(QWidget* parent) : QWidget(parent) {}

void TShape::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(Qt::black);
  p.setBrush(platform::TColorToQColor(BrushColor));
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

TImage::TImage(QWidget* parent) : QWidget(parent) {}

void TImage::SetPicture(const QImage& image) {
  Picture = image;
  update();
}

void TImage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (Picture.isNull()) {
    p.setPen(QPen(Qt::darkGray, 1, Qt::DashLine));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    return;
  }
  if (Stretch)
    p.drawImage(rect(), Picture);
  else
    p.drawImage(0, 0, Picture);
}

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {}

TScrollBox::TScrollBox(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  setAutoFillBackground(true);
  m_bar = new QScrollBar(Qt::Vertical, this);
  m_bar->setObjectName(QStringLiteral("VertScrollBar"));
  m_bar->setSingleStep(20);
  m_bar->hide();
  connect(m_bar, &QScrollBar::valueChanged, this, [this](int v) { ScrollTo(v); });
}

namespace {
// Grips stand beside a selected part; they are no contents of the box.
// Known by their class: a graph scroll numbered like a grip gives that
// number to its tracks too.
bool IsGrip(const QWidget* w) { return w->inherits("TGrip"); }
} // namespace

void TScrollBox::UpdateRange() {
  if (m_scrolling || !m_bar)
    return;
  int bottom = 0;
  for (QObject* o : children())
    if (auto* w = qobject_cast<QWidget*>(o); w && w != m_bar && !w->isHidden() && !IsGrip(w))
      bottom = std::max(bottom, w->y() + m_scrolled + w->height());
  const QRect view = contentsRect();
  const int range = std::max(0, bottom - view.height());
  const int width = m_bar->sizeHint().width();
  m_bar->setGeometry(view.right() - width + 1, view.top(), width, view.height());
  m_bar->setPageStep(std::max(1, view.height()));
  m_bar->setRange(0, range);  // a shorter range scrolls back through valueChanged
  m_bar->setVisible(range > 0);
  m_bar->raise();
}

void TScrollBox::ScrollTo(int value) {
  const int delta = value - m_scrolled;
  if (delta == 0)
    return;
  m_scrolling = true;
  m_scrolled = value;
  for (QObject* o : children())
    if (auto* w = qobject_cast<QWidget*>(o); w && w != m_bar)
      w->move(w->x(), w->y() - delta);
  m_scrolling = false;
}

void TScrollBox::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  UpdateRange();
}

void TScrollBox::wheelEvent(QWheelEvent* event) {
  if (m_bar->isVisible())
    QCoreApplication::sendEvent(m_bar, event);
  else
    QFrame::wheelEvent(event);
}

void TScrollBox::childEvent(QChildEvent* event) {
  QFrame::childEvent(event);
  if (!m_bar)
    return;  // the bar itself, as it is made
  if (event->added()) {
    if (auto* w = qobject_cast<QWidget*>(event->child()); w && w != m_bar)
      w->installEventFilter(this);
  }
  UpdateRange();
}

bool TScrollBox::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
      if (watched != m_bar && watched->parent() == this)
        UpdateRange();
      break;
    default:
      break;
  }
  return QFrame::eventFilter(watched, event);
}

namespace designer {

int ScrolledBy(const QWidget* container) {
  const auto* box = qobject_cast<const TScrollBox*>(container);
  return box ? box->ScrollTop() : 0;
}

int ContentTop(const QWidget* control) { return control->y() + ScrolledBy(control->parentWidget()); }

void MoveToContentTop(QWidget* control, int left, int top) {
  control->move(left, top - ScrolledBy(control->parentWidget()));
}

} // namespace designer

TScrollBar::TScrollBar(QWidget* parent) : QScrollBar(parent) {}

TNextGrid::TNextGrid(QWidget* parent) : QTableWidget(parent) {
  verticalHeader()->hide();
  setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void TNextGrid::SetCurveColumns(const editor::ScreenObject& table) {
  // The count at once: each column added on its own has the view lay its
  // header out again.
  setColumnCount(0);
  setColumnCount(static_cast<int>(table.Curves.size()));
  for (int c = 0; c < columnCount(); ++c) {
    auto* item = new QTableWidgetItem(QString::fromStdString(table.Curves[size_t(c)]->CurveTitle));
    item->setTextAlignment(Qt::AlignCenter);
    setHorizontalHeaderItem(c, item);
  }
}

namespace {
constexpr int kColumnNameRole = Qt::UserRole + 1;
}

void TNextGrid::SetColumnName(int column, const QString& name) {
  QTableWidgetItem* item = horizontalHeaderItem(column);
  if (!item) {
    item = new QTableWidgetItem;
    setHorizontalHeaderItem(column, item);
  }
  item->setData(kColumnNameRole, name);
}

QString TNextGrid::ColumnName(int column) const {
  const QTableWidgetItem* item = horizontalHeaderItem(column);
  return item ? item->data(kColumnNameRole).toString() : QString();
}

int TNextGrid::ColumnNamed(const QString& name) const {
  for (int c = 0; c < columnCount(); ++c)
    if (ColumnName(c) == name)
      return c;
  return -1;
}

void TNextGrid::LayOutNow() {
  executeDelayedItemsLayout();
  // The scroll bars' ranges ask the area to lay its children out again.
  QCoreApplication::sendPostedEvents(this, QEvent::LayoutRequest);
}

TSpeedButton::TSpeedButton(QWidget* parent) : QToolButton(parent) {
  setAutoRaise(true);
  setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent) {}
