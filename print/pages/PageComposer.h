#pragma once
// Composes the pages of a print job: a cover block at the top of page 1,
// below it the header band and body of every column of the graph scroll,
// each body continued on the following pages in page-high slices. Knows no
// device: it is given the page size in device pixels and the resolution and
// gives page images, which the preview, the printer and PDF all use.
#include "print/PrintJob.h"

#include <QHash>
#include <QImage>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

namespace tarrow {

class TSliceFills;

// The resolution every page is composed at, for printer, PDF and preview
// alike: fine enough for a printed log, and a page of A4 stays near 35 MB.
constexpr int kPageDpi = 300;

struct PageMetrics {
  int Width = 0;   // device pixels of the printable page
  int Height = 0;
  int Dpi = kPageDpi;
  bool Portrait = true;  // the orientation chosen for the page

  // Whole inches, the fraction dropped.
  int HeightInches() const { return Dpi > 0 ? Height / Dpi : 0; }
  int WidthInches() const { return Dpi > 0 ? Width / Dpi : 0; }
  // Page pixels per inch along the page's long side as laid out.
  float Base() const;
};

// Rows of the cover block at the top of page 1: the well, the wellbore and
// the kind of log, the report title's own row, then the start and end.
constexpr int kCoverRows = 920;
constexpr int kCoverFontSize = 85;
constexpr int kTitleTop = 470;
constexpr int kStartTop = 620;
constexpr int kEndTop = 770;

// One piece of a column body on a page: rows [SourceTop, SourceTop +
// Rows) of the body go to rows [TargetTop, TargetTop + Rows) of page
// PageIndex (0-based).
struct Slice {
  int PageIndex = 0;
  int SourceTop = 0;
  int TargetTop = 0;
  int Rows = 0;
  bool operator==(const Slice&) const = default;
};

// Where a body of bodyHeight rows goes when its first part starts on
// page 1 at row firstTop: contiguous, every row once, no empty slice.
std::vector<Slice> SliceSchedule(int bodyHeight, int firstTop, int pageHeight);

// One line of the cover block as drawn.
struct CoverLine {
  int y = 0;
  QString text;
};
// The cover lines of a job (records empty: none).
std::vector<CoverLine> CoverLines(const PrintJobList& records);
// A time on the cover: wall-clock seconds through a UTC breakdown.
QString CoverTime(int64_t wallClock);

// Pages are composed one at a time, when they are shown or printed: each
// column draws only the slice of its body that the page holds. Memory stays
// at a few pages whatever the length of the job.
class TPageComposer {
public:
  TPageComposer();
  ~TPageComposer();
  TPageComposer(const TPageComposer&) = delete;
  TPageComposer& operator=(const TPageComposer&) = delete;

  // Lays out every column of records anew and composes page 1 (records
  // keep the controls of this build in DisplayControl and HeaderControl
  // until the next one).
  void BuildPages(PrintJobList& records, const PageMetrics& metrics);

  int PageCount() const { return m_pageCount; }
  // Page index (0-based) as printed: page 1 with its title; a null image
  // outside the pages.
  QImage Page(int index);

  // Page 1 again from CoverCopy with title centred on it at kTitleTop.
  void WriteTitle(const QString& title);
  // The title written since the last build; empty when none.
  const QString& Title() const { return m_title; }

  // Rows [first, first + rows) of the body of column id as any page draws
  // them; null when there is no such column.
  QImage ColumnRows(int id, int first, int rows);
  // The body of column id drawn in one picture with every sample and its
  // fills flooded there (what the pages' slices must add up to); null when
  // there is no such column.
  QImage ColumnWhole(int id);
  // Page images held right now (page 1 and its titled copy included).
  int HeldPages() const;

  // Page 1 as composed, without any title.
  QImage CoverCopy;
  // A column body went past page 1.
  bool MorePagesMade = false;

  // The place of each column laid out by the last build (page 1
  // coordinates), by record id: the header band and the body's first part.
  struct ColumnPlace {
    int type = 0;
    QRect Header;
    QRect FirstBody;
    int BodyHeight = 0;
    float Factor = 0;
  };
  QHash<int, ColumnPlace> Places;

