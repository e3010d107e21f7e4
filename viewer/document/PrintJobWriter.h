#pragma once
// The print job: one graph scroll of a screen window, with everything its
// tracks and lithology columns show, as the XML text the print program reads.
#include "controls/DepthTrack.h"
#include "controls/TimeTrack.h"
#include "viewer/document/ScreenModel.h"

#include <QString>
#include <cstdint>
#include <limits>

namespace HelperAppManager {

// What the writer reads of the main window and of the screen window that
// shows the graph scroll, taken at the moment of printing.
struct PrintJobWindow {
  QString Well;                // text of the main window's well box
  QString Wellbore;            // text of the main window's wellbore box
  int PrintShowDateHours = 1;  // hours between date marks on printouts
  bool HistoryMode = false;    // the screen window was opened by a search
  int64_t SearchStartTime = 0; // UTC epoch seconds
  int32_t TimeZoneOffset = 0;  // seconds, local time minus UTC
  int32_t SearchStartDepth = 0;
  float EndDepth = 0;          // bottom of the screen's depth window
};

// Number texts of the job: the value widened to double, in general format
// with 15 (real) or 18 (real18) significant digits, "." as decimal separator
// whatever the locale; exponent form "1.5E-7" only for more digits before
// the point than that or magnitudes below 0.00001.
QString RealText(float value);
QString Real18Text(float value);

// The wall-clock time of the top row a history screen's track shows: its
// StartTime plus the rows scrolled past in the scroll box that holds it.
// The print command's confirmation shows the same start.
int64_t HistoryPrintStart(const TGraphicControl2& track);

// The complete job text for a graph scroll record (type 13). historyScreen is
// the screen window's history-screen flag.
QString PrintJobXML(const viewer::ScreenObject* graphScroll, bool historyScreen,
                    const PrintJobWindow& window);

// The block of one child: a graph block for a time or depth graph, a
// lithology block for a lithology column, empty text for any other type.
// jobStart is the wall-clock time the keys of every time graph's points and
// comments count from (the job's startIndex of a time job); kOwnStart, for
// any other job, makes each time graph count from its own StartTime.
constexpr int64_t kOwnStart = std::numeric_limits<int64_t>::min();
QString GraphChild_AsXml(const viewer::ScreenObject* child, bool historyScreen, int64_t jobStart);
QString Graph_AsXml(const viewer::ScreenObject* graph, bool isTimeGraph, bool historyScreen,
                    int64_t jobStart);
QString Lithology_AsXml(const viewer::ScreenObject* lithology);
// One curve block, from the track control's own curve record.
QString Curve_AsXml(const TGraphicControl2::CurveObj& curve);
QString Curve_AsXml(const TGraphicControl3::CurveObj& curve);

// The print job file of the data folder.
QString PrintJobFilePath();
// Writes the job text as UTF-8 with an XML declaration to a temporary file
// renamed over path, so that a print program still reading the previous
// job sees a whole file. False (and one error-log entry) when it fails,
// with the reason in *why when given.
bool WritePrintJobFile(const QString& jobText, const QString& path, QString* why = nullptr);

} // namespace HelperAppManager
