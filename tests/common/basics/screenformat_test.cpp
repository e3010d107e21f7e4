#include "common/ScreenFormat.h"
#include "common/XmlRead.h"
#include "common/XmlText.h"

#include <gtest/gtest.h>

#include <string>

using namespace screenformat;

namespace {
// U+1F600, two UTF-16 units, four UTF-8 bytes.
const char* const kGrin = "\xF0\x9F\x98\x80";
// U+00E4, one unit, two bytes; U+20AC, one unit, three bytes.
const char* const kAuml = "\xC3\xA4";
const char* const kEuro = "\xE2\x82\xAC";
} // namespace

// Cut to a field: width - 1 units of the field's own unit, and never inside a
// character.
TEST(ScreenFormat, CutNeverSplitsACharacterAndCountsTheFieldsUnit) {
  const struct {
    std::string text;
    int width;
    std::string utf16; // kept counting UTF-16 units
    std::string bytes; // kept counting UTF-8 bytes
  } cases[] = {
      {"abcdef", 4, "abc", "abc"},
      {"abc", 4, "abc", "abc"},
      {"abc", 1, "", ""},
      {"abc", 0, "", ""},
      {std::string("ab") + kGrin, 4, "ab", "ab"},               // pair would straddle the end
      {std::string("ab") + kGrin, 5, std::string("ab") + kGrin, "ab"},
      {std::string("ab") + kGrin, 7, std::string("ab") + kGrin, std::string("ab") + kGrin},
      {std::string(kAuml) + kAuml + kAuml, 3, std::string(kAuml) + kAuml, kAuml},
      {std::string("a") + kEuro + "b", 4, std::string("a") + kEuro + "b", std::string("a")},
      {std::string("a") + kEuro + "b", 5, std::string("a") + kEuro + "b", std::string("a") + kEuro},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CutToField(c.text, c.width, CutUnit::Utf16), c.utf16) << c.text << " / " << c.width;
    EXPECT_EQ(CutToField(c.text, c.width, CutUnit::Utf8Bytes), c.bytes) << c.text << " / " << c.width;
    const QString q = QString::fromUtf8(c.text.data(), static_cast<qsizetype>(c.text.size()));
    EXPECT_EQ(CutToField(q, c.width).toStdString(), c.utf16) << c.text << " / " << c.width;
  }
  // A field of 251 holds 250 units: 125 pairs, or 250 BMP characters.
  std::string grins;
  for (int i = 0; i < 200; ++i)
    grins += kGrin;
  EXPECT_EQ(CutToField(grins, Width::Name, CutUnit::Utf16).size(), 125u * 4);
  EXPECT_EQ(CutToField(QString::fromStdString(grins), Width::Name).size(), 250);
  EXPECT_EQ(CutToField(grins, Width::Name, CutUnit::Utf8Bytes).size(), 62u * 4);
  // Input that is not UTF-8 comes out valid: bad bytes count as U+FFFD.
  EXPECT_EQ(CutToField("a\xFF" "b", 10, CutUnit::Utf16), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(CutToField("a\xFF" "b", 4, CutUnit::Utf8Bytes), "a");
}

// One reading rule: valid UTF-8 is kept, each byte outside a valid sequence
// becomes one U+FFFD; decoding what was decoded changes nothing.
TEST(ScreenFormat, TextBytesAreDecodedByOneRule) {
  const std::string R = "\xEF\xBF\xBD";
  const struct {
    std::string bytes;
    std::string decoded;
  } cases[] = {
      {"plain", "plain"},
      {std::string(kAuml) + kEuro + kGrin, std::string(kAuml) + kEuro + kGrin},
      {"a\x80" "b", "a" + R + "b"},                  // stray continuation byte
      {"a\xC3", "a" + R},                             // sequence cut by the end
      {"a\xE2\x82" "b", "a" + R + R + "b"},          // cut sequence: one per byte
      {"\xC0\x80", R + R},                            // overlong NUL
      {"\xE0\x80\xAF", R + R + R},                    // overlong slash
      {"\xED\xA0\x80", R + R + R},                    // a surrogate
      {"\xF4\x90\x80\x80", R + R + R + R},            // past U+10FFFF
      {"\xF5\x80", R + R},
      {"\xFF\xFE", R + R},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ValidUtf8(c.bytes), c.decoded) << c.bytes;
    EXPECT_EQ(ValidUtf8(ValidUtf8(c.bytes)), c.decoded) << c.bytes;
    EXPECT_EQ(DecodeUtf8(c.bytes).toStdString(), c.decoded) << c.bytes;
  }
  // The readers take element text through the same rule.
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string("<a>x\xFFy</a>"));
  EXPECT_EQ(xmlread::ElementText(doc.document_element()), QString::fromUtf8("x\uFFFDy"));
}

TEST(ScreenFormat, TypeTextsMapBothWays) {
  for (int code = 1; code <= 16; ++code) {
    if (code == TypeCode::Screen) {
      EXPECT_STREQ(TypeTextOf(code), "");
      continue;
    }
    EXPECT_EQ(TypeCodeOf(std::string_view(TypeTextOf(code))), code);
    EXPECT_EQ(TypeCodeOf(QString::fromLatin1(TypeTextOf(code))), code);
  }
  EXPECT_EQ(TypeCodeOf(std::string_view("timegraph")), TypeCode::Screen);
  EXPECT_EQ(TypeCodeOf(std::string_view("Text Box")), TypeCode::Screen);
  EXPECT_EQ(TypeCodeOf(std::string_view("")), TypeCode::Screen);
  EXPECT_STREQ(TypeTextOf(0), "");
  EXPECT_STREQ(TypeTextOf(17), "");
}

// The shared walk visits every element in document order with its level,
// and a nesting far deeper than any stack allows is walked to its end.
TEST(ScreenFormat, ElementWalkIsALoop) {
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string("<r><a><b/>t<c><d/></c></a><e/></r>"));
  std::string seen;
  xmlread::ForEachElement(doc.document_element(), [&](const pugi::xml_node& n, int level) {
    seen += n.name() + std::to_string(level) + " ";
  });
  EXPECT_EQ(seen, "a2 b3 c3 d4 e2 ");

  std::string deep = "<r>";
  for (int i = 0; i < 200000; ++i)
    deep += "<a>";
  for (int i = 0; i < 200000; ++i)
    deep += "</a>";
  deep += "</r>";
  ASSERT_TRUE(doc.load_string(deep.c_str()));
  int count = 0, deepest = 0;
  xmlread::ForEachElement(doc.document_element(), [&](const pugi::xml_node&, int level) {
    ++count;
    deepest = std::max(deepest, level);
  });
  EXPECT_EQ(count, 200000);
  EXPECT_EQ(deepest, 200001);
}
