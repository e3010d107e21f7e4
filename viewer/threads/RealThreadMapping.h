#pragma once
// Real-time channel mapping of one well and wellbore: walks the server's
// real-time objects, their headers, channel groups and channel definitions
// and writes one row per channel into the real-time mapping table.
//
// Flags as in TThreadMapping: FailedFlag (only on failure) before
// FinishedFlag (always), neither touched afterwards; both cells shared.
#include "platform/Thread.h"
#include "viewer/threads/ServerPost.h"

#include <QString>
#include <atomic>
#include <memory>
#include <vector>

class TMainForm;

class TRealThreadMapping : public platform::TThread {
public:
  struct realtime_struct {
    QString uidWell, uidWellbore, uid, dTim, md, activityCode, dataGroup, customData;
  };
  struct realtimeHeader_struct {
    QString uidWell, uidWellbore, uidRealtime, uid;
    QString nameWell, serviceCompany, runNumber, pass, creationDate, description;
  };
  struct groupDef_struct {
    QString uidWell, uidWellbore, uidRealtime, uidRealtimeHeader, uid;
    QString id, multiplexed, dataGroup, persistedAsLog, persistedAsWellLog, comment;
  };
  struct channel_struct {
    QString uidWell, uidWellbore, uidRealtime, uidRealtimeHeader, uidGroupDefinition, groupId;
    QString mnemonic, dataType, classWitsml, description, mnemAlias, sensorOffset, dataSource,
        densData, unit, VxStandard;
  };

  // Reads the session of the main window (MainForm) on the calling thread.
  TRealThreadMapping(bool createSuspended, const QString& wellID, const QString& wellboreID);
  ~TRealThreadMapping() override;

  bool SendRequest(int kind, const QString& wellID, const QString& wellboreID,
                   const QString& realtimeID, const QString& realtimeHID,
                   const QString& groupDefID);
  // Throws serverpost::EXmlReplyError when text is no XML.
  void ParseReply(int kind, const std::string& text);
  void ParseRoot(int kind, const pugi::xml_node& root);
  void ParseRealtime(const pugi::xml_node& node);
  void ParseRealtimeHeader(const pugi::xml_node& node);
  void ParseGroupDefinition(const pugi::xml_node& node);
  void ParseChannelDefinition(const pugi::xml_node& node);
  // Writes the channels in one transaction; false (logged, nothing written)
  // when that failed.
  bool saveData();

  QString WellID, WellboreID;
  int LastRealtimeIndex = -1;
  int LastRealtimeHeaderIndex = -1;
  int LastGroupDefIndex = -1;
  int LastChannelIndex = -1;
  std::vector<std::unique_ptr<realtime_struct>> RealtimeList;
  std::vector<std::unique_ptr<realtimeHeader_struct>> RealtimeHeaderList;
  std::vector<std::unique_ptr<groupDef_struct>> GroupDefList;
  std::vector<std::unique_ptr<channel_struct>> ChannelList;
  QString HeaderUidWell, HeaderUidWellbore, HeaderUidRealtime;
  QString GroupUidWell, GroupUidWellbore, GroupUidRealtime, GroupUidRealtimeHeader;
  QString ChannelUidWell, ChannelUidWellbore, ChannelUidRealtime, ChannelUidRealtimeHeader,
      ChannelUidGroupDefinition, ChannelGroupId;
  realtime_struct* CurrentRealtime = nullptr;
  realtimeHeader_struct* CurrentRealtimeHeader = nullptr;
  groupDef_struct* CurrentGroupDef = nullptr;
  channel_struct* CurrentChannel = nullptr;
  std::shared_ptr<std::atomic<bool>> FinishedFlag;
  std::shared_ptr<std::atomic<bool>> FailedFlag;

protected:
  void Execute() override;

private:
  void Finish(bool failed);

  serverpost::Session m_session;
  TMainForm* m_main;
};
