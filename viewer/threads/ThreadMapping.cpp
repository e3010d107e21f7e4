/*
 * Downloads a wellbore's log structure in dependent steps and stores one mapping row per curve.
 * The log list yields the header requests, and the headers' index types decide which curve
 * requests follow. A kind number from 1 to 4 ties each request to its parser, and the parsers
 * append to lists that the next step and SaveData() read. The parsers rely on document order: they
 * remember the latest enclosing element and attach what follows to it. The first failed request or
 * a stop ends the chain, and nothing is saved then.
 */
#include "viewer/threads/ThreadMapping.h"

#include "common/ErrorLog.h"
#include "common/XmlRead.h"
#include "localdb/LocalTables.h"

#include <exception>

namespace {
using xmlread::ParentNamed;
} // namespace

TThreadMapping::TThreadMapping(Session& session, const QString& wellID, const QString& wellboreID)
    : TViewerJob("TThreadMapping"), WellID(wellID), WellboreID(wellboreID), m_client(session) {}

// The thread's database is closed first, before the base class runs its own end step.
void TThreadMapping::Ended() {
  localdb::CloseThreadDatabase();
  TViewerJob::Ended();
}

void TThreadMapping::Execute() {
  // A stop cuts a request in flight short.
  m_client.SetCancel(StopFlag());
  // Each Last index equals its list's size minus one, so -1 goes with an empty list. Reset both
  // together: the loops below use the index as the bound for reading the list.
  LastWellLogIndex = LastLogHeaderIndex = LastDepthCurveIndex = LastTimeCurveIndex = -1;
  WellLogList.clear();
  LogHeaderList.clear();
  DepthCurveList.clear();
  TimeCurveList.clear();
  bool ok = SendRequest(1, WellID, WellboreID, QString(), QString());
  // The list grows only in the kind-1 parse, so the loop bound is fixed.
  for (int i = 0; ok && i <= LastWellLogIndex; ++i) {
    const wellLog_struct& l = *WellLogList[static_cast<size_t>(i)];
    // A stop is checked before each request, and one false result ends this loop, skips the next
    // and prevents the save.
    ok = !Terminated() && SendRequest(2, l.uidWell, l.uidWellbore, l.uidLog, QString());
  }
  for (int j = 0; ok && j <= LastLogHeaderIndex; ++j) {
    const logHeader_struct& h = *LogHeaderList[static_cast<size_t>(j)];
    // Kind 0 means skip: a header whose index type matches neither text exactly, "depth" for
    // example, gets no curve request and is no failure.
    int kind = 0;
    if (h.indexType == QLatin1String("Depth"))
      kind = 3;
    else if (h.indexType == QLatin1String("DateTime"))
      kind = 4;
    if (kind)
      ok = !Terminated() && SendRequest(kind, h.uidWell, h.uidWellbore, h.uidLog, h.uid);
  }
  // A stop (the program ends) leaves the mapping unsaved, like a failure.
  if (ok && !Terminated())
    ok = SaveData();
  else
    ok = false;
  if (!ok)
    Fail("The mapping download failed");
}

// a1 to a4 are the well, wellbore, log and log header uids; kind 1 uses the first two, kind 2 the
// first three, kinds 3 and 4 all of them.
bool TThreadMapping::SendRequest(int kind, const QString& a1, const QString& a2,
                                 const QString& a3, const QString& a4) {
  using reqtpl::Text;
  m_client.KeepSessionIn(m_tls);
  QString text;
  switch (kind) {
  case 1:
    text = m_client.BuildRequest(QStringLiteral("WelllogRequest.txt"),
                                    {Text("@wellID", a1), Text("@wellboreID", a2),
                                     Text("@Token", m_client.Credentials().token)});
    break;
  case 2:
    text = m_client.BuildRequest(QStringLiteral("LogHeaderRequest.txt"),
                                    {Text("@wellID", a1), Text("@wellboreID", a2),
                                     Text("@logID", a3), Text("@Token", m_client.Credentials().token)});
    break;
  // Depth and time curves share one request template; the kind matters only later, when
  // ParseRoot() picks the list to fill.
  case 3:
  case 4:
    text = m_client.BuildRequest(QStringLiteral("LogCurveInfoDepthBasedRequest.txt"),
                                    {Text("@wellID", a1), Text("@wellboreID", a2),
                                     Text("@logID", a3), Text("@ulogID", a4),
                                     Text("@Token", m_client.Credentials().token)});
    break;
  default:
    return false;
  }
  return m_client.TryRequest(text, "TThreadMapping",
                                  [&](const pugi::xml_node& root) { ParseRoot(kind, root); });
}

void TThreadMapping::ParseReply(int kind, const std::string& text) {
  pugi::xml_document doc;
  LoadXmlReply(doc, text);
  ParseRoot(kind, doc.document_element());
}

void TThreadMapping::ParseRoot(int kind, const pugi::xml_node& root) {
  switch (kind) {
  case 1: ParseWellLog(root); break;
  case 2: ParseLogHeader(root); break;
  case 3: ParseLogCurveDepthBased(root); break;
  case 4: ParseLogCurveDateTimeBased(root); break;
  default: break;
  }
}

