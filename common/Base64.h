#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Standard alphabet, "=" padding, no line breaks.
std::string Base64Encode(const uint8_t* data, size_t length);
std::string Base64Encode(std::string_view bytes);
// Decodes up to the first "=" or character outside the alphabet; writes at
// most capacity bytes; returns the number written.
size_t Base64Decode(std::string_view text, uint8_t* out, size_t capacity);
// The same into a vector sized from the text.
std::vector<uint8_t> Base64DecodeToVector(std::string_view text);
bool IsBase64Char(char c);
