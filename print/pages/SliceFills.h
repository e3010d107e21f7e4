#pragma once
// The flood fills of a column drawn page by page. A fill's region is a
// property of the whole column (a hatched curve's area runs from its first
// sample to its last), so it is found once per build over the column's rows
// and every slice then paints its own rows of it. Only runs of pixels are
// kept, never a picture of the whole column.
#include "controls/LogTrack.h"
#include "platform/Canvas.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace tarrow {

// Pixels lo to hi of a row, both inside: a page is never 65,536 pixels
// wide, and runs are most of the memory a plan keeps.
struct TSliceFillsRun {
  uint16_t lo, hi;
};

class TSliceFills : public TPrintFills {
public:
  // A column of rows x width pixels.
  TSliceFills(int rows, int width) : m_rows(rows), m_width(std::min(width, 65536)) {}

  // Each slice's drawing makes the same runs of fills in the same order; a
  // slice starts counting them afresh. Seeds are taken from a slice that
  // holds every sample of the column (withSeeds).
  void BeginSlice(bool withSeeds = false) {
    m_run = 0;
    m_seedsNow = withSeeds;
  }
  // Makes the following slices record the picture under fill runs `run`
  // to `run + count - 1` (those of them the column makes) instead of
  // painting them; slices must then come in row order, from row 0 to the
  // column's end, the first of them with its seeds. Runs are captured
  // together only where none of them paints or leaves a pixel that bounds
  // a later one: they are found on a picture without each other's fills.
  void StartCapture(int run, int count = 1);
  // Runs of fills the last slice made: all of the column's after a slice
  // with its seeds.
  int RunsMade() const { return m_run; }
  // The column makes `runs` runs: slices after it are not drawn beyond the
  // last of them.
  void CaptureUpTo(int runs) {
    if (m_captureFirst >= 0)
      m_captureCount = std::clamp(runs - m_captureFirst, 1, m_captureCount);
  }
  // Finds the regions of the captured runs from their seeds and keeps them;
  // later slices paint them.
  void SolveCapture();
  int Regions() const { return int(m_regions.size()); }

  void Fill(platform::TCanvas& canvas, int firstRow, int x, int row, TColor border) override;
  void EndFills(platform::TCanvas& canvas, int firstRow) override;
  // While capturing, the drawing after the captured runs is not wanted; but
  // the slice with its seeds is drawn to its end, so that it makes every run
  // of the column (RunsMade counts them all).
  bool SliceDone() const override {
    return m_captureFirst >= 0 && !m_seedsNow && m_run >= m_captureFirst + m_captureCount;
  }

private:
  using Run = TSliceFillsRun;
  // Runs by row: row r's are runs[start[r]] up to runs[start[r + 1]].
  struct Rows {
    std::vector<int> start;
    std::vector<Run> runs;
  };
  struct Region {
    Rows rows;
    platform::TBrush brush;
  };
  struct Seed {
    int x, row;
  };
  // A run being captured: its border and brush from the slice with its
  // seeds, and the picture under it so far.
  struct Capture {
    bool haveBorder = false;
    TColor border = 0;
    platform::TBrush brush;
    int capturedRows = 0;
    Rows open;
    std::vector<Seed> seeds;
  };
  // The capture of the run being drawn, made when it first shows; none
  // outside the runs captured.
  Capture* CaptureOfRun();
  // Records the runs of the picture's rows that are not border colour.
  void CaptureRows(Capture& capture, const QImage& picture, int firstRow) const;
  Region Solve(Capture& capture) const;
  void Paint(platform::TCanvas& canvas, int firstRow, const Region& region) const;

  int m_rows, m_width;
  int m_run = 0;
  bool m_seedsNow = false;
  std::vector<Region> m_regions;

  int m_captureFirst = -1, m_captureCount = 0;
  std::vector<Capture> m_captures;  // by run from m_captureFirst
};

} // namespace tarrow
