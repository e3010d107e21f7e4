#include "viewer/threads/RealThreadMapping.h"

#include "common/ErrorLog.h"
#include "localdb/LocalTables.h"
#include "viewer/MainForm.h"

#include <cstring>
#include <exception>

namespace {
bool Is(const pugi::xml_node& n, const char* name) { return std::strcmp(n.name(), name) == 0; }
bool ParentIs(const pugi::xml_node& n, const char* name) {
  return std::strcmp(n.parent().name(), name) == 0;
}

template <class Record>
struct Field {
  const char* name;
  QString Record::*field;
};

// Fills the field of rec named like element c; false when none is.
template <class Record, size_t N>
bool FillField(Record* rec, const pugi::xml_node& c, const Field<Record> (&fields)[N]) {
  for (const auto& f : fields)
    if (Is(c, f.name)) {
      rec->*f.field = serverpost::NodeText(c);
      return true;
    }
  return false;
}
} // namespace

TRealThreadMapping::TRealThreadMapping(bool createSuspended, const QString& wellID,
                                       const QString& wellboreID)
    : WellID(wellID), WellboreID(wellboreID), m_session(serverpost::SessionOf(MainForm)),
      m_main(MainForm) {
  if (!createSuspended)
    Start();
}

TRealThreadMapping::~TRealThreadMapping() { StopAndWait(); }

void TRealThreadMapping::Finish(bool failed) {
  if (failed && FailedFlag)
    FailedFlag->store(true);
  if (FinishedFlag)
    FinishedFlag->store(true);
}

void TRealThreadMapping::Execute() {
  LastRealtimeIndex = LastRealtimeHeaderIndex = LastGroupDefIndex = LastChannelIndex = -1;
  RealtimeList.clear();
  RealtimeHeaderList.clear();
  GroupDefList.clear();
  ChannelList.clear();
  bool ok = SendRequest(1, WellID, WellboreID, QString(), QString(), QString());
  for (int i = 0; ok && i <= LastRealtimeIndex; ++i) {
    const realtime_struct& r = *RealtimeList[static_cast<size_t>(i)];
    ok = !Terminated() && SendRequest(2, r.uidWell, r.uidWellbore, r.uid, QString(), QString());
  }
  for (int j = 0; ok && j <= LastRealtimeHeaderIndex; ++j) {
    const realtimeHeader_struct& h = *RealtimeHeaderList[static_cast<size_t>(j)];
    ok = !Terminated() &&
         SendRequest(3, h.uidWell, h.uidWellbore, h.uidRealtime, h.uid, QString());
  }
  for (int k = 0; ok && k <= LastGroupDefIndex; ++k) {
    const groupDef_struct& g = *GroupDefList[static_cast<size_t>(k)];
    ok = !Terminated() &&
         SendRequest(4, g.uidWell, g.uidWellbore, g.uidRealtime, g.uidRealtimeHeader, g.uid);
  }
  // A stop (the program ends) leaves the mapping unsaved, like a failure.
  if (ok && !Terminated())
    ok = saveData();
  else
    ok = false;
  localdb::CloseThreadDatabase();
  Finish(!ok);
}

bool TRealThreadMapping::SendRequest(int kind, const QString& wellID, const QString& wellboreID,
                                     const QString& realtimeID, const QString& realtimeHID,
                                     const QString& groupDefID) {
  using reqtpl::Text;
  static const char* const templates[] = {"RealTimeMappingRequest.txt",
                                          "RealTimeHeaderRequest.txt",
                                          "GroupDefinitionRequest.txt", "ChannelRequest.txt"};
  if (kind < 1 || kind > 4)
    return false;
  std::vector<reqtpl::Placeholder> p{Text("@wellID", wellID), Text("@wellboreID", wellboreID)};
  if (kind >= 2)
    p.push_back(Text("@realtimeID", realtimeID));
  if (kind >= 3)
    p.push_back(Text("@realtimeHID", realtimeHID));
  if (kind >= 4)
    p.push_back(Text("@groupDefID", groupDefID));
  p.push_back(Text("@Token", m_session.token));
  const QString text =
      serverpost::BuildRequest(m_session, QLatin1String(templates[kind - 1]), p);
  return serverpost::PostAndParse(m_session, text, m_main, "RealTimeMapping",
                                  [&](const pugi::xml_node& root) { ParseRoot(kind, root); });
}

