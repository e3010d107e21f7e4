// CSV and LAS exports of what the window shows: the samples of one time or
// depth track (graph menu) or the rows of one data table (table menu).
// The user picks the file; it is written through a temporary file and then
// opened with the program the desktop associates with it.
#include "viewer/screen/MDIScreenForm.h"
#include "viewer/screen/ScreenCommands.h"
#include "viewer/screen/ScreenHost.h"

#include "common/ErrorLog.h"
#include "controls/DepthTrack.h"
#include "controls/TimeTrack.h"
#include "platform/Prompter.h"
#include "platform/SaveFile.h"
#include "viewer/document/CsvLasExport.h"

#include <QFile>
#include <QTreeWidget>

#include <algorithm>
#include <limits>

using viewer::ScreenObject;

namespace {

const char kCsvFilter[] = "Excel File (*.csv)";
const char kLasFilter[] = "LAS File (*.LAS)";
const char kLasTemplate[] = "LAS File example.las";

// Title and (position, value) samples of every curve of a time or depth track.
template <class Curve, class Track> std::vector<Curve> CurvesOf(const Track& t) {
  std::vector<Curve> curves;
  for (const auto& c : t.CurveList()) {
    Curve curve;
    curve.title = c->CurveTitle;
    curve.samples.reserve(c->Points.size());
    for (const auto& p : c->Points)
      curve.samples.push_back({p.Position, p.Value});
    curves.push_back(std::move(curve));
  }
  return curves;
}

// The samples from the track's current start: a moved start (a history
// screen's week view, a search) counts every sample from it anew, whatever
// positions the last append left. A history screen's track shows a week.
csvlas::TimeTrackData TimeData(const TGraphicControl2& t, int32_t timeZoneOffset) {
  constexpr int64_t kWeek = 604800;
  csvlas::TimeTrackData d;
  d.startTime = t.StartTime();
  d.timeZoneOffset = timeZoneOffset;
  const int64_t last = t.HistoryScreen() ? kWeek : std::numeric_limits<int32_t>::max();
  int64_t lastOffset = -1;
  for (const auto& c : t.CurveList()) {
    csvlas::TimeCurve curve;
    curve.title = c->CurveTitle;
    curve.samples.reserve(c->Points.size());
    for (const auto& p : c->Points) {
      const int64_t offset = p.Time - d.startTime;
      if (offset < 0 || offset > last ||
          (!curve.samples.empty() && offset < curve.samples.back().offset))
        continue;
      curve.samples.push_back({static_cast<int32_t>(offset), p.Value});
      lastOffset = std::max(lastOffset, offset);
    }
    d.curves.push_back(std::move(curve));
  }
  d.lastOffset = static_cast<int32_t>(lastOffset);
  return d;
}

csvlas::DepthTrackData DepthData(const TGraphicControl3& t) {
  csvlas::DepthTrackData d;
  d.topDepth = t.TopDepth();
  d.maxOffset = t.MaxPosition();
  d.curves = CurvesOf<csvlas::DepthCurve>(t);
  return d;
}

csvlas::TableData TableOf(const QTreeWidget& list) {
  csvlas::TableData t;
  const int columns = list.columnCount();
  for (int i = 0; i < columns; ++i)
    t.captions << list.headerItem()->text(i);
  for (int r = 0; r < list.topLevelItemCount(); ++r) {
    const QTreeWidgetItem* item = list.topLevelItem(r);
    QStringList row;
    for (int i = 0; i < columns; ++i)
      row << item->text(i);
    t.rows.push_back(row);
  }
  return t;
}

} // namespace

