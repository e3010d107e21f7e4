// The print program's reader: the compound texts, the record tree, and jobs
// that break part way.
#include "print/PrintJob.h"
#include "support/TestEnv.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace tarrow;

namespace {

// A job with one graph scroll (id 3) holding `graphs`.
QByteArray Job(const std::string& graphs, const std::string& rootExtra = "") {
  // The reader lists records in document order, so the root is at 0, the scroll at 1 and the first
  // graph or column at 2. The tests below index the list on that basis.
  return QByteArray::fromStdString("<Tarrowjob><well>W</well><wellbore>B</wellbore>"
                                   "<mode>preview</mode><type>TimeGraph</type>"
                                   "<printtime>4</printtime><startIndex>1797292800</startIndex>" +
                                   rootExtra +
                                   "<object id=\"3\"><type>PerformanceGraph</type><graphes>" +
                                   graphs + "</graphes></object></Tarrowjob>");
}

// Leaves most settings out, which is enough for tests that look at points.
std::string Curve(int id, int type = 0) {
  return "<curve id=\"" + std::to_string(id) + "\"><min>0</min><CurveType>" +
         std::to_string(type) + "</CurveType></curve>";
}

// A graph of the given type with three curves (the first of curveType0).
std::string Graph(const char* type, const std::string& body, int curveType0 = 0) {
  // The curves have ids 1 to 3 but stand at positions 0 to 2, and a point names a curve by
  // position: "0-5.5" goes to the curve with id 1.
  return std::string("<graph id=\"5\"><type>") + type + "</type><curves>" +
         Curve(1, curveType0) + Curve(2) + Curve(3) + "</curves><points>" + body +
         "</points></graph>";
}

class ReaderTest : public MorwickTest {
protected:
  // The reader reports a fault through the error log and keeps the records it has made, so a test
  // has to look at the log as well as at the list.
  PrintJobList Read(const QByteArray& bytes) {
    PrintJobList list;
    ReadXmlBytes(bytes, list);
    return list;
  }
};

// The comparison minds case and spaces. A text that is not one of the four gives 5, the code for
// other types.
TEST(PrintJobTypes, TypeTextsAreExact) {
  EXPECT_EQ(GetPrintTypeCode("PerformanceGraph"), 4);
  EXPECT_EQ(GetPrintTypeCode("TimeGraph"), 1);
  EXPECT_EQ(GetPrintTypeCode("DepthGraph"), 2);
  EXPECT_EQ(GetPrintTypeCode("Lithology"), 3);
  for (const char* other : {"Depth", "timegraph", "", " TimeGraph"})
    EXPECT_EQ(GetPrintTypeCode(other), 5) << other;
}

// A point is a key followed by comma-separated parts, each a curve position and a value joined by
// a hyphen. The first hyphen is the separator, so "2--0.75" means curve 2 with the value -0.75.
TEST_F(ReaderTest, PointTexts) {
  using P = std::vector<std::pair<float, float>>; // key, value
  // Curve type matters for time graphs: "0-3.9" is cut to 3 for type 1 and becomes 0 for the
  // unknown type 7. A depth graph keeps 3.9 even for type 1. A point without a comma, or with
  // nothing after it, adds no sample and logs no error.
  const struct {
    const char* name;
    const char* type;
    int curveType0;
    const char* point;
    P c0, c1, c2;
  } cases[] = {
      {"two of three curves", "TimeGraph", 0, "120,0-5.5,1-7", {{120, 5.5f}}, {{120, 7}}, {}},
      {"last curve only", "TimeGraph", 0, "120,2-9", {}, {}, {{120, 9}}},
      {"negative value", "TimeGraph", 0, "3600,0-12.5,2--0.75", {{3600, 12.5f}}, {}, {{3600, -0.75f}}},
      {"activity code", "TimeGraph", 1, "120,0-3.9", {{120, 3}}, {}, {}},
      {"unknown curve type", "TimeGraph", 7, "120,0-3.9", {{120, 0}}, {}, {}},
      {"depth", "DepthGraph", 0, "1234.5,0-17.25", {{1234.5f, 17.25f}}, {}, {}},
      {"depth activity", "DepthGraph", 1, "10.3000001907349,0-3.9,1--2", {{10.3f, 3.9f}}, {{10.3f, -2}}, {}},
      {"no comma", "TimeGraph", 0, "120", {}, {}, {}},
      {"key only", "TimeGraph", 0, "120,", {}, {}, {}},
      {"other graph type", "Other", 0, "120,0-1", {}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PrintJobList list =
        Read(Job(Graph(c.type, std::string("<point>") + c.point + "</point>", c.curveType0)));
    // The log is not emptied between cases, so an error in one case also fails this check in the
    // cases after it.
    EXPECT_EQ(ErrorLogBlocks(), 0);
    ASSERT_EQ(list.size(), 3u);
    const bool depth = list[2]->type == PrintType::DepthGraph;
    const P* expected[] = {&c.c0, &c.c1, &c.c2};
    for (int i = 0; i < 3; ++i) {
      const auto& points = list[2]->Curves[i].Points;
      // Stops the test on a wrong count, since the loop below indexes the expected list by the
      // positions of the read one.
      ASSERT_EQ(points.size(), expected[i]->size()) << "curve " << i;
      for (size_t k = 0; k < points.size(); ++k) {
        // Depth graphs keep a fractional key in depthKey, time graphs a whole one in key. The text
        // 10.3000001907349 is the float nearest to 10.3 written out, so it must read back equal to
        // 10.3f.
        EXPECT_EQ(depth ? points[k].depthKey : float(points[k].key), (*expected[i])[k].first);
        EXPECT_EQ(points[k].value, (*expected[i])[k].second);
      }
    }
  }
}

// Covers texts that are complete, cut short or without their separator. The malformed ones are
// passed over or filled with defaults, and none of them logs an error.
TEST_F(ReaderTest, CommentAndIntervalTexts) {
  // The point inside the lithology column belongs to no curve and is ignored without an error.
  const PrintJobList list = Read(Job(
      "<graph id=\"5\"><type>TimeGraph</type><comments><comment>3600,Bit change, slow "
      "ROP</comment><comment>no comma</comment><comment>-5,</comment></comments></graph>"
      "<lithology id=\"6\"><type>Lithology</type><point>1,0-1</point><Intervals>"
      "<interval>4_s=1200_e=1250,3-60-C:\\x\\Icons\\Lithologiespics\\Sand.bmp,"
      "7-40-C:\\x\\Icons\\Lithologiespics\\Shale.bmp</interval>"
      "<interval>5_s=12.9_e=20.7</interval>"
      "<interval>6_s=-3_e=9,1-50-Coal-Lignite.bmp</interval>"
      "<interval>no underscore</interval>"
      "<interval>8_e=30,2-25</interval>"
      "</Intervals></lithology>"));
  EXPECT_EQ(ErrorLogBlocks(), 0) << ErrorLogText().toStdString();
  ASSERT_EQ(list.size(), 4u);
  const auto& comments = list[2]->Comments;
  // Three comments go in and two come out, because the one without a comma is dropped. The text is
  // split at the first comma, so later commas stay in it, and "-5," is a valid comment with an
  // empty text.
  ASSERT_EQ(comments.size(), 2u);
  EXPECT_EQ(comments[0].position, 3600);
  EXPECT_EQ(comments[0].text, "Bit change, slow ROP");
  EXPECT_EQ(comments[1].position, -5);
  EXPECT_EQ(comments[1].text, "");

  const ScreenObject& l = *list[3];
  // Bounds lose their fraction: 12.9 becomes 12 and 20.7 becomes 20. The text "8_e=30" has no
  // start and gets 0, and the interval without an underscore is left out, so five texts give four
  // intervals.
  const int intervals[][3] = {{4, 1200, 1250}, {5, 12, 20}, {6, -3, 9}, {8, 0, 30}};
  ASSERT_EQ(l.Intervals.size(), std::size(intervals));
  for (size_t i = 0; i < std::size(intervals); ++i) {
    EXPECT_EQ(l.Intervals[i].id, intervals[i][0]);
    EXPECT_EQ(l.Intervals[i].start, intervals[i][1]);
    EXPECT_EQ(l.Intervals[i].end, intervals[i][2]) << "interval " << intervals[i][0];
  }
  // A piece reads as code, percent and path, split at the first two hyphens, which lets
  // "Coal-Lignite.bmp" keep its own. The folder Lithologiespics is changed to
  // LithologiesPrintpics, a bare file name stays as it is, and a missing path reads as empty. The
  // id is that of the interval the piece stands in.
  const struct {
    int id, code, percent;
    const char* path;
  } pieces[] = {{4, 3, 60, "C:\\x\\Icons\\LithologiesPrintpics\\Sand.bmp"},
                {4, 7, 40, "C:\\x\\Icons\\LithologiesPrintpics\\Shale.bmp"},
                {6, 1, 50, "Coal-Lignite.bmp"},
                {8, 2, 25, ""}};
  ASSERT_EQ(l.Lithologies.size(), std::size(pieces));
  for (size_t i = 0; i < std::size(pieces); ++i) {
    EXPECT_EQ(l.Lithologies[i].id, pieces[i].id);
    EXPECT_EQ(l.Lithologies[i].code, pieces[i].code);
    EXPECT_EQ(l.Lithologies[i].percent, pieces[i].percent);
    EXPECT_EQ(l.Lithologies[i].path, pieces[i].path);
  }
}

// Reads one job with two top-level objects, one nested object, repeated blocks and left-out
// settings, to pin down both the tree and the values.
TEST_F(ReaderTest, RecordsAndValues) {
  const std::string title(300, 'T');
  // Job() closes the scroll and the root itself, so the second top-level object is put in
  // afterwards by replacing that ending. The nested object's end tag is followed by another tag
  // and does not match.
  const PrintJobList list = Read(Job(
      "<graph id=\"5\"><type>TimeGraph</type><base>time</base><width>200</width>"
      "<color>99</color><scale>0.5</scale><logarithmic>true</logarithmic>"
      "<Basefont><Name>A</Name><size>8</size><color>255</color><bold>true</bold></Basefont>"
      "<Basefont><Name>B</Name></Basefont>"
      "<Headerfont><Name>H</Name><color>7</color><bold>false</bold></Headerfont>"
      "<curves><curve id=\"9\"><CurveTitle>" + title + "</CurveTitle><IsReversed>true"
      "</IsReversed><Unit>m/h</Unit></curve></curves></graph>"
      "<lithology id=\"6\"><type>Lithology</type><lithologyType>Cuttings</lithologyType>"
      "<top>15</top></lithology>"
      "<object id=\"77\"><graphes><graph id=\"8\"><type>DepthGraph</type></graph></graphes>"
      "</object>")
      .replace("</object></Tarrowjob>",
               "</object><object id=\"4\"><graphes><graph id=\"10\"><base>Time</base></graph>"
               "</graphes></object></Tarrowjob>"));
  EXPECT_EQ(ErrorLogBlocks(), 0) << ErrorLogText().toStdString();
  // In document order: the root, scroll 3, graph 5, column 6, object 77, graph 8, object 4 and
  // graph 10. The indexes used below follow from this.
  ASSERT_EQ(list.size(), 8u);
  const ScreenObject& root = *list[0];
  EXPECT_EQ(root.type, PrintType::TimeGraph);
  EXPECT_EQ(root.well, "W");
  EXPECT_EQ(root.printtime, 4);
  EXPECT_EQ(root.startIndex, 1797292800);
  // Only objects directly under the root are its children.
  ASSERT_EQ(root.Children.size(), 2u);
  EXPECT_EQ(root.Children[0]->id, 3);
  EXPECT_EQ(root.Children[1]->id, 4);

  const ScreenObject& scroll = *list[1];
  // The scroll has two children, the graph and the column; object 77 nested among its graphs is
  // listed as a record but is not one of them.
  ASSERT_EQ(scroll.Children.size(), 2u);
  const ScreenObject& g = *list[2];
  EXPECT_EQ(scroll.Children[0], &g);
  // The graph has no startIndex of its own and takes over the root's.
  EXPECT_EQ(g.startIndex, 1797292800);
  EXPECT_EQ(g.base, 'D'); // "time" is not "Time"
  EXPECT_EQ(g.width, 200);
  EXPECT_EQ(g.backcolor, 0); // a graph's color is not read
  EXPECT_EQ(g.scale, 0.5f);
  EXPECT_TRUE(g.logarithmic);
  ASSERT_TRUE(g.Basefont.has_value());
  EXPECT_EQ(g.Basefont->Name, "B"); // the second block of a name wins
  // The second Basefont block replaces the first as a whole. The size 8 given in the first block
  // is gone, not merged in.
  EXPECT_EQ(g.Basefont->size, 0);
  ASSERT_TRUE(g.Headerfont.has_value());
  EXPECT_EQ(g.Headerfont->color, 0); // only two blocks carry a colour
  EXPECT_FALSE(g.Commentfont.has_value());
  ASSERT_EQ(g.Curves.size(), 1u);
  EXPECT_EQ(g.Curves[0].id, 9);
  // A title is cut to 250 characters; the job holds 300.
  EXPECT_EQ(g.Curves[0].CurveTitle, QString(250, 'T'));
  EXPECT_TRUE(g.Curves[0].IsReversed);
  // The curve gives no hatching, so these two are the reader's defaults.
  EXPECT_EQ(g.Curves[0].Hashering_Style, 2);
  EXPECT_EQ(g.Curves[0].Hashering_Color, 16711680);

  const ScreenObject& l = *list[3];
  EXPECT_EQ(scroll.Children[1], &l);
  // The type is kept as the first letter of its text, here "Cuttings".
  EXPECT_EQ(l.lithologyType, 'C');
  EXPECT_EQ(l.top, 15);
  // A graph inside a nested object belongs to that object.
  EXPECT_EQ(list[4]->id, 77);
  EXPECT_EQ(list[5]->id, 8);
  EXPECT_TRUE(list[4]->Children.size() == 1u && list[4]->Children[0] == list[5].get());
  EXPECT_EQ(list[7]->id, 10);
  // "Time" with a capital gives T; graph 5 above, with "time", falls back to D.
  EXPECT_EQ(list[7]->base, 'T');
  ASSERT_EQ(list[6]->Children.size(), 1u);
}

TEST_F(ReaderTest, GraphUnderAScrollNobodyCarries) {
  // The element around the graph is not an object, so it gets no record. The graph is still read,
  // but no record has the id 42 to take it as a child, and this counts as no error.
  PrintJobList list = Read(
      "<Tarrowjob><x id=\"42\"><graphes><graph id=\"5\"/></graphes></x></Tarrowjob>");
  EXPECT_EQ(ErrorLogBlocks(), 0);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1]->id, 5);
  EXPECT_TRUE(list[0]->Children.empty());
}

