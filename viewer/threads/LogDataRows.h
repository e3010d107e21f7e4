#pragma once
// The rows of a log reply come by the tens of thousands in "logData"
// elements. They are read here from the reply text in one pass, before the
// XML parser sees it: a logData that holds nothing but plain elements
// (its rows, its mnemonic and unit lists) has its rows listed and its
// content taken out, so that the parser neither reads nor makes nodes of
// them and parses the rest (the envelope) as before; its error offsets are
// told as offsets of the text as it came. A logData holding anything else
// (attributes, entities, carriage returns, comments, nested or mixed
// content) is left as it is, for the parser.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TLogDataRows {
public:
  // Scans text (a reply about to be parsed in place) and takes out the
  // content of every logData whose rows it took, moving the rest up: the
  // text's new length is returned. Nothing is taken from a reply that
  // declares an encoding other than UTF-8 (the parser reads a copy of it).
  size_t Scan(char* text, size_t size);
  // The offset in the text as it came of an offset in the shortened one.
  ptrdiff_t OriginalOffset(ptrdiff_t at) const;
  // Whether the parser read the scanned text itself, not a converted copy
  // (name: the name of the document element); when it did not, Restore puts
  // the text back as it came and the rows are not used.
  bool ParsedInPlace(const char* name) const;
  void Restore();

  // The rows of the logData element whose name the parser placed at name,
  // handed to row(text) in order; false (row never called) when that
  // element was left to the parser.
  template <class Visit>
  bool ForRows(const char* name, Visit&& row) const;
  // The number of rows taken from that element (0 when none).
  size_t RowCount(const char* name) const;

private:
  struct Region {
    size_t name;     // offset of the element's name in the shortened text
    size_t content;  // offset and length of its content in the text as it came
    size_t length;
    size_t copy;     // where its content starts in m_copy
    size_t firstRow, rows;
  };
  struct Row {
    uint32_t at, length;  // in m_copy
  };
  const Region* Find(const char* name) const;
  // Rows of the content at from (up to "</logData>"); false when it is no
  // plain content. close: the offset of the closing tag.
  bool ScanContent(size_t from, size_t& close);
  // Moves what lies between the taken contents up to close the gaps.
  void Shorten();

  char* m_text = nullptr;
  size_t m_size = 0;   // as it came
  size_t m_short = 0;  // after Shorten
  std::string m_copy;  // the taken contents, one after another
  std::vector<Region> m_regions;
  std::vector<Row> m_rows;
};

// The parameter is not named Row: GCC takes the private struct of that name
// in the definition outside the class.
template <class Visit>
bool TLogDataRows::ForRows(const char* name, Visit&& row) const {
  const Region* r = Find(name);
  if (!r)
    return false;
  for (size_t i = r->firstRow; i < r->firstRow + r->rows; ++i)
    row(std::string_view(m_copy.data() + m_rows[i].at, m_rows[i].length));
  return true;
}
