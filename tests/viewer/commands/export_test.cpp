// CSV and LAS texts of track and table exports, and the export commands of
// the window: file name, template, failed writes and what is opened.
#include "CommandsRig.h"

#include "common/ErrorLog.h"
#include "controls/DepthTrack.h"
#include "controls/TimeTrack.h"
#include "platform/TimeUtil.h"
#include "support/LasReader.h"
#include "viewer/document/CsvLasExport.h"

#include <QDir>
#include <QFile>
#include <QTreeWidget>

#include <cstdlib>

using namespace csvlas;

namespace {
// Reads the template from the source tree. A failed open is reported but does not stop the test,
// which then goes on with an empty template.
QString Template() {
  QFile f(testenv::SourceDir() + "/data/XMLRequests/LAS File example.las");
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  return QString::fromUtf8(f.readAll());
}
} // namespace

// Floats are written with up to 15 significant digits of their exact value, so 0.1f reads
// 0.100000001490116. Very small and very large values take an exponent without a plus sign or
// leading zeros.
TEST(CsvLasText, NumbersTimesAndFields) {
  const struct {
    float v;
    const char* text;
  } numbers[] = {{0.0f, "0"}, {100.0f, "100"}, {-2.5f, "-2.5"}, {0.1f, "0.100000001490116"},
                 {1e-6f, "9.99999997475243E-7"}, {1.5e17f, "1.49999997646012E17"},
                 {1003.0f, "1003"}};
  for (const auto& n : numbers)
    EXPECT_EQ(GeneralNumber(n.v), n.text) << n.text;
  // Both values are exact in binary, so the four decimals involve no rounding.
  EXPECT_EQ(Fixed4(2.0f), "2.0000");
  EXPECT_EQ(Fixed4(-0.125f), "-0.1250");

  EXPECT_EQ(CsvField("plain"), "plain");
  // A comma or a quote puts the field in quotes, and a quote inside it is doubled: 6" hole becomes
  // "6"" hole".
  EXPECT_EQ(CsvField("Flow, in"), "\"Flow, in\"");
  EXPECT_EQ(CsvField("6\" hole"), "\"6\"\" hole\"");

  // A lone LF becomes CRLF, while a CRLF already there must not turn into CR CR LF.
  EXPECT_EQ(FileBytes("a\nb\r\nc"), QByteArray("a\r\nb\r\nc"));
}

TEST(CsvLasText, TimeRowsKeepEveryColumnAndTheWallClockWhateverTheZone) {
  // The wall clock of the track is written as it stands, also inside the
  // hour a daylight-saving change skips in the machine's zone.
  const char* old = std::getenv("TZ");
  // Copied because setenv may invalidate the pointer that getenv returned; after this, old is only
  // tested for null.
  const std::string saved = old ? old : "";
  // In Berlin the clocks jump from 02:00 to 03:00 on 29 March 2026, so 02:00:03 does not exist
  // there. An export that went through local time would shift the last two rows.
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
  TimeTrackData t;
  t.startTime = platform::EpochFromParts(2026, 3, 29, 1, 59, 58);
  t.lastOffset = 7;
  // Rows are the union of the curves' offsets: 0, 5 and 7. The first curve has two samples at 5,
  // of which the first, 2.0, is written and 9.0 dropped. From 01:59:58, offset 5 gives 02:00:03
  // and offset 7 gives 02:00:05; a curve without a sample leaves its cell empty.
  t.curves = {{"Hook, \"load\"", {{0, 1.5f}, {5, 2.0f}, {5, 9.0f}}}, {"WOB", {{5, 0.1f}, {7, 3.0f}}}};
  EXPECT_EQ(TimeCsv(t), "DateTime,\"Hook, \"\"load\"\"\",WOB\n"
                        "29/03/2026 01:59:58,1.5,\n"
                        "29/03/2026 02:00:03,2,0.100000001490116\n"
                        "29/03/2026 02:00:05,,3\n");
  // LAS: the index as UTC seconds, the wall clock less the zone offset.
  t.timeZoneOffset = 3600;
  // 01:59:58 on the wall clock at an offset of 3600 seconds is 00:59:58 UTC.
  const int64_t utc = t.startTime - 3600;
  // The same three rows as the CSV, but with four decimals, so 0.1f reads 0.1000, and with the
  // null value where the CSV has an empty cell.
  EXPECT_EQ(TimeLasValues(t, "-9999"), QString::number(utc) + "\t\t1.5000\t\t-9999\n" +
                                           QString::number(utc + 5) + "\t\t2.0000\t\t0.1000\n" +
                                           QString::number(utc + 7) + "\t\t-9999\t\t3.0000\n");
  // The rows lie 5 and then 2 seconds apart, so the step is written as 0, for uneven spacing. The
  // two date lines add the 3600 seconds back and show the wall clock again.
  EXPECT_EQ(LasRangeLines(TimeLasValues(t, "-9999"), {true, "", 3600}, "-9999"),
            " STRT.s          " + QString::number(utc) + " : START\n STOP.s          " +
                QString::number(utc + 7) +
                " : STOP\n STEP.s          0 : STEP\n"
                " DATETIME.       Date  and  time : INDEX AS TIME, SECONDS SINCE 1970-01-01 UTC\n"
                " STRTDATE.       29/03/2026 01:59:58 : START DATE AND TIME (UTC+0100)\n"
                " STOPDATE.       29/03/2026 02:00:05 : STOP DATE AND TIME (UTC+0100)");
  // Restores the zone for later tests in this process. An unset TZ must be unset again, because an
  // empty one would mean UTC and not the system's zone. The checks above are EXPECTs, so a failure
  // still reaches this point.
  if (old)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();

  // Without samples the header line is written alone, still with its line end.
  TimeTrackData empty;
  empty.curves = {{"A", {}}};
  EXPECT_EQ(TimeCsv(empty), "DateTime,A\n");
}

