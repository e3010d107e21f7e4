#pragma once
// The rows of a log reply come by the tens of thousands in "logData"
// elements. They are read here from the reply text in one pass, before the
// XML parser sees it: a logData that holds nothing but plain elements
// (its rows, its mnemonic and unit lists) has its rows listed where they
// stand and its content left out of a copy of the rest (the envelope),
// which the parser reads as before, so that it neither reads nor makes
// nodes of the rows; its error offsets are told as offsets of the text as
// it came. A logData holding anything else
// (attributes, entities, carriage returns, comments, nested or mixed
// content) is left as it is, for the parser.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TLogDataRows {
public:
  // Scans text (a reply) and lists the rows of every logData it can take;
  // the text is left as it came (the cache keeps it so), and the rows are
  // read from it where they stand: it must outlive them. Nothing is taken
  // from a reply that declares an encoding other than UTF-8 (the parser
  // reads a converted copy of it).
  void Scan(const char* text, size_t size);
  // Whether the rows of any logData were taken.
  bool Taken() const { return !m_regions.empty(); }
  // With rows taken: the text without the content of each logData whose
  // rows were taken (a few kilobytes of envelope), for the parser to read
  // in place.
  char* Envelope() { return m_envelope.data(); }
  size_t EnvelopeSize() const { return m_envelope.size(); }
  // The offset in the text as it came of an offset in the envelope.
  ptrdiff_t OriginalOffset(ptrdiff_t at) const;
  // Whether the parser read the envelope itself, not a converted copy
  // (name: the name of the document element); when it did not, Clear
  // drops the rows and the parser reads the text as it came.
  bool ParsedInPlace(const char* name) const;
  void Clear();

  // The rows of the logData element whose name the parser placed at name
  // (in the envelope), handed to row(text) in order; false (row never
  // called) when that element was left to the parser.
  template <class Visit>
  bool ForRows(const char* name, Visit&& row) const;
  // The number of rows taken from that element (0 when none).
  size_t RowCount(const char* name) const;

private:
  struct Region {
    size_t name;     // offset of the element's name in the envelope
    size_t content;  // offset and length of its content in the text
    size_t length;
    size_t firstRow, rows;
  };
  struct Row {
    uint32_t at, length;  // in the text
  };
  const Region* Find(const char* name) const;
  // Rows of the content at from (up to "</logData>"); false when it is no
  // plain content. close: the offset of the closing tag.
  bool ScanContent(size_t from, size_t& close);
  // The text without the taken contents.
  void BuildEnvelope();

  const char* m_text = nullptr;
  size_t m_size = 0;
  std::string m_envelope;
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
    row(std::string_view(m_text + m_rows[i].at, m_rows[i].length));
  return true;
}
