/*
 * Turns the XML requests of a WITSML client into replies made from a few simulated wellbores.
 * ParseRequest finds the kind from the root element and copies the fields of that kind into a map;
 * SimWorld::Answer picks a handler by kind, which builds its reply as text. Handlers read the map
 * with at(), so the keys in PathsOf must match theirs, and a request must be well formed before it
 * is answered. Numbers come from the wellbore's SimWell; submitted messages and the set of
 * unlisted wellbores change while serving, each behind its own lock.
 */
#include "tools/witsml-sim/SimWorld.h"

#include "common/EpicDate.h"
#include "common/XmlText.h"
#include "platform/NumText.h"

#include <pugixml.hpp>

#include <algorithm>
#include <climits>
#include <cmath>

namespace witsml {

namespace {

// Goes inside the root start tag of the list replies. It has no leading space, so the tag text
// before it must end with one.
const char* const kNs = "xmlns=\"http://www.witsml.org/schemas/1series\" version=\"1.4.1.1\"";
const char* const kHead = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
const char* const kServiceCompany = "Morwick Simulated Rig Services";

// The builders below join markup by hand, so text that comes from a request or a name has to pass
// through here, or a '&' or '<' in it would break the reply.
std::string Esc(const std::string& s) { return XmlEscape(std::string_view(s)); }

// UtcText of row times, one second after another: the date part is made
// once a day, the time of day from its digits.
class RowTimeText {
public:
  // Rows are expected in time order: the cached date helps as long as the day stays the same. Any
  // order still gives the right text, as a change of day in either direction makes the date anew.
  void Append(std::string& out, int64_t t) {
    // Rounds down for negative times too, where plain division would round towards zero. For t =
    // -1 this gives (-1 - 86399) / 86400 = -1, so s below becomes 86399, or 23:59:59 of the day
    // before the epoch.
    const int64_t day = t >= 0 ? t / 86400 : (t - 86399) / 86400;
    if (day != m_day) {
      m_day = day;
      const std::string text = UtcText(day * 86400);
      // Keeps the 'T' as well, so that the clock digits can follow directly.
      m_date = text.substr(0, text.find('T') + 1);
    }
    const int64_t s = t - day * 86400;
    // For s = 45296 the digits come out as 12:34:56: 45296 / 36000 = 1, 45296 / 3600 % 10 = 2,
    // 2096 / 600 = 3, 296 / 60 = 4, and 56 splits into 5 and 6. The array has no terminating zero,
    // which is why it is appended with its size.
    const char clock[] = {char('0' + s / 36000), char('0' + s / 3600 % 10), ':',
                          char('0' + s % 3600 / 600), char('0' + s % 600 / 60), ':',
                          char('0' + s % 60 / 10), char('0' + s % 10), 'Z'};
    out += m_date;
    out.append(clock, sizeof clock);
  }

private:
  // No time divides down to this day number, so the first Append is sure to make the date.
  int64_t m_day = INT64_MIN;
  std::string m_date;
};

// Escapes the text but not the name, so names must be plain literals that are valid XML names.
std::string El(const char* name, const std::string& text) {
  return std::string("<") + name + ">" + Esc(text) + "</" + name + ">";
}
// Like El with a unit attribute. The unit is not escaped either, so a unit in the channel tables
// must not hold a quote, '&' or '<'.
std::string ElU(const char* name, const char* uom, const std::string& text) {
  return std::string("<") + name + " uom=\"" + uom + "\">" + Esc(text) + "</" + name + ">";
}

struct ValuePath {
  const char* name;
  const char* xpath;
};

// Where each template keeps the values its placeholders fill in.
std::vector<ValuePath> PathsOf(RequestKind kind) {
  switch (kind) {
  case RequestKind::Wellbores: return {{"wellID", "//wellbore/@uidWell"}};
  case RequestKind::RealtimeValues:
    return {{"wellID", "//realtime/@uidWell"}, {"wellboreID", "//realtime/@uidWellbore"},
            {"realtimeID", "//realtime/@uid"}};
  case RequestKind::LastMessages:
  case RequestKind::RealtimeObjects:
    return {{"wellID", "//realtime/@uidWell"}, {"wellboreID", "//realtime/@uidWellbore"}};
  case RequestKind::RealtimeHeaders:
    return {{"wellID", "//realtime/@uidWell"}, {"wellboreID", "//realtime/@uidWellbore"},
            {"realtimeID", "//realtime/@uid"}};
  case RequestKind::GroupDefinitions:
    return {{"wellID", "//realtime/@uidWell"}, {"wellboreID", "//realtime/@uidWellbore"},
            {"realtimeID", "//realtime/@uid"}, {"realtimeHID", "//realtime/realtimeHeader/@uid"}};
  case RequestKind::ChannelDefinitions:
    return {{"wellID", "//realtime/@uidWell"}, {"wellboreID", "//realtime/@uidWellbore"},
            {"realtimeID", "//realtime/@uid"}, {"realtimeHID", "//realtime/realtimeHeader/@uid"},
            {"groupDefID", "//realtimeHeader/groupDefinition/@uid"}};
  case RequestKind::LogData:
    return {{"wellID", "//log/@uidWell"},          {"wellboreID", "//log/@uidWellbore"},
            {"logID", "//log/@uid"},               {"logHID", "//log/uidLogHeader"},
            {"TimeOrDepth", "//log/indexCurve"},   {"startValue", "//log/startIndex"},
            {"endValue", "//log/endIndex"},        {"mnemonic", "//log/logCurveInfo/mnemonic"}};
  case RequestKind::LogMessages:
    return {{"wellID", "//message/@uidWell"}, {"wellboreID", "//message/@uidWellbore"},
            {"timefrom", "//message/dTimFrom"}, {"timeto", "//message/dTimTo"}};
  case RequestKind::CuttingsLithology:
  case RequestKind::InterpretedLithology:
    return {{"WellID", "//mudLog/@uidWell"},       {"WellboreID", "//mudLog/@uidWellbore"},
            {"MudLogID", "//mudLog/@uid"},         {"StartDepth", "//mudLog/startMd"},
            {"EndDepth", "//mudLog/endMd"},        {"LithologyType", "//mudLog/geologyInterval/typeLithology"}};
  case RequestKind::MudLogs:
    return {{"WellID", "//mudLog/@uidWell"}, {"WellboreID", "//mudLog/@uidWellbore"}};
  case RequestKind::WellLogs: return {{"wellID", "//wellLog/@uidWell"}, {"wellboreID", "//wellLog/@uidWellbore"}};
  case RequestKind::LogHeaders:
    return {{"wellID", "//wellLog/@uidWell"}, {"wellboreID", "//wellLog/@uidWellbore"},
            {"logID", "//wellLog/uidLog"}};
  case RequestKind::LogCurveInfo:
    return {{"wellID", "//wellLog/@uidWell"}, {"wellboreID", "//wellLog/@uidWellbore"},
            {"logID", "//wellLog/uidLog"}, {"ulogID", "//wellLog/logHeader/@uid"}};
  case RequestKind::SubmitMessage:
  case RequestKind::SubmitRealtimeMessage:
    return {{"wellID", "//message/@uidWell"}, {"wellboreID", "//message/@uidWellbore"},
            {"time", "//message/dTim"}, {"Message", "//message/messageText"}};
  case RequestKind::ExportByDepth:
    return {{"wellId", "/*/uidWell"},         {"WellboreID", "/*/uidWellbore"},
            {"ExportType", "/*/exportType"},  {"Depth_From", "/*/depthFrom"},
            {"Depth_End", "/*/depthTo"},      {"Interval", "/*/intervalTenths"}};
  case RequestKind::ExportByTime:
    return {{"wellId", "/*/uidWell"},         {"WellboreID", "/*/uidWellbore"},
            {"ExportType", "/*/exportType"},  {"Date_From", "/*/dateFrom"},
            {"Date_End", "/*/dateTo"},        {"Time_Zone", "/*/timeZoneSeconds"},
            {"Interval", "/*/intervalSeconds"}};
  default: return {};
  }
}

// Value of the first match, be it an attribute or the text of an element. No match and a failing
// XPath both give an empty string, so callers can't tell an absent field from an empty one.
// pugixml compares names as they are written, so a default xmlns on the request does not hide its
// elements from these paths.
std::string Text(const pugi::xml_document& doc, const char* xpath) {
  try {
    const pugi::xpath_node n = doc.select_node(xpath);
    if (n.attribute()) return n.attribute().value();
    if (n.node()) return n.node().text().get();
  } catch (const pugi::xpath_exception&) {
  }
  return "";
}

std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  const size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

// No well is deeper (or higher) than this many metres; depths of a request
// are clamped to it so that every later conversion to an integer is defined.
constexpr double kDepthLimit = 1e6;

// The leading number of a request value within [-kDepthLimit, kDepthLimit]
// (infinities clamped); fallback when the text holds no number or NaN.
double DepthOf(const std::string& text, double fallback) {
  const double v = platform::LeadingDouble(text);
  // NaN has to be caught before the clamp: its comparisons are false, so std::clamp would hand it
  // back, and the later cast to an integer would be undefined.
  if (std::isnan(v)) return fallback;
  return std::clamp(v, -kDepthLimit, kDepthLimit);
}

int64_t TimeOf(const std::string& text) { return GetEpicDateFromWitsmlDate(Trim(text)); }

// Gives the index of the fixed entry that an extra copies, not a position in the list, so an extra
// has the values and unit of its base. Returns -1 when no extra has that name.
int Lookup(const std::vector<SimWorld::Extra>& extras, const std::string& mnemonic) {
  for (const SimWorld::Extra& e : extras)
    if (e.mnemonic == mnemonic) return e.base;
  return -1;
}

} // namespace

namespace {

// ASCII letters and underscore only; a name that starts with another character is not seen as an
// element by FirstElementName.
bool NameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool NameChar(char c) { return NameStart(c) || (c >= '0' && c <= '9') || c == '.' || c == ':' || c == '-'; }

// The name of the first element: markup before it (the declaration and
// other processing instructions, comments, a document type) is skipped.
std::string_view FirstElementName(std::string_view text) {
  size_t p = 0;
  while ((p = text.find('<', p)) != std::string_view::npos) {
    const std::string_view rest = text.substr(p);
    size_t skipTo = std::string_view::npos;
    // Tested before the general "<!" case, because a comment may contain '>' and ends only at
    // "-->".
    if (rest.substr(0, 4) == "<!--") {
      skipTo = text.find("-->", p + 4);
      if (skipTo != std::string_view::npos) skipTo += 3;
    } else if (rest.substr(0, 2) == "<?") {
      skipTo = text.find("?>", p + 2);
      if (skipTo != std::string_view::npos) skipTo += 2;
    } else if (rest.substr(0, 2) == "<!") {
      skipTo = text.find('>', p + 2);
      if (skipTo != std::string_view::npos) skipTo += 1;
    } else if (rest.size() > 1 && NameStart(rest[1])) {
      // The character at index 1 has already passed NameStart, so the scan goes on from index 2; a
      // one-letter name therefore ends with e = 2 and length 1.
      size_t e = 2;
      while (e < rest.size() && NameChar(rest[e])) ++e;
      return rest.substr(1, e - 1);
    } else {
      // A '<' that opens no element, as in "</x>" or "< 5", is passed by one character and the
      // search goes on.
      skipTo = p + 1;
    }
    if (skipTo == std::string_view::npos) break;
    p = skipTo;
  }
  return {};
}

// Walks the enum by number, so it relies on Login being the first kind with a root element and
// ExportByTime the last, without gaps between them. A kind added outside that range would come
// back as Unknown. If two kinds had the same root, the lower one would win.
RequestKind KindOfRoot(std::string_view root) {
  for (int k = static_cast<int>(RequestKind::Login); k <= static_cast<int>(RequestKind::ExportByTime); ++k)
    if (root == RequestRootElement(static_cast<RequestKind>(k))) return static_cast<RequestKind>(k);
  return RequestKind::Unknown;
}

} // namespace

// Needs no parse and copies nothing out of the body, so it also names the kind of a body that
// ParseRequest finds ill-formed.
RequestKind RequestKindOf(std::string_view body) { return KindOfRoot(FirstElementName(body)); }

// Splits a body into kind, token, values, channels and curves. An ill-formed body still gets its
// kind, by a plain text scan, so that the caller can tell what was asked; its token and values
// stay empty and wellFormed stays false. Such a result must not go to Answer, whose handlers would
// throw on the absent keys.
ParsedRequest ParseRequest(const std::string& body) {
  ParsedRequest r;
  // An export curve list row left empty comes as "</>", which no XML reader
  // takes; it names no curve, so it is dropped (in one pass).
  std::string text;
  text.reserve(body.size());
  for (size_t from = 0;;) {
    // With the body "a</>b" the first round finds p = 1, appends "a" and moves to 4; the second
    // finds nothing, appends the rest "b" and stops.
    const size_t p = body.find("</>", from);
    text.append(body, from, p == std::string::npos ? std::string::npos : p - from);
    if (p == std::string::npos) break;
    from = p + 3;
  }

  pugi::xml_document doc;
  const pugi::xml_parse_result ok = doc.load_buffer(text.data(), text.size());
  if (ok) {
    r.wellFormed = true;
    r.kind = KindOfRoot(doc.document_element().name());
  } else {
    // Scans the text with the empty rows already dropped. Those could not be taken for a name
    // anyway, as '/' is no NameStart.
    r.kind = KindOfRoot(FirstElementName(text));
  }
  if (!r.wellFormed) return r;

  if (pugi::xml_node t = doc.document_element().child("Token")) {
    r.hasToken = true;
    r.token = t.text().get();
  }
  // Enters each key of the kind, with an empty string where the request lacks the field. This is
  // what lets the handlers use at() without a check.
  for (const ValuePath& p : PathsOf(r.kind)) r.values[p.name] = Text(doc, p.xpath);
  if (r.kind == RequestKind::RealtimeValues) {
    std::string joined;
    // Keeps the order asked and also repeats; RealtimeValues drops the repeats when it answers.
    // The joined form, such as "A,B", is kept beside the list under a key of its own.
    for (const pugi::xpath_node& n : doc.select_nodes("//realtime/channel/mnemonic")) {
      r.channels.push_back(Trim(n.node().text().get()));
      joined += (joined.empty() ? "" : ",") + r.channels.back();
    }
    r.values["request"] = joined;
  }
  if (r.kind == RequestKind::ExportByDepth || r.kind == RequestKind::ExportByTime) {
    std::string joined;
    // A curve is given by the name of its element, not by its text, so <curves><ROP/></curves>
    // asks for ROP. Without a curves element the loop runs over nothing and the list stays empty.
    for (pugi::xml_node c : doc.document_element().child("curves").children()) {
      if (c.type() != pugi::node_element) continue;
      r.curves.push_back(c.name());
      joined += (joined.empty() ? "" : ",") + r.curves.back();
    }
    r.values["Curves"] = joined;
  }
  return r;
}

// Builds the three wellbores and the names of the extra curves and channels. The bases are
// collected first because make() takes the remainder by their number, which must not be zero once
// an extra is wanted. The index entries are left out as bases, since an extra copy of the index
// would carry no measurement.
SimWorld::SimWorld(uint64_t seed, int64_t start, int historyDays, int extraLogCurves, int extraChannels) {
  // Extras cycle over the fixed entries that are not the index.
  auto make = [](std::vector<Extra>& out, const char* prefix, int count, const std::vector<int>& bases) {
    for (int k = 0; k < count; ++k)
      out.push_back({prefix + std::to_string(k + 1), bases[static_cast<size_t>(k) % bases.size()]});
  };
  std::vector<int> channelBases, depthBases;
  for (size_t i = 0; i < RealtimeChannels().size(); ++i)
    if (std::string(RealtimeChannels()[i].standard) != "DATETIME") channelBases.push_back(static_cast<int>(i));
  for (size_t i = 0; i < DepthCurves().size(); ++i)
    if (std::string(DepthCurves()[i].standard) != "DEPHEMEAS") depthBases.push_back(static_cast<int>(i));
  extraLogCurves = std::max(0, extraLogCurves);
  // The time log gets the odd one: 5 extras give 5 - 2 = 3 time curves, XT1 to XT3, and 2 depth
  // curves, XD1 and XD2. A negative count was raised to zero above.
  make(m_extraTimeCurves, "XT", extraLogCurves - extraLogCurves / 2, channelBases);
  make(m_extraDepthCurves, "XD", extraLogCurves / 2, depthBases);
  make(m_extraChannels, "XC", std::max(0, extraChannels), channelBases);

  // Spud on a whole hour so that the blocks fall on tidy times.
  const int64_t spud = (start - int64_t(historyDays) * 86400) / 3600 * 3600;
  // The spud above is rounded down to the hour: start 1000000 with one day of history gives
  // 913600, then 253 * 3600 = 910800.
  auto add = [&](const char* well, const char* wellName, const char* country, const char* field, const char* uid,
                 const char* name, uint64_t salt, int64_t spudAt, double depth) {
    Wellbore wb;
    wb.wellUid = well;
    wb.wellName = wellName;
    wb.country = country;
    wb.field = field;
    wb.uid = uid;
    wb.name = name;
    // Gives each wellbore its own number stream from one seed: seed 7 becomes 7000022, 7000023 and
    // 7000024 for the salts 1 to 3. Unsigned arithmetic wraps, so a large seed is no problem.
    // Changing a salt changes the whole history of that wellbore.
    wb.sim = std::make_unique<SimWell>(seed * 1000003ull + salt, spudAt, depth);
    m_wellbores.push_back(std::move(wb));
  };
  // Wellbores of one well must stay next to each other, because Wells() drops only neighbouring
  // repeats of a well. The later spuds are offsets from the first: with less than three days of
  // history the sidetrack is spudded after start, and its logs have no rows until then.
  add("W-001", "Brenna A-1", "Norway", "Brenna", "WB-001-1", "A-1 Main Bore", 1, spud, 450.0);
  add("W-001", "Brenna A-1", "Norway", "Brenna", "WB-001-2", "A-1 Sidetrack 1", 2, spud + 3 * 86400, 1200.0);
  add("W-002", "Halden B-2", "United Kingdom", "Halden", "WB-002-1", "B-2 Main Bore", 3, spud + 86400, 300.0);
}

// Index into RealtimeChannels(), or -1 for an unknown name. Fixed names are tried first, so an
// extra of the same name would be hidden.
int SimWorld::TimeCurveIndex(const std::string& mnemonic) const {
  const int c = ChannelIndexByMnemonic(mnemonic);
  return c >= 0 ? c : Lookup(m_extraTimeCurves, mnemonic);
}

// Index into DepthCurves(), which is a different numbering from the channel ids; the two must not
// be mixed.
int SimWorld::DepthCurveIndex(const std::string& mnemonic) const {
  const int c = DepthCurveIndexByMnemonic(mnemonic);
  return c >= 0 ? c : Lookup(m_extraDepthCurves, mnemonic);
}

// Same numbering as TimeCurveIndex but with the extra channels, so an XT name is unknown to
// real-time requests and an XC name to the time log.
int SimWorld::ChannelIndex(const std::string& mnemonic) const {
  const int c = ChannelIndexByMnemonic(mnemonic);
  return c >= 0 ? c : Lookup(m_extraChannels, mnemonic);
}

// Both uids must match, so a wellbore asked for under the wrong well is not found. The pointer
// goes into m_wellbores and would dangle if the vector grew; it is filled in the constructor.
// Returns null when there is no match, which callers must check.
SimWorld::Wellbore* SimWorld::Find(const std::string& wellUid, const std::string& wellboreUid) {
  for (Wellbore& wb : m_wellbores)
    if (wb.wellUid == wellUid && wb.uid == wellboreUid) return &wb;
  return nullptr;
}

// Takes the time of the request as now, so that a whole reply describes one moment. Submit and
// Export make their own reply, as Export also sets the content type and a status; the others fill
// in the body alone.
SimServer::Reply SimWorld::Answer(const ParsedRequest& r, int64_t now) {
  SimServer::Reply reply;
  const auto& v = r.values;
  auto get = [&](const char* k) {
    auto it = v.find(k);
    return it == v.end() ? std::string() : it->second;
  };
  switch (r.kind) {
  case RequestKind::Wells: reply.body = Wells(); break;
  case RequestKind::Wellbores: reply.body = Wellbores(get("wellID"), false); break;
  case RequestKind::AllWellbores: reply.body = Wellbores("", true); break;
  case RequestKind::RealtimeValues: reply.body = RealtimeValues(r, now); break;
  case RequestKind::LastMessages: reply.body = LastMessages(r, now); break;
  case RequestKind::LogData: reply.body = LogData(r, now); break;
  case RequestKind::LogMessages: reply.body = LogMessages(r, now); break;
  case RequestKind::CuttingsLithology: reply.body = Lithology(r, now, true); break;
  case RequestKind::InterpretedLithology: reply.body = Lithology(r, now, false); break;
  case RequestKind::MudLogs: reply.body = MudLogs(r); break;
  // The last argument is how deep the reply goes: 1 lists the logs, 2 gives the header of one log,
  // 3 lists the curves under that header. RealtimeMapping below uses 1 to 4 the same way, down to
  // the channels of one group.
  case RequestKind::WellLogs: reply.body = WellLogs(r, now, 1); break;
  case RequestKind::LogHeaders: reply.body = WellLogs(r, now, 2); break;
  case RequestKind::LogCurveInfo: reply.body = WellLogs(r, now, 3); break;
  case RequestKind::RealtimeObjects: reply.body = RealtimeMapping(r, now, 1); break;
  case RequestKind::RealtimeHeaders: reply.body = RealtimeMapping(r, now, 2); break;
  case RequestKind::GroupDefinitions: reply.body = RealtimeMapping(r, now, 3); break;
  case RequestKind::ChannelDefinitions: reply.body = RealtimeMapping(r, now, 4); break;
  case RequestKind::SubmitMessage:
  case RequestKind::SubmitRealtimeMessage: return Submit(r, now);
  case RequestKind::ExportByDepth: return Export(r, now, true);
  case RequestKind::ExportByTime: return Export(r, now, false);
  // Takes in Unknown and also kinds without a case above, such as Login.
  default:
    reply.status = 400;
    reply.body = std::string(kHead) + "<error><message>Unknown request</message></error>\n";
  }
  return reply;
}

std::string SimWorld::Wells() {
  std::string s = std::string(kHead) + "<wells " + kNs + ">\n";
  std::string last;
  for (const Wellbore& wb : m_wellbores) {
    // One entry per well although the list holds wellbores. Comparing with the previous one is
    // enough because those of a well are adjacent.
    if (wb.wellUid == last) continue;
    last = wb.wellUid;
    s += "  <well uid=\"" + Esc(wb.wellUid) + "\">" + El("name", wb.wellName) + El("country", wb.country) +
         El("field", wb.field) + El("operator", "Morwick Operations") + "</well>\n";
  }
  return s + "</wells>\n";
}

// Affects the Wellbores reply alone: Find does not look at this set, so a client that knows the
// uids still gets the data of an unlisted wellbore. Listing one that was not unlisted, or
// unlisting it twice, changes nothing.
void SimWorld::SetWellboreListed(const std::string& wellboreUid, bool listed) {
  std::lock_guard<std::mutex> guard(m_unlistedLock);
  if (listed)
    m_unlisted.erase(wellboreUid);
  else
    m_unlisted.insert(wellboreUid);
}

std::string SimWorld::Wellbores(const std::string& wellUid, bool all) {
  std::string s = std::string(kHead) + "<wellbores " + kNs + ">\n";
  // Copied under the lock so that the reply text is built without holding it.
  std::set<std::string> unlisted;
  {
    std::lock_guard<std::mutex> guard(m_unlistedLock);
    unlisted = m_unlisted;
  }
  for (const Wellbore& wb : m_wellbores) {
    if (!all && wb.wellUid != wellUid) continue;
    if (unlisted.count(wb.uid)) continue;
    s += "  <wellbore uidWell=\"" + Esc(wb.wellUid) + "\" uid=\"" + Esc(wb.uid) + "\">" + El("nameWell", wb.wellName) +
         El("name", wb.name) + El("statusWellbore", "active") + "</wellbore>\n";
  }
  return s + "</wellbores>\n";
}

std::string SimWorld::RealtimeValues(const ParsedRequest& r, int64_t now) {
  std::string s = std::string(kHead) + "<realtimes " + kNs + ">\n";
  Wellbore* wb = Find(r.values.at("wellID"), r.values.at("wellboreID"));
  // An unknown wellbore or object is no error here: the reply is an empty list, and the other list
  // handlers do the same.
  if (!wb || r.values.at("realtimeID") != "RT-1") return s + "</realtimes>\n";
  SimWell& w = *wb->sim;
  const std::string hole = FixedText(w.HoleDepth(now), 2);
  const std::string time = UtcText(now);
  s += "  <realtime uidWell=\"" + Esc(wb->wellUid) + "\" uidWellbore=\"" + Esc(wb->uid) + "\" uid=\"RT-1\">\n";
  s += "    " + El("dTim", time) + ElU("md", "m", hole) + El("activityCode", std::to_string(w.Activity(now))) + "\n";
  // Each channel once, in the order asked; the mnemonic comes first.
  std::vector<std::string> seen;
  for (const std::string& m : r.channels) {
    // The name is noted before the lookup, so an unknown one is skipped quickly when repeated.
    // Names without a channel are left out of the reply without an error.
    if (std::find(seen.begin(), seen.end(), m) != seen.end()) continue;
    seen.push_back(m);
    const int c = ChannelIndex(m);
    if (c < 0) continue;
    // valuedepth is the channel's value indexed by depth (the depth tracks
    // plot it), here the value at the bit's depth now, in the value's unit.
    const char* unit = RealtimeChannels()[static_cast<size_t>(c)].unit;
    const std::string value = w.ValueText(c, now);
    s += "    <channel>" + El("mnemonic", m) + El("dTim", time) + ElU("md", "m", hole) +
         ElU("value", unit, value) + ElU("valuedepth", unit, value) + "</channel>\n";
  }
  return s + "  </realtime>\n</realtimes>\n";
}

// Merges the messages the simulation makes with those clients submitted; both bounds are
// inclusive. The lock covers the submitted list, which Submit may extend from another thread, and
// is released before the sort. The sort is stable, so within one second generated messages come
// first and submitted ones keep the order they arrived in.
std::vector<WellMessage> SimWorld::AllMessages(Wellbore& wb, int64_t from, int64_t to) {
  std::vector<WellMessage> out = wb.sim->Messages(from, to);
  {
    std::lock_guard<std::mutex> guard(m_messagesLock);
    for (const WellMessage& m : wb.submitted)
      if (m.time >= from && m.time <= to) out.push_back(m);
  }
  std::stable_sort(out.begin(), out.end(), [](const WellMessage& a, const WellMessage& b) { return a.time < b.time; });
  return out;
}

std::string SimWorld::LastMessages(const ParsedRequest& r, int64_t now) {
  std::string s = std::string(kHead) + "<realtimes " + kNs + ">\n";
  Wellbore* wb = Find(r.values.at("wellID"), r.values.at("wellboreID"));
  if (!wb) return s + "</realtimes>\n";
  // Looks back two days and keeps the newest five, written newest first: of eight messages the
  // first three are erased and the rest come out as 8, 7, 6, 5, 4. A submitted message dated after
  // now appears once that time is reached.
  std::vector<WellMessage> all = AllMessages(*wb, now - 2 * 86400, now);
  if (all.size() > 5) all.erase(all.begin(), all.end() - 5);
  s += "  <realtime uidWell=\"" + Esc(wb->wellUid) + "\" uidWellbore=\"" + Esc(wb->uid) + "\" uid=\"RT-1\">\n";
  s += "    <lastMessages>\n";
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    s += "      <lastMessage>" + El("dTim", UtcText(it->time)) + El("messageText", it->text) + "</lastMessage>\n";
  return s + "    </lastMessages>\n  </realtime>\n</realtimes>\n";
}

// Answers a range of one curve from the time log or the depth log; the log and its header must
// belong together, or the list is empty. An unknown curve gives the log with its index curve and
// no rows.
std::string SimWorld::LogData(const ParsedRequest& r, int64_t now) {
  const auto& v = r.values;
  std::string s = std::string(kHead) + "<logs " + kNs + ">\n";
  Wellbore* wb = Find(v.at("wellID"), v.at("wellboreID"));
  const std::string logId = v.at("logID");
  const bool timeLog = logId == "LOG-TIME" && v.at("logHID") == "LH-TIME";
  const bool depthLog = logId == "LOG-DEPTH" && v.at("logHID") == "LH-DEPTH";
  if (!wb || (!timeLog && !depthLog)) return s + "</logs>\n";
  SimWell& w = *wb->sim;
  const std::string mnemonic = Trim(v.at("mnemonic"));
  const int curve = timeLog ? TimeCurveIndex(mnemonic) : DepthCurveIndex(mnemonic);
  s += "  <log uidWell=\"" + Esc(wb->wellUid) + "\" uidWellbore=\"" + Esc(wb->uid) + "\" uid=\"" + logId + "\">\n";
  s += "    " + El("nameWell", wb->wellName) + El("nameWellbore", wb->name) +
       El("name", timeLog ? "Time log" : "Depth log") + "\n";
  // The asked curve first, then the index: the rows are index first.
  const char* indexName = timeLog ? "TIME" : "DEPTH";
  if (curve >= 0) {
    const char* unit = timeLog ? RealtimeChannels()[static_cast<size_t>(curve)].unit
                               : DepthCurves()[static_cast<size_t>(curve)].unit;
    s += "    <logCurveInfo uid=\"" + Esc(mnemonic) + "\">" + El("mnemonic", mnemonic) + El("unit", unit) +
         "</logCurveInfo>\n";
  }
  s += std::string("    <logCurveInfo uid=\"") + indexName + "\">" + El("mnemonic", indexName) +
       El("unit", timeLog ? "s" : "m") + "</logCurveInfo>\n";
  s += "    <logData>\n";
  if (curve >= 0) {
    s += std::string("      <mnemonicList>") + indexName + "," + Esc(mnemonic) + "</mnemonicList>\n";
    // The rows go straight into the reply: at tens of thousands of rows,
    // each copy of the text costs more than making it.
    std::string& rows = s;
    if (timeLog) {
      // The range is cut to the life of the well: nothing before the spud and nothing after now.
      // If the bounds cross, the loop makes no row.
      int64_t from = std::max(TimeOf(v.at("startValue")), w.Spud());
      int64_t to = std::min(TimeOf(v.at("endValue")), now);
      to = std::min(to, from + 3 * 86400);  // one reply covers at most three days
      // A row has 42 fixed characters: 12 before the time, 20 for the time, a comma, and 9 after
      // the value. That leaves 14 for the value in the 56 reserved. The full three days are 259201
      // rows, some 14.5 MB. The max with 0 matters for an empty range, where a negative count
      // would turn into a huge size_t.
      rows.reserve(s.size() + 64 + static_cast<size_t>(std::max<int64_t>(0, to - from + 1)) * 56);
      RowTimeText time;
      for (int64_t t = from; t <= to; ++t) {
        rows += "      <data>";
        time.Append(rows, t);
        rows += ',';
        rows += w.ValueText(curve, t);
        rows += ",</data>\n";
      }
    } else {
      // Text without a number falls back to the spud depth here and to the present hole depth
      // below, so an open range means the whole drilled section.
      const double top = std::max(DepthOf(v.at("startValue"), w.SpudDepth()), w.SpudDepth());
      const double bottom = std::min(DepthOf(v.at("endValue"), w.HoleDepth(now)), w.HoleDepth(now));
      // Depths are counted in tenths of a metre, so rounding errors don't add up over the rows.
      // The small slack keeps a row when the product lands a hair on the wrong side of a whole
      // number. From 450.0 to 450.25 this gives k = 4500 to 4502, so the rows 450.0, 450.1 and
      // 450.2. The cap of 200000 steps is 20 km of hole.
      const int64_t k0 = static_cast<int64_t>(std::ceil(top * 10.0 - 1e-9));
      const int64_t k1 = std::min(static_cast<int64_t>(std::floor(bottom * 10.0 + 1e-9)), k0 + 200000);
      for (int64_t k = k0; k <= k1; ++k) {
        const double d = static_cast<double>(k) / 10.0;
        rows += "      <data>";
        rows += FixedText(d, 1);
        rows += ',';
        rows += w.DepthValueText(curve, d, now);
        rows += ",</data>\n";
      }
    }
  }
  s += "    </logData>\n  </log>\n</logs>\n";
  return s;
}

std::string SimWorld::LogMessages(const ParsedRequest& r, int64_t now) {
  const auto& v = r.values;
  std::string s = std::string(kHead) + "<messages " + kNs + ">\n";
  Wellbore* wb = Find(v.at("wellID"), v.at("wellboreID"));
  if (!wb) return s + "</messages>\n";
  const int64_t from = TimeOf(v.at("timefrom"));
  const int64_t to = std::min(TimeOf(v.at("timeto")), now);
  // At most seven days are covered, counted from the start: a longer range gets its first week,
  // not its latest one, and the client has to ask on from there.
  for (const WellMessage& m : AllMessages(*wb, from, std::min(to, from + 7 * 86400))) {
    s += "  <message uidWell=\"" + Esc(wb->wellUid) + "\" uidWellbore=\"" + Esc(wb->uid) + "\" uid=\"MSG-" +
         std::to_string(m.time) + "\">" + El("dTim", UtcText(m.time)) + El("messageText", m.text) + "</message>\n";
  }
  return s + "</messages>\n";
}

std::string SimWorld::MudLogs(const ParsedRequest& r) {
  std::string s = std::string(kHead) + "<mudLogs " + kNs + ">\n";
  Wellbore* wb = Find(r.values.at("WellID"), r.values.at("WellboreID"));
  if (!wb) return s + "</mudLogs>\n";
  s += "  <mudLog uidWell=\"" + Esc(wb->wellUid) + "\" uidWellbore=\"" + Esc(wb->uid) + "\" uid=\"ML-1\">" +
       El("nameWell", wb->wellName) + El("nameWellbore", wb->name) + El("name", "Mud log") +
       El("objectGrowing", "true") + "</mudLog>\n";
  return s + "</mudLogs>\n";
}

std::string SimWorld::Lithology(const ParsedRequest& r, int64_t now, bool cuttings) {
  const auto& v = r.values;
  std::string s = std::string(kHead) + "<mudLogs " + kNs + ">\n";
  Wellbore* wb = Find(v.at("WellID"), v.at("WellboreID"));
  if (!wb || v.at("MudLogID") != "ML-1") return s + "</mudLogs>\n";
  // A bound without a number counts as 0, so a request without an end depth does not ask for the
  // whole well. The span is then cut to 5000 m below its top.
  const double top = DepthOf(v.at("StartDepth"), 0);
  double bottom = DepthOf(v.at("EndDepth"), 0);
  bottom = std::min(bottom, top + 5000.0);
  s += "  <mudLog uidWell=\"" + Esc(wb->wellUid) + "\" uidWellbore=\"" + Esc(wb->uid) + "\" uid=\"ML-1\">\n";
  s += "    " + El("nameWell", wb->wellName) + El("nameWellbore", wb->name) + El("name", "Mud log") + "\n";
  const auto intervals = cuttings ? wb->sim->Cuttings(top, bottom, now) : wb->sim->Interpreted(top, bottom, now);
  for (const LithInterval& iv : intervals) {
    // The uid is made from the kind and the top depth, as in GI-C1200, so cuttings and interpreted
    // intervals at one depth stay apart.
    s += "    <geologyInterval uid=\"GI-" + std::string(cuttings ? "C" : "I") + std::to_string(iv.top) + "\">" +
         El("typeLithology", cuttings ? "cuttings" : "interpreted") + ElU("mdTop", "m", std::to_string(iv.top)) +
         ElU("mdBottom", "m", std::to_string(iv.bottom));
    if (cuttings) {
      int n = 0;
      // Numbering starts again at L1 in each interval, so a uid is unique within its interval
      // only.
      for (const LithShare& sh : iv.shares)
        s += "<lithology uid=\"L" + std::to_string(++n) + "\">" + El("codeLith", sh.code) +
             ElU("lithPc", "%", std::to_string(sh.percent)) + "</lithology>";
    } else {
      // Writes a single rock, the first share; this needs Interpreted to return at least one share
      // per interval, as front() of an empty vector is undefined.
      s += El("lithostratigraphic", iv.shares.front().code);
    }
    s += "</geologyInterval>\n";
  }
  return s + "  </mudLog>\n</mudLogs>\n";
}

// One builder for three requests, with level as the depth of detail. Levels 2 and 3 narrow the
// reply to the log asked for; an unknown log leaves the list empty.
std::string SimWorld::WellLogs(const ParsedRequest& r, int64_t now, int level) {
  const auto& v = r.values;
  std::string s = std::string(kHead) + "<wellLogs " + kNs + ">\n";
  Wellbore* wb = Find(v.at("wellID"), v.at("wellboreID"));
  if (!wb) return s + "</wellLogs>\n";
  SimWell& w = *wb->sim;
  const std::string open = "  <wellLog uidWell=\"" + Esc(wb->wellUid) + "\" uidWellbore=\"" + Esc(wb->uid) + "\">";
  struct Log {
    const char* uid;
    const char* header;
    const char* name;
    bool time;
  };
  const Log logs[] = {{"LOG-TIME", "LH-TIME", "Time log", true}, {"LOG-DEPTH", "LH-DEPTH", "Depth log", false}};
  for (const Log& log : logs) {
    // The level is tested first on purpose: a level 1 request has no logID key and a level 2
    // request no ulogID key, so at() would throw without the short circuit.
    if (level >= 2 && v.at("logID") != log.uid) continue;
    if (level >= 3 && v.at("ulogID") != log.header) continue;
    // Index bounds in the log's own terms, a time or metres with two decimals. The end moves with
    // now, so the same request gives a larger range later.
    const std::string start = log.time ? UtcText(w.Spud()) : FixedText(w.SpudDepth(), 2);
    const std::string end = log.time ? UtcText(now) : FixedText(w.HoleDepth(now), 2);
    s += open + El("uidLog", log.uid);
    if (level == 1) {
      s += El("nameWell", wb->wellName) + El("nameWellbore", wb->name) + El("name", log.name) + "<customData/>";
    } else if (level == 2) {
      s += std::string("<logHeader uid=\"") + log.header + "\">" + El("objectGrowing", "true") +
           El("serviceCompany", kServiceCompany) + El("creationDate", UtcText(w.Spud())) +
           El("description", log.name) + El("indexType", log.time ? "DateTime" : "Depth") + El("minIndex", start) +
           El("maxIndex", end) + El("indexUnits", log.time ? "s" : "m") + El("startIndex", start) +
           El("endIndex", end) + El("nullValue", "-9999") + El("indexCurve", log.time ? "TIME" : "DEPTH") +
           "</logHeader>";
    } else {
      s += std::string("<logHeader uid=\"") + log.header + "\">\n";
      // Writes one curve for either log type. It takes start and end from the log of this round,
      // so each curve is said to span the whole log.
      auto curve = [&](const char* mnem, const char* unit, const char* desc, const char* standard, const char* type) {
        s += std::string("    <logCurveInfo uid=\"") + mnem + "\">" + El("mnemonic", mnem) +
             El("classWitsml", "") + El("unit", unit) + El("mnemAlias", mnem) + El("nullValue", "-9999") +
             El("curveDescription", desc) + El("startIndex", start) + El("endIndex", end) +
             El("typeLogData", type) + El("VxStandard", standard) + "</logCurveInfo>\n";
      };
      auto timeCurve = [&](const char* mnem, const ChannelInfo& c) {
        curve(mnem, c.unit, c.description, c.standard, std::string(c.standard) == "DATETIME" ? "date time" : "double");
      };
      auto depthCurve = [&](const char* mnem, const DepthCurveInfo& c) {
        curve(mnem, c.unit, c.description, c.standard, "double");
      };
      if (log.time) {
        for (const ChannelInfo& c : RealtimeChannels()) timeCurve(c.mnemonic, c);
        // An extra is listed under its own name with the unit, description and standard value of
        // its base, which matches the values LogData gives for it.
        for (const Extra& e : m_extraTimeCurves)
          timeCurve(e.mnemonic.c_str(), RealtimeChannels()[static_cast<size_t>(e.base)]);
      } else {
        for (const DepthCurveInfo& c : DepthCurves()) depthCurve(c.mnemonic, c);
        for (const Extra& e : m_extraDepthCurves)
          depthCurve(e.mnemonic.c_str(), DepthCurves()[static_cast<size_t>(e.base)]);
      }
      s += "  </logHeader>";
    }
    s += "</wellLog>\n";
  }
  return s + "</wellLogs>\n";
}

// Like WellLogs, but for the real-time tree: object, header, groups, then the channels of one
// group. An unknown object or header uid gives an empty list; an unknown group at level 4 gives
// the header without a group.
std::string SimWorld::RealtimeMapping(const ParsedRequest& r, int64_t now, int level) {
  const auto& v = r.values;
  std::string s = std::string(kHead) + "<realtimes " + kNs + ">\n";
  Wellbore* wb = Find(v.at("wellID"), v.at("wellboreID"));
  // The level tests guard the at() calls, since the shallower kinds have no such keys in their
  // value map.
  if (!wb || (level >= 2 && v.at("realtimeID") != "RT-1") || (level >= 3 && v.at("realtimeHID") != "RTH-1"))
    return s + "</realtimes>\n";
  SimWell& w = *wb->sim;
  s += "  <realtime uidWell=\"" + Esc(wb->wellUid) + "\" uidWellbore=\"" + Esc(wb->uid) + "\" uid=\"RT-1\">";
  if (level == 1) {
    s += El("dTim", UtcText(now)) + ElU("md", "m", FixedText(w.HoleDepth(now), 2)) +
         El("activityCode", std::to_string(w.Activity(now))) + El("dataGroup", "drilling") + "<customData/>";
  } else {
    s += "\n    <realtimeHeader uid=\"RTH-1\">";
    if (level == 2) {
      s += El("nameWell", wb->wellName) + El("serviceCompany", kServiceCompany) + El("runNumber", "1") +
           El("pass", "1") + El("creationDate", UtcText(w.Spud())) + El("description", "Surface and mud logging data");
    } else {
      struct Group {
        const char* uid;
        const char* id;
        const char* data;
        int group;
      };
      const Group groups[] = {{"GD-DRILL", "1", "drilling", 0}, {"GD-MUD", "2", "mud and gas", 1}};
      for (const Group& g : groups) {
        // Level 3 lists both groups; level 4 keeps the one asked for.
        if (level == 4 && v.at("groupDefID") != g.uid) continue;
        s += std::string("\n      <groupDefinition uid=\"") + g.uid + "\">" + El("id", g.id);
        if (level == 3) {
          s += El("multiplexed", "false") + El("dataGroup", g.data) + El("persistedAsLog", "true") +
               El("persistedAsWellLog", "LOG-TIME") + El("comment", std::string("Channels of the ") + g.data + " group");
        } else {
          auto channel = [&](const std::string& mnem, const ChannelInfo& c) {
            // Run over the full channel list for a group, so a channel whose group is neither 0
            // nor 1 would not show up at all. An extra falls into the group of its base.
            if (c.group != g.group) return;
            const std::string sv = c.standard;
            const char* type = sv == "DATETIME" ? "date time" : sv == "ACTIVITYCODE" ? "int" : "double";
            s += "\n        <channelDefinition uid=\"" + mnem + "\">" + El("mnemonic", mnem) +
                 El("dataType", type) + El("classWitsml", "") + El("description", c.description) +
                 El("mnemAlias", mnem) + El("sensorOffset", "0") + El("dataSource", "surface") +
                 El("densData", "1") + El("unit", c.unit) + El("VxStandard", c.standard) + "</channelDefinition>";
          };
          for (const ChannelInfo& c : RealtimeChannels()) channel(c.mnemonic, c);
          for (const Extra& e : m_extraChannels) channel(e.mnemonic, RealtimeChannels()[static_cast<size_t>(e.base)]);
        }
        s += "</groupDefinition>";
      }
    }
    s += "</realtimeHeader>\n  ";
  }
  return s + "</realtime>\n</realtimes>\n";
}

// Reports the outcome in the Result element, 1 or a negative code, and leaves the reply status
// alone even when the wellbore is unknown. The stored list is extended under the lock that
// AllMessages takes to read it.
SimServer::Reply SimWorld::Submit(const ParsedRequest& r, int64_t now) {
  SimServer::Reply reply;
  const auto& v = r.values;
  Wellbore* wb = Find(v.at("wellID"), v.at("wellboreID"));
  const char* root = r.kind == RequestKind::SubmitMessage ? "WMLS_AddToStoreResponse" : "WMLS_AddRealtimeResponse";
  int result = -433;  // the wellbore does not exist
  if (wb) {
    int64_t t = TimeOf(v.at("time"));
    // A time that is zero or negative is taken as not given, and the message is dated at the
    // request.
    if (t <= 0) t = now;
    // Stored messages join the message log; real-time ones the last messages.
    std::lock_guard<std::mutex> guard(m_messagesLock);
    if (r.kind == RequestKind::SubmitMessage) wb->submitted.push_back({t, v.at("Message")});
    result = 1;
  }
  reply.body = std::string(kHead) + "<" + root + ">" + El("Result", std::to_string(result)) +
               El("SuppMsgOut", result == 1 ? "Message stored" : "Wellbore not found") + "</" + root + ">\n";
  return reply;
}

// Makes a LAS or CSV file in two steps: first the index and rows as text, cut to the drilled
// range, then the header and data in the chosen format. An export type other than "las" gives CSV.
// Curves are asked for by standard value here, not by mnemonic as in the log requests.
SimServer::Reply SimWorld::Export(const ParsedRequest& r, int64_t now, bool byDepth) {
  SimServer::Reply reply;
  const auto& v = r.values;
  Wellbore* wb = Find(Trim(v.at("wellId")), Trim(v.at("WellboreID")));
  const bool las = Trim(v.at("ExportType")) == "las";
  reply.contentType = las ? "text/plain" : "text/csv";
  if (!wb) {
    reply.status = 404;
    reply.contentType = "text/xml";
    reply.body = std::string(kHead) + "<error><message>Unknown well or wellbore</message></error>\n";
    return reply;
  }
  SimWell& w = *wb->sim;
  // The by-depth kind has no such key, so it is looked up with find and the offset is 0 there.
  const auto zone = v.find("Time_Zone");
  const int tz = zone == v.end() ? 0 : platform::LeadingInt(zone->second);
  // Bounded so that one request cannot make the reply arbitrarily large.
  const std::vector<std::string> curves(r.curves.begin(), r.curves.begin() + std::min<size_t>(r.curves.size(), 200));
  // Bounds the number of cells to five million: 200 curves allow 25000 rows, and up to 5 curves
  // the full million. The max with 1 avoids a division by zero when no curve is asked for.
  const int64_t kMaxRows = std::min<int64_t>(1000000, 5000000 / static_cast<int64_t>(std::max<size_t>(1, curves.size())));

  std::vector<std::string> index, lasIndex;
  std::vector<std::vector<std::string>> rows;
  // The LAS header's step and, for a range without rows, its start and stop.
  std::string lasStep, lasStart;
  if (byDepth) {
    // The interval is given in tenths of a metre, so 5 means 0.5 m. Raising it to at least 1 keeps
    // tenths positive below, without which the row loop would not move on.
    const double step = std::max(1, platform::LeadingInt(v.at("Interval"))) / 10.0;
    const double top = std::max(DepthOf(v.at("Depth_From"), w.SpudDepth()), w.SpudDepth());
    const double bottom = std::min(DepthOf(v.at("Depth_End"), w.HoleDepth(now)), w.HoleDepth(now));
    // Rounded rather than truncated, as step * 10 may land just under the whole number it stands
    // for.
    const int64_t tenths = static_cast<int64_t>(std::llround(step * 10));
    const int64_t k0 = static_cast<int64_t>(std::ceil(top * 10.0 - 1e-9));
    const int64_t k1 = static_cast<int64_t>(std::floor(bottom * 10.0 + 1e-9));
    lasStep = FixedText(static_cast<double>(tenths) / 10.0, 1);
    lasStart = FixedText(static_cast<double>(k0) / 10.0, 1);
    // Steps from the first tenth at or below the top of the range, not from a multiple of the
    // interval: from 450.3 with 0.5 m the rows are 450.3, 450.8 and so on. When the row limit is
    // reached the file simply ends early.
    for (int64_t k = k0; k <= k1 && static_cast<int64_t>(rows.size()) < kMaxRows; k += tenths) {
      const double d = static_cast<double>(k) / 10.0;
      index.push_back(FixedText(d, 1));
      lasIndex.push_back(index.back());
      std::vector<std::string> row;
      for (const std::string& c : curves) {
        // A curve of the depth log is preferred; another standard value is read from the time
        // channel at the second the hole first reached this depth.
        const int dc = DepthCurveIndexByStandard(c);
        if (dc >= 0) {
          row.push_back(w.DepthValueText(dc, d, now));
        } else {
          const int ch = ChannelIndexByStandard(c);
          const auto t = w.TimeAtDepth(d, now);
          // LAS data are numbers: a time is its epoch seconds there.
          row.push_back(ch < 0 || !t ? "-9999" : las && c == "DATETIME" ? std::to_string(*t) : w.ValueText(ch, *t));
        }
      }
      rows.push_back(std::move(row));
    }
  } else {
    // At least one second, so that the loop below moves on even for a zero or negative interval.
    const int64_t step = std::max(1, platform::LeadingInt(v.at("Interval")));
    const int64_t from = std::max(TimeOf(v.at("Date_From")), w.Spud());
    const int64_t to = std::min(TimeOf(v.at("Date_End")), now);
    // The LAS step and index are epoch seconds; the zone offset does not touch them.
    lasStep = std::to_string(step);
    lasStart = std::to_string(from);
    for (int64_t t = from; t <= to && static_cast<int64_t>(rows.size()) < kMaxRows; t += step) {
      // Export files are for people: CSV times in the requester's zone. LAS
      // data are numbers: the index and times are epoch seconds there.
      index.push_back(UtcText(t + tz, true));
      lasIndex.push_back(std::to_string(t));
      std::vector<std::string> row;
      for (const std::string& c : curves) {
        const int ch = ChannelIndexByStandard(c);
        // An unknown curve keeps its column, filled with the null value, so the columns still line
        // up with the header.
        row.push_back(ch < 0             ? "-9999"
                      : c != "DATETIME" ? w.ValueText(ch, t)
                      : las             ? std::to_string(t)
                                        : UtcText(t + tz, true));
      }
      rows.push_back(std::move(row));
    }
  }

  // Looks in the same order as the row loops, depth curve before time channel, so that the unit
  // belongs to the values written. An unknown curve has an empty unit.
  auto unitOf = [&](const std::string& c) -> std::string {
    if (byDepth) {
      const int dc = DepthCurveIndexByStandard(c);
      if (dc >= 0) return DepthCurves()[static_cast<size_t>(dc)].unit;
    }
    const int ch = ChannelIndexByStandard(c);
    return ch >= 0 ? RealtimeChannels()[static_cast<size_t>(ch)].unit : "";
  };
  std::string& s = reply.body;
  if (!las) {
    s = byDepth ? "Depth" : "DateTime";
    // Names go in unquoted: they were XML element names, which can't hold a comma.
    for (const std::string& c : curves) s += "," + c;
    s += "\r\n";
    for (size_t i = 0; i < rows.size(); ++i) {
      s += index[i];
      for (const std::string& f : rows[i]) s += "," + f;
      s += "\r\n";
    }
    return reply;
  }
  s = "~Version Information\r\n VERS.   2.0 : CWLS LOG ASCII STANDARD - VERSION 2.0\r\n"
      " WRAP.   NO : ONE LINE PER INDEX STEP\r\n~Well Information\r\n";
  // Start, stop and step in the index unit, as the rows have them.
  const std::string unit = byDepth ? "m " : "s ";
  // Taken from the rows actually made, so STOP is right even when the row limit cut the file
  // short. Without rows, start and stop are both the start of the range.
  s += " STRT." + unit + (lasIndex.empty() ? lasStart : lasIndex.front()) + " : START\r\n";
  s += " STOP." + unit + (lasIndex.empty() ? lasStart : lasIndex.back()) + " : STOP\r\n";
  s += " STEP." + unit + lasStep + " : STEP\r\n";
  // The null value must stay the same as the text the row loops write for a missing value, or
  // readers would take it for a measurement.
  s += " NULL.  -9999 : NULL VALUE\r\n WELL.  " + wb->wellName + " : WELL\r\n WBOR.  " + wb->name +
       " : WELLBORE\r\n~Curve Information\r\n";
  s += byDepth ? " DEPT.m : Measured depth\r\n" : " TIME.s : Seconds since 1970-01-01 UTC\r\n";
  // One line per column in the order of the data, after the index line, since LAS readers match
  // columns to curves by position.
  for (const std::string& c : curves) s += " " + c + "." + unitOf(c) + " : " + c + "\r\n";
  s += "~A\r\n";
  for (size_t i = 0; i < rows.size(); ++i) {
    s += lasIndex[i];
    for (const std::string& f : rows[i]) s += "\t" + f;
    s += "\r\n";
  }
  return reply;
}

} // namespace witsml
