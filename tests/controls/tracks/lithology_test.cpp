/*
 * Checks a depth column that fills intervals with pattern bitmaps, and the legend that shows those
 * bitmaps as captioned tiles. The fixture writes solid one-colour patterns into the column's own
 * pattern folder, so a share can be recognised by counting its colour in BackBuffer. A column is
 * initialised with a scale and a start depth, given an interval, and then given shares under the
 * id that AddInterval returned. The picture is read straight after those calls; Paint is called
 * just where a test changes the scale. Failures are judged by the fallback colour, the kept
 * records and the error log.
 */
#include "controls/Lithology.h"
#include "controls/LithologyLegend.h"
#include "platform/Color.h"
#include "platform/Paths.h"
#include "support/Pixels.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <gtest/gtest.h>

using namespace platform;

namespace {

using pixels::Rgb;

// Solid one-colour patterns make shares easy to tell apart.
QString SolidPattern(const QString& folder, const QString& name, QColor c, QSize size = {8, 8}) {
  // Creates missing parent folders too, so callers can pass a folder that does not exist yet.
  QDir().mkpath(folder);
  QImage img(size, QImage::Format_RGB32);
  img.fill(c);
  const QString path = folder + "/" + name;
  // The format is named outright, so the file is a bitmap whatever the case of its suffix; the
  // legend test relies on this for .BMP and .Bmp. EXPECT is used because ASSERT cannot return from
  // a function that yields a value.
  EXPECT_TRUE(img.save(path, "BMP"));
  return path;
}

class LithologyTest : public MorwickTest {
protected:
  void SetUp() override {
    MorwickTest::SetUp();
    pics = TLithologyControl::PatternFolder();
    red = SolidPattern(pics, "Red.bmp", Qt::red);
    blue = SolidPattern(pics, "Blue.bmp", Qt::blue);
    // The fallback pattern: a share whose own file is missing or unreadable is drawn in this
    // green. Tests that look for clLime depend on it.
    SolidPattern(pics, "Unknown.bmp", Qt::green);
  }
  // A 100 x 800 column at 2 depth units per pixel from depth 500.
  void Init(TLithologyControl& col, int width = 100) {
    col.SetupControlsColors_Fonts(clWhite, clYellow, &font);
    // A depth lands on row (depth - 500) / 2, so depth 1000 falls on row 250 and 1050 on row 275.
    col.InitilaizeControl(2.0f, width, 800, 500);
  }
  QString pics, red, blue;
  // A member, so the pointer handed out in Init outlives the columns, which are locals of the test
  // bodies.
  TFont font;
};

// Columns of one colour in a row of the back buffer, as [first, last].
std::pair<int, int> Span(const QImage& img, int y, uint32_t rgb) {
  // Both stay -1 when the colour is absent from the row. Gaps between the two ends are not
  // noticed; a test that cares about a pixel inside the range has to look at it separately.
  int first = -1, last = -1;
  for (int x = 0; x < img.width(); ++x)
    if (pixels::At(img, x, y) == rgb) {
      if (first < 0)
        first = x;
      last = x;
    }
  return {first, last};
}

} // namespace

