// The screen file reader against hand-made screens in the editor's format.
#include "common/ErrorLog.h"
#include "platform/Color.h"
#include "platform/Prompter.h"
#include "support/TestEnv.h"
#include "viewer/document/ScreenReader.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QStringEncoder>
#include <clocale>
#include <cmath>
#include <functional>
#include <limits>
#include <set>

using namespace viewer;
namespace OT = viewer::ObjectType;

namespace {

QString Fixture(const char* name) {
  return testenv::FixturePath(QStringLiteral("screens/") + QLatin1String(name));
}

// What the screen window does with the reader: read, and log a failure once.
bool ReadAsTheWindowDoes(const QString& path, ScreenObjectList& list) {
  // Catches only ScreenReadError; any other exception goes on to the test and fails it. On failure
  // the list keeps the records read so far, and the error class is passed to the log beside the
  // message.
  try {
    HelperAppManager::ReadScreenXml(path, list);
    return true;
  } catch (const HelperAppManager::ScreenReadError& e) {
    ErrorLog("TMDIForm", "GetScreenObjects", e.what(), e.errorClass().c_str());
    return false;
  }
}

// A failed read is reported but does not stop the caller, who gets the records read up to then.
// Callers therefore assert the list's size before they index into it.
ScreenObjectList ReadOk(const QString& path) {
  ScreenObjectList list;
  try {
    HelperAppManager::ReadScreenXml(path, list);
  } catch (const std::exception& e) {
    ADD_FAILURE() << path.toStdString() << ": " << e.what();
  }
  return list;
}

// Reads from memory and lets exceptions through. QByteArray takes the text up to the first zero
// byte, so this suits literals without embedded zeros.
ScreenObjectList ReadText(const char* xml) {
  ScreenObjectList list;
  HelperAppManager::ReadScreenXmlBytes(QByteArray(xml), list);
  return list;
}

// Children holds pointers into the flat list; turning them into ids keeps their order, so a
// comparison checks both membership and sequence.
std::vector<int> Ids(const std::vector<ScreenObject*>& v) {
  std::vector<int> ids;
  for (const ScreenObject* r : v)
    ids.push_back(r->id);
  return ids;
}

// The ASSERT guards the dereferences below but only leaves this helper; the calling test runs on.
// The expected name doubles as the failure message, since many fonts are checked in one test.
void ExpectFont(const std::optional<ObjectFont>& f, const char* name, int size, int color, bool bold,
                bool italic, bool underline, bool strikeOut) {
  ASSERT_TRUE(f.has_value()) << name;
  EXPECT_EQ(f->Name, QString::fromUtf8(name));
  EXPECT_EQ(f->size, size) << name;
  EXPECT_EQ(f->color, color) << name;
  EXPECT_EQ(f->bold, bold) << name;
  EXPECT_EQ(f->italic, italic) << name;
  EXPECT_EQ(f->underline, underline) << name;
  EXPECT_EQ(f->strikeOut, strikeOut) << name;
}

// Argument order is height, width, top, left, not the usual x, y, width, height. All are int, so a
// swapped pair still compiles.
void ExpectRect(const std::optional<ObjectRect>& r, int height, int width, int top, int left) {
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->height, height);
  EXPECT_EQ(r->width, width);
  EXPECT_EQ(r->top, top);
  EXPECT_EQ(r->left, left);
}

constexpr int kBtnFace = platform::clBtnFace;
constexpr int kWindowText = platform::clWindowText;

} // namespace

// Several tests compare ErrorLogBlocks() with absolute counts such as 0 or 1, so they depend on
// the base fixture starting each test with an empty log.
class ScreenReaderTest : public MorwickTest {};

