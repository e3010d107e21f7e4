// Selecting with presses, the rubber band and Escape; grips; Align, Space
// Equally and Delete.
#include "SelvaneFixture.h"

#include "editor/controls/DesignerWidgets.h"
#include "editor/windows/InspectorFrame.h"
#include "viewer/document/ScreenReader.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QWindow>
#include <gtest/gtest.h>
#include <map>

namespace {

using editor::ScreenObject;

class SelectionTest : public SelvaneTest {
protected:
  void SetUp() override {
    SelvaneTest::SetUp();
    Start();
    main->SetSurfaceSize(1200, 1000);
  }
  std::vector<QPoint> GripPositions() {
    std::vector<QPoint> out;
    for (TGrip* g : Surface().Grips)
      out.push_back(g->isVisibleTo(g->parentWidget()) ? g->pos() : QPoint(-9999, -9999));
    return out;
  }
  // Saves the screen and reads it as the viewer does: name -> geometry.
  std::map<QString, QRect> SavedLayout() {
    const QString path = TempPath("saved.xml");
    main->ScreenFileName = path;
    EXPECT_TRUE(main->btnSaveClick());
    viewer::ScreenObjectList list;
    HelperAppManager::ReadScreenXml(path, list);
    std::map<QString, QRect> out;
    for (size_t i = 1; i < list.size(); ++i)
      out[list[i]->Name] = QRect(list[i]->left, list[i]->top, list[i]->width, list[i]->height);
    return out;
  }
  std::map<QString, QRect> ShownLayout() {
    std::map<QString, QRect> out;
    for (size_t i = 1; i < main->Model.ScreenObjects.size(); ++i) {
      const ScreenObject& r = *main->Model.ScreenObjects[i];
      QRect g = r.DesignerControl->geometry();
      if (r.type == editor::otTimeGraph || r.type == editor::otDepthGraph)
        g.moveTop(r.top);  // a track's top is not stored
      out[QString::fromStdString(r.Name)] = g;
    }
    return out;
  }
};

TEST_F(SelectionTest, GripsStandAroundTheSelection) {
  Drop(&Surface(), {100, 50}, "  Label");  // Label1 at (101, 51)
  QWidget* label = Find("Label1")->DesignerControl;
  label->resize(60, 31);
  Press(label, {5, 5}, Qt::RightButton);
  EXPECT_EQ(label, Surface().CurrentControl());
  const std::vector<QPoint> expected = {{98, 46}, {128, 45}, {158, 46}, {97, 64},
                                        {160, 64}, {99, 81}, {129, 81}, {159, 81}};
  EXPECT_EQ(expected, GripPositions());
  EXPECT_EQ(editor::otLabel, main->Inspector->VisiblePage());
  EXPECT_TRUE(Surface().DeleteMenuItem->isEnabled());
  EXPECT_TRUE(Surface().CopyMenuItem->isEnabled());

  // A round gauge has no side grips.
  Drop(&Surface(), {300, 300}, "  Analouge Guage");
  Press(Find("AnalogGuage2")->DesignerControl, {5, 5}, Qt::RightButton);
  const auto gauge = GripPositions();
  EXPECT_EQ(QPoint(-9999, -9999), gauge[3]);
  EXPECT_EQ(QPoint(-9999, -9999), gauge[4]);
  EXPECT_EQ(6, std::count_if(gauge.begin(), gauge.end(), [](QPoint p) { return p.x() != -9999; }));

  // A right press on a grip never selects the grip.
  Press(Surface().Grips[0], {1, 1}, Qt::RightButton);
  EXPECT_EQ(Find("AnalogGuage2")->DesignerControl, Surface().CurrentControl());

  // Grips of a control in a frame stand in the frame.
  Drop(&Surface(), {500, 10}, "  Frame");  // frame3 at (501, 11)
  QWidget* frame = Find("frame3")->DesignerControl;
  Drop(frame, {20, 40}, "  Label");  // Label4
  QWidget* inner = Find("Label4")->DesignerControl;
  Press(inner, {1, 1});
  EXPECT_EQ(frame, Surface().Grips[0]->parentWidget());
  EXPECT_EQ(QPoint(inner->x() - 3, inner->y() - 5), Surface().Grips[0]->pos());

  // Escape climbs: the frame, then the screen.
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(&Surface(), &esc);
  EXPECT_EQ(frame, Surface().CurrentControl());
  EXPECT_EQ(editor::otFrame, main->Inspector->VisiblePage());
  EXPECT_EQ(&Surface(), Surface().Grips[0]->parentWidget());
  QCoreApplication::sendEvent(&Surface(), &esc);
  EXPECT_EQ(editor::otScreen, main->Inspector->VisiblePage());
  EXPECT_FALSE(Surface().Grips[0]->isVisibleTo(&Surface()));
}

TEST_F(SelectionTest, RubberBandsSelectTheSameWhicheverWayTheyAreDrawn) {
  TWorkSpace_Frm& s = Surface();
  Drop(&s, {100, 100}, "  Label");           // 1
  Drop(&s, {300, 100}, "  Label");           // 2
  Drop(&s, {600, 600}, "  Label");           // 3
  Drop(&s, {10, 300}, "  Frame");            // 4: holds 5
  Drop(Find("frame4")->DesignerControl, {30, 60}, "  Label");
  auto band = [&](QPoint from, QPoint to) {
    Press(&s, from);
    MoveTo(&s, to);
    Release(&s, to);
    std::vector<std::string> names;
    for (QWidget* w : s.SelectedControls())
      names.push_back(w->objectName().toStdString());
    return names;
  };
  const auto forward = band({90, 90}, {400, 400});
  EXPECT_EQ((std::vector<std::string>{"Label1", "Label2", "frame4"}), forward);
  EXPECT_EQ(12u, s.SelectionMarkers.size());
  EXPECT_EQ(nullptr, s.CurrentControl());
  EXPECT_EQ(forward, band({400, 400}, {90, 90}));
  EXPECT_EQ(forward, band({90, 400}, {400, 90}));
  // A click without moving meets nothing; the screen page is shown.
  EXPECT_TRUE(band({700, 50}, {700, 50}).empty());
  EXPECT_TRUE(s.SelectionMarkers.empty());
  EXPECT_EQ(editor::otScreen, main->Inspector->VisiblePage());
  // One hit: grips and its page.
  EXPECT_EQ((std::vector<std::string>{"Label3"}), band({590, 590}, {620, 620}));
  EXPECT_EQ(Find("Label3")->DesignerControl, s.CurrentControl());
  EXPECT_TRUE(s.Grips[0]->isVisibleTo(&s));
  EXPECT_EQ(editor::otLabel, main->Inspector->VisiblePage());
  EXPECT_EQ(QStringLiteral("Label3"), main->txtScreenObjects->currentText());
  // A band that meets nothing leaves no grips and shows the screen.
  EXPECT_TRUE(band({900, 900}, {950, 950}).empty());
  EXPECT_EQ(nullptr, s.CurrentControl());
  for (TGrip* g : s.Grips)
    EXPECT_FALSE(g->isVisibleTo(&s));
  EXPECT_EQ(editor::otScreen, main->Inspector->VisiblePage());
}

// With the mouse through the main window, as a user draws a band: the old
// choice gives way to what the band meets.
TEST_F(SelectionTest, ABandDrawnWithTheMouseReplacesTheChoiceBeforeIt) {
  TWorkSpace_Frm& s = Surface();
  // Near the surface's corner, where the small offscreen window shows it.
  Drop(&s, {20, 20}, "  Label");   // 1
  Drop(&s, {150, 20}, "  Label");  // 2
  Drop(&s, {20, 150}, "  Label");  // 3
  QWindow* window = main->windowHandle();
  ASSERT_TRUE(window);
  // The window hands each event to the widget under the pointer; the one
  // pressed keeps the mouse until the release.
  auto mouse = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    ASSERT_TRUE(s.visibleRegion().contains(at)) << at.x() << "," << at.y();
    const QPointF global = s.mapToGlobal(QPointF(at));
    const QPointF local = window->mapFromGlobal(global);
    QMouseEvent e(type, local, local, global, button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &e);
  };
  auto names = [&] {
    std::vector<std::string> out;
    for (QWidget* w : s.SelectedControls())
      out.push_back(w->objectName().toStdString());
    return out;
  };
  auto gripsShown = [&] {
    return std::count_if(s.Grips.begin(), s.Grips.end(), [](TGrip* g) { return g->isVisibleTo(g->parentWidget()); });
  };
  struct Case {
    const char* what;
    QPoint from, to;
    std::vector<std::string> selected;
    const char* current;  // nullptr: none
    long grips;
    size_t markers;
    int page;
    const char* listed;
  };
  const Case cases[] = {
      {"two", {250, 60}, {10, 10}, {"Label1", "Label2"}, nullptr, 0, 8, editor::otScreen, "WorkSpace_Frm"},
      {"one", {140, 10}, {250, 60}, {"Label2"}, "Label2", 8, 0, editor::otLabel, "Label2"},
      {"none", {200, 150}, {260, 200}, {}, nullptr, 0, 0, editor::otScreen, "WorkSpace_Frm"},
      {"a click", {300, 250}, {300, 250}, {}, nullptr, 0, 0, editor::otScreen, "WorkSpace_Frm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A click on the bare surface ends the last case's choice; then Label3
    // is chosen with a right press: grips, its page, Copy, Cut and Delete.
    mouse(QEvent::MouseButtonPress, {300, 250}, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, {300, 250}, Qt::LeftButton, Qt::NoButton);
    QWidget* label3 = Find("Label3")->DesignerControl;
    mouse(QEvent::MouseButtonPress, label3->pos() + QPoint(3, 3), Qt::RightButton, Qt::RightButton);
    mouse(QEvent::MouseButtonRelease, label3->pos() + QPoint(3, 3), Qt::RightButton, Qt::NoButton);
    s.Edit_Menu->hide();
    ASSERT_EQ(label3, s.CurrentControl());
    ASSERT_EQ(8, gripsShown());
    ASSERT_EQ(editor::otLabel, main->Inspector->VisiblePage());
    ASSERT_TRUE(s.DeleteMenuItem->isEnabled());

    mouse(QEvent::MouseButtonPress, c.from, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, (c.from + c.to) / 2, Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, c.to, Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, c.to, Qt::LeftButton, Qt::NoButton);

    EXPECT_FALSE(s.RubberBand);
    EXPECT_EQ(c.selected, names());
    EXPECT_EQ(c.current ? Find(c.current)->DesignerControl : nullptr, s.CurrentControl());
    EXPECT_EQ(c.grips, gripsShown());
    if (c.current) {
      EXPECT_EQ(QPoint(s.CurrentControl()->x() - 3, s.CurrentControl()->y() - 5), s.Grips[0]->pos());
    }
    EXPECT_EQ(c.markers, s.SelectionMarkers.size());
    EXPECT_EQ(c.page, main->Inspector->VisiblePage());
    EXPECT_EQ(QString::fromLatin1(c.listed), main->txtScreenObjects->currentText());
    // The click before the band's end took the items that act on a choice.
    EXPECT_FALSE(s.CopyMenuItem->isEnabled());
    EXPECT_FALSE(s.CutMenuItem->isEnabled());
    EXPECT_FALSE(s.DeleteMenuItem->isEnabled());
    EXPECT_FALSE(s.AlignMenuItem->isEnabled());
  }
}

TEST_F(SelectionTest, TheAlignItemsCarryTheirHints) {
  const std::pair<const char*, const char*> hints[] = {
      {"AlignLeftMenuItem", "Align Selected Controls To Most Left Control"},
      {"AlignRightMenuItem", "Align Selected Controls To Most Right Control"},
      {"AlignTopMenuItem", "Align Selected Controls To Most Top Control"},
      {"AlignBottomMenuItem", "Align Selected Controls To Most Bottom Control"},
      {"SpaceEquallyVerticallyMenuItem", ""},
      {"SpaceEquallyHorizontallyMenuItem", ""}};
  for (const auto& [name, hint] : hints) {
    SCOPED_TRACE(name);
    const QAction* a = Surface().AlignMenuItem->findChild<QAction*>(QString::fromLatin1(name));
    ASSERT_TRUE(a);
    EXPECT_EQ(QString::fromLatin1(hint), a->statusTip());
    if (*hint) {
      EXPECT_EQ(QString::fromLatin1(hint), a->toolTip());
    }
  }
}

TEST_F(SelectionTest, AlignAndSpaceEqually) {
  TWorkSpace_Frm& s = Surface();
  for (int i = 0; i < 4; ++i)
    Drop(&s, {10 + 200 * i, 10}, "  Label");
  auto place = [&](int n, int left, int top, int width) {
    QWidget* c = Find(("Label" + std::to_string(n)).c_str())->DesignerControl;
    c->setGeometry(left, top, width, 20);
    return c;
  };
  auto select = [&](std::vector<QWidget*> controls) {
    s.ClearSelection(true);
    for (QWidget* c : controls)
      s.SelectedControlList.emplace_back(c);
  };
  // Tops 10, 50 and 200 listed as 200, 10, 50: only the third moves, to 105.
  QWidget* a = place(1, 10, 200, 50);
  QWidget* b = place(2, 10, 10, 50);
  QWidget* c = place(3, 10, 50, 50);
  select({a, b, c});
  s.Modified = false;
  s.SpaceEqually(true);
  EXPECT_EQ(200, a->y());
  EXPECT_EQ(10, b->y());
  EXPECT_EQ(105, c->y());
  EXPECT_EQ(105, Find("Label3")->top);
  EXPECT_TRUE(s.Modified);
  EXPECT_EQ(12u, s.SelectionMarkers.size());
  // Lefts 0, 0, 90 and 100: only the one at 90 moves, to 33.
  QWidget* d = place(4, 100, 300, 50);
  place(1, 0, 300, 50);
  place(2, 0, 330, 50);
  place(3, 90, 360, 50);
  select({a, b, c, d});
  s.SpaceEqually(false);
  EXPECT_EQ(33, c->x());
  EXPECT_EQ(0, a->x());
  EXPECT_EQ(100, d->x());
  // Align Right: Lefts 10 and 40, widths 50 and 100 give 90 and 40.
  place(1, 10, 500, 50);
  place(2, 40, 600, 100);
  select({a, b});
  s.AlignSelection(TWorkSpace_Frm::AlignSide::Right);
  EXPECT_EQ(90, a->x());
  EXPECT_EQ(40, b->x());
  EXPECT_EQ(90, Find("Label1")->left);
  s.AlignSelection(TWorkSpace_Frm::AlignSide::Top);
  EXPECT_EQ(500, b->y());
  EXPECT_EQ(500, Find("Label2")->top);
  // Fewer than two: nothing.
  select({a});
  s.SpaceEqually(true);
  EXPECT_EQ(500, a->y());
}

TEST_F(SelectionTest, DeletingTakesContentsAndPartnersAndTheFileFollows) {
  TWorkSpace_Frm& s = Surface();
  Drop(&s, {10, 10}, "  Frame");                                 // 1
  Drop(Find("frame1")->DesignerControl, {20, 40}, "  Label");     // 2
  Drop(Find("frame1")->DesignerControl, {20, 100}, "  Data Table"); // 3
  Drop(&s, {600, 10}, "  ScrollBox");                            // 4
  QWidget* box = Find("graph_scroll4")->DesignerControl;
  Drop(box, {5, 5}, "  Time Based Graph");                       // 5
  Drop(box, {5, 5}, "  Depth Based Graph");                      // 6
  Drop(&s, {600, 600}, "  Label");                               // 7
  ASSERT_EQ(8u, main->Model.ScreenObjects.size());

  // A lone graph: its curve header goes, the scroll stays.
  QPointer<QWidget> header = Find("timeGraph4_5")->HeaderControl;
  s.DeleteControl(Find("timeGraph4_5")->DesignerControl);
  EXPECT_TRUE(header.isNull());
  EXPECT_EQ(1u, Find("graph_scroll4")->Children.size());
  EXPECT_EQ(-1, main->txtScreenObjects->findText(QStringLiteral("timeGraph4_5")));
  EXPECT_EQ(SavedLayout(), ShownLayout());

  // The current control that is also selected is deleted once.
  QWidget* label = Find("Label7")->DesignerControl;
  s.CurrentControlPtr = label;
  s.SelectedControlList.emplace_back(label);
  prompter.PushAnswer(platform::mbNo);
  s.DeleteMenuItemClick();
  EXPECT_TRUE(Find("Label7"));  // No changes nothing
  prompter.PushAnswer(platform::mbYes);
  s.DeleteMenuItemClick();
  EXPECT_FALSE(Find("Label7"));
  EXPECT_EQ(nullptr, s.CurrentControl());
  EXPECT_TRUE(s.SelectedControls().empty());

  // A frame goes with what it holds, a data table's grid included; the
  // grips that stood in it stay, hidden, on the surface.
  QPointer<QWidget> grid = Find("DataTable3")->DesignerControl;
  Press(Find("Label2")->DesignerControl, {1, 1});
  s.DeleteControl(Find("frame1")->DesignerControl);
  EXPECT_FALSE(Find("Label2"));
  EXPECT_FALSE(Find("DataTable3"));
  EXPECT_TRUE(grid.isNull());
  EXPECT_EQ(8u, s.Grips.size());
  for (TGrip* g : s.Grips) {
    EXPECT_EQ(&s, g->parentWidget());
    EXPECT_FALSE(g->isVisibleTo(&s));
  }

  // A graph scroll goes with its graphs and its header panel.
  QPointer<QWidget> panel = Find("graph_scroll4")->HeaderControl;
  s.DeleteControl(box);
  EXPECT_TRUE(panel.isNull());
  EXPECT_EQ(1u, main->Model.ScreenObjects.size());
  EXPECT_TRUE(main->Model.Screen()->Children.empty());
  EXPECT_EQ(1, main->txtScreenObjects->count());
  EXPECT_TRUE(s.Modified);
  EXPECT_TRUE(SavedLayout().empty());
}

} // namespace
