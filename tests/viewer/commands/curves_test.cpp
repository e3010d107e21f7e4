// Curve editing from the graph menu and the curve header, and the alarm
// switch and limits of value controls, with scripted dialog answers.
#include "CommandsRig.h"

#include "controls/CurveHeader.h"
#include "controls/DepthTrack.h"
#include "controls/TimeTrack.h"

#include <QMouseEvent>

namespace {
class CurvesTest : public CommandsTest {
protected:
  TGraphicControl2* Time() { return Control<TGraphicControl2>("timeGraph20_21"); }
  TGraphicControl3* Depth() { return Control<TGraphicControl3>("depthGraph20_22"); }
  // Makes w the target of the menu commands, then hides the popup. Later Clicks keep acting on
  // this target until another mouse-down changes it.
  void OpenOn(QWidget* w) {
    window->GraphMouseDown(w, Qt::RightButton, QPoint());
    CloseMenus();
  }
};
} // namespace

// Runs the same command twice, first cancelled and then confirmed, and compares three places that
// hold the curve data: the record, the header lines and the track.
TEST_F(CurvesTest, OkPushesTheEditedCurvesIntoHeaderAndTrackCancelChangesNothing) {
  Build();
  TGraphicControl2* t = Time();
  viewer::ScreenObject* g = Record("time");
  ASSERT_TRUE(t && g);
  auto* header = qobject_cast<TGraphicControl1*>(g->HeaderControl);
  ASSERT_TRUE(header);

  // Cancel: the dialog may have changed its copy; nothing of it stays.
  commands.curveAnswers.push_back({false, [](std::vector<viewer::CurveObj>& c) {
                                     // Edits the copy although the answer is Cancel; a command
                                     // that passed the record's own curves would fail the title
                                     // checks below.
                                     c[0].CurveTitle = "Changed";
                                   }});
  OpenOn(t);
  Click("EditCurves_MenuItem");
  // ASSERT, because the next line indexes the first call.
  ASSERT_EQ(commands.curveCalls.size(), 1u);
  EXPECT_EQ(commands.curveCalls[0].curves.size(), 2u);
  EXPECT_EQ(g->Curves[0].CurveTitle, "Hook load");
  EXPECT_EQ(header->Lines[0]->HeaderText, "Hook load [ u ]");
  // The track numbers its curves from 1, so FindCurve(1) matches Curves[0] and FindCurve(2)
  // matches Curves[1].
  EXPECT_EQ(t->FindCurve(1)->CurveTitle, "Hook load");

  // OK on a logarithmic graph: the record, the header lines and the
  // track's curves take the edit; the scale range is the first curve's.
  g->logarithmic = true;
  // The two curves get clearly different ranges, 1 to 1000 and 5 to 7, so the checks can tell
  // which one sets the logarithmic scale.
  commands.curveAnswers.push_back({true, [](std::vector<viewer::CurveObj>& c) {
                                     c[0].CurveTitle = "Hook";
                                     c[0].min = 1;
                                     c[0].max = 1000;
                                     c[0].Color = 0x00FF00;
                                     c[1].min = 5;
                                     c[1].max = 7;
                                     c[1].LineThickness = 3;
                                   }});
  // No new mouse-down is needed: the time graph is still the menu's target.
  Click("EditCurves_MenuItem");
  ASSERT_EQ(commands.curveCalls.size(), 2u);
  EXPECT_TRUE(commands.curveCalls[1].logarithmic);
  EXPECT_EQ(g->Curves[0].CurveTitle, "Hook");
  EXPECT_EQ(header->Lines[0]->HeaderText, "Hook [ u ]");
  EXPECT_EQ(header->Lines[0]->Color, 0x00FF00);
  EXPECT_EQ(header->Lines[1]->LineThickness, 3);
  EXPECT_EQ(t->FindCurve(1)->CurveTitle, "Hook");
  EXPECT_EQ(t->FindCurve(1)->Color, 0x00FF00);
  // The second curve keeps its own maximum of 7, although the logarithmic scale does not use it.
  EXPECT_EQ(t->FindCurve(2)->max, 7.0f);
  EXPECT_TRUE(t->Logarithmic());
  // 1 and 1000 come from the first curve; 5 and 7 here would mean that the second one had set the
  // scale.
  EXPECT_EQ(t->LogMinInt(), 1);
  EXPECT_EQ(t->LogMaxInt(), 1000);
  EXPECT_TRUE(t->RebuildCurveScale());
}

