// Printing through a real queue: a private CUPS server with a PDF printer.
#include "CupsRig.h"
#include "print/window/PagePrinter.h"
#include "print/window/PageWriter.h"
#include "print/window/PrintServer.h"
#include "support/MainThreadProbe.h"
#include "support/RowBound.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QThread>
#include <QToolButton>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace tarrowrig;

TEST_F(CupsTest, PagesTwoToFourOfFiveReachThePdfQueue) {
  if (!StartQueue(QStringLiteral("TarrowPDF")))
    GTEST_SKIP() << Why();
  const auto window = OpenWindow(5);
  tarrow::TfrmTarrow& w = *window;
  ASSERT_TRUE(w.PrinterInstalled) << cups.Log().toStdString();
  EXPECT_EQ(w.txtPrintersName->currentText(), "TarrowPDF");
  EXPECT_TRUE(w.btnPrint->isEnabled());
  EXPECT_TRUE(w.txtOrientation->isEnabled());
  EXPECT_GT(w.txtPaperSize->count(), 0);
  // The PDF printer's PPD names no paper sources: the queue picks its own.
  EXPECT_EQ(w.txtPaperSource->count(), 0);
  EXPECT_FALSE(w.txtPaperSource->isEnabled());
  ASSERT_EQ(w.PageCount(), 5);

  // The PDF printer names its file after the job title (with a suffix of
  // its own).
  const PdfOutputs outputs(QStringLiteral("Tarrow_Doc*.pdf"));
  ASSERT_TRUE(outputs.Held());
  w.txtPages->setText(QStringLiteral("2-4"));
  w.btnPrintClick();
  WaitForPrinting(w);
  EXPECT_TRUE(prompter.MessageTexts().isEmpty()) << prompter.MessageTexts().join('|').toStdString();

  QElapsedTimer clock;
  clock.start();
  QString out, pages;
  while (clock.elapsed() < 120000 && pages.isEmpty()) {
    out = outputs.First();
    if (!out.isEmpty())
      pages = PdfInfo(out, QStringLiteral("Pages"));
    QThread::msleep(250);
  }
  ASSERT_FALSE(out.isEmpty()) << cups.Log().toStdString();
  // Kept for people to look at, beside the tests' screenshots.
  QFile::remove(testenv::ArtefactPath(QStringLiteral("tarrow-cups-job.pdf")));
  QFile::copy(out, testenv::ArtefactPath(QStringLiteral("tarrow-cups-job.pdf")));
  EXPECT_EQ(pages, "3");
  // Its PostScript step keeps the title's parentheses.
  QString title = PdfInfo(out, QStringLiteral("Title"));
  if (title.startsWith('(') && title.endsWith(')'))
    title = title.mid(1, title.size() - 2);
  EXPECT_EQ(title, "Tarrow_Doc");
  QProcess ppm;
  ppm.start("pdftoppm", {"-r", "40", "-png", out, TempPath("queue")});
  if (QDir().mkpath(TempPath(QString())) && ppm.waitForFinished(60000))
    for (int i = 1; i <= 3; ++i)
      pixels::SaveArtefact(QImage(TempPath("queue") + QStringLiteral("-%1.png").arg(i)),
                           QStringLiteral("tarrow-cups-page%1.png").arg(i));
  QFile::remove(out);
}