TEST_F(LithologyTest, SharesSideBySideWithDivider) {
  TLithologyControl col;
  Init(col);
  const int id = col.AddInterval(1000, 1050);
  EXPECT_EQ(id, 0);
  const auto* iv = col.Intervals[0];
  // Depths are held relative to the column's start: 1000 - 500 = 500, which at 2 units per pixel
  // gives TopPixel 250.
  EXPECT_EQ(iv->StartDepth, 500);
  EXPECT_EQ(iv->EndDepth, 550);
  EXPECT_EQ(iv->TopPixel, 250);
  EXPECT_EQ(iv->BottomPixel, 275);
  col.AddLithology(id, 60, red, "Sandstone");
  col.AddLithology(id, 40, blue, "Shale");
  col.AddLithology(7, 10, blue, "nowhere");  // no such interval
  const QImage& img = col.BackBuffer;
  EXPECT_EQ(Span(img, 260, Rgb(clRed)), std::make_pair(0, 59));
  EXPECT_EQ(pixels::At(img, 60, 260), 0u);  // black divider
  // The divider takes a column of its own after the first share, so the second starts at 61 and
  // has 39 columns left, not 40.
  EXPECT_EQ(Span(img, 260, Rgb(clBlue)), std::make_pair(61, 99));
  // The bottom row is exclusive: 25 black pixels cover rows 250 to 274. The next two checks make
  // sure nothing spills to row 249 above or row 275 below.
  EXPECT_EQ(pixels::Count(img, 0, QRect(60, 250, 1, 25)), 25);
  EXPECT_EQ(pixels::Count(img, 0, QRect(60, 249, 1, 1)), 0);
  EXPECT_EQ(pixels::Count(img, Rgb(clRed), QRect(0, 275, 100, 1)), 0);
  // Two records, not three: the share for the unknown interval 7 was dropped.
  ASSERT_EQ(col.Lithologies.size(), 2);
  EXPECT_EQ(col.Lithologies[1]->LithologyNo, 1);
  EXPECT_EQ(iv->UsedPercent, 100);
  EXPECT_EQ(iv->Pieces.size(), 2);
}

TEST_F(LithologyTest, ShareWidthsHeldAsSingleFloats) {
  // A share's width is cut, not rounded. As a single float 0.7 is slightly less than 0.7, so 100
  // pixels times it stays just under 70 and gives 69; 0.9 gives 89 in the same way. 0.6 is
  // slightly more as a float and keeps its 60.
  const struct { int percent, width; } cases[] = {{70, 69}, {90, 89}, {60, 60}, {100, 100}, {0, 0}};
  for (const auto& c : cases) {
    TLithologyControl col;
    Init(col);
    col.AddLithology(col.AddInterval(1000, 1050), c.percent, red, "A");
    EXPECT_EQ(pixels::Count(col.BackBuffer, Rgb(clRed), QRect(0, 260, 100, 1)), c.width)
        << c.percent;
    // Even a share of 0 percent, which draws no pixel, leaves a record.
    EXPECT_EQ(col.Lithologies.size(), 1);
  }
}

TEST_F(LithologyTest, PatternAnchoredAtShareCorner) {
  // 4 x 4 pattern with one black pixel at its top-left.
  QImage p(4, 4, QImage::Format_RGB32);
  p.fill(Qt::white);
  p.setPixel(0, 0, qRgb(0, 0, 0));
  ASSERT_TRUE(p.save(pics + "/Dot.bmp", "BMP"));
  TLithologyControl col;
  Init(col);
  // Neither corner coordinate is a multiple of the pattern's 4 pixels: the second share starts at
  // column 51 (50 red, then the divider) and row 251. Tiling from the bitmap's origin would put
  // the black dots at column 52, so the checks below would tell the difference.
  const int id = col.AddInterval(1001, 1051);  // rows 251..276
  col.AddLithology(id, 50, red, "A");
  col.AddLithology(id, 50, pics + "/Dot.bmp", "B");
  const QImage& img = col.BackBuffer;
  const int top = col.Intervals[0]->TopPixel;
  EXPECT_EQ(pixels::At(img, 51, top), 0u);
  // One pattern period further in both directions, the dot repeats.
  EXPECT_EQ(pixels::At(img, 55, top + 4), 0u);
  EXPECT_EQ(pixels::At(img, 52, top), 0xFFFFFFu);
  EXPECT_EQ(pixels::At(img, 51, top + 1), 0xFFFFFFu);
}

