/*
 * Checks the Base64 and MD5 helpers against fixed vectors and against themselves. The vectors pin
 * the exact output; generated data then goes through encode and decode, or through MD5 in pieces
 * and in one go, and the results must agree. The decoder tests also fix where decoding ends and
 * how many bytes it may write, with buffers prefilled with 0xAA so that a stray write shows.
 */
#include "common/Base64.h"
#include "common/MD5.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(Base64, Rfc4648VectorsRoundTrip) {
  const struct { const char* plain; const char* encoded; } cases[] = {
      {"", ""},          {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
  for (const auto& c : cases) {
    EXPECT_EQ(Base64Encode(std::string_view(c.plain)), c.encoded) << c.plain;
    const auto bytes = Base64DecodeToVector(c.encoded);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.plain) << c.encoded;
  }
  // All 256 byte values, zero included, travel as a std::string with its own length; the const
  // char* cases above would end at a zero byte. 256 = 85 * 3 + 1, so the last group holds one byte
  // and two padding characters.
  std::string all;
  for (int i = 0; i < 256; ++i)
    all += static_cast<char>(i);
  const auto back = Base64DecodeToVector(Base64Encode(all));
  EXPECT_EQ(std::string(back.begin(), back.end()), all);
}

TEST(Base64, DecodeStopsAtPaddingOrForeignCharacter) {
  // A line break after the first group ends the decode there.
  auto v = Base64DecodeToVector("Zm9v\nYmFy");
  EXPECT_EQ(std::string(v.begin(), v.end()), "foo");
  v = Base64DecodeToVector("Zm9v YmFy");
  EXPECT_EQ(std::string(v.begin(), v.end()), "foo");
  // A last group of n characters gives n - 1 bytes; a lone one gives none.
  v = Base64DecodeToVector("Zm9vY");
  EXPECT_EQ(std::string(v.begin(), v.end()), "foo");
  v = Base64DecodeToVector("Zm9vYm");
  EXPECT_EQ(std::string(v.begin(), v.end()), "foob");
  EXPECT_FALSE(IsBase64Char('='));
  EXPECT_TRUE(IsBase64Char('+'));
  EXPECT_TRUE(IsBase64Char('/'));
  EXPECT_FALSE(IsBase64Char('-'));
}

TEST(Base64, DecodeNeverWritesPastCapacity) {
  uint8_t buf[8];
  std::fill(std::begin(buf), std::end(buf), 0xAA);
  // 12 characters would give 9 bytes; only 4 fit.
  EXPECT_EQ(Base64Decode("Zm9vYmFyYmF6", buf, 4), 4u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 4), "foob");
  for (int i = 4; i < 8; ++i)
    EXPECT_EQ(buf[i], 0xAA);
  EXPECT_EQ(Base64Decode("Zm9v", buf, 0), 0u);
}

// Whole groups take a faster road than the last few characters: a stop
// character or the capacity limit anywhere in a long text must give the same
// bytes as decoding the text only up to there.
TEST(Base64, LongTextStopsAndCapacityAtEveryPosition) {
  std::string plain;
  for (int i = 0; i < 96; ++i)
    plain += static_cast<char>(i * 37 + 11);
  // 96 bytes are 32 whole groups, so the text has 128 characters and no padding of its own that
  // could end the decode early.
  const std::string text = Base64Encode(plain);
  // '\x80' and '\xff' are negative where char is signed, so a table lookup by character needs an
  // unsigned index.
  for (const char stop : {'\n', '=', '\0', '-', '\x80', '\xff'}) {
    for (size_t at = 0; at <= text.size(); ++at) {
      std::string cut = text;
      cut.insert(at, 1, stop);
      // Bytes expected before the stop: at = 6 is one whole group for 3 bytes plus two characters
      // for 1 more, so 4.
      const size_t full = at / 4 * 3 + (at % 4 == 0 ? 0 : at % 4 - 1);
      const auto v = Base64DecodeToVector(cut);
      ASSERT_EQ(std::string(v.begin(), v.end()), plain.substr(0, full))
          << "stop " << int(stop) << " at " << at;
    }
  }
  // The spare bytes keep buf[cap] readable when cap reaches the full 96.
  std::vector<uint8_t> buf(plain.size() + 8);
  for (size_t cap = 0; cap <= plain.size(); ++cap) {
    std::fill(buf.begin(), buf.end(), 0xAA);
    ASSERT_EQ(Base64Decode(text, buf.data(), cap), cap);
    EXPECT_EQ(std::string(buf.begin(), buf.begin() + long(cap)), plain.substr(0, cap));
    EXPECT_EQ(buf[cap], 0xAA) << cap;
  }
}

TEST(MD5, Rfc1321TestSuite) {
  const struct { const char* text; const char* digest; } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"}};
  for (const auto& c : cases)
    EXPECT_EQ(GetMD5OfString(c.text), c.digest) << c.text;
}

TEST(MD5, IncrementalUpdatesMatchOneShotAcrossBlockEdges) {
  std::string text;
  for (int i = 0; i < 1000; ++i)
    text += static_cast<char>('a' + i % 26);
  // MD5 padding needs one byte and an 8-byte length within 64-byte blocks: 55 bytes still fit one
  // block, 56 need a second, and 119 and 120 are the same edge one block later.
  for (size_t len : {55u, 56u, 63u, 64u, 65u, 119u, 120u, 1000u}) {
    const std::string part = text.substr(0, len);
    MD5 md;
    // 64 is no multiple of 7, so the tenth piece covers bytes 63 to 69 and crosses a block edge;
    // substr shortens the last piece.
    for (size_t i = 0; i < part.size(); i += 7)
      md.Update(std::string_view(part).substr(i, 7));
    uint8_t d[16];
    md.Finish(d);
    const std::string hex = DigestToHex(d);
    EXPECT_EQ(hex, GetMD5OfString(part)) << len;
    EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(hex.size(), 32u);
  }
}
