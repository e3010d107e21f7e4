// What a screen holds it shows: a generated table of screen kinds (a live
// time track, a history screen's week, a depth track, a lithology column),
// the commands and passes that size, scale, zoom, rebuild, grow or redraw
// them, and three places in their data (its start, middle and end). Every
// stretch shown there is the stretch of the same data drawn at once, and
// the data's first and last stretch carry its pixels.
#include "CommandsRig.h"

#include "controls/DepthTrack.h"
#include "controls/Lithology.h"
#include "controls/TimeTrack.h"
#include "platform/TimeUtil.h"
#include "viewer/threads/LithologyThread.h"

#include <QCryptographicHash>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>
#include <functional>
#include <map>
#include <optional>

namespace {

enum class Kind { LiveTime, HistoryWeek, Depth, Column };
enum class Act { None, Scale, Zoom, Refresh, SearchBack, Pass, Growth, Settings };

const char* KindName(Kind k) {
  switch (k) {
    case Kind::LiveTime: return "live time track";
    case Kind::HistoryWeek: return "history week";
    case Kind::Depth: return "depth track";
    case Kind::Column: return "lithology column";
  }
  return "";
}

struct Case {
  Kind kind;
  Act act;
  int arg = 0;  // the scale's index or the zoom's tag
  std::string Name() const {
    static const char* acts[] = {"as loaded", "Scale", "Zoom", "Refresh", "Search, Back Online",
                                 "a live pass", "growth", "a rebuild after a settings change"};
    std::string s = std::string(KindName(kind)) + ", " + acts[int(act)];
    if (act == Act::Scale || act == Act::Zoom)
      s += " " + std::to_string(arg);
    return s;
  }
};

// Every kind with every action that applies to it: a lithology column has
// no zoom and no curves to edit.
std::vector<Case> GeneratedCases() {
  std::vector<Case> cases;
  for (Kind k : {Kind::LiveTime, Kind::HistoryWeek, Kind::Depth, Kind::Column}) {
    cases.push_back({k, Act::None});
    for (int s : {10, 30, 60})
      cases.push_back({k, Act::Scale, s});
    if (k != Kind::Column)
      for (int z = 100; z <= 500; z += 100)
        cases.push_back({k, Act::Zoom, z});
    cases.push_back({k, Act::Refresh});
    cases.push_back({k, Act::SearchBack});
    cases.push_back({k, Act::Pass});
    cases.push_back({k, Act::Growth});
    if (k != Kind::Column)
      cases.push_back({k, Act::Settings});
  }
  return cases;
}

// One hash per row of a picture: pictures are compared row by row, and
// only a differing row is looked at closer.
std::vector<QByteArray> RowHashes(const QImage& img) {
  std::vector<QByteArray> rows;
  const QImage rgb = img.convertToFormat(QImage::Format_RGB32);
  rows.reserve(size_t(rgb.height()));
  for (int y = 0; y < rgb.height(); ++y)
    rows.push_back(QCryptographicHash::hash(
        QByteArrayView(reinterpret_cast<const char*>(rgb.constScanLine(y)),
                       rgb.width() * 4),
        QCryptographicHash::Md5));
  return rows;
}

// Whether a picture holds a pixel of colour c.
bool Holds(const QImage& img, QRgb c) {
  const QImage rgb = img.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < rgb.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (int x = 0; x < rgb.width(); ++x)
      if ((line[x] & 0xFFFFFF) == (c & 0xFFFFFF))
        return true;
  }
  return false;
}

// The rows r of a widget as a paint shows them.
QImage Shown(QWidget& w, const QRect& r) {
  QImage img(r.size(), QImage::Format_RGB32);
  img.fill(Qt::black);
  w.render(&img, QPoint(), QRegion(r), QWidget::RenderFlags());
  return img;
}

constexpr QRgb kCurve = 0xFF0000;  // the fixture's curves: TColor 255, red
constexpr int kLiveSpan = 4 * 86400;  // past the live cap of 10 s a pixel from zoom 200
constexpr int kWeekData = 6 * 86400 + 480;  // a well younger than the week
constexpr int kDepthSpan = 800;

class ShowsTest : public CommandsTest {
protected:
  void SetUp() override {
    CommandsTest::SetUp();
    commands.now = kStart + 3600;
  }

