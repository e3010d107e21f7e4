#pragma once
// The rows of a tall picture kept compactly where nobody looks at them. The
// picture's bytes stay one reserved range, so that drawing code addresses
// them as ever; the range is cut into stretches, and a stretch that was not
// needed for a while is packed (zstd, lossless) and its pages go back to the
// system. Whoever reads or draws on bytes of the range first asks for them
// (Need), which unpacks their stretches in place: what was packed comes
// back byte for byte.
//
// Not thread-safe: a picture is drawn and shown by one thread.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class TPackedRows {
public:
  // A multiple of the page size; about 170 rows of a 387-pixel full-colour
  // picture, 680 of an 8-bit one.
  static constexpr size_t kStretch = size_t(256) << 10;
  // The calls a stretch stays in place after it was last asked for. A live
  // track draws on its newest rows once a pass and is asked to pack twice
  // between passes: packed after one quiet call, those rows were packed
  // and unpacked again on every pass.
  static constexpr int kQuietCalls = 4;

  TPackedRows() = default;
  TPackedRows(const TPackedRows&) = delete;
  TPackedRows& operator=(const TPackedRows&) = delete;
  ~TPackedRows();

  // Takes the range at base (page-aligned, from mmap) of bytes; every
  // stretch is in place. Null or 0 bytes: no range. Only the first
  // resident bytes may hold pages: the stretches wholly past them count as
  // given back already.
  void Reset(unsigned char* base, size_t bytes, size_t resident = SIZE_MAX);
  bool Active() const { return m_base != nullptr; }

  // Bytes [from, to) of the range are about to be read or written.
  void Need(size_t from, size_t to);
  // Every stretch in place again without unpacking it, and not asked for:
  // the caller writes every byte it will read from now on (a picture drawn
  // anew).
  void Forget();
  // Packs each stretch within the first used bytes that lies wholly
  // outside [keepFrom, keepTo) and has not been asked for in the last
  // kQuietCalls calls (asked for or not, with evenAsked); stretches past
  // used are given back without packing (nothing there is ever read before
  // it is written). Returns how many it packed.
  int PackAway(size_t used, size_t keepFrom, size_t keepTo, bool evenAsked = false);
  // Packs each stretch in place that lies wholly inside [from, to) and
  // wholly outside [keepFrom, keepTo), asked for or not: a picture drawn a
  // band at a time packs what it finished before it draws the next band.
  // Returns how many it packed.
  int PackWithin(size_t from, size_t to, size_t keepFrom, size_t keepTo);

  // Stretches within the first used bytes, wholly outside [keepFrom,
  // keepTo), that are in place.
  int InPlace(size_t used, size_t keepFrom, size_t keepTo) const;
  // What the packed stretches of every range in the process hold.
  static size_t ProcessPackedBytes();

  // What the packed stretches hold, their count and the bytes in place.
  size_t PackedBytes() const { return m_packedBytes; }
  int PackedCount() const { return m_packedCount; }
  size_t Stretches() const { return m_stretches.size(); }

  // Every packing and unpacking in the process, for the benchmarks.
  struct Totals {
    uint64_t packs = 0, unpacks = 0;
    uint64_t givenBack = 0;  // stretches past the rows used, their pages given back
    uint64_t packedIn = 0, packedOut = 0;  // bytes before and after packing
  };
  static Totals ProcessTotals();

private:
  struct Stretch {
    std::unique_ptr<char[]> packed;  // null while in place
    uint32_t packedSize = 0;
    bool asked = true;  // asked for since the last PackAway
    int quiet = 0;      // PackAway calls since it was last asked for
    bool given = false; // past the rows used, given back and not asked for since
  };
  size_t Begin(size_t k) const { return k * kStretch; }
  size_t End(size_t k) const;
  void Unpack(size_t k);
  // Packs stretch k and gives its pages back; false when it stays in place.
  bool PackOne(size_t k);
  void Drop(size_t k, size_t from, size_t to);

  unsigned char* m_base = nullptr;
  size_t m_bytes = 0;
  std::vector<Stretch> m_stretches;
  size_t m_packedBytes = 0;
  int m_packedCount = 0;
};

} // namespace platform