void TRealThreadMapping::ParseReply(int kind, const std::string& text) {
  pugi::xml_document doc;
  serverpost::LoadReply(doc, text);
  ParseRoot(kind, doc.document_element());
}

void TRealThreadMapping::ParseRoot(int kind, const pugi::xml_node& root) {
  switch (kind) {
  case 1: ParseRealtime(root); break;
  case 2: ParseRealtimeHeader(root); break;
  case 3: ParseGroupDefinition(root); break;
  case 4: ParseChannelDefinition(root); break;
  default: break;
  }
}

void TRealThreadMapping::ParseRealtime(const pugi::xml_node& node) {
  static const Field<realtime_struct> fields[] = {
      {"dTim", &realtime_struct::dTim},
      {"md", &realtime_struct::md},
      {"activityCode", &realtime_struct::activityCode},
      {"dataGroup", &realtime_struct::dataGroup},
      {"customData", &realtime_struct::customData},
  };
  serverpost::WalkDescendants(node, [this](const pugi::xml_node& c) {
    if (Is(c, "realtime")) {
      ++LastRealtimeIndex;
      RealtimeList.push_back(std::make_unique<realtime_struct>());
      CurrentRealtime = RealtimeList.back().get();
      CurrentRealtime->uidWell = serverpost::AttrText(c, "uidWell");
      CurrentRealtime->uidWellbore = serverpost::AttrText(c, "uidWellbore");
      CurrentRealtime->uid = serverpost::AttrText(c, "uid");
    } else if (CurrentRealtime && ParentIs(c, "realtime")) {
      FillField(CurrentRealtime, c, fields);
    }
  });
}

void TRealThreadMapping::ParseRealtimeHeader(const pugi::xml_node& node) {
  static const Field<realtimeHeader_struct> fields[] = {
      {"nameWell", &realtimeHeader_struct::nameWell},
      {"serviceCompany", &realtimeHeader_struct::serviceCompany},
      {"runNumber", &realtimeHeader_struct::runNumber},
      {"pass", &realtimeHeader_struct::pass},
      {"creationDate", &realtimeHeader_struct::creationDate},
      {"description", &realtimeHeader_struct::description},
  };
  serverpost::WalkDescendants(node, [this](const pugi::xml_node& c) {
    if (Is(c, "realtime")) {
      HeaderUidWell = serverpost::AttrText(c, "uidWell");
      HeaderUidWellbore = serverpost::AttrText(c, "uidWellbore");
      HeaderUidRealtime = serverpost::AttrText(c, "uid");
    } else if (Is(c, "realtimeHeader")) {
      ++LastRealtimeHeaderIndex;
      RealtimeHeaderList.push_back(std::make_unique<realtimeHeader_struct>());
      CurrentRealtimeHeader = RealtimeHeaderList.back().get();
      CurrentRealtimeHeader->uidWell = HeaderUidWell;
      CurrentRealtimeHeader->uidWellbore = HeaderUidWellbore;
      CurrentRealtimeHeader->uidRealtime = HeaderUidRealtime;
      CurrentRealtimeHeader->uid = serverpost::AttrText(c, "uid");
    } else if (CurrentRealtimeHeader && ParentIs(c, "realtimeHeader")) {
      FillField(CurrentRealtimeHeader, c, fields);
    }
  });
}

