#pragma once
// The send-message dialog: a free text submitted to the server as a message
// of one well and wellbore.
//
// Caller: set WellID, WellboreID, Submitter (gives the work that sends one
// message, which the dialog runs on a worker of its own) and, optionally,
// MainWindow (kept disabled while a message is on its way); exec().
#include "viewer/threads/ThreadProtocol.h"

#include <QDialog>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class TBusyAnimation;
class TErrorMarker;

// The work of one message submission, run on a worker: true when the
// server took the message. The worker's stop is set once the dialog gives
// the message up.
using MessageWorkFn = TAnswerJob<bool>::Work;
// Gives the submission of (well uid, wellbore uid, UTC time stamp
// "YYYY-MM-DD hh:mm:ss", text as typed).
using MessageSubmitterFn = std::function<MessageWorkFn(
    const QString& wellId, const QString& wellboreId, const QString& utcStamp, const QString& text)>;

class TFrmSendMessage : public QDialog {
  Q_OBJECT
public:
  explicit TFrmSendMessage(QWidget* owner = nullptr);

  QString WellID;
  QString WellboreID;
  MessageSubmitterFn Submitter;
  QPointer<QWidget> MainWindow;
  // The clock of the time stamp (UTC epoch seconds); tests fix it.
  std::function<int64_t()> UtcNow;

  void btnOkClick();
  void btnCancelClick();
  // Esc and Cancel while a message is on its way end the wait and close the
  // dialog; nothing is offered afterwards.
  void reject() override;

  QLabel* lblMsg;
  QPlainTextEdit* txtMsg;
  TErrorMarker* err1;
  TBusyAnimation* SendingAnimation;
  QPushButton* btnOk;
  QPushButton* btnCancel;

private:
  void EndSending();
  bool m_sending = false;
  bool m_cancelled = false;
};

extern TFrmSendMessage* FrmSendMessage;
