/*
 * Pins down the text and lookup rules the editor model relies on, and how it drops records. Floats
 * go out as text in two precisions and must come back with the same bits; type names, standard
 * values and field widths are checked against exact expected answers. The last test builds a small
 * tree of records by hand and takes it apart again. Each test makes its own data, so they can run
 * in any order.
 */
#include "editor/EditorModel.h"
#include "editor/FloatText.h"

#include <gtest/gtest.h>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

using namespace editor;

TEST(FloatText, FormsOfTheScreenFile) {
  struct Case {
    float v;
    // Up to 18 significant digits, trailing zeros dropped, and an exponent of at least two digits.
    // 1e-4f is stored just below 0.0001 and so gets an exponent, while 0.000123f stays plain.
    const char* f18;
    // Up to 15 significant digits, with the exponent unpadded. 1e16f has 17 digits before the
    // point, so it takes an exponent here but not in the longer form.
    const char* f15;
  } cases[] = {
      {0.1f, "0.100000001490116119", "0.100000001490116"},
      {10.f, "10", "10"},
      {0.f, "0", "0"},
      {-2.5f, "-2.5", "-2.5"},
      {0.2f, "0.200000002980232239", "0.200000002980232"},
      {0.4f, "0.400000005960464478", "0.400000005960464"},
      {1e-4f, "9.99999974737875164E-05", "9.99999974737875E-5"},
      {0.000123f, "0.000123000005260109901", "0.00012300000526011"},
      {123456.789f, "123456.7890625", "123456.7890625"},
      {1e-5f, "9.99999974737875164E-06", "9.99999974737875E-6"},
      {1e15f, "999999986991104", "999999986991104"},
      {1e16f, "10000000272564224", "1.00000002725642E16"},
      {1e18f, "999999984306749440", "9.99999984306749E17"},
      {3e20f, "3.00000006012263203E20", "3.00000006012263E20"},
      {-1e-30f, "-1.00000000317107685E-30", "-1.00000000317108E-30"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.f18, FormatF18(c.v)) << c.v;
    EXPECT_EQ(c.f15, FormatF15(c.v)) << c.v;
  }
}

TEST(FloatText, EveryFloatSurvivesBothFormsBitForBit) {
  // A fixed seed gives the same bit patterns on each run, so a failure can be repeated.
  std::mt19937 rng(12345);
  std::vector<float> values = {std::numeric_limits<float>::max(), std::numeric_limits<float>::min(),
                               std::numeric_limits<float>::denorm_min(), 16777217.f,
                               std::numeric_limits<float>::infinity()};
  for (int i = 0; i < 20000; ++i) {
    // Random bits, not random values, reach the whole exponent range, including tiny subnormals.
    const float f = std::bit_cast<float>(static_cast<uint32_t>(rng()));
    // The test against 0 also drops negative zero, whose sign the text does not keep.
    if (!std::isnan(f) && f != 0)
      values.push_back(f);
  }
  for (float f : values) {
    for (const std::string& text : {FormatF18(f), FormatF15(f)}) {
      const float back = ReadFloat(text);
      ASSERT_EQ(std::bit_cast<uint32_t>(f), std::bit_cast<uint32_t>(back)) << text;
    }
  }
  // Zero has one form: a negative zero is written "0" and reads back as +0.
  EXPECT_EQ("0", FormatF18(-0.0f));
  EXPECT_EQ("0", FormatF15(-0.0f));
  // The sign bit is needed here because -0 == 0 holds.
  EXPECT_FALSE(std::signbit(ReadFloat(FormatF18(-0.0f))));
  // strtod's reading: leading number only, no number gives 0, too large an infinity.
  EXPECT_EQ(2.5f, ReadFloat(" 2.5abc"));
  EXPECT_EQ(0.f, ReadFloat("abc"));
  EXPECT_EQ(std::numeric_limits<float>::infinity(), ReadFloat("1E300"));
  // This decimal lies slightly beyond the largest float but rounds to it, not to infinity.
  EXPECT_EQ(-std::numeric_limits<float>::max(), ReadFloat("-3.4028235E38"));
}

