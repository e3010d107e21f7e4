/*
 * Drives the alarm-limit dialog and the message dialog through their own buttons, edits and key
 * events, then checks the state each is left in. The alarm cases need no worker: text goes in, OK
 * or Escape follows, and Cancelled, the result and the error marker are read back. The message
 * cases put a fake Submitter into the dialog; it records its arguments and returns a work
 * function, and btnOk->click() comes back only once the wait for that work is over. Message boxes
 * are collected by the fixture's prompter, so a test reads them as a list of texts.
 */
#include "platform/Prompter.h"
#include "support/TestEnv.h"
#include "viewer/dialogs/DialogParts.h"
#include "viewer/dialogs/FrmLoading.h"
#include "viewer/dialogs/FrmSendMessage.h"
#include "viewer/dialogs/FrmSetAlarm.h"
#include "viewer/threads/ThreadProtocol.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

class SmallDialogsTest : public MorwickTest {
protected:
  // A wait cancelled gives its worker up; the worker must end before the
  // process does, or the list of given-up workers drops it still running.
  void TearDown() override {
    // Has to come before the base teardown, so that given-up workers have already ended when the
    // rest of the environment goes.
    JoinAbandonedThreads();
    MorwickTest::TearDown();
  }
  // Declared before scoped, which holds its address: members are destroyed in reverse order, so
  // the prompter outlives its registration.
  platform::ScriptedPrompter prompter;
  platform::ScopedPrompter scoped{&prompter};
};

TEST_F(SmallDialogsTest, AlarmLimitTable) {
  struct Case {
    const char* min;
    const char* max;
    bool accepted;
    const char* hint;       // err1's hint when refused
    const char* focusBox;   // the box err1 stands beside
  };
  // Equal limits pass, as 0/0 and 5/5 show; only a minimum above the maximum is refused. With both
  // boxes empty the hint is about the minimum, so that box is checked first. A single blank counts
  // as empty.
  const Case cases[] = {
      {"0", "0", true, "", ""},
      {"5", "5", true, "", ""},
      {"4", "5", true, "", ""},
      {"-3", "-1", true, "", ""},
      {"6", "5", false, "Please add min value less than max value", "txtMaxValue"},
      {"", "5", false, "Please enter Min Value for Alarm", "txtMinValue"},
      {"", "", false, "Please enter Min Value for Alarm", "txtMinValue"},
      {"1", " ", false, "Please enter Max Value for Alarm", "txtMaxValue"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.min) + "/" + c.max);
    TFrm_SetAlarm dlg;
    dlg.show();
    // The text goes into the line edit inside the box, because an empty or blank entry cannot be
    // expressed as a number.
    dlg.txtMinValue->findChild<QLineEdit*>()->setText(QString::fromLatin1(c.min));
    dlg.txtMaxValue->findChild<QLineEdit*>()->setText(QString::fromLatin1(c.max));
    dlg.btnOk->click();
    EXPECT_EQ(dlg.Cancelled, !c.accepted);
    EXPECT_EQ(dlg.result() == QDialog::Accepted, c.accepted);
    EXPECT_EQ(dlg.err1->isVisible(), !c.accepted);
    if (!c.accepted) {
      EXPECT_EQ(dlg.err1->toolTip(), QString::fromLatin1(c.hint));
      QWidget* box = dlg.findChild<QWidget*>(QString::fromLatin1(c.focusBox));
      EXPECT_EQ(dlg.err1->y(), box->y());
      // QRect::right() is left + width - 1, so adding 1 gives the first pixel past the box and 3
      // is the gap. A box at x 10 with width 100 has right() 109 and puts err1 at 113.
      EXPECT_EQ(dlg.err1->x(), box->geometry().right() + 1 + 3);
    } else {
      EXPECT_FLOAT_EQ(dlg.MinValue(), QString::fromLatin1(c.min).toFloat());
    }
  }
}

