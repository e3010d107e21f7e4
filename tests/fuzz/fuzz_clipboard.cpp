// The editor's clipboard text: the checks before a paste and the reading of
// the pasted objects.
#include "FuzzSupport.h"

#include "editor/Clipboard.h"
#include "editor/ScreenFileReader.h"

#include <QString>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::Init(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::NextInput();
  const std::string text(reinterpret_cast<const char*>(data), size);
  const QString qtext = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  editor::ValidControls(qtext);
  editor::ValidGraphControl(qtext);
  editor::EditorModel model;
  editor::ReadXmlFile(model, text, true);
  return 0;
}