TEST_F(ScreenReaderTest, EveryObjectTypeReadsIntoTheExpectedTree) {
  // Records come in reading order with the screen first, and this fixture numbers its 19 objects
  // from 1, so here list[n] is the object with id n. That does not hold for files in general;
  // edge_rules.xml breaks it on purpose.
  const ScreenObjectList list = ReadOk(Fixture("every_type.xml"));
  ASSERT_EQ(list.size(), 20u);
  const std::vector<std::pair<int, int>> idsAndTypes = {
      {0, OT::Screen},     {1, OT::Frame},        {2, OT::ValueBox},        {3, OT::Frame},
      {4, OT::Label},      {5, OT::Picture},      {6, OT::LithologyHeader}, {7, OT::TextBox},
      {8, OT::Label},      {9, OT::Label},        {10, OT::AnalogGauge},    {11, OT::LinearGauge},
      {12, OT::Tank},      {13, OT::PerformanceGraph}, {14, OT::TimeGraph}, {15, OT::DepthGraph},
      {16, OT::Lithology}, {17, OT::DataTable},   {18, OT::DataTable},      {19, OT::CommentBox}};
  for (size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(list[i]->id, idsAndTypes[i].first) << i;
    EXPECT_EQ(list[i]->type, idsAndTypes[i].second) << i;
    // Only the screen record itself leaves LoadFlag unset.
    EXPECT_EQ(list[i]->LoadFlag, i != 0) << i;
    EXPECT_EQ(list[i]->CurveHashColor, 0);
    EXPECT_EQ(list[i]->Zoom, list[i]->type == OT::TimeGraph || list[i]->type == OT::DepthGraph ? 1 : 0);
  }

  // Nesting: top level, frame in frame, tracks of the graph scroll.
  const ScreenObject& screen = *list[0];
  // Ids 2 and 3 belong to frame 1, 4 to frame 3, and 14 to 16 to graph scroll 13. The 13 left over
  // are the screen's own, so every object has exactly one parent.
  EXPECT_EQ(Ids(screen.Children), (std::vector<int>{1, 5, 6, 7, 8, 9, 10, 11, 12, 13, 17, 18, 19}));
  EXPECT_EQ(Ids(list[1]->Children), (std::vector<int>{2, 3}));
  EXPECT_EQ(Ids(list[3]->Children), (std::vector<int>{4}));
  EXPECT_EQ(Ids(list[13]->Children), (std::vector<int>{14, 15, 16}));
  // Leaf records must have no children, including the tracks 14 and 16 that stand beside others in
  // the same holder.
  for (int i : {2, 4, 5, 14, 16, 17})
    EXPECT_TRUE(list[i]->Children.empty()) << i;

  // Screen record: escaped name, picture, no curves.
  EXPECT_EQ(screen.Name, QStringLiteral("Every <type> & \"all\""));
  EXPECT_EQ(screen.width, 1600);
  EXPECT_EQ(screen.height, 1200);
  EXPECT_FALSE(screen.HistoryScreen);
  EXPECT_EQ(screen.exten, QStringLiteral(".png"));
  // 69 is the byte count of the picture once its Base64 is decoded; DecodeScreenPicture gives a
  // null image when the size claims more than there is.
  EXPECT_EQ(screen.PicSize, 69);
  EXPECT_TRUE(screen.Curves.empty());
  const QImage back = DecodeScreenPicture(screen.background, screen.exten, screen.PicSize);
  ASSERT_FALSE(back.isNull());
  EXPECT_EQ(back.size(), QSize(1, 1));
  // Decoding one known red pixel proves that the picture text came through whole, not merely that
  // it was present.
  EXPECT_EQ(back.pixel(0, 0), qRgb(255, 0, 0));

  // Frame: system colour, special characters, title font and height.
  const ScreenObject& frame = *list[1];
  EXPECT_EQ(frame.Name, QStringLiteral("Frame <1>"));
  EXPECT_EQ(frame.color, kBtnFace);
  // The entities for &, <, >, and both quotes must be resolved exactly once; resolving twice or
  // not at all changes this text.
  EXPECT_EQ(frame.TitleText, QStringLiteral("A & B < C > D \" E ' F"));
  EXPECT_EQ(frame.TitleColor, 128);
  ExpectRect(frame.TitleRect, 24, 0, 0, 0);
  ExpectFont(frame.TitleFont, "Times New Roman", 12, 255, true, true, true, true);
  EXPECT_EQ(list[3]->color, platform::clWindow);

  // Value box: three parts with their own rects and fonts.
  const ScreenObject& vb = *list[2];
  EXPECT_EQ(vb.standardvalue, QStringLiteral("HKLA"));
  // The label of kind 0 further down answers false to the same question, so both outcomes are
  // covered in this test.
  EXPECT_TRUE(vb.HasStandardValue());
  EXPECT_EQ((std::vector<int>{vb.width, vb.height, vb.top, vb.left}), (std::vector<int>{160, 60, 40, 10}));
  EXPECT_EQ(vb.MaxAlarmcolor, 255);
  EXPECT_EQ(vb.MinAlarmcolor, 65535);
  EXPECT_EQ(vb.Pramborderstyle, 1);
  EXPECT_EQ(vb.Precision, 2);
  EXPECT_TRUE(vb.ApplyPrecision);
  EXPECT_EQ(vb.TitleText, QStringLiteral("Hook & Load"));
  ExpectRect(vb.TitleRect, 20, 150, 2, 3);
  ExpectFont(vb.TitleFont, "Arial", 10, 0, true, false, false, false);
  EXPECT_EQ(vb.ValueText, QStringLiteral("0.00"));
  EXPECT_EQ(vb.ValueColor, 16711680);
  ExpectRect(vb.ValueRect, 30, 100, 24, 3);
  ExpectFont(vb.ValueFont, "Courier New", 14, 255, true, false, false, false);
  EXPECT_EQ(vb.UnitText, QStringLiteral("kN"));
  EXPECT_EQ(vb.UnitColor, 8421504);
  EXPECT_TRUE(vb.UnitAutomatic);
  ExpectRect(vb.UnitRect, 20, 40, 28, 106);
  ExpectFont(vb.UnitFont, "Arial", 8, 0, false, true, false, false);

  // Labels of the three kinds; the 300-character name is cut to 250.
  const ScreenObject& inner = *list[4];
  EXPECT_EQ(inner.lbltype, 0);
  EXPECT_FALSE(inner.HasStandardValue());
  EXPECT_EQ(inner.text, QStringLiteral("Text & \"quotes\" 'here'"));
  ExpectFont(inner.font, "Tahoma", 9, kWindowText, false, true, false, false);
  const ScreenObject& valueLabel = *list[8];
  // 150 + 100 = 250, so the cut takes characters off the end and leaves the start as written.
  EXPECT_EQ(valueLabel.Name, QString(150, QLatin1Char('N')) + QString(100, QLatin1Char('M')));
  EXPECT_EQ(valueLabel.lbltype, 1);
  EXPECT_EQ(valueLabel.standardvalue, QStringLiteral("RPMA"));
  EXPECT_EQ(valueLabel.Precision, 3);
  EXPECT_TRUE(valueLabel.ApplyPrecision);
  EXPECT_EQ(valueLabel.ShowAs, 1);
  EXPECT_EQ(list[9]->lbltype, 2);
  EXPECT_EQ(list[9]->text, QStringLiteral("rpm"));

  // Picture object.
  const ScreenObject& pic = *list[5];
  EXPECT_EQ(pic.exten, QStringLiteral(".png"));
  EXPECT_EQ(pic.PicSize, 69);
  EXPECT_FALSE(DecodeScreenPicture(pic.ObjectBackground, pic.exten, pic.PicSize).isNull());
  // An object's own picture goes to ObjectBackground; background is filled for the screen record,
  // and the two must not be mixed up.
  EXPECT_TRUE(pic.background.isEmpty());

  ExpectFont(list[6]->font, "Arial", 8, 0, false, false, false, false);
  EXPECT_EQ(list[7]->borderstyle, 1);
  EXPECT_EQ(list[7]->text, QStringLiteral("Weight on Bit"));

  // Gauges and tank.
  const ScreenObject& analog = *list[10];
  // Gauge is dereferenced right below, so a missing one has to end the test here.
  ASSERT_TRUE(analog.Gauge);
  EXPECT_EQ(analog.Gauge->min, 0.0f);
  // Exact comparison is intended: the file writes 0.1 with the extra digits of a float, and
  // reading them must give back the very same float as 0.1f.
  EXPECT_EQ(analog.Gauge->max, 0.1f);
  EXPECT_EQ((std::vector<int>{analog.Gauge->scaleColor, analog.Gauge->majorTicksColor,
                              analog.Gauge->minorTicksColor, analog.Gauge->GuageLabelColor}),
            (std::vector<int>{0, 8421504, 12632256, 0}));
  EXPECT_EQ(analog.UnitText, QStringLiteral("kN.m"));
  EXPECT_FALSE(analog.UnitAutomatic);
  ExpectFont(analog.UnitFont, "Arial", 7, 0, true, false, false, false);
  const ScreenObject& linear = *list[11];
  ASSERT_TRUE(linear.Gauge);
  EXPECT_EQ(linear.Gauge->min, -10.0f);
  EXPECT_EQ(linear.Gauge->max, 35000.0f);
  EXPECT_EQ(linear.Gauge->GuageLabelColor, 4);
  EXPECT_EQ(linear.Gauge->orientation, 1);
  const ScreenObject& tank = *list[12];
  EXPECT_EQ(tank.BorderColor, 8421504);
  EXPECT_EQ(tank.TankStyle, 2);
  ASSERT_TRUE(tank.Gauge);
  EXPECT_EQ(tank.Gauge->max, 120.0f);

  // Graph scroll and its tracks.
  EXPECT_EQ(list[13]->HeaderTop, 90);
  EXPECT_EQ(list[13]->color, 15790320);
  const ScreenObject& time = *list[14];
  // The base is kept as one letter: 'T' for this time track and 'D' for the depth track below.
  EXPECT_EQ(time.base, 'T');
  EXPECT_EQ(time.scale, 10.0f);
  EXPECT_EQ(time.HintStyle, 2);
  EXPECT_EQ(time.HintBackColor, 16777215);
  EXPECT_EQ(time.verticalLines, 4);
  EXPECT_EQ(time.MinorGridcolor, 12632256);
  EXPECT_EQ(time.CurveSpace, 30);
  EXPECT_EQ(time.color, 16777215);
  EXPECT_EQ(time.Gridcolor, 8421504);
  EXPECT_EQ(time.headerColor, 15790320);
  EXPECT_TRUE(time.showComments);
  ExpectFont(time.Basefont, "Arial", 8, 0, false, false, false, false);
  ExpectFont(time.Commentfont, "Arial", 8, 128, true, false, false, false);
  ExpectFont(time.secBasetfont, "Arial", 7, 0, false, false, false, false);
  ExpectFont(time.CurveTextfont, "Tahoma", 10, 0, true, false, false, false);
  ExpectFont(time.Headerfont, "Arial", 9, 0, true, false, false, false);
  // Stops the test if a curve was lost, because the references below index into the vector.
  ASSERT_EQ(time.Curves.size(), 2u);
  const CurveObj& hk = time.Curves[0];
  EXPECT_EQ(hk.id, 1);
  EXPECT_EQ(hk.standardvalue, QStringLiteral("HKLA"));
  // The reader keeps the record but counts the text "Error" as no value, the same rule that the
  // free function HasStandardValue applies.
  EXPECT_FALSE(hk.HasDepthStandardValue()); // written as "Error"
  EXPECT_EQ(hk.max, 500.0f);
  EXPECT_EQ(hk.Color, 255);
  EXPECT_EQ(hk.LineThickness, 2);
  EXPECT_EQ(hk.CurveTitle, QStringLiteral("Hook Load"));
  EXPECT_EQ(hk.Unit, QStringLiteral("kN"));
  EXPECT_TRUE(hk.AutomaticUnit);
  EXPECT_TRUE(hk.ApplyPrecision);
  EXPECT_EQ(hk.Precision, 1);
  const CurveObj& wob = time.Curves[1];
  EXPECT_EQ(wob.id, 2);
  EXPECT_EQ(wob.Curve_Style, 1); // 257 keeps its low byte
  EXPECT_EQ(wob.Hashering_Style, 5);
  EXPECT_EQ(wob.Hashering_Color, 65280);
  EXPECT_EQ(wob.CurveTitle, QStringLiteral("WOB & more"));
  // The second curve sets every flag, while the first leaves AutomaticUnit on and this one off, so
  // a flag stuck at its start value would show up in one of the two.
  EXPECT_TRUE(wob.HideCurve && wob.IsReversed && wob.IsHistogram && wob.HideValues && wob.HideQuarterValues);
  EXPECT_FALSE(wob.AutomaticUnit);
  EXPECT_EQ((std::vector<int>{wob.CurveType, wob.XHistogramInterval, wob.YHistogramInterval, wob.TextDistance}),
            (std::vector<int>{1, 5, 6, 7}));

  const ScreenObject& depth = *list[15];
  EXPECT_EQ(depth.base, 'D');
  EXPECT_EQ(depth.standardvalue, QStringLiteral("DEPHEMEAS"));
  EXPECT_EQ(depth.scale, 0.1f);
  EXPECT_TRUE(depth.logarithmic);
  ASSERT_EQ(depth.Curves.size(), 1u);
  EXPECT_EQ(depth.Curves[0].Depthstandardvalue, QStringLiteral("DEPHEMEAS"));
  // Both limits are near the ends of what users plot and come in exponent form; each lies well
  // within the range of a float, so nothing is clamped.
  EXPECT_EQ(depth.Curves[0].min, 1e-5f);
  EXPECT_EQ(depth.Curves[0].max, 1e20f);

  const ScreenObject& lith = *list[16];
  EXPECT_EQ(lith.scale, 0.1f);
  EXPECT_EQ(lith.lithologyType, 'I');
  EXPECT_EQ(lith.hintBackcolor, 14745599);
  EXPECT_EQ(lith.standardvalue, QStringLiteral("DEPHEMEAS"));
  EXPECT_EQ(lith.HintStyle, 0); // track presets are not a column's
  EXPECT_FALSE(lith.CurveTextfont);
  ExpectFont(lith.Hintfont, "Verdana", 9, 255, true, false, false, false);

  // Data tables: columns in order, graph-only curve fields at their start.
  const ScreenObject& timeTable = *list[17];
  EXPECT_EQ(timeTable.Tabletype, 0);
  EXPECT_EQ(timeTable.TimeInterval, 60);
  EXPECT_TRUE(timeTable.IgnoreNullValues);
  ASSERT_EQ(timeTable.Curves.size(), 3u);
  EXPECT_EQ(timeTable.Curves[0].CurveTitle, QStringLiteral("Hook Load"));
  // A column without a standard value still takes its place; dropping it would shift the third
  // column's title and precision onto the wrong slot.
  EXPECT_FALSE(timeTable.Curves[1].HasStandardValue());
  EXPECT_EQ(timeTable.Curves[2].id, 3);
  EXPECT_EQ(timeTable.Curves[2].Precision, 2);
  // Table columns are stored in the same type as graph curves, so fields only a graph needs keep
  // their start values. Those are not all zero: Hashering_Style starts at 2 and Hashering_Color at
  // 16711680.
  for (const CurveObj& c : timeTable.Curves) {
    EXPECT_EQ(c.min, 0.0f);
    EXPECT_EQ(c.Color, 0);
    EXPECT_EQ(c.Hashering_Style, 2);
    EXPECT_EQ(c.Hashering_Color, 16711680);
  }
  const ScreenObject& depthTable = *list[18];
  // Tabletype 0 is the time table above with its TimeInterval; 1 is the depth table, which uses
  // DepthInterval and names a depth index.
  EXPECT_EQ(depthTable.Tabletype, 1);
  EXPECT_EQ(depthTable.standardvalue, QStringLiteral("DEPHEMEAS"));
  EXPECT_EQ(depthTable.DepthInterval, 0.5f);
  ASSERT_EQ(depthTable.Curves.size(), 1u);

  // Messages box: time column and message fonts.
  const ScreenObject& box = *list[19];
  EXPECT_EQ(box.TimeColWidth, 120);
  EXPECT_EQ(box.Gridcolor, 12632256);
  EXPECT_EQ(box.Msg1Color, 255);
  EXPECT_EQ(box.Msg2Color, 16711680);
  ExpectFont(box.font, "Arial", 8, 0, true, false, false, false);
  // The box keeps its second font in CurveTextfont, a field that a track uses for its curves'
  // texts.
  ExpectFont(box.CurveTextfont, "Tahoma", 9, 128, false, true, false, false);
  EXPECT_EQ(ErrorLogBlocks(), 0);
}

