// The queue's own paper: the printer object, the pages and the job take
// the size the queue's PPD makes its default, and the box names it.
#include "CupsRig.h"
#include "print/window/PrintServer.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QLineEdit>
#include <QPrinter>
#include <QToolButton>

using namespace tarrowrig;

namespace {

// The box's item as the size it stands for; a null size when none is chosen.
QPageSize ChosenSize(const tarrow::TfrmTarrow& w) {
  const int i = w.txtPaperSize->currentIndex();
  return i >= 0 && i < int(w.PaperSizes.size()) ? w.PaperSizes[size_t(i)].Size : QPageSize();
}

// Chooses queue in the printer box, as a user does, and waits for it.
void ChooseQueue(tarrow::TfrmTarrow& w, const QString& queue) {
  w.txtPrintersName->setCurrentText(queue);
  w.txtPrintersNameChange();
  WaitForPrintServer(w);
}

} // namespace

// Two queues whose PPDs make Letter and Legal their default, the second
// listing no A4: each gives its own size to the printer, the box and the
// pages, and so does the first again after the second; the job goes to the
// queue on Letter. A size the queue does not list is named as such.
TEST_F(CupsTest, ThePagesAndTheJobAreOnTheQueuesDefaultPaper) {
  QDir().mkpath(TempPath(QString()));
  const QString letter = TempPath(QStringLiteral("letter.ppd"));
  const QString legal = TempPath(QStringLiteral("legal-no-a4.ppd"));
  if (!WritePaperPpd(letter, "Letter") || !WritePaperPpd(legal, "Legal", "A4"))
    GTEST_SKIP() << "the PDF printer's PPD is not installed";
  if (!StartQueue(QStringLiteral("TarrowLetter"), letter))
    GTEST_SKIP() << Why();
  ASSERT_EQ(cups.AddQueue(QStringLiteral("TarrowNoA4"), legal), QString());
  ASSERT_EQ(cups.SetDefault(QStringLiteral("TarrowLetter")), QString());
  const auto window = OpenWindow(2);
  tarrow::TfrmTarrow& w = *window;
  ASSERT_TRUE(w.PrinterInstalled) << cups.Log().toStdString();
  ASSERT_EQ(w.txtPrintersName->currentText(), "TarrowLetter");

  const struct {
    const char* queue;
    QPageSize::PageSizeId size;
  } steps[] = {{"TarrowLetter", QPageSize::Letter},
               {"TarrowNoA4", QPageSize::Legal},
               {"TarrowLetter", QPageSize::Letter}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.queue);
    if (w.txtPrintersName->currentText() != QLatin1String(step.queue))
      ChooseQueue(w, QString::fromLatin1(step.queue));
    ASSERT_EQ(w.txtPrintersName->currentText(), step.queue);
    const QPageLayout layout = w.Printer->pageLayout();
    EXPECT_TRUE(layout.pageSize().isEquivalentTo(QPageSize(step.size)))
        << layout.pageSize().name().toStdString();
    EXPECT_TRUE(ChosenSize(w).isEquivalentTo(QPageSize(step.size)))
        << w.txtPaperSize->currentText().toStdString();
    const QSize printable = layout.paintRectPixels(tarrow::kPageDpi).size();
    EXPECT_EQ(QSize(w.Metrics.Width, w.Metrics.Height), printable);
    EXPECT_EQ(w.Composer.Page(0).size(), printable);
    EXPECT_EQ(w.Image1->Page().size(), printable);
  }

  // The queue on Letter takes the job on Letter.
  const int before = LastJobOf(QStringLiteral("TarrowLetter"));
  w.txtReportTitle->setText(QStringLiteral("Tarrow letter"));
  w.btnPrintClick();
  WaitForPrinting(w);
  EXPECT_TRUE(prompter.MessageTexts().isEmpty()) << prompter.MessageTexts().join('|').toStdString();
  const int job = LastJobOf(QStringLiteral("TarrowLetter"));
  ASSERT_GT(job, before) << cups.Log().toStdString();
  const QString spooled = cups.NewestSpooledFile();
  ASSERT_FALSE(spooled.isEmpty());
  EXPECT_TRUE(PdfInfo(spooled, QStringLiteral("Page size")).startsWith(QStringLiteral("612 x 792")))
      << PdfInfo(spooled, QStringLiteral("Page size")).toStdString();
  EXPECT_EQ(PdfInfo(spooled, QStringLiteral("Pages")), "2");

  // A size the queue does not list (the printer keeps it as a size of its
  // own): the box says so, and names no other size.
  ChooseQueue(w, QStringLiteral("TarrowNoA4"));
  ASSERT_TRUE(w.Printer->setPageSize(QPageSize(QPageSize::A4)));
  w.ShowPrintersPaperSize();
  EXPECT_TRUE(ChosenSize(w).isEquivalentTo(QPageSize(QPageSize::A4)))
      << w.txtPaperSize->currentText().toStdString();
  EXPECT_TRUE(w.txtPaperSize->currentText().contains(QStringLiteral("not listed by the queue")))
      << w.txtPaperSize->currentText().toStdString();

  // The PDF the job leaves is not wanted here.
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 60000 && JobAttribute(job, "job-state") != "9")
    QThread::msleep(100);
  for (const QString& f : QDir(PdfFolderOfUser()).entryList({QStringLiteral("Tarrow_letter*")}))
    QFile::remove(PdfFolderOfUser() + '/' + f);
}

