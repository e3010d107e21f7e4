/*
 * Downloads the real-time channel mapping of one wellbore in four levels of requests and saves it
 * as table rows. Execute asks for the real-time objects, then for the headers of each object, the
 * groups of each header and the channels of each group; SendRequest builds the request and
 * ParseRoot hands the reply to the parser of its kind. A parser appends records to a member list,
 * and the next level takes its ids from that list, so the levels must run in this order. saveData
 * runs last, and only when the requests before it succeeded and no stop came.
 */
#include "viewer/threads/RealThreadMapping.h"

#include "common/ErrorLog.h"
#include "common/XmlRead.h"
#include "localdb/LocalTables.h"

#include <exception>

namespace {
using xmlread::ParentNamed;

// Ties an element name to the QString member that takes its text, so a parser lists its plain
// fields in a table instead of a chain of comparisons. A new field needs a member in the struct
// and a line in the table.
template <class Record>
struct Field {
  const char* name;
  QString Record::*field;
};

// Fills the field of rec named like element c; false when none is.
template <class Record, size_t N>
bool FillField(Record* rec, const pugi::xml_node& c, const Field<Record> (&fields)[N]) {
  // The first name that matches ends the search. An element that occurs twice under one parent
  // overwrites the earlier text: with two "md" children the second one stays.
  for (const auto& f : fields)
    if (xmlread::Named(c, f.name)) {
      rec->*f.field = xmlread::ElementText(c);
      return true;
    }
  // The parsers ignore this result, so a child element without a table entry is passed over
  // silently.
  return false;
}
} // namespace

TRealThreadMapping::TRealThreadMapping(Session& session, const QString& wellID, const QString& wellboreID)
    : TViewerJob("RealTimeMapping"), WellID(wellID), WellboreID(wellboreID), m_client(session) {}

void TRealThreadMapping::Ended() {
  localdb::CloseThreadDatabase();
  TViewerJob::Ended();
}

