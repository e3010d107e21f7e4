// Cut, copy and paste on the surface, and the saved file after them.
#include "SelvaneFixture.h"

#include "editor/controls/DesignerWidgets.h"
#include "viewer/document/ScreenReader.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <gtest/gtest.h>

namespace {

using editor::ScreenObject;

// Starts the editor with a 1000 x 800 surface before each test, so that positions near an edge can
// be worked out. The tests drive copy, cut and paste through buttons, menu items or keys, then
// look at both the records in Model and their controls.
class PasteTest : public SelvaneTest {
protected:
  void SetUp() override {
    SelvaneTest::SetUp();
    Start();
    main->SetSurfaceSize(1000, 800);
  }
  // Chooses c by setting the surface's pointer, with no mouse press. Null leaves nothing chosen,
  // and a paste then goes to the bare surface.
  void Select(QWidget* c) {
    Surface().ClearSelection(true);
    Surface().CurrentControlPtr = c;
  }
  // The saved file, read as the viewer does, equals what the surface shows.
  void ExpectSavedAsShown() {
    const QString path = TempPath("pasted.xml");
    main->ScreenFileName = path;
    ASSERT_TRUE(main->btnSaveClick());
    viewer::ScreenObjectList read;
    HelperAppManager::ReadScreenXml(path, read);
    // The loop indexes both lists in step, so a difference in length has to stop here; that ends
    // this helper, not the calling test. Entry 0 is the screen itself, so the loop starts at 1.
    ASSERT_EQ(main->Model.ScreenObjects.size(), read.size());
    for (size_t i = 1; i < read.size(); ++i) {
      const ScreenObject& r = *main->Model.ScreenObjects[i];
      SCOPED_TRACE(r.Name);
      EXPECT_EQ(QString::fromStdString(r.Name), read[i]->Name);
      const QRect g = r.DesignerControl->geometry();
      EXPECT_EQ(g.x(), read[i]->left);
      if (r.type != editor::otTimeGraph && r.type != editor::otDepthGraph) {
        EXPECT_EQ(g.y(), read[i]->top);
      }
      EXPECT_EQ(g.size(), QSize(read[i]->width, read[i]->height));
    }
  }
};

// The offset belongs to what was last copied or cut: each paste of it goes ten further, and a new
// cut starts again at ten.
TEST_F(PasteTest, CutThenPasteTwiceStepsTenAndTwenty) {
  TWorkSpace_Frm& s = Surface();
  Drop(&s, {50, 100}, "  Label");   // Label1 at (51, 101)
  Drop(&s, {300, 400}, "  Label");  // Label2 at (301, 401)
  // Two pastes of a copy first, so that the paste offset has moved on
  // before the cut has to start it again.
  Select(Find("Label2")->DesignerControl);
  main->btnCopyClick();
  s.CurrentControlPtr = nullptr;
  main->btnPasteClick();
  main->btnPasteClick();
  ASSERT_EQ(5u, main->Model.ScreenObjects.size());
  // Label2 at (301, 401) plus two steps of ten: the offset stands at twenty when the cut comes.
  EXPECT_EQ(QPoint(321, 421), Find("Label4")->DesignerControl->pos());
  Select(Find("Label1")->DesignerControl);
  main->btnCutClick();
  EXPECT_FALSE(Find("Label1"));
  EXPECT_EQ(4, main->txtScreenObjects->count());
  EXPECT_EQ(nullptr, s.CurrentControl());
  main->btnPasteClick();
  main->btnPasteClick();
  ASSERT_EQ(6u, main->Model.ScreenObjects.size());
  // The screen and Labels 2 to 4 fill entries 0 to 3, so the two pastes are entries 4 and 5. Their
  // names go on from 5, as the cut does not free number 1.
  const ScreenObject& first = *main->Model.ScreenObjects[4];
  const ScreenObject& second = *main->Model.ScreenObjects[5];
  EXPECT_EQ("Label5", first.Name);
  EXPECT_EQ("Label6", second.Name);
  EXPECT_EQ(QPoint(61, 111), first.DesignerControl->pos());
  EXPECT_EQ(QPoint(71, 121), second.DesignerControl->pos());
  EXPECT_EQ(61, first.left);
  EXPECT_EQ(121, second.top);
  EXPECT_EQ(6, main->txtScreenObjects->count());
  EXPECT_TRUE(s.Modified);
  ExpectSavedAsShown();
}

// A file may give objects names whose numbers are no ids, two of them in a
// row: a paste passes over every such number, so the pasted object's id,
// Tag and name stay one.
TEST_F(PasteTest, APasteNeverTakesANameInUse) {
  const QString path = TempPath("names.xml");
  ASSERT_TRUE(testenv::WriteTextFile(path, R"(<screen screenName="Names">
<width>800</width><height>600</height>
<object id="1"><type>Label</type><Name>Label1</Name><width>60</width><height>20</height>
<top>100</top><left>50</left><text>a</text></object>
<object id="2"><type>Label</type><Name>Label5</Name><width>60</width><height>20</height>
<top>200</top><left>50</left><text>b</text></object>
<object id="4"><type>Label</type><Name>Label6</Name><width>60</width><height>20</height>
<top>300</top><left>50</left><text>c</text></object></screen>)"));
  // The window from SetUp has to go before Start makes another one, this time with the file to
  // open.
  main.reset();
  Start({path});
  TWorkSpace_Frm& s = Surface();
  // The counter follows the ids, not the names: ids 1, 2 and 4 give 5, although the name Label6 is
  // already there.
  ASSERT_EQ(5, s.NextObjectNumber);
  Select(Find("Label1")->DesignerControl);
  main->btnCopyClick();
  s.CurrentControlPtr = nullptr;
  for (int i = 0; i < 3; ++i)
    main->btnPasteClick();
  ASSERT_EQ(7u, main->Model.ScreenObjects.size());
  // 5 and 6 are taken by names: 7, then 8 and 9.
  const std::vector<std::string> names = {"Label7", "Label8", "Label9"};
  for (size_t i = 0; i < names.size(); ++i) {
    const ScreenObject& r = *main->Model.ScreenObjects[4 + i];
    SCOPED_TRACE(r.Name);
    EXPECT_EQ(names[i], r.Name);
    EXPECT_EQ(static_cast<int>(7 + i), r.id);
    EXPECT_EQ(r.id, designer::Tag(r.DesignerControl));
    EXPECT_EQ(QString::fromStdString(r.Name), r.DesignerControl->objectName());
  }
  EXPECT_EQ(10, s.NextObjectNumber);
  EXPECT_EQ(7, main->txtScreenObjects->count());
  EXPECT_EQ(6, main->txtScreenObjects->findText(QStringLiteral("Label9")));
  ExpectSavedAsShown();
}

TEST_F(PasteTest, AnObjectThatWouldLeaveItsContainerStepsBackInside) {
  TWorkSpace_Frm& s = Surface();
  Drop(&s, {980, 730}, "  Tank");  // 30 x 80 at (981, 731)
  Select(Find("Tank1")->DesignerControl);
  main->btnCopyClick();
  s.CurrentControlPtr = nullptr;
  main->btnPasteClick();
  ScreenObject* pasted = Find("Tank2");
  ASSERT_TRUE(pasted);
  // A step of ten forward would give (991, 741), where 30 x 80 reaches 1021 and 821 on a surface
  // of 1000 x 800. The step is taken backwards from the original instead, 981 - 10 and 731 - 10,
  // and not flush to the edges.
  EXPECT_EQ(QPoint(971, 721), pasted->DesignerControl->pos());  // both edges would pass
  ExpectSavedAsShown();
}

// Pastes a frame with its contents, then a label into a chosen frame, then a graph into a chosen
// scroll. Numbers run on through the whole test, so one more drop or paste shifts the names looked
// up after it.
TEST_F(PasteTest, AFrameWithALabelAndGraphsIntoAScroll) {
  TWorkSpace_Frm& s = Surface();
  Drop(&s, {10, 10}, "  Frame");                               // 1
  Drop(Find("frame1")->DesignerControl, {30, 60}, "  Label");  // 2
  Select(Find("frame1")->DesignerControl);
  main->btnCopyClick();
  s.CurrentControlPtr = nullptr;
  main->btnPasteClick();
  ScreenObject* frame = Find("frame3");
  ScreenObject* label = Find("Label4");
  ASSERT_TRUE(frame && label);
  // The frame itself takes the step of ten, from (11, 11). The label's position is relative to its
  // frame, so it stays as it was and gets no step of its own.
  EXPECT_EQ(QPoint(21, 21), frame->DesignerControl->pos());
  EXPECT_EQ(frame->DesignerControl, label->DesignerControl->parentWidget());
  EXPECT_EQ(QPoint(31, 61), label->DesignerControl->pos());  // kept inside the new frame
  // The parent widget and the record's Children are separate links, and a paste has to set both.
  ASSERT_EQ(1u, frame->Children.size());
  EXPECT_EQ(label, frame->Children[0]);
  // Numbers 1 to 4 are used, two dropped and two pasted: an object inside a pasted container takes
  // a number of its own.
  EXPECT_EQ(5, s.NextObjectNumber);
  // Pasting into the pasted frame links the new label into its Children.
  Select(Find("Label2")->DesignerControl);
  main->btnCopyClick();
  Select(frame->DesignerControl);
  main->btnPasteClick();
  EXPECT_EQ(2u, frame->Children.size());
  EXPECT_EQ(frame->DesignerControl, Find("Label5")->DesignerControl->parentWidget());

  // A time graph copied on its own goes into the selected graph scroll,
  // after the rightmost header there, and into its Children once.
  Drop(&s, {600, 100}, "  ScrollBox");  // 6
  ScreenObject* gs = Find("graph_scroll6");
  Drop(gs->DesignerControl, {5, 5}, "  Time Based Graph");  // 7
  // A graph's name holds the number of its scroll and then its own, so the copy in the same scroll
  // becomes timeGraph6_8.
  Select(Find("timeGraph6_7")->DesignerControl);
  main->btnCopyClick();
  Select(gs->DesignerControl);
  main->btnPasteClick();
  ScreenObject* copy = Find("timeGraph6_8");
  ASSERT_TRUE(copy);
  EXPECT_EQ(2u, gs->Children.size());
  EXPECT_EQ(Find("timeGraph6_7")->HeaderControl->x() + Find("timeGraph6_7")->HeaderControl->width(),
            copy->HeaderControl->x());
  EXPECT_EQ(copy->HeaderControl->x(), copy->DesignerControl->x());
  ExpectSavedAsShown();
}

} // namespace

namespace {

// A graph can go into a graph scroll but not into a frame or onto the bare surface. With a frame
// it is the other way round. A null current stands for the bare surface.
TEST_F(PasteTest, ThePopupOffersPasteWhereTheClipboardsObjectsCanGo) {
  TWorkSpace_Frm& s = Surface();
  Drop(&s, {600, 100}, "  ScrollBox");                                     // 1
  Drop(Find("graph_scroll1")->DesignerControl, {5, 5}, "  Time Based Graph");  // 2
  Drop(&s, {10, 10}, "  Frame");                                           // 3
  Select(Find("timeGraph1_2")->DesignerControl);
  main->btnCopyClick();
  struct Case {
    QWidget* current;
    bool paste;
  } graphs[] = {{Find("graph_scroll1")->DesignerControl, true},
                {Find("frame3")->DesignerControl, false},
                {nullptr, false}};
  for (const auto& c : graphs) {
    Select(c.current);
    // The popup handler works out the enabled state from the choice and the clipboard, so it has
    // to run again after each Select.
    s.Edit_MenuPopup();
    EXPECT_EQ(c.paste, s.PasteMenuItem->isEnabled());
    EXPECT_EQ(c.paste, main->btnPaste->isEnabled());
  }
  Select(Find("frame3")->DesignerControl);
  main->btnCopyClick();
  const Case objects[] = {{Find("graph_scroll1")->DesignerControl, false},
                          {Find("frame3")->DesignerControl, true},
                          {nullptr, true}};
  for (const auto& c : objects) {
    Select(c.current);
    s.Edit_MenuPopup();
    EXPECT_EQ(c.paste, s.PasteMenuItem->isEnabled());
  }
  // A click on the bare surface with foreign text on the clipboard
  // disables the Paste button.
  main->SystemClipboard->SetText(QStringLiteral("not objects"));
  Press(&s, {900, 700});
  Release(&s, {900, 700});
  EXPECT_FALSE(main->btnPaste->isEnabled());
  EXPECT_FALSE(s.DeleteMenuItem->isEnabled());
}



// With no header in the scroll to stand after, the pasted column starts at 0. The drops use
// numbers 1 to 5, so the pastes get 6 and 7, behind the number of the scroll they go into and not
// of the one they came from.
TEST_F(PasteTest, GraphsAndColumnsPastedIntoAnEmptyScrollLandAtItsLeft) {
  TWorkSpace_Frm& s = Surface();
  Drop(&s, {10, 100}, "  ScrollBox");                                         // 1
  Drop(Find("graph_scroll1")->DesignerControl, {5, 5}, "  Time Based Graph");  // 2
  Drop(Find("graph_scroll1")->DesignerControl, {5, 5}, "  Lithology");         // 3
  Drop(&s, {10, 500}, "  ScrollBox");                                         // 4
  Drop(&s, {500, 500}, "  ScrollBox");                                        // 5
  const std::tuple<const char*, const char*, const char*> table[] = {
      {"timeGraph1_2", "graph_scroll4", "timeGraph4_6"},
      {"Lithology1_3", "graph_scroll5", "Lithology5_7"},
  };
  for (const auto& [copied, into, pasted] : table) {
    SCOPED_TRACE(pasted);
    Select(Find(copied)->DesignerControl);
    main->btnCopyClick();
    Select(Find(into)->DesignerControl);
    main->btnPasteClick();
    ScreenObject* rec = Find(pasted);
    ASSERT_TRUE(rec);
    EXPECT_EQ(0, rec->HeaderControl->x());
    EXPECT_EQ(0, rec->DesignerControl->x());
    EXPECT_EQ(0, rec->left);  // what the file stores
  }
}

TEST_F(PasteTest, DeleteThenCopyKeepsTheClipboard) {
  TWorkSpace_Frm& s = Surface();
  Drop(&s, {50, 100}, "  Label");   // 1
  Drop(&s, {300, 100}, "  Label");  // 2
  QWidget* first = Find("Label1")->DesignerControl;
  // The right press both chooses the label and enables the menu items; setting the pointer alone
  // would leave Copy as it was.
  Press(first, {2, 2}, Qt::RightButton);
  s.CopyMenuItem->trigger();
  const QString copied = main->SystemClipboard->Text();
  ASSERT_TRUE(copied.contains(QStringLiteral("<Name>Label1</Name>")));
  Press(Find("Label2")->DesignerControl, {2, 2}, Qt::RightButton);
  // The answer is queued first, because the delete asks its question while trigger is still
  // running.
  prompter.PushAnswer(platform::mbYes);
  s.DeleteMenuItem->trigger();
  ASSERT_FALSE(Find("Label2"));
  EXPECT_FALSE(s.CopyMenuItem->isEnabled());
  EXPECT_FALSE(s.CutMenuItem->isEnabled());
  EXPECT_FALSE(s.DeleteMenuItem->isEnabled());
  EXPECT_TRUE(s.PasteMenuItem->isEnabled());  // the clipboard holds objects
  // A disabled QAction ignores trigger, so neither call may change the clipboard or take Label1
  // away.
  s.CopyMenuItem->trigger();
  s.CutMenuItem->trigger();
  EXPECT_EQ(copied, main->SystemClipboard->Text());
  EXPECT_TRUE(Find("Label1"));
}

// Sends Ctrl with a key straight to the surface, so no window focus is needed. sendEvent returns
// after the key is handled, and the result can be checked on the next line.
class ShortcutTest : public PasteTest {
protected:
  void Key(int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
    QCoreApplication::sendEvent(&Surface(), &press);
  }
};

TEST_F(ShortcutTest, CtrlCXAndVDoWhatTheEditMenuOffers) {
  TWorkSpace_Frm& s = Surface();
  Drop(&s, {50, 100}, "  Label");
  // Nothing chosen: Ctrl+C copies nothing.
  s.CurrentControlPtr = nullptr;
  // The clipboard is emptied first, so that text found after the key could come only from a copy.
  main->SystemClipboard->SetText(QString());
  Key(Qt::Key_C);
  EXPECT_TRUE(main->SystemClipboard->Text().isEmpty());
  // A click on the label chooses it.
  QWidget* label = Find("Label1")->DesignerControl;
  Press(label, {2, 2});
  Release(label, {2, 2});
  ASSERT_EQ(label, s.CurrentControl());
  Key(Qt::Key_C);
  EXPECT_TRUE(main->SystemClipboard->Text().startsWith(QStringLiteral("<CutCopy")));
  Key(Qt::Key_X);
  EXPECT_FALSE(Find("Label1"));
  ASSERT_EQ(1u, main->Model.ScreenObjects.size());
  // Paste onto the empty surface: the menu's own check decides.
  Key(Qt::Key_V);
  ASSERT_EQ(2u, main->Model.ScreenObjects.size());
  EXPECT_EQ(editor::otLabel, main->Model.ScreenObjects[1]->type);
  // Text that is no copied object pastes nothing.
  main->SystemClipboard->SetText(QStringLiteral("plain words"));
  s.CurrentControlPtr = nullptr;
  Key(Qt::Key_V);
  EXPECT_EQ(2u, main->Model.ScreenObjects.size());
}

} // namespace
