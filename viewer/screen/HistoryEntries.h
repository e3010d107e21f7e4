#pragma once
// The screen window's records of a history download: one per downloaded
// curve or comment box, per lithology column and per data table. The
// records hold what the threads handed over (moved in at each hand-over);
// the threads hold only their hand-over cells.
#include "viewer/document/ScreenModel.h"
#include "viewer/screen/HistoryRows.h"
#include "viewer/threads/HistoryThread.h"
#include "viewer/threads/LithologyParser.h"
#include "viewer/threads/ExportFileThread.h"
#include "viewer/threads/LithologyThread.h"
#include "viewer/threads/ThreadProtocol.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <atomic>
#include <memory>
#include <vector>


namespace screen {

// A downloaded row of a time-track curve as the track takes it: its number
// (a line on a log scale reads a negative one as the curve's minimum) and,
// for a text curve, its text.
struct TimeRowReading {
  float number = 0;
  QString text;
};
TimeRowReading ReadTimeRow(const viewer::CurveObj& c, const log_data& row, bool logarithmic);

// One downloaded curve of a time or depth track, or the comment box.
struct curveLogstruct {
  QPointer<QWidget> Track;   // the track, or the comment box's panel
  QPointer<QWidget> Header;  // the curve header (curves only)
  THistoryRows Rows;
  std::vector<Log_Message_struct> Messages;  // the last window's messages
  int Status = 200;          // the last exchange's status
  QString Unit;
  bool HasUnit = false;      // a window named the curve's unit
  int ObjectType = 0;        // 10, 11 or 16
  viewer::ScreenObject* Object = nullptr;
  int CurveIndex = -1;       // into Object->Curves; -1 for the comment box
  bool Logarithmic = false;
  float DepthEnd = 0;
  std::shared_ptr<THistoryHandOver> Ready;
  bool Complete = false;     // its last window has been taken
  bool Plotted = false;      // drawn; a later scroll's download keeps it as it is
  bool Heard = false;        // the download's clock has seen its window

  viewer::CurveObj* Curve() const {
    if (!Object || CurveIndex < 0 || CurveIndex >= static_cast<int>(Object->Curves.size()))
      return nullptr;
    return &Object->Curves[static_cast<size_t>(CurveIndex)];
  }
};

// One lithology column: the intervals its history download delivered, and
// later the feed of its lithology thread.
struct LithologyEntry {
  QPointer<QWidget> Column;  // the TLithologyControl
  std::vector<logLithologyInterval_Struct> Intervals;
  std::shared_ptr<THistoryHandOver> Ready;
  std::shared_ptr<TLithologyFeed> Feed;  // set once real time runs
  char LithologyType = 'C';
  float DepthEnd = 0;
  int Status = 200;  // as a curve's: a failed window stays reported
  bool Complete = false;
  bool Plotted = false;
  bool Heard = false;
};

// One data table, filled from an export reply.
struct DataTableLog_Struct {
  QPointer<QWidget> Grid;  // the list view
  bool IgnoreNullValues = false;
  QByteArray Text;
  int Tabletype = 0;
  viewer::ScreenObject* Object = nullptr;  // its Curves are the columns
  // The table's export while it runs: one request and its answer, given up
  // (cut, reaped later) when the entry lets it go.
  std::shared_ptr<TPendingAnswer<TExportAnswer>> Pending;
  bool Answered = false;  // Text and Status hold the export's answer
  int Status = 200;       // the export's, once answered
  bool Complete = false;
  bool Plotted = false;
  bool Heard = false;

  // The export ended (its answer may still be to take).
  bool Done() const { return Answered || (Pending && Pending->Finished()); }
  // Takes the answer into Text and Status once the export ended.
  void TakeAnswer() {
    if (Answered || !Pending || !Pending->Finished())
      return;
    const TExportAnswer a = Pending->Take().value_or(TExportAnswer{});
    Text = a.ReplyText;
    Status = a.Status;
    Answered = true;
    Pending.reset();
  }
};

} // namespace screen