// Depth rows are whole units below the top depth, and a sample counts for the unit at or just
// below it. Units without a sample get no row.
TEST(CsvLasText, DepthRowsTakeTheFirstSampleOfEachUnit) {
  DepthTrackData d;
  d.topDepth = 1000;
  // Offsets from 0 to 3 count, so WOB's samples at -3 and 9 are left out.
  d.maxOffset = 3;
  // 2.5 lies in unit 3 (2 < 2.5 <= 3); 2.7 is a second sample of that unit.
  d.curves = {{"ROP", {{0.0f, 4.0f}, {2.5f, 5.0f}, {2.7f, 6.0f}}},
              {"WOB", {{1.0f, 7.0f}, {-3.0f, 1.0f}, {3.0f, 8.0f}, {9.0f, 2.0f}}}};
  // Unit 0 holds ROP 4, unit 1 WOB 7, unit 3 ROP 5 and WOB 8. Unit 2 has no sample, so 1002 is
  // missing.
  EXPECT_EQ(DepthCsv(d), "Depth,ROP,WOB\n1000,4,\n1001,,7\n1003,5,8\n");
  EXPECT_EQ(DepthLasValues(d, "-999.25"),
            "1000\t\t4.0000\t\t-999.25\n1001\t\t-999.25\t\t7.0000\n1003\t\t5.0000\t\t8.0000\n");
  // Samples appended out of depth order give the same rows.
  DepthTrackData shuffled = d;
  // Only WOB is reversed. Each of its units holds a single sample, whereas ROP has two in unit 3,
  // where the order decides which one counts.
  std::reverse(shuffled.curves[1].samples.begin(), shuffled.curves[1].samples.end());
  EXPECT_EQ(DepthCsv(shuffled), DepthCsv(d));
}

