#include "print/pages/SliceFills.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <emmintrin.h>

namespace tarrow {

namespace {

// The border pixels of 64 pixels of a row from line on, bit i for pixel
// i: n of them are read (up to 64), and the bits past them are set, so that
// a run ends where the row does.
uint64_t BorderBits(const QRgb* line, int n, QRgb ref) {
  const __m128i mask = _mm_set1_epi32(0x00FFFFFF);
  const __m128i want = _mm_set1_epi32(int(ref));
  uint64_t bits = 0;
  int x = 0;
  for (; x + 4 <= n; x += 4) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + x));
    const __m128i hit = _mm_cmpeq_epi32(_mm_and_si128(p, mask), want);
    bits |= uint64_t(unsigned(_mm_movemask_ps(_mm_castsi128_ps(hit)))) << x;
  }
  for (; x < n; ++x)
    bits |= uint64_t((line[x] & 0x00FFFFFFu) == ref) << x;
  return n < 64 ? bits | (~uint64_t(0) << n) : bits;
}

// The same over an 8-bit picture's indexes.
uint64_t BorderBits(const uchar* line, int n, uchar ref) {
  const __m128i want = _mm_set1_epi8(char(ref));
  uint64_t bits = 0;
  int x = 0;
  for (; x + 16 <= n; x += 16) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + x));
    bits |= uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(p, want)))) << x;
  }
  if (x < n && n >= 16) {
    // The last 16 pixels, ending where the row does: those read already
    // give the same bits again.
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + n - 16));
    bits |= uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(p, want)))) << (n - 16);
    x = n;
  }
  for (; x < n; ++x)
    bits |= uint64_t(line[x] == ref) << x;
  return n < 64 ? bits | (~uint64_t(0) << n) : bits;
}

// The border pixels of the 64 pixels from line on, as BorderBits; the test
// for none, the usual answer, comes first and costs least.
uint64_t BorderWord(const QRgb* line, QRgb ref) {
  const __m128i mask = _mm_set1_epi32(0x00FFFFFF);
  const __m128i want = _mm_set1_epi32(int(ref));
  const __m128i* p = reinterpret_cast<const __m128i*>(line);
  __m128i hits[16];
  __m128i any = _mm_setzero_si128();
  for (int i = 0; i < 16; ++i) {
    hits[i] = _mm_cmpeq_epi32(_mm_and_si128(_mm_loadu_si128(p + i), mask), want);
    any = _mm_or_si128(any, hits[i]);
  }
  if (_mm_movemask_epi8(any) == 0)
    return 0;
  uint64_t bits = 0;
  for (int i = 0; i < 16; ++i)
    bits |= uint64_t(unsigned(_mm_movemask_ps(_mm_castsi128_ps(hits[i])))) << (4 * i);
  return bits;
}

// Always inline: a call for every word of a row costs as much as its test.
[[gnu::always_inline]] inline uint64_t BorderWord(const uchar* line, uchar ref) {
  const __m128i want = _mm_set1_epi8(char(ref));
  const __m128i* p = reinterpret_cast<const __m128i*>(line);
  const __m128i h0 = _mm_cmpeq_epi8(_mm_loadu_si128(p), want);
  const __m128i h1 = _mm_cmpeq_epi8(_mm_loadu_si128(p + 1), want);
  const __m128i h2 = _mm_cmpeq_epi8(_mm_loadu_si128(p + 2), want);
  const __m128i h3 = _mm_cmpeq_epi8(_mm_loadu_si128(p + 3), want);
  if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(h0, h1), _mm_or_si128(h2, h3))) == 0)
    return 0;
  return uint64_t(unsigned(_mm_movemask_epi8(h0))) |
         uint64_t(unsigned(_mm_movemask_epi8(h1))) << 16 |
         uint64_t(unsigned(_mm_movemask_epi8(h2))) << 32 |
         uint64_t(unsigned(_mm_movemask_epi8(h3))) << 48;
}

