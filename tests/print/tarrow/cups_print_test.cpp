// A print on its way: a week's pages written while the window answers, and
// a window closed on a print that has not reached its queue.
#include "CupsRig.h"
#include "print/window/PrintServer.h"
#include "support/MainThreadProbe.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QThread>
#include <QToolButton>

#include <cstdio>

#include <cups/cups.h>

#include <unistd.h>

using namespace tarrowrig;

namespace {

// The words of the window's bottom strip, one after the other.
QString BottomStrip(const tarrow::TfrmTarrow& w) {
  QStringList texts;
  for (const QLabel* l : w.pnlBottom->findChildren<QLabel*>())
    if (!l->text().isEmpty())
      texts << l->text();
  return texts.join(QLatin1Char('|'));
}

// A process id that no process has: one of a process that ended.
qint64 EndedProcessId() {
  QProcess p;
  p.start(QStringLiteral("sleep"), {QStringLiteral("0.1")});
  const qint64 pid = p.waitForStarted(10000) ? p.processId() : 0;
  return p.waitForFinished(10000) ? pid : 0;
}

} // namespace

// A week's job, 92 pages: the pages are written on a worker while the
// window pages and repaints; Print again says a print is on its way, the
// bottom strip tells the page being written, and the queue gets every page.
TEST_F(CupsTest, AWeeksPrintLeavesTheWindowAnswering) {
  if (!StartQueue(QStringLiteral("TarrowPDF")))
    GTEST_SKIP() << Why();
  auto w = std::make_unique<tarrow::TfrmTarrow>(JobPath());
  WaitForPrintServer(*w);
  WriteJobOfPages(JobPath(), 92, w->Metrics, true);
  w->show();
  QCoreApplication::processEvents();
  ASSERT_EQ(w->PageCount(), 92);
  const int before = LastJobOf(QStringLiteral("TarrowPDF"));
  w->txtReportTitle->setText(QStringLiteral("Tarrow week"));

  testenv::MainThreadProbe probe;
  QElapsedTimer clock;
  clock.start();
  w->btnPrintClick();
  EXPECT_TRUE(w->Printing());
  bool told = false, again = false;
  int paged = 0;
  QElapsedTimer step;
  step.start();
  while (w->Printing() && clock.elapsed() < 600000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    if (step.elapsed() < 200)
      continue;
    step.restart();
    told = told || BottomStrip(*w).contains(QStringLiteral("Writing page "));
    paged += Pages(*w);
    w->repaint();
    if (!again && told) {
      again = true;
      w->btnPrintClick();  // once more while the first is on its way
    }
  }
  const int worst = probe.WorstMs();
  probe.Stop();
  std::printf("the week's print: %d pages in %lld ms, the user's thread held %d ms at worst\n",
              w->PageCount(), static_cast<long long>(clock.elapsed()), worst);
  EXPECT_LT(worst, testenv::kAnsweredMs) << "the window waited on the pages of its print";
  EXPECT_FALSE(w->Printing());
  EXPECT_TRUE(told) << "no word of the page being written";
  EXPECT_GT(paged, 2);
  EXPECT_EQ(prompter.MessageTexts(), QStringList{"Printing in Progress....."});
  EXPECT_TRUE(BottomStrip(*w).isEmpty()) << BottomStrip(*w).toStdString();
  const int job = LastJobOf(QStringLiteral("TarrowPDF"));
  ASSERT_GT(job, before) << cups.Log().toStdString();
  EXPECT_EQ(JobAttribute(job, "job-name"), "Tarrow week");
  const QString spooled = cups.NewestSpooledFile();
  EXPECT_EQ(PdfInfo(spooled, QStringLiteral("Pages")), "92");
  EXPECT_EQ(ErrorLogBlocks(), 0) << ErrorLogText().toStdString();
  // Nobody wants the PDF printer's rendering of a week: the job goes.
  cupsCancelJob(QStringLiteral("TarrowPDF").toLocal8Bit().constData(), job);
  w.reset();
  WaitForPrintServerWorkers();
}

// A window closed while its print waits on a stopped server, or while its
// pages are still being written: the user is told the print was given up,
// its job file goes, and nothing in the log calls it a success. A job file
// that a killed Tarrow left is removed at the next start; one of a Tarrow
// still running stays.
TEST_F(CupsTest, AWindowClosedOnItsPrintTellsItWasGivenUp) {
  if (!StartQueue(QStringLiteral("TarrowPDF")))
    GTEST_SKIP() << Why();
  const QString temp = QDir::tempPath();
  const qint64 ended = EndedProcessId();
  ASSERT_GT(ended, 0);
  const QString stale = temp + QStringLiteral("/tarrow-job-%1-Xq3aZ9").arg(ended);
  const QString running = temp + QStringLiteral("/tarrow-job-%1-Xq3aZ9").arg(getppid());
  for (const QString& f : {stale, running})
    ASSERT_TRUE(testenv::WriteTextFile(f, "%PDF-1.4\n"));
  auto w = OpenWindow(1);
  EXPECT_FALSE(QFile::exists(stale)) << "a killed Tarrow's job file stays";
  EXPECT_TRUE(QFile::exists(running)) << "a running Tarrow's job file went";
  QFile::remove(running);
  const QString failed = QStringLiteral("Printing failed: TarrowPDF");
  {
    StoppedServer stopped(cups);
    ASSERT_TRUE(stopped.Stopped());
    w->btnPrintClick();
    ASSERT_TRUE(w->Printing());
    EXPECT_TRUE(SaysServerIsSilent(*w));
    EXPECT_EQ(tarrow::JobFilesOf(QCoreApplication::applicationPid()).size(), 1);
    testenv::MainThreadProbe closing;
    w->close();
    EXPECT_EQ(prompter.MessageTexts(), QStringList{failed});
    w.reset();
    QCoreApplication::processEvents();
    EXPECT_LT(closing.WorstMs(), testenv::kAnsweredMs);
    EXPECT_EQ(tarrow::JobFilesOf(QCoreApplication::applicationPid()), QStringList());
  }
  WaitForPrintServerWorkers();

  // Closed while its pages are written.
  w = std::make_unique<tarrow::TfrmTarrow>(JobPath());
  WaitForPrintServer(*w);
  WriteJobOfPages(JobPath(), 40, w->Metrics, true);
  w->show();
  QCoreApplication::processEvents();
  ASSERT_EQ(w->PageCount(), 40);
  w->btnPrintClick();
  QElapsedTimer clock;
  clock.start();
  while (!BottomStrip(*w).contains(QStringLiteral("Writing page 3 ")) && clock.elapsed() < 60000)
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  EXPECT_TRUE(w->Printing());
  w->close();
  EXPECT_EQ(prompter.MessageTexts(), QStringList(2, failed));
  w.reset();
  QCoreApplication::processEvents();
  WaitForPrintServerWorkers();
  EXPECT_EQ(tarrow::JobFilesOf(QCoreApplication::applicationPid()), QStringList());
  EXPECT_FALSE(ErrorLogText().contains(QStringLiteral("Success"))) << ErrorLogText().toStdString();
}
