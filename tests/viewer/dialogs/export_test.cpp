/*
 * Drives the depth and time export dialogs through their own buttons and fields, with scripted
 * prompts and no real server or file opener. The fixture gives each prepared dialog a Runner that
 * records the request and returns the work that yields the reply, and an OpenFile that notes the
 * path. A press of OK therefore runs the whole path: input check, request, wait with the loading
 * window, save prompt, written file, opened file. What the dialogs store for a user stays on disk
 * between dialogs of one test, which the reopening test relies on.
 */
#include "platform/Prompter.h"
#include "support/TestEnv.h"
#include "viewer/dialogs/DialogParts.h"
#include "viewer/dialogs/FrmEditCurves.h"
#include "viewer/dialogs/FrmExport.h"
#include "viewer/dialogs/FrmLoading.h"
#include "viewer/document/SessionFiles.h"
#include "viewer/threads/ThreadProtocol.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimeEdit>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

namespace {

// The first text becomes the tag in the request, the second is what a grid row shows. "bad name"
// holds a space and so cannot be a tag; a row that shows "Broken" is a known curve that must still
// be left out.
std::vector<localdb::StandardValue_Struct> ExportValues() {
  return {{QStringLiteral("ROP"), QStringLiteral("Rate of penetration")},
          {QStringLiteral("WOB"), QStringLiteral("Weight on bit")},
          {QStringLiteral("bad name"), QStringLiteral("Broken")}};
}

// An export that answers text at once.
ExportWorkFn Answering(const QByteArray& text) {
  return [text](const std::atomic<bool>*) { return text; };
}

// An export that ends when the test says so, or once it is given up (or,
// so that a fault cannot hang the test, after 20 s).
ExportWorkFn Held(std::shared_ptr<std::atomic<bool>> released) {
  // The flag is held by shared pointer because a cancelled wait leaves its worker running for a
  // moment, possibly after the test's own variables are gone.
  return [released](const std::atomic<bool>* stop) {
    for (int i = 0; i < 4000 && !*released && !(stop && *stop); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return QByteArray("Depth,ROP\n1.0,2\n");
  };
}

// A press and release in the middle of w, as the window system delivers
// them (through the application's event filters).
void ClickAsUser(QWidget* w) {
  const QPointF at = QPointF(w->rect().center());
  QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  // Sent, not posted: the press is fully handled before the release is built, and both are done
  // when this function returns.
  QApplication::sendEvent(w, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &release);
}

// What minimising and restoring a window gives it: a hide and a show from
// the window system.
void MinimiseAndRestore(QWidget& w) {
  w.showMinimized();
  QCoreApplication::processEvents();
  // The events are sent by hand as well, so the dialog's handlers run even on a platform that
  // reports no minimising.
  QHideEvent hidden;
  QApplication::sendEvent(&w, &hidden);
  w.showNormal();
  QShowEvent shown;
  QApplication::sendEvent(&w, &shown);
  QCoreApplication::processEvents();
}

QByteArray ReadBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class ExportDialogsTest : public MorwickTest {
protected:
  // A wait cancelled gives its worker up; the worker must end before the
  // process does, or the list of given-up workers drops it still running.
  void TearDown() override {
    JoinAbandonedThreads();
    MorwickTest::TearDown();
  }
  // Must be declared before the scope object that points to it: members end in reverse order, so
  // the scope ends while the prompter still exists.
  platform::ScriptedPrompter prompter;
  platform::ScopedPrompter scoped{&prompter};
  std::vector<ExportRequest> requests;
  QStringList opened;
  // Read when the Runner is called, not when the dialog is prepared, so a test may change it at
  // any time before it presses OK.
  QByteArray reply = "Depth,ROP\n1.0,2\n";

  // Works for both export dialogs, which share these member names. The dialog is shown last, when
  // its data and replacements are in place; a test that needs another Runner sets it afterwards.
  template <typename D> void Prepare(D& dlg) {
    dlg.SetExportInfo(ExportValues(), QStringLiteral("Well A"), QStringLiteral("Bore 1"), QStringLiteral("W1"),
                      QStringLiteral("B1"), QStringLiteral("ann"));
    dlg.Runner = [this](const ExportRequest& r) {
      requests.push_back(r);
      return Answering(reply);
    };
    dlg.OpenFile = [this](const QString& p) { opened << p; };
    dlg.show();
  }
};

TEST(ExportHelpers, IntervalTenthsAndNames) {
  // 0.25 is 2.5 tenths and must give 2, not 3. 2.3 and 0.7 have no exact binary form, yet must
  // give 23 and 7 and not one tenth less.
  const std::pair<double, int> tenths[] = {{0.1, 1}, {0.25, 2}, {1.5, 15}, {2.3, 23}, {0.7, 7}};
  for (auto [in, out] : tenths)
    EXPECT_EQ(IntervalTenths(in), out) << in;
  EXPECT_TRUE(IsXmlName(QStringLiteral("ROP_AVG-1.x")));
  // The names end up as tags, so an empty text, a leading digit, a space and markup characters are
  // refused. "xmlns" is well formed but refused too.
  for (const char* bad : {"", "1ROP", "a b", "a<b", "a/>", "xmlns"})
    EXPECT_FALSE(IsXmlName(QString::fromLatin1(bad))) << bad;
  // Only a bare line feed gains a carriage return; the pair already in the input must not become a
  // doubled one.
  EXPECT_EQ(ToCrLf("a\nb\r\nc\n"), QByteArray("a\r\nb\r\nc\r\n"));
}

TEST(ExportHelpers, CurveListFileLayoutAndShortFiles) {
  const QByteArray b = PackCurveList({QStringLiteral("Weight on bit"), QString()});
  // The layout is a four-byte row count, lowest byte first, then 251 bytes for each row with the
  // text ended by a zero byte. Two rows make 506 bytes; the null string takes a full row as well.
  ASSERT_EQ(b.size(), 4 + 2 * 251);
  EXPECT_EQ(b.left(4), QByteArray("\x02\0\0\0", 4));
  EXPECT_EQ(b.mid(4, 14), QByteArray("Weight on bit\0", 14));
  QByteArray three = PackCurveList({"a", "b", "c"});
  // The cut leaves 606 bytes: the count, two whole rows and 100 of the 251 bytes of the third. The
  // count still says 3, but a row that is not complete is dropped.
  EXPECT_EQ(UnpackCurveList(three.left(4 + 2 * 251 + 100)), (QStringList{"a", "b"}));
  QByteArray huge = three;
  // The top byte turns the count into 0x3B000003, or 989,855,747. The reader has to stop at the
  // three rows the bytes really hold.
  huge[3] = 0x3B;  // about 10^9 rows announced
  EXPECT_EQ(UnpackCurveList(huge).size(), 3);
  huge[3] = char(0xFF);  // negative
  EXPECT_TRUE(UnpackCurveList(huge).isEmpty());
}

TEST_F(ExportDialogsTest, DepthIntervalIsSetBackAndSentInTenths) {
  Tfrm_ExportDepth dlg;
  Prepare(dlg);
  dlg.txtInterval->setValue(0.05);
  EXPECT_DOUBLE_EQ(dlg.txtInterval->value(), 0.1);
  const std::pair<double, const char*> table[] = {{0.05, "1"}, {0.25, "2"}, {1.5, "15"}, {2.3, "23"}};
  for (auto [typed, sent] : table) {
    Tfrm_ExportDepth d;
    Prepare(d);
    d.btn_AddCurveClick();
    // Row 0 is set by number, so the pass works whether or not a list stored by an earlier pass
    // has already brought rows.
    d.SetRowValue(0, QStringLiteral("Weight on bit"));
    d.txtInterval->setValue(typed);
    d.btnOk->click();
    ASSERT_FALSE(requests.empty());
    // The list of requests grows over the passes, so the newest one is read. The interval travels
    // as whole tenths: 0.05 is first raised to 0.1 by the field and is sent as "1".
    EXPECT_EQ(requests.back().Interval, QString::fromLatin1(sent)) << typed;
    EXPECT_TRUE(requests.back().ByDepth);
    EXPECT_EQ(requests.back().StartDepth, QStringLiteral("0.00"));
    EXPECT_EQ(requests.back().EndDepth, QStringLiteral("0.10"));
  }
}

TEST_F(ExportDialogsTest, DepthChecksInOrder) {
  struct Case {
    double start, end;
    QStringList rows;
    const char* hint;  // empty: passes
  };
  // The first case breaks both rules and must report the depths, which are checked first. Equal
  // depths pass on to the curve check. An empty row, one with an unusable name and one that is not
  // in the list all count as no curve, while a single usable row is enough.
  const Case cases[] = {
      {5, 4, {}, "Please Enter start depth less than end depth"},
      {4, 4, {}, "Please Add Curves"},
      {0, 10, {""}, "Please Add Curves"},
      {0, 10, {"Broken", "Gone"}, "Please Add Curves"},
      {0, 10, {"", "Rate of penetration"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hint);
    Tfrm_ExportDepth dlg;
    Prepare(dlg);
    dlg.txtStartDepth->setValue(c.start);
    dlg.txtEndDepth->setValue(c.end);
    for (const QString& r : c.rows) {
      dlg.btn_AddCurveClick();
      dlg.SetRowValue(dlg.RowCount() - 1, r);
    }
    const size_t before = requests.size();
    EXPECT_EQ(dlg.CheckInput(), *c.hint == 0);
    if (*c.hint) {
      EXPECT_TRUE(dlg.err1->isVisible());
      EXPECT_EQ(dlg.err1->toolTip(), QString::fromLatin1(c.hint));
      dlg.btnOk->click();
      EXPECT_EQ(requests.size(), before);
      EXPECT_TRUE(dlg.isVisible());
    }
  }
}

TEST_F(ExportDialogsTest, TimeChecksAndMessages) {
  const QDate today(2024, 3, 10);
  struct Case {
    QDate start, end;
    QTime startTime, endTime;
    int interval;
    const char* hint;
    const char* at;
  };
  // In the first case the end also lies before the start, yet the start date in the future is
  // reported. The last column names the field that the error mark must stand beside.
  const Case cases[] = {
      {today.addDays(1), today, {}, {}, 10, "Please Choose Start Date BeforeOr Today", "txtStartDate"},
      {today, today.addDays(1), {}, {}, 10, "Please Choose End Date BeforeOr Today", "txtEndDate"},
      {today, today.addDays(-1), {}, {}, 10, "Please Choose End after start date", "txtEndDate"},
      {today, today, QTime(12, 0), QTime(8, 0), 0, "", ""},  // 0 is set back to 1; times not compared
      {today.addDays(-3), today, {}, {}, 5, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hint);
    Tfrm_ExportTime dlg;
    Prepare(dlg);
    dlg.Today = [today] { return today; };
    dlg.btn_AddCurveClick();
    dlg.SetRowValue(0, QStringLiteral("Rate of penetration"));
    dlg.txtStartDate->setDate(c.start);
    dlg.txtEndDate->setDate(c.end);
    // An empty time in the table is an invalid QTime, so midnight is set in its place.
    dlg.txtStartTime->setTime(c.startTime.isValid() ? c.startTime : QTime(0, 0));
    dlg.txtEndTime->setTime(c.endTime.isValid() ? c.endTime : QTime(0, 0));
    dlg.txtInterval->setValue(c.interval);
    EXPECT_EQ(dlg.CheckInput(), *c.hint == 0);
    if (*c.hint) {
      EXPECT_EQ(dlg.err1->toolTip(), QString::fromLatin1(c.hint));
      QWidget* box = dlg.findChild<QWidget*>(QString::fromLatin1(c.at));
      // The mark stands 3 pixels right of the field, level with its top. The point is mapped to
      // the dialog because the field may sit inside another container.
      EXPECT_EQ(dlg.err1->pos(), box->mapTo(&dlg, QPoint(box->width() + 3, 0)));
    }
  }
}

TEST_F(ExportDialogsTest, TimeRangeUsesTheZoneRulesOfTheChosenMoment) {
  const QByteArray oldTz = qgetenv("TZ");
  qputenv("TZ", "Europe/Berlin");
  // The C library keeps the zone rules it has read; without this call the new TZ value might not
  // be taken up.
  tzset();
  // Summer (+2 h) and winter (+1 h) seen from the same day.
  EXPECT_EQ(Tfrm_ExportTime::LocalToUtc(QDate(2020, 6, 1), QTime(10, 0)), 1590998400);  // 08:00Z
  EXPECT_EQ(Tfrm_ExportTime::LocalToUtc(QDate(2020, 1, 15), QTime(10, 0)), 1579078800);        // 09:00Z
  Tfrm_ExportTime dlg;
  Prepare(dlg);
  // One day after the chosen end, so that neither date counts as lying in the future and the check
  // lets the export through.
  dlg.Today = [] { return QDate(2020, 6, 2); };
  dlg.btn_AddCurveClick();
  dlg.SetRowValue(0, QStringLiteral("Weight on bit"));
  dlg.txtStartDate->setDate(QDate(2020, 1, 15));
  dlg.txtStartTime->setTime(QTime(10, 0));
  dlg.txtEndDate->setDate(QDate(2020, 6, 1));
  dlg.txtEndTime->setTime(QTime(10, 0));
  dlg.btnOk->click();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_FALSE(requests[0].ByDepth);
  // The same clock time at both ends gives different offsets: 10:00 is 09:00Z in January and
  // 08:00Z in June. One offset used for both would put one end an hour out.
  EXPECT_EQ(requests[0].StartTime, 1579078800);
  EXPECT_EQ(requests[0].EndTime, 1590998400);
  EXPECT_EQ(requests[0].Interval, QStringLiteral("10"));
  // qgetenv gives an empty array for a variable that is not set, so that case is restored by
  // removing it.
  if (oldTz.isEmpty())
    qunsetenv("TZ");
  else
    qputenv("TZ", oldTz);
  tzset();
}

TEST_F(ExportDialogsTest, SavedExportCurveListAndReopen) {
  {
    Tfrm_ExportDepth dlg;
    Prepare(dlg);
    for (const char* v : {"Weight on bit", "", "Rate of penetration", "Broken"}) {
      dlg.btn_AddCurveClick();
      dlg.SetRowValue(dlg.RowCount() - 1, QString::fromLatin1(v));
    }
    // Down then up moves the first row round and back.
    dlg.Data1->setCurrentCell(0, 0);
    dlg.btn_CurveDownClick();
    EXPECT_EQ(dlg.RowValue(1), QStringLiteral("Weight on bit"));
    EXPECT_EQ(dlg.Data1->currentRow(), 1);
    dlg.btn_UpCurveClick();
    EXPECT_EQ(dlg.RowValue(0), QStringLiteral("Weight on bit"));
    // The capital suffix does not count as ".csv", so the file is written as export.CSV.csv and
    // nothing appears under the chosen name itself.
    const QString chosen = TempPath("out/export.CSV");
    QDir().mkpath(QFileInfo(chosen).absolutePath());
    prompter.PushPath(chosen);
    dlg.btnOk->click();
    ASSERT_EQ(requests.size(), 1u);
    // The tags follow the order of the rows. The empty row and "Broken" yield none, although both
    // are kept in the stored list.
    EXPECT_EQ(requests[0].CurveText, QStringLiteral("<WOB/>\n<ROP/>\n"));
    EXPECT_TRUE(requests[0].Csv);
    EXPECT_EQ(requests[0].WellID, QStringLiteral("W1"));
    EXPECT_EQ(ReadBytes(chosen + ".csv"), QByteArray("Depth,ROP\r\n1.0,2\r\n"));
    // A file of the user's with the mode of any new file, not one kept to the
    // owner as the curve list is.
    QFile plain(TempPath("out/plain.txt"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    EXPECT_EQ(QFileInfo(chosen + ".csv").permissions(), QFileInfo(plain.fileName()).permissions());
    EXPECT_FALSE(QFile::exists(chosen));
    EXPECT_EQ(opened, QStringList{chosen + ".csv"});
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
  }
  const QString list = QDir(DataFolder()).filePath("DepthExpCurves_ann.exp");
  // All four rows are stored, 1008 bytes, so that the grid comes back just as the user left it.
  EXPECT_EQ(ReadBytes(list).size(), 4 + 4 * 251);
  EXPECT_EQ(QFileInfo(list).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
            QFileDevice::Permissions());
  {
    Tfrm_ExportDepth again;
    Prepare(again);
    ASSERT_EQ(again.RowCount(), 4);
    EXPECT_EQ(again.RowValue(0), QStringLiteral("Weight on bit"));
    EXPECT_EQ(again.RowValue(1), QString());
    EXPECT_EQ(again.RowValue(3), QStringLiteral("Broken"));
  }
  // The time dialog keeps its own list.
  Tfrm_ExportTime time;
  Prepare(time);
  EXPECT_EQ(time.RowCount(), 0);
}

TEST_F(ExportDialogsTest, EmptyResultShowsTheMessageAndSavesNothing) {
  // An empty reply is how a failed export looks to the dialog.
  reply.clear();
  Tfrm_ExportDepth dlg;
  Prepare(dlg);
  dlg.txtExportas->setCurrentIndex(1);
  dlg.btn_AddCurveClick();
  dlg.SetRowValue(0, QStringLiteral("Weight on bit"));
  // A path is ready in case a save prompt does come up; the records below prove that none did.
  prompter.PushPath(TempPath("never.LAS"));
  dlg.btnOk->click();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_FALSE(requests[0].Csv);
  ASSERT_EQ(prompter.MessageTexts().size(), 1);
  EXPECT_TRUE(prompter.MessageTexts()[0].startsWith(QStringLiteral("Communication Error.")));
  for (const auto& r : prompter.Records())
    EXPECT_NE(r.kind, platform::ScriptedPrompter::Kind::Save);
  EXPECT_FALSE(QFile::exists(TempPath("never.LAS")));
  EXPECT_TRUE(opened.isEmpty());
  // The curve list is stored even though the export failed, so the user's choice of rows is not
  // lost.
  EXPECT_TRUE(QFile::exists(QDir(DataFolder()).filePath("DepthExpCurves_ann.exp")));
}

TEST_F(ExportDialogsTest, CurveListFileNameUsesTheSafeUserName) {
  Tfrm_ExportTime dlg;
  // The slash in the user name is written as %2F, so the name stays one file name and cannot lead
  // out of the data folder.
  dlg.SetExportInfo(ExportValues(), {}, {}, {}, {}, QStringLiteral("../x"));
  EXPECT_EQ(QFileInfo(dlg.CurveListPath()).absolutePath(), QDir(DataFolder()).absolutePath());
  EXPECT_EQ(QFileInfo(dlg.CurveListPath()).fileName(), QStringLiteral("TimeExpCurves_..%2Fx.exp"));
}

TEST_F(ExportDialogsTest, PressesDuringTheWaitReachNothingAndCancelEndsIt) {
  for (bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled" : "waited for");
    requests.clear();
    prompter.Clear();
    opened.clear();
    Tfrm_ExportDepth dlg;
    Prepare(dlg);
    auto released = std::make_shared<std::atomic<bool>>(false);
    std::function<void()> presses;
    // The timer copies the presses when the Runner is called, so they must be assigned before OK
    // is pressed, though they are declared empty above.
    dlg.Runner = [&](const ExportRequest& r) {
      requests.push_back(r);
      // The presses come once the wait for this export runs.
      if (requests.size() == 1)
        QTimer::singleShot(30, &dlg, presses);
      return Held(released);
    };
    dlg.btn_AddCurveClick();
    dlg.SetRowValue(0, QStringLiteral("Weight on bit"));
    const QString chosen = TempPath(cancel ? "cancelled.csv" : "waited.csv");
    prompter.PushPath(chosen);
    // The second path would serve a second export, were one to get through; it would then show up
    // in the counts.
    prompter.PushPath(chosen);
    bool visibleDuringWait = false;
    presses = [&] {
      // A second OK and Esc while the export runs reach nothing.
      ClickAsUser(dlg.btnOk);
      QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(dlg.focusWidget() ? dlg.focusWidget() : &dlg, &esc);
      visibleDuringWait = dlg.isVisible();
      if (cancel)
        ClickAsUser(dlg.btnCancel);
      // The timer holds its own share of the flag, as it may fire after a cancelled pass has
      // already ended.
      QTimer::singleShot(30, [released] { *released = true; });
    };
    // Returns only when the wait is over; the presses run from the event loop inside this call.
    dlg.btnOk->click();
    EXPECT_TRUE(visibleDuringWait);
    EXPECT_EQ(requests.size(), 1u);
    int saves = 0;
    for (const auto& r : prompter.Records())
      saves += r.kind == platform::ScriptedPrompter::Kind::Save;
    if (cancel) {
      // Cancel ends the wait; nothing is offered or written afterwards.
      EXPECT_EQ(saves, 0);
      EXPECT_EQ(dlg.result(), QDialog::Rejected);
      EXPECT_FALSE(QFile::exists(chosen));
      EXPECT_TRUE(opened.isEmpty());
    } else {
      EXPECT_EQ(saves, 1);
      EXPECT_EQ(dlg.result(), QDialog::Accepted);
      EXPECT_EQ(opened, QStringList{chosen});
    }
    EXPECT_FALSE(dlg.isVisible());
    QCoreApplication::processEvents();
  }
}

// The loading window of the wait stands beside the dialog, so that its
// Cancel stays in sight and in reach wherever the dialog is: here where a
// loading window first comes up, at the middle of the screen.
TEST_F(ExportDialogsTest, TheLoadingWindowLeavesCancelInReach) {
  Tfrm_ExportDepth dlg;
  Prepare(dlg);
  QCoreApplication::processEvents();
  const QRect area = dlg.screen()->availableGeometry();
  // Moves the dialog by the distance from Cancel's middle to the middle of the screen. With the
  // screen's middle at (960, 540) and Cancel at (1100, 700), the dialog moves by (-140, -160).
  dlg.move(dlg.pos() + area.center() - dlg.btnCancel->mapToGlobal(dlg.btnCancel->rect().center()));
  QCoreApplication::processEvents();
  auto released = std::make_shared<std::atomic<bool>>(false);
  dlg.Runner = [&](const ExportRequest&) { return Held(released); };
  dlg.btn_AddCurveClick();
  dlg.SetRowValue(0, QStringLiteral("Weight on bit"));
  QRect loading, cancel;
  // Both places are taken during the wait, since the loading window is gone once OK returns. The
  // click on Cancel then ends the wait, as the flag is never released here.
  QTimer::singleShot(100, &dlg, [&] {
    for (TFrmLoading* f : dlg.findChildren<TFrmLoading*>())
      if (f->isVisible())
        loading = f->frameGeometry();
    // Mapped to screen coordinates, the same ones the frame of the loading window is given in.
    cancel = QRect(dlg.btnCancel->mapToGlobal(QPoint(0, 0)), dlg.btnCancel->size());
    ClickAsUser(dlg.btnCancel);
  });
  dlg.btnOk->click();
  // An empty rectangle meets nothing, so without this check the next one would pass even if no
  // window had come up.
  ASSERT_FALSE(loading.isEmpty()) << "no loading window during the wait";
  EXPECT_FALSE(loading.intersects(cancel)) << "the loading window covers Cancel";
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
}

TEST_F(ExportDialogsTest, MinimiseAndRestoreKeepTheEditsOfBothGrids) {
  Tfrm_ExportTime dlg;
  Prepare(dlg);
  dlg.btn_AddCurveClick();
  dlg.btn_AddCurveClick();
  dlg.SetRowValue(1, QStringLiteral("Weight on bit"));
  MinimiseAndRestore(dlg);
  ASSERT_EQ(dlg.RowCount(), 2);
  EXPECT_EQ(dlg.RowValue(1), QStringLiteral("Weight on bit"));

  // Declared before the dialog, which is handed its address, so the records outlive it.
  std::vector<viewer::CurveObj> curves(1);
  curves[0].id = 1;
  curves[0].standardvalue = QStringLiteral("ROP");
  curves[0].CurveTitle = QStringLiteral("ROP");
  TfrmEdit_Curves edit;
  edit.SetCurves(&curves, ExportValues(), false);
  edit.show();
  edit.SetCellText(0, TfrmEdit_Curves::TitleCol, QStringLiteral("Rate, edited"));
  MinimiseAndRestore(edit);
  EXPECT_EQ(edit.CellText(0, TfrmEdit_Curves::TitleCol), QStringLiteral("Rate, edited"));
  // A dialog shown again after it closed starts from the records.
  edit.btnCancel->click();
  // The edit was only in the grid, and Cancel left the record's title at "ROP". This show must
  // fill the grid again, whereas the one after minimising must not.
  edit.show();
  EXPECT_EQ(edit.CellText(0, TfrmEdit_Curves::TitleCol), QStringLiteral("ROP"));
}
