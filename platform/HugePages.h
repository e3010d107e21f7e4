#pragma once
// Blocks of tens or hundreds of megabytes written once (a download's rows,
// a track's samples) are faulted in far faster in huge pages: some hundred
// first touches instead of some ten thousand.
#include <cstddef>

namespace platform {

// Asks for huge pages in the whole 2 MB pages inside [at, at + bytes).
// Advice only: where there are none, the memory works as well.
void AdviseHugePages(const void* at, size_t bytes);

} // namespace platform
