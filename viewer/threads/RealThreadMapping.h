#pragma once
// Real-time channel mapping of one well and wellbore: walks the server's
// real-time objects, their headers, channel groups and channel definitions
// and writes one row per channel into the real-time mapping table.
//
// Outcome as in TThreadMapping: failed (only on failure) before finished
// (always), nothing written afterwards.
#include "viewer/threads/ServerClient.h"
#include "viewer/threads/ThreadProtocol.h"

#include <QString>
#include <atomic>
#include <memory>
#include <vector>

class TRealThreadMapping : public TViewerJob {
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

  // Copies the session's credentials now; runs on a platform::TThread
  // (StartJob), which owns it.
  TRealThreadMapping(Session& session, const QString& wellID, const QString& wellboreID);

  bool SendRequest(int kind, const QString& wellID, const QString& wellboreID,
                   const QString& realtimeID, const QString& realtimeHID,
                   const QString& groupDefID);
  // Throws EXmlReplyError when text is no XML.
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

protected:
  void Execute() override;
  void Ended() override;

private:
  // The requests follow each other: each new connection resumes the TLS
  // session of the first (https only). Declared before the client.
  std::unique_ptr<TKeptTlsSession> m_tls;
  TServerClient m_client;
};
