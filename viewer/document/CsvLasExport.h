#pragma once
// The texts of the CSV and LAS files a screen window exports from what it
// shows: the samples of one time or depth track, or the rows of one data
// table. Pure text building; the window gathers the data and writes the
// file.
//
// Rows: the time walk goes second by second from the track's start to its
// last sample, the depth walk depth unit by depth unit; a row is written
// where any curve has a sample. A curve without a sample in a written row
// keeps its column: an empty CSV field, the file's null value in LAS.
//
// LAS files are LAS 2.0 that any reader takes: data are numbers only, so a
// time index is one column of UTC epoch seconds (TIME.s), a table cell that
// is not a number is the null value, and the well section gives the index
// range (STRT, STOP, STEP) of the rows written.
#include "viewer/document/ScreenModel.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace csvlas {

struct TimeSample {
  int32_t offset = 0;  // seconds after the track's start
  float value = 0;
};
struct TimeCurve {
  QString title;
  std::vector<TimeSample> samples;  // in increasing offset order
};
struct TimeTrackData {
  int64_t startTime = 0;   // wall-clock epoch seconds of offset 0
  int32_t lastOffset = 0;  // offset of the latest sample
  int32_t timeZoneOffset = 0;  // wall clock minus UTC, seconds
  std::vector<TimeCurve> curves;
};

struct DepthSample {
  float offset = 0;  // depth below the track's top depth
  float value = 0;
};
struct DepthCurve {
  QString title;
  std::vector<DepthSample> samples;  // in the order appended
};
struct DepthTrackData {
  float topDepth = 0;
  float maxOffset = 0;  // largest depth offset appended
  std::vector<DepthCurve> curves;
};

// A data table as displayed: column captions, and per row the item caption
// followed by the sub-item texts.
struct TableData {
  QStringList captions;
  std::vector<QStringList> rows;
};

// "@curves" lines: standard value, unit and title of each curve.
QString BuildCurveLines(const std::vector<viewer::CurveObj>& curves);
// "@StandardValues" lines from (standard value, user's name) pairs.
QString BuildStandardValueLines(const std::vector<std::pair<QString, QString>>& names);
// The index curve lines of a time track or table and of a depth table.
inline constexpr const char* kTimeIndexLine = "TIME\t .s\t : Seconds since 1970-01-01 UTC\n";
inline constexpr const char* kDepthTableIndexLine = "DEPTH\t .\t : DEPTHRSMEAS \n";
// The index line of a depth track: its standard value (DEPTH without one),
// the unit of its channel when that has come, and the user's name of it.
QString DepthIndexLine(const QString& standardValue, const QString& unit, const QString& userName);

// A float widened to double in general format with 15 significant digits.
QString GeneralNumber(float value);
// printf's "%.4f".
QString Fixed4(float value);
// A wall-clock time as "dd/mm/YYYY HH:MM:SS".
QString SampleTime(int64_t wallClock);
// The wall-clock time of a data table's row caption: the export service's
// "YYYY-MM-DD hh:mm:ss" or the display form "d/m/yyyy h:m:s".
std::optional<int64_t> TableRowTime(const QString& caption);
// A CSV field, quoted (quotes doubled) when it holds a comma, a quote or a
// line break.
QString CsvField(const QString& text);

QString TimeCsv(const TimeTrackData& track);
QString TimeLasValues(const TimeTrackData& track, const QString& nullValue);
QString DepthCsv(const DepthTrackData& track);
QString DepthLasValues(const DepthTrackData& track, const QString& nullValue);
// No line end after the last row.
QString TableCsv(const TableData& table);
// One value per curve in every row, a cell that is not a number as the null
// value; the index is the caption as a number (depth table) or as UTC
// seconds (time table); a row whose caption does not read is left out.
QString TableLasValues(const TableData& table, size_t curveCount, bool timeIndex,
                       int32_t timeZoneOffset, const QString& nullValue);

// What the index of a LAS file is: time (TIME.s, UTC seconds) or depth in
// unit.
struct LasIndex {
  bool time = false;
  QString unit;
  int32_t timeZoneOffset = 0;  // for the readable times of a time index
};
// The well section's index lines ("@Range"), from the data lines: STRT and
// STOP the first and last index as written (the null value without rows),
// STEP their even spacing or 0. A time index adds the index text the screen
// shows (DATETIME) and the readable start and stop on the screen's clock.
QString LasRangeLines(const QString& values, const LasIndex& index, const QString& nullValue);

// The NULL value of the template's well section; -999.25 when it has none.
QString LasNullValue(const QString& templateText);
// The template with its placeholders filled in, in one pass over the
// template's own text: a filled-in text is never searched again.
QString FillLasTemplate(const QString& templateText, const QString& wellName,
                        const QString& standardValues, const QString& curves,
                        const QString& values, const QString& range = QString());

// The file bytes: UTF-8, every line end CR LF.
QByteArray FileBytes(const QString& text);

} // namespace csvlas