// Appends the runs of line's pixels [0, w) that are not ref, read 64 at a
// time as words of border bits: runs are long and border pixels few, so
// most words hold no border pixel and are passed with one test; in the
// others the runs' ends are the word's first set and clear bits.
template <class Pixel>
void RunsOfRow(const Pixel* line, int w, Pixel ref, std::vector<TSliceFillsRun>& runs) {
  int lo = -1;  // where the open run began; none open
  for (int x0 = 0; x0 < w; x0 += 64) {
    // The pixels after the last whole word of a row of a word or more are
    // read as the word that ends the row: the bits of pixels read already
    // are shifted out, and those past the row set, so that a run ends
    // where the row does.
    const int n = w - x0;
    const uint64_t border =
        n >= 64 ? BorderWord(line + x0, ref)
        : w >= 64 ? (BorderWord(line + w - 64, ref) >> (64 - n)) | (~uint64_t(0) << n)
                  : BorderBits(line, n, ref);
    if (border == 0) {
      if (lo < 0)
        lo = x0;
      continue;
    }
    int pos = 0;
    while (pos < 64) {
      const uint64_t from = ~uint64_t(0) << pos;
      if (lo >= 0) {
        const uint64_t ends = border & from;
        if (ends == 0)
          break;
        pos = std::countr_zero(ends);
        runs.push_back({uint16_t(lo), uint16_t(x0 + pos - 1)});
        lo = -1;
      } else {
        const uint64_t starts = ~border & from;
        if (starts == 0)
          break;
        pos = std::countr_zero(starts);
        lo = x0 + pos;
      }
    }
  }
  if (lo >= 0)  // only a row of a multiple of 64 pixels ends in a run
    runs.push_back({uint16_t(lo), uint16_t(w - 1)});
}

} // namespace

void TSliceFills::StartCapture(int run, int count) {
  m_captureFirst = run;
  m_captureCount = std::max(count, 1);
  m_captures.clear();
}

TSliceFills::Capture* TSliceFills::CaptureOfRun() {
  if (m_captureFirst < 0 || m_run < m_captureFirst || m_run >= m_captureFirst + m_captureCount)
    return nullptr;
  const size_t i = size_t(m_run - m_captureFirst);
  while (m_captures.size() <= i) {
    Capture& c = m_captures.emplace_back();
    c.open.start.reserve(size_t(m_rows) + 1);
    c.open.start.push_back(0);
  }
  return &m_captures[i];
}

void TSliceFills::Fill(platform::TCanvas& canvas, int, int x, int row, TColor border) {
  // Only the runs being captured need their fills: the others are painted
  // from their regions when the run ends, or not yet at all.
  if (!m_seedsNow)
    return;
  Capture* c = CaptureOfRun();
  if (!c)
    return;
  if (!c->haveBorder) {
    c->haveBorder = true;
    c->border = border;
    c->brush = canvas.Brush;
  }
  c->seeds.push_back({x, row});
}

void TSliceFills::EndFills(platform::TCanvas& canvas, int firstRow) {
  // Nothing is drawn between a run's fills and its end: the picture here is
  // the one each of its fills found.
  if (m_run < int(m_regions.size())) {
    Paint(canvas, firstRow, m_regions[size_t(m_run)]);
  } else if (Capture* c = CaptureOfRun(); c && c->haveBorder) {
    canvas.Release();
    if (canvas.Image())
      CaptureRows(*c, *canvas.Image(), firstRow);
  }
  ++m_run;
}

void TSliceFills::CaptureRows(Capture& capture, const QImage& picture, int firstRow) const {
  // Rows come in order; a row that some slice never showed has no runs.
  const QRgb ref = platform::TColorToQRgb(capture.border) & 0x00FFFFFFu;
  const int w = std::min(picture.width(), m_width);
  // An 8-bit picture's border is the index of its colour (none: no pixel
  // of the picture is border).
  const bool small = picture.format() == QImage::Format_Indexed8;
  int index = -1;
  if (small) {
    const QList<QRgb> table = picture.colorTable();
    for (qsizetype i = 0; i < table.size() && index < 0; ++i)
      if ((table[i] & 0x00FFFFFFu) == ref)
        index = int(i);
  }
  Rows& open = capture.open;
  const uchar* const bits = picture.constBits();
  const qsizetype bpl = picture.bytesPerLine();
  const int height = picture.height();
  for (int y = 0; y < height; ++y) {
    const int row = firstRow + y;
    if (row < capture.capturedRows || row >= m_rows)
      continue;
    while (capture.capturedRows < row) {
      open.start.push_back(int(open.runs.size()));
      ++capture.capturedRows;
    }
    if (small && index < 0) {
      if (w > 0)
        open.runs.push_back({0, uint16_t(w - 1)});
    } else if (small) {
      RunsOfRow(bits + y * bpl, w, uchar(index), open.runs);
    } else if (picture.depth() == 32) {
      RunsOfRow(reinterpret_cast<const QRgb*>(bits + y * bpl), w, ref, open.runs);
    }
    open.start.push_back(int(open.runs.size()));
    ++capture.capturedRows;
  }
}

void TSliceFills::SolveCapture() {
  for (Capture& c : m_captures)
    m_regions.push_back(Solve(c));
  m_captures.clear();
  m_captureFirst = -1;
  m_captureCount = 0;
}

