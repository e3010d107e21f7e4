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
#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

namespace tarrow {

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

// Rows of the cover block at the top of page 1.
constexpr int kCoverRows = 770;
constexpr int kCoverFontSize = 85;
constexpr int kTitleTop = 470;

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

class TPageComposer {
public:
  TPageComposer();
  ~TPageComposer();
  TPageComposer(const TPageComposer&) = delete;
  TPageComposer& operator=(const TPageComposer&) = delete;

  // Composes every page anew from records (which keep the controls of
  // this build in DisplayControl and HeaderControl until the next one).
  void BuildPages(PrintJobList& records, const PageMetrics& metrics);

  // Page 1 again from CoverCopy with title centred on it at kTitleTop.
  void WriteTitle(const QString& title);

  std::vector<QImage> Pages;
  // Page 1 as composed, without any title.
  QImage CoverCopy;
  // A column body went past page 1.
  bool MorePagesMade = false;

  // The place of each column drawn by the last build (page 1 coordinates),
  // by record id: the header band and the body's first part.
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
  bool PlaceColumn(const ScreenObject& record, float factor, Column& c);
  void DrawChildren(ScreenObject& record);
  void DrawTimeGraph(ScreenObject& record);
  void DrawDepthGraph(ScreenObject& record);
  void DrawLithologyColumn(ScreenObject& record);
  void DrawHeader(ScreenObject& record, const Column& c);
  void PlaceBody(const ScreenObject& record, const Column& c, const QImage& body);
  void CopySliceToPage(int pageIndex, const QRect& target, const QImage& source,
                       const QRect& sourceRect);
  QImage NewPage() const;
  void DrawCover(QImage& page);
  void LogOnce(const QString& method, const QString& message);

  PrintJobList* m_records = nullptr;
  PageMetrics m_metrics;
  float m_xScale = 0;
  std::vector<std::unique_ptr<QWidget>> m_controls;
  QHash<int, QString> m_activities;
  bool m_activitiesRead = false;
  QHash<QString, bool> m_logged;
};

} // namespace tarrow