  // The screen of the case's kind, built and loaded as a download leaves it.
  void Open(Kind k, bool load = true) {
    QString path = testenv::FixturePath("screens/shows.xml");
    if (k == Kind::HistoryWeek) {
      QByteArray text = testenv::ReadTextFile(path).toUtf8();
      text.replace("<HistoryScreen>false</HistoryScreen>", "<HistoryScreen>true</HistoryScreen>");
      path = TempPath("shows-history.xml");
      ASSERT_TRUE(testenv::WriteTextFile(path, text));
    }
    window = std::make_unique<TMDIForm>(nullptr, path, 0);
    window->resize(1200, 900);
    window->StartTime = kStart;
    window->StartTimeIndex = kStart - 5 * 86400;
    window->SkipLastDepthLookup = false;
    window->Seams().LastDepthLookup = [](TMDIForm*, viewer::ScreenObject*) { return 2467.0f; };
    window->Seams().StartHistoryDownload = [](TMDIForm*) {};
    window->WellID = "W-001";
    window->WellboreID = "WB-001-1";
    window->GetScreenObjects(true);
    window->show();
    QCoreApplication::processEvents();
    if (load)
      Load(k);
  }
  QScrollArea* Box(Kind k) const {
    const int id = k == Kind::Depth ? 50 : k == Kind::Column ? 60 : 40;
    return Control<QScrollArea>(QStringLiteral("graph_scroll") + QString::number(id));
  }
  TGraphicControl2* Time() const {
    return Control<TGraphicControl2>(TMDIForm::GraphChildName("timeGraph", 40, 41));
  }
  TGraphicControl3* Depth() const {
    return Control<TGraphicControl3>(TMDIForm::GraphChildName("depthGraph", 50, 51));
  }
  TLithologyControl* Column() const {
    return Control<TLithologyControl>(TMDIForm::GraphChildName("Lithology", 60, 61));
  }
  QWidget* Shown(Kind k) const {
    if (k == Kind::Depth)
      return Depth();
    if (k == Kind::Column)
      return Column();
    return Time();
  }

  // The samples of the data, in time or depth units from the track's start.
  static float ValueAt(int p) { return 50 + 40 * std::sin(float(p) / 5000.0f); }
  void Load(Kind k) {
    switch (k) {
      case Kind::LiveTime: {
        // A live track's history, and then its samples one by one.
        TGraphicControl2* t = Time();
        ASSERT_TRUE(t);
        timeSamples.clear();
        for (int s = 0; s <= kLiveSpan; s += 60)
          timeSamples.push_back({ValueAt(s), s, t->StartTime() + s});
        t->AppendSamples(1, timeSamples, "u", false);
        t->SetRebuildScale(true);
        t->Paint();
        break;
      }
      case Kind::HistoryWeek: {
        TGraphicControl2* t = Time();
        ASSERT_TRUE(t);
        const int64_t start = window->StartTimeIndex + window->TimeZoneOffset;
        t->SetStartTime(start);
        timeSamples.clear();
        for (int s = 0; s <= kWeekData; s += 300)
          timeSamples.push_back({ValueAt(s), s, start + s});
        t->AppendSamples(1, timeSamples, "u", false);
        t->SetRebuildScale(true);
        t->Paint();
        break;
      }
      case Kind::Depth: {
        TGraphicControl3* d = Depth();
        ASSERT_TRUE(d);
        depthSamples.clear();
        for (int p = 0; p <= kDepthSpan; p += 2)
          depthSamples.push_back({ValueAt(p * 100), float(p)});
        d->AppendSamples(1, depthSamples, "u");
        d->SetRebuildScale(true);
        d->Paint();
        break;
      }
      case Kind::Column: {
        // The download reaches below the window a live pass asks for.
        TLithologyControl* c = Column();
        ASSERT_TRUE(c);
        window->Download.LithologyEntries.clear();
        screen::LithologyEntry e;
        e.Column = c;
        e.DepthEnd = 2460;
        e.Intervals = Intervals(1960, 2520, "Sandstone.bmp");
        held = e.Intervals;
        window->Download.LithologyEntries.push_back(std::move(e));
        window->ReadDataFileLithology(window->Download.LithologyEntries.back());
        break;
      }
    }
    QCoreApplication::processEvents();
  }
  static std::vector<logLithologyInterval_Struct> Intervals(int from, int to, const char* rock) {
    std::vector<logLithologyInterval_Struct> list;
    for (int d = from; d < to; d += 20) {
      logLithologyInterval_Struct iv;
      iv.MdTop = QString::number(d);
      iv.MdBottom = QString::number(d + 20);
      Lithology_Struct s;
      s.Percent = d % 40 ? QStringLiteral("60") : QStringLiteral("70");
      s.Picture = QString::fromLatin1(rock);
      s.Name = QStringLiteral("Rock");
      iv.Lithologies.push_back(s);
      s.Percent = d % 40 ? QStringLiteral("40") : QStringLiteral("30");
      s.Picture = QStringLiteral("Coal.bmp");
      s.Name = QStringLiteral("Coal");
      iv.Lithologies.push_back(s);
      list.push_back(iv);
    }
    return list;
  }

