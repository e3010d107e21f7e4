#include "platform/Canvas.h"
#include "platform/Color.h"
#include "platform/NumText.h"
#include "platform/Paths.h"
#include "platform/Prompter.h"
#include "platform/Thread.h"
#include "platform/TimeUtil.h"
#include "support/Pixels.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QDir>
#include <QPainter>

#include <algorithm>
#include <array>
#include <chrono>
#include <clocale>
#include <cmath>
#include <limits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace platform;

TEST(NumText, LeadingNumberReadsAsAtof) {
  const struct { const char* text; double value; } cases[] = {
      {"0.100000001490116119", 0.100000001490116119},
      {"  12.5abc", 12.5}, {"-3e2", -300}, {"+7", 7}, {".5", 0.5}, {"5.", 5},
      {"1e", 1}, {"1e+", 1}, {"abc", 0}, {"", 0}, {"-", 0}, {".", 0},
      {"0x10", 16}, {"0x", 0}, {"1,5", 1}, {"\t\n42", 42}, {"1e999", INFINITY},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LeadingDouble(c.text), c.value) << c.text;
  EXPECT_TRUE(std::isnan(LeadingDouble("nan")));
  EXPECT_EQ(LeadingDouble(QStringLiteral("3.25 m")), 3.25);
  EXPECT_EQ(LeadingInt("  -42xyz"), -42);
  EXPECT_EQ(LeadingInt("x1"), 0);
  EXPECT_EQ(LeadingInt("99999999999999"), INT32_MAX);
}

// Numbers from outside become integers only through the clamped conversion:
// truncation toward zero, the type's ends beyond its range, 0 for NaN.
TEST(NumText, ClampedConversionsNeverOverflow) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double v;
    int32_t i32;
    int64_t i64;
  } cases[] = {
      {0.0, 0, 0},
      {-0.0, 0, 0},
      {2.9, 2, 2},
      {-2.9, -2, -2},
      {2147483647.0, INT32_MAX, 2147483647LL},
      {2147483648.5, INT32_MAX, 2147483648LL},
      {-2147483649.0, INT32_MIN, -2147483649LL},
      {1e301, INT32_MAX, INT64_MAX},
      {-1e301, INT32_MIN, INT64_MIN},
      {9223372036854775807.0, INT32_MAX, INT64_MAX}, // rounds to 2^63
      {-9223372036854775808.0, INT32_MIN, INT64_MIN},
      {inf, INT32_MAX, INT64_MAX},
      {-inf, INT32_MIN, INT64_MIN},
      {nan, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ClampToInt(c.v), c.i32) << c.v;
    EXPECT_EQ(ClampToInt64(c.v), c.i64) << c.v;
  }
  EXPECT_EQ(ClampToInt(5000000000LL), INT32_MAX);
  EXPECT_EQ(ClampToInt(-5000000000LL), INT32_MIN);
  EXPECT_EQ(ClampToInt(-7LL), -7);
  EXPECT_EQ(LeadingInt("99999999999999999999"), INT32_MAX);
  EXPECT_EQ(LeadingInt("-99999999999999999999"), INT32_MIN);
  // Floats: strtof's rounding at the top, infinities past it, NaN kept.
  EXPECT_EQ(ClampToFloat(1e39), std::numeric_limits<float>::infinity());
  EXPECT_EQ(ClampToFloat(-1e39), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(ClampToFloat(3.4028235e38), std::numeric_limits<float>::max());
  EXPECT_EQ(ClampToFloat(0.5), 0.5f);
  EXPECT_TRUE(std::isnan(ClampToFloat(nan)));
}

TEST(NumText, StrictParse) {
  EXPECT_EQ(ParseDouble(" 2.5 "), 2.5);
  EXPECT_FALSE(ParseDouble("2.5x").has_value());
  EXPECT_FALSE(ParseDouble("").has_value());
  EXPECT_FALSE(ParseDouble("1,5").has_value());
  EXPECT_EQ(ParseInt("+12"), 12);
  EXPECT_EQ(ParseInt("-12"), -12);
  EXPECT_FALSE(ParseInt("12.0").has_value());
}