namespace {

// The user's file name with its extension, or empty when cancelled (or an
// existing file is not to be replaced).
QString AskFileName(QWidget* owner, bool las) {
  return platform::AskSaveFileName(owner, las ? QStringLiteral("Export To .LAS") : QStringLiteral("Export To .CSV"),
                                   QString::fromLatin1(las ? kLasFilter : kCsvFilter),
                                   las ? QStringLiteral(".las") : QStringLiteral(".csv"));
}

// The LAS template of the request-template folder; empty (logged and
// shown) when it cannot be read or holds nothing.
QString ReadLasTemplate(QWidget* owner, const QString& unit, const char* method) {
  const QString path = screen::Host().RequestTemplatePath(QString::fromLatin1(kLasTemplate));
  QFile f(path);
  QString text;
  if (f.open(QIODevice::ReadOnly))
    text = QString::fromUtf8(f.readAll());
  if (text.trimmed().isEmpty()) {
    ErrorLog(unit, QString::fromLatin1(method),
             QStringLiteral("The LAS template \"%1\" cannot be read: %2")
                 .arg(path, f.error() == QFileDevice::NoError ? QStringLiteral("it is empty")
                                                              : f.errorString()),
             QStringLiteral("EFOpenError"));
    platform::ShowError(owner, QStringLiteral("Export To .LAS"),
                        QStringLiteral("The LAS template \"%1\" cannot be read.")
                            .arg(QString::fromLatin1(kLasTemplate)));
    return QString();
  }
  return text;
}

// Writes the file and opens it; a failed write is logged and shown, and
// nothing is opened.
void WriteAndOpen(QWidget* owner, const QString& unit, const char* method, const QString& path,
                  const QString& text) {
  const QByteArray bytes = csvlas::FileBytes(text);
  QString why;
  if (!platform::WriteFileAtomic(path, bytes, &why)) {
    ErrorLog(unit, QString::fromLatin1(method),
             QStringLiteral("Cannot write \"%1\": %2").arg(path, why),
             QStringLiteral("EFCreateError"));
    platform::ShowError(owner, QStringLiteral("Export"),
                        QStringLiteral("The file \"%1\" cannot be written.").arg(path));
    return;
  }
  screen::Commands().OpenFile(path);
}

QString StandardValueLines() {
  return csvlas::BuildStandardValueLines(screen::Commands().StandardValueNames());
}

// The graph record of a track, when it has curves to export.
ScreenObject* GraphWithCurves(const viewer::ScreenObjectList& objects, const QWidget* track) {
  for (const auto& r : objects)
    if (r->DisplayControl == track)
      return r->Curves.empty() ? nullptr : r.get();
  return nullptr;
}

// What a graph export writes from: the time or the depth track the graph
// menu was opened on, its graph record and the file the user chose.
struct GraphSource {
  TGraphicControl2* time = nullptr;
  TGraphicControl3* depth = nullptr;
  ScreenObject* graph = nullptr;
  QString path;
  bool Ready() const { return !path.isEmpty(); }
};

// The source of a graph export of control (CSV or LAS); not ready when the
// control is no track, its record has no curves, the user cancelled, or
// the track went while the dialog was up.
GraphSource AskGraphSource(QWidget* owner, QWidget* control, const viewer::ScreenObjectList& objects,
                           bool las) {
  GraphSource s;
  s.time = qobject_cast<TGraphicControl2*>(control);
  s.depth = qobject_cast<TGraphicControl3*>(control);
  if (!s.time && !s.depth)
    return {};
  s.graph = GraphWithCurves(objects, control);
  if (!s.graph)
    return {};
  QPointer<QWidget> track(control);
  s.path = AskFileName(owner, las);
  if (!track)
    return {};
  return s;
}

} // namespace

void TMDIForm::ExportToExcel_MenuItemClick() {
  const GraphSource src = AskGraphSource(this, m_graphMenuControl, ScreenObjects, false);
  if (!src.Ready())
    return;
  const QString text = src.time ? csvlas::TimeCsv(TimeData(*src.time, TimeZoneOffset))
                                : csvlas::DepthCsv(DepthData(*src.depth));
  WriteAndOpen(this, objectName(), "ExportToExcel_MenuItemClick", src.path, text);
}

