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
} // namespace

bool IsBase64Char(char c) { return Value(c) >= 0; }

std::string Base64Encode(const uint8_t* data, size_t length) {
  std::string out;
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
  size_t written = 0;
  uint32_t acc = 0;
  int count = 0;
  auto put = [&](uint8_t b) {
    if (written < capacity)
      out[written++] = b;
  };
  for (char c : text) {
    const int v = Value(c);
    if (v < 0)
      break;
    acc = (acc << 6) | static_cast<uint32_t>(v);
    if (++count == 4) {
      put(static_cast<uint8_t>(acc >> 16));
      put(static_cast<uint8_t>(acc >> 8));
      put(static_cast<uint8_t>(acc));
      acc = 0;
      count = 0;
    }
  }
  if (count == 2) {
    put(static_cast<uint8_t>(acc >> 4));
  } else if (count == 3) {
    put(static_cast<uint8_t>(acc >> 10));
    put(static_cast<uint8_t>(acc >> 2));
  }
  return written;
}

std::vector<uint8_t> Base64DecodeToVector(std::string_view text) {
  std::vector<uint8_t> out(text.size() / 4 * 3 + 3);
  out.resize(Base64Decode(text, out.data(), out.size()));
  return out;
}