TEST(NumText, FormatsIgnoreTheUserLocale) {
  // Whatever locale the test runs under, force a comma-decimal one too.
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = old ? old : "C";
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  EXPECT_EQ(FormatFixed(1234.5678, 2), "1234.57");
  EXPECT_EQ(FormatFixed(-0.5, 0), "-0");
  EXPECT_EQ(FormatGeneral(0.1f, 18), "0.100000001490116119");
  EXPECT_EQ(FormatGeneral(1e20, 6), "1e+20");
  EXPECT_EQ(FormatGeneral(100.0, 6), "100");
  EXPECT_EQ(QFormatFixed(2.0, 3), QStringLiteral("2.000"));
  EXPECT_EQ(LeadingDouble("2.5"), 2.5);
  EXPECT_EQ(ParseDouble(FormatShortest(0.1)), 0.1);
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(Color, TColorAndQColor) {
  EXPECT_EQ(TColorToQColor(clRed), QColor(255, 0, 0));
  EXPECT_EQ(TColorToQColor(clBlue), QColor(0, 0, 255));
  EXPECT_EQ(TColorToQColor(0x00336699), QColor(0x99, 0x66, 0x33));
  EXPECT_EQ(QColorToTColor(QColor(0x99, 0x66, 0x33)), 0x00336699);
  EXPECT_EQ(TColorToQColor(clBtnFace), QColor(0xF0, 0xF0, 0xF0));
  EXPECT_EQ(TColorToQColor(static_cast<TColor>(0x8000000F)), QColor(0xF0, 0xF0, 0xF0));
  EXPECT_EQ(TColorToQColor(clWindow), QColor(255, 255, 255));
  EXPECT_EQ(TColorToQColor(clWindowText), QColor(0, 0, 0));
  EXPECT_EQ(TColorToQColor(clHighlight), QColor(0x33, 0x99, 0xFF));
  EXPECT_TRUE(IsSystemColor(clBtnFace));
  EXPECT_FALSE(IsSystemColor(clWhite));
  EXPECT_EQ(TColorToQRgb(clLime) & 0xFFFFFF, 0x00FF00u);
}

TEST(TimeUtil, UtcBreakdownMatchesTheCLibrary) {
  for (int64_t t = -86400LL * 800; t < 86400LL * 365 * 80; t += 86400LL * 13 + 3607) {
    std::time_t tt = static_cast<std::time_t>(t);
    std::tm ref{};
    gmtime_r(&tt, &ref);
    const UtcParts p = UtcBreakdown(t);
    ASSERT_EQ(p.year, ref.tm_year + 1900) << t;
    ASSERT_EQ(p.month, ref.tm_mon + 1) << t;
    ASSERT_EQ(p.day, ref.tm_mday) << t;
    ASSERT_EQ(p.hour, ref.tm_hour) << t;
    ASSERT_EQ(p.minute, ref.tm_min) << t;
    ASSERT_EQ(p.second, ref.tm_sec) << t;
    ASSERT_EQ(p.weekday, ref.tm_wday) << t;
    ASSERT_EQ(EpochFromParts(p.year, p.month, p.day, p.hour, p.minute, p.second), t);
  }
  EXPECT_EQ(FormatUtc(EpochFromParts(2026, 3, 29, 1, 30, 0), "%d/%m/%Y %H:%M"), "29/03/2026 01:30");
}

TEST(TimeUtil, ZoneOffsetFollowsTheZoneRulesAtTheMoment) {
  const QByteArray old = qgetenv("TZ");
  const bool had = qEnvironmentVariableIsSet("TZ");
  qputenv("TZ", "Europe/Berlin");
  tzset();
  EXPECT_EQ(TimeZoneOffsetAt(EpochFromParts(2026, 1, 15, 12, 0, 0)), 3600);
  EXPECT_EQ(TimeZoneOffsetAt(EpochFromParts(2026, 7, 15, 12, 0, 0)), 7200);
  // The change on 2026-03-29 at 01:00 UTC.
  EXPECT_EQ(TimeZoneOffsetAt(EpochFromParts(2026, 3, 29, 0, 59, 59)), 3600);
  EXPECT_EQ(TimeZoneOffsetAt(EpochFromParts(2026, 3, 29, 1, 0, 0)), 7200);
  qputenv("TZ", "UTC");
  tzset();
  EXPECT_EQ(TimeZoneOffsetAt(UtcNow()), 0);
  EXPECT_EQ(WallClockNow() - UtcNow(), 0);
  if (had)
    qputenv("TZ", old);
  else
    qunsetenv("TZ");
  tzset();
}

namespace {
class SleepyJob : public TThreadJob {
public:
  std::atomic<int> loops{0};
  std::atomic<bool> sleepCut{false};

  void Execute() override {
    while (!Terminated()) {
      ++loops;
      if (!Sleep(60000)) {
        sleepCut = true;
        break;
      }
    }
  }
};

// Records, when the job goes, whether its worker had ended by then.
class WatchedJob : public TThreadJob {
public:
  struct Cells {
    std::atomic<bool> running{false}, ended{false}, endedBeforeDelete{false}, deleted{false};
    std::string uncaught;
  };
  explicit WatchedJob(std::shared_ptr<Cells> c, bool fail = false) : cells(std::move(c)), fail(fail) {}
  ~WatchedJob() override {
    cells->endedBeforeDelete = cells->ended.load();
    cells->deleted = true;
  }
  void Execute() override {
    cells->running = true;
    if (fail)
      throw std::runtime_error("reply walker broke");
    while (Sleep(5))
      work.push_back(1);  // members in use until the stop
  }
  void Uncaught(const char* what, const std::exception*) override { cells->uncaught = what; }
  void Ended() override { cells->ended = true; }
  std::shared_ptr<Cells> cells;
  bool fail;
  std::vector<int> work;
};
} // namespace

TEST(Thread, StopCutsSleepShortAndJoins) {
  TThread t(std::make_unique<SleepyJob>());
  auto& job = t.JobAs<SleepyJob>();
  t.Start();
  t.Start();  // a second start does nothing
  while (job.loops.load() == 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const auto start = std::chrono::steady_clock::now();
  t.StopAndWait();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_TRUE(t.Finished());
  EXPECT_TRUE(job.sleepCut.load());
  EXPECT_EQ(job.loops.load(), 1);
}

TEST(Thread, TheJobGoesOnlyAfterItsWorkerEnded) {
  {
    auto cells = std::make_shared<WatchedJob::Cells>();
    { TThread idle(std::make_unique<WatchedJob>(cells)); }
    EXPECT_TRUE(cells->deleted);
    EXPECT_FALSE(cells->running) << "a thread never started runs nothing";
  }
  auto cells = std::make_shared<WatchedJob::Cells>();
  {
    TThread ended(std::make_unique<WatchedJob>(cells));
    ended.Start();
    while (!cells->running)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ended.StopAndWait();
  }
  EXPECT_TRUE(cells->deleted);
  EXPECT_TRUE(cells->endedBeforeDelete);
}

// A thread freed while its worker still runs is its owner's fault: the
// checked build stops there, saying so; the plain build says so and still
// ends the worker before its job goes.
TEST(Thread, OneFreedWhileItsWorkerRunsIsReported) {
  const auto dropRunning = [] {
    auto cells = std::make_shared<WatchedJob::Cells>();
    {
      TThread running(std::make_unique<WatchedJob>(cells));
      running.Start();
      while (!cells->running)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }  // dropped while the job works with its members
    return cells->deleted && cells->endedBeforeDelete;
  };
#ifndef NDEBUG
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(dropRunning(), "a thread was destroyed while its worker .* still ran");
#else
  testing::internal::CaptureStderr();
  EXPECT_TRUE(dropRunning());
  EXPECT_NE(testing::internal::GetCapturedStderr().find("a thread was destroyed while its worker"),
            std::string::npos);
#endif
}

TEST(Thread, AnEscapingExceptionReachesTheJobAndEndsTheWorker) {
  auto cells = std::make_shared<WatchedJob::Cells>();
  TThread t(std::make_unique<WatchedJob>(cells, true));
  t.Start();
  t.WaitFor();
  EXPECT_TRUE(t.Finished());
  EXPECT_EQ(cells->uncaught, "reply walker broke");
  EXPECT_TRUE(cells->ended);
}

TEST(Prompter, ScriptedAnswersAndRecords) {
  ScriptedPrompter scripted;
  ScopedPrompter scope(&scripted);
  scripted.PushAnswer(mbNo);
  EXPECT_FALSE(AskYesNo(nullptr, "Morwick", "Remove?"));
  EXPECT_TRUE(AskYesNo(nullptr, "Morwick", "Again?"));  // default: first offered
  ShowError(nullptr, "Morwick", "Failed");
  scripted.PushPath("/tmp/x.csv");
  EXPECT_EQ(GetPrompter().SaveFileName(nullptr, "Save", "a.csv", "*.csv"), "/tmp/x.csv");
  EXPECT_EQ(GetPrompter().OpenFileName(nullptr, "Open", "", "*.xml"), "");
  const auto records = scripted.Records();
  ASSERT_EQ(records.size(), 5u);
  EXPECT_EQ(records[2].icon, MsgIcon::Error);
  EXPECT_EQ(scripted.MessageTexts(), (QStringList{"Remove?", "Again?", "Failed"}));
}

TEST(Prompter, TheSaveNameGetsItsExtensionUnlessItEndsInExactlyThat) {
  QTemporaryDir dir;
  ScriptedPrompter scripted;
  ScopedPrompter scope(&scripted);
  const struct {
    const char* name;
    const char* ext;
    const char* out;
  } names[] = {{"a.txt", ".csv", "a.txt.csv"}, {"a.CSV", ".csv", "a.CSV.csv"}, {"a.csv", ".csv", "a.csv"},
               {"a", ".las", "a.las"},         {"a.LAS", ".las", "a.LAS.las"}, {"a.las", ".LAS", "a.las.LAS"}};
  for (const auto& n : names) {
    scripted.PushPath(dir.filePath(n.name));
    EXPECT_EQ(AskSaveFileName(nullptr, "Export", "*", n.ext), dir.filePath(n.out)) << n.name;
    EXPECT_EQ(scripted.Records().back().defaultSuffix, QString::fromLatin1(n.ext + 1));
  }
  EXPECT_EQ(AskSaveFileName(nullptr, "Export", "*", ".csv"), QString());  // cancelled
  EXPECT_TRUE(scripted.MessageTexts().isEmpty());
}

// The real save dialog: a name typed without extension gets the default
// suffix before the dialog asks about an existing file, so the question is
// about the file that will be written.
TEST(Prompter, TheSaveDialogAsksAboutTheNameWithItsDefaultSuffix) {
  QTemporaryDir dir;
  ASSERT_TRUE(testenv::WriteTextFile(dir.filePath("old.csv"), "keep"));
  for (const char* suffix : {"", "csv"}) {
    SCOPED_TRACE(suffix);
    QStringList asked;
    bool typed = false;
    int ticks = 0;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
      QWidget* top = QApplication::activeModalWidget();
      if (auto* box = qobject_cast<QMessageBox*>(top)) {
        asked << box->text();
        box->done(QMessageBox::No);
      } else if (auto* dialog = qobject_cast<QFileDialog*>(top)) {
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        if (!typed && name) {
          name->setText("old");
          typed = true;
          QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        } else if (typed && ++ticks > 3) {
          dialog->reject();
        }
      }
    });
    driver.start(20);
    QtPrompter prompter;
    const QString chosen =
        prompter.SaveFileName(nullptr, "Export", dir.path(), "Excel File (*.csv)", QString::fromLatin1(suffix));
    driver.stop();
    ASSERT_TRUE(typed);
    if (*suffix) {
      ASSERT_EQ(asked.size(), 1);
      EXPECT_TRUE(asked[0].contains("old.csv")) << asked[0].toStdString();
      EXPECT_EQ(chosen, QString());  // "No": the dialog stayed, then was cancelled
    } else {
      EXPECT_TRUE(asked.isEmpty());
      EXPECT_EQ(QFileInfo(chosen).fileName(), "old");
    }
  }
}