// A queue whose PPD has paper sources lists them, its default chosen, and
// the source chosen in the box reaches the job the queue gets.
TEST_F(CupsTest, PaperSourcesOfTheQueueAndTheChosenOneReachesTheJob) {
  const QString ppd = TempPath(QStringLiteral("trays.ppd"));
  QDir().mkpath(TempPath(QString()));
  if (!WriteTraysPpd(ppd))
    GTEST_SKIP() << "the PDF printer's PPD is not installed";
  if (!StartQueue(QStringLiteral("TarrowTrays"), ppd))
    GTEST_SKIP() << Why();
  const auto window = OpenWindow(1);
  tarrow::TfrmTarrow& w = *window;
  ASSERT_TRUE(w.PrinterInstalled) << cups.Log().toStdString();
  ASSERT_EQ(w.txtPrintersName->currentText(), "TarrowTrays");
  EXPECT_TRUE(w.txtPaperSource->isEnabled());
  ASSERT_EQ(w.txtPaperSource->count(), 3);
  EXPECT_EQ(w.txtPaperSource->itemText(0), "Upper Tray");
  EXPECT_EQ(w.txtPaperSource->itemText(1), "Lower Tray");
  EXPECT_EQ(w.txtPaperSource->itemText(2), "Manual Feed");
  EXPECT_EQ(w.txtPaperSource->currentText(), "Upper Tray");  // the queue's default
  ASSERT_EQ(w.PaperBins.size(), 3u);
  EXPECT_EQ(w.PaperBins[1].BinKey, "Lower");
  ASSERT_EQ(w.PageCount(), 1);
  w.txtPaperSource->setCurrentIndex(1);
  w.txtPaperSourceChange();
  w.txtReportTitle->setText(QStringLiteral("Tarrow trays"));
  const int before = LastJobOf(QStringLiteral("TarrowTrays"));
  w.btnPrintClick();
  WaitForPrinting(w);
  EXPECT_TRUE(prompter.MessageTexts().isEmpty()) << prompter.MessageTexts().join('|').toStdString();
  const int job = LastJobOf(QStringLiteral("TarrowTrays"));
  ASSERT_GT(job, before) << cups.Log().toStdString();
  EXPECT_EQ(JobAttribute(job, "InputSlot"), "Lower");
  EXPECT_EQ(JobAttribute(job, "job-name"), "Tarrow trays");

  // A printer chosen again starts from its queue's default.
  w.txtPrintersNameChange();
  WaitForPrintServer(w);
  EXPECT_EQ(w.txtPaperSource->currentText(), "Upper Tray");

  // The PDF the job leaves is not wanted here.
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 60000 && JobAttribute(job, "job-state") != "9")
    QThread::msleep(100);
  for (const QString& f : QDir(PdfFolderOfUser()).entryList({QStringLiteral("Tarrow_trays*")}))
    QFile::remove(PdfFolderOfUser() + '/' + f);
}

// Every paper size the queue lists can be chosen, those Qt knows no id for
// among them: the printer takes the size, and the preview's pages are
// composed at its printable size.
TEST_F(CupsTest, EveryPaperSizeOfTheQueueCanBeChosen) {
  if (!StartQueue(QStringLiteral("TarrowPDF")))
    GTEST_SKIP() << Why();
  const auto window = OpenWindow(1);
  tarrow::TfrmTarrow& w = *window;
  ASSERT_TRUE(w.PrinterInstalled) << cups.Log().toStdString();
  const QList<QPageSize> listed = QPrinterInfo(*w.Printer).supportedPageSizes();
  ASSERT_EQ(w.txtPaperSize->count(), listed.size());
  int withoutId = 0;
  QSize previous;
  for (int i = 0; i < int(listed.size()); ++i) {
    const QPageSize& want = listed[i];
    SCOPED_TRACE(want.name().toStdString());
    withoutId += want.id() == QPageSize::Custom;
    w.txtPaperSize->setCurrentIndex(i);
    w.txtPaperSizeChange();
    const QPageSize got = w.Printer->pageLayout().pageSize();
    EXPECT_TRUE(got.isEquivalentTo(want)) << got.name().toStdString();
    EXPECT_EQ(w.txtPaperSize->currentText(), want.name());
    // The printable part of the sheet at the composing resolution: the
    // sheet less the queue's margins, under an inch all round.
    const QSize sheet = want.sizePixels(tarrow::kPageDpi);
    EXPECT_LE(w.Metrics.Width, sheet.width());
    EXPECT_GT(w.Metrics.Width, sheet.width() - 2 * tarrow::kPageDpi);
    EXPECT_LE(w.Metrics.Height, sheet.height());
    EXPECT_GT(w.Metrics.Height, sheet.height() - 2 * tarrow::kPageDpi);
    EXPECT_EQ(w.Composer.Page(0).size(), QSize(w.Metrics.Width, w.Metrics.Height));
    // A size listed twice under two names measures as the one before.
    if (i > 0 && !want.isEquivalentTo(listed[i - 1])) {
      EXPECT_NE(QSize(w.Metrics.Width, w.Metrics.Height), previous);
    }
    previous = QSize(w.Metrics.Width, w.Metrics.Height);
  }
  EXPECT_GT(withoutId, 0);
  EXPECT_EQ(ErrorLogBlocks(), 0) << ErrorLogText().toStdString();
  EXPECT_TRUE(prompter.MessageTexts().isEmpty());
}

