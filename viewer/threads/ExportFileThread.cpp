#include "viewer/threads/ExportFileThread.h"

#include "platform/TimeUtil.h"
#include "viewer/document/RequestTemplate.h"

#include <exception>

TExportFileThread::TExportFileThread(Session& session, bool asCsv, const QString& wellId,
                                     const QString& wellboreID, const QString& curvesText,
                                     bool byDepth)
    : TViewerJob("TExportFileThread"), AsCsv(asCsv), ByDepth(byDepth), WellId(wellId),
      WellboreID(wellboreID), CurvesText(curvesText),
      TimeZoneOffset(session.TimeZoneOffset.load()), EndpointURL(session.ExportEndpointURL()),
      m_session(session), m_credentials(session.Credentials()) {}

bool TExportFileThread::Stopped() const {
  return Terminated() || (WindowStop && WindowStop->load());
}

QString TExportFileThread::BuildRequest() const {
  using reqtpl::Fragment;
  using reqtpl::Text;
  // The client reads the template from the session's folder; the endpoint
  // only matters when posting.
  TServerClient client(m_session, m_credentials);
  std::vector<reqtpl::Placeholder> range;
  if (ByDepth) {
    range = {Text("@Depth_From", DepthFrom), Text("@Depth_End", DepthEnd)};
  } else {
    // The service reads UTC texts; a UTC breakdown keeps them right in any
    // zone and across daylight-saving changes.
    range = {Text("@Date_From", platform::QFormatUtc(DateFrom, "%Y-%m-%d %H:%M:%S")),
             Text("@Date_End", platform::QFormatUtc(DateEnd, "%Y-%m-%d %H:%M:%S")),
             Text("@Time_Zone", QString::number(TimeZoneOffset))};
  }
  QString text = client.BuildRequest(ByDepth ? QStringLiteral("ExportDate_DepthRequest.txt")
                                             : QStringLiteral("ExportDate_TimeRequest.txt"),
                                     range);
  if (reqtpl::IsEmptyTemplate(text))
    return QString();
  // The curve list is request XML the creator built; the rest are values.
  return reqtpl::FillTemplate(
      text, {Text("@ExportType", AsCsv ? QStringLiteral("csv") : QStringLiteral("las")),
             Text("@wellId", WellId), Text("@WellboreID", WellboreID),
             Text("@Token", m_credentials.token), Fragment("@Curves", CurvesText),
             Text("@Interval", Interval)});
}

void TExportFileThread::SendExportRequest() {
  ReplyText.clear();
  Status = 0;
  const QString text = BuildRequest();
  if (text.isEmpty() || Stopped())
    return;
  SessionCredentials to = m_credentials;
  to.serverUrl = EndpointURL;
  TServerClient client(m_session, to);
  client.SetCancel(StopFlag());
  const TServerReply reply = client.Post(text);
  Status = reply.status;
  // A refused token is marked by the client. Only a 200 reply is an export:
  // the body of an error reply would otherwise be saved or shown as data.
  if (reply.status == 200 && reply.hasBody)
    ReplyText = QByteArray(reply.data, static_cast<qsizetype>(reply.size));
}

void TExportFileThread::Execute() { SendExportRequest(); }

void TExportFileThread::Ended() {
  // Whatever happened (an exception included), the creator stops waiting.
  TViewerJob::Ended();
  Done->store(true);
  if (Notify)
    Notify();
}