class PathsTest : public MorwickTest {};

TEST_F(PathsTest, DataAndProgramFolders) {
  EXPECT_EQ(CommonDataFolder(), ProgramData() + "/Morwick");
  EXPECT_EQ(platform::ProgramFolder(), MorwickTest::ProgramFolder());
  const QByteArray pd = qgetenv("PROGRAMDATA");
  qunsetenv("PROGRAMDATA");
  qputenv("XDG_DATA_HOME", "/tmp/xdg-here");
  EXPECT_EQ(CommonDataFolder(), "/tmp/xdg-here/Morwick");
  qunsetenv("XDG_DATA_HOME");
  EXPECT_EQ(CommonDataFolder(), QDir::homePath() + "/.local/share/Morwick");
  qputenv("PROGRAMDATA", pd);
  SetProgramFolderOverride(QString());
  EXPECT_EQ(platform::ProgramFolder(), QCoreApplication::applicationDirPath());
  SetProgramFolderOverride(MorwickTest::ProgramFolder());
}

TEST(Paths, PlainFileNameKeepsOnlyTheName) {
  const struct { const char* in; const char* out; } cases[] = {
      {"Sand.bmp", "Sand.bmp"}, {"../../etc/passwd", "passwd"}, {"..", ""},
      {"a\\b\\c.bmp", "c.bmp"}, {"/abs/x.png", "x.png"}, {"dir/", ""}, {" . ", ""}};
  for (const auto& c : cases)
    EXPECT_EQ(PlainFileName(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(Canvas, FloodFillWithHatchLeavesGapsAlone) {
  QImage img(40, 40, QImage::Format_RGB32);
  img.fill(Qt::white);
  TCanvas c(&img);
  c.Pen.Color = clBlack;
  c.MoveTo(20, 0);
  c.LineTo(20, 40);  // a wall down the middle
  c.Brush.Color = clRed;
  c.Brush.Style = bsHorizontal;
  c.FloodFill(5, 5, clWhite, fsSurface);
  c.Release();
  // Left half: every eighth row red, the rows between still white.
  EXPECT_EQ(pixels::Count(img, 0xFF0000, QRect(0, 0, 20, 40)), 20 * 5);
  EXPECT_EQ(pixels::Count(img, 0xFF0000, QRect(21, 0, 19, 40)), 0);
  EXPECT_EQ(pixels::At(img, 3, 8), 0xFF0000u);
  EXPECT_EQ(pixels::At(img, 3, 9), 0xFFFFFFu);
  // Border mode with a solid brush fills up to the wall.
  c.Brush.Color = clBlue;
  c.Brush.Style = bsSolid;
  c.FloodFill(30, 30, clBlack, fsBorder);
  c.Release();
  EXPECT_EQ(pixels::Count(img, 0x0000FF), 19 * 40);  // the right half only
}

TEST(Canvas, LargeFloodFillIsIterative) {
  QImage img(300, 20000, QImage::Format_RGB32);
  img.fill(Qt::white);
  TCanvas c(&img);
  c.Brush.Color = clGreen;
  c.FloodFill(0, 0, clWhite, fsSurface);
  c.Release();
  EXPECT_EQ(pixels::At(img, 299, 19999), 0x008000u);
}

TEST(Canvas, LineToLeavesTheEndPixel) {
  QImage img(10, 10, QImage::Format_RGB32);
  img.fill(Qt::white);
  TCanvas c(&img);
  c.MoveTo(1, 1);
  c.LineTo(6, 1);
  c.Release();
  EXPECT_EQ(pixels::Count(img, 0x000000), 5);
  EXPECT_EQ(pixels::At(img, 6, 1), 0xFFFFFFu);
  EXPECT_EQ(c.PenPos, QPoint(6, 1));
}

// A solid two-pixel line is written without the painter's stroker, and
// sets what the painter's round-capped two-pixel pen sets: only pixels whose
// centres lie within a 64th of a pixel of the pen's edge may differ (the
// stroker rounds its outline to 64ths), and few do. Segments of every
// direction and length, points, and lines that leave the picture.
TEST(Canvas, TwoPixelLineSetsThePaintersPixels) {
  constexpr int kSize = 48;
  std::vector<std::array<int, 4>> segments = {
      {10, 10, 30, 10}, {10, 10, 10, 30}, {10, 10, 30, 30}, {30, 10, 10, 30}, {20, 20, 20, 20},
      {20, 20, 21, 20}, {20, 20, 20, 21}, {20, 20, 21, 21}, {-20, 5, 70, 40}, {5, -30, 40, 90},
      {0, 0, 47, 47},   {47, 0, 0, 47},   {-5, 24, 0, 24},  {24, 47, 24, 60}, {3, 20, 44, 21}};
  std::srand(7);
  for (int i = 0; i < 2000; ++i) {
    const int range = i % 4 == 0 ? 80 : 20, shift = (range - kSize) / 2;
    segments.push_back({std::rand() % range - shift, std::rand() % range - shift,
                        std::rand() % range - shift, std::rand() % range - shift});
  }
  long drawn = 0, differing = 0;
  for (const auto& [x1, y1, x2, y2] : segments) {
    QImage painted(kSize, kSize, QImage::Format_RGB32), ours(kSize, kSize, QImage::Format_RGB32);
    painted.fill(Qt::white);
    ours.fill(Qt::white);
    {
      QPainter p(&painted);
      QPen pen(Qt::black, 2);
      pen.setCapStyle(Qt::RoundCap);
      pen.setJoinStyle(Qt::RoundJoin);
      p.setPen(pen);
      p.drawLine(x1, y1, x2, y2);
    }
    TCanvas c(&ours);
    c.Pen = TPen{clBlack, 2, psSolid};
    c.MoveTo(x1, y1);
    c.LineTo(x2, y2);
    c.Release();
    EXPECT_EQ(c.PenPos, QPoint(x2, y2));
    const double dx = x2 - x1, dy = y2 - y1, squared = dx * dx + dy * dy;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        const bool want = painted.pixel(x, y) != 0xFFFFFFFFu;
        drawn += want;
        if (want == (ours.pixel(x, y) != 0xFFFFFFFFu))
          continue;
        ++differing;
        const double px = x + 0.5, py = y + 0.5;
        const double t = squared > 0 ? std::clamp(((px - x1) * dx + (py - y1) * dy) / squared, 0.0, 1.0) : 0;
        const double away = std::hypot(x1 + t * dx - px, y1 + t * dy - py);
        EXPECT_NEAR(away, 1.0, 1.0 / 64) << "(" << x1 << "," << y1 << ")-(" << x2 << "," << y2
                                          << ") at " << x << "," << y;
      }
  }
  EXPECT_GT(drawn, 50000);
  EXPECT_LT(differing, drawn / 200);
}

// A 1-px patterned line along a row or a column is written without the
// painter and sets exactly the painter's pixels: every pattern, all four
// directions, points, short and picture-long lines, lines that start or end
// outside the picture, on full-colour and 8-bit pictures. A painter clipped
// by its caller keeps drawing them itself, inside its clip.
TEST(Canvas, ThinPatternedLinesAlongRowsAndColumnsSetThePaintersPixels) {
  constexpr int kW = 60, kH = 200;
  const TPenStyle styles[] = {psDot, psDash, psDashDot, psDashDotDot};
  const Qt::PenStyle qtStyles[] = {Qt::DotLine, Qt::DashLine, Qt::DashDotLine, Qt::DashDotDotLine};
  std::vector<std::array<int, 4>> segments;
  for (int len : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 35, 36, 37, 59})
    for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
      segments.push_back({30 - dx * len / 2, 100 - dy * len / 2, 30 + dx * (len - len / 2),
                          100 + dy * (len - len / 2)});
  segments.insert(segments.end(), {{7, 0, 7, kH - 1}, {7, kH - 1, 7, 0}, {3, -40, 3, 100},
                                   {-25, 17, 80, 17}, {50, 190, 50, 400}, {59, 3, -9, 3},
                                   {20, 260, 20, 150}, {90, 9, 10, 9}, {-3, 30, 100, 30},
                                   {1, 205, 1, -2}, {5, -1, 5, 40}, {61, 4, 0, 4}});
  // And along rows and columns at random, in and beyond the picture.
  std::srand(11);
  for (int i = 0; i < 300; ++i) {
    const int a = std::rand() % 100 - 20, b = std::rand() % 100 - 20, at = std::rand() % 80 - 10;
    segments.push_back(i % 2 ? std::array{a, at, b, at} : std::array{at, a * 2, at, b * 2});
  }
  for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_Indexed8}) {
    for (int s = 0; s < 4; ++s)
      for (const auto& segment : segments) {
        const auto [x1, y1, x2, y2] = segment;
        SCOPED_TRACE(testing::Message() << "format " << format << ", style " << s << ", (" << x1
                                        << "," << y1 << ")-(" << x2 << "," << y2 << ")");
        auto blank = [&] {
          QImage img(kW, kH, format);
          if (format == QImage::Format_Indexed8) {
            img.setColorTable({0xFFFFFFFFu});
            img.fill(0u);
          } else {
            img.fill(Qt::white);
          }
          return img;
        };
        QImage direct = blank(), clipped = blank();
        auto draw = [&, x1 = x1, y1 = y1, x2 = x2, y2 = y2](QImage& img, bool clip) {
          TCanvas c(&img);
          c.Pen = TPen{clBlue, 1, styles[s]};
          if (clip)
            c.Painter()->setClipRect(QRect(0, 0, kW, kH));
          c.MoveTo(x1, y1);
          c.LineTo(x2, y2);
          c.Release();
          EXPECT_EQ(c.PenPos, QPoint(x2, y2));
        };
        draw(direct, false);
        draw(clipped, true);
        ASSERT_EQ(direct.format(), clipped.format());
        EXPECT_TRUE(direct == clipped);
        if (format != QImage::Format_RGB32)
          continue;
        // And the painter itself, with the pen the canvas gives it.
        QImage painted = blank();
        {
          QPainter p(&painted);
          QPen pen(QColor(0, 0, 255), 1, qtStyles[s], Qt::SquareCap, Qt::RoundJoin);
          p.setPen(pen);
          p.drawLine(x1, y1, x2, y2);
        }
        int differing = 0;
        for (int y = 0; y < kH; ++y)
          differing += std::memcmp(direct.constScanLine(y), painted.constScanLine(y),
                                   size_t(kW) * 4) != 0;
        EXPECT_EQ(differing, 0);
      }
  }
}

