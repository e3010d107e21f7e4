/*
 * Builds print jobs in memory as a tree of records, so that tests can give them to the page
 * composer without writing and parsing XML. Constructing a Job makes the root and the scroll below
 * it; Column then hangs tracks under the scroll, and Curve adds curves to a track. The list owns
 * the records, while parents point to their children with plain pointers, so the Job must outlive
 * whatever uses its tree. Ink measures the drawn result by counting pixels that are not white.
 */
#pragma once
// Print jobs made record by record, for the page composer and the window.
#include "print/PrintJob.h"
#include "print/pages/PageComposer.h"
#include "support/Pixels.h"
#include "support/TestEnv.h"

#include <QImage>
#include <QString>

namespace tarrowrig {

// A test with the program data the print window reads: its icons and its
// database.
class PrintTest : public MorwickTest {
protected:
  // GoogleTest runs only the most derived SetUp, so a fixture that overrides this one must call it
  // or go without the icons and database.
  void SetUp() override {
    MorwickTest::SetUp();
    InstallProgramData(QStringLiteral("Icons"));
    InstallProgramData(QStringLiteral("db"));
  }
};

// 15/12/2026 00:00:00 on the wall clock.
constexpr int64_t kStart = 1797292800;

// An 8 x 11 inch printable page at the composing resolution: the factors
// come out whole (time 5, depth and lithology 6).
inline tarrow::PageMetrics Letterish() { return {2400, 3300, tarrow::kPageDpi, true}; }

inline tarrow::ObjectFont Font(int size, int color = 0, bool bold = false) {
  tarrow::ObjectFont f;
  f.Name = QStringLiteral("DejaVu Sans");
  f.size = size;
  f.color = color;
  f.bold = bold;
  return f;
}

class Job {
public:
  // Leaves the root at list[0] and the scroll at list[1], places that Column relies on.
  explicit Job(int rootType = tarrow::PrintType::TimeGraph, int scrollTop = 40) {
    auto root = std::make_unique<tarrow::ScreenObject>();
    root->type = rootType;
    root->well = QStringLiteral("Alder 7");
    root->wellbore = QStringLiteral("Alder 7 ST1");
    // The cast loses nothing: 1797292800 is below the int32_t limit of 2147483647. Other root
    // types start at 1500, a depth.
    root->startIndex = rootType == tarrow::PrintType::TimeGraph ? int32_t(kStart) : 1500;
    root->printtime = 6;
    auto scroll = std::make_unique<tarrow::ScreenObject>();
    scroll->Kind = tarrow::RecordKind::Object;
    scroll->type = tarrow::PrintType::PerformanceGraph;
    scroll->id = 3;
    scroll->top = scrollTop;
    scroll->width = 900;
    // The pointer is taken before the move below empties scroll; moving a unique_ptr leaves the
    // record at its address.
    root->Children.push_back(scroll.get());
    list.push_back(std::move(root));
    list.push_back(std::move(scroll));
  }

  // The returned reference stays valid as more columns are added, because the list holds pointers
  // and the records themselves do not move.
  tarrow::ScreenObject& Column(int type, int id, int left, int width, int height, float scale) {
    auto r = std::make_unique<tarrow::ScreenObject>();
    r->Kind = type == tarrow::PrintType::Lithology ? tarrow::RecordKind::Lithology
                                                   : tarrow::RecordKind::Graph;
    r->type = type;
    r->id = id;
    r->left = left;
    r->width = width;
    r->height = height;
    r->scale = scale;
    // Copied at this moment, so a later change to the root's start does not reach columns already
    // made.
    r->startIndex = list[0]->startIndex;
    r->verticalLines = 4;
    r->backcolor = 0xFFFFFF;
    r->Gridcolor = 0xC0C0C0;
    r->headerColor = 0xE0FFFF;
    r->MinorGridcolor = 0xE0E0E0;
    r->lineThickness = 1;
    r->CurveSpace = 20;
    r->Basefont = Font(8, 0x000080);
    r->Commentfont = Font(9, 0x008000, true);
    r->secBasetfont = Font(8);
    r->CurveTextfont = Font(7);
    r->Headerfont = Font(8, 0, true);
    r->lithologyType = 'I';
    tarrow::ScreenObject& ref = *r;
    list[1]->Children.push_back(r.get());
    list.push_back(std::move(r));
    return ref;
  }

  // Use the returned reference before adding another curve to the same record, since growing
  // Curves may move its elements.
  static tarrow::CurveObj& Curve(tarrow::ScreenObject& r, int id, float min, float max,
                                 int color, int type = 0) {
    tarrow::CurveObj c;
    c.id = id;
    c.min = min;
    c.max = max;
    c.Color = color;
    c.LineThickness = 1;
    c.CurveTitle = QStringLiteral("Curve %1").arg(id);
    c.Unit = QStringLiteral("u");
    c.CurveType = type;
    r.Curves.push_back(c);
    return r.Curves.back();
  }

  tarrow::PrintJobList list;
};

// Pixels not white inside rect.
inline int Ink(const QImage& image, const QRect& rect) {
  int n = 0;
  // Clipping keeps the reads inside the image; a rect wholly outside leaves nothing to loop over
  // and gives 0.
  const QRect r = rect.intersected(image.rect());
  for (int y = r.top(); y <= r.bottom(); ++y) {
    // Needs an image with 32 bits per pixel, as the row is read as QRgb values. The mask below
    // ignores alpha.
    const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = r.left(); x <= r.right(); ++x)
      n += (line[x] & 0xFFFFFF) != 0xFFFFFF;
  }
  return n;
}

} // namespace tarrowrig