TEST_F(LithologyTest, MissingUnreadableOrOutsidePatternUsesFallback) {
  QFile bad(pics + "/Broken.bmp");
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("not a bitmap");
  bad.close();
  // A file outside the pattern folder named by a server's path.
  const QString outside = SolidPattern(TempPath("elsewhere"), "Red.bmp", Qt::magenta);
  for (const QString& path : {pics + "/Nope.bmp", pics + "/Broken.bmp", QString("../../etc/x.bmp"),
                              QString()}) {
    TLithologyControl col;
    Init(col);
    col.AddLithology(col.AddInterval(1000, 1050), 50, path, "X");
    // clLime is the same pure green that SetUp put in Unknown.bmp. The share keeps its full 50
    // columns and its record, so just the pattern is replaced.
    EXPECT_EQ(pixels::Count(col.BackBuffer, Rgb(clLime), QRect(0, 260, 100, 1)), 50)
        << path.toStdString();
    EXPECT_EQ(col.Lithologies.size(), 1);
  }
  // Only the plain name counts: the folder's own Red.bmp, never the outside one.
  TLithologyControl col;
  Init(col);
  col.AddLithology(col.AddInterval(1000, 1050), 50, outside, "X");
  // Both files are called Red.bmp and differ in colour: red means the pattern folder's file was
  // used, fuchsia would mean the given path was followed.
  EXPECT_EQ(pixels::Count(col.BackBuffer, Rgb(clRed), QRect(0, 260, 100, 1)), 50);
  EXPECT_EQ(pixels::Count(col.BackBuffer, Rgb(clFuchsia)), 0);
  // Falling back to the Unknown pattern is not logged; an entry appears when the fallback itself
  // cannot be read, as the next test shows.
  EXPECT_EQ(ErrorLogBlocks(), 0);
}

TEST_F(LithologyTest, UnreadableFallbackLogsAndSkipsRecord) {
  QFile::remove(pics + "/Unknown.bmp");
  TLithologyControl col;
  col.setObjectName("Lith1");
  Init(col);
  const int id = col.AddInterval(1000, 1050);
  col.AddLithology(id, 30, pics + "/Nope.bmp", "X");
  EXPECT_TRUE(col.Lithologies.isEmpty());
  // The percentage is counted although nothing was drawn and no record was kept, so UsedPercent
  // can exceed the sum of the recorded shares.
  EXPECT_EQ(col.Intervals[0]->UsedPercent, 30);
  EXPECT_EQ(ErrorLogBlocks(), 1);
  EXPECT_TRUE(ErrorLogText().contains("TLithologyControl::DrawLithology"));
}

TEST_F(LithologyTest, GrowthOverflowAndScaleRedraw) {
  TLithologyControl col;
  Init(col);
  // Interval reaching row 850 of an 800-row column: 950 rows.
  const int id = col.AddInterval(500 + 1600, 500 + 1700);
  EXPECT_EQ(col.Intervals[0]->BottomPixel, 850);
  // The column grows to 100 rows below the interval's bottom: 850 + 100 = 950. The buffer must
  // grow with it, and the new rows carry the background colour.
  EXPECT_EQ(col.height(), 950);
  EXPECT_EQ(col.BackBuffer.height(), 950);
  EXPECT_EQ(pixels::At(col.BackBuffer, 5, 900), 0xFFFFFFu);
  // More than 100 %: cut at the right edge.
  col.AddLithology(id, 80, red, "A");
  col.AddLithology(id, 80, blue, "B");
  // Red takes columns 0 to 79 and the divider 80, which leaves 19 of blue's 80 columns.
  EXPECT_EQ(Span(col.BackBuffer, 820, Rgb(clBlue)), std::make_pair(81, 99));

  TLithologyControl c2;
  Init(c2);
  const int i2 = c2.AddInterval(1000, 1050);
  c2.AddLithology(i2, 60, red, "A");
  c2.AddLithology(i2, 40, blue, "B");
  c2.Scale = 1.0f;
  // Setting Scale alone is not what the test relies on: the flag is raised as well, and Paint then
  // places the intervals anew and clears it.
  c2.ScaleChanged = true;
  c2.Paint();
  EXPECT_FALSE(c2.ScaleChanged);
  EXPECT_EQ(c2.Intervals[0]->TopPixel, 500);
  EXPECT_EQ(c2.Intervals[0]->BottomPixel, 550);
  // The redraw must not add the shares a second time, so the count and the numbering stay as they
  // were.
  EXPECT_EQ(c2.Lithologies.size(), 2);
  EXPECT_EQ(c2.Lithologies[1]->LithologyNo, 1);
  EXPECT_EQ(Span(c2.BackBuffer, 520, Rgb(clRed)), std::make_pair(0, 59));
  EXPECT_EQ(Span(c2.BackBuffer, 520, Rgb(clBlue)), std::make_pair(61, 99));
  // Row 260 lay inside the interval at the old scale (250 to 275) and is outside at the new one
  // (500 to 550), so red here would be left over from the earlier picture.
  EXPECT_EQ(pixels::Count(c2.BackBuffer, Rgb(clRed), QRect(0, 260, 100, 1)), 0);
  EXPECT_EQ(c2.height(), 800);

  c2.ClearAllLithology();
  EXPECT_EQ(pixels::Count(c2.BackBuffer, 0xFFFFFFu), 100 * 800);
  // Ids start at 0 again after clearing, so ids handed out before must not be used any more.
  EXPECT_EQ(c2.AddInterval(600, 700), 0);
}