// A picture that shows rows of a taller one (a page's slice of a track)
// draws a thin dashed or dotted line that runs on over its top or bottom
// as the taller picture does: the pattern does not start again at the
// slice's edge. Every pattern; steep, shallow, upright and level lines;
// lines over one edge, over both, and past the taller picture's own ends.
TEST(Canvas, ThinPatternedLinesOverASlicesEdgesAreThoseOfTheWholePicture) {
  constexpr int kW = 90, kH = 400;
  const TPenStyle styles[] = {psDot, psDash, psDashDot, psDashDotDot};
  const std::array<int, 4> segments[] = {
      {10, 40, 80, 160},  {80, 155, 3, 37},   {45, 20, 47, 390}, {30, 120, 30, 260},
      {0, 95, 89, 105},   {-40, 90, 130, 110}, {60, -30, 20, 430}, {5, 399, 85, 250},
      {88, 150, 1, 151},  {12, 101, 70, 99},  {33, -5, 34, 150},  {70, 250, 10, 405},
      {20, 180, 80, 340}, {-15, 130, 40, 70}};
  struct Slice {
    int top, rows;
  };
  const Slice slices[] = {{0, 100}, {100, 100}, {97, 61}, {150, 200}, {300, 100}, {1, 398}};
  for (int s = 0; s < 4; ++s)
    for (const auto& [x1, y1, x2, y2] : segments) {
      QImage whole(kW, kH, QImage::Format_RGB32);
      whole.fill(Qt::white);
      {
        TCanvas c(&whole);
        c.Pen = TPen{clBlue, 1, styles[s]};
        c.MoveTo(x1, y1);
        c.LineTo(x2, y2);
        c.Release();
      }
      for (const Slice& sl : slices) {
        SCOPED_TRACE(testing::Message() << "style " << s << ", (" << x1 << "," << y1 << ")-(" << x2
                                        << "," << y2 << "), rows " << sl.top << " + " << sl.rows);
        QImage part(kW, sl.rows, QImage::Format_RGB32);
        part.fill(Qt::white);
        TCanvas c(&part);
        c.SetRowsBeyond(sl.top, kH - sl.top - sl.rows);
        c.Pen = TPen{clBlue, 1, styles[s]};
        c.MoveTo(x1, y1 - sl.top);
        c.LineTo(x2, y2 - sl.top);
        c.Release();
        int differing = 0;
        for (int y = 0; y < sl.rows; ++y)
          differing += std::memcmp(part.constScanLine(y), whole.constScanLine(sl.top + y),
                                   size_t(kW) * 4) != 0;
        EXPECT_EQ(differing, 0);
      }
    }
}