TEST_F(ScreenReaderTest, CarriageReturnLineFeedFilesReadAsLineFeedOnes) {
  // The editor ends its lines in CR LF; files written with LF alone stay readable.
  const ScreenObjectList lf = ReadOk(Fixture("every_type.xml"));
  QByteArray text = testenv::ReadTextFile(Fixture("every_type.xml")).toUtf8();
  // The fixture must be free of carriage returns, or the replacement below would turn an existing
  // CR LF into CR CR LF and test something else.
  ASSERT_FALSE(text.contains('\r'));
  text.replace("\n", "\r\n");
  const QString path = TempPath("crlf.xml");
  ASSERT_TRUE(testenv::WriteTextFile(path, text));
  const ScreenObjectList crlf = ReadOk(path);
  // Sizes are asserted before the loops, which index both lists with the same counter.
  ASSERT_EQ(lf.size(), crlf.size());
  for (size_t i = 0; i < lf.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lf[i]->id, crlf[i]->id);
    EXPECT_EQ(lf[i]->type, crlf[i]->type);
    EXPECT_EQ(lf[i]->Name, crlf[i]->Name);
    // XML turns CR LF into a single LF while parsing, so texts that span lines must come out
    // identical and carry no stray carriage return.
    EXPECT_EQ(lf[i]->text, crlf[i]->text);
    EXPECT_EQ(QRect(lf[i]->left, lf[i]->top, lf[i]->width, lf[i]->height),
              QRect(crlf[i]->left, crlf[i]->top, crlf[i]->width, crlf[i]->height));
    ASSERT_EQ(lf[i]->Curves.size(), crlf[i]->Curves.size());
    for (size_t c = 0; c < lf[i]->Curves.size(); ++c)
      EXPECT_EQ(lf[i]->Curves[c].CurveTitle, crlf[i]->Curves[c].CurveTitle);
  }
}

