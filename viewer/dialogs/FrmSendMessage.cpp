/*
 * Shows a text box whose contents a worker sends to the server while the dialog still handles its
 * own Cancel. The OK handler checks the text, locks the main window, asks Submitter for the work
 * and waits in WaitModal until the answer is in or m_cancelled is set. Cancel and Esc both go
 * through reject(), which during a send only raises that flag. A sent message closes the dialog; a
 * refusal or an exception leaves it open with the text in place.
 */
#include "viewer/dialogs/FrmSendMessage.h"

#include "common/ErrorLog.h"
#include "platform/Prompter.h"
#include "platform/TimeUtil.h"
#include "viewer/dialogs/DialogParts.h"
#include "viewer/dialogs/FrmLoading.h"
#include "viewer/dialogs/HelperAppManager.h"
#include "viewer/threads/ThreadProtocol.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <exception>

TFrmSendMessage* FrmSendMessage = nullptr;

TFrmSendMessage::TFrmSendMessage(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("FrmSendMessage"));
  setWindowTitle(QStringLiteral("Submit Message "));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(462, 215);
  UtcNow = [] { return platform::UtcNow(); };

  lblMsg = new QLabel(QStringLiteral("Enter Message to Submit to Server: "), this);
  lblMsg->setGeometry(8, 6, 400, 16);
  txtMsg = new QPlainTextEdit(this);
  txtMsg->setObjectName(QStringLiteral("txtMsg"));
  txtMsg->setGeometry(8, 24, 433, 148);
  txtMsg->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  txtMsg->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  txtMsg->setLineWrapMode(QPlainTextEdit::NoWrap);
  err1 = new TErrorMarker(this);

  auto* bottom = new QFrame(this);
  bottom->setGeometry(0, 176, 462, 39);
  SendingAnimation = new TBusyAnimation(bottom);
  SendingAnimation->setGeometry(8, 3, 32, 32);
  SendingAnimation->hide();
  btnOk = new QPushButton(QStringLiteral("OK"), bottom);
  btnOk->setDefault(true);
  btnOk->setGeometry(286, 7, 75, 25);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), bottom);
  btnCancel->setGeometry(366, 7, 75, 25);

  connect(btnOk, &QPushButton::clicked, this, &TFrmSendMessage::btnOkClick);
  connect(btnCancel, &QPushButton::clicked, this, &TFrmSendMessage::btnCancelClick);
}

// Undoes the sending state set up by btnOkClick. Qt stacks override cursors, so this must run once
// for each setOverrideCursor when the dialog still exists.
void TFrmSendMessage::EndSending() {
  m_sending = false;
  if (MainWindow)
    MainWindow->setEnabled(true);
  SendingAnimation->Stop();
  SendingAnimation->hide();
  btnOk->setEnabled(true);
  QApplication::restoreOverrideCursor();
}

void TFrmSendMessage::btnOkClick() {
  err1->hide();
  const QString text = txtMsg->toPlainText();
  // Trimming serves this check only: a text of blanks and line breaks is refused, while " hi "
  // goes out with its blanks.
  if (TrimBlanksAndControls(text).isEmpty()) {
    err1->ShowAt(txtMsg, QStringLiteral("Please Enter Message to submit to Server"));
    return;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  bool sent = false;
  try {
    QCoreApplication::processEvents();
    if (MainWindow) {
      MainWindow->setEnabled(false);
      // The dialog is a window of the main window's: it stays usable for its
      // Cancel (the wait takes no other input).
      setEnabled(true);
    }
    btnOk->setEnabled(false);  // one message at a time
    m_sending = true;
    SendingAnimation->show();
    SendingAnimation->Start();
    QCoreApplication::processEvents();
    const QString stamp = platform::QFormatUtc(UtcNow(), "%Y-%m-%d %H:%M:%S");
    // A missing submitter or empty work is thrown so that it leaves the same way as a failed send:
    // logged, state undone, error shown.
    if (!Submitter)
      throw std::runtime_error("No message submitter");
    MessageWorkFn work = Submitter(WellID, WellboreID, stamp, text);
    if (!work)
      throw std::runtime_error("The message submission did not start");
    // Given up (abandoned, never waited for) when the wait ends otherwise
    // than by its answer.
    TPendingAnswer<bool> pending("FrmSendMessage", std::move(work));
    m_cancelled = false;
    // Copied because the member dies with the dialog, and the main window must be enabled again
    // even then.
    const QPointer<QWidget> mainWindow = MainWindow;
    if (!WaitModal(this, [&] { return m_cancelled || pending.Finished(); }, 20, btnCancel)) {
      // The dialog went with its owner.
      if (mainWindow)
        mainWindow->setEnabled(true);
      // EndSending cannot be used here, as it touches members of the destroyed dialog; the cursor
      // belongs to the application and still has to be restored.
      QApplication::restoreOverrideCursor();
      return;
    }
    if (m_cancelled) {
      EndSending();
      QDialog::reject();
      return;
    }
    // An answer without a value counts as not sent.
    sent = pending.Take().value_or(false);
  } catch (const std::exception& e) {
    LogException("FrmSendMessage", "btnOkClick", e);
    EndSending();
    HelperAppManager::ShowCommunicationError();
    return;
  }
  EndSending();
  if (sent) {
    accept();
    return;
  }
  platform::GetPrompter().Message(this, QString(), QStringLiteral("Message not Sent..."),
                                  platform::MsgIcon::None, platform::mbOK);
}

void TFrmSendMessage::btnCancelClick() { reject(); }

// Closing during a send would end the dialog while btnOkClick is still waiting on the stack, so
// only the flag is raised and btnOkClick closes the dialog after EndSending.
void TFrmSendMessage::reject() {
  if (m_sending)
    m_cancelled = true;
  else
    QDialog::reject();
}