  // Activity name of a code ("Undefined Status" when the table has none);
  // the table is read once per build.
  QString GetActivityName(int code);

private:
  struct Column {
    int L = 0, Wh = 0, R = 0, Bt = 0, HeaderHeight = 0;
    float f = 0, g = 0;
  };
  // One column of the build: where it goes and what draws its slices.
  struct Layout {
    ScreenObject* record = nullptr;
    Column c;
    int BodyRows = 0;
    // Rows drawn above and below a slice, so that texts and lines that
    // cross a page break are drawn whole on both pages.
    int Margin = 0;
    std::vector<Slice> Slices;
    QImage Header;
    bool StretchHeader = false;
    // Per curve: its points are in key order (then a slice needs only its
    // own points).
    std::vector<bool> Sorted;
    // Per curve: a slice draws it from its first sample on.
    std::vector<bool> Stateful;
    // The curves whose wrap trace shows are among Stateful.
    bool WrapsChecked = false;
    // Per curve: the strip that gives the fills their seeds draws all its
    // points (it bounds a fill, or its points give the shading's seeds).
    std::vector<bool> SeedCurves;
    // The curves a strip of the fill planner draws: a fill is made no later
    // than on the last curve that can bound one.
    size_t PlanCurves = 0;
    // Its first run of fills is found on an 8-bit picture (PlanSmall; a
    // depth curve's dotted trace, seen on the first strip, turns it off).
    bool PlanSmall = false;
    // Its runs of fills are found in one pass (FillsInOnePass).
    bool PlanTogether = false;
    // Its fills are found on its curves alone (FillsBoundByCurvesOnly).
    bool PlanBare = false;
    bool NeedsRedraw = false;
    // The regions of its flood fills, found on the whole column.
    std::unique_ptr<TSliceFills> Fills;
    int LithologyTop = 0;
    std::unique_ptr<QWidget> HeaderControl;
    std::unique_ptr<QWidget> Body;  // the control of the last slice drawn
  };

  bool PlaceColumn(const ScreenObject& record, float factor, Column& c);
  void DrawChildren(ScreenObject& record);
  void LayOutTimeGraph(ScreenObject& record);
  void LayOutDepthGraph(ScreenObject& record);
  // What the time and depth graphs' layouts share: their rows follow the
  // samples' time or depth key.
  void LayOutGraph(ScreenObject& record, bool byDepth);
  void LayOutLithologyColumn(ScreenObject& record);
  void DrawHeader(Layout& layout);
  // Finds the regions of a column's flood fills on its whole rows.
  void PlanFills(Layout& layout);
  // The curves a slice of the column draws, and whether curve i draws all
  // its points.
  size_t CurvesDrawn(const Layout& layout) const;
  bool WholeCurve(const Layout& layout, size_t i) const;
  // The column's track keeps the ends of its curves as drawn last.
  static void KeepEnds(Layout& layout);
  // Gives back the room of the seed strip's samples.
  static void GiveBackSeedSamples(Layout& layout);
  // Rows of a body, whatever the job says: the page arithmetic stays in int.
  static int BodyRowsOf(double rows);
  void AddLayout(Layout layout);
  // Rows [first, first + target's height) of a body onto target, a view
  // of rows of a page (or of a picture) that nobody else holds: a track
  // draws on it in place. False when nothing was drawn there.
  bool DrawBody(Layout& layout, int first, QImage target);
  bool DrawTimeSlice(Layout& layout, int first, QImage target);
  bool DrawDepthSlice(Layout& layout, int first, QImage target);
  bool DrawLithologySlice(Layout& layout, int first, QImage target);
  // A view over rows [top, top + rows) and columns [left, left + width) of
  // image (which keeps the memory): full colour or 8-bit.
  static QImage ViewOf(QImage& image, int left, int top, int width, int rows);
  // The rows a page draws of a column at a time: bands of kBandRows for a
  // column with fills, else its whole slice.
  static constexpr int kBandRows = 512;
  static int BandRowsOf(const Layout& layout);
  QImage ComposePage(int index);
  // A page image, white unless it is told what its slices will cover.
  QImage NewPage(const QRegion& covered = QRegion());
  void DrawCover(QImage& page);
  void LogOnce(const QString& method, const QString& message);

  PrintJobList* m_records = nullptr;
  PageMetrics m_metrics;
  float m_xScale = 0;
  int m_pageCount = 0;
  std::vector<Layout> m_layouts;
  QImage m_logo;
  QString m_title;
  QImage m_titled;  // page 1 with m_title on it
  // The last pages composed after page 1, newest last.
  std::vector<std::pair<int, QImage>> m_cache;
  QImage m_spare;  // a page's memory for the next page
  QHash<int, QString> m_activities;
  bool m_activitiesRead = false;
  bool m_whole = false;  // ColumnWhole is drawing
  // A strip of the fill planner that gives the fills their seeds: the
  // column's SeedCurves draw every sample.
  bool m_seedStrip = false;
  bool m_planning = false;  // PlanFills is drawing
  QHash<QString, bool> m_logged;
};

} // namespace tarrow