void TMDIForm::ExportToLAS_MenuItemClick() {
  const GraphSource src = AskGraphSource(this, m_graphMenuControl, ScreenObjects, true);
  if (!src.Ready())
    return;
  TGraphicControl2* t = src.time;
  TGraphicControl3* d = src.depth;
  ScreenObject* g = src.graph;
  const QString& path = src.path;
  const QString tpl = ReadLasTemplate(this, objectName(), "ExportToLAS_MenuItemClick");
  if (tpl.isEmpty())
    return;
  const QString null = csvlas::LasNullValue(tpl);
  QString curves, values;
  csvlas::LasIndex index;
  if (t) {
    curves = QString::fromLatin1(csvlas::kTimeIndexLine) + csvlas::BuildCurveLines(g->Curves);
    values = csvlas::TimeLasValues(TimeData(*t, TimeZoneOffset), null);
    index.time = true;
    index.timeZoneOffset = TimeZoneOffset;
  } else {
    // Every row starts with the depth: its line is there also before the
    // depth channel (which gives the unit) has come.
    if (!g->RealtimeMnemonic.trimmed().isEmpty())
      for (const screen::real_data_struct& v : Shared->RealTimeValues.Snapshot())
        if (v.mnemonic == g->RealtimeMnemonic) {
          index.unit = v.uom;
          break;
        }
    QString user;
    for (const auto& [standard, name] : screen::Commands().StandardValueNames())
      if (!g->standardvalue.isEmpty() && standard == g->standardvalue) {
        user = name;
        break;
      }
    curves = csvlas::DepthIndexLine(g->standardvalue, index.unit, user) +
             csvlas::BuildCurveLines(g->Curves);
    values = csvlas::DepthLasValues(DepthData(*d), null);
  }
  const QString text = csvlas::FillLasTemplate(tpl, screen::Host().WellBoxText(), StandardValueLines(),
                                               curves, values, csvlas::LasRangeLines(values, index, null));
  WriteAndOpen(this, objectName(), "ExportToLAS_MenuItemClick", path, text);
}

void TMDIForm::DTableCSVMenuItemClick() {
  auto* list = qobject_cast<QTreeWidget*>(m_tableMenuControl.data());
  if (!list)
    return;
  bool found = false;
  for (const auto& r : ScreenObjects)
    found |= r->Name == list->objectName();
  if (!found)
    return;
  QPointer<QTreeWidget> guard(list);
  const QString path = AskFileName(this, false);
  if (path.isEmpty() || !guard)
    return;
  WriteAndOpen(this, objectName(), "DTableCSVMenuItemClick", path, csvlas::TableCsv(TableOf(*list)));
}

void TMDIForm::DTableLasMenuItemClick() {
  auto* list = qobject_cast<QTreeWidget*>(m_tableMenuControl.data());
  if (!list)
    return;
  ScreenObject* table = nullptr;
  for (const auto& r : ScreenObjects)
    if (r->Name == list->objectName()) {
      table = r.get();
      break;
    }
  if (!table || table->Curves.empty())
    return;
  QPointer<QTreeWidget> guard(list);
  const QString path = AskFileName(this, true);
  if (path.isEmpty() || !guard)
    return;
  const QString tpl = ReadLasTemplate(this, objectName(), "DTableLasMenuItemClick");
  if (tpl.isEmpty())
    return;
  const bool timeTable = table->Tabletype == 0;
  const QString curves =
      QString::fromLatin1(timeTable ? csvlas::kTimeIndexLine : csvlas::kDepthTableIndexLine) +
      csvlas::BuildCurveLines(table->Curves);
  const QString null = csvlas::LasNullValue(tpl);
  const QString values =
      csvlas::TableLasValues(TableOf(*list), table->Curves.size(), timeTable, TimeZoneOffset, null);
  csvlas::LasIndex index;
  index.time = timeTable;
  index.timeZoneOffset = TimeZoneOffset;
  const QString text = csvlas::FillLasTemplate(tpl, screen::Host().WellBoxText(), StandardValueLines(),
                                               curves, values, csvlas::LasRangeLines(values, index, null));
  WriteAndOpen(this, objectName(), "DTableLasMenuItemClick", path, text);
}
