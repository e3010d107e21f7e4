// Moving controls with the mouse and sizing them with the grips.
#include "SelvaneFixture.h"

#include "editor/controls/DesignerWidgets.h"
#include "editor/windows/InspectorFrame.h"
#include "viewer/document/ScreenReader.h"

#include <QScrollBar>
#include <gtest/gtest.h>

namespace {

using editor::ScreenObject;

class MovingTest : public SelvaneTest {
protected:
  void SetUp() override {
    SelvaneTest::SetUp();
    Start();
    main->SetSurfaceSize(1200, 1000);
  }
  // Presses c at grab (its own coordinates), drags it so that the grab
  // point comes to to (coordinates of c's parent), and releases.
  void Drag(QWidget* c, QPoint grab, QPoint to) {
    Press(c, grab);
    const QPoint global = c->parentWidget()->mapToGlobal(to);
    MoveTo(c, c->mapFromGlobal(global) / 2 + grab / 2);  // a first step past the drag distance
    MoveTo(c, c->mapFromGlobal(global));
    Release(c, c->mapFromGlobal(global));
  }
  // Drags grip n of the current control to p (parent's coordinates).
  void DragGrip(int n, QPoint p) {
    TGrip* g = Surface().Grips[n - 1];
    Press(g, {1, 1});
    const QPoint global = g->parentWidget()->mapToGlobal(p);
    MoveTo(g, g->mapFromGlobal(global));
    Release(g, g->mapFromGlobal(global));
  }
};

TEST_F(MovingTest, ControlsMoveOnTheGridAndStayInTheirContainers) {
  TWorkSpace_Frm& s = Surface();
  Drop(&s, {100, 100}, "  Label");  // Label1 at (101, 101)
  QWidget* label = Find("Label1")->DesignerControl;
  s.Modified = false;
  Drag(label, {5, 5}, {237, 154});
  EXPECT_EQ(QPoint(231, 151), label->pos());  // (237 - 5, 154 - 5) to the grid, + 1
  EXPECT_EQ(QPoint(231, 151), QPoint(Find("Label1")->left, Find("Label1")->top));
  EXPECT_TRUE(s.Modified);
  EXPECT_EQ(label, s.CurrentControl());
  EXPECT_TRUE(s.Grips[0]->isVisibleTo(&s));
  Drag(label, {5, 5}, {2, 3});
  EXPECT_EQ(QPoint(1, 1), label->pos());
  // The pointer near the far corner: the top-left stays on the grid, on the surface.
  Drag(label, {0, 0}, {1199, 999});
  EXPECT_EQ(QPoint(1191, 991), label->pos());
  // Past each edge: the control follows the pointer only while it is over the
  // surface, and its top-left never leaves it.
  const std::pair<const char*, QPoint> past[] = {{"left", {-50, 300}},    {"top", {300, -80}},
                                                 {"right", {1300, 300}},  {"bottom", {300, 1100}},
                                                 {"corner", {5000, 5000}}, {"back", {600, 500}}};
  for (const auto& [edge, to] : past) {
    SCOPED_TRACE(edge);
    Drag(label, {5, 5}, to);
    EXPECT_GE(label->x(), 1);
    EXPECT_GE(label->y(), 1);
    EXPECT_LT(label->x(), s.width());
    EXPECT_LT(label->y(), s.height());
    EXPECT_EQ(label->pos(), QPoint(Find("Label1")->left, Find("Label1")->top));
  }
  Drag(label, {5, 5}, {2, 3});

  // Inside a frame: below the title, within the frame.
  Drop(&s, {300, 300}, "  Frame");  // frame2, 550 x 450
  QWidget* frame = Find("frame2")->DesignerControl;
  Drop(frame, {100, 100}, "  Label");  // Label3
  QWidget* inner = Find("Label3")->DesignerControl;
  Drag(inner, {2, 2}, {100, -40});
  EXPECT_EQ(27, inner->y());  // title 20 + 7
  Drag(inner, {2, 2}, {700, 600});  // past the frame's corner, still over the surface
  EXPECT_EQ(frame->width() - inner->width(), inner->x());
  EXPECT_EQ(frame->height() - 5 - inner->height(), inner->y());
  EXPECT_EQ(frame, inner->parentWidget());

  // A graph scroll stops at 100 and its header band follows.
  Drop(&s, {700, 300}, "  ScrollBox");  // graph_scroll4
  ScreenObject* gs = Find("graph_scroll4");
  Drag(gs->DesignerControl, {10, 10}, {800, 20});
  EXPECT_EQ(100, gs->DesignerControl->y());
  EXPECT_EQ(100, gs->top);
  EXPECT_EQ(gs->DesignerControl->x(), gs->HeaderControl->x());
  EXPECT_EQ(gs->DesignerControl->y() - gs->HeaderControl->y() - 2, gs->HeaderControl->height());

  // A click without moving shows the grips and counts as an edit.
  s.Modified = false;
  Press(label, {3, 3});
  Release(label, {3, 3});
  EXPECT_EQ(label, s.CurrentControl());
  EXPECT_TRUE(s.Modified);
  EXPECT_EQ(QPoint(1, 1), label->pos());
}

TEST_F(MovingTest, ATallGraphScrollScrollsAndItsLowestPartIsReachable) {
  TWorkSpace_Frm& s = Surface();
  Drop(&s, {100, 200}, "  ScrollBox");  // graph_scroll1, 350 x 300
  QWidget* box = Find("graph_scroll1")->DesignerControl;
  Drop(box, {5, 5}, "  Time Based Graph");  // 2
  Drop(box, {5, 5}, "  Lithology");         // 3
  auto* bar = box->findChild<QScrollBar*>(QString(), Qt::FindDirectChildrenOnly);
  ASSERT_TRUE(bar);
  ScreenObject* track = Find("timeGraph1_2");
  ScreenObject* column = Find("Lithology1_3");
  auto edit = [&](ScreenObject* rec, const char* item, const char* text) {
    main->ShowObjectProperties(rec);
    main->Inspector->UserEdit(rec->type, QString::fromLatin1(item), QString::fromLatin1(text));
  };
  edit(track, "txtTimeGraphHeight", "1500");
  edit(column, "txtLithologyTop", "1301");
  edit(column, "txtLithologyHeight", "200");
  ASSERT_TRUE(bar->isVisible());
  bar->setValue(bar->maximum());
  // The column, the lowest part, ends in view at the box's bottom.
  QWidget* c = column->DesignerControl;
  const QRect view = box->contentsRect();
  EXPECT_LE(c->geometry().bottom(), view.bottom());
  EXPECT_GE(c->geometry().bottom(), view.bottom() - 40);
  Press(c, {5, c->height() - 5});
  Release(c, {5, c->height() - 5});
  EXPECT_EQ(c, s.CurrentControl());
  EXPECT_EQ(column, main->Model.ScreenObjects[static_cast<size_t>(main->SelectedIndex)].get());
  EXPECT_TRUE(s.Grips[6]->isVisibleTo(box));
  // Sizing it there keeps its place in the scroll, not on the screen.
  const QPoint bottom = s.Grips[6]->pos() + QPoint(2, 1);
  DragGrip(7, bottom - QPoint(0, 30));
  EXPECT_EQ(1301, column->top);
  EXPECT_EQ(170, column->height);
  EXPECT_EQ(QStringLiteral("1301"), main->Inspector->Item(editor::otLithology, "txtLithologyTop"));
  // The lower part of the tall track is reachable too.
  QWidget* t = track->DesignerControl;
  Press(t, {5, t->height() - 5});
  Release(t, {5, t->height() - 5});
  EXPECT_EQ(t, s.CurrentControl());
  EXPECT_TRUE(t->visibleRegion().contains(QPoint(5, t->height() - 5)));
  // Saved as it is in the scroll, whatever is scrolled into view.
  const QString path = TempPath("scrolled.xml");
  main->ScreenFileName = path;
  ASSERT_TRUE(main->btnSaveClick());
  viewer::ScreenObjectList read;
  HelperAppManager::ReadScreenXml(path, read);
  ASSERT_EQ(4u, read.size());
  EXPECT_EQ(1301, read[3]->top);
  EXPECT_EQ(1500, read[2]->height);
}

TEST_F(MovingTest, ASelectionMovesTogether) {
  TWorkSpace_Frm& s = Surface();
  Drop(&s, {100, 100}, "  Label");  // 1
  Drop(&s, {300, 200}, "  Label");  // 2
  QWidget* a = Find("Label1")->DesignerControl;
  QWidget* b = Find("Label2")->DesignerControl;
  Press(&s, {50, 50});
  MoveTo(&s, {500, 500});
  Release(&s, {500, 500});
  ASSERT_EQ(2u, s.SelectedControls().size());
  Drag(a, {1, 1}, {151, 131});
  EXPECT_EQ(QPoint(151, 131), a->pos());
  EXPECT_EQ(QPoint(351, 231), b->pos());
  EXPECT_EQ(351, Find("Label2")->left);
  EXPECT_EQ(231, Find("Label2")->top);
  EXPECT_EQ(8u, s.SelectionMarkers.size());
  // Toward the edge: the whole selection stops where its last member's
  // corner would leave the surface, keeping the members' distance.
  Drag(a, {1, 1}, {1151, 131});
  EXPECT_EQ(QPoint(1191, 231), b->pos());
  EXPECT_EQ(QPoint(991, 131), a->pos());
  EXPECT_EQ(1191, Find("Label2")->left);
}

TEST_F(MovingTest, GripsSizeAndTheFileKeepsWhatIsShown) {
  TWorkSpace_Frm& s = Surface();
  Drop(&s, {100, 100}, "  Label");  // Label1 at (101, 101)
  QWidget* label = Find("Label1")->DesignerControl;
  label->resize(60, 31);
  Press(label, {1, 1});
  Release(label, {1, 1});
  s.Modified = false;
  DragGrip(8, {101 + 60 + 25, 101 + 31 + 13});
  EXPECT_EQ(QSize(85, 44), label->size());
  EXPECT_EQ(QSize(85, 44), QSize(Find("Label1")->width, Find("Label1")->height));
  EXPECT_TRUE(s.Modified);
  // Past the opposite edge: a few pixels are kept.
  DragGrip(1, {400, 400});
  EXPECT_GE(label->width(), 5);
  EXPECT_GE(label->height(), 5);
  EXPECT_GT(Find("Label1")->width, 0);
  // Top and Left snap at the release.
  DragGrip(1, {57, 63});
  EXPECT_EQ(0, (label->x() - 1) % 10);
  EXPECT_EQ(0, (label->y() - 1) % 10);

  Drop(&s, {400, 400}, "  Analouge Guage");  // 2
  QWidget* gauge = Find("AnalogGuage2")->DesignerControl;
  Press(gauge, {2, 2}, Qt::RightButton);
  DragGrip(8, {401 + 200, 401 + 150});
  EXPECT_EQ(gauge->width(), gauge->height());

  Drop(&s, {700, 100}, "  ScrollBox");  // 3
  Drop(Find("graph_scroll3")->DesignerControl, {5, 5}, "  Time Based Graph");  // 4
  ScreenObject* track = Find("timeGraph3_4");
  Press(track->DesignerControl, {5, 5});
  DragGrip(5, {100, 50});
  EXPECT_EQ(track->DesignerControl->width(), track->HeaderControl->width());
  EXPECT_EQ(100, track->width);

  const QString path = TempPath("moved.xml");
  main->ScreenFileName = path;
  ASSERT_TRUE(main->btnSaveClick());
  viewer::ScreenObjectList read;
  HelperAppManager::ReadScreenXml(path, read);
  ASSERT_EQ(main->Model.ScreenObjects.size(), read.size());
  for (size_t i = 1; i < read.size(); ++i) {
    const ScreenObject& r = *main->Model.ScreenObjects[i];
    SCOPED_TRACE(r.Name);
    const QRect g = r.DesignerControl->geometry();
    EXPECT_EQ(g.x(), read[i]->left);
    EXPECT_EQ(g.width(), read[i]->width);
    EXPECT_EQ(g.height(), read[i]->height);
    if (r.type != editor::otTimeGraph) {
      EXPECT_EQ(g.y(), read[i]->top);
    }
  }
}

} // namespace