// An 8-bit picture with a colour table draws the same pixels as a 32-bit
// one: lines of every kind, text, shapes and fills, colours exact.
TEST(Canvas, IndexedPictureDrawsAsAFullColourOne) {
  auto draw = [](QImage& img) {
    TCanvas c(&img);
    c.Pen = TPen{0x008080, 1, psSolid};
    c.MoveTo(2, 2);
    c.LineTo(70, 50);  // one-pixel line, written directly
    c.Pen = TPen{0x800080, 2, psSolid};
    c.MoveTo(5, 60);
    c.LineTo(75, 10);  // two-pixel line, written directly
    c.Pen = TPen{0x808000, 3, psSolid};
    c.MoveTo(5, 20);
    c.LineTo(30, 75);  // wider line, through the painter
    c.Pen = TPen{0x0000FF, 1, psDot};
    c.Polyline({QPoint(0, 40), QPoint(79, 45), QPoint(40, 79)});
    c.Font.Name = QStringLiteral("DejaVu Sans");
    c.Font.Color = 0x00FF00;
    c.Brush.Style = bsClear;
    c.TextOut(10, 62, QStringLiteral("12:00"));
    c.Pen = TPen{clBlack, 1, psSolid};
    c.Brush = TBrush{0xFF8000, bsDiagCross};
    c.Rectangle(50, 55, 78, 78);
    c.Brush = TBrush{0x00FFFF, bsCross};
    c.FloodFill(60, 5, 0x800080, fsBorder);
    c.Release();
  };
  QImage full(80, 80, QImage::Format_RGB32);
  full.fill(TColorToQColor(clWhite));
  QImage indexed(80, 80, QImage::Format_Indexed8);
  indexed.setColorTable({TColorToQRgb(clWhite)});
  indexed.fill(0u);
  draw(full);
  draw(indexed);
  EXPECT_EQ(indexed.format(), QImage::Format_Indexed8);
  EXPECT_GE(indexed.colorCount(), 7);
  EXPECT_GT(pixels::Count(full, TColorToQRgb(0x00FFFF) & 0xFFFFFF), 100);  // the fill ran
  EXPECT_TRUE(indexed.convertToFormat(QImage::Format_RGB32) == full);
}

