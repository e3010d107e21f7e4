// The editor's screen file reader over arbitrary file contents.
#include "FuzzSupport.h"

#include "editor/ScreenFileReader.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::Init(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::NextInput();
  editor::EditorModel model;
  editor::ReadXmlFile(model, fuzz::MemoryFile(data, size), false);
  return 0;
}