TEST_F(SmallDialogsTest, AlarmTitleFollowsEditModeAndEscLeavesItCancelled) {
  TFrm_SetAlarm add;
  add.EditMode = false;
  add.SetLimits(0, 0);
  add.show();
  EXPECT_EQ(add.lblTitle->text(), QStringLiteral("Add Alarm Value"));
  TFrm_SetAlarm edit;
  edit.EditMode = true;
  edit.SetLimits(0, 50);
  edit.show();
  EXPECT_EQ(edit.lblTitle->text(), QStringLiteral("Edit Alarm Value"));
  // A valid pending edit (0 to 70) is in place when Escape comes, so Cancelled must be true
  // because of the key and not because of bad input.
  edit.txtMaxValue->findChild<QLineEdit*>()->setText(QStringLiteral("70"));
  {
      QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(&edit, &esc);
    }
  EXPECT_TRUE(edit.Cancelled);
  EXPECT_FALSE(edit.isVisible());
}

namespace {
// A submission that answers sent once go is set (at once by default), or
// once it is given up (or, so that a fault cannot hang the test, after
// 20 s).
MessageWorkFn Submission(bool sent, std::shared_ptr<std::atomic<bool>> go =
                                        std::make_shared<std::atomic<bool>>(true)) {
  // go is held by value through a shared_ptr, so the flag lives as long as a worker still polls
  // it, even after the test body has returned. 4000 turns of 5 ms make the 20 s limit. stop may be
  // null and is tested before it is read.
  return [sent, go](const std::atomic<bool>* stop) {
    for (int i = 0; i < 4000 && !*go && !(stop && *stop); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The answer is the same whichever condition ended the loop; a given-up submission also
    // returns sent.
    return sent;
  };
}
} // namespace

TEST_F(SmallDialogsTest, SendMessageStates) {
  QWidget mainWindow;
  mainWindow.show();
  struct Call {
    QString well, wellbore, stamp, text;
    bool mainDisabled;
  };
  std::vector<Call> calls;
  bool nextSent = false;
  TFrmSendMessage dlg;
  dlg.WellID = QStringLiteral("W1");
  dlg.WellboreID = QStringLiteral("B1");
  dlg.MainWindow = &mainWindow;
  // A fixed clock makes the expected stamp a constant, whatever the time zone or date of the
  // machine.
  dlg.UtcNow = [] { return int64_t(1591005600); };  // 2020-06-01 10:00:00 UTC
  dlg.Submitter = [&](const QString& w, const QString& b, const QString& s, const QString& t) {
    // Samples the main window at the moment of submission, which shows that it is disabled before
    // the work is made and not only during the wait.
    calls.push_back({w, b, s, t, !mainWindow.isEnabled()});
    return Submission(nextSent);
  };
  dlg.show();

  // Blanks and line breaks only: the marker, nothing sent.
  dlg.txtMsg->setPlainText(QStringLiteral("  \n\t \n"));
  dlg.btnOk->click();
  EXPECT_TRUE(dlg.err1->isVisible());
  EXPECT_EQ(dlg.err1->toolTip(), QStringLiteral("Please Enter Message to submit to Server"));
  EXPECT_TRUE(calls.empty());

  // Not confirmed: the box, the dialog stays with its text.
  dlg.txtMsg->setPlainText(QStringLiteral("  pump 2 down  "));
  dlg.btnOk->click();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(calls[0].mainDisabled);
  EXPECT_TRUE(mainWindow.isEnabled());
  EXPECT_EQ(prompter.MessageTexts(), QStringList{QStringLiteral("Message not Sent...")});
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_FALSE(dlg.SendingAnimation->isVisible());

  // Confirmed: closes; the text goes as typed with the UTC stamp.
  nextSent = true;
  // The text was kept after the refusal, so the same click sends it again; the Submitter reads
  // nextSent by reference and now answers true.
  dlg.btnOk->click();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].well, QStringLiteral("W1"));
  EXPECT_EQ(calls[1].wellbore, QStringLiteral("B1"));
  EXPECT_EQ(calls[1].stamp, QStringLiteral("2020-06-01 10:00:00"));
  EXPECT_EQ(calls[1].text, QStringLiteral("  pump 2 down  "));
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_TRUE(mainWindow.isEnabled());
}