// Text sizes follow every change of the font, whichever font and text were
// measured before, on this canvas or another; the colour alone changes no
// size. Drawn text advances the pen by its width.
TEST(Canvas, TextSizesFollowEveryFontChange) {
  TFont plain;
  plain.Name = QStringLiteral("DejaVu Sans");
  TFont bold = plain, big = plain, italic = plain, serif = plain;
  bold.Bold = true;
  big.Size = 14;
  italic.Italic = true;
  serif.Name = QStringLiteral("DejaVu Serif");
  const TFont fonts[] = {plain, bold, big, italic, serif};
  const QString texts[] = {QStringLiteral("17:44"), QStringLiteral("Hook Load 2500"),
                           QStringLiteral("WWWW"), QString()};
  auto width = [](const TFont& f, const QString& t) {
    return QFontMetrics(f.ToQFont()).horizontalAdvance(t);
  };
  // The fonts tell apart: a size kept from another font would show.
  ASSERT_NE(width(plain, texts[1]), width(bold, texts[1]));
  ASSERT_NE(width(plain, texts[1]), width(big, texts[1]));
  ASSERT_NE(width(plain, texts[1]), width(serif, texts[1]));

  QImage img(200, 40, QImage::Format_RGB32);
  img.fill(Qt::white);
  TCanvas a(&img), b(&img);
  for (int round = 0; round < 2; ++round)
    for (const QString& t : texts)
      for (const TFont& f : fonts)
        for (TCanvas* c : {&a, &b}) {
          c->Font = f;
          c->Font.Color = round ? clRed : clBlack;
          SCOPED_TRACE(f.Name.toStdString() + " " + std::to_string(f.Size) +
                       (f.Bold ? " bold " : " ") + (f.Italic ? "italic " : "") + t.toStdString());
          EXPECT_EQ(c->TextWidth(t), width(f, t));
          EXPECT_EQ(c->TextHeight(t), QFontMetrics(f.ToQFont()).height());
          c->TextOut(3, 5, t);
          EXPECT_EQ(c->PenPos, QPoint(3 + width(f, t), 5));
        }
  // After the picture was released and changed, the canvas measures anew.
  a.Release();
  a.Font = big;
  EXPECT_EQ(a.TextWidth(texts[0]), width(big, texts[0]));
}

// A run of segments draws what moving to its first point and drawing a line
// to each further one draws, for the pens written directly and for those
// that go through the painter, on full-colour and 8-bit pictures; the pen
// ends at the last point.
TEST(Canvas, LineRunDrawsWhatLineToDraws) {
  std::srand(11);
  std::vector<QPoint> run;
  for (int i = 0; i < 200; ++i)
    run.emplace_back(std::rand() % 90 - 5, std::rand() % 90 - 5);
  const TPen pens[] = {{0x0000FF, 1, psSolid}, {0x008000, 2, psSolid}, {0x800080, 1, psDot},
                       {0x808000, 3, psSolid}, {0x000080, 2, psDash}};
  for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_Indexed8}) {
    for (const TPen& pen : pens) {
      auto blank = [&] {
        QImage img(80, 80, format);
        if (format == QImage::Format_Indexed8) {
          img.setColorTable({TColorToQRgb(clWhite)});
          img.fill(0u);
        } else {
          img.fill(Qt::white);
        }
        return img;
      };
      QImage byLine = blank(), byRun = blank();
      {
        TCanvas c(&byLine);
        c.Pen = pen;
        c.MoveTo(run[0].x(), run[0].y());
        for (size_t i = 1; i < run.size(); ++i)
          c.LineTo(run[i].x(), run[i].y());
      }
      TCanvas c(&byRun);
      c.Pen = pen;
      c.LineRun(run.data(), run.size());
      c.Release();
      EXPECT_EQ(c.PenPos, run.back());
      EXPECT_TRUE(byRun.convertToFormat(QImage::Format_RGB32) ==
                  byLine.convertToFormat(QImage::Format_RGB32))
          << "format " << format << ", pen width " << pen.Width << ", style " << pen.Style;
    }
  }
}

