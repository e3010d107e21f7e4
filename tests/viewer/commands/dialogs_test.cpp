// Curve editing and alarm limits through the main window's own dialogs,
// answered as a user would: cells typed, OK or Esc.
#include "CommandsRig.h"

#include "controls/TimeTrack.h"
#include "viewer/dialogs/FrmEditCurves.h"
#include "viewer/dialogs/FrmSetAlarm.h"
#include "viewer/mainwindow/ScreenCommandHost.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {
// Swaps the scripted dialogs for the real forms and inherits the rest of the host. The forms do
// not go through Curves or Alarm, so curveCalls and alarmCalls stay empty here.
class FormCommands : public TestCommands {
public:
  std::unique_ptr<screen::CurveEditDialog> MakeCurveDialog(QWidget* owner) const override {
    return MakeFormCurveDialog(owner, {});
  }
  std::unique_ptr<screen::AlarmLimitDialog> MakeAlarmDialog(QWidget* owner) const override {
    return MakeFormAlarmDialog(owner);
  }
};

class DialogsTest : public CommandsTest {
protected:
  void SetUp() override {
    CommandsTest::SetUp();
    // Replaces the host that the base class has just set, so it must come after the base SetUp.
    // The base TearDown clears whichever host is installed.
    screen::SetCommandHost(&forms);
  }
  // Runs answer on the modal dialog of type T once it is up.
  template <class T> void WhenShown(std::function<void(T*)> answer) {
    // Must be set up before the Click, which does not return until the modal dialog closes; the
    // timer fires inside the dialog's own event loop. It is stopped before the answer runs so that
    // the answer is given once.
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
      if (auto* d = qobject_cast<T*>(QApplication::activeModalWidget())) {
        poll->stop();
        poll->deleteLater();
        answer(d);
      }
    });
    poll->start();
  }
  FormCommands forms;
};
} // namespace

TEST_F(DialogsTest, TheCurveDialogsOkAppliesItsGridAndEscKeepsTheCurves) {
  Build();
  auto* t = Control<TGraphicControl2>("timeGraph20_21");
  window->GraphMouseDown(t, Qt::RightButton, QPoint());
  CloseMenus();
  WhenShown<TfrmEdit_Curves>([](TfrmEdit_Curves* d) {
    d->SetCellText(0, TfrmEdit_Curves::TitleCol, "Esc pressed");
    d->reject();
  });
  Click("EditCurves_MenuItem");
  EXPECT_EQ(Record("time")->Curves[0].CurveTitle, "Hook load");

  WhenShown<TfrmEdit_Curves>([](TfrmEdit_Curves* d) {
    d->SetCellText(0, TfrmEdit_Curves::TitleCol, "Hook");
    d->btnOk->click();
    if (d->isVisible())  // the grid was refused: the test fails below
      d->reject();
  });
  Click("EditCurves_MenuItem");
  EXPECT_EQ(Record("time")->Curves[0].CurveTitle, "Hook");
  EXPECT_EQ(t->FindCurve(1)->CurveTitle, "Hook");
}

TEST_F(DialogsTest, TheAlarmDialogStoresItsLimitsOnOk) {
  Build();
  window->AlarmList = {{"WOBA", 0, 0, false}};
  window->ValueControlMouseDown(Control("ValueBox3"), Qt::RightButton, QPoint());
  CloseMenus();
  QString title;
  // Capturing title by reference is safe because the Click below returns after the dialog has
  // closed, while title is still in scope.
  WhenShown<TFrm_SetAlarm>([&](TFrm_SetAlarm* d) {
    title = d->lblTitle->text();
    d->txtMinValue->setValue(2.5);
    d->txtMaxValue->setValue(40);
    d->btnOk->click();
    // If OK left the dialog up, the Click would not return; rejecting lets the test go on and fail
    // at the limit checks.
    if (d->isVisible())
      d->reject();
  });
  Click("Setalarm_MenuItem");
  // 2.5 and 40 are exact as floats, so the spin box's doubles can be compared without a tolerance.
  EXPECT_EQ(window->AlarmList[0].min, 2.5f);
  EXPECT_EQ(window->AlarmList[0].max, 40.0f);
  EXPECT_FALSE(window->AlarmList[0].on);
  EXPECT_EQ(title, "Add Alarm Value");
}
