// The value texts of a reply read as numbers: the quick reading of the usual
// forms gives exactly what the reading of the text without its commas gives,
// for every mix of sign, digits, fraction, exponent, separators, blanks and
// the words of infinities and NaN.
#include "platform/NumText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using platform::LeadingDouble;
using platform::LeadingDoubleNoCommas;

namespace {

double WithoutCommas(const std::string& text) {
  std::string digits;
  for (char c : text)
    if (c != ',')
      digits.push_back(c);
  return LeadingDouble(digits);
}

bool SameBits(double a, double b) {
  if (std::isnan(a) || std::isnan(b))
    return std::isnan(a) && std::isnan(b) && std::signbit(a) == std::signbit(b);
  return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

TEST(ReplyNumber, EveryMixReadsAsTheTextWithoutCommas) {
  const std::vector<std::string> leads = {"", "-", "+", " ", "\t", " -", "--", "-+", "."};
  const std::vector<std::string> bodies = {
      "",       "0",         "7",        "123.45",    ".5",       "5.",     "0.000",
      "1,234.5", "12,345,678", "1,2,3",   "00012",     "0x1A",     "0X",     "0x",
      "nan",    "NaN",       "nan(1)",   "inf",       "INF",      "infinity", "Infinity",
      "in",     "na",        "1e999",    "1e-999",    "179769313486231570814527423731704356798070e300",
      "4.9e-324", "2.2250738585072014e-308", "9007199254740993", "0.1000000000000000055511151231257827",
      "abc",    ".",         "..5",      "-.",        "1.2.3",    "1 2",    "٣"};
  const std::vector<std::string> exponents = {"", "e5", "E-3", "e+2", "e", "e-", "E+", "e0400"};
  const std::vector<std::string> tails = {"", ",", ",,", ", ", " ", " m", "x", ",5", "\r", ",-1"};
  size_t cases = 0;
  for (const auto& lead : leads)
    for (const auto& body : bodies)
      for (const auto& exp : exponents)
        for (const auto& tail : tails) {
          const std::string text = lead + body + exp + tail;
          ++cases;
          ASSERT_TRUE(SameBits(LeadingDoubleNoCommas(text), WithoutCommas(text)))
              << "'" << text << "': " << LeadingDoubleNoCommas(text) << " against "
              << WithoutCommas(text);
        }
  EXPECT_GT(cases, 20000u);
}

// Decimal texts of every length of digits, with the point anywhere, read
// to the very bit the full reading gives.
TEST(ReplyNumber, EveryDecimalLengthReadsToTheBit) {
  std::mt19937_64 random(88);
  for (int i = 0; i < 200000; ++i) {
    const int length = 1 + static_cast<int>(random() % 24);
    std::string text = random() % 3 == 0 ? "-" : "";
    const int point = static_cast<int>(random() % (length + 2)) - 1;  // -1: none
    for (int d = 0; d < length; ++d) {
      if (d == point)
        text += '.';
      text += static_cast<char>('0' + random() % 10);
    }
    if (random() % 2)
      text += ',';
    ASSERT_TRUE(SameBits(LeadingDoubleNoCommas(text), WithoutCommas(text))) << text;
  }
}

// Around the largest integer a double holds exactly (2^53), the longest
// digit runs an integer holds (19 and 20 digits) and the exact powers of
// ten (10^22), with leading zeros that lengthen the text but not the
// number: every one to the very bit of the full reading.
TEST(ReplyNumber, TheEdgesOfTheExactReading) {
  const std::vector<std::string> digits = {
      "9007199254740991", "9007199254740992", "9007199254740993", "9007199254740994",
      "18014398509481985", "9999999999999999", "99999999999999999", "1000000000000000000",
      "9999999999999999999", "18446744073709551615", "18446744073709551617",
      "99999999999999999999", "00000000000000000001", "0000000000000000000000001",
      "1234567890123456789", "4503599627370497"};
  size_t cases = 0;
  for (const auto& d : digits)
    for (size_t point = 0; point <= d.size() + 1; ++point)
      for (const char* sign : {"", "-"})
        for (const char* tail : {"", ",", ",,", "e1", "x"}) {
          std::string text = d;
          if (point <= d.size())
            text.insert(point, ".");
          text = sign + text + tail;
          ++cases;
          ASSERT_TRUE(SameBits(LeadingDoubleNoCommas(text), WithoutCommas(text))) << text;
        }
  EXPECT_GT(cases, 3000u);
}

// What the reply forms read as: a time row keeps the row's trailing comma,
// thousands commas go, and a text that holds no number is 0.
TEST(ReplyNumber, TheFormsOfAReply) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"123.45,", 123.45}, {"-0.5,", -0.5},   {"1,234.5,", 1234.5}, {"1e3,", 1000},
      {"-2.5E-1,", -0.25}, {",", 0},          {"", 0},              {"  42,", 42},
      {"+7,", 7},          {"-999.25,", -999.25}, {"abc,", 0},      {"12,345,678.9", 12345678.9},
      {".5,", 0.5},        {"5.,", 5},        {"0x10,", 16},        {"1e999,", INFINITY},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LeadingDoubleNoCommas(c.text), c.value) << c.text;
  EXPECT_TRUE(std::isnan(LeadingDoubleNoCommas("NaN,")));
  EXPECT_TRUE(std::signbit(LeadingDoubleNoCommas("-0,")));
}
