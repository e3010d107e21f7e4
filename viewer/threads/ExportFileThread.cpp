#include "viewer/threads/ExportFileThread.h"

#include "platform/TimeUtil.h"
#include "viewer/document/RequestTemplate.h"

#include <exception>

QString BuildExportRequest(const TServerClient& client, const TExportParams& p) {
  using reqtpl::Fragment;
  using reqtpl::Text;
  std::vector<reqtpl::Placeholder> range;
  if (p.ByDepth) {
    range = {Text("@Depth_From", p.DepthFrom), Text("@Depth_End", p.DepthEnd)};
  } else {
    // The service reads UTC texts; a UTC breakdown keeps them right in any
    // zone and across daylight-saving changes.
    range = {Text("@Date_From", platform::QFormatUtc(p.DateFrom, "%Y-%m-%d %H:%M:%S")),
             Text("@Date_End", platform::QFormatUtc(p.DateEnd, "%Y-%m-%d %H:%M:%S")),
             Text("@Time_Zone", QString::number(p.TimeZoneOffset))};
  }
  QString text = client.BuildRequest(p.ByDepth ? QStringLiteral("ExportDate_DepthRequest.txt")
                                               : QStringLiteral("ExportDate_TimeRequest.txt"),
                                     range);
  if (reqtpl::IsEmptyTemplate(text))
    return QString();
  // The curve list is request XML the creator built; the rest are values.
  return reqtpl::FillTemplate(
      text, {Text("@ExportType", p.AsCsv ? QStringLiteral("csv") : QStringLiteral("las")),
             Text("@wellId", p.WellId), Text("@WellboreID", p.WellboreID),
             Text("@Token", client.Credentials().token), Fragment("@Curves", p.CurvesText),
             Text("@Interval", p.Interval)});
}

TExportAnswer SendExport(const TServerClient& client, const TExportParams& p,
                         const std::atomic<bool>* stop, const platform::TWakeFlag* windowStop) {
  auto stopped = [&] { return (stop && stop->load()) || (windowStop && windowStop->load()); };
  TExportAnswer answer;
  // The client reads the template from the session's folder; the endpoint
  // only matters when posting.
  const QString text = BuildExportRequest(client, p);
  if (text.isEmpty() || stopped())
    return answer;
  SessionCredentials to = client.Credentials();
  if (!p.EndpointURL.isEmpty())
    to.serverUrl = p.EndpointURL;
  TServerClient post(client.session(), to);
  post.SetCancel(stop);
  post.SetBytesSeen(p.BytesSeen.get());
  const TServerReply reply = post.Post(text);
  answer.Status = reply.status;
  // A refused token is marked by the client. Only a 200 reply is an export:
  // the body of an error reply would otherwise be saved or shown as data.
  if (reply.status == 200 && reply.hasBody)
    answer.ReplyText = QByteArray(reply.data, static_cast<qsizetype>(reply.size));
  return answer;
}

TAnswerJob<TExportAnswer>::Work ExportWork(Session& session, TExportParams p,
                                           TFlagCell windowStop) {
  if (p.EndpointURL.isEmpty())
    p.EndpointURL = session.ExportEndpointURL();
  return [client = TServerClient(session), p = std::move(p),
          windowStop = std::move(windowStop)](const std::atomic<bool>* stop) {
    return SendExport(client, p, stop, windowStop.get());
  };
}
