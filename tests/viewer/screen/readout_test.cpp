// The value read-out of a track follows the mouse: it shows while the mouse
// moves over the track, and goes when the mouse leaves it, also when the
// track's menu took the mouse away.
#include "ScreenRig.h"

#include "controls/DepthTrack.h"
#include "controls/Lithology.h"
#include "controls/TimeTrack.h"
#include "controls/TrackDrawing.h"
#include "controls/ValuesPanel.h"

#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QWindow>

namespace {

// Mouse events as the window system hands them to the window: the window
// finds the control under the mouse and sends it its enter and leave.
void Mouse(QWidget* window, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::NoButton,
           Qt::MouseButtons held = Qt::NoButton) {
  QMouseEvent e(type, QPointF(at), QPointF(window->mapToGlobal(at)), button, held,
                Qt::NoModifier);
  QGuiApplication::sendEvent(window->windowHandle(), &e);
  QCoreApplication::processEvents();
}

void MoveTo(QWidget* window, QPoint at, Qt::MouseButtons held = Qt::NoButton) {
  Mouse(window, QEvent::MouseMove, at, Qt::NoButton, held);
}

struct Track {
  const char* control;
  const char* panel;
};
// The fixture's tracks hold no samples yet: their read-outs show the time or
// depth alone.
constexpr Track kTracks[] = {{"timeGraph20_21", "pnlValues20_21"},
                             {"depthGraph20_22", "pnlValues20_22"}};

class ReadoutTest : public ScreenTest {
protected:
  TMDIForm* Shown() {
    // The real pointer, on an X display, stays clear of the window.
    QCursor::setPos(1200, 700);
    TMDIForm* w = BuildFixture("window_graphs.xml", 800, 600);
    w->move(0, 0);
    w->show();
    QCoreApplication::processEvents();
    return w;
  }
  // A point of the window outside every graph scroll.
  static QPoint Background() { return QPoint(780, 580); }
};

} // namespace

TEST_F(ReadoutTest, ShowsOverTheTrackAndGoesWhenTheMouseLeaves) {
  TMDIForm* w = Shown();
  for (const Track& t : kTracks) {
    SCOPED_TRACE(t.control);
    auto* track = w->findChild<QWidget*>(t.control);
    auto* panel = w->findChild<TValuesPanel*>(t.panel);
    ASSERT_TRUE(track && panel);
    MoveTo(w, track->mapTo(w, QPoint(50, 40)));
    MoveTo(w, track->mapTo(w, QPoint(55, 45)));
    EXPECT_TRUE(panel->isVisible());
    MoveTo(w, Background());
    EXPECT_FALSE(panel->isVisible());
    // A drag keeps the mouse with the track: a move off it is a leave too.
    const QPoint at = track->mapTo(w, QPoint(50, 40));
    Mouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    MoveTo(w, at + QPoint(5, 5), Qt::LeftButton);
    EXPECT_TRUE(panel->isVisible());
    MoveTo(w, Background(), Qt::LeftButton);
    EXPECT_FALSE(panel->isVisible());
    Mouse(w, QEvent::MouseButtonRelease, Background(), Qt::LeftButton);
    EXPECT_FALSE(panel->isVisible());
  }
}

TEST_F(ReadoutTest, GoesWhenTheTracksMenuTakesTheMouse) {
  TMDIForm* w = Shown();
  for (const Track& t : kTracks) {
    SCOPED_TRACE(t.control);
    auto* track = w->findChild<QWidget*>(t.control);
    auto* panel = w->findChild<TValuesPanel*>(t.panel);
    ASSERT_TRUE(track && panel);
    const QPoint at = track->mapTo(w, QPoint(50, 40));
    MoveTo(w, at);
    ASSERT_TRUE(panel->isVisible());
    Mouse(w, QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
    ASSERT_TRUE(w->PopupMenu1->isVisible());
    Mouse(w, QEvent::MouseButtonRelease, at, Qt::RightButton);
    // The menu closes with the mouse elsewhere: the track hears no leave.
    w->PopupMenu1->hide();
    QCoreApplication::processEvents();
    MoveTo(w, Background());
    MoveTo(w, Background() - QPoint(5, 5));
    EXPECT_FALSE(panel->isVisible());
    // Back over the track the read-out shows again, and goes on leaving.
    MoveTo(w, at);
    MoveTo(w, at + QPoint(3, 3));
    EXPECT_TRUE(panel->isVisible());
    MoveTo(w, Background());
    EXPECT_FALSE(panel->isVisible());
  }
}

TEST_F(ReadoutTest, LithologyHoverLabelFollowsTheMouseToo) {
  TMDIForm* w = Shown();
  auto* column = w->findChild<TLithologyControl*>("Lithology20_23");
  ASSERT_TRUE(column);
  const int id = column->AddInterval(column->TopDepth, column->TopDepth + 200);
  column->AddLithology(id, 100, QStringLiteral("Sandstone.bmp"), QStringLiteral("Sandstone"));
  MoveTo(w, column->mapTo(w, QPoint(20, 10)));
  MoveTo(w, column->mapTo(w, QPoint(22, 12)));
  ASSERT_TRUE(column->HoverLabel);
  EXPECT_TRUE(column->HoverLabel->isVisible());
  EXPECT_TRUE(column->HoverText.contains(QStringLiteral("Sandstone")));
  MoveTo(w, Background());
  EXPECT_FALSE(column->HoverLabel->isVisible());
}

TEST_F(ReadoutTest, StandsAtTheMouseInAScrolledGraph) {
  TMDIForm* w = Shown();
  auto* scroll = w->findChild<QScrollArea*>("graph_scroll20");
  ASSERT_TRUE(scroll);
  for (const Track& t : kTracks) {
    SCOPED_TRACE(t.control);
    auto* track = w->findChild<TLogTrack*>(t.control);
    auto* panel = w->findChild<TValuesPanel*>(t.panel);
    ASSERT_TRUE(track && panel);
    QScrollBar* bar = scroll->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 50);
    bar->setValue(50);
    QCoreApplication::processEvents();
    const QPoint mouse(40, 120);  // in the track, below the scrolled-off rows
    MoveTo(w, track->mapTo(w, mouse));
    ASSERT_TRUE(panel->isVisible());
    // The line 3 pixels and the panel 9 pixels below the mouse.
    const QPoint line = track->mapTo(track->ReadoutLine()->parentWidget(), mouse + QPoint(0, 3));
    EXPECT_EQ(track->ReadoutLine()->geometry().topLeft(), QPoint(track->x(), line.y()));
    EXPECT_EQ(panel->pos(), track->mapTo(panel->parentWidget(), mouse + QPoint(0, 9)));
    MoveTo(w, Background());
    bar->setValue(0);
  }
  // The lithology column's hover label: 3 pixels below the mouse.
  auto* column = w->findChild<TLithologyControl*>("Lithology20_23");
  ASSERT_TRUE(column);
  const int id = column->AddInterval(column->TopDepth, column->TopDepth + 400);
  column->AddLithology(id, 100, QStringLiteral("Sandstone.bmp"), QStringLiteral("Sandstone"));
  scroll->verticalScrollBar()->setValue(50);
  QCoreApplication::processEvents();
  const QPoint mouse(20, 120);
  MoveTo(w, column->mapTo(w, mouse));
  ASSERT_TRUE(column->HoverLabel && column->HoverLabel->isVisible());
  const int flip = mouse.x() <= column->width() - 110 ? 0 : -100;  // near the right edge
  EXPECT_EQ(column->HoverLabel->pos(),
            column->mapTo(column->HoverLabel->parentWidget(), mouse + QPoint(flip, 3)));
}