TEST_F(ScreenReaderTest, EdgeRulesOfTheWalk) {
  const ScreenObjectList list = ReadOk(Fixture("edge_rules.xml"));
  ASSERT_EQ(list.size(), 11u);
  // From here on index and id differ: list[1] is object 3, list[5] the first object 7 and list[8]
  // the second, list[10] the graph with id 30. The flat list follows reading order and accepts
  // repeated ids.
  EXPECT_EQ((std::vector<int>{list[1]->id, list[2]->id, list[3]->id, list[4]->id, list[5]->id, list[6]->id,
                              list[7]->id, list[8]->id, list[9]->id, list[10]->id}),
            (std::vector<int>{3, 5, 12, 20, 7, 8, 9, 7, 50, 30}));
  const ScreenObject& screen = *list[0];
  EXPECT_EQ(screen.width, 800);                      // "Width" is another element
  EXPECT_TRUE(screen.HistoryScreen);                 // set from inside an object
  // Both objects with id 7 hang under the screen as separate records. Object 20 is in the flat
  // list but is no child of the screen.
  EXPECT_EQ(Ids(screen.Children), (std::vector<int>{3, 12, 7, 7})); // not the wrapped one
  EXPECT_EQ(list[1]->Name.size(), 250);
  EXPECT_EQ(Ids(list[1]->Children), (std::vector<int>{5}));
  // The frame's color follows its nested object, so it lands there.
  EXPECT_EQ(list[1]->color, 0);
  EXPECT_EQ(list[2]->color, 255);
  EXPECT_EQ(list[3]->ValueText, QStringLiteral("1234567890123456789"));
  // Of two records with id 7 the first is the parent, also of the second's child.
  EXPECT_EQ(Ids(list[5]->Children), (std::vector<int>{8, 9, 50}));
  EXPECT_TRUE(list[8]->Children.empty());

  const ScreenObject& graph = *list[6];
  EXPECT_EQ(graph.base, 'D'); // "time" is not "Time"
  ExpectFont(graph.CurveTextfont, "Tahoma", 10, 0, true, false, false, false);
  ASSERT_EQ(graph.Curves.size(), 2u);
  // Each curve carries its own depth index, and the two differ, so a value shared by the whole
  // track would be caught.
  EXPECT_EQ(graph.Curves[0].Depthstandardvalue, QStringLiteral("DEPHEMEAS"));
  EXPECT_EQ(graph.Curves[0].Curve_Style, 1);
  EXPECT_EQ(graph.Curves[1].Depthstandardvalue, QStringLiteral("DEPBTMEAS"));
  EXPECT_EQ(list[7]->lithologyType, 'C');
  // A graph whose holder's id names no record is in the flat list only.
  for (const auto& r : list)
    for (const ScreenObject* c : r->Children)
      EXPECT_NE(c, list[10].get());
  // It was read as an ordinary time graph; only the link to a parent is absent. The loop above
  // compares pointers rather than ids, because ids can repeat and would not identify the record.
  EXPECT_EQ(list[10]->type, OT::TimeGraph);
}

TEST_F(ScreenReaderTest, MissingBlocksGetDefaultSubRecords) {
  const ScreenObjectList list = ReadOk(Fixture("missing_blocks.xml"));
  ASSERT_EQ(list.size(), 10u);
  // 0 and below mean "as large as the window".
  EXPECT_EQ(list[0]->width, 0);
  EXPECT_EQ(list[0]->height, 0);
  // A design width of 0 gives factor 1 instead of a division by zero; otherwise the factor is
  // window over design, here 1200 / 600 = 2.
  EXPECT_EQ(ScreenScale(1200, list[0]->width), 1.0);
  EXPECT_EQ(ScreenScale(1200, 600), 2.0);

  const ScreenObject& vb = *list[1];
  EXPECT_FALSE(vb.HasStandardValue()); // "Error"
  EXPECT_EQ(vb.TitleText, QStringLiteral("Only a title"));
  // The loop takes pointers to the optionals to avoid copying them. Each must hold a value
  // although the file has no such block: Arial 8 in colour 0 with no styles, and an all-zero rect
  // for the parts.
  for (const auto* f : {&vb.TitleFont, &vb.ValueFont, &vb.UnitFont})
    ExpectFont(*f, "Arial", 8, 0, false, false, false, false);
  for (const auto* r : {&vb.TitleRect, &vb.ValueRect, &vb.UnitRect})
    ExpectRect(*r, 0, 0, 0, 0);

  const ScreenObject& gauge = *list[2];
  EXPECT_FALSE(gauge.HasStandardValue()); // empty
  ASSERT_TRUE(gauge.Gauge);
  EXPECT_EQ(gauge.Gauge->min, 0.0f);
  EXPECT_EQ(gauge.Gauge->max, 100.0f);
  EXPECT_EQ(gauge.Gauge->scaleColor, 255);
  // The gauge's two fonts need only exist here; their default contents are checked on the value
  // box.
  EXPECT_TRUE(gauge.font && gauge.UnitFont);

  const ScreenObject& graph = *list[4];
  // A track without any of its five font blocks still gets all five, while its curve list stays
  // empty rather than receiving a made-up curve.
  for (const auto* f : {&graph.Basefont, &graph.Commentfont, &graph.secBasetfont, &graph.CurveTextfont,
                        &graph.Headerfont})
    ExpectFont(*f, "Arial", 8, 0, false, false, false, false);
  EXPECT_TRUE(graph.Curves.empty());
  EXPECT_TRUE(list[5]->Hintfont);
  EXPECT_TRUE(list[6]->font && list[6]->CurveTextfont);
  EXPECT_TRUE(list[7]->Gauge);
  EXPECT_TRUE(list[8]->TitleFont && list[8]->TitleRect);
  // A font field before the block's Name starts the font.
  ASSERT_TRUE(list[9]->font);
  EXPECT_EQ(list[9]->font->size, 14);
}