// Collects the logs of a kind-1 reply. A wellLog element opens a new entry and its child elements
// fill it, so the walk must reach the parent before its children.
void TThreadMapping::ParseWellLog(const pugi::xml_node& node) {
  using xmlread::ElementText;
  xmlread::WalkDescendants(node, [this](const pugi::xml_node& c) {
    if (xmlread::Named(c, "wellLog")) {
      ++LastWellLogIndex;
      WellLogList.push_back(std::make_unique<wellLog_struct>());
      // The list owns the entry. Growing the vector moves the unique_ptr, not the object, so this
      // pointer survives later additions.
      CurrentWellLog = WellLogList.back().get();
      CurrentWellLog->uidWellbore = xmlread::AttrText(c, "uidWellbore");
      CurrentWellLog->uidWell = xmlread::AttrText(c, "uidWell");
      return;
    }
    // Elements before the first log, or not directly under one, are ignored; a name nested deeper
    // would otherwise overwrite the log's own.
    if (!CurrentWellLog || !ParentNamed(c, "wellLog"))
      return;
    if (xmlread::Named(c, "uidLog"))
      CurrentWellLog->uidLog = xmlread::ElementText(c);
    else if (xmlread::Named(c, "nameWell"))
      CurrentWellLog->nameWell = xmlread::ElementText(c);
    else if (xmlread::Named(c, "nameWellbore"))
      CurrentWellLog->nameWellbore = xmlread::ElementText(c);
    else if (xmlread::Named(c, "name"))
      CurrentWellLog->name = xmlread::ElementText(c);
    else if (xmlread::Named(c, "customData"))
      CurrentWellLog->customData = xmlread::ElementText(c);
  });
}

void TThreadMapping::ParseLogHeader(const pugi::xml_node& node) {
  using xmlread::ElementText;
  xmlread::WalkDescendants(node, [this](const pugi::xml_node& c) {
    // A header gets its log's uid from here, so uidLog has to come before logHeader in the reply.
    if (xmlread::Named(c, "uidLog") && ParentNamed(c, "wellLog")) {
      HeaderUidLog = xmlread::ElementText(c);
      return;
    }
    if (xmlread::Named(c, "logHeader")) {
      ++LastLogHeaderIndex;
      LogHeaderList.push_back(std::make_unique<logHeader_struct>());
      CurrentLogHeader = LogHeaderList.back().get();
      CurrentLogHeader->uidWell = xmlread::AttrText(c.parent(), "uidWell");
      CurrentLogHeader->uidWellbore = xmlread::AttrText(c.parent(), "uidWellbore");
      CurrentLogHeader->uidLog = HeaderUidLog;
      CurrentLogHeader->uid = xmlread::AttrText(c, "uid");
      return;
    }
    if (!CurrentLogHeader || !ParentNamed(c, "logHeader"))
      return;
    logHeader_struct& h = *CurrentLogHeader;
    // Maps element names to members; a new field needs one row here. With a repeated element the
    // last text stays.
    const struct {
      const char* name;
      QString logHeader_struct::*field;
    } fields[] = {
        {"objectGrowing", &logHeader_struct::objectGrowing},
        {"serviceCompany", &logHeader_struct::serviceCompany},
        {"creationDate", &logHeader_struct::creationDate},
        {"description", &logHeader_struct::description},
        {"indexType", &logHeader_struct::indexType},
        {"minIndex", &logHeader_struct::minIndex},
        {"maxIndex", &logHeader_struct::maxIndex},
        {"indexUnits", &logHeader_struct::indexUnits},
        {"startIndex", &logHeader_struct::startIndex},
        {"endIndex", &logHeader_struct::endIndex},
        {"nullValue", &logHeader_struct::nullValue},
        {"indexCurve", &logHeader_struct::indexCurve},
    };
    for (const auto& f : fields)
      if (xmlread::Named(c, f.name)) {
        h.*f.field = xmlread::ElementText(c);
        return;
      }
  });
}

// Depth and time curves each have their own remembered uids, list and current pointer, so neither
// walk disturbs the other's state.
void TThreadMapping::ParseLogCurveDepthBased(const pugi::xml_node& node) {
  ParseLogCurve(node, {&DepthUidWell, &DepthUidWellbore, &DepthUidLog, &DepthUidLogHeader,
                       &LastDepthCurveIndex, &DepthCurveList, &CurrentDepthCurve});
}

void TThreadMapping::ParseLogCurveDateTimeBased(const pugi::xml_node& node) {
  ParseLogCurve(node, {&TimeUidWell, &TimeUidWellbore, &TimeUidLog, &TimeUidLogHeader,
                       &LastTimeCurveIndex, &TimeCurveList, &CurrentTimeCurve});
}

