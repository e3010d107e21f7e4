#pragma once
// What both lithology downloads share: the interval and share records, the
// reply parser, the rock look-up and the program-wide lithology lock.
#include <QString>
#include <pugixml.hpp>

#include <mutex>
#include <vector>

// One share of an interval.
struct Lithology_Struct {
  QString Name;     // the rock's display name, else its code
  QString Picture;  // full path of the pattern bitmap
  QString Percent;  // decimal text; "100" for a lithostratigraphic share
};

// One "geologyInterval" of a lithology reply.
struct logLithologyInterval_Struct {
  QString MdTop;
  QString MdBottom;
  std::vector<Lithology_Struct> Lithologies;
  QString Kind;  // "cuttings" or "interpreted"
  QString Name;  // the lithology object's name
};

// Held while a lithology reply is parsed and the rock table read, and while
// a screen window reads or empties the interval lists it shares with its
// lithology threads. It lives as long as the program.
std::mutex& LithologyLock();

// The rock table's name and pattern of a rock code; call under the lock. A
// code without a row is its own name, and its pattern is the code's bitmap
// when the code is a plain file name, else the default pattern.
void RockLookup(const QString& code, QString& name, QString& picture);
// The pattern folder beside the program.
QString LithologyPatternFolder();

// The reply parser of one lithology column. The list receives the
// intervals; it belongs to the caller.
class TLithologyParser {
public:
  TLithologyParser(char lithologyType, const QString& objectName);
  // Walks the reply's document element in document order (no recursion).
  // The cursors start afresh with every reply: elements that come before
  // any interval of this reply are ignored.
  void ParseLithology(const pugi::xml_node& root,
                      std::vector<logLithologyInterval_Struct>& intervals);

  char LithologyType;
  QString ObjectName;
  // Indices into the list of the current reply; -1: none.
  int IntervalIndex = -1;
  int LithologyIndex = -1;
};