// A fault ends the reading with one block in the log, and the records made up to then stay in the
// list. A job with the wrong root or broken XML leaves no record at all, even where an element
// came before the break.
TEST_F(ReaderTest, BrokenJobsKeepWhatCameBefore) {
  const struct {
    const char* name;
    QByteArray job;
    // The count includes the record being filled when the fault came, so a bad point in the first
    // graph still gives 3.
    size_t records;
    const char* message;
  } cases[] = {
      {"curve number out of range",
       Job(Graph("TimeGraph", "<point>1,0-1</point><point>2,3-1</point><point>3,0-1</point>")), 3,
       "Curve number 3 out of range"},
      {"depth curve number out of range",
       Job(Graph("DepthGraph", "<point>1,0-1</point><point>2,7-1</point>")), 3, "Curve number 7"},
      {"curve number not a number", Job(Graph("TimeGraph", "<point>1,0-1</point><point>2,x-1</point>")),
       3, "'x' is not a valid integer value"},
      {"bad comment position",
       Job("<graph id=\"5\"><comments><comment>60,ok</comment><comment>1.5,bad</comment>"
           "</comments></graph>"),
       3, "'1.5' is not a valid integer value"},
      {"font leaf before its name",
       Job("<graph id=\"5\"><Basefont><size>8</size><Name>A</Name></Basefont></graph>"), 3,
       "before its Name"},
      {"curve outside a graph", Job("<lithology id=\"6\"><curve id=\"1\"/></lithology>"), 3,
       "A curve outside a graph"},
      {"comment outside a graph", Job("<lithology id=\"6\"><comment>1,x</comment></lithology>"), 3,
       "A comment outside a graph"},
      {"interval outside a lithology column",
       Job("<graph id=\"5\"><interval>1_s=1_e=2</interval></graph>"), 3,
       "An interval outside a lithology column"},
      {"scroll without an id", "<Tarrowjob><object><graphes><graph id=\"5\"/></graphes></object>"
                               "</Tarrowjob>",
       2, "'' is not a valid integer value"},
      {"wrong root", "<screen><object id=\"3\"/></screen>", 0, "not \"Tarrowjob\""},
      {"not well-formed", "<Tarrowjob><well>W</wellbore></Tarrowjob>", 0, "not well-formed"},
      {"empty file", "", 0, "not well-formed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The log grows over the cases, so the check is on the increase: exactly one block for each
    // broken job.
    const int before = ErrorLogBlocks();
    const PrintJobList list = Read(c.job);
    EXPECT_EQ(ErrorLogBlocks(), before + 1);
    EXPECT_EQ(list.size(), c.records);
    const QString log = ErrorLogText();
    EXPECT_TRUE(log.contains(c.message)) << log.toStdString();
    // The entry names ReadXmlFile even though the job is passed in as bytes here.
    EXPECT_TRUE(log.contains("Helper - ") && log.contains("ReadXmlFile"));
  }
  // Points before the fault stay; nothing after it is read.
  const PrintJobList list = Read(cases[0].job);
  // The third point is valid and also belongs to curve 0, so a count of 1 shows that the reading
  // stopped at the second.
  EXPECT_EQ(list[2]->Curves[0].Points.size(), 1u);
  // Picks the case with the bad comment position by its index, so new cases belong after the ones
  // used here. A comment position must be a whole number, unlike an interval bound, which may have
  // a fraction.
  const PrintJobList comments = Read(cases[3].job);
  EXPECT_EQ(comments[2]->Comments.size(), 1u);
}

TEST_F(ReaderTest, MissingAndDeepFiles) {
  PrintJobList list;
  // A file that cannot be found is reported in the log and leaves the list empty.
  ReadXmlFile(TempPath("none/Tarrow_.xml"), list);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(ErrorLogBlocks(), 1);
  EXPECT_TRUE(ErrorLogText().contains("ReadXmlFile"));

  // Nesting far beyond any job ends the reading instead of the program.
  QByteArray deep = "<Tarrowjob>";
  for (int i = 0; i < 100000; ++i)
    deep += "<a>";
  for (int i = 0; i < 100000; ++i)
    deep += "</a>";
  deep += "</Tarrowjob>";
  list = Read(deep);
  // The root had its record before the nesting went too deep, so it stays.
  EXPECT_EQ(list.size(), 1u);
  // One block from the missing file above and one from the nesting.
  EXPECT_EQ(ErrorLogBlocks(), 2);
}

// Texts that are not UTF-8 are decoded by the one reading rule; numbers far
// outside the int range are clamped, never converted undefined.
TEST_F(ReaderTest, BadBytesAndHugeNumbers) {
  // The literal is split after \xFF because a hex escape takes in every hex digit that follows,
  // and the 1 would otherwise become part of it. The list element is written in lower case here
  // and with a capital in an earlier test; its intervals are read either way.
  PrintJobList list = Read(
      "<Tarrowjob><well>W\xFF" "1</well><wellbore>\xC3</wellbore><startIndex>1e301</startIndex>"
      "<object id='3'><type>PerformanceGraph</type><graphes><lithology id='4'><type>Lithology</type>"
      "<intervals><interval>1_s=1e300_e=-1e300</interval><interval>2_s=nan_e=inf</interval>"
      "</intervals></lithology></graphes></object></Tarrowjob>");
  EXPECT_EQ(ErrorLogBlocks(), 0) << ErrorLogText().toStdString();
  ASSERT_EQ(list.size(), 3u);
  // A byte that is not valid turns into one replacement character and the text after it survives.
  // The same holds for a sequence cut off by the next tag: \xC3 does not swallow the end of the
  // element.
  EXPECT_EQ(list[0]->well, QString::fromUtf8("W\uFFFD" "1"));
  EXPECT_EQ(list[0]->wellbore, QString::fromUtf8("\uFFFD"));
  EXPECT_EQ(list[0]->startIndex, 1); // the leading integer of "1e301"
  ASSERT_EQ(list[2]->Intervals.size(), 2u);
  // 1e300 and infinity go to the largest int, -1e300 to the smallest, and a value that is not a
  // number becomes 0.
  EXPECT_EQ(list[2]->Intervals[0].start, INT32_MAX);
  EXPECT_EQ(list[2]->Intervals[0].end, INT32_MIN);
  EXPECT_EQ(list[2]->Intervals[1].start, 0);
  EXPECT_EQ(list[2]->Intervals[1].end, INT32_MAX);
}

// A job as earlier viewers wrote it: no declaration, CR LF line ends.
TEST_F(ReaderTest, EarlierViewerJobFile) {
  PrintJobList list;
  // Goes through the file reader and not through bytes built in the test, so the line ends reach
  // the reader just as they are stored.
  ReadXmlFile(testenv::FixturePath("printjob/crlf_job.xml"), list);
  EXPECT_EQ(ErrorLogBlocks(), 0) << ErrorLogText().toStdString();
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0]->well, "Well & Co");
  EXPECT_EQ(list[2]->Curves.size(), 2u);
  ASSERT_EQ(list[2]->Curves[1].Points.size(), 1u);
  EXPECT_EQ(list[2]->Curves[1].Points[0].key, 5);
  // The second hyphen in a part must still be read as a minus sign in a job of this form.
  EXPECT_EQ(list[2]->Curves[1].Points[0].value, -0.75f);
  ASSERT_EQ(list[2]->Comments.size(), 1u);
  EXPECT_EQ(list[2]->Comments[0].text, "Spud");
  ASSERT_EQ(list[3]->Lithologies.size(), 1u);
  EXPECT_EQ(list[3]->Lithologies[0].path, "C:\\Tarrow\\Icons\\LithologiesPrintpics\\Sand.bmp");
}

} // namespace
