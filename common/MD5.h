#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// MD5 digest as RFC 1321 specifies it.
class MD5 {
public:
  MD5() { Init(); }
  void Init();
  void Update(const uint8_t* data, size_t length);
  void Update(std::string_view bytes) {
    Update(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  // Writes the 16 digest bytes; the object must be initialised again before
  // further use.
  void Finish(uint8_t digest[16]);

private:
  void Transform(const uint8_t block[64]);
  uint32_t m_state[4];
  uint64_t m_bits;
  uint8_t m_buffer[64];
  size_t m_used;
};

// Two lower-case hexadecimal digits per byte, in byte order.
std::string DigestToHex(const uint8_t digest[16]);
// The 32 lower-case hexadecimal digits of the MD5 of the text's bytes (up
// to a zero byte: callers hand zero-terminated texts, whose end that is).
std::string GetMD5OfString(std::string_view text);
