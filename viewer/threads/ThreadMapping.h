#pragma once
// Log mnemonic mapping of one well and wellbore: asks the server for the
// wellbore's logs, their headers and the curves of every depth- or
// time-indexed log, and writes one row per curve into the depth-log or
// time-log mapping table.
//
// The creator hands over two cells before it starts the thread: FailedFlag
// (set only when the download failed) and FinishedFlag (set at the end, in
// every case, after FailedFlag). Neither is touched after FinishedFlag.
// The cells are shared, so a creator that stopped waiting may drop them.
#include "platform/Thread.h"
#include "viewer/threads/ServerPost.h"

#include <QString>
#include <atomic>
#include <memory>
#include <vector>

class TMainForm;

class TThreadMapping : public platform::TThread {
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

  // Reads the session of the main window (MainForm) on the calling thread.
  TThreadMapping(bool createSuspended, const QString& wellID, const QString& wellboreID);
  ~TThreadMapping() override;

  // One request of kind 1 to 4; true when the server answered 200 (and the
  // reply, if any, was parsed).
  bool SendRequest(int kind, const QString& a1, const QString& a2, const QString& a3,
                   const QString& a4);
  // Throws serverpost::EXmlReplyError when text is no XML.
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
  std::shared_ptr<std::atomic<bool>> FinishedFlag;
  std::shared_ptr<std::atomic<bool>> FailedFlag;

protected:
  void Execute() override;

private:
  // One walk for both curve kinds; the context and list differ.
  struct CurveContext {
    QString *uidWell, *uidWellbore, *uidLog, *uidLogHeader;
    int* lastIndex;
    std::vector<std::unique_ptr<LogCurve_struct>>* list;
    LogCurve_struct** current;
  };
  void ParseLogCurve(const pugi::xml_node& node, const CurveContext& c);
  void Finish(bool failed);

  serverpost::Session m_session;
  TMainForm* m_main;
};
