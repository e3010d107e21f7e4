// The rows of a log reply read from its text: the same rows, unit and
// errors as the parser's own reading of the same reply, whatever the
// logData holds. The parser's reading is had by a start tag with a blank
// ("<logData >"), which the text reading leaves to the parser.
#include "common/EpicDate.h"
#include "viewer/threads/HistoryThread.h"
#include "viewer/threads/LogDataRows.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Outcome {
  bool threw = false;
  std::string error;  // without its offset
  long offset = -1;
  std::vector<log_data> rows;
  QString unit;
  bool untouched = false;  // the reply's text is as it came (the cache writes it)
};

Outcome Parse(std::string xml, int type) {
  Session session;
  TThreadScreen job(session, "W", "WB", "L", "LH", "ROP", type, 0, false, false, false, "", ' ',
                    nullptr, nullptr);
  job.TimeZoneOffset = 3600;
  Outcome o;
  THistoryWindow w;
  const std::string before = xml;
  try {
    job.ParseReply(xml.data(), xml.size(), true, w);
  } catch (const EXmlReplyError& e) {
    o.threw = true;
    o.error = e.what();
    const size_t at = o.error.find(" at offset ");
    if (at != std::string::npos) {
      o.offset = std::stol(o.error.substr(at + 11));
      o.error.resize(at);
    }
  }
  o.rows = std::move(w.Rows);
  o.unit = w.Unit;
  o.untouched = xml == before;
  return o;
}

std::string ParserReads(std::string xml) {
  for (size_t at = 0; (at = xml.find("<logData>", at)) != std::string::npos; at += 10)
    xml.replace(at, 9, "<logData >");
  return xml;
}

void ExpectSame(const Outcome& text, const Outcome& parser) {
  EXPECT_EQ(text.threw, parser.threw);
  EXPECT_EQ(text.error, parser.error);
  EXPECT_EQ(text.unit, parser.unit);
  ASSERT_EQ(text.rows.size(), parser.rows.size());
  for (size_t i = 0; i < text.rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(text.rows[i].Value, parser.rows[i].Value);
    EXPECT_EQ(text.rows[i].Time, parser.rows[i].Time);
    // Bit for bit: a cell that reads as no number is stored as a NaN.
    EXPECT_EQ(std::bit_cast<uint32_t>(text.rows[i].Depth),
              std::bit_cast<uint32_t>(parser.rows[i].Depth));
    EXPECT_EQ(text.rows[i].DownloadStart, parser.rows[i].DownloadStart);
  }
}

const std::string kHead =
    "<logs><log><logCurveInfo><mnemonic>DEPTH</mnemonic><unit>m</unit></logCurveInfo>"
    "<logCurveInfo><mnemonic>ROP</mnemonic><unit>m/h</unit></logCurveInfo>";
const std::string kTail = "</log></logs>";

} // namespace