void TRealThreadMapping::Execute() {
  // A stop cuts a request in flight short.
  m_client.SetCancel(StopFlag());
  // Each index is the size of its list less one, so it goes back to -1 together with the clearing
  // of the list; the loops below use it as their upper bound.
  LastRealtimeIndex = LastRealtimeHeaderIndex = LastGroupDefIndex = LastChannelIndex = -1;
  RealtimeList.clear();
  RealtimeHeaderList.clear();
  GroupDefList.clear();
  ChannelList.clear();
  bool ok = SendRequest(1, WellID, WellboreID, QString(), QString(), QString());
  // With two objects listed the index is 1 and the loop runs for 0 and 1; with none it is -1 and
  // the loop is skipped with ok still true. Kind 2 replies append to the header list only, so the
  // list walked here does not grow meanwhile.
  for (int i = 0; ok && i <= LastRealtimeIndex; ++i) {
    const realtime_struct& r = *RealtimeList[static_cast<size_t>(i)];
    ok = !Terminated() && SendRequest(2, r.uidWell, r.uidWellbore, r.uid, QString(), QString());
  }
  for (int j = 0; ok && j <= LastRealtimeHeaderIndex; ++j) {
    const realtimeHeader_struct& h = *RealtimeHeaderList[static_cast<size_t>(j)];
    // The stop is asked before each request. Once it is set, ok turns false, which ends this loop
    // and keeps the later ones from starting.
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
  if (!ok)
    Fail("The mapping download failed");
}

// The kind picks both the template and how many of the ids are used; ids beyond its level are
// ignored, which is why callers pass empty strings for them. The reply is parsed into the member
// lists through the callback.
bool TRealThreadMapping::SendRequest(int kind, const QString& wellID, const QString& wellboreID,
                                     const QString& realtimeID, const QString& realtimeHID,
                                     const QString& groupDefID) {
  using reqtpl::Text;
  m_client.KeepSessionIn(m_tls);
  static const char* const templates[] = {"RealTimeMappingRequest.txt",
                                          "RealTimeHeaderRequest.txt",
                                          "GroupDefinitionRequest.txt", "ChannelRequest.txt"};
  // Must stay ahead of the lookup by kind - 1, which is valid only for 0 to 3.
  if (kind < 1 || kind > 4)
    return false;
  // The ids add up level by level: kind 3 fills in well, wellbore, real-time object and header,
  // but not the group.
  std::vector<reqtpl::Placeholder> p{Text("@wellID", wellID), Text("@wellboreID", wellboreID)};
  if (kind >= 2)
    p.push_back(Text("@realtimeID", realtimeID));
  if (kind >= 3)
    p.push_back(Text("@realtimeHID", realtimeHID));
  if (kind >= 4)
    p.push_back(Text("@groupDefID", groupDefID));
  p.push_back(Text("@Token", m_client.Credentials().token));
  const QString text =
      m_client.BuildRequest(QLatin1String(templates[kind - 1]), p);
  return m_client.TryRequest(text, "RealTimeMapping",
                                  [&](const pugi::xml_node& root) { ParseRoot(kind, root); });
}

// The document lives only for this call. That suffices because the parsers copy the texts they
// need into QString members and keep no node.
void TRealThreadMapping::ParseReply(int kind, const std::string& text) {
  pugi::xml_document doc;
  LoadXmlReply(doc, text);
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

// Relies on the walk reaching a "realtime" element before its children: the element opens a
// record, and the children then fill the current one. Records are added to those already in the
// list.
void TRealThreadMapping::ParseRealtime(const pugi::xml_node& node) {
  static const Field<realtime_struct> fields[] = {
      {"dTim", &realtime_struct::dTim},
      {"md", &realtime_struct::md},
      {"activityCode", &realtime_struct::activityCode},
      {"dataGroup", &realtime_struct::dataGroup},
      {"customData", &realtime_struct::customData},
  };
  xmlread::WalkDescendants(node, [this](const pugi::xml_node& c) {
    if (xmlread::Named(c, "realtime")) {
      ++LastRealtimeIndex;
      RealtimeList.push_back(std::make_unique<realtime_struct>());
      // The raw pointer stays good while the vector grows, since the struct is held by a
      // unique_ptr and does not move. Clearing the list ends that.
      CurrentRealtime = RealtimeList.back().get();
      CurrentRealtime->uidWell = xmlread::AttrText(c, "uidWell");
      CurrentRealtime->uidWellbore = xmlread::AttrText(c, "uidWellbore");
      CurrentRealtime->uid = xmlread::AttrText(c, "uid");
    } else if (CurrentRealtime && ParentNamed(c, "realtime")) {
      FillField(CurrentRealtime, c, fields);
    }
  });
}

// A header element carries only its own uid, so the ids of the enclosing "realtime" are remembered
// in members when the walk passes it and copied into the headers found after it.
void TRealThreadMapping::ParseRealtimeHeader(const pugi::xml_node& node) {
  static const Field<realtimeHeader_struct> fields[] = {
      {"nameWell", &realtimeHeader_struct::nameWell},
      {"serviceCompany", &realtimeHeader_struct::serviceCompany},
      {"runNumber", &realtimeHeader_struct::runNumber},
      {"pass", &realtimeHeader_struct::pass},
      {"creationDate", &realtimeHeader_struct::creationDate},
      {"description", &realtimeHeader_struct::description},
  };
  xmlread::WalkDescendants(node, [this](const pugi::xml_node& c) {
    if (xmlread::Named(c, "realtime")) {
      HeaderUidWell = xmlread::AttrText(c, "uidWell");
      HeaderUidWellbore = xmlread::AttrText(c, "uidWellbore");
      HeaderUidRealtime = xmlread::AttrText(c, "uid");
    } else if (xmlread::Named(c, "realtimeHeader")) {
      ++LastRealtimeHeaderIndex;
      RealtimeHeaderList.push_back(std::make_unique<realtimeHeader_struct>());
      CurrentRealtimeHeader = RealtimeHeaderList.back().get();
      // These copied ids become the parameters of the group request, so they have to be set before
      // Execute reaches its next loop.
      CurrentRealtimeHeader->uidWell = HeaderUidWell;
      CurrentRealtimeHeader->uidWellbore = HeaderUidWellbore;
      CurrentRealtimeHeader->uidRealtime = HeaderUidRealtime;
      CurrentRealtimeHeader->uid = xmlread::AttrText(c, "uid");
    } else if (CurrentRealtimeHeader && ParentNamed(c, "realtimeHeader")) {
      FillField(CurrentRealtimeHeader, c, fields);
    }
  });
}

// Works like the header parser with one more level: the uid of the last "realtimeHeader" met is
// carried along too, and the four parent ids end up in the channel request.
void TRealThreadMapping::ParseGroupDefinition(const pugi::xml_node& node) {
  static const Field<groupDef_struct> fields[] = {
      {"id", &groupDef_struct::id},
      {"multiplexed", &groupDef_struct::multiplexed},
      {"dataGroup", &groupDef_struct::dataGroup},
      {"persistedAsLog", &groupDef_struct::persistedAsLog},
      {"persistedAsWellLog", &groupDef_struct::persistedAsWellLog},
      {"comment", &groupDef_struct::comment},
  };
  xmlread::WalkDescendants(node, [this](const pugi::xml_node& c) {
    if (xmlread::Named(c, "realtime")) {
      GroupUidWell = xmlread::AttrText(c, "uidWell");
      GroupUidWellbore = xmlread::AttrText(c, "uidWellbore");
      GroupUidRealtime = xmlread::AttrText(c, "uid");
    } else if (xmlread::Named(c, "realtimeHeader")) {
      GroupUidRealtimeHeader = xmlread::AttrText(c, "uid");
    } else if (xmlread::Named(c, "groupDefinition")) {
      ++LastGroupDefIndex;
      GroupDefList.push_back(std::make_unique<groupDef_struct>());
      CurrentGroupDef = GroupDefList.back().get();
      CurrentGroupDef->uidWell = GroupUidWell;
      CurrentGroupDef->uidWellbore = GroupUidWellbore;
      CurrentGroupDef->uidRealtime = GroupUidRealtime;
      CurrentGroupDef->uidRealtimeHeader = GroupUidRealtimeHeader;
      CurrentGroupDef->uid = xmlread::AttrText(c, "uid");
    } else if (CurrentGroupDef && ParentNamed(c, "groupDefinition")) {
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
  xmlread::WalkDescendants(node, [this](const pugi::xml_node& c) {
    if (xmlread::Named(c, "realtime")) {
      ChannelUidWell = xmlread::AttrText(c, "uidWell");
      ChannelUidWellbore = xmlread::AttrText(c, "uidWellbore");
      ChannelUidRealtime = xmlread::AttrText(c, "uid");
    } else if (xmlread::Named(c, "realtimeHeader")) {
      ChannelUidRealtimeHeader = xmlread::AttrText(c, "uid");
    } else if (xmlread::Named(c, "groupDefinition")) {
      ChannelUidGroupDefinition = xmlread::AttrText(c, "uid");
    } else if (xmlread::Named(c, "id") && ParentNamed(c, "groupDefinition")) {
      // The group's "id" is a child element, unlike its uid attribute. It is copied when a channel
      // record is opened, so it reaches only the channels that come after it in the walk.
      ChannelGroupId = xmlread::ElementText(c);
    } else if (xmlread::Named(c, "channelDefinition")) {
      ++LastChannelIndex;
      ChannelList.push_back(std::make_unique<channel_struct>());
      CurrentChannel = ChannelList.back().get();
      CurrentChannel->uidWell = ChannelUidWell;
      CurrentChannel->uidWellbore = ChannelUidWellbore;
      CurrentChannel->uidRealtime = ChannelUidRealtime;
      CurrentChannel->uidRealtimeHeader = ChannelUidRealtimeHeader;
      CurrentChannel->uidGroupDefinition = ChannelUidGroupDefinition;
      CurrentChannel->groupId = ChannelGroupId;
    } else if (CurrentChannel && ParentNamed(c, "channelDefinition")) {
      // Only direct children of the channel element are taken; deeper elements have another parent
      // name and are skipped.
      FillField(CurrentChannel, c, fields);
    }
  });
}

// An exception leaves the try block before Commit, and the inserter and the transaction are
// destroyed before the handler logs it.
bool TRealThreadMapping::saveData() {
  try {
    // One transaction: the table holds a well's channels whole or not at
    // all, so a half-saved mapping is never taken for complete.
    localdb::Transaction t;
    localdb::MappingInserter insert(t);
    for (const auto& c : ChannelList) {
      localdb::RealtimeMappingRow r;
      r.WitsmlWellID = c->uidWell;
      r.WitsmlWellboreID = c->uidWellbore;
      r.RealtimeUID = c->uidRealtime;
      r.RealtimeHeaderUID = c->uidRealtimeHeader;
      // RealtimeID takes the text of the group's "id" element, while RealtimeUID above holds the
      // uid attribute of the real-time object. Of the channel's own fields, only unit, data type,
      // mnemonic and VxStandard are stored.
      r.RealtimeID = c->groupId;
      r.Unit = c->unit;
      r.Type = c->dataType;
      r.RealtimeMnemonic = c->mnemonic;
      r.StandardValueID = c->VxStandard;
      insert.Realtime(r);
    }
    t.Commit();
    return true;
  } catch (const std::exception& e) {
    LogException("RealTimeMapping", "saveData", e);
  }
  return false;
}