TEST_F(ScreenReaderTest, BrokenFilesFailOnceAndKeepWhatWasRead) {
  struct Case {
    const char* file;
    // Records still in the list after the failure. The file that is not well-formed leaves none,
    // not even the screen; a bad or absent id found on the way leaves the screen and the object
    // before it.
    size_t records;
    // Document-level trouble, a missing file included, is EXMLDocError; ids that cannot be
    // converted are EConvertError.
    const char* errorClass;
  } cases[] = {
      {"broken_not_wellformed.xml", 0, "EXMLDocError"},
      {"broken_wrong_root.xml", 0, "EXMLDocError"},
      {"broken_object_no_id.xml", 2, "EConvertError"},
      {"broken_bad_parent_id.xml", 2, "EConvertError"},
      {"no_such_file.xml", 0, "EXMLDocError"},
  };
  int blocks = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ScreenObjectList list;
    try {
      // First of two reads per case: straight into the reader, to see the error class and the
      // records kept.
      HelperAppManager::ReadScreenXml(Fixture(c.file), list);
      ADD_FAILURE() << "read succeeded";
    } catch (const HelperAppManager::ScreenReadError& e) {
      EXPECT_EQ(e.errorClass(), c.errorClass) << e.what();
    }
    EXPECT_EQ(list.size(), c.records);
    // The second read gets an empty list, as the first one left its records in it.
    list.clear();
    EXPECT_FALSE(ReadAsTheWindowDoes(Fixture(c.file), list));
    // Two failed reads have happened for this case but the count goes up by one, for the window's
    // entry alone.
    EXPECT_EQ(ErrorLogBlocks(), ++blocks); // the reader itself logs nothing
  }
  ScreenObjectList list;
  EXPECT_THROW(HelperAppManager::ReadScreenXml(Fixture("broken_object_no_id.xml"), list),
               HelperAppManager::ScreenReadError);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1]->Name, QStringLiteral("First"));
  // Links are made while reading and not in a final pass, so the partly read tree is already
  // connected when the error comes.
  EXPECT_EQ(Ids(list[0]->Children), (std::vector<int>{1}));
}

TEST_F(ScreenReaderTest, StructuralFaultsInTheTextFail) {
  struct Case {
    const char* what;
    const char* xml;
    // Records left behind, the screen included. The misplaced graph leaves 2, screen and object 1.
    // The curve case leaves 3, because object 2 was started before the stray min found no open
    // curve. The encoding case leaves 0, since nothing can be read.
    size_t records;
  } cases[] = {
      {"screen without screenName", "<screen><width>1</width></screen>", 0},
      {"graph directly under a top-level object",
       "<screen screenName='s'><object id='1'><type>PerformanceGraph</type><graph id='2'/></object></screen>", 2},
      {"curve leaf after a nested object",
       "<screen screenName='s'><object id='1'><type>TimeGraph</type><curves><curve id='1'>"
       "<object id='2'/><min>3</min></curve></curves></object></screen>",
       3},
      {"curve without id", "<screen screenName='s'><object id='1'><curve/></object></screen>", 2},
      {"screen inside the screen", "<screen screenName='s'><screen screenName='t'/></screen>", 1},
      {"unknown declared encoding", "<?xml version='1.0' encoding='x-no-such'?><screen screenName='s'/>", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenObjectList list;
    EXPECT_THROW(HelperAppManager::ReadScreenXmlBytes(QByteArray(c.xml), list),
                 HelperAppManager::ScreenReadError);
    // The list is passed by reference and filled as the read goes, so its contents remain readable
    // after the exception.
    EXPECT_EQ(list.size(), c.records);
  }
}

// A flat file of more objects than any window can hold: the first 20,000
// are read, with one log entry and one box that names the limit.
TEST_F(ScreenReaderTest, ObjectsPastTheLimitAreLeftOutOnce) {
  // This fixture has no prompter of its own; without one installed here the box naming the limit
  // could not be counted.
  platform::ScriptedPrompter prompter;
  platform::ScopedPrompter scoped{&prompter};
  // One count exactly at the limit and one above it. Both must give the same list, and only the
  // second may log and show a box.
  for (const int n : {20000, 30000}) {
    SCOPED_TRACE(n);
    // The prompter serves both rounds, so its texts are cleared; the log is not cleared, which is
    // why it is measured as a difference.
    prompter.Clear();
    const int logged = ErrorLogBlocks();
    ScreenObjectList list;
    ASSERT_NO_THROW(HelperAppManager::ReadScreenXmlBytes(testenv::FlatScreenFile(n), list));
    // The screen record does not count toward the limit: 20,000 objects plus the screen make
    // 20,001.
    ASSERT_EQ(list.size(), 20001u);
    // The last record kept is number 20000 in file order, so the surplus is dropped from the end
    // and nothing is skipped before it.
    EXPECT_EQ(list.back()->id, 20000);
    EXPECT_EQ(list.back()->Name, QStringLiteral("Label20000"));
    EXPECT_EQ(list.front()->Children.size(), 20000u);
    EXPECT_EQ(ErrorLogBlocks() - logged, n > 20000 ? 1 : 0);
    ASSERT_EQ(prompter.MessageTexts().size(), n > 20000 ? 1 : 0);
    if (n > 20000) {
      EXPECT_TRUE(prompter.MessageTexts()[0].contains("20,000")) << prompter.MessageTexts()[0].toStdString();
      EXPECT_TRUE(ErrorLogText().contains("20,000"));
    }
  }
}

// Crafted nesting ends the read with one log entry and the records read
// before it; a file nested right up to the limit still reads.
TEST_F(ScreenReaderTest, DeepNestingEndsTheReadNotTheProgram) {
  // About 350 KB nesting 50,000 levels below a first object.
  QByteArray deep = "<screen screenName='s'><object id='1'><Name>kept</Name></object>";
  for (int i = 0; i < 50000; ++i)
    deep += "<a>";
  // Sits below all 50,000 levels. Were it read, the list would have three records instead of the
  // two expected below.
  deep += "<object id='2'/>";
  for (int i = 0; i < 50000; ++i)
    deep += "</a>";
  deep += "</screen>";
  ScreenObjectList list;
  try {
    HelperAppManager::ReadScreenXmlBytes(deep, list);
    ADD_FAILURE() << "read succeeded";
  } catch (const HelperAppManager::ScreenReadError& e) {
    EXPECT_EQ(e.errorClass(), "EXMLDocError");
    // Reports the failure just as the window does, because the bytes have no path to give to
    // ReadAsTheWindowDoes. The count of 1 further down then shows that the reader logged nothing
    // itself.
    ErrorLog("TMDIForm", "GetScreenObjects", e.what(), e.errorClass().c_str());
  }
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1]->Name, QStringLiteral("kept"));
  EXPECT_EQ(ErrorLogBlocks(), 1);

  // Frames in frames: the innermost of n frames sits at level n + 1 and its
  // type leaf at n + 2; level 256 is the deepest read.
  for (const int frames : {254, 255}) {
    SCOPED_TRACE(frames);
    // The screen is level 1 and frame i is level i + 1. With 254 frames the last type leaf is at
    // 256 and is read; with 255 it is at 257 and ends the read.
    QByteArray text = "<screen screenName='s'>";
    // Each frame's type comes before the next frame opens, so it is stored while that frame is the
    // current record.
    for (int i = 1; i <= frames; ++i)
      text += "<object id='" + QByteArray::number(i) + "'><type>Frame</type>";
    for (int i = 0; i < frames; ++i)
      text += "</object>";
    text += "</screen>";
    ScreenObjectList nested;
    bool ok = true;
    try {
      HelperAppManager::ReadScreenXmlBytes(text, nested);
    } catch (const HelperAppManager::ScreenReadError&) {
      ok = false;
    }
    EXPECT_EQ(ok, frames == 254);
    // The same formula holds for both counts: the 255th frame is itself at level 256 and still
    // gets its record, and only its type leaf goes too deep.
    ASSERT_EQ(nested.size(), static_cast<size_t>(frames) + 1);
    // Every frame must have just the next one as child, also in the read that failed. The loop
    // stops before the innermost, which has no child.
    for (size_t i = 1; i + 1 < nested.size(); ++i)
      ASSERT_EQ(Ids(nested[i]->Children), (std::vector<int>{nested[i + 1]->id})) << i;
  }
}

