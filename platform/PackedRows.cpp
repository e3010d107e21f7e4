#include "platform/PackedRows.h"

#include <zstd.h>

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

namespace platform {

namespace {

// zstd's fastest regular level: a track picture is mostly background and
// grid, which packs to a few hundredths of its size even so, and a stretch
// comes back in a fraction of a millisecond.
constexpr int kLevel = 1;

struct Contexts {
  ZSTD_CCtx* pack = ZSTD_createCCtx();
  ZSTD_DCtx* unpack = ZSTD_createDCtx();
  std::vector<char> scratch;
  ~Contexts() {
    ZSTD_freeCCtx(pack);
    ZSTD_freeDCtx(unpack);
  }
};
Contexts& ThreadContexts() {
  thread_local Contexts c;
  return c;
}

std::atomic<size_t> g_packedNow{0};
std::atomic<uint64_t> g_packs{0}, g_unpacks{0}, g_packedIn{0}, g_packedOut{0}, g_givenBack{0};

} // namespace

TPackedRows::~TPackedRows() { Reset(nullptr, 0); }

size_t TPackedRows::ProcessPackedBytes() { return g_packedNow.load(); }

int TPackedRows::InPlace(size_t used, size_t keepFrom, size_t keepTo) const {
  int n = 0;
  for (size_t k = 0; k < m_stretches.size() && Begin(k) < used; ++k)
    if (!m_stretches[k].packed && !(Begin(k) < keepTo && keepFrom < End(k)))
      ++n;
  return n;
}

TPackedRows::Totals TPackedRows::ProcessTotals() {
  return {g_packs.load(), g_unpacks.load(), g_givenBack.load(), g_packedIn.load(), g_packedOut.load()};
}

void TPackedRows::Reset(unsigned char* base, size_t bytes, size_t resident) {
  g_packedNow.fetch_sub(m_packedBytes);
  m_stretches.clear();
  m_packedBytes = 0;
  m_packedCount = 0;
  m_base = bytes > 0 ? base : nullptr;
  m_bytes = m_base ? bytes : 0;
  if (m_base)
    m_stretches.resize((m_bytes + kStretch - 1) / kStretch);
  for (size_t k = 0; k < m_stretches.size(); ++k)
    m_stretches[k].given = Begin(k) >= resident;
}

size_t TPackedRows::End(size_t k) const { return std::min(Begin(k) + kStretch, m_bytes); }

void TPackedRows::Need(size_t from, size_t to) {
  if (!m_base || from >= to)
    return;
  const size_t last = std::min((to - 1) / kStretch, m_stretches.size() - 1);
  for (size_t k = from / kStretch; k <= last; ++k) {
    Stretch& s = m_stretches[k];
    s.asked = true;
    s.given = false;
    if (s.packed)
      Unpack(k);
  }
}

void TPackedRows::Unpack(size_t k) {
  Stretch& s = m_stretches[k];
  unsigned char* at = m_base + Begin(k);
  const size_t n = End(k) - Begin(k);
  const size_t got = ZSTD_decompressDCtx(ThreadContexts().unpack, at, n, s.packed.get(), s.packedSize);
  // Our own bytes, packed by us: they always come back whole. Should the
  // library ever say otherwise, the stretch reads as cleared rather than as
  // half a stretch.
  if (ZSTD_isError(got) || got != n)
    std::memset(at, 0, n);
  m_packedBytes -= s.packedSize;
  g_packedNow.fetch_sub(s.packedSize);
  --m_packedCount;
  s.packed.reset();
  s.packedSize = 0;
  g_unpacks.fetch_add(1, std::memory_order_relaxed);
}

void TPackedRows::Drop(size_t k, size_t from, size_t to) {
  (void)k;
  if (to > from)
    madvise(m_base + from, to - from, MADV_DONTNEED);
}

void TPackedRows::Forget() {
  g_packedNow.fetch_sub(m_packedBytes);
  // The stretches drawn anew count as not asked for: what is drawn away
  // from view may be packed as soon as the drawing ends. Those given back
  // stay so: nothing was written there.
  for (Stretch& s : m_stretches) {
    s.packed.reset();
    s.packedSize = 0;
    s.asked = false;
    s.quiet = kQuietCalls;
  }
  m_packedBytes = 0;
  m_packedCount = 0;
}

bool TPackedRows::PackOne(size_t k) {
  Stretch& s = m_stretches[k];
  const size_t b = Begin(k), e = End(k);
  Contexts& c = ThreadContexts();
  const size_t bound = ZSTD_compressBound(e - b);
  if (c.scratch.size() < bound)
    c.scratch.resize(bound);
  const size_t n = ZSTD_compressCCtx(c.pack, c.scratch.data(), bound, m_base + b, e - b, kLevel);
  if (ZSTD_isError(n))
    return false;
  std::unique_ptr<char[]> keep(new (std::nothrow) char[n]);
  if (!keep)
    return false;
  std::memcpy(keep.get(), c.scratch.data(), n);
  s.packed = std::move(keep);
  s.packedSize = uint32_t(n);
  m_packedBytes += n;
  g_packedNow.fetch_add(n);
  ++m_packedCount;
  Drop(k, b, e);
  g_packs.fetch_add(1, std::memory_order_relaxed);
  g_packedIn.fetch_add(e - b, std::memory_order_relaxed);
  g_packedOut.fetch_add(n, std::memory_order_relaxed);
  return true;
}

int TPackedRows::PackWithin(size_t from, size_t to, size_t keepFrom, size_t keepTo) {
  if (!m_base)
    return 0;
  int packed = 0;
  to = std::min(to, m_bytes);
  for (size_t k = (from + kStretch - 1) / kStretch; k < m_stretches.size() && End(k) <= to; ++k) {
    Stretch& s = m_stretches[k];
    if (s.packed || (Begin(k) < keepTo && keepFrom < End(k)))
      continue;
    s.given = false;
    if (PackOne(k))
      ++packed;
  }
  return packed;
}

int TPackedRows::PackAway(size_t used, size_t keepFrom, size_t keepTo, bool evenAsked) {
  if (!m_base)
    return 0;
  int packed = 0;
  for (size_t k = 0; k < m_stretches.size(); ++k) {
    Stretch& s = m_stretches[k];
    s.quiet = s.asked ? 0 : std::min(s.quiet + 1, kQuietCalls);
    s.asked = false;
    const bool recent = s.quiet < kQuietCalls && !evenAsked;
    const size_t b = Begin(k), e = End(k);
    if (s.packed || recent || (b < keepTo && keepFrom < e))
      continue;
    if (b >= used) {
      // Rows the picture does not reach: nothing to keep. Given back once:
      // nobody wrote there since.
      if (!s.given) {
        Drop(k, b, e);
        s.given = true;
        g_givenBack.fetch_add(1, std::memory_order_relaxed);
      }
      continue;
    }
    if (PackOne(k))
      ++packed;
  }
  // The scratch of one stretch's worst case stays; nothing more.
  return packed;
}

} // namespace platform