// A run of segments is drawn segment by segment: round or square caps, no
// joins, a pattern starting again on each. The canvas leaves out the
// segments that lie beside the picture, and what it draws must be what
// drawing every segment gives: pens of 1 to 4 px, solid, dashed and dotted;
// segments along, across and up to each edge at every distance from
// inside it to past the pen's reach, points, runs whose joins lie on the
// edge and runs that leave the picture and come back.
TEST(Canvas, RunsBesideThePictureDrawWhatEverySegmentDrawn) {
  constexpr int kW = 40, kH = 30, kPad = 24;
  // A point d pixels beyond edge e (0 left, 1 top, 2 right, 3 bottom), at
  // `along` pixels along it and `out` further out.
  auto at = [](int e, int d, int along, int out = 0) {
    switch (e) {
    case 0: return QPoint(-d - out, along);
    case 1: return QPoint(along, -d - out);
    case 2: return QPoint(kW - 1 + d + out, along);
    default: return QPoint(along, kH - 1 + d + out);
    }
  };
  std::vector<std::vector<QPoint>> runs;
  for (int e = 0; e < 4; ++e)
    for (int d = -2; d <= 8; ++d) {
      runs.push_back({at(e, d, 4), at(e, d, 24)});                     // along the edge
      runs.push_back({at(e, d, 12), at(e, d, 12)});                    // a point
      runs.push_back({at(e, d, 12), at(e, d, 13, 1)});                 // one step out
      runs.push_back({at(e, d, 6), at(e, d, 18, 7)});                  // away, slanting
      runs.push_back({at(e, d, 2, 5), at(e, d, 9), at(e, d, 16, 5)});  // to the edge and back
      // A zigzag whose joins touch the edge at d, the segments between
      // lying beyond it.
      std::vector<QPoint> zigzag;
      for (int k = 0; k < 8; ++k)
        zigzag.push_back(at(e, d, 1 + 3 * k, k % 2 ? 3 : 0));
      runs.push_back(zigzag);
      // In, out past the edge, along it, and in again: the run is cut there.
      runs.push_back({at(e, -12, 5), at(e, d, 8), at(e, d, 14, 4), at(e, d, 20), at(e, -10, 24),
                      at(e, -3, 27)});
    }
  // Across the picture and over two edges at once.
  runs.push_back({QPoint(-20, -20), QPoint(kW + 20, kH + 20), QPoint(-9, kH + 3), QPoint(kW + 5, -4)});
  const TPenStyle styles[] = {psSolid, psDash, psDot};
  const Qt::PenStyle qtStyles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine};
  for (int width = 1; width <= 4; ++width)
    for (int s = 0; s < 3; ++s)
      for (const std::vector<QPoint>& run : runs) {
        SCOPED_TRACE(testing::Message() << "width " << width << ", style " << s << ", from ("
                                        << run[0].x() << "," << run[0].y() << ") over "
                                        << run.size() << " points");
        const TPen pen{clBlue, width, styles[s]};
        QImage ours(kW, kH, QImage::Format_RGB32), all(kW, kH, QImage::Format_RGB32);
        ours.fill(Qt::white);
        all.fill(Qt::white);
        TCanvas c(&ours);
        c.Pen = pen;
        c.LineRun(run.data(), run.size());
        c.Release();
        EXPECT_EQ(c.PenPos, run.back());
        if (s == 0 && width <= 2) {
          // Written into the pixels, each pixel kept or not on its own: the
          // segments drawn on a wider picture, the picture's part of it.
          QImage wider(kW + 2 * kPad, kH + 2 * kPad, QImage::Format_RGB32);
          wider.fill(Qt::white);
          TCanvas w(&wider);
          w.Pen = pen;
          for (size_t i = 1; i < run.size(); ++i) {
            w.MoveTo(run[i - 1].x() + kPad, run[i - 1].y() + kPad);
            w.LineTo(run[i].x() + kPad, run[i].y() + kPad);
            w.Release();
          }
          all = wider.copy(kPad, kPad, kW, kH);
        } else {
          // The painter's pen, every segment given to it.
          QPainter p(&all);
          p.setPen(QPen(QColor(0, 0, 255), width, qtStyles[s], width > 1 ? Qt::RoundCap : Qt::SquareCap,
                        Qt::RoundJoin));
          for (size_t i = 1; i < run.size(); ++i)
            p.drawLine(run[i - 1], run[i]);
        }
        int differing = 0;
        for (int y = 0; y < kH; ++y)
          differing += std::memcmp(ours.constScanLine(y), all.constScanLine(y), size_t(kW) * 4) != 0;
        EXPECT_EQ(differing, 0);
      }
}