TEST(CsvLasText, TablesAndTheLasTemplate) {
  // A table without rows gives its header and no line end: table lines are joined by line ends,
  // not closed by them.
  TableData none{{"Date-Time", "Hook, load"}, {}};
  EXPECT_EQ(TableCsv(none), "Date-Time,\"Hook, load\"");
  TableData t{{"Depth", "ROP"}, {{"1000", "12.5"}, {"1001", ""}}};
  EXPECT_EQ(TableCsv(t), "Depth,ROP\n1000,12.5\n1001,");
  // LAS rows: one number per curve (a missing or non-number cell is the
  // null value); a row whose index does not read is left out.
  TableData depths{{"Depth", "ROP", "WOB"},
                   {{"1000", "12.5", "3"}, {"1000.5", "", "n/a"}, {"x", "1", "2"}, {"1001", "7"}}};
  // The arguments after the table are two curves, an index that is not a time, a zone offset of 0
  // and the null value. The row starting with x is dropped, and the short last row is filled up
  // with the null value.
  EXPECT_EQ(TableLasValues(depths, 2, false, 0, "-9999"),
            "1000\t\t12.5\t\t3\n1000.5\t\t-9999\t\t-9999\n1001\t\t7\t\t-9999\n");
  // 1000, 1000.5 and 1001 are evenly spaced, so the step is their distance, 0.5.
  EXPECT_EQ(LasRangeLines(TableLasValues(depths, 2, false, 0, "-9999"), {false, "m", 0}, "-9999"),
            " STRT.m          1000 : START\n STOP.m          1001 : STOP\n STEP.m          0.5 : STEP");
  // Without rows there is no range: start and stop take the null value and the step is 0. An empty
  // unit leaves only blanks after the dot.
  EXPECT_EQ(LasRangeLines("", {false, "", 0}, "-9999"),
            " STRT.           -9999 : START\n STOP.           -9999 : STOP\n STEP.           0 : STEP");
  TableData times{{"Time", "HKLA"},
                  {{"2026-06-09 12:00:00", "1"}, {"9/6/2026 12:00:10", "2"}, {"31/2/2026 1:00:00", "3"},
                   {"09/06/2026 12:00:20", "4"}}};
  // 12:00 on the wall clock at an offset of 7200 seconds is 10:00 UTC. The third row is dropped
  // because there is no 31 February, and the fourth is read day first, as 9 June.
  const int64_t t0 = platform::EpochFromParts(2026, 6, 9, 10, 0, 0);
  EXPECT_EQ(TableLasValues(times, 1, true, 7200, "-9999"),
            QString::number(t0) + "\t\t1\n" + QString::number(t0 + 10) + "\t\t2\n" +
                QString::number(t0 + 20) + "\t\t4\n");
  // TableRowTime returns the wall clock as seconds, without the zone offset, so 12:00 is t0 +
  // 7200. A date alone means midnight, ten hours before t0, hence t0 - 36000.
  const struct {
    const char* caption;
    int64_t wallClock;  // -1: not a time
  } captions[] = {{"2026-06-09 12:00:00", t0 + 7200},   {"2026-06-09T12:00:05", t0 + 7205},
                  {"9/6/2026 12:00:10", t0 + 7210},     {"09/06/2026 12:00", t0 + 7200},
                  {"9/6/2026", t0 - 36000}, {"31/2/2026 1:00:00", -1},
                  {"2026-13-01 00:00:00", -1},          {"12:00:00", -1},
                  {"", -1}};
  for (const auto& c : captions) {
    const std::optional<int64_t> got = TableRowTime(c.caption);
    // No result is compared as -1, which cannot be mistaken for a time because the valid captions
    // all lie in 2026.
    EXPECT_EQ(got.value_or(-1), c.wallClock) << c.caption;
  }

  const QString tpl = Template();
  // The null value comes from the NULL line of the well section, with or without a unit after the
  // dot. A NULL line under ~V is not taken, and without a usable one the value is -999.25.
  EXPECT_EQ(LasNullValue(tpl), "-9999");
  EXPECT_EQ(LasNullValue("~W\n NULL.M   -999.5 : NULL\n"), "-999.5");
  EXPECT_EQ(LasNullValue("~V\n NULL.  -1 : x\n~A\n"), "-999.25");
  EXPECT_EQ(LasNullValue(""), "-999.25");

  viewer::CurveObj rop;
  rop.standardvalue = "ROPA";
  rop.Unit = "m/h";
  rop.CurveTitle = "ROP";
  // The well name contains the text @curves, which must come out as it stands and not be replaced
  // by the curve lines.
  const QString text = FillLasTemplate(tpl, "Well @curves", BuildStandardValueLines({{"ROPA", "Rate"}}),
                                       QString::fromLatin1(kTimeIndexLine) + BuildCurveLines({rop}),
                                       "1769904000\t\t1.0000\n", " STRT.s\t1769904000 : START");
  // The template's own NULL line stays, so the header agrees with the null value used in the data
  // rows.
  EXPECT_EQ(text, "~Version Information\n"
                  " VERS.                  2.0 : CWLS LOG ASCII STANDARD - VERSION 2.0\n"
                  " WRAP.                   NO : ONE LINE PER INDEX STEP\n"
                  "~Well Information\n"
                  "#MNEM.UNIT       DATA                  : DESCRIPTION\n"
                  "#---------       ----                  : -----------\n"
                  " STRT.s\t1769904000 : START\n"
                  " NULL.           -9999 : NULL VALUE\n"
                  " WELL.           Well @curves : WELL\n"
                  " COMP.           : COMPANY\n"
                  " SRVC.           Morwick : SERVICE COMPANY\n"
                  "~Other Information\n"
                  "# Standard values and the names the users gave them\n"
                  "ROPA\t : Rate\n\n"
                  "~Curve Information\n"
                  "#MNEM.UNIT       : DESCRIPTION\n"
                  "#---------       : -----------\n"
                  "TIME\t .s\t : Seconds since 1970-01-01 UTC\nROPA\t .m/h\t : ROP\n\n"
                  "~A\n"
                  "1769904000\t\t1.0000\n\n");
}

