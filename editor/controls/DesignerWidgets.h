#pragma once
// The plain controls a screen is laid out with on the design surface:
// panels, labels, images, edits, scroll boxes, grids. Each carries its
// object number in the "Tag" property; the editor recognises an object's
// type by the control's class and name.
#include "editor/EditorModel.h"
#include "platform/Color.h"

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolButton>
#include <QWidget>

namespace designer {

int Tag(const QWidget* control);
void SetTag(QWidget* control, int tag);

// Background colour of a control (filled by the widget itself).
void SetControlColor(QWidget* control, TColor color);
// Name, size (points at 96 dpi), colour and the four styles of font; a
// missing font leaves the control's font as it is.
void ApplyFont(QWidget* control, const editor::ObjectFont* font);
QFont ToQFont(const editor::ObjectFont& font);
// SetControlColor and ApplyFont in one change of the control's palette.
void ApplyColorAndFont(QWidget* control, TColor color, const editor::ObjectFont* font);
// The size of text's cell in the control's font, as QFontMetrics::size
// gives it; measured once per font and text on this thread.
QSize TextCellSize(const QWidget* control, const QString& text);

// How a child keeps its place in a panel when the panel is resized: Top,
// Bottom, Right and Client as the usual docking; TopWidth keeps its own top
// and height and takes the full width.
enum class Align { None, Top, Bottom, Right, Client, TopWidth };
void SetAlign(QWidget* child, Align align);
// Places the docked children of parent inside its contents rectangle, in
// child order; gives what they leave, the client children's rectangle.
QRect LayoutAligned(QWidget* parent);

} // namespace designer

// A panel: frames, value boxes, comment boxes and graph-scroll headers.
class TPanel : public QFrame {
  Q_OBJECT
public:
  enum class Bevel { None, Raised, Lowered };
  explicit TPanel(QWidget* parent = nullptr);
  void SetBevel(Bevel outer);
  void SetBorderSingle(bool on);

protected:
  void resizeEvent(QResizeEvent* event) override;
};

// A text label. With AutoSize the label takes the size of its text after
// every change of text or font, keeping its top-left corner.
class TLabel : public QLabel {
  Q_OBJECT
public:
  explicit TLabel(QWidget* parent = nullptr);
  bool AutoSize = true;
  void SetCaption(const QString& text);
  void SetLabelFont(const editor::ObjectFont* font);
  void SetTransparent(bool on);
  void FitToText();
};

// A filled rectangle with a thin black border (the title bar of a frame).
class TShape : public QWidget {
  Q_OBJECT
public:
  explicit TShape(QWidget* parent = nullptr);
  TColor BrushColor = 0xFFFFFF;

protected:
  void paintEvent(QPaintEvent*) override;
};

// A picture, stretched over the control when Stretch is on. With no picture
// a dashed outline shows where the object is.
class TImage : public QWidget {
  Q_OBJECT
public:
  explicit TImage(QWidget* parent = nullptr);
  QImage Picture;
  bool Stretch = false;
  void SetPicture(const QImage& image);

protected:
  void paintEvent(QPaintEvent*) override;
};

class TEdit : public QLineEdit {
  Q_OBJECT
public:
  explicit TEdit(QWidget* parent = nullptr);
};

// A graph scroll's box: graphs and lithology columns stand in it side by
// side. Parts taller than the box are scrolled with a vertical bar at its
// right, which shows only while something lies below the box's bottom.
class TScrollBox : public QFrame {
  Q_OBJECT
public:
  explicit TScrollBox(QWidget* parent = nullptr);
  // How far the parts are scrolled up: a part's place in the box's
  // contents is its Top plus this.
  int ScrollTop() const { return m_scrolled; }
  QScrollBar* VerticalBar() const { return m_bar; }

protected:
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void childEvent(QChildEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void UpdateRange();
  void ScrollTo(int value);
  QScrollBar* m_bar = nullptr;
  int m_scrolled = 0;
  bool m_scrolling = false;
};

namespace designer {
// The scrolled amount of a container (0 for anything but a graph scroll's
// box), and a control's Top in its container's contents.
int ScrolledBy(const QWidget* container);
int ContentTop(const QWidget* control);
// Places control with the given Top in its container's contents.
void MoveToContentTop(QWidget* control, int left, int top);
} // namespace designer

class TScrollBar : public QScrollBar {
  Q_OBJECT
public:
  explicit TScrollBar(QWidget* parent = nullptr);
};

// A grid of text columns (data tables and the comment box's messages).
class TNextGrid : public QTableWidget {
  Q_OBJECT
public:
  explicit TNextGrid(QWidget* parent = nullptr);
  // A text column per curve of the data table, its title the centred
  // header caption, in place of the grid's columns.
  void SetCurveColumns(const editor::ScreenObject& table);
  // A column's own name (not its caption); -1 when no column has it.
  void SetColumnName(int column, const QString& name);
  QString ColumnName(int column) const;
  int ColumnNamed(const QString& name) const;
  // Lays out now what the view would lay out on its next turn of the event
  // loop (items, headers, scroll bars): for a grid built while its box is
  // being painted.
  void LayOutNow();
};

class TSpeedButton : public QToolButton {
  Q_OBJECT
public:
  explicit TSpeedButton(QWidget* parent = nullptr);
};

class TMemo : public QPlainTextEdit {
  Q_OBJECT
public:
  explicit TMemo(QWidget* parent = nullptr);
};