TEST_F(LithologyTest, UnusableScaleNeverDividesOrGrows) {
  for (float scale : {0.0f, -2.0f}) {
    TLithologyControl col;
    col.SetupControlsColors_Fonts(clWhite, clYellow, &font);
    col.InitilaizeControl(scale, 100, 800, 500);
    // The huge end depth would show up as growth if a row were worked out from the unusable scale;
    // the height has to stay 800.
    const int id = col.AddInterval(1000, 900000000);
    col.AddLithology(id, 50, red, "A");
    EXPECT_EQ(col.height(), 800);
    EXPECT_EQ(pixels::Count(col.BackBuffer, Rgb(clRed)), 0);
    // A usable scale later places the kept interval.
    col.Scale = 2.0f;
    col.ScaleChanged = true;
    col.Paint();
    EXPECT_EQ(col.Intervals[0]->TopPixel, 250);
  }
  // A tiny scale is capped instead of asking for a gigantic bitmap.
  TLithologyControl col;
  col.InitilaizeControl(1e-6f, 100, 800, 0);
  // 1000000 / 1e-6 would be 10^12 rows, far beyond an int, so the limit has to apply before the
  // value is used as a height.
  col.AddInterval(0, 1000000);
  EXPECT_EQ(col.height(), TLithologyControl::kMaxHeight);
}

TEST_F(LithologyTest, HoverTextAndPlacement) {
  QWidget host;
  host.resize(400, 1000);
  TLithologyControl col(&host);
  col.move(20, 0);
  Init(col, 200);
  col.ShowValues(10, 260, 0);
  EXPECT_FALSE(col.HoverLabel->isVisibleTo(&host));  // nothing to show yet
  const int id = col.AddInterval(1000, 1050);
  col.AddLithology(id, 60, red, "Sandstone");
  col.AddLithology(id, 40, blue, "Shale");
  col.ShowValues(10, 260, 30);
  EXPECT_EQ(col.HoverText, "Depth Range: 1000- 1050\n60%  Sandstone\n40%  Shale");
  // The host is never shown, so isVisible() would be false regardless; isVisibleTo tells whether
  // the label would appear along with the host.
  EXPECT_TRUE(col.HoverLabel->isVisibleTo(&host));
  EXPECT_EQ(col.HoverLabel->parentWidget(), &host);
  // At the mouse in the parent, whatever the scroll position: a scroll
  // moves the parent.
  EXPECT_EQ(col.HoverLabel->pos(), QPoint(30, 263));
  col.ShowValues(150, 700, 0);  // below every interval, near the right edge
  // Row 700 is past the interval's end at 275, yet the text is still that of the last interval.
  EXPECT_EQ(col.HoverText, "Depth Range: 1000- 1050\n60%  Sandstone\n40%  Shale");
  // Unshifted, x would be 20 + 150 = 170; near the right edge the label moves 100 to the left.
  EXPECT_EQ(col.HoverLabel->pos(), QPoint(70, 703));
  col.HideValues();
  EXPECT_FALSE(col.HoverLabel->isVisibleTo(&host));
}

