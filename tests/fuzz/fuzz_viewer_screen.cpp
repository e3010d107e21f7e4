// The viewer's screen file reader over arbitrary bytes.
#include "FuzzSupport.h"

#include "viewer/document/ScreenReader.h"

#include <QByteArray>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::Init(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::NextInput();
  viewer::ScreenObjectList list;
  try {
    HelperAppManager::ReadScreenXmlBytes(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)),
                                         list);
  } catch (const HelperAppManager::ScreenReadError&) {
    // The reader's documented failure; the records read so far stay.
  }
  return 0;
}