// Texts are decoded once by one rule: bytes that are not UTF-8 become
// U+FFFD; a carriage return written as a reference stays one.
TEST_F(ScreenReaderTest, TextsAreDecodedOnceAndKeepCarriageReturns) {
  // The literals are split after the hex escapes because such an escape swallows all hex digits
  // that follow: without the split, \xFF and b would be taken as one number, and so would \xC3 and
  // cd.
  const ScreenObjectList list = ReadText(
      "<screen screenName='a\xFF" "b'><object id='1'><type>Label</type>"
      "<Name>ab\xC3" "cd\xE2\x82</Name><text>one&#13;\ntwo</text></object></screen>");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]->Name, QString::fromUtf8("a\uFFFDb"));
  // C3 lacks its second byte and gives one U+FFFD. E2 82 is the start of a three-byte character
  // cut off by the tag and gives two, one for each byte.
  EXPECT_EQ(list[1]->Name, QString::fromUtf8("ab\uFFFDcd\uFFFD\uFFFD"));
  // Line ends are normalised before references are resolved, so the carriage return from &#13;
  // survives in front of the plain line feed.
  EXPECT_EQ(list[1]->text, QStringLiteral("one\r\ntwo"));
}

// The smallest readable file: no XML declaration and no objects. The screen still gets a full
// record of its own, with id 0.
TEST_F(ScreenReaderTest, MinimalScreenAndPlainFileWithoutDeclaration) {
  const ScreenObjectList list =
      ReadText("<screen screenName=\"Main\"><width>1024</width><height>768</height></screen>");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]->type, OT::Screen);
  EXPECT_EQ(list[0]->Name, QStringLiteral("Main"));
  EXPECT_EQ(list[0]->width, 1024);
  EXPECT_EQ(list[0]->height, 768);
  EXPECT_EQ(list[0]->id, 0);
  EXPECT_FALSE(list[0]->LoadFlag);
  EXPECT_TRUE(list[0]->Children.empty());
}

// Numbers are read from the front: leading blanks are skipped and reading stops at the first
// character that does not fit. So " 12px" gives 12, "  -1.5e2xyz" gives -1.5 * 100 = -150, "2e"
// drops the unfinished exponent, and "0x10" and "0,5" stop after the 0. Text without a leading
// number, "nan" included, gives 0 and no error. Too large an integer ends at the largest int, too
// large a float at infinity.
TEST_F(ScreenReaderTest, LeafConversions) {
  // One graph; each case sets one leaf of it.
  struct Case {
    const char* leaf;
    const char* text;
    std::function<void(const ScreenObject&)> check;
  } cases[] = {
      {"width", " 12px", [](const ScreenObject& r) { EXPECT_EQ(r.width, 12); }},
      {"width", "-7", [](const ScreenObject& r) { EXPECT_EQ(r.width, -7); }},
      {"width", "abc", [](const ScreenObject& r) { EXPECT_EQ(r.width, 0); }},
      {"width", "99999999999", [](const ScreenObject& r) { EXPECT_EQ(r.width, std::numeric_limits<int>::max()); }},
      {"scale", "  -1.5e2xyz", [](const ScreenObject& r) { EXPECT_EQ(r.scale, -150.0f); }},
      {"scale", ".5", [](const ScreenObject& r) { EXPECT_EQ(r.scale, 0.5f); }},
      {"scale", "3.", [](const ScreenObject& r) { EXPECT_EQ(r.scale, 3.0f); }},
      {"scale", "2e", [](const ScreenObject& r) { EXPECT_EQ(r.scale, 2.0f); }},
      {"scale", "0x10", [](const ScreenObject& r) { EXPECT_EQ(r.scale, 0.0f); }},
      {"scale", "nan", [](const ScreenObject& r) { EXPECT_EQ(r.scale, 0.0f); }},
      {"scale", "0,5", [](const ScreenObject& r) { EXPECT_EQ(r.scale, 0.0f); }},
      {"scale", "1E-05", [](const ScreenObject& r) { EXPECT_EQ(r.scale, 1e-5f); }},
      {"scale", "1e999", [](const ScreenObject& r) { EXPECT_TRUE(std::isinf(r.scale)); }},
      {"logarithmic", "true", [](const ScreenObject& r) { EXPECT_TRUE(r.logarithmic); }},
      {"logarithmic", "True", [](const ScreenObject& r) { EXPECT_FALSE(r.logarithmic); }},
      {"Name", "   ", [](const ScreenObject& r) { EXPECT_EQ(r.Name, QStringLiteral("   ")); }},
      {"Name", "<![CDATA[a<b]]>", [](const ScreenObject& r) { EXPECT_EQ(r.Name, QStringLiteral("a<b")); }},
      {"type", "timegraph", [](const ScreenObject& r) { EXPECT_EQ(r.type, OT::Screen); }},
  };
  // The other leaves are literal: only lower-case "true" is true, a name of blanks keeps its
  // blanks, CDATA is taken as text, and a type in the wrong case is not recognised.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.leaf) + "=" + c.text);
    // The graph has to stand inside graphes; directly under the object it would be a structural
    // fault and end the read.
    const std::string xml = std::string("<screen screenName='s'><object id='1'><graphes><graph id='2'><") +
                            c.leaf + ">" + c.text + "</" + c.leaf + "></graph></graphes></object></screen>";
    ScreenObjectList list;
    ASSERT_NO_THROW(HelperAppManager::ReadScreenXmlBytes(QByteArray::fromStdString(xml), list));
    // Screen, object 1 and graph 2, so the leaf under test is in list[2].
    ASSERT_EQ(list.size(), 3u);
    c.check(*list[2]);
  }
}

