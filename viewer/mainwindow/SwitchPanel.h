#pragma once
// The pieces of the main window's switch strip: the tile geometry (a pure
// function, so that its numbers can be checked), the tile widgets and the
// page scroller that moves an over-wide strip sideways.
#include <QLabel>
#include <QRect>
#include <QSize>
#include <QWidget>

class QToolButton;

namespace switchpanel {

// Tag of the open tile's frame and picture; screen tiles carry their
// window's screen id.
constexpr int kOpenTileTag = 1500;
// Design width of the tile panel; every screen tile widens it by its frame.
constexpr int kPanelDesignWidth = 3052;

struct TileGeometry {
  QRect frame;
  QRect picture;
  QRect closeIcon;    // screen tiles only
  QRect refreshIcon;  // screen tiles only
};

// Tile cell: a quarter of the active window's size, or a fifth of the
// screen's when no window is open (integer division).
QSize CellSize(bool anyWindow, QSize activeWindow, QSize screen);
// Tile at position k (0 = the open tile, screen tile i at i + 1).
TileGeometry TileAt(int k, QSize cell);
// Heights of the strip and of the panel inside it for a cell.
inline int StripHeight(QSize cell) { return cell.height() + 27; }
inline int PanelHeight(QSize cell) { return cell.height() + 25; }

} // namespace switchpanel

// A tile's frame: a rectangle outline of two pixels.
class TTileShape : public QWidget {
  Q_OBJECT
public:
  explicit TTileShape(QWidget* parent);
  QColor PenColor() const { return m_pen; }
  void SetPenColor(const QColor& c);

protected:
  void paintEvent(QPaintEvent*) override;

private:
  QColor m_pen = Qt::black;
};

// A picture or icon of a tile; it reports clicks, presses (button and the
// press's global position), moves and leaves.
class TTileImage : public QLabel {
  Q_OBJECT
public:
  explicit TTileImage(QWidget* parent);

signals:
  void Clicked();
  void Released();
  void Pressed(Qt::MouseButton button, QPoint globalPos);
  void Moved();
  void Left();

protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent* e) override;

private:
  bool m_pressed = false;
};

// Holds one control and, when the control is wider than the scroller,
// shows 30-pixel buttons at both ends that move it sideways.
class TPageScroller : public QWidget {
  Q_OBJECT
public:
  explicit TPageScroller(QWidget* parent);
  void SetControl(QWidget* control);
  QWidget* Control() const { return m_control; }
  int Position() const { return m_position; }
  void SetPosition(int position);
  // Re-lays the control and buttons out (after the control changed size).
  void UpdateLayout();
  QToolButton* PrevButton() const { return m_prev; }
  QToolButton* NextButton() const { return m_next; }

protected:
  void resizeEvent(QResizeEvent* e) override;

private:
  QWidget* m_control = nullptr;
  QToolButton* m_prev;
  QToolButton* m_next;
  int m_position = 0;
};