// The server answers late, with a queue on another page than the one the
// window composed for meanwhile: the pages are composed again, and keep
// the title typed while waiting and the page shown.
TEST_F(CupsTest, ALateAnswerOfAnotherPageKeepsTheTitleAndThePageShown) {
  QDir().mkpath(TempPath(QString()));
  const QString letter = TempPath(QStringLiteral("letter.ppd"));
  if (!WritePaperPpd(letter, "Letter"))
    GTEST_SKIP() << "the PDF printer's PPD is not installed";
  if (!StartQueue(QStringLiteral("TarrowLetter"), letter))
    GTEST_SKIP() << Why();
  WriteJobOfDefaultPages(JobPath());
  std::unique_ptr<tarrow::TfrmTarrow> w;
  tarrow::PageMetrics waiting;
  {
    StoppedServer stopped(cups);
    ASSERT_TRUE(stopped.Stopped());
    w = std::make_unique<tarrow::TfrmTarrow>(JobPath());
    w->show();
    QCoreApplication::processEvents();
    ASSERT_EQ(w->PageCount(), 3);
    waiting = w->Metrics;
    w->txtReportTitle->setText(QStringLiteral("Night shift"));
    w->txtReportTitleKeyPress();
    w->btnNextPageClick();
    ASSERT_EQ(w->CurrentPage, 2);
  }
  WaitForPrintServer(*w, 120000);
  ASSERT_TRUE(w->PrinterInstalled);
  ASSERT_NE(QSize(w->Metrics.Width, w->Metrics.Height), QSize(waiting.Width, waiting.Height))
      << "the queue's page measures as the default one";
  ASSERT_GE(w->PageCount(), 2);
  const QImage page1 = w->Composer.Page(0);
  EXPECT_EQ(page1.size(), QSize(w->Metrics.Width, w->Metrics.Height));
  // The title's row differs from the cover as composed.
  const QRect titleRows(0, tarrow::kTitleTop, page1.width(), 120);
  EXPECT_NE(page1.copy(titleRows), w->Composer.CoverCopy.copy(titleRows)) << "the title is gone";
  EXPECT_EQ(w->CurrentPage, 2);
  EXPECT_EQ(w->txtPageNumber->text(), "2");
  EXPECT_TRUE(w->btnPrevious->isEnabled());
  EXPECT_TRUE(w->Image1->Page() == w->Composer.Page(1));
  pixels::SaveArtefact(w->grab().toImage(), QStringLiteral("tarrow-late-answer-page2.png"));
  w.reset();
  WaitForPrintServerWorkers();
}