TSliceFills::Region TSliceFills::Solve(Capture& capture) const {
  while (capture.capturedRows < m_rows) {
    capture.open.start.push_back(int(capture.open.runs.size()));
    ++capture.capturedRows;
  }
  const Rows& all = capture.open;
  std::vector<uint8_t> in(all.runs.size(), 0);
  std::vector<std::pair<int, int>> stack;  // row and run index
  // The run of row that holds pixel x, or -1.
  auto runAt = [&](int row, int x) {
    const auto first = all.runs.begin() + all.start[size_t(row)];
    const auto last = all.runs.begin() + all.start[size_t(row) + 1];
    const auto it = std::partition_point(first, last, [&](const Run& r) { return r.hi < x; });
    return it != last && it->lo <= x ? int(it - all.runs.begin()) : -1;
  };
  if (capture.haveBorder && capture.brush.Style != platform::bsClear)
    for (const Seed& s : capture.seeds) {
      if (s.x < 0 || s.x >= m_width || s.row < 0 || s.row >= m_rows)
        continue;  // outside the picture: no fill, as on a whole one
      const int i = runAt(s.row, s.x);
      if (i >= 0 && !in[size_t(i)]) {
        in[size_t(i)] = 1;
        stack.emplace_back(s.row, i);
      }
    }
  // Pixels join their four neighbours, as a flood fill of the picture.
  while (!stack.empty()) {
    const auto [row, i] = stack.back();
    stack.pop_back();
    const Run r = all.runs[size_t(i)];
    for (const int next : {row - 1, row + 1}) {
      if (next < 0 || next >= m_rows)
        continue;
      const auto first = all.runs.begin() + all.start[size_t(next)];
      const auto last = all.runs.begin() + all.start[size_t(next) + 1];
      for (auto it = std::partition_point(first, last, [&](const Run& o) { return o.hi < r.lo; });
           it != last && it->lo <= r.hi; ++it) {
        const size_t j = size_t(it - all.runs.begin());
        if (!in[j]) {
          in[j] = 1;
          stack.emplace_back(next, int(j));
        }
      }
    }
  }
  Region region;
  region.brush = capture.brush;
  if (!capture.haveBorder)
    region.brush.Style = platform::bsClear;  // the run had no seed at all
  region.rows.start.reserve(size_t(m_rows) + 1);
  region.rows.start.push_back(0);
  region.rows.runs.reserve(size_t(std::count(in.begin(), in.end(), uint8_t(1))));
  for (int row = 0; row < m_rows; ++row) {
    for (int i = all.start[size_t(row)]; i < all.start[size_t(row) + 1]; ++i)
      if (in[size_t(i)])
        region.rows.runs.push_back(all.runs[size_t(i)]);
    region.rows.start.push_back(int(region.rows.runs.size()));
  }
  capture.open = Rows();
  capture.seeds.clear();
  return region;
}

void TSliceFills::Paint(platform::TCanvas& canvas, int firstRow, const Region& region) const {
  canvas.Release();
  QImage* picture = canvas.Image();
  if (!picture || picture->isNull() || picture->depth() != 32)
    return;
  const QRgb paint = platform::TColorToQRgb(region.brush.Color);
  const int w = std::min(picture->width(), m_width);
  // The brush's pattern repeats every 8 pixels along a row and every 8 rows.
  unsigned masks[8] = {};
  for (int r = 0; r < 8; ++r)
    for (int x = 0; x < 8; ++x)
      masks[r] |= unsigned(platform::HatchBit(region.brush.Style, x, r)) << x;
  // Rows are reached from the first one: scanLine() would check for a
  // shared picture row by row.
  uchar* const bits = picture->bits();
  const qsizetype bpl = picture->bytesPerLine();
  const int height = picture->height();
  for (int y = 0; y < height; ++y) {
    const int row = firstRow + y;
    if (row < 0 || row >= m_rows)
      continue;
    const int first = region.rows.start[size_t(row)], last = region.rows.start[size_t(row) + 1];
    if (first == last)
      continue;
    const unsigned mask = masks[row & 7];
    if (mask == 0)
      continue;
    auto* line = reinterpret_cast<QRgb*>(bits + y * bpl);
    for (int i = first; i < last; ++i) {
      const Run& r = region.rows.runs[size_t(i)];
      const int hi = std::min(int(r.hi), w - 1);
      if (mask == 0xFFu) {  // a solid row: every pixel of the run
        if (r.lo <= hi)
          std::fill(line + r.lo, line + hi + 1, paint);
        continue;
      }
      // Each painted column of the pattern, every eighth pixel, four of
      // them a step: hatched rows are long and their pixels sparse.
      for (unsigned m = mask; m != 0; m &= m - 1) {
        const int b = std::countr_zero(m);
        int x = r.lo + ((b - r.lo) & 7);
        for (; x + 24 <= hi; x += 32) {
          line[x] = paint;
          line[x + 8] = paint;
          line[x + 16] = paint;
          line[x + 24] = paint;
        }
        for (; x <= hi; x += 8)
          line[x] = paint;
      }
    }
  }
}

} // namespace tarrow
