/*
 * Turns a server reply on rock layers into interval records, each with its shares of rock. One
 * walk over the elements appends to the caller's list, and two indices remember the interval and
 * share that later elements fill in. Rock codes go through a look-up that yields a display name
 * and a bitmap path. The walk takes no lock itself: the caller holds the program-wide one
 * throughout, as the look-up needs it.
 */
#include "viewer/threads/LithologyParser.h"

#include "common/XmlRead.h"
#include "localdb/LocalTables.h"
#include "platform/Paths.h"

#include <stdexcept>

// Made on first use, which the language keeps to one thread. The mutex is not recursive, so code
// that runs under it, such as RockLookup, must not take it again.
std::mutex& LithologyLock() {
  static std::mutex lock;
  return lock;
}

QString LithologyPatternFolder() {
  return platform::JoinPath(platform::ProgramFolder(), QStringLiteral("Icons/Lithologiespics"));
}

void RockLookup(const QString& code, QString& name, QString& picture) {
  const QString folder = LithologyPatternFolder() + QLatin1Char('/');
  if (auto row = localdb::FindRock(code)) {
    name = row->DisplayName;
    // The table is the installation's; still, only a plain name is joined.
    const QString file = platform::PlainFileName(row->BMBFile);
    // A file name that is not plain leaves just the folder path with its final slash, not the
    // default bitmap.
    picture = file == row->BMBFile ? folder + file : folder;
    return;
  }
  name = code;
  // The code comes from the server: it names a file only as a plain name.
  const QString file = code + QStringLiteral(".bmp");
  // With no row, "SST" gives SST.bmp. An empty code would give ".bmp", so it is tested apart and
  // gets Unknown.bmp.
  picture = !code.isEmpty() && platform::PlainFileName(file) == file
                ? folder + file
                : folder + QStringLiteral("Unknown.bmp");
}

TLithologyParser::TLithologyParser(char lithologyType, const QString& objectName)
    : LithologyType(lithologyType), ObjectName(objectName) {}

void TLithologyParser::ParseLithology(const pugi::xml_node& root,
                                      std::vector<logLithologyInterval_Struct>& intervals) {
  using xmlread::Named;
  using xmlread::ParentNamed;
  IntervalIndex = LithologyIndex = -1;
  // Looks the interval up by index each time, since a push_back on the list can move its elements
  // and leave a kept pointer dangling.
  auto interval = [&]() -> logLithologyInterval_Struct* {
    if (IntervalIndex < 0 || IntervalIndex >= static_cast<int>(intervals.size()))
      return nullptr;
    return &intervals[static_cast<size_t>(IntervalIndex)];
  };
  auto share = [&]() -> Lithology_Struct* {
    logLithologyInterval_Struct* iv = interval();
    if (!iv || LithologyIndex < 0 || LithologyIndex >= static_cast<int>(iv->Lithologies.size()))
      return nullptr;
    return &iv->Lithologies[static_cast<size_t>(LithologyIndex)];
  };
  xmlread::ForEachElementBounded(
      root,
      [&](const pugi::xml_node& n) {
        if (Named(n, "geologyInterval") && ParentNamed(n, "mudLog")) {
          logLithologyInterval_Struct iv;
          iv.Kind = LithologyType == 'C' ? QStringLiteral("cuttings") : QStringLiteral("interpreted");
          iv.Name = ObjectName;
          intervals.push_back(std::move(iv));
          IntervalIndex = static_cast<int>(intervals.size()) - 1;
          // The new interval has no shares yet; an index left from the one before could pick a
          // wrong share later.
          LithologyIndex = -1;
        } else if (Named(n, "mdTop") && ParentNamed(n, "geologyInterval")) {
          if (auto* iv = interval())
            iv->MdTop = xmlread::ElementText(n);
        } else if (Named(n, "mdBottom") && ParentNamed(n, "geologyInterval")) {
          if (auto* iv = interval())
            iv->MdBottom = xmlread::ElementText(n);
        } else if (Named(n, "lithostratigraphic") && ParentNamed(n, "geologyInterval")) {
          const QString text = xmlread::ElementText(n);
          auto* iv = interval();
          // An empty text adds no share, so no nameless rock appears at 100 percent.
          if (iv && !text.isEmpty()) {
            Lithology_Struct s;
            RockLookup(text, s.Name, s.Picture);
            s.Percent = QStringLiteral("100");
            // Appending may move the shares; the current one is an index.
            iv->Lithologies.push_back(std::move(s));
          }
        } else if (Named(n, "lithology") && ParentNamed(n, "geologyInterval")) {
          if (auto* iv = interval()) {
            iv->Lithologies.emplace_back();
            // Taken from the size, because lithostratigraphic shares sit in the same list: after
            // one of those, the first lithology gets index 1.
            LithologyIndex = static_cast<int>(iv->Lithologies.size()) - 1;
          }
        } else if (Named(n, "codeLith") && ParentNamed(n, "lithology")) {
          if (auto* s = share())
            RockLookup(xmlread::ElementText(n), s->Name, s->Picture);
        } else if (Named(n, "lithPc") && ParentNamed(n, "lithology")) {
          if (auto* s = share())
            s->Percent = xmlread::ElementText(n);
        }
      },
      [](const std::string& message) { throw std::runtime_error(message); });
}