TEST_F(SmallDialogsTest, SendMessageFailureToStartIsLoggedAndShown) {
  QWidget mainWindow;
  TFrmSendMessage dlg;
  dlg.MainWindow = &mainWindow;
  // Throws before there is any work function, so the dialog must undo its sending state without a
  // worker ever having run.
  dlg.Submitter = [](const QString&, const QString&, const QString&, const QString&)
      -> MessageWorkFn { throw std::runtime_error("no thread"); };
  dlg.show();
  dlg.txtMsg->setPlainText(QStringLiteral("hello"));
  dlg.btnOk->click();
  EXPECT_TRUE(mainWindow.isEnabled());
  EXPECT_EQ(ErrorLogBlocks(), 1);
  ASSERT_EQ(prompter.MessageTexts().size(), 1);
  EXPECT_TRUE(prompter.MessageTexts()[0].startsWith(QStringLiteral("Communication Error.")));
  EXPECT_TRUE(dlg.isVisible());
}

TEST_F(SmallDialogsTest, SendMessageWaitTakesNoInputAndCancelEndsIt) {
  QWidget mainWindow;
  mainWindow.show();
  auto go = std::make_shared<std::atomic<bool>>(false);  // not done until the test says
  int calls = 0;
  TFrmSendMessage dlg;
  dlg.MainWindow = &mainWindow;
  bool visibleDuringWait = false;
  // Declared empty here and filled after the Submitter, since each refers to the other's
  // surroundings; it must be assigned before btnOk->click(), when the Submitter hands a copy to
  // the timer.
  std::function<void()> presses;
  dlg.Submitter = [&](const QString&, const QString&, const QString&, const QString&) {
    ++calls;
    // The presses come once the wait for this submission runs.
    QTimer::singleShot(30, &dlg, presses);
    return Submission(false, go);
  };
  dlg.show();
  dlg.txtMsg->setPlainText(QStringLiteral("trip out"));
  presses = [&] {
    for (QWidget* w : {static_cast<QWidget*>(dlg.btnOk), static_cast<QWidget*>(dlg.txtMsg)}) {
      // Sent as real mouse events, so that they pass through event filters on their way to the
      // widget as a user's click would.
      const QPointF at = QPointF(w->rect().center());
      QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(w, &press);
      QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton,
                          Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(w, &release);
    }
    QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(dlg.txtMsg, &key);
    // Noted before Cancel is pressed; afterwards the dialog is expected to be closed.
    visibleDuringWait = dlg.isVisible();
    const QPointF at = QPointF(dlg.btnCancel->rect().center());
    QMouseEvent press(QEvent::MouseButtonPress, at, dlg.btnCancel->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dlg.btnCancel, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, dlg.btnCancel->mapToGlobal(at),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(dlg.btnCancel, &release);
    // Lets the worker finish shortly after Cancel. go is copied because this timer can fire after
    // presses has returned.
    QTimer::singleShot(30, [go] { *go = true; });
  };
  // Blocks in the dialog's wait while its events still run, which is what lets the timer deliver
  // the presses. The work answers false, so a missing "Message not Sent..." box shows that
  // Cancel's outcome won over the worker's.
  dlg.btnOk->click();
  EXPECT_TRUE(visibleDuringWait);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(dlg.txtMsg->toPlainText(), QStringLiteral("trip out"));
  // Cancel ended the wait: no "Message not Sent..." afterwards, the main
  // window is usable again and the dialog is closed.
  EXPECT_TRUE(prompter.MessageTexts().isEmpty());
  EXPECT_TRUE(mainWindow.isEnabled());
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
}
