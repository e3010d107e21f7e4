// The editor's writer over whatever its reader makes of arbitrary bytes:
// read, write, read, write, and the two writes must be equal (a record the
// second read cannot place would be lost by the second save).
#include "FuzzSupport.h"

#include "editor/ScreenFileReader.h"
#include "editor/ScreenWriter.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The text the editor saves for a file's bytes; empty when it reads or
// writes nothing whole.
std::string Saved(const std::string& path) {
  editor::EditorModel model;
  if (!editor::ReadXmlFile(model, path, false) || !model.Screen())
    return std::string();
  const editor::ScreenXmlResult r = editor::ScreenXML(*model.Screen(), model.StandardValues);
  return r.ok ? r.text : std::string();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::Init(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::NextInput();
  const std::string first = Saved(fuzz::MemoryFile(data, size));
  if (first.empty())
    return 0;
  const std::string second =
      Saved(fuzz::MemoryFile(reinterpret_cast<const uint8_t*>(first.data()), first.size()));
  if (second != first) {
    std::fprintf(stderr, "The second save differs from the first.\n--- first\n%s\n--- second\n%s\n",
                 first.c_str(), second.c_str());
    std::abort();
  }
  return 0;
}
