/*
 * Rounds a block inward to 2 MB bounds and advises the kernel on the rest, ignoring failure.
 */
#include "platform/HugePages.h"

#include <sys/mman.h>

#include <cstdint>

namespace platform {

void AdviseHugePages(const void* at, size_t bytes) {
#ifdef MADV_HUGEPAGE
  constexpr uintptr_t kHuge = uintptr_t(2) << 20;
  const auto from = reinterpret_cast<uintptr_t>(at);
  const uintptr_t first = (from + kHuge - 1) & ~(kHuge - 1), last = (from + bytes) & ~(kHuge - 1);
  // Fails when the block holds no whole aligned page.
  if (last > first)
    ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)at;
  (void)bytes;
#endif
}

} // namespace platform