// A solid 3- to 6-px segment is written without the painter's stroker, and
// sets exactly the painter's pixels: every step up to the longest written
// so and past it, from every place of the picture's rows and columns,
// inside, over each edge and far down a tall picture, on full-colour and
// 8-bit pictures, segment after segment as a curve's run.
TEST(Canvas, WideSolidLinesSetThePaintersPixels) {
  struct Case {
    int width;
    QPoint a, b;
  };
  std::vector<Case> cases;
  for (int width = 3; width <= 7; ++width)
    for (int dx = -34; dx <= 34; ++dx)
      for (int dy = -34; dy <= 34; ++dy)
        if (width != 7 || (dx % 5 == 0 && dy % 5 == 0))
          cases.push_back({width, QPoint(40, 40), QPoint(40 + dx, 40 + dy)});
  std::srand(5);
  for (int i = 0; i < 6000; ++i) {
    const int width = 3 + i % 4, x = std::rand() % 100 - 10, y = std::rand() % 100 - 10;
    cases.push_back({width, QPoint(x, y), QPoint(x + std::rand() % 21 - 10, y + std::rand() % 21 - 10)});
  }
  constexpr int kSize = 80;
  for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_Indexed8}) {
    auto blank = [&](int height) {
      QImage img(kSize, height, format);
      if (format == QImage::Format_Indexed8) {
        img.setColorTable({0xFFFFFFFFu, 0xFF0000FFu});
        img.fill(0u);
      } else {
        img.fill(Qt::white);
      }
      return img;
    };
    auto painted = [&](QImage& img, const Case& k) {
      // The painter on the picture itself; an 8-bit one through its index view.
      QImage view = format == QImage::Format_Indexed8
                        ? QImage(img.bits(), img.width(), img.height(), img.bytesPerLine(),
                                 QImage::Format_Grayscale8)
                        : img;
      QPainter p(format == QImage::Format_Indexed8 ? &view : &img);
      p.setPen(QPen(format == QImage::Format_Indexed8 ? QColor(1, 1, 1) : QColor(0, 0, 255), k.width,
                    Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawLine(k.a, k.b);
    };
    int differing = 0;
    for (const Case& k : cases) {
      QImage ours = blank(kSize), theirs = blank(kSize);
      TCanvas c(&ours);
      c.Pen = TPen{clBlue, k.width, psSolid};
      c.MoveTo(k.a.x(), k.a.y());
      c.LineTo(k.b.x(), k.b.y());
      c.Release();
      painted(theirs, k);
      if (ours.convertToFormat(QImage::Format_RGB32) != theirs.convertToFormat(QImage::Format_RGB32)) {
        if (++differing <= 10)
          ADD_FAILURE() << "format " << format << ", width " << k.width << ", (" << k.a.x() << ","
                        << k.a.y() << ")-(" << k.b.x() << "," << k.b.y() << ")";
      }
    }
    EXPECT_EQ(differing, 0) << "of " << cases.size();
    // Far down a page-tall picture, as one run of a curve.
    std::vector<QPoint> run;
    for (int y = 3300; y < 3420; y += 1 + std::rand() % 6)
      run.emplace_back(std::rand() % 90 - 5, y);
    for (int width = 3; width <= 6; ++width) {
      QImage ours = blank(3400), theirs = blank(3400);
      TCanvas c(&ours);
      c.Pen = TPen{clBlue, width, psSolid};
      c.LineRun(run.data(), run.size());
      c.Release();
      for (size_t i = 1; i < run.size(); ++i)
        painted(theirs, {width, run[i - 1], run[i]});
      EXPECT_TRUE(ours.convertToFormat(QImage::Format_RGB32) == theirs.convertToFormat(QImage::Format_RGB32))
          << "format " << format << ", width " << width;
    }
  }
}

// Lines are drawn in the order given, whatever else is drawn between them:
// a fill over a line hides it, a later line of another colour crosses an
// earlier one on top, and an 8-bit picture's colour table takes the
// colours in drawing order.
TEST(Canvas, LinesAndOtherDrawingKeepTheirOrder) {
  for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_Indexed8}) {
    QImage img(20, 20, format);
    if (format == QImage::Format_Indexed8) {
      img.setColorTable({TColorToQRgb(clWhite)});
      img.fill(0u);
    } else {
      img.fill(Qt::white);
    }
    TCanvas c(&img);
    c.Pen = TPen{clRed, 1, psSolid};
    c.MoveTo(0, 10);
    c.LineTo(20, 10);
    c.Brush = TBrush{clWhite, bsSolid};
    c.FillRect(QRect(5, 5, 10, 10));  // over the middle of the red line
    c.Pen = TPen{clBlue, 1, psSolid};
    c.MoveTo(2, 0);
    c.LineTo(2, 20);  // across the red line's left end
    c.Pen = TPen{clRed, 2, psSolid};
    c.MoveTo(0, 2);
    c.LineTo(20, 2);  // a 2-px red line over the blue one
    c.Release();
    const QImage rgb = img.convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(pixels::At(rgb, 8, 10), 0xFFFFFFu) << "format " << format;
    EXPECT_EQ(pixels::At(rgb, 17, 10), 0xFF0000u);
    EXPECT_EQ(pixels::At(rgb, 2, 10), 0x0000FFu);
    EXPECT_EQ(pixels::At(rgb, 2, 2), 0xFF0000u);
    if (format == QImage::Format_Indexed8) {
      ASSERT_GE(img.colorCount(), 3);
      EXPECT_EQ(img.color(1) & 0xFFFFFFu, 0xFF0000u);  // red came first
      EXPECT_EQ(img.color(2) & 0xFFFFFFu, 0x0000FFu);
    }
  }
}

// The canvas keeps the picture's pixels between lines while it is open. A
// copy of the picture taken in between keeps what it showed, the picture
// gets every line once released, and a picture handed to the canvas anew is
// drawn on, not the old one.
TEST(Canvas, LinesAfterACopyGoToThePictureOnly) {
  for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_Indexed8}) {
    QImage img(20, 20, format);
    if (format == QImage::Format_Indexed8) {
      img.setColorTable({TColorToQRgb(clWhite)});
      img.fill(0u);
    } else {
      img.fill(Qt::white);
    }
    TCanvas c(&img);
    c.MoveTo(0, 2);
    c.LineTo(20, 2);
    c.Q(clBlack);  // draws the line; the canvas stays open
    const QImage copy = img;
    c.MoveTo(0, 5);
    c.LineTo(20, 5);
    c.Release();
    EXPECT_EQ(pixels::Count(copy.convertToFormat(QImage::Format_RGB32), 0x000000), 20);
    EXPECT_EQ(pixels::Count(img.convertToFormat(QImage::Format_RGB32), 0x000000), 40);

    QImage other = img.copy();
    c.MoveTo(0, 8);
    c.LineTo(20, 8);
    c.Q(clBlack);
    img = other;  // another picture in the same variable, without a release
    c.MoveTo(0, 11);
    c.LineTo(20, 11);
    c.Release();
    EXPECT_EQ(pixels::Count(img.convertToFormat(QImage::Format_RGB32), 0x000000), 60)
        << "format " << format;
  }
}