void TRealThreadMapping::ParseGroupDefinition(const pugi::xml_node& node) {
  static const Field<groupDef_struct> fields[] = {
      {"id", &groupDef_struct::id},
      {"multiplexed", &groupDef_struct::multiplexed},
      {"dataGroup", &groupDef_struct::dataGroup},
      {"persistedAsLog", &groupDef_struct::persistedAsLog},
      {"persistedAsWellLog", &groupDef_struct::persistedAsWellLog},
      {"comment", &groupDef_struct::comment},
  };
  serverpost::WalkDescendants(node, [this](const pugi::xml_node& c) {
    if (Is(c, "realtime")) {
      GroupUidWell = serverpost::AttrText(c, "uidWell");
      GroupUidWellbore = serverpost::AttrText(c, "uidWellbore");
      GroupUidRealtime = serverpost::AttrText(c, "uid");
    } else if (Is(c, "realtimeHeader")) {
      GroupUidRealtimeHeader = serverpost::AttrText(c, "uid");
    } else if (Is(c, "groupDefinition")) {
      ++LastGroupDefIndex;
      GroupDefList.push_back(std::make_unique<groupDef_struct>());
      CurrentGroupDef = GroupDefList.back().get();
      CurrentGroupDef->uidWell = GroupUidWell;
      CurrentGroupDef->uidWellbore = GroupUidWellbore;
      CurrentGroupDef->uidRealtime = GroupUidRealtime;
      CurrentGroupDef->uidRealtimeHeader = GroupUidRealtimeHeader;
      CurrentGroupDef->uid = serverpost::AttrText(c, "uid");
    } else if (CurrentGroupDef && ParentIs(c, "groupDefinition")) {
      FillField(CurrentGroupDef, c, fields);
    }
  });
}

void TRealThreadMapping::ParseChannelDefinition(const pugi::xml_node& node) {
  static const Field<channel_struct> fields[] = {
      {"mnemonic", &channel_struct::mnemonic},
      {"dataType", &channel_struct::dataType},
      {"classWitsml", &channel_struct::classWitsml},
      {"description", &channel_struct::description},
      {"mnemAlias", &channel_struct::mnemAlias},
      {"sensorOffset", &channel_struct::sensorOffset},
      {"dataSource", &channel_struct::dataSource},
      {"densData", &channel_struct::densData},
      {"unit", &channel_struct::unit},
      {"VxStandard", &channel_struct::VxStandard},
  };
  serverpost::WalkDescendants(node, [this](const pugi::xml_node& c) {
    if (Is(c, "realtime")) {
      ChannelUidWell = serverpost::AttrText(c, "uidWell");
      ChannelUidWellbore = serverpost::AttrText(c, "uidWellbore");
      ChannelUidRealtime = serverpost::AttrText(c, "uid");
    } else if (Is(c, "realtimeHeader")) {
      ChannelUidRealtimeHeader = serverpost::AttrText(c, "uid");
    } else if (Is(c, "groupDefinition")) {
      ChannelUidGroupDefinition = serverpost::AttrText(c, "uid");
    } else if (Is(c, "id") && ParentIs(c, "groupDefinition")) {
      ChannelGroupId = serverpost::NodeText(c);
    } else if (Is(c, "channelDefinition")) {
      ++LastChannelIndex;
      ChannelList.push_back(std::make_unique<channel_struct>());
      CurrentChannel = ChannelList.back().get();
      CurrentChannel->uidWell = ChannelUidWell;
      CurrentChannel->uidWellbore = ChannelUidWellbore;
      CurrentChannel->uidRealtime = ChannelUidRealtime;
      CurrentChannel->uidRealtimeHeader = ChannelUidRealtimeHeader;
      CurrentChannel->uidGroupDefinition = ChannelUidGroupDefinition;
      CurrentChannel->groupId = ChannelGroupId;
    } else if (CurrentChannel && ParentIs(c, "channelDefinition")) {
      FillField(CurrentChannel, c, fields);
    }
  });
}

bool TRealThreadMapping::saveData() {
  try {
    // One transaction: the table holds a well's channels whole or not at
    // all, so a half-saved mapping is never taken for complete.
    localdb::Transaction t;
    for (const auto& c : ChannelList) {
      localdb::RealtimeMappingRow r;
      r.WitsmlWellID = c->uidWell;
      r.WitsmlWellboreID = c->uidWellbore;
      r.RealtimeUID = c->uidRealtime;
      r.RealtimeHeaderUID = c->uidRealtimeHeader;
      r.RealtimeID = c->groupId;
      r.Unit = c->unit;
      r.Type = c->dataType;
      r.RealtimeMnemonic = c->mnemonic;
      r.StandardValueID = c->VxStandard;
      localdb::InsertRealtimeMapping(r);
    }
    t.Commit();
    return true;
  } catch (const localdb::EDatabaseError& e) {
    ErrorLog("RealTimeMapping", "saveData", e.what(), localdb::EDatabaseError::ClassName);
  } catch (const std::exception& e) {
    ErrorLog("RealTimeMapping", "saveData", e.what(), "std::exception");
  }
  return false;
}