  // The user's command, or what the screen's timers do.
  void Apply(const Case& c) {
    QWidget* w = Shown(c.kind);
    ASSERT_TRUE(w);
    switch (c.act) {
      case Act::None: break;
      case Act::Scale: {
        window->GraphMouseDown(w, Qt::RightButton, QPoint(5, 5));
        CloseMenus();
        if (c.kind == Kind::LiveTime || c.kind == Kind::HistoryWeek) {
          Click(("Scale" + std::to_string(c.arg) + "MenuItem").c_str());
        } else {
          const char* item = c.arg == 10 ? "DepthScale2MenuItem"
                             : c.arg == 30 ? "DepthScale3MenuItem"
                                           : "DepthScale5MenuItem";
          Click(item);
        }
        break;
      }
      case Act::Zoom:
        window->GraphMouseDown(w, Qt::RightButton, QPoint(5, 5));
        CloseMenus();
        Click(("GraphZoom" + std::to_string(c.arg / 100)).c_str());
        break;
      case Act::Refresh:
        window->Rebuild(std::nullopt);
        QCoreApplication::processEvents();
        Load(c.kind);
        break;
      case Act::SearchBack:
        window->Rebuild(kStart - 86400);
        QCoreApplication::processEvents();
        Load(c.kind);
        window->Rebuild(kStart);
        QCoreApplication::processEvents();
        Load(c.kind);
        break;
      case Act::Pass:
      case Act::Growth: {
        const bool grow = c.act == Act::Growth;
        if (c.kind == Kind::LiveTime || c.kind == Kind::HistoryWeek) {
          TGraphicControl2* t = Time();
          t->SetRealTimeStarted(true);
          const int last = timeSamples.back().position;
          for (int s = last + 60; s <= last + (grow ? 6 * 3600 : 600); s += 60) {
            timeSamples.push_back({ValueAt(s), s, t->StartTime() + s});
            t->SetXY(ValueAt(s), s, 1, "u", t->StartTime() + s, false);
          }
        } else if (c.kind == Kind::Depth) {
          TGraphicControl3* d = Depth();
          const int last = int(depthSamples.back().position);
          for (int p = last + 2; p <= last + (grow ? 600 : 20); p += 2) {
            depthSamples.push_back({ValueAt(p * 100), float(p)});
            d->SetXY(ValueAt(p * 100), float(p), 1, "u");
          }
        } else {
          screen::LithologyEntry& e = window->Download.LithologyEntries.back();
          if (grow) {
            // A download that reaches further down than the column is high.
            e.Intervals = Intervals(1960, 2900, "Shale.bmp");
            held = e.Intervals;
            window->ReadDataFileLithology(e);
            break;
          }
          // Three passes over the window above the column's end: each
          // replaces the intervals there and leaves those below.
          e.Feed = std::make_shared<TLithologyFeed>();
          for (const char* rock : {"Shale.bmp", "Limestone.bmp", "Shale.bmp"}) {
            e.Feed->Intervals = Intervals(1960, 2460, rock);
            window->ReadDataFileLithology(e);
          }
          std::vector<logLithologyInterval_Struct> kept;
          for (const auto& iv : held)
            if (iv.MdTop.toInt() >= 2460)
              kept.push_back(iv);
          held = e.Feed->Intervals;
          held.insert(held.end(), kept.begin(), kept.end());
          e.Feed.reset();
        }
        break;
      }
      case Act::Settings:
        // The curve's range edited: its columns are drawn again.
        if (c.kind == Kind::Depth) {
          Depth()->Modify_Curve(1, 0, 150, 255, 1, "Curve", false, 0, false, false, 0, 0, 0, false,
                                -1, -1);
          Depth()->SetRebuildCurveScale(true);
          Depth()->Paint();
        } else {
          Time()->Modify_Curve(1, 0, 150, 255, 1, "Curve", false, 0, false, false, 0, 0, 0, false,
                               -1, -1);
          Time()->SetRebuildCurveScale(true);
          Time()->Paint();
        }
        break;
    }
    QCoreApplication::processEvents();
  }

