#pragma once
// One request to the export service: the values of a list of curves over a
// depth or a time range, as CSV or LAS text, fetched off the user-interface
// thread. The export dialogs save the text; the screen window's history
// download fills its data tables from it.
//
//   auto job = std::make_unique<TExportFileThread>(session, true, well, wellbore,
//                                                  "<HKLA/>\n", false);
//   job->DateFrom = from; job->DateEnd = to; job->Interval = "10";
//   auto done = job->Done;               // the creator may keep the flag
//   auto* j = job.get();
//   auto thread = StartJob(std::move(job));
//   ... once *done: j->ReplyText, j->Status
//
// The creator sets the range fields before the thread starts and reads the
// result fields only after Done; the flag's store and load order them.
#include "viewer/threads/ServerClient.h"
#include "viewer/threads/Session.h"
#include "viewer/threads/ThreadProtocol.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class TExportFileThread : public TViewerJob {
public:
  TExportFileThread(Session& session, bool asCsv, const QString& wellId,
                    const QString& wellboreID, const QString& curvesText, bool byDepth);

  // Set by the constructor.
  const bool AsCsv;
  const bool ByDepth;
  const QString WellId;
  const QString WellboreID;
  // The curve list as the service expects it, built by the creator
  // ("<standard value/>" and a line feed per curve).
  const QString CurvesText;

  // Set by the creator before the thread starts. Times are UTC epoch
  // seconds; the request carries them as UTC texts and the zone offset
  // apart, so the service can give the rows in the user's time.
  int64_t DateFrom = 0;
  int64_t DateEnd = 0;
  QString DepthFrom;
  QString DepthEnd;
  QString Interval;
  // Seconds east of UTC sent as "@Time_Zone"; the session's offset unless
  // the creator sets another (the zone rules of the chosen moment).
  int TimeZoneOffset;
  // The export service; the session's endpoint unless the creator sets one.
  QString EndpointURL;
  // Stops a request in flight besides the thread's own stop (the screen
  // window's stop cell); may stay null.
  TFlagCell WindowStop;

  // Results, readable once Done is set. ReplyText is the body of a 200
  // reply without 0xFF bytes; empty for any other outcome, whose status
  // (401, 500, 90 not sent, 120 receive failed, 0 nothing sent) stays in
  // Status.
  QByteArray ReplyText;
  int Status = 0;
  // Set last, however the request ended. Shared so that it outlives the
  // thread object for a creator that keeps polling it.
  std::shared_ptr<std::atomic<bool>> Done = std::make_shared<std::atomic<bool>>(false);
  // Called on the thread once Done is set; set before the thread starts.
  std::function<void()> Notify;

  // The request text as it will be posted, the token filled in; empty when
  // the template is missing or empty.
  QString BuildRequest() const;
  void SendExportRequest();

protected:
  void Execute() override;
  void Ended() override;

private:
  bool Stopped() const;

  Session& m_session;
  SessionCredentials m_credentials;
};
