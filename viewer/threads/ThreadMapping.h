#pragma once
// Log mnemonic mapping of one well and wellbore: asks the server for the
// wellbore's logs, their headers and the curves of every depth- or
// time-indexed log, and writes one row per curve into the depth-log or
// time-log mapping table.
//
// Its outcome cell (Outcome()) is marked failed when the download failed,
// and finished at the end in every case; nothing is written after that.
#include "viewer/threads/ServerClient.h"
#include "viewer/threads/ThreadProtocol.h"

#include <QString>
#include <atomic>
#include <memory>
#include <vector>

class TThreadMapping : public TViewerJob {
public:
  struct wellLog_struct {
    QString uidWell, uidWellbore, uidLog, nameWell, nameWellbore, name, customData;
  };
  struct logHeader_struct {
    QString uidWell, uidWellbore, uidLog, uid;
    QString objectGrowing, serviceCompany, creationDate, description, indexType, minIndex,
        maxIndex, indexUnits, startIndex, endIndex, nullValue, indexCurve;
  };
  struct LogCurve_struct {
    QString uidWell, uidWellbore, uidLog, uidLogHeader;
    QString mnemonic, classWitsml, unit, mnemAlias, nullValue, curveDescription, sensorOffset,
        densData, traceState, traceOrigin, Item, ColumnIndex, startIndex, endIndex, typeLogData,
        VxStandard;
  };
  using LogCurveDepthBased_struct = LogCurve_struct;
  using LogCurveDateTimeBased_struct = LogCurve_struct;
  struct MnemonicStandard_Struct {
    int ID = 0;
    QString StandardValue;
  };

  // Copies the session's credentials now; runs on a platform::TThread
  // (StartJob), which owns it.
  TThreadMapping(Session& session, const QString& wellID, const QString& wellboreID);

  // One request of kind 1 to 4; true when the server answered 200 (and the
  // reply, if any, was parsed).
  bool SendRequest(int kind, const QString& a1, const QString& a2, const QString& a3,
                   const QString& a4);
  // Throws EXmlReplyError when text is no XML.
  void ParseReply(int kind, const std::string& text);
  void ParseRoot(int kind, const pugi::xml_node& root);
  void ParseWellLog(const pugi::xml_node& node);
  void ParseLogHeader(const pugi::xml_node& node);
  void ParseLogCurveDepthBased(const pugi::xml_node& node);
  void ParseLogCurveDateTimeBased(const pugi::xml_node& node);
  // Writes the collected curves in one transaction; false (logged, nothing
  // written) when that failed.
  bool SaveData();

  QString WellID;
  QString WellboreID;
  int LastWellLogIndex = -1;
  int LastLogHeaderIndex = -1;
  int LastDepthCurveIndex = -1;
  int LastTimeCurveIndex = -1;
  QString HeaderUidLog;
  QString DepthUidLog, DepthUidLogHeader;
  QString TimeUidLog, TimeUidLogHeader;
  QString TimeUidWell, TimeUidWellbore;
  QString DepthUidWell, DepthUidWellbore;
  std::vector<std::unique_ptr<wellLog_struct>> WellLogList;
  std::vector<std::unique_ptr<logHeader_struct>> LogHeaderList;
  std::vector<std::unique_ptr<LogCurveDepthBased_struct>> DepthCurveList;
  std::vector<std::unique_ptr<LogCurveDateTimeBased_struct>> TimeCurveList;
  std::vector<std::unique_ptr<MnemonicStandard_Struct>> MnemonicStandardList;
  wellLog_struct* CurrentWellLog = nullptr;
  logHeader_struct* CurrentLogHeader = nullptr;
  LogCurveDepthBased_struct* CurrentDepthCurve = nullptr;
  LogCurveDateTimeBased_struct* CurrentTimeCurve = nullptr;
  MnemonicStandard_Struct* CurrentMnemonicStandard = nullptr;

protected:
  void Execute() override;
  void Ended() override;

private:
  // One walk for both curve kinds; the context and list differ.
  struct CurveContext {
    QString *uidWell, *uidWellbore, *uidLog, *uidLogHeader;
    int* lastIndex;
    std::vector<std::unique_ptr<LogCurve_struct>>* list;
    LogCurve_struct** current;
  };
  void ParseLogCurve(const pugi::xml_node& node, const CurveContext& c);

  // The requests follow each other: each new connection resumes the TLS
  // session of the first (https only). Declared before the client.
  std::unique_ptr<TKeptTlsSession> m_tls;
  TServerClient m_client;
};