TEST_F(ScreenReaderTest, TypeTextsAndStandardValues) {
  // Matching is exact in case and blanks. Whatever fits no name gets 14: "ValueBox" without its
  // blank, "frame" in lower case, the empty text and " Label" with a blank in front. "Lithology
  // Header" and "Value Box" are the two names that contain a blank.
  const std::pair<const char*, int> types[] = {
      {"Frame", 1},      {"Lithology Header", 2}, {"Picture", 3},     {"Value Box", 4},
      {"TextBox", 5},    {"Label", 6},            {"AnalogGauge", 7}, {"LinearGauge", 8},
      {"Tank", 9},       {"TimeGraph", 10},       {"DepthGraph", 11}, {"Lithology", 12},
      {"PerformanceGraph", 13}, {"DataTable", 15}, {"CommentBox", 16}, {"ValueBox", 14},
      {"frame", 14},     {"", 14},                {" Label", 14}};
  for (const auto& [text, code] : types)
    EXPECT_EQ(HelperAppManager::GetObjectTypeCode(QString::fromUtf8(text)), code) << text;

  EXPECT_TRUE(HasStandardValue(QStringLiteral("HKLA")));
  EXPECT_FALSE(HasStandardValue(QStringLiteral("Error")));
  EXPECT_FALSE(HasStandardValue(QString()));
  EXPECT_TRUE(HasStandardValue(QStringLiteral("error"))); // only the writer's exact text
}

