// The rows of a log reply as read from its text against the parser's own
// reading of the same bytes: a start tag with a blank ("<logData >") leaves
// them to the parser. Rows, unit and errors must agree, and a parse error
// is told at the parser's offset in the bytes as they came.
#include "FuzzSupport.h"

#include "viewer/threads/HistoryThread.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
struct Outcome {
  bool threw = false;
  std::string error;
  long offset = -1;
  THistoryWindow window;
};

Outcome Parse(std::string body, int type) {
  static Session* session = new Session;
  TThreadScreen job(*session, "W", "WB", "L", "LH", "ROP", type, 0, false, false, false, "", ' ',
                    nullptr, nullptr);
  Outcome o;
  try {
    job.ParseReply(body.data(), body.size(), true, o.window);
  } catch (const EXmlReplyError& e) {
    o.threw = true;
    o.error = e.what();
    const size_t at = o.error.find(" at offset ");
    if (at != std::string::npos) {
      o.offset = std::strtol(o.error.c_str() + at + 11, nullptr, 10);
      o.error.resize(at);
    }
  }
  return o;
}

void Differ(const char* what, int type) {
  std::fprintf(stderr, "log rows (type %d): %s differs from the parser's reading\n", type, what);
  std::abort();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::Init(argc, argv, true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::NextInput();
  const std::string body(reinterpret_cast<const char*>(data), size);
  // A zero byte among the first four or a UTF-16 byte-order mark names
  // UTF-16 or UTF-32: the reader leaves such a reply to the parser whole,
  // and the blank put in below would shift the parser's decoding of the
  // other copy.
  for (size_t i = 0; i < std::min<size_t>(size, 4); ++i)
    if (body[i] == 0)
      return 0;
  if (body.rfind("\xFE\xFF", 0) == 0 || body.rfind("\xFF\xFE", 0) == 0)
    return 0;
  std::string parsers = body;
  for (size_t at = 0; (at = parsers.find("<logData>", at)) != std::string::npos; at += 10)
    parsers.replace(at, 9, "<logData >");
  for (int type : {10, 11}) {
    const Outcome text = Parse(body, type), parser = Parse(parsers, type);
    if (text.threw != parser.threw || text.error != parser.error)
      Differ("the error", type);
    if (text.offset >= 0) {
      pugi::xml_document doc;
      std::string copy = body;  // parsed in place, as the reply is
      const pugi::xml_parse_result r = doc.load_buffer_inplace(copy.data(), copy.size());
      if (r || long(r.offset) != text.offset)
        Differ("the error offset", type);
    }
    const THistoryWindow &a = text.window, &b = parser.window;
    if (a.Unit != b.Unit || a.HasUnit != b.HasUnit || a.Rows.size() != b.Rows.size())
      Differ("the unit or the row count", type);
    for (size_t i = 0; i < a.Rows.size(); ++i)
      if (a.Rows[i].Value != b.Rows[i].Value || a.Rows[i].Time != b.Rows[i].Time ||
          !(a.Rows[i].Depth == b.Rows[i].Depth ||
            (a.Rows[i].Depth != a.Rows[i].Depth && b.Rows[i].Depth != b.Rows[i].Depth)) ||
          a.Rows[i].DownloadStart != b.Rows[i].DownloadStart)
        Differ("a row", type);
  }
  return 0;
}
