// The rows of a log reply read from its text: the same rows, unit and
// errors as the parser's own reading of the same reply, whatever the
// logData holds. The parser's reading is had by a start tag with a blank
// ("<logData >"), which the text reading leaves to the parser.
#include "viewer/threads/HistoryThread.h"
#include "viewer/threads/LogDataRows.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Outcome {
  bool threw = false;
  std::string error;  // without its offset
  long offset = -1;
  std::vector<log_data> rows;
  QString unit;
};

Outcome Parse(std::string xml, int type) {
  Session session;
  TThreadScreen job(session, "W", "WB", "L", "LH", "ROP", type, 0, false, false, false, "", ' ',
                    nullptr, nullptr);
  job.TimeZoneOffset = 3600;
  Outcome o;
  THistoryWindow w;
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
    EXPECT_EQ(text.rows[i].Depth, parser.rows[i].Depth);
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
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (int type : {10, 11}) {
      SCOPED_TRACE(type);
      const Outcome text = Parse(c.xml, type);
      ExpectSame(text, Parse(ParserReads(c.xml), type));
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

// Plain rows are read from the text and taken out of what the parser
// reads; anything the parser would change is left to it. Offsets of the
// shortened text are told as offsets of the text as it came, and Restore
// gives that text back.
// A byte-order mark of UTF-16 names the text's encoding even where no zero
// byte follows: the parser converts it, so nothing is taken out.
TEST(LogDataRows, AUtf16ByteOrderMarkLeavesTheReplyToTheParser) {
  for (const char* mark : {"\xFE\xFF", "\xFF\xFE"}) {
    std::string xml = std::string(mark) + "<logs><log><logData><data>1,2,</data></logData></log></logs>";
    const std::string before = xml;
    TLogDataRows rows;
    EXPECT_EQ(rows.Scan(xml.data(), xml.size()), xml.size());
    EXPECT_EQ(xml, before);
  }
}

TEST(LogDataRows, PlainRowsAreTakenOut) {
  std::string xml = "<logs><log><logData><mnemonicList>A</mnemonicList><data>1,2,</data><data/>"
                    "</logData><logData><data>3&amp;</data></logData><logData>\n<data>4,</data>"
                    "</logData></log></logs>";
  const std::string before = xml;
  TLogDataRows rows;
  const size_t size = rows.Scan(xml.data(), xml.size());
  const std::string shortened(xml.data(), size);
  EXPECT_EQ(shortened, "<logs><log><logData></logData><logData><data>3&amp;</data></logData>"
                       "<logData></logData></log></logs>");
  const size_t first = shortened.find("<logData>") + 1;
  const size_t second = shortened.find("<logData>", first) + 1;
  const size_t third = shortened.find("<logData>", second) + 1;
  std::vector<std::string> got;
  auto take = [&](std::string_view r) { got.emplace_back(r); };
  EXPECT_TRUE(rows.ForRows(xml.data() + first, take));
  EXPECT_FALSE(rows.ForRows(xml.data() + second, take));
  EXPECT_TRUE(rows.ForRows(xml.data() + third, take));
  EXPECT_EQ(got, (std::vector<std::string>{"1,2,", "", "4,"}));
  EXPECT_EQ(rows.RowCount(xml.data() + first), 2u);
  EXPECT_EQ(rows.RowCount(xml.data() + second), 0u);
  EXPECT_TRUE(rows.ParsedInPlace(xml.data() + 1));
  EXPECT_FALSE(rows.ParsedInPlace(before.data() + 1));
  for (const char* mark : {"<logs>", "</logData><logData><data>3", "</logData></log>", "</logs>"}) {
    SCOPED_TRACE(mark);
    const size_t at = shortened.rfind(mark);
    EXPECT_EQ(before.substr(size_t(rows.OriginalOffset(ptrdiff_t(at))), std::strlen(mark)), mark);
  }
  EXPECT_EQ(rows.OriginalOffset(ptrdiff_t(size)), ptrdiff_t(before.size()));
  rows.Restore();
  EXPECT_EQ(xml, before);
}
