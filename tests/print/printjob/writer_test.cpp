// The job text as the viewer writes it: number forms, layout, the compound
// texts, and the file on disk.
#include "JobRig.h"
#include "support/FullDisk.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cerrno>
#include <cstring>

using namespace jobrig;
using namespace HelperAppManager;

namespace {

// Both converters show the digits of the double that the float widens to: RealText keeps up to 15
// significant digits and Real18Text up to 18, so 0.1f shows its binary tail in both. Negative zero
// loses its sign. They turn to an exponent at different sizes: 1e16f has 17 integer digits, too
// many for RealText but written plainly by Real18Text. The exponents differ too, E-6 against E-06.
TEST(PrintJobNumbers, RealAndReal18Forms) {
  const struct {
    float v;
    const char* real;
    const char* real18;
  } cases[] = {
      {1.0f, "1", "1"},
      {734.5f, "734.5", "734.5"},
      {0.25f, "0.25", "0.25"},
      {0.1f, "0.100000001490116", "0.100000001490116119"},
      {-0.75f, "-0.75", "-0.75"},
      {0.0f, "0", "0"},
      {-0.0f, "0", "0"},
      {100.0f, "100", "100"},
      {1e-5f, "9.99999974737875E-6", "9.99999974737875164E-06"},
      {2e-5f, "0.0000199999994947575", "0.0000199999994947575033"},
      {1e15f, "999999986991104", "999999986991104"},
      {1e16f, "1.00000002725642E16", "10000000272564224"},
      {3e38f, "3.00000000549776E38", "3.00000000549775576E38"},
      {1e-40f, "9.99994610111476E-41", "9.99994610111475958E-41"},
      {std::numeric_limits<float>::infinity(), "INF", "INF"},
      {-std::numeric_limits<float>::infinity(), "-INF", "-INF"},
      {std::numeric_limits<float>::quiet_NaN(), "NAN", "NAN"},
  };
  for (const auto& c : cases) {
    // All rows share one test, so the streamed value tells which row failed.
    EXPECT_EQ(RealText(c.v).toStdString(), c.real) << c.v;
    EXPECT_EQ(Real18Text(c.v).toStdString(), c.real18) << c.v;
  }
}

// Tests change the scroll and window that the base fixture holds, then compare pieces of the text
// exactly. Element order, line breaks and odd spellings are therefore part of what is checked.
class WriterTest : public JobTest {
protected:
  // Builds the text afresh from the current scroll and window, so a test can alter either and call
  // it again.
  QString Job(bool historyScreen = false) { return PrintJobXML(&scroll, historyScreen, window); }
  // Cuts out the first stretch that begins with from and runs to the next to, both markers
  // included. If either is absent the result is a fixed placeholder, so the comparison fails with
  // a readable text instead of substr throwing.
  static std::string Between(const QString& text, const char* from, const char* to) {
    const std::string s = text.toStdString();
    const size_t a = s.find(from);
    const size_t b = a == std::string::npos ? a : s.find(to, a);
    return a == std::string::npos || b == std::string::npos ? std::string("<missing>")
                                                             : s.substr(a, b - a + strlen(to));
  }
};

// With no children there is neither a job type nor a startIndex, and the text ends without a line
// break. Colours are written as signed decimals: -16777201 is the 32-bit pattern 0xFF00000F.
TEST_F(WriterTest, GraphScrollWithoutChildren) {
  EXPECT_EQ(Job().toStdString(),
            "<Tarrowjob>\n<well>Well A</well>\n<wellbore>Bore 1</wellbore>\n"
            "<mode>preview</mode>\n<object id=\"3\">\n<type>PerformanceGraph</type>\n"
            "<Name>graph_scroll3</Name>\n<width>900</width>\n<top>40</top>\n"
            "<color>-16777201</color>\n<HeaderTop>12</HeaderTop>\n</object>\n</Tarrowjob>");
}

TEST_F(WriterTest, TimeGraphBlock) {
  // Curve ids are 1 and 2, but the points below name curves by their place in this list, 0 and 1.
  TGraphicControl2* t = AddTimeTrack(5, {{1, 0, 100, 0x0000FF}, {2, -1, 1, 0xFF0000, 0, true}});
  // The arguments begin with value, position and curve id. Value 12.5 at position 0 for the first
  // curve becomes the point 0,0-12.5: position, comma, curve place, dash, value.
  t->SetXY(12.5f, 0, 1, "m/h", kStart, false);
  t->SetXY(3, 1, 1, "m/h", kStart + 1, false);
  t->SetXY(1, 5, 1, "m/h", kStart + 5, false);
  // Shares position 5 with the sample before it, so both go into one point. The dash separator
  // followed by the minus sign gives 1--0.75, which a reader must split at the first dash.
  t->SetXY(-0.75f, 5, 2, "ft", kStart + 5, false);
  // The text holds a comma of its own and is written unescaped, so only the first comma in a
  // comment element separates position from text.
  t->AddComment(0, QStringLiteral("Bit change, slow ROP"), kStart);
  t->AddComment(5, QStringLiteral("at the last sample"), kStart + 5);
  const QString job = Job();

  // The type, time and start of the whole job stand before the scroll's object. The expected
  // printtime of 6 equals the six positions 0 to 5, counting those without samples.
  EXPECT_EQ(Between(job, "</mode>", "<object"),
            "</mode>\n<type>TimeGraph</type>\n<printtime>6</printtime>\n<startIndex>" +
                std::to_string(kStart) + "</startIndex>\n<object");
  EXPECT_EQ(Between(job, "<graph id=\"5\">", "<Basefont>"),
            "<graph id=\"5\">\n<type>TimeGraph</type>\n<base>Time</base>\n<Name>graph_5</Name>\n"
            "<width>200</width>\n<height>600</height>\n<top>0</top>\n<left>10</left>\n"
            "<color>16777215</color>\n<scale>10</scale>\n<logarithmic>false</logarithmic>\n"
            "<verticalLines>4</verticalLines>\n<MinorGridLines>2</MinorGridLines>\n"
            "<HMinorGridLines>3</HMinorGridLines>\n<MinorGridcolor>8421504</MinorGridcolor>\n"
            "<MinorGridstyle>2</MinorGridstyle>\n<hideGridValue>false</hideGridValue>\n"
            "<showComments>true</showComments>\n<lineThickness>1</lineThickness>\n"
            "<CurveSpace>22</CurveSpace>\n<backcolor>16777215</backcolor>\n"
            "<Gridcolor>12632256</Gridcolor>\n<headerColor>65535</headerColor>\n"
            "<CurveHashColor>0</CurveHashColor>\n<Basefont>");
  // Of these three fonts only Commentfont carries a colour.
  EXPECT_EQ(Between(job, "<Commentfont>", "</secBasetfont>\n"),
            "<Commentfont>\n<Name>DejaVu Serif</Name>\n<size>9</size>\n<color>32768</color>\n"
            "<bold>true</bold>\n</Commentfont>\n<CurveTextfont>\n<Name>Liberation Mono</Name>\n"
            "<size>7</size>\n<bold>true</bold>\n</CurveTextfont>\n<secBasetfont>\n"
            "<Name>Liberation Sans</Name>\n<size>10</size>\n<bold>false</bold>\n"
            "</secBasetfont>\n");
  // The colour 0xFF0000 appears as decimal 16711680, and the unit is the ft passed with this
  // curve's only sample.
  EXPECT_EQ(Between(job, "<curve id=\"2\">", "</curve>\n"),
            "<curve id=\"2\">\n<min>-1</min>\n<max>1</max>\n<Color>16711680</Color>\n"
            "<LineThickness>1</LineThickness>\n<Curve_Style>0</Curve_Style>\n"
            "<Hashering_Style>4</Hashering_Style>\n<Hashering_Color>65280</Hashering_Color>\n"
            "<CurveTitle>ROP</CurveTitle>\n<HideCurve>true</HideCurve>\n"
            "<HideValues>false</HideValues>\n<HideQuarterValues>true</HideQuarterValues>\n"
            "<Unit>ft</Unit>\n<ApplyPrecision>true</ApplyPrecision>\n<Precision>2</Precision>\n"
            "<IsHistogram>false</IsHistogram>\n<IsReversed>true</IsReversed>\n"
            "<XHistogramInterval>-1</XHistogramInterval>\n"
            "<YHistogramInterval>-1</YHistogramInterval>\n<TextDistance>0</TextDistance>\n"
            "<CurveType>0</CurveType>\n</curve>\n");
  // No point for the positions without samples; a negative value follows
  // its separator; a comment at the last position is past the range.
  EXPECT_EQ(Between(job, "</curves>", "</graph>\n"),
            "</curves>\n<points><point>0,0-12.5</point><point>1,0-3</point>"
            "<point>5,0-1,1--0.75</point></points>\n<comments><comment>0,Bit change, slow "
            "ROP</comment></comments>\n</graph>\n");
}

TEST_F(WriterTest, DepthGraphAndLithologyBlocks) {
  InstallProgramData(QStringLiteral("Icons"));
  // Scale 0.5 and start depth 1000. The sample set next lies at depth 10.3, outside the 1000 to
  // 1500 written for the track, and is still expected in the points.
  TGraphicControl3* t = AddDepthTrack(11, 0.5f, 1000);
  // The depth is a float written with 15 digits, hence 10.3000001907349. Curve id 21 becomes place
  // 0.
  t->SetXY(7, 10.3f, 21, "API");
  TLithologyControl* col = AddLithology(12);
  // The returned index ties both layers to this interval. They are written as place, amount and
  // bitmap, such as 0-60-Sandstone.bmp; the names Sand and Clay do not appear in the expected
  // text.
  const int iv = col->AddInterval(100, 150);
  col->AddLithology(iv, 60, "Sandstone.bmp", "Sand");
  col->AddLithology(iv, 40, "Claystone.bmp", "Clay");
  window.EndDepth = 1733.5f;
  const QString job = Job();

  // Outside history mode the start follows the window's EndDepth: 1733.5 less 500 gives 1233.5.
  EXPECT_EQ(Between(job, "</mode>", "<object"),
            "</mode>\n<type>DepthGraph</type>\n<startIndex>1233.5</startIndex>\n<object");
  EXPECT_EQ(Between(job, "<base>Depth</base>", "<Name>"),
            "<base>Depth</base>\n<startDepth>1000</startDepth>\n<endDepth>1500</endDepth>\n"
            "<Name>");
  // Written once, under its own depth, whatever the depth scale.
  EXPECT_EQ(Between(job, "</curves>", "</graph>\n"),
            "</curves>\n<points>\n<point>10.3000001907349,0-7</point></points>\n</graph>\n");
  // The column's startDepth is 0 although its only interval starts at 100.
  EXPECT_EQ(Between(job, "<lithology id=\"12\">", "</lithology>\n"),
            "<lithology id=\"12\">\n<type>Lithology</type>\n<Name>graph_12</Name>\n"
            "<width>200</width>\n<height>600</height>\n<top>0</top>\n<left>"
            "430</left>\n<scale>0.5</scale>\n<standardvalue>LITHOLOGY</standardvalue>\n"
            "<backcolor>16777215</backcolor>\n<lithologyType>Interpreted</lithologyType>\n"
            "<hintBackcolor>14745599</hintBackcolor>\n<Hintfont>\n<Name>DejaVu Sans</Name>\n"
            "<size>8</size>\n<color>0</color>\n<bold>true</bold>\n</Hintfont>\n"
            "<startDepth>0</startDepth>\n"
            "<Intervals><interval>0_s=100_e=150,0-60-Sandstone.bmp,1-40-Claystone.bmp"
            "</interval></Intervals>\n</lithology>\n");

  // In history mode SearchStartDepth is written unchanged as the start, and EndDepth, still
  // 1733.5, no longer counts.
  window.HistoryMode = true;
  window.SearchStartDepth = 2200;
  EXPECT_EQ(Between(Job(), "</mode>", "<object"),
            "</mode>\n<type>DepthGraph</type>\n<startIndex>2200</startIndex>\n<object");
}

TEST_F(WriterTest, FirstChildDecidesTheJobType) {
  // Another type first: no job type, and that child adds nothing.
  viewer::ScreenObject& label = NewRecord(viewer::ObjectType::Label, 4);
  (void)label;
  AddTimeTrack(5, {{1, 0, 100, 0x0000FF}});
  AddLithology(12);
  QString job = Job();
  // Counted over the whole text, so this also shows that the graph and lithology blocks write no
  // startIndex of their own.
  EXPECT_EQ(job.count("<startIndex>"), 0);
  EXPECT_EQ(job.count("<printtime>"), 0);
  EXPECT_TRUE(job.contains("<mode>preview</mode>\n<object id=\"3\">"));
  EXPECT_TRUE(job.contains("<graphes>\n<graph id=\"5\">"));
  EXPECT_EQ(job.count("<lithology id=\"12\">"), 1);
  // Without intervals, no Intervals element.
  EXPECT_FALSE(job.contains("<Intervals>"));

  // Drops the label and the time graph, leaving the lithology column as first child. The job type
  // then becomes Depth, not the DepthGraph that a depth track gives.
  scroll.Children.erase(scroll.Children.begin(), scroll.Children.begin() + 2);
  job = Job();
  EXPECT_TRUE(job.contains("<mode>preview</mode>\n<type>Depth</type>\n<startIndex>-500"));
  EXPECT_FALSE(job.contains("<printtime>"));
}

TEST_F(WriterTest, TracksWithoutDataAreWellFormed) {
  AddTimeTrack(5, {});
  // Clears the curves the helper put in the track, to reach the empty case.
  AddDepthTrack(11, 1, 0)->Data().CurveList.clear();
  viewer::ScreenObject& bare = NewRecord(viewer::ObjectType::TimeGraph, 6);
  bare.Basefont.reset(); // a record whose file had no such block
  const QString job = Job();
  pugi::xml_document doc;
  // Parsing catches unbalanced tags that the text searches below would miss.
  ASSERT_TRUE(doc.load_string(job.toStdString().c_str()));
  // The empty forms differ: a time graph writes points on one line followed by comments, a depth
  // graph breaks the line inside points and has no comments element.
  EXPECT_TRUE(job.contains("<curves>\n</curves>\n<points></points>\n<comments></comments>\n"));
  EXPECT_TRUE(job.contains("<curves>\n</curves>\n<points>\n</points>\n</graph>"));
  EXPECT_TRUE(job.contains("<graph id=\"6\">"));
  // Without a Basefont the record still gets the element, filled with Arial at size 8.
  EXPECT_TRUE(job.contains("<Basefont>\n<Name>Arial</Name>\n<size>8</size>"));
}

TEST_F(WriterTest, JobFileIsUtf8WithDeclarationAndReplacedWhole) {
  window.Well = QStringLiteral("Brønn ß");
  const QString path = PrintJobFilePath();
  EXPECT_EQ(path, DataFolder() + "/Tarrow_.xml");
  // The old file is far longer than the job, so writing over it without cutting it would leave x
  // bytes at the end and fail the endsWith check.
  ASSERT_TRUE(testenv::WriteTextFile(path, QByteArray(100000, 'x')));
  ASSERT_TRUE(WritePrintJobFile(Job(), path));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  // The declaration is added when the file is written; the text from Job starts at the root
  // element.
  EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Tarrowjob>\n"));
  // Each of the two letters takes two bytes in UTF-8: C3 B8 and C3 9F.
  EXPECT_TRUE(bytes.contains("<well>Br\xc3\xb8nn \xc3\x9f</well>"));
  EXPECT_TRUE(bytes.endsWith("</Tarrowjob>"));
  // Only the job is left in the folder: no temporary file stays behind.
  EXPECT_EQ(QDir(DataFolder()).entryList(QDir::Files),
            QStringList{QStringLiteral("Tarrow_.xml")});
  EXPECT_EQ(ErrorLogBlocks(), 0);

  // A folder that cannot take the file: reported, not counted as written.
  EXPECT_FALSE(WritePrintJobFile(Job(), DataFolder() + "/missing/Tarrow_.xml"));
  EXPECT_EQ(ErrorLogBlocks(), 1);
  EXPECT_TRUE(ErrorLogText().contains("WritePrintJobFile"));
}

TEST_F(WriterTest, FullDiskKeepsTheOldJob) {
  testenv::FullDisk disk(TempPath("full"));
  // Skipped, not failed, where the limited disk cannot be set up.
  if (!disk.Available())
    GTEST_SKIP() << disk.Why().toStdString();
  const QString path = TempPath("full/Tarrow_.xml");
  // Must come before Fill, while there is still room for it.
  ASSERT_TRUE(testenv::WriteTextFile(path, "old job"));
  // Padding with Room spaces makes the job bigger than that figure, however short the XML itself
  // is.
  const QString job = Job() + QString(testenv::FullDisk::Room(), QLatin1Char(' '));
  disk.Fill();
  QString why;
  EXPECT_FALSE(WritePrintJobFile(job, path, &why));
  // The disk is released before the checks, so they do not run under the shortage.
  disk.Lift();
  // The reason goes to the box the user sees.
  EXPECT_TRUE(why == QString::fromLocal8Bit(std::strerror(ENOSPC)) ||
              why == QString::fromLocal8Bit(std::strerror(EFBIG)))
      << why.toStdString();
  // The target must stay untouched until the new text is stored completely; truncating it first
  // would lose the old job here.
  EXPECT_EQ(testenv::ReadTextFile(path), "old job");
  EXPECT_EQ(ErrorLogBlocks(), 1);
  EXPECT_TRUE(ErrorLogText().contains("WritePrintJobFile"));
}

} // namespace