TEST_F(LithologyTest, ReferenceColumnWithLegend) {
  // The legend lists every pattern in the folder, so the fixture's Red and Blue would add two
  // tiles to the 13 expected below.
  QFile::remove(red);
  QFile::remove(blue);
  InstallProgramData("Icons");
  const QString folder = TLithologyControl::PatternFolder();
  TLithologyControl col;
  col.SetupControlsColors_Fonts(clWhite, clInfoBk, &font);
  col.InitilaizeControl(1.0f, 120, 300, 1000);
  const struct { int from, to; std::vector<std::pair<int, const char*>> shares; } rows[] = {
      {1000, 1060, {{100, "Sandstone.bmp"}}},
      {1060, 1110, {{60, "Shale.bmp"}, {40, "Siltstone.bmp"}}},
      {1110, 1180, {{50, "Limestone.bmp"}, {30, "Dolomite.bmp"}, {20, "Marl.bmp"}}},
      {1180, 1220, {{70, "Claystone.bmp"}, {30, "Coal.bmp"}}},
      {1220, 1260, {{40, "Anhydrite.bmp"}, {40, "Salt.bmp"}, {20, "Chert.bmp"}}},
      {1260, 1300, {{80, "Conglomerate.bmp"}, {20, "NoSuchRock.bmp"}}}};
  for (const auto& r : rows) {
    const int id = col.AddInterval(r.from, r.to);
    for (auto [pct, file] : r.shares)
      col.AddLithology(id, pct, folder + "/" + file, QString(file).chopped(4));
  }
  // One record for each share in the table, including NoSuchRock, which is drawn with the fallback
  // pattern and therefore logs nothing.
  EXPECT_EQ(col.Lithologies.size(), 13);
  EXPECT_EQ(ErrorLogBlocks(), 0);

  TLithologyHeaderControl legend;
  legend.resize(330, 300);
  legend.InitializeControl(folder);
  EXPECT_EQ(legend.Tiles.size(), 13);
  EXPECT_FALSE(legend.NotYetFilled);
  QImage shot = legend.widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // The legend may be taller than the 300-row column, so the larger height is taken; 10 white
  // pixels separate the two.
  QImage both(120 + 10 + shot.width(), std::max(300, shot.height()), QImage::Format_RGB32);
  both.fill(Qt::white);
  {
    // The inner block ends the painter before the image is saved.
    QPainter p(&both);
    p.drawImage(0, 0, col.BackBuffer);
    p.drawImage(130, 0, shot);
  }
  pixels::SaveArtefact(both, "lithology_column_and_legend");
}

TEST_F(LithologyTest, LegendFlowAndFiltering) {
  const QString folder = TempPath("pics");
  SolidPattern(folder, "Clay.bmp", Qt::red);
  SolidPattern(folder, "Sand.BMP", Qt::blue);
  SolidPattern(folder, "Shale.Bmp", Qt::green);
  SolidPattern(folder, "Big.bmp", Qt::yellow, {64, 64});
  SolidPattern(folder, "Tiny.bmp", Qt::cyan, {3, 3});
  testenv::WriteTextFile(folder + "/notes.txt", "x");
  TLithologyHeaderControl legend;
  legend.resize(300, 200);
  legend.InitializeControl(folder);
  QStringList captions;
  for (QLabel* c : legend.Captions)
    captions << c->text();
  // Sorted by name, without suffix. .bmp and .BMP are accepted, while the mixed-case Shale.Bmp and
  // the text file are left out.
  EXPECT_EQ(captions, QStringList({"Big", "Clay", "Sand", "Tiny"}));
  ASSERT_EQ(legend.Tiles.size(), 4);
  EXPECT_EQ(legend.Tiles[0]->pos(), QPoint(5, 5));
  EXPECT_EQ(legend.Tiles[1]->pos(), QPoint(109, 5));
  EXPECT_EQ(legend.Tiles[2]->pos(), QPoint(213, 5));
  // Tiles are 104 apart, so a fourth would start at 317, beyond the width of 300, and goes to the
  // next row, 55 lower. Its caption stands 32 below the tile's top.
  EXPECT_EQ(legend.Tiles[3]->pos(), QPoint(5, 60));
  EXPECT_EQ(legend.Captions[3]->pos(), QPoint(5, 92));
  EXPECT_EQ(legend.Captions[0]->width(), 84);
  EXPECT_EQ(legend.Tiles[1]->toolTip(), "Clay");
  const QImage big = legend.Tiles[0]->pixmap().toImage();
  EXPECT_EQ(big.size(), QSize(30, 30));
  // 30 x 30 = 900: the 64-pixel and the 3-pixel bitmap both fill the whole tile.
  EXPECT_EQ(pixels::Count(big, 0xFFFF00u), 900);
  EXPECT_EQ(pixels::Count(legend.Tiles[3]->pixmap().toImage(), 0x00FFFFu), 900);

  TLithologyHeaderControl narrow;
  narrow.resize(106, 200);
  narrow.InitializeControl(folder);
  // At this width even the first tile wraps, so the row at y = 5 stays empty.
  EXPECT_EQ(narrow.Tiles[0]->pos(), QPoint(5, 60));
  EXPECT_EQ(ErrorLogBlocks(), 0);
}

