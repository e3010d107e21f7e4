// Base64 both ways and the screen picture decoder. The first byte chooses
// the picture's extension and size check; the rest is the Base64 text.
#include "FuzzSupport.h"

#include "common/Base64.h"
#include "viewer/document/ScreenModel.h"

#include <QString>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::Init(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::NextInput();
  if (size == 0)
    return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

  // Decoding never writes past what it is given, and encoding what was
  // decoded decodes to the same bytes.
  const std::vector<uint8_t> bytes = Base64DecodeToVector(text);
  uint8_t small[7];
  if (Base64Decode(text, small, sizeof small) > sizeof small)
    std::abort();
  const std::string again = Base64Encode(bytes.data(), bytes.size());
  if (Base64DecodeToVector(again) != bytes)
    std::abort();

  static const char* const kExtensions[] = {"bmp", "jpg", "jpeg", "png", "gif", "ico", "BMP", ""};
  const char* exten = kExtensions[data[0] % 8];
  const int32_t picSize = (data[0] & 0x80) ? static_cast<int32_t>(bytes.size()) : (data[0] >> 3) - 4;
  viewer::DecodeScreenPicture(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())),
                              QString::fromLatin1(exten), picSize);
  return 0;
}