  // The rows of the data's first and last sample (or interval), on the
  // shown control.
  std::pair<int, int> DataRows(Kind k) const {
    if (k == Kind::Depth) {
      const auto& pts = Depth()->CurveList().front()->Points;
      return {pts.front().Y, pts.back().Y};
    }
    if (k == Kind::Column) {
      const TLithologyControl* c = Column();
      int first = INT_MAX, last = INT_MIN;
      for (const auto* iv : c->Intervals) {
        first = std::min(first, iv->TopPixel);
        last = std::max(last, iv->BottomPixel - 1);
      }
      return {first, last};
    }
    const auto& pts = Time()->CurveList().front()->Points;
    return {pts.front().Y, pts.back().Y};
  }

  // The same data drawn at once on the same control: its samples again
  // in one batch and one rebuild, or the column cleared and loaded with
  // every interval the screen holds.
  void DrawAtOnce(Kind k) {
    if (k == Kind::Depth) {
      TGraphicControl3* d = Depth();
      d->ClearSamples();
      d->AppendSamples(1, depthSamples, "u");
      d->SetRebuildScale(true);
      d->Paint();
    } else if (k == Kind::Column) {
      TLithologyControl* c = Column();
      c->ClearAllLithology();
      for (const auto& iv : held) {
        const int id = c->AddInterval(iv.MdTop.toInt(), iv.MdBottom.toInt());
        for (const auto& s : iv.Lithologies)
          c->AddLithology(id, s.Percent.toInt(), s.Picture, s.Name);
      }
    } else {
      TGraphicControl2* t = Time();
      t->ClearSamples();
      // At the height the screen left: rows a growth would add below the
      // data (and the labels they bring) are no part of what it shows.
      t->AppendSamples(1, timeSamples, "u", true);
      t->SetRebuildScale(true);
      t->Paint();
    }
    QCoreApplication::processEvents();
  }

  std::vector<TGraphicControl2::Sample> timeSamples;
  std::vector<TGraphicControl3::Sample> depthSamples;
  std::vector<logLithologyInterval_Struct> held;
};