// ---- the window's export commands -------------------------------------------

namespace {
class ExportTest : public CommandsTest {
protected:
  TGraphicControl2* Time() { return Control<TGraphicControl2>("timeGraph20_21"); }
  TGraphicControl3* Depth() { return Control<TGraphicControl3>("depthGraph20_22"); }
  // Makes track the target of the export commands and hides the popup; the Clicks that follow act
  // on this track.
  void OpenGraphMenu(QWidget* track) {
    window->GraphMouseDown(track, Qt::RightButton, QPoint(10, 10));
    CloseMenus();
  }
  // Keeps a copy of an export where people can open it.
  void KeepArtefact(const QString& path, const char* name) {
    EXPECT_TRUE(testenv::KeepArtefactCopy(path, QString::fromLatin1(name))) << path.toStdString();
  }
  // Opened without text mode, so line ends come back as they are on disk and the expected strings
  // must spell out \r\n.
  QString Read(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(f.readAll());
  }
};
} // namespace

// Exports the same samples first as CSV and then as LAS, to show how the two differ in names,
// times and empty cells.
TEST_F(ExportTest, ATimeTrackExportsItsSamplesAndOpensTheFile) {
  Build();
  TGraphicControl2* t = Time();
  ASSERT_TRUE(t);
  // Curve 1 gets a sample at the start and both curves get one two seconds later. The first row
  // thus has nothing for curve 2.
  t->SetXY(12.5f, 0, 1, "u", t->StartTime(), false);
  t->SetXY(13.0f, 2, 1, "u", t->StartTime() + 2, false);
  t->SetXY(2.0f, 2, 2, "u", t->StartTime() + 2, false);
  OpenGraphMenu(t);
  // The extension is added to a name that ends in another one, not put in its place: time.txt
  // becomes time.txt.csv.
  const QString base = TempPath("time.txt");
  // The path must be queued before the Click, which runs the save dialog and the export before it
  // returns.
  prompter.PushPath(base);
  Click("ExportToExcel_MenuItem");
  const QString day = platform::QFormatUtc(t->StartTime(), "%d/%m/%Y %H:%M:");
  const QString s0 = platform::QFormatUtc(t->StartTime(), "%S");
  const QString s2 = platform::QFormatUtc(t->StartTime() + 2, "%S");
  ASSERT_EQ(commands.opened, std::vector<QString>{base + ".csv"});
  // The CSV heads its columns with the curve titles, and the missing first value of curve 2 leaves
  // a bare comma at the end of the row.
  EXPECT_EQ(Read(base + ".csv"), "DateTime,Hook load,Activity\r\n" + day + s0 + ",12.5,\r\n" + day +
                                     s2 + ",13,2\r\n");

  // LAS: one numeric index column, epoch seconds in UTC, and the range in
  // the well section; the readable times stay as information lines.
  commands.names = {{"HKLA", "Hook load"}};
  prompter.PushPath(TempPath("time.las"));
  Click("ExportToLAS_MenuItem");
  const QString las = Read(TempPath("time.las"));
  const las::File f = las::Read(las);
  EXPECT_EQ(las::Check(f).join("\n").toStdString(), "") << las.toStdString();
  // LAS names its curves by their standard values, HKLA and ACTIVITYCODE, not by the titles used
  // in the CSV.
  EXPECT_EQ(f.curves.join(' ').toStdString(), "TIME HKLA ACTIVITYCODE");
  EXPECT_EQ(f.curveLines[0].unit, "s");
  // The track keeps wall clock time, so the offset is taken off to get the UTC index.
  const double utc = static_cast<double>(t->StartTime() - window->TimeZoneOffset);
  ASSERT_EQ(f.rows.size(), 2u);
  EXPECT_EQ(f.rows[0], (std::vector<double>{utc, 12.5, las::Null(f)}));
  EXPECT_EQ(f.rows[1], (std::vector<double>{utc + 2, 13, 2}));
  // Two rows two seconds apart are evenly spaced, so the step is 2.
  EXPECT_EQ(f.well.at("STEP").data, "2");
  EXPECT_EQ(f.well.at("STRT").unit, "s");
  EXPECT_TRUE(las.contains("HKLA\t : Hook load\r\n"));
  EXPECT_TRUE(las.contains("Date  and  time")) << las.toStdString();
  // The readable dates stay in wall clock time although the index is in UTC.
  EXPECT_TRUE(las.contains(day + s0 + " : START")) << las.toStdString();
  EXPECT_TRUE(las.contains(day + s2 + " : STOP")) << las.toStdString();
  KeepArtefact(TempPath("time.las"), "export-time-track.las");
  KeepArtefact(base + ".csv", "export-time-track.csv");
  EXPECT_EQ(commands.opened.size(), 2u);

  // A cancelled dialog writes and opens nothing.
  Click("ExportToExcel_MenuItem");
  // No path was queued for this Click, which counts as a cancelled dialog; the two files are those
  // of the CSV and LAS exports above.
  EXPECT_EQ(commands.opened.size(), 2u);
  // Cancelling is not an error, so nothing is logged for it.
  EXPECT_EQ(ErrorLogBlocks(), 0);
}