// A size the printer does not take leaves the one it has: the box shows
// that one, the size the pages are composed for, and the refusal is logged.
TEST_F(CupsTest, ASizeThePrinterRefusesLeavesTheBoxOnTheSizeInEffect) {
  if (!StartQueue(QStringLiteral("TarrowPDF")))
    GTEST_SKIP() << Why();
  const auto window = OpenWindow(1);
  tarrow::TfrmTarrow& w = *window;
  ASSERT_TRUE(w.PrinterInstalled) << cups.Log().toStdString();
  const QString inEffect = w.txtPaperSize->currentText();
  ASSERT_FALSE(inEffect.isEmpty());
  // An entry of the list that the printer does not take (a size without
  // measures, as a driver may list one).
  const QString odd = QStringLiteral("Odd size");
  w.PaperSizes.push_back({odd, int(QPageSize::Custom), QPageSize()});
  w.txtPaperSize->addItem(odd);
  const QSize before(w.Metrics.Width, w.Metrics.Height);
  w.txtPaperSize->setCurrentIndex(w.txtPaperSize->count() - 1);
  w.txtPaperSizeChange();
  EXPECT_EQ(w.txtPaperSize->currentText(), inEffect);
  EXPECT_EQ(QSize(w.Metrics.Width, w.Metrics.Height), before);
  EXPECT_EQ(w.Composer.Page(0).size(), before);
  EXPECT_EQ(ErrorLogBlocks(), 1);
  EXPECT_TRUE(ErrorLogText().contains(QStringLiteral("refused the paper size Odd size")))
      << ErrorLogText().toStdString();
}