TEST_F(ShowsTest, EveryStretchOfEveryKindAfterEveryActionIsTheDataDrawnAtOnce) {
  int checked = 0;
  for (const Case& c : GeneratedCases()) {
    SCOPED_TRACE(c.Name());
    Open(c.kind);
    if (HasFatalFailure())
      return;
    Apply(c);
    if (HasFatalFailure())
      return;
    QWidget* w = Shown(c.kind);
    QScrollArea* box = Box(c.kind);
    ASSERT_TRUE(w && box);
    const auto [first, last] = DataRows(c.kind);
    // The data lies on the control, and the box can show all of it.
    ASSERT_GE(first, 0);
    EXPECT_LT(last, w->height()) << "the data's end lies below the control";
    const int content = box->widget()->height();
    EXPECT_GE(content, w->y() + last + 1) << "the scroll range ends before the data";
    if (c.kind == Kind::HistoryWeek && c.act != Act::Growth && c.act != Act::Pass) {
      // A history track's range ends at its data's last time.
      EXPECT_LE(w->height() - last, 2 * timetrack::kMajorRow * std::max(1, c.arg / 100))
          << "the scroll range runs past the data";
    }
    // The stretch shown at the data's start, middle and end, as the box
    // shows it there.
    const int view = box->viewport()->height();
    struct Stretch {
      const char* where;
      QRect rows;
      QImage shown;
    };
    std::vector<Stretch> stretches;
    for (const auto& [where, row] : {std::pair{"start", first}, std::pair{"middle", (first + last) / 2},
                                     std::pair{"end", last}}) {
      box->verticalScrollBar()->setValue(w->y() + row - view / 2);
      QCoreApplication::processEvents();
      const int top = box->verticalScrollBar()->value() - w->y();
      const QRect rows = QRect(0, top, w->width(), view).intersected(w->rect());
      stretches.push_back({where, rows, ::Shown(*w, rows)});
    }
    // A curve's pixels, or a column's black dividers between its shares.
    const QRgb mark = c.kind == Kind::Column ? 0x000000 : kCurve;
    EXPECT_TRUE(Holds(stretches.front().shown, mark)) << "the data's first stretch is blank";
    EXPECT_TRUE(Holds(stretches.back().shown, mark)) << "the data's last stretch is blank";
    DrawAtOnce(c.kind);
    for (const Stretch& s : stretches) {
      // Rows the screen grew to past its data may be laid out anew shorter.
      const QRect rows = s.rows.intersected(w->rect());
      const QImage once = ::Shown(*w, rows);
      const std::vector<QByteArray> a = RowHashes(s.shown.copy(0, 0, rows.width(), rows.height())),
                                    b = RowHashes(once);
      if (a != b) {
        size_t y = 0;
        while (y < a.size() && y < b.size() && a[y] == b[y])
          ++y;
        ADD_FAILURE() << "the stretch at the data's " << s.where << " (rows " << s.rows.top()
                      << " to " << s.rows.bottom() << ") differs from the data drawn at once, "
                      << "first at row " << s.rows.top() + int(y);
      }
    }
    ++checked;
  }
  EXPECT_GT(checked, 40);
}

// A live screen whose history download ended with every curve refused
// has no history rows: it takes the live samples all the same, and its
// graph follows them to now (it stayed at its oldest hours).
TEST_F(ShowsTest, AScreenWhoseHistoryFailedFollowsNowAsALiveScreenDoes) {
  Open(Kind::LiveTime, false);
  TGraphicControl2* t = Time();
  QScrollArea* box = Box(Kind::LiveTime);
  ASSERT_TRUE(t && box);
  viewer::ScreenObject* r = Record("time");
  ASSERT_TRUE(r);
  r->Curves.front().RealtimeMnemonic = "HKLA";
  screen::curveLogstruct e;
  e.Track = t;
  e.Object = r;
  e.CurveIndex = 0;
  e.ObjectType = 10;
  e.Status = 500;
  window->Download.HistoryEntries.push_back(std::move(e));
  box->verticalScrollBar()->setValue(0);
  // Now, half a day after the track's start.
  auto publish = [&](int64_t utc) {
    screen::real_data_struct v;
    v.mnemonic = "HKLA";
    v.value = "42";
    v.uom = "u";
    v.dTim = platform::QFormatUtc(utc, "%Y-%m-%dT%H:%M:%SZ");
    window->Shared->RealTimeValues.Replace({v});
  };

  // While its windows are still to come, the history may yet arrive.
  window->Download.HistoryWindowsLeft = 1;
  publish(kStart);
  window->RealTimeTimerTimer();
  EXPECT_TRUE(t->CurveList().front()->Points.empty());

  // The download ended without a row.
  window->Download.HistoryWindowsLeft = 0;
  for (int k = 0; k < 3; ++k) {
    publish(kStart + 10 * k);
    window->RealTimeTimerTimer();
  }
  const auto& points = t->CurveList().front()->Points;
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points.back().Time, t->StartTime() + 43200 + 20);
  window->GraphAutoScrollTimerTimer();
  QCoreApplication::processEvents();
  const int row = points.back().Y;
  const int value = box->verticalScrollBar()->value();
  EXPECT_GT(value, 0) << "the graph stays at its oldest hours";
  EXPECT_LE(value, row);
  EXPECT_GT(value + box->viewport()->height(), row) << "now is not in view";
  // Drawn as it came, the first sample too: the rows it went to were there.
  const QRect rows = QRect(0, row - 100, t->width(), 200).intersected(t->rect());
  const QImage shown = ::Shown(*t, rows);
  EXPECT_TRUE(Holds(shown, kCurve));
  t->SetRebuildScale(true);
  t->Paint();
  EXPECT_EQ(RowHashes(shown), RowHashes(::Shown(*t, rows)));
}

} // namespace
