// The engine configuration file: parsed, and what was parsed written again.
#include "FuzzSupport.h"

#include "bdeconfig/BdeConfig.h"

#include <cstdio>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::Init(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::NextInput();
  bde_entry* first = bde_config_parse(fuzz::MemoryFile(data, size).c_str());
  // A null result is skipped, as there is then no list to write, walk or free.
  if (first != nullptr) {
    if (FILE* sink = std::fopen("/dev/null", "wb")) {
      bde_config_write(first, sink);
      std::fclose(sink);
    }
    // Each step reads the entry's next link, so the walk has to end before the list is freed.
    for (const bde_entry* e = first; e != nullptr; e = e->next)
      bde_entry_depth(e);
    bde_config_free(first);
  }
  return 0;
}