TEST_F(ScreenReaderTest, DeclaredEncodingsReadTheSame) {
  const ScreenObjectList utf8 = ReadOk(Fixture("latin1_utf8_twin.xml"));
  const ScreenObjectList latin1 = ReadOk(Fixture("latin1.xml"));
  // The same text as UTF-16 with a byte order mark.
  QByteArray utf16Bytes;
  {
    QString text = testenv::ReadTextFile(Fixture("latin1_utf8_twin.xml"));
    // The declaration has to agree with the new bytes, or the reader would be told UTF-8 while it
    // is given UTF-16.
    text.replace(QStringLiteral("UTF-8"), QStringLiteral("UTF-16"));
    // The byte order mark tells the parser which of the two byte orders follows; little-endian is
    // written here whatever the machine.
    QStringEncoder enc(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    utf16Bytes = enc.encode(text);
  }
  ScreenObjectList utf16;
  ASSERT_NO_THROW(HelperAppManager::ReadScreenXmlBytes(utf16Bytes, utf16));
  // The cast gives both pointers the same const type, without which the braced list has no common
  // element type to loop over.
  for (const ScreenObjectList* other : {&latin1, const_cast<const ScreenObjectList*>(&utf16)}) {
    ASSERT_EQ(utf8.size(), 2u);
    ASSERT_EQ(other->size(), 2u);
    // Compared with written-out texts as well as with the UTF-8 twin, so that a mistake common to
    // all three readings cannot pass.
    EXPECT_EQ((*other)[0]->Name, QStringLiteral("Bohrstelle Süd - Übersicht"));
    EXPECT_EQ((*other)[1]->Name, QStringLiteral("Température °C"));
    EXPECT_EQ((*other)[1]->text, QStringLiteral("Débit µ¼ ÿ"));
    EXPECT_EQ((*other)[1]->Name, utf8[1]->Name);
    EXPECT_EQ((*other)[1]->text, utf8[1]->text);
    EXPECT_EQ((*other)[1]->width, 120);
  }
}

TEST_F(ScreenReaderTest, NumbersIgnoreACommaDecimalLocale) {
  // Copied into a string, because the pointer from setlocale refers to storage that the next
  // setlocale call may overwrite.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  const QLocale savedQt;
  // Both locales are switched, since C functions and Qt each have their own. Where the system
  // lacks de_DE.UTF-8 this call returns null and changes nothing, while the Qt default below is
  // set in any case.
  std::setlocale(LC_ALL, "de_DE.UTF-8");
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  const ScreenObjectList list = ReadOk(Fixture("every_type.xml"));
  // Restored before the first ASSERT: a failing one returns at once and would leave the German
  // locale to the tests that follow. ReadOk catches read errors, so a failed read gets here too.
  std::setlocale(LC_ALL, saved.c_str());
  QLocale::setDefault(savedQt);
  ASSERT_EQ(list.size(), 20u);
  EXPECT_EQ(list[10]->Gauge->max, 0.1f); // 0.100000001490116119
  EXPECT_EQ(list[15]->scale, 0.1f);
  EXPECT_EQ(list[16]->scale, 0.1f);     // 0.100000001490116
  EXPECT_EQ(list[18]->DepthInterval, 0.5f);
  EXPECT_EQ(list[15]->Curves[0].min, 1e-5f);
}

TEST_F(ScreenReaderTest, ScreenPicturesDecodeOnlyWhenPlausible) {
  const ScreenObjectList list = ReadOk(Fixture("every_type.xml"));
  ASSERT_EQ(list.size(), 20u);
  const QString png = list[5]->ObjectBackground;
  // 13 bytes once decoded, and the cases below claim exactly 13, so the size is plausible and only
  // the content can make them fail.
  const QString notAPicture = QString::fromLatin1(QByteArray("not a picture").toBase64());
  const struct {
    const char* what;
    QString base64;
    const char* exten;
    // Must be from 1 up to the number of decoded bytes. For the 69-byte picture 69 and 60 pass,
    // while 70, 0 and -5 are refused; a huge claim is turned down in the same way.
    int32_t picSize;
    bool decodes;
  } cases[] = {
      {"its own extension, in capitals", png, ".PNG", 69, true},
      {"a size below the bytes'", png, ".png", 60, true},
      // The extension is a hint: the bytes say what they are.
      {"the wrong extension", png, ".bmp", 69, true},
      {"an extension of no picture", png, ".exe", 69, true},
      {"a path for an extension", png, "/../../x.png", 69, true},
      {"no extension", png, "", 69, true},
      {"no size", png, ".png", 0, false},
      {"a negative size", png, ".png", -5, false},
      {"a size one past the bytes", png, ".png", 70, false},
      {"a huge size", png, ".png", 1 << 30, false},
      {"no text", QString(), ".png", 69, false},
      {"text that is no picture", notAPicture, ".png", 13, false},
      {"text that is no picture, no extension", notAPicture, ".exe", 13, false},
      {"text that is not Base64", QStringLiteral("not base64 at all"), ".png", 12, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QImage image = DecodeScreenPicture(c.base64, QString::fromLatin1(c.exten), c.picSize);
    // A refusal is a null image, not an exception, so a screen with a bad picture can still be
    // shown.
    EXPECT_EQ(!image.isNull(), c.decodes);
  }
}

TEST_F(ScreenReaderTest, SampleScreensReadWithoutErrors) {
  // Their standard values are those the installation rows define, each from
  // the table of its role: what follows the depth (a depth track, a
  // lithology column, a depth table, a depth track's curve index) names a
  // depth index; what is shown names an ordinary standard value.
  const QString rows = testenv::ReadTextFile(testenv::SourceDir() + QStringLiteral("/data/db/install.sql"));
  auto tableRows = [&](const char* table) {
    std::set<QString> values;
    // The blank at the end keeps a table whose name merely starts with this one from matching, and
    // the words in front keep StandardValues from being found inside DepthStandardValues.
    const QString head = QStringLiteral("INSERT INTO %1 ").arg(QLatin1String(table));
    const qsizetype from = rows.indexOf(head);
    EXPECT_GE(from, 0) << table;
    // The search starts after the head just found, or it would find that same statement again. A
    // table's rows thus run to the next INSERT INTO.
    const qsizetype to = rows.indexOf(QStringLiteral("INSERT INTO"), from + head.size());
    // Matches the start of a row, a number, a quoted name in capitals and digits, and the quote
    // opening the next column, and captures the name. Static, so that it is compiled once for both
    // tables.
    static const QRegularExpression row(QStringLiteral("\\(\\d+, '([A-Z0-9]+)', '"));
    // A negative end means this is the last statement in the script; mid() with -1 then takes the
    // rest of the text.
    for (auto it = row.globalMatch(rows.mid(from, to < 0 ? -1 : to - from)); it.hasNext();)
      values.insert(it.next().captured(1));
    return values;
  };
  const std::set<QString> standard = tableRows("StandardValues");
  const std::set<QString> depth = tableRows("DepthStandardValues");
  // Makes sure both tables were really parsed before the screens are measured against them;
  // otherwise every name would be reported as unknown.
  ASSERT_TRUE(standard.count(QStringLiteral("HKLA")) && standard.count(QStringLiteral("ROPA")));
  ASSERT_TRUE(depth.count(QStringLiteral("DEPHEMEAS")) && depth.count(QStringLiteral("LAGDEPTH")));
  auto expectIn = [](const std::set<QString>& table, const QString& sv) {
    // Records without a value, such as the screen itself, pass here; where one is required, the
    // caller checks that separately.
    if (HasStandardValue(sv)) {
      EXPECT_TRUE(table.count(sv)) << sv.toStdString();
    }
  };
  for (const char* name : {"DrillingOverview.xml", "DepthScreen.xml"}) {
    SCOPED_TRACE(name);
    ScreenObjectList list;
    ASSERT_TRUE(ReadAsTheWindowDoes(testenv::SourceDir() + QStringLiteral("/data/Screens/") +
                                        QLatin1String(name),
                                    list));
    ASSERT_GT(list.size(), 1u);
    // Gathers the types met, for the comparison at the end of the round that notices a sample
    // losing one of its kinds.
    std::set<int> kinds;
    for (const auto& r : list) {
      kinds.insert(r->type);
      if (r->type == OT::TimeGraph || r->type == OT::DepthGraph) {
        EXPECT_FALSE(r->Curves.empty());
      }
      // A data table counts as following the depth only when its Tabletype is not 0, as 0 marks
      // the time table.
      const bool followsDepth = r->type == OT::DepthGraph || r->type == OT::Lithology ||
                                (r->type == OT::DataTable && r->Tabletype != 0);
      if (followsDepth) {
        EXPECT_TRUE(r->HasStandardValue()) << r->id;
      }
      // The role decides the table: a depth index on a plain value box, or an ordinary value on a
      // depth track, is reported even though the name exists in the other table.
      expectIn(followsDepth ? depth : standard, r->standardvalue);
      for (const CurveObj& c : r->Curves) {
        EXPECT_TRUE(c.HasStandardValue());
        expectIn(standard, c.standardvalue);
        // A depth track's curve must name its depth index. Curves elsewhere may leave it out, but
        // one that is given still has to exist, which the check after this covers.
        if (r->type == OT::DepthGraph) {
          EXPECT_TRUE(c.HasDepthStandardValue()) << r->id;
        }
        expectIn(depth, c.Depthstandardvalue);
      }
    }
    // The two samples complement each other: DepthGraph and LithologyHeader appear only in the
    // second, and together they contain all 15 named object types as well as the screen. The sets
    // are compared whole, so an added kind fails as well as a lost one.
    if (std::string(name) == "DrillingOverview.xml")
      EXPECT_EQ(kinds, (std::set<int>{OT::Screen, OT::Label, OT::PerformanceGraph, OT::TimeGraph, OT::Lithology,
                                      OT::ValueBox, OT::AnalogGauge, OT::LinearGauge, OT::Tank, OT::DataTable,
                                      OT::CommentBox, OT::Frame, OT::Picture, OT::TextBox}));
    else
      EXPECT_EQ(kinds, (std::set<int>{OT::Screen, OT::PerformanceGraph, OT::DepthGraph, OT::Lithology,
                                      OT::LithologyHeader}));
  }
  // Checked once after both files, so a message logged during an otherwise successful read fails
  // the test too.
  EXPECT_EQ(ErrorLogBlocks(), 0);
}