TEST(EditorModel, TypeCodesAndNames) {
  EXPECT_EQ(10, GetObjectTypeCode("TimeGraph"));
  // Case and spaces count in a name, and one that matches nothing gives 14, the code shown as
  // "Screen".
  EXPECT_EQ(14, GetObjectTypeCode("timegraph"));
  EXPECT_EQ(14, GetObjectTypeCode("Text Box"));
  EXPECT_EQ(5, GetObjectTypeCode("TextBox"));
  EXPECT_EQ(14, GetObjectTypeCode(""));
  EXPECT_EQ(13, GetObjectTypeCode("PerformanceGraph"));
  EXPECT_EQ(2, GetObjectTypeCode("Lithology Header"));
  for (int code = 1; code <= 16; ++code)
    if (code != otScreen) {
      // The file's name for a type can differ from the displayed one: 13 is read from
      // "PerformanceGraph" but shown as "Graph Scroll".
      EXPECT_EQ(code, GetObjectTypeCode(ObjectTypeFileText(code)));
    }
  EXPECT_STREQ("AnalogGuage", ObjectTypeText(7));
  EXPECT_STREQ("Graph Scroll", ObjectTypeText(13));
  EXPECT_STREQ("Screen", ObjectTypeText(14));
  EXPECT_STREQ("Error", ObjectTypeText(0));
  EXPECT_STREQ("Error", ObjectTypeText(17));
}

TEST(EditorModel, StandardValuesLookInBothTablesBothWays) {
  // The first table wins, and within it the first entry: "Shared" gives X, not Y, and HKLA gives
  // "Hook Load". A failed lookup gives "Error" in one direction and an empty text in the other.
  const StandardValueMap map({{"HKLA", "Hook Load"}, {"X", "Shared"}, {"HKLA", "Hook again"}},
                             {{"ROPD", "ROP by Depth"}, {"Y", "Shared"}, {"X", "Depth X"}});
  struct Case {
    const char* user;
    const char* standard;
  } toStandard[] = {{"Hook Load", "HKLA"},    {"Hook again", "HKLA"}, {"ROP by Depth", "ROPD"},
                    {"Shared", "X"},          {"hook load", "Error"}, {"", "Error"},
                    {"Nobody", "Error"}};
  for (const auto& c : toStandard) {
    EXPECT_EQ(c.standard, map.GetStandardValue(c.user)) << c.user;
  }
  struct Back {
    const char* standard;
    const char* user;
  } toUser[] = {{"HKLA", "Hook Load"}, {"ROPD", "ROP by Depth"}, {"X", "Shared"},
                {"Y", "Shared"},       {"Error", ""},          {"", ""}};
  for (const auto& c : toUser) {
    EXPECT_EQ(c.user, map.GetUserValue(c.standard)) << c.standard;
  }
}

TEST(EditorModel, TextsAreCutToTheirFieldWidth) {
  // A width keeps one character fewer than its number: 4 keeps three of the two-byte characters
  // below.
  EXPECT_EQ("abcdefghi", CutToWidth("abcdefghijk", kExtenWidth));
  EXPECT_EQ("abc", CutToWidth("abc", kExtenWidth));
  // Characters, not bytes, and never half a character.
  EXPECT_EQ("\xc3\xa4\xc3\xa4\xc3\xa4", CutToWidth("\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4", 4));
}

TEST(EditorModel, DeletingARecordUnlinksIt) {
  EditorModel m;
  for (int i = 0; i < 3; ++i) {
    m.ScreenObjects.push_back(std::make_unique<ScreenObject>());
    m.ScreenObjects.back()->id = i;
  }
  ScreenObject* screen = m.ScreenObjects[0].get();
  ScreenObject* frame = m.ScreenObjects[1].get();
  ScreenObject* label = m.ScreenObjects[2].get();
  // Children holds plain pointers; the records belong to ScreenObjects.
  screen->Children = {frame};
  frame->Children = {label};
  // The label pointer dangles after this call, so the parent's list must lose it too.
  m.DeleteRecord(label);
  EXPECT_TRUE(frame->Children.empty());
  ASSERT_EQ(2u, m.ScreenObjects.size());
  m.Clear();
  EXPECT_TRUE(m.ScreenObjects.empty());
}
