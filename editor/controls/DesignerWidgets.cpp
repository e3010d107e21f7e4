#include "editor/controls/DesignerWidgets.h"

#include "platform/Canvas.h"

#include <QHeaderView>
#include <QPainter>
#include <QPalette>
#include <QVariant>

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

void ApplyFont(QWidget* control, const editor::ObjectFont* font) {
  if (!control || !font)
    return;
  control->setFont(ToQFont(*font));
  QPalette pal = control->palette();
  const QColor c = platform::TColorToQColor(font->color);
  pal.setColor(QPalette::WindowText, c);
  pal.setColor(QPalette::Text, c);
  pal.setColor(QPalette::ButtonText, c);
  control->setPalette(pal);
}

void SetAlign(QWidget* child, Align align) {
  if (child)
    child->setProperty("Align", static_cast<int>(align));
}

void LayoutAligned(QWidget* parent) {
  QRect free = parent->contentsRect();
  const auto* frame = qobject_cast<QFrame*>(parent);
  if (!frame)
    free = parent->rect();
  for (QObject* o : parent->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w)
      continue;
    const auto a = static_cast<Align>(w->property("Align").toInt());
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
      case Align::None:
        break;
    }
  }
  for (QObject* o : parent->children())
    if (auto* w = qobject_cast<QWidget*>(o))
      if (static_cast<Align>(w->property("Align").toInt()) == Align::Client)
        w->setGeometry(free);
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
  const QFontMetrics fm(font());
  const QSize s = fm.size(0, text().isEmpty() ? QStringLiteral(" ") : text());
  resize(s);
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
}

TScrollBar::TScrollBar(QWidget* parent) : QScrollBar(parent) {}

TNextGrid::TNextGrid(QWidget* parent) : QTableWidget(parent) {
  verticalHeader()->hide();
  setEditTriggers(QAbstractItemView::NoEditTriggers);
}

int TNextGrid::AddTextColumn(const QString& caption) {
  const int c = columnCount();
  setColumnCount(c + 1);
  auto* item = new QTableWidgetItem(caption);
  item->setTextAlignment(Qt::AlignCenter);
  setHorizontalHeaderItem(c, item);
  return c;
}

TSpeedButton::TSpeedButton(QWidget* parent) : QToolButton(parent) {
  setAutoRaise(true);
  setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent) {}