// Exports the depth track before and after its depth channel has a value, which decides whether
// the index has a unit.
TEST_F(ExportTest, ADepthLasNamesItsIndexOnceTheChannelHasArrived) {
  Build();
  TGraphicControl3* d = Depth();
  ASSERT_TRUE(d);
  d->SetXY(4.0f, 1.0f, 1, "u");
  viewer::ScreenObject* g = Record("depth");
  ASSERT_TRUE(g);
  OpenGraphMenu(d);
  // A path without an extension gets .las added, as the read below shows.
  prompter.PushPath(TempPath("d1"));
  Click("ExportToLAS_MenuItem");
  // Before the depth channel has come the index is listed all the same.
  QString las = Read(TempPath("d1.las"));
  las::File f = las::Read(las);
  EXPECT_EQ(las::Check(f).join("\n").toStdString(), "") << las.toStdString();
  EXPECT_EQ(f.curves.join(' ').toStdString(), "DEPHEMEAS ROPA WOBA") << las.toStdString();
  ASSERT_EQ(f.rows.size(), 1u);
  // The index is the top depth plus the sample's offset of 1. Curve 2 has no sample there and gets
  // the null value.
  EXPECT_EQ(f.rows[0], (std::vector<double>{d->TopDepth() + 1.0, 4, las::Null(f)}));
  // A single row has no spacing, so the step is 0.
  EXPECT_EQ(f.well.at("STEP").data, "0");

  g->RealtimeMnemonic = "DMEA";
  // The value's mnemonic matches the one given to the graph above, and its unit, m, becomes the
  // unit of the index.
  window->Shared->RealTimeValues.Replace({{"2026-01-01T00:00:00Z", "1500", "1500", "1500", "DMEA", "m"}});
  commands.names = {{"DEPHEMEAS", "Measured depth"}};
  d->SetXY(5.0f, 2.0f, 1, "u");
  d->SetXY(6.0f, 4.0f, 2, "u");
  prompter.PushPath(TempPath("d2"));
  Click("ExportToLAS_MenuItem");
  las = Read(TempPath("d2.las"));
  f = las::Read(las);
  EXPECT_EQ(las::Check(f).join("\n").toStdString(), "") << las.toStdString();
  // The index line comes straight after the heading and ROPA straight after that, so the index is
  // not listed twice.
  EXPECT_TRUE(las.contains("-----------\r\nDEPHEMEAS\t .m\t : Measured depth\r\nROPA\t .u\t : ROP\r\n"));
  EXPECT_EQ(f.well.at("STRT").unit, "m");
  ASSERT_EQ(f.rows.size(), 3u);
  // Rows 1, 2 and 4 units down: not evenly spaced.
  EXPECT_EQ(f.well.at("STEP").data, "0");
  // Curve 1 has no sample four units down, so its column holds the null value in that row.
  EXPECT_EQ(f.rows[2], (std::vector<double>{d->TopDepth() + 4.0, las::Null(f), 6}));
  KeepArtefact(TempPath("d2.las"), "export-depth-track.las");
  prompter.PushPath(TempPath("d2.csv"));
  Click("ExportToExcel_MenuItem");
  KeepArtefact(TempPath("d2.csv"), "export-depth-track.csv");
}

