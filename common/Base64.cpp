/*
 * Turns bytes into Base64 text and back. Encoding takes three bytes at a time and pads the
 * remainder. Decoding looks characters up in tables built at compile time from the same alphabet:
 * a fast loop takes whole groups while there is room for them, then a loop over single characters
 * goes on from the same position and finishes the tail. The caller's capacity bounds every write.
 */
#include "common/Base64.h"

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// One table per position of a four-character group, each value already
// shifted into place, so a group is four loads and three ORs. A character
// outside the alphabet maps to kBad, which no valid group can produce.
constexpr uint32_t kBad = 0x01000000;

struct DecodeTables {
  uint32_t t[4][256];
  constexpr DecodeTables() : t{} {
    for (int p = 0; p < 4; ++p)
      for (int c = 0; c < 256; ++c)
        t[p][c] = kBad;
    for (int i = 0; i < 64; ++i) {
      const auto c = static_cast<unsigned char>(kAlphabet[i]);
      const uint32_t v = static_cast<uint32_t>(i);
      t[0][c] = v << 18;
      t[1][c] = v << 12;
      t[2][c] = v << 6;
      t[3][c] = v;
    }
  }
};
constexpr DecodeTables kDecode;
} // namespace

bool IsBase64Char(char c) { return Value(c) >= 0; }

std::string Base64Encode(const uint8_t* data, size_t length) {
  std::string out;
  // Rounds up to whole groups, since padding fills the last one: 4 bytes give 6 / 3 * 4 = 8
  // characters.
  out.reserve((length + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= length; i += 3) {
    const uint32_t v = (uint32_t(data[i]) << 16) | (uint32_t(data[i + 1]) << 8) | data[i + 2];
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  const size_t rest = length - i;
  if (rest == 1) {
    // Zero bits fill up the second character: 0x4D gives indexes 19 and 16, so "TQ==".
    const uint32_t v = uint32_t(data[i]) << 16;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += "==";
  } else if (rest == 2) {
    const uint32_t v = (uint32_t(data[i]) << 16) | (uint32_t(data[i + 1]) << 8);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

std::string Base64Encode(std::string_view bytes) {
  return Base64Encode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

size_t Base64Decode(std::string_view text, uint8_t* out, size_t capacity) {
  // Unsigned, so that bytes above 127 index the upper half of a table row instead of going
  // negative.
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  size_t i = 0;
  size_t written = 0;
  // Whole groups while they are valid and fit; anything else goes to the
  // careful loop below, which handles the stop character and the capacity.
  while (i + 4 <= n && written + 3 <= capacity) {
    const uint32_t v = kDecode.t[0][in[i]] | kDecode.t[1][in[i + 1]] | kDecode.t[2][in[i + 2]] |
                       kDecode.t[3][in[i + 3]];
    if (v & kBad)
      break;
    out[written] = static_cast<uint8_t>(v >> 16);
    out[written + 1] = static_cast<uint8_t>(v >> 8);
    out[written + 2] = static_cast<uint8_t>(v);
    written += 3;
    i += 4;
  }
  uint32_t acc = 0;
  int count = 0;
  auto put = [&](uint8_t b) {
    if (written < capacity)
      out[written++] = b;
  };
  for (; i < n; ++i) {
    const uint32_t v = kDecode.t[3][in[i]];
    if (v & kBad)
      break;
    acc = (acc << 6) | v;
    if (++count == 4) {
      put(static_cast<uint8_t>(acc >> 16));
      put(static_cast<uint8_t>(acc >> 8));
      put(static_cast<uint8_t>(acc));
      acc = 0;
      count = 0;
    }
  }
  // Two characters hold 12 bits, of which the top 8 are a byte: "TQ" gives 1232, and 1232 >> 4 is
  // 77. Three hold 18 bits, two bytes and 2 spare bits. A lone leftover character has only 6 bits
  // and is dropped.
  if (count == 2) {
    put(static_cast<uint8_t>(acc >> 4));
  } else if (count == 3) {
    put(static_cast<uint8_t>(acc >> 10));
    put(static_cast<uint8_t>(acc >> 2));
  }
  return written;
}

std::vector<uint8_t> Base64DecodeToVector(std::string_view text) {
  // Large enough that no byte is cut off: 7 characters get room for 6 bytes and decode to at most
  // 5.
  std::vector<uint8_t> out(text.size() / 4 * 3 + 3);
  out.resize(Base64Decode(text, out.data(), out.size()));
  return out;
}