// A print server that takes the window's questions and answers none (a
// stopped cupsd): the window opens, previews and pages at once, says that
// the server does not answer, and takes the queue once the server is back;
// a print is written at once and reaches the queue once the server is back;
// a window closed on its questions gives them up.
TEST_F(CupsTest, AStalledPrintServerLeavesTheWindowAnswering) {
  if (!StartQueue(QStringLiteral("TarrowPDF")))
    GTEST_SKIP() << Why();
  const QString jobPath = JobPath();
  WriteJobOfDefaultPages(jobPath);
  std::unique_ptr<tarrow::TfrmTarrow> w;
  {
    StoppedServer stopped(cups);
    ASSERT_TRUE(stopped.Stopped());
    testenv::MainThreadProbe probe;
    w = std::make_unique<tarrow::TfrmTarrow>(jobPath);
    w->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(w->PageCount(), 3);
    EXPECT_TRUE(Pages(*w));
    EXPECT_FALSE(w->btnPrint->isEnabled());
    const bool said = SaysServerIsSilent(*w);
    EXPECT_LT(probe.WorstMs(), testenv::kAnsweredMs) << "the window waited on the print server";
    probe.Stop();
    pixels::SaveArtefact(w->grab().toImage(), QStringLiteral("tarrow-print-server-silent.png"));
    EXPECT_TRUE(said) << "no word that the print server does not answer; "
                      << cups.StateText().toStdString();
    EXPECT_TRUE(Pages(*w));
  }
  // Back: the queue comes, and the word goes.
  const auto* word = w->findChild<QLabel*>(QStringLiteral("lblPrintServer"));
  ASSERT_TRUE(word);
  WaitForPrintServer(*w, 120000);
  EXPECT_TRUE(w->PrinterInstalled) << cups.StateText().toStdString();
  EXPECT_EQ(w->txtPrintersName->currentText(), "TarrowPDF");
  EXPECT_TRUE(w->btnPrint->isEnabled());
  EXPECT_TRUE(w->txtPrintersName->isEnabled());
  EXPECT_GT(w->txtPaperSize->count(), 0);
  EXPECT_TRUE(word->text().isEmpty());
  EXPECT_GE(w->PageCount(), 2);
  EXPECT_EQ(ErrorLogBlocks(), 1) << ErrorLogText().toStdString();
  EXPECT_TRUE(ErrorLogText().contains(QStringLiteral("The print server does not answer")));
  EXPECT_TRUE(prompter.MessageTexts().isEmpty());

  // A print while the server is stopped: the pages are written at once and
  // handed over on a worker; the window answers, says so, and keeps the
  // print for the server.
  const PdfOutputs outputs(QStringLiteral("Tarrow_stalled*.pdf"));
  ASSERT_TRUE(outputs.Held());
  w->txtReportTitle->setText(QStringLiteral("Tarrow stalled"));
  const int before = LastJobOf(QStringLiteral("TarrowPDF"));
  {
    StoppedServer stopped(cups);
    ASSERT_TRUE(stopped.Stopped());
    testenv::MainThreadProbe printing;
    w->btnPrintClick();
    EXPECT_TRUE(w->Printing());
    EXPECT_TRUE(SaysServerIsSilent(*w)) << "while printing";
    w->btnPrintClick();  // once more while the first is on its way
    EXPECT_EQ(prompter.MessageTexts(), QStringList{"Printing in Progress....."});
    EXPECT_TRUE(Pages(*w));
    EXPECT_LT(printing.WorstMs(), testenv::kAnsweredMs) << "the window waited on the print server";
  }
  WaitForPrinting(*w);
  EXPECT_EQ(prompter.MessageTexts().size(), 1) << prompter.MessageTexts().join('|').toStdString();
  EXPECT_TRUE(word->text().isEmpty());
  const int job = LastJobOf(QStringLiteral("TarrowPDF"));
  EXPECT_GT(job, before);
  EXPECT_EQ(JobAttribute(job, "job-name"), "Tarrow stalled");

  // A print and a printer chosen while the server is stopped, and the
  // window closed on them: both are given up, not waited for, and the
  // print's worker ends with the server still stopped.
  {
    StoppedServer stopped(cups);
    ASSERT_TRUE(stopped.Stopped());
    testenv::MainThreadProbe closing;
    w->btnPrintClick();
    // The printer stays while the pages are written on it; the job then
    // waits on the server.
    QElapsedTimer writing;
    writing.start();
    while (w->PageWriter && writing.elapsed() < 30000)
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    ASSERT_FALSE(w->PageWriter) << "the pages were never written";
    w->txtPrintersNameChange();
    EXPECT_TRUE(w->Printing());
    EXPECT_TRUE(w->AskingPrintServer());
    EXPECT_FALSE(w->btnPrint->isEnabled());
    EXPECT_TRUE(SaysServerIsSilent(*w)) << "while a printer is chosen";
    w.reset();
    QCoreApplication::processEvents();
    EXPECT_LT(closing.WorstMs(), testenv::kAnsweredMs);
    QElapsedTimer clock;
    clock.start();
    while (tarrow::TPrintJobRequest::Running() > 0 && clock.elapsed() < 20000)
      QThread::msleep(10);
    EXPECT_EQ(tarrow::TPrintJobRequest::Running(), 0) << "a print given up still waits on the server";
  }
  WaitForPrintServerWorkers(120000);
  // The PDF of the print that was taken is not wanted here.
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 60000 && JobAttribute(job, "job-state") != "9")
    QThread::msleep(100);
  for (const QString& f : outputs.Files())
    QFile::remove(outputs.Folder() + '/' + f);
}