// Works through pointers to the caller's members, so what it remembers outlives the walk. Three
// curves under one header become three entries with the same four parent uids.
void TThreadMapping::ParseLogCurve(const pugi::xml_node& node, const CurveContext& x) {
  using xmlread::ElementText;
  xmlread::WalkDescendants(node, [&x](const pugi::xml_node& c) {
    if (xmlread::Named(c, "wellLog")) {
      *x.uidWell = xmlread::AttrText(c, "uidWell");
      *x.uidWellbore = xmlread::AttrText(c, "uidWellbore");
      return;
    }
    if (xmlread::Named(c, "uidLog") && ParentNamed(c, "wellLog")) {
      *x.uidLog = xmlread::ElementText(c);
      return;
    }
    if (xmlread::Named(c, "logHeader")) {
      *x.uidLogHeader = xmlread::AttrText(c, "uid");
      return;
    }
    if (xmlread::Named(c, "logCurveInfo")) {
      ++*x.lastIndex;
      x.list->push_back(std::make_unique<LogCurve_struct>());
      LogCurve_struct* r = x.list->back().get();
      *x.current = r;
      // Copied at the moment the curve opens: wellLog, uidLog and logHeader must all have been
      // passed by then.
      r->uidWell = *x.uidWell;
      r->uidWellbore = *x.uidWellbore;
      r->uidLog = *x.uidLog;
      r->uidLogHeader = *x.uidLogHeader;
      return;
    }
    if (!*x.current || !ParentNamed(c, "logCurveInfo"))
      return;
    const struct {
      const char* name;
      QString LogCurve_struct::*field;
    } fields[] = {
        {"mnemonic", &LogCurve_struct::mnemonic},
        {"classWitsml", &LogCurve_struct::classWitsml},
        {"unit", &LogCurve_struct::unit},
        {"mnemAlias", &LogCurve_struct::mnemAlias},
        {"nullValue", &LogCurve_struct::nullValue},
        {"curveDescription", &LogCurve_struct::curveDescription},
        {"sensorOffset", &LogCurve_struct::sensorOffset},
        {"densData", &LogCurve_struct::densData},
        {"traceState", &LogCurve_struct::traceState},
        {"traceOrigin", &LogCurve_struct::traceOrigin},
        {"Item", &LogCurve_struct::Item},
        {"ColumnIndex", &LogCurve_struct::ColumnIndex},
        {"startIndex", &LogCurve_struct::startIndex},
        {"endIndex", &LogCurve_struct::endIndex},
        {"typeLogData", &LogCurve_struct::typeLogData},
        {"VxStandard", &LogCurve_struct::VxStandard},
    };
    for (const auto& f : fields)
      if (xmlread::Named(c, f.name)) {
        (*x.current)->*f.field = xmlread::ElementText(c);
        return;
      }
  });
}

bool TThreadMapping::SaveData() {
  try {
    // The local standard values are loaded once, so that the search for each depth curve needs no
    // query.
    MnemonicStandardList.clear();
    for (const auto& [id, value] : localdb::ReadStandardValueIDs()) {
      MnemonicStandardList.push_back(std::make_unique<MnemonicStandard_Struct>());
      CurrentMnemonicStandard = MnemonicStandardList.back().get();
      CurrentMnemonicStandard->ID = id;
      CurrentMnemonicStandard->StandardValue = value;
    }
    auto row = [](const LogCurve_struct& c) {
      localdb::LogMappingRow r;
      r.WitsmlWellID = c.uidWell;
      r.WitsmlWellboreID = c.uidWellbore;
      r.WitsmlWellLogID = c.uidLog;
      r.WitsmlLogHeaderID = c.uidLogHeader;
      r.WellLogMnemonic = c.mnemonic;
      r.StandardValueID = c.VxStandard;
      r.StartIndex = c.startIndex;
      return r;
    };
    // One transaction: a mapping is in the tables whole or not at all, so
    // a half-saved one is never taken for complete.
    localdb::Transaction t;
    localdb::MappingInserter insert(t);
    for (const auto& c : DepthCurveList) {
      // The first entry with the same text wins. With ID 7 for "GR", a curve whose VxStandard is
      // "GR" gets MnemonicID 7; without a match the row keeps its default.
      localdb::LogMappingRow r = row(*c);
      for (const auto& s : MnemonicStandardList)
        if (s->StandardValue == c->VxStandard) {
          r.MnemonicID = s->ID;
          break;
        }
      insert.Log(localdb::LogIndex::Depth, r);
    }
    // Time rows get no looked-up MnemonicID; it stays at the row's default.
    for (const auto& c : TimeCurveList)
      insert.Log(localdb::LogIndex::Time, row(*c));
    // Reached only when every insert returned; an exception leaves the block before it, and t goes
    // uncommitted.
    t.Commit();
    MnemonicStandardList.clear();
    // Would otherwise point into the list just cleared.
    CurrentMnemonicStandard = nullptr;
    return true;
  } catch (const std::exception& e) {
    LogException("TThreadMapping", "SaveData", e);
  }
  MnemonicStandardList.clear();
  CurrentMnemonicStandard = nullptr;
  return false;
}