// Tries two failures, a folder that does not exist and a template that is gone. Each must show one
// message, leave no file and open nothing.
TEST_F(ExportTest, AFailedWriteOrAMissingTemplateIsShownAndOpensNothing) {
  Build();
  OpenGraphMenu(Time());
  prompter.PushPath(TempPath("no/such/folder/x.csv"));
  Click("ExportToExcel_MenuItem");
  EXPECT_TRUE(commands.opened.empty());
  EXPECT_EQ(prompter.MessageTexts().size(), 1);
  EXPECT_EQ(ErrorLogBlocks(), 1);
  EXPECT_FALSE(QFile::exists(TempPath("no/such/folder/x.csv")));

  // Drops the first failure's message, so the count below covers the LAS export alone.
  prompter.Clear();
  // Removes the file from the program folder the window works with; Template() reads the one in
  // the source tree.
  ASSERT_TRUE(QFile::remove(ProgramFolder() + "/XMLRequests/LAS File example.las"));
  prompter.PushPath(TempPath("x.las"));
  Click("ExportToLAS_MenuItem");
  EXPECT_TRUE(commands.opened.empty());
  EXPECT_FALSE(QFile::exists(TempPath("x.las")));
  ASSERT_EQ(prompter.MessageTexts().size(), 1);
  EXPECT_TRUE(prompter.MessageTexts()[0].contains("LAS File example.las"));
}

// The table's cells are text, so the CSV keeps them as shown while the LAS must turn them into
// numbers.
TEST_F(ExportTest, DataTablesExportTheirRowsAsDisplayed) {
  Build();
  auto* list = Control<QTreeWidget>("DataTable11");
  ASSERT_TRUE(list);
  // The constructor adds the item to the list, which then owns it. The comma in 12,5 makes the CSV
  // quote the cell, and also keeps it from reading as a number.
  auto* item = new QTreeWidgetItem(list, QStringList{"1000", "12,5"});
  (void)item;
  new QTreeWidgetItem(list, QStringList{"1001", ""});
  window->DataTableMouseDown(list, Qt::RightButton, QPoint());
  CloseMenus();
  prompter.PushPath(TempPath("t.csv"));
  Click("DTableCSVMenuItem");
  // The empty cell leaves a comma at the end of the last line, and no line end follows it.
  EXPECT_EQ(Read(TempPath("t.csv")), "Depth,ROP\r\n1000,\"12,5\"\r\n1001,");
  prompter.PushPath(TempPath("t.las"));
  Click("DTableLasMenuItem");
  const QString las = Read(TempPath("t.las"));
  EXPECT_TRUE(las.contains(": DEPTHRSMEAS \r\nROPA\t .u\t : ROP\r\n"));
  // A cell that is not a number is the null value: LAS data are numbers.
  const las::File f = las::Read(las);
  EXPECT_EQ(las::Check(f).join("\n").toStdString(), "") << las.toStdString();
  EXPECT_EQ(f.curves.join(' ').toStdString(), "DEPTH ROPA");
  // Both ROP cells become the null value, 12,5 because it is not a number and the other because it
  // is empty. The rows stay because their depths read well.
  EXPECT_EQ(f.rows, (std::vector<std::vector<double>>{{1000, las::Null(f)}, {1001, las::Null(f)}}));
  EXPECT_EQ(f.well.at("STEP").data, "1");
  EXPECT_EQ(commands.opened.size(), 2u);
}