TEST(LogDataRows, TextReadingGivesWhatTheParserGives) {
  const struct {
    const char* what;
    std::string xml;
    size_t rows;  // rows of the time reading
  } cases[] = {
      {"plain rows, lists and line ends",
       kHead + "<logData>\n  <mnemonicList>TIME,ROP</mnemonicList>\n  <unitList>s,m/h</unitList>\n"
               "  <data>2020-06-01T12:00:00Z,23.5,</data>\n  <data>2020-06-01T12:00:01Z,24,</data>\n"
               "</logData>" + kTail,
       2},
      {"empty rows and rows of blanks",
       kHead + "<logData><data/><data></data><data>  \n </data><data> 1000,2, </data></logData>" +
           kTail,
       4},
      {"a reference in a row", kHead + "<logData><data>1000,&amp;2,</data></logData>" + kTail, 1},
      {"carriage returns", kHead + "<logData>\r\n<data>1000,2\r\n,</data>\r\n</logData>" + kTail,
       1},
      {"a comment among the rows",
       kHead + "<logData><data>1000,2,</data><!-- <data>9</data> --><data>1001,3,</data></logData>" +
           kTail,
       2},
      {"a CDATA row", kHead + "<logData><data><![CDATA[1000,<2>,]]></data></logData>" + kTail, 1},
      {"an element in a row", kHead + "<logData><data>1000,<b>2</b>,</data></logData>" + kTail, 1},
      {"an attribute on a row", kHead + "<logData><data n='1'>1000,2,</data></logData>" + kTail, 1},
      {"text among the rows", kHead + "<logData>x<data>1000,2,</data></logData>" + kTail, 1},
      {"a curve description inside the logData",
       kHead + "<logData><logCurveInfo><mnemonic>DEPTH</mnemonic></logCurveInfo>"
               "<data>1000,2,</data></logData>" + kTail,
       1},
      {"two logs, the second one the parser's",
       kHead + "<logData><data>1000,2,</data></logData></log><log><logCurveInfo><mnemonic>ROP"
               "</mnemonic></logCurveInfo><logData><data>&#49;,3,</data></logData>" + kTail,
       2},
      {"logData in a comment, a CDATA section and an attribute",
       kHead + "<!-- <logData><data>1,2,</data></logData> --><x><![CDATA[<logData><data>3</data>"
               "</logData>]]></x><y a=\"<logData><data>4</data></logData>\"/>"
               "<logData><data>1000,2,</data></logData>" + kTail,
       1},
      {"a quote in a row of a logData in an attribute",
       kHead + "<y a=\"<logData><data>1\"2</data></logData>\"/>" + kTail, 0},
      {"nested logData",
       kHead + "<logData><logData><data>1,2,</data></logData><data>1000,2,</data></logData>" +
           kTail,
       1},
      {"the document element is a logData", "<logData><data>1000,2,</data></logData>", 0},
      {"a zero byte in a row",
       kHead + "<logData><data>1000,2" + std::string(1, '\0') + "3,</data></logData>" + kTail, 0},
      {"a blank in an end tag", kHead + "<logData><data>1000,2,</data ></logData>" + kTail, 1},
      {"a document type", "<!DOCTYPE logs>" + kHead + "<logData><data>1000,2,</data></logData>" +
                              kTail,
       1},
      {"Latin-1", "<?xml version='1.0' encoding='ISO-8859-1'?>" + kHead +
                      "<logData><data>1000,caf\xE9,</data></logData>" + kTail,
       1},
      {"UTF-8 declared", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + kHead +
                             "<logData><data>1000,caf\xC3\xA9,</data></logData>" + kTail,
       1},
      {"no end of the logData", kHead + "<logData><data>1000,2,</data>" + kTail, 0},
      {"a mismatched end tag", kHead + "<logData><data>1000,2,</dat></logData>" + kTail, 0},
      {"cut short in a row", kHead + "<logData><data>1000,2", 0},
      {"an error after the rows",
       kHead + "<logData><data>1000,2,</data></logData></log><x>" + kTail, 0},
      // No rows to take: the parser reads the whole reply, at its offsets.
      {"no document element, only a comment", "<!-- a -->\n", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (int type : {10, 11}) {
      SCOPED_TRACE(type);
      const Outcome text = Parse(c.xml, type);
      ExpectSame(text, Parse(ParserReads(c.xml), type));
      EXPECT_TRUE(text.untouched);
      // An error is told at the offset of the reply as it came.
      pugi::xml_document doc;
      std::string copy = c.xml;  // parsed in place, as a reply is
      const pugi::xml_parse_result r = doc.load_buffer_inplace(copy.data(), copy.size());
      EXPECT_EQ(text.offset, r ? -1 : long(r.offset));
      if (type == 10) {
        EXPECT_EQ(text.rows.size(), c.rows);
      }
    }
  }
}

// Plain rows are read from the text and left out of the envelope the parser
// reads; anything the parser would change is left to it. Offsets of the
// envelope are told as offsets of the text as it came, which stays as it
// came.
// A byte-order mark of UTF-16 names the text's encoding even where no zero
// byte follows: the parser converts it, so nothing is taken out.
TEST(LogDataRows, AUtf16ByteOrderMarkLeavesTheReplyToTheParser) {
  for (const char* mark : {"\xFE\xFF", "\xFF\xFE"}) {
    std::string xml = std::string(mark) + "<logs><log><logData><data>1,2,</data></logData></log></logs>";
    const std::string before = xml;
    TLogDataRows rows;
    rows.Scan(xml.data(), xml.size());
    EXPECT_FALSE(rows.Taken());
    EXPECT_EQ(xml, before);
  }
}

TEST(LogDataRows, PlainRowsAreTakenOut) {
  std::string xml = "<logs><log><logData><mnemonicList>A</mnemonicList><data>1,2,</data><data/>"
                    "</logData><logData><data>3&amp;</data></logData><logData>\n<data>4,</data>"
                    "</logData></log></logs>";
  const std::string before = xml;
  TLogDataRows rows;
  rows.Scan(xml.data(), xml.size());
  EXPECT_EQ(xml, before);
  ASSERT_TRUE(rows.Taken());
  const char* const envelope = rows.Envelope();
  const size_t size = rows.EnvelopeSize();
  const std::string shortened(envelope, size);
  EXPECT_EQ(shortened, "<logs><log><logData></logData><logData><data>3&amp;</data></logData>"
                       "<logData></logData></log></logs>");
  const size_t first = shortened.find("<logData>") + 1;
  const size_t second = shortened.find("<logData>", first) + 1;
  const size_t third = shortened.find("<logData>", second) + 1;
  std::vector<std::string> got;
  auto take = [&](std::string_view r) { got.emplace_back(r); };
  EXPECT_TRUE(rows.ForRows(envelope + first, take));
  EXPECT_FALSE(rows.ForRows(envelope + second, take));
  EXPECT_TRUE(rows.ForRows(envelope + third, take));
  EXPECT_EQ(got, (std::vector<std::string>{"1,2,", "", "4,"}));
  EXPECT_EQ(rows.RowCount(envelope + first), 2u);
  EXPECT_EQ(rows.RowCount(envelope + second), 0u);
  EXPECT_TRUE(rows.ParsedInPlace(envelope + 1));
  EXPECT_FALSE(rows.ParsedInPlace(xml.data() + 1));
  for (const char* mark : {"<logs>", "</logData><logData><data>3", "</logData></log>", "</logs>"}) {
    SCOPED_TRACE(mark);
    const size_t at = shortened.rfind(mark);
    EXPECT_EQ(before.substr(size_t(rows.OriginalOffset(ptrdiff_t(at))), std::strlen(mark)), mark);
  }
  EXPECT_EQ(rows.OriginalOffset(ptrdiff_t(size)), ptrdiff_t(before.size()));
  rows.Clear();
  EXPECT_FALSE(rows.Taken());
  EXPECT_FALSE(rows.ForRows(envelope + first, take));
}

namespace {

// A reply of one logData holding rows, each followed by one of gaps in turn.
std::string Reply(const std::vector<std::string>& rows, const std::vector<std::string>& gaps) {
  std::string body = kHead + "<logData>\n";
  for (size_t i = 0; i < rows.size(); ++i)
    body += "<data>" + rows[i] + "</data>" + gaps[i % gaps.size()];
  return body + "</logData>" + kTail;
}

// The rows the text reading takes from reply, or nothing when it leaves
// them to the parser.
std::vector<std::string> TakenRows(const std::string& reply) {
  TLogDataRows rows;
  rows.Scan(reply.data(), reply.size());
  std::vector<std::string> taken;
  const size_t name = std::string_view(rows.Envelope(), rows.EnvelopeSize()).find("<logData>");
  if (name != std::string::npos)
    rows.ForRows(rows.Envelope() + name + 1, [&](std::string_view r) { taken.emplace_back(r); });
  return taken;
}

// What the reading keeps of a row's text: nothing when it is white space.
std::string Kept(const std::string& text) {
  return text.find_first_not_of(" \t\n") == std::string::npos ? std::string() : text;
}

} // namespace

// Every mix of blanks, signs, exponents, separators, empty cells and row
// ends, with rows of every length around the eight-byte words the text is
// read in and gaps of every kind between them: the rows are taken from the
// text as they stand, and the rows stored are the parser's.
TEST(LogDataRows, EveryMixOfRowTextsIsStoredAsTheParserStoresIt) {
  const std::vector<std::string> leads = {"", " ", "\t", "\n", " \n\t "};
  const std::vector<std::string> firsts = {"1000", "-12.5", "+3", "1e3", "1.5E-2", "-.5e+7", "",
                                           "2020-06-01T12:00:00Z"};
  const std::vector<std::string> separators = {",", ", ", ",,", ";", " "};
  const std::vector<std::string> seconds = {"23.5", "-0.25", "+7", "6.02e23", "-1E-9", "", "nan",
                                            "abc"};
  const std::vector<std::string> ends = {",", "", ", ", ",\t", ",,"};
  std::vector<std::string> texts;
  for (const auto& l : leads)
    for (const auto& f : firsts)
      for (const auto& s : separators)
        for (const auto& v : seconds)
          for (const auto& e : ends)
            texts.push_back(l + f + s + v + e);
  // Every length up to three words and a few long rows.
  for (size_t n = 0; n <= 25; ++n)
    texts.push_back(std::string(n, '7'));
  for (size_t n : {63, 64, 65, 1000, 70000})
    texts.push_back(std::string(n - 1, '5') + ",");
  const std::vector<std::string> gaps = {"\n", "", "\n      ", " ", "\t\t", "\n        \n",
                                         "\n      ", "\n      ", std::string(17, ' ')};
  const std::string reply = Reply(texts, gaps);
  std::vector<std::string> kept;
  for (const auto& t : texts)
    kept.push_back(Kept(t));
  EXPECT_EQ(TakenRows(reply), kept);
  for (int type : {10, 11}) {
    SCOPED_TRACE(type);
    ExpectSame(Parse(reply, type), Parse(ParserReads(reply), type));
  }
}

// A byte the parser changes (a reference, a carriage return, a zero byte) or
// one that ends the text ('<') anywhere in any row, whatever its place in
// the word it is read in, leaves the rows to the parser; any other byte,
// those just below and above the ones looked for among them, is text like
// the rest.
TEST(LogDataRows, EveryOddByteAtEveryPlaceOfARow) {
  const std::vector<std::string> bases = {"", "1", "-1.5e-3,", "2020-06-01T12:00:00Z,23.5,",
                                          " 1000, 2 ,", std::string(40, '9') + ","};
  struct Odd {
    std::string bytes;
    bool parsers;  // the logData is left to the parser
  };
  const std::vector<Odd> odds = {
      {"&amp;", true}, {"&#49;", true},  {"\r", true},     {std::string(1, '\0'), true},
      {"<", true},     {"<b/>", true},   {"%", false},    {"'", false},
      {"(", false},    {";", false},     {"=", false},    {">", false},
      {"\x01", false}, {"\x1f", false},  {"!\"#$", false}, {"\x7f", false},
      {"\xc3\xa9", false}, {"\xff", false}, {"]]>", false}};
  for (const auto& odd : odds) {
    SCOPED_TRACE(odd.bytes);
    for (const auto& base : bases) {
      for (size_t at = 0; at <= base.size(); ++at) {
        SCOPED_TRACE(base + " at " + std::to_string(at));
        std::string text = base;
        text.insert(at, odd.bytes);
        // The odd row among plain ones, first, in the middle and last.
        for (size_t place : {0, 5, 9}) {
          std::vector<std::string> rows(10, "1000,2,");
          rows[place] = text;
          const std::string reply = Reply(rows, {"\n      "});
          std::vector<std::string> kept;
          for (const auto& r : rows)
            kept.push_back(Kept(r));
          EXPECT_EQ(TakenRows(reply), odd.parsers ? std::vector<std::string>() : kept);
          for (int type : {10, 11})
            ExpectSame(Parse(reply, type), Parse(ParserReads(reply), type));
        }
      }
    }
  }
}

// Row times read directly and through the last row's minute: what the
// general date reading gives, for every mix of fields inside and outside
// their ranges, both date-time separators and the endings after the
// seconds, in an order where each field changes from one row to the next.
TEST(LogDataRows, RowTimesAreTheDateReadingsWhateverTheRowBefore) {
  std::vector<std::string> times;
  for (const char* y : {"1969", "1970", "2020", "9999"})
    for (const char* mo : {"00", "01", "02", "12", "13"})
      for (const char* d : {"00", "01", "29", "31", "32"})
        for (const char* h : {"00", "23", "24"})
          for (const char* mi : {"00", "59", "60"})
            for (const char* s : {"00", "07", "59", "61"})
              for (const char* sep : {"T", " "})
                for (const char* end : {"", "Z", ".5Z", "5"})
                  times.push_back(std::string(y) + "-" + mo + "-" + d + sep + h + ":" + mi + ":" +
                                  s + end);
  // A byte out of place at each place of the date, after a row of the
  // same minute.
  const std::string plain = "2020-06-01T12:34:56";
  for (size_t at = 0; at < plain.size(); ++at) {
    std::string t = plain;
    t[at] = t[at] >= '0' && t[at] <= '9' ? 'x' : '0';
    times.push_back(plain);
    times.push_back(t);
  }
  std::vector<std::string> rows;
  for (const auto& t : times)
    rows.push_back(t + ",1.5,");
  const Outcome o = Parse(Reply(rows, {"\n"}), 10);
  ASSERT_EQ(o.rows.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i]);
    EXPECT_EQ(o.rows[i].Time, GetEpicDateFromWitsmlDate(rows[i]) + 3600);
    EXPECT_EQ(o.rows[i].Value, "1.5,");
  }
}