TEST_F(LithologyTest, LegendMissingFolderAndBrokenBitmap) {
  TLithologyHeaderControl legend;
  legend.setObjectName("LithHeader3");
  legend.resize(300, 200);
  const QString missing = TempPath("none");
  legend.InitializeControl(missing);
  EXPECT_TRUE(legend.Tiles.isEmpty());
  // The flag stays set when filling fails, here and for the broken bitmap below, where the tile
  // made before the failure is kept.
  EXPECT_TRUE(legend.NotYetFilled);
  EXPECT_EQ(ErrorLogBlocks(), 1);
  const QString log = ErrorLogText();
  EXPECT_TRUE(log.contains("Cannot Open Specified Path : " + missing));
  EXPECT_TRUE(log.contains("UnKnown"));
  EXPECT_TRUE(log.contains("LithHeader3"));

  const QString folder = TempPath("broken");
  SolidPattern(folder, "A.bmp", Qt::red);
  testenv::WriteTextFile(folder + "/B.bmp", "garbage");
  SolidPattern(folder, "C.bmp", Qt::blue);
  TLithologyHeaderControl l2;
  l2.resize(300, 200);
  l2.InitializeControl(folder);
  EXPECT_EQ(l2.Tiles.size(), 1);  // the listing stops at the broken bitmap
  EXPECT_TRUE(l2.NotYetFilled);
  // Counts the entry from the missing folder as well; the broken bitmap adds one.
  EXPECT_EQ(ErrorLogBlocks(), 2);
}

TEST(PatternBitmaps, EveryRockInBothFolders) {
  const char* rocks[] = {"Sandstone", "Shale", "Limestone", "Dolomite", "Siltstone",
                         "Claystone", "Marl", "Anhydrite", "Salt", "Coal",
                         "Conglomerate", "Chert", "Unknown"};
  const QString icons = testenv::SourceDir() + "/data/Icons/";
  for (const char* rock : rocks) {
    const QImage screen(icons + "Lithologiespics/" + rock + ".bmp");
    const QImage print(icons + "LithologiesPrintpics/" + rock + ".bmp");
    // ASSERT, because the later checks read pixels and sizes that a null image does not have.
    ASSERT_FALSE(screen.isNull()) << rock;
    ASSERT_FALSE(print.isNull()) << rock;
    // Both dimensions are multiplied, so an 8 x 8 screen pattern would need a 32 x 32 print
    // pattern.
    EXPECT_EQ(print.size(), screen.size() * 4) << rock;
    // A pattern, not a plain fill.
    EXPECT_LT(pixels::Count(screen, pixels::At(screen, 0, 0)), screen.width() * screen.height())
        << rock;
  }
  // Together with the loop this means the folder holds exactly the listed names; a new pattern
  // needs an entry in the list and a new count here and in the legend test.
  EXPECT_EQ(QDir(icons + "Lithologiespics").entryList(QDir::Files).size(), 13);
}