TEST_F(ExportTest, ATimeTableLasIndexesItsRowsInUtcSecondsWhateverTheCaptionForm) {
  Build();
  // With two hours of offset, 12:00:00 in the first row becomes 10:00:00 UTC in the index.
  window->TimeZoneOffset = 7200;
  auto* list = Control<QTreeWidget>("DataTable10");
  ASSERT_TRUE(list);
  // Rows of the export service and rows added live, in their two forms.
  new QTreeWidgetItem(list, QStringList{"2026-06-09 12:00:00", "1.5", "2", "3"});
  // An empty cell and a dash are both no numbers, so both end as the null value.
  new QTreeWidgetItem(list, QStringList{"9/6/2026 12:00:10", "1.25", "", "-"});
  // Three cells for four columns: the missing last one also ends as the null value.
  new QTreeWidgetItem(list, QStringList{"09/06/2026 12:00:20", "1", "2"});
  window->DataTableMouseDown(list, Qt::RightButton, QPoint());
  CloseMenus();
  prompter.PushPath(TempPath("tt.las"));
  Click("DTableLasMenuItem");
  const QString las = Read(TempPath("tt.las"));
  const las::File f = las::Read(las);
  EXPECT_EQ(las::Check(f).join("\n").toStdString(), "") << las.toStdString();
  EXPECT_EQ(f.curves.join(' ').toStdString(), "TIME HKLA WOBA RPMA");
  const double t0 = static_cast<double>(platform::EpochFromParts(2026, 6, 9, 10, 0, 0));
  const double null = las::Null(f);
  EXPECT_EQ(f.rows, (std::vector<std::vector<double>>{
                        {t0, 1.5, 2, 3}, {t0 + 10, 1.25, null, null}, {t0 + 20, 1, 2, null}}));
  // The rows lie ten seconds apart once their date forms have been read, so the step is 10.
  EXPECT_EQ(f.well.at("STEP").data, "10");
  EXPECT_TRUE(las.contains("09/06/2026 12:00:00 : START")) << las.toStdString();
  KeepArtefact(TempPath("tt.las"), "export-data-table.las");
  prompter.PushPath(TempPath("tt.csv"));
  Click("DTableCSVMenuItem");
  KeepArtefact(TempPath("tt.csv"), "export-data-table.csv");
}

// Covers both ways to the final name: the dialog adds the extension itself, or the export appends
// it afterwards and must then ask before overwriting.
TEST_F(ExportTest, TheSaveDialogKnowsTheExtensionAndAnAppendedOneIsAskedAbout) {
  Build();
  OpenGraphMenu(Time());
  // The dialog puts the extension on a bare name itself, so its own
  // overwrite question covers the final name.
  prompter.PushPath(TempPath("bare.csv"));
  Click("ExportToExcel_MenuItem");
  ASSERT_FALSE(prompter.Records().empty());
  // The last record is that of the save dialog just run; the suffix has no dot.
  EXPECT_EQ(prompter.Records().back().defaultSuffix, "csv");
  prompter.PushPath(TempPath("bare.las"));
  Click("ExportToLAS_MenuItem");
  EXPECT_EQ(prompter.Records().back().defaultSuffix, "las");

  // A name with another extension gets ours appended after the dialog:
  // an existing file of that name is asked about here.
  testenv::WriteTextFile(TempPath("old.txt.csv"), "keep");
  // Clears messages and opened files, so the checks below see this export alone.
  prompter.Clear();
  commands.opened.clear();
  prompter.PushPath(TempPath("old.txt"));
  // Answers the overwrite question with No: the old content must stay and nothing may be opened.
  prompter.PushAnswer(platform::mbNo);
  Click("ExportToExcel_MenuItem");
  ASSERT_EQ(prompter.MessageTexts().size(), 1);
  EXPECT_TRUE(prompter.MessageTexts()[0].contains("old.txt.csv")) << prompter.MessageTexts()[0].toStdString();
  EXPECT_EQ(Read(TempPath("old.txt.csv")), "keep");
  EXPECT_TRUE(commands.opened.empty());
  // The same name once more, now answered with Yes.
  prompter.PushPath(TempPath("old.txt"));
  prompter.PushAnswer(platform::mbYes);
  Click("ExportToExcel_MenuItem");
  // The file starts with the CSV header, so the old text was replaced and not added to.
  EXPECT_TRUE(Read(TempPath("old.txt.csv")).startsWith("DateTime,"));
  EXPECT_EQ(commands.opened, std::vector<QString>{TempPath("old.txt.csv")});
  // A new name is not asked about.
  prompter.Clear();
  prompter.PushPath(TempPath("new.txt"));
  Click("ExportToExcel_MenuItem");
  EXPECT_TRUE(prompter.MessageTexts().isEmpty());
}