// A print the server never takes: given up after its bound of silence, and
// the user is told it failed; the window answers all along.
TEST_F(CupsTest, APrintTheServerNeverTakesIsReportedFailed) {
  if (!StartQueue(QStringLiteral("TarrowPDF")))
    GTEST_SKIP() << Why();
  const auto window = OpenWindow(1);
  tarrow::TfrmTarrow& w = *window;
  ASSERT_TRUE(w.PrinterInstalled) << cups.Log().toStdString();
  ASSERT_EQ(w.PageCount(), 1);
  w.txtReportTitle->setText(QStringLiteral("Tarrow never taken"));
  StoppedServer stopped(cups);
  ASSERT_TRUE(stopped.Stopped());
  testenv::MainThreadProbe probe;
  w.btnPrintClick();
  ASSERT_TRUE(w.Printing());
  const QString failed = QStringLiteral("Printing failed: TarrowPDF");
  QElapsedTimer clock;
  clock.start();
  // The bound counts the server's silence; the server stays stopped for
  // longer than that.
  while (clock.elapsed() < (tarrow::kPrintSilenceSeconds + 8) * 1000 &&
         !prompter.MessageTexts().contains(failed))
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  EXPECT_EQ(prompter.MessageTexts(), QStringList{failed});
  EXPECT_FALSE(w.Printing());
  EXPECT_LT(probe.WorstMs(), testenv::kAnsweredMs);
  EXPECT_TRUE(ErrorLogText().contains(QStringLiteral("did not take the job")))
      << ErrorLogText().toStdString();
  // Given up by us, not refused by the server.
  EXPECT_FALSE(ErrorLogText().contains(QStringLiteral("Success"))) << ErrorLogText().toStdString();
  stopped.Resume();
  WaitForPrintServerWorkers();
}

namespace {

// A print server's socket that takes every connection and answers nothing,
// with no server process behind it (so the threaded build, which starts no
// program, runs the row too). Closing it ends the questions put to it.
class SilentCupsSocket {
public:
  explicit SilentCupsSocket(const QString& path) : m_path(path) {
    QFile::remove(path);
    m_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const QByteArray p = path.toLocal8Bit();
    if (m_fd < 0 || size_t(p.size()) >= sizeof(a.sun_path))
      return;
    std::memcpy(a.sun_path, p.constData(), size_t(p.size()));
    // Connections wait in the backlog, taken by the kernel, never read.
    m_listening = ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0 &&
                  ::listen(m_fd, 64) == 0;
  }
  ~SilentCupsSocket() { Close(); }
  bool Listening() const { return m_listening; }
  void Close() {
    if (m_fd >= 0)
      ::close(m_fd);
    m_fd = -1;
    QFile::remove(m_path);
  }

private:
  QString m_path;
  int m_fd = -1;
  bool m_listening = false;
};

} // namespace

// The window against a print server that never answers: it opens, pages
// and says so at once, and a window closed on its question gives it up.
TEST_F(CupsTest, APrintServerThatNeverAnswersLeavesTheWindowAnswering) {
  QDir().mkpath(TempPath(QString()));
  SilentCupsSocket silent(TempPath(QStringLiteral("silent-cups.sock")));
  ASSERT_TRUE(silent.Listening());
  UseCupsServer(TempPath(QStringLiteral("silent-cups.sock")));
  const QString jobPath = JobPath();
  WriteJobOfDefaultPages(jobPath);
  // A window that asked on the user's thread would never come back here.
  testenv::RowBound bound("the silent print server", 90000);
  bound.Waiting("the window to open beside its question to the print server");
  testenv::MainThreadProbe probe;
  auto w = std::make_unique<tarrow::TfrmTarrow>(jobPath);
  w->show();
  QCoreApplication::processEvents();
  EXPECT_EQ(w->PageCount(), 3);
  EXPECT_TRUE(Pages(*w));
  EXPECT_FALSE(w->btnPrint->isEnabled());
  EXPECT_TRUE(w->AskingPrintServer());
  EXPECT_TRUE(SaysServerIsSilent(*w)) << "no word that the print server does not answer";
  EXPECT_TRUE(Pages(*w));
  w.reset();
  QCoreApplication::processEvents();
  EXPECT_LT(probe.WorstMs(), testenv::kAnsweredMs) << "the window waited on the print server";
  EXPECT_TRUE(prompter.MessageTexts().isEmpty());
  // The question given up still waits on the server: the program's end
  // knows that it cannot reap it yet, and does once the server goes.
  EXPECT_FALSE(tarrow::WaitForPrintWorkers(200));
  silent.Close();
  EXPECT_TRUE(tarrow::WaitForPrintWorkers(60000)) << "a worker outlived its server";
  WaitForPrintServerWorkers(1000);
}
