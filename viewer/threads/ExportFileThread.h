#pragma once
// One request to the export service: the values of a list of curves over a
// depth or a time range, as CSV or LAS text, fetched off the user-interface
// thread. The export dialogs save the text; the screen window's history
// download fills its data tables from it.
//
//   TExportParams p;
//   p.AsCsv = true; p.WellId = well; p.WellboreID = wellbore;
//   p.CurvesText = "<HKLA/>\n"; p.DateFrom = from; p.DateEnd = to; p.Interval = "10";
//   p.TimeZoneOffset = offset;
//   TPendingAnswer<TExportAnswer> pending("TExportFileThread", ExportWork(session, p));
//   ... once pending.Finished(): pending.Take() -> ReplyText, Status
#include "viewer/threads/ServerClient.h"
#include "viewer/threads/Session.h"
#include "viewer/threads/ThreadProtocol.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

// What one export asks of the service.
struct TExportParams {
  bool AsCsv = true;
  bool ByDepth = false;
  QString WellId;
  QString WellboreID;
  // The curve list as the service expects it, built by the creator
  // ("<standard value/>" and a line feed per curve).
  QString CurvesText;
  // Times are UTC epoch seconds; the request carries them as UTC texts and
  // the zone offset apart, so the service can give the rows in the user's
  // time.
  int64_t DateFrom = 0;
  int64_t DateEnd = 0;
  QString DepthFrom;
  QString DepthEnd;
  QString Interval;
  // Seconds east of UTC sent as "@Time_Zone" (the zone rules of the chosen
  // moment).
  int TimeZoneOffset = 0;
  // The export service; empty: the session's endpoint.
  QString EndpointURL;
  // Stamped (HttpNowMs) by every read of the export's socket; may be null.
  std::shared_ptr<std::atomic<int64_t>> BytesSeen;
};

// What came back. ReplyText is the body of a 200 reply without 0xFF
// bytes; empty for any other outcome, whose status (401, 500, 90 not sent,
// 120 receive failed, 0 nothing sent) stays in Status.
struct TExportAnswer {
  QByteArray ReplyText;
  int Status = 0;
};

// The request text as it will be posted, the token filled in; empty when
// the template is missing or empty.
QString BuildExportRequest(const TServerClient& client, const TExportParams& p);
// One exchange with the export service (client: the session's, with the
// credentials of the moment the export was asked). stop and windowStop
// (either may be null) cut it short; nothing is posted once either is set.
TExportAnswer SendExport(const TServerClient& client, const TExportParams& p,
                         const std::atomic<bool>* stop, const platform::TWakeFlag* windowStop = nullptr);
// The work of one export for a TPendingAnswer<TExportAnswer>: the session's
// credentials (and its endpoint, unless p names one) as they are now;
// windowStop (may be null) stops it besides the worker's own stop. A worker
// given up still reads the session: its server client shares it until the
// worker ends.
TAnswerJob<TExportAnswer>::Work ExportWork(Session& session, TExportParams p,
                                           TFlagCell windowStop = {});