// The double click needs no menu target: the header finds its own graph, here the depth graph.
TEST_F(CurvesTest, TheHeaderDoubleClickEditsItsGraphAndAGraphWithoutCurvesOpensNothing) {
  Build();
  viewer::ScreenObject* g = Record("depth");
  auto* header = qobject_cast<TGraphicControl1*>(g->HeaderControl);
  ASSERT_TRUE(header);
  commands.curveAnswers.push_back({true, [](std::vector<viewer::CurveObj>& c) {
                                     c[1].CurveTitle = "Weight";
                                   }});
  QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
  // sendEvent returns after the header has handled the event, so the result can be checked at once
  // and the event may live on the stack.
  QCoreApplication::sendEvent(header, &dbl);
  ASSERT_EQ(commands.curveCalls.size(), 1u);
  EXPECT_EQ(Depth()->FindCurve(2)->CurveTitle, "Weight");
  EXPECT_EQ(header->Lines[1]->HeaderText, "Weight [ u ]");

  // Both ways in are tried without curves. The scripted dialog records a call even with no answer
  // queued, so a count still at 1 shows that neither way opened it.
  g->Curves.clear();
  QCoreApplication::sendEvent(header, &dbl);
  OpenOn(Depth());
  Click("EditCurves_MenuItem");
  EXPECT_EQ(commands.curveCalls.size(), 1u);
}

TEST_F(CurvesTest, AlarmSwitchAndLimitsChangeOnlyTheirOwnRecord) {
  Build();
  // One record is off with limits 0 and 0, the other on with limits 0 and 5, so a change that
  // lands on the wrong record shows.
  window->AlarmList = {{"WOBA", 0, 0, false}, {"SPPA", 0, 5, true}};
  QWidget* vb = Control("ValueBox3");  // WOBA
  window->ValueControlMouseDown(vb, Qt::RightButton, QPoint());
  Click("AlarmOn_MenuItem");
  EXPECT_TRUE(window->AlarmList[0].on);
  // SPPA was on from the start; this shows that switching WOBA did not turn it off.
  EXPECT_TRUE(window->AlarmList[1].on);

  // Limits 0 and 0: the dialog adds; OK stores them, the switch stays.
  commands.alarmAnswers.push_back({true, 10, 90});
  window->ValueControlMouseDown(vb, Qt::RightButton, QPoint());
  Click("Setalarm_MenuItem");
  ASSERT_EQ(commands.alarmCalls.size(), 1u);
  EXPECT_FALSE(commands.alarmCalls[0].editMode);
  EXPECT_EQ(window->AlarmList[0].min, 10.0f);
  EXPECT_EQ(window->AlarmList[0].max, 90.0f);
  EXPECT_TRUE(window->AlarmList[0].on);
  // Still WOBA: the last mouse-down was on its value box.
  Click("AlarmOff_MenuItem");
  EXPECT_FALSE(window->AlarmList[0].on);

  // Limits 0 and 5: the dialog edits; not confirmed, nothing changes.
  commands.alarmAnswers.push_back({false, 1, 2});
  window->ValueControlMouseDown(Control("AnalogGuage7"), Qt::RightButton, QPoint());  // SPPA
  Click("Setalarm_MenuItem");
  ASSERT_EQ(commands.alarmCalls.size(), 2u);
  // One limit other than zero is enough for edit mode: min is 0 here and only max is set.
  EXPECT_TRUE(commands.alarmCalls[1].editMode);
  EXPECT_EQ(commands.alarmCalls[1].max, 5.0f);
  // The refused answer held 1 and 2, so either value here would mean that it was stored.
  EXPECT_EQ(window->AlarmList[1].min, 0.0f);
  EXPECT_EQ(window->AlarmList[1].max, 5.0f);
  // Confirmed: the new limits land on SPPA's record, WOBA's stay.
  commands.alarmAnswers.push_back({true, 1, 2});
  window->ValueControlMouseDown(Control("AnalogGuage7"), Qt::RightButton, QPoint());
  Click("Setalarm_MenuItem");
  ASSERT_EQ(commands.alarmCalls.size(), 3u);
  EXPECT_TRUE(commands.alarmCalls[2].editMode);
  EXPECT_EQ(window->AlarmList[1].min, 1.0f);
  EXPECT_EQ(window->AlarmList[1].max, 2.0f);
  EXPECT_TRUE(window->AlarmList[1].on);
  EXPECT_EQ(window->AlarmList[0].min, 10.0f);
  EXPECT_EQ(window->AlarmList[0].max, 90.0f);

  // A value without an alarm record: no switch, no dialog.
  window->AlarmList.erase(window->AlarmList.begin());
  window->ValueControlMouseDown(vb, Qt::RightButton, QPoint());
  Click("AlarmOn_MenuItem");
  Click("Setalarm_MenuItem");
  // Still the three earlier calls: a fourth would have been recorded even without a queued answer.
  EXPECT_EQ(commands.alarmCalls.size(), 3u);
  ASSERT_EQ(window->AlarmList.size(), 1u);
  EXPECT_EQ(window->AlarmList[0].name, "SPPA");
}
