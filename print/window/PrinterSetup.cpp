// The window's printer and paper settings, the page range and printing.
#include "print/window/MainForm.h"

#include "common/ErrorLog.h"
#include "platform/NumText.h"
#include "platform/Prompter.h"
#include "print/window/PagePrinter.h"
#include "print/window/PageWriter.h"
#include "print/window/PaperSources.h"
#include "print/window/PrintServer.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPageSize>
#include <QPrinter>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTemporaryFile>
#include <QTimer>

#include <utility>
#include <QToolButton>

namespace tarrow {


void TfrmTarrow::Message(const QString& text) {
  platform::GetPrompter().Message(this, QStringLiteral("Tarrow"), text, platform::MsgIcon::Error,
                                  platform::mbOK);
}

QPageLayout TfrmTarrow::PageLayout() const {
  // The page a printer that prints nowhere has (Qt's PDF printer).
  if (!Printer)
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                       QPageLayout::Point);
  return Printer->pageLayout();
}

void TfrmTarrow::RefreshMetrics() {
  const bool portrait = txtOrientation->currentIndex() <= 0;
  Metrics = MetricsOf(PageLayout(), portrait);
}

void TfrmTarrow::SelectOrientationFromPrinter() {
  const QSignalBlocker block(txtOrientation);
  const QSizeF page = PageLayout().paintRectPixels(kPageDpi).size();
  txtOrientation->setCurrentIndex(page.height() > page.width() ? 0 : 1);
  RefreshMetrics();
}

void TfrmTarrow::EnablePrinterSettings(bool on) {
  txtPrintersName->setEnabled(on);
  txtOrientation->setEnabled(on);
  // The paper boxes as the printer's lists left them.
  txtPaperSource->setEnabled(on && m_sourcesListed);
  txtPaperSize->setEnabled(on && m_sizesListed);
  btnPrint->setEnabled(on);
}

void TfrmTarrow::AskPrintServer(const QString& queue) {
  // The settings act on a printer that is on its way: held until it came.
  EnablePrinterSettings(false);
  ServerRequest = std::make_unique<TPrintServerRequest>(queue);
  ServerAsked.start();
  m_serverPoll->start();
}

void TfrmTarrow::PollPrintServer() {
  QString failed;
  if (PrintRequest && PrintRequest->Finished()) {
    const std::unique_ptr<TPrintJobRequest> done = std::move(PrintRequest);
    m_jobFile.clear();  // removed by the worker
    if (done->JobId() == 0)
      failed = done->Queue();
  }
  if (ServerRequest && ServerRequest->Finished()) {
    const std::unique_ptr<TPrintServerRequest> done = std::move(ServerRequest);
    std::optional<QueueAnswer> answer = done->Take();
    QueueAnswer none;
    QueueAnswer& a = answer ? *answer : none;
    if (!Printer)
      TakeFirstAnswer(a);
    else
      TakePrinterChange(a);
  }
  const bool asking = ServerRequest && ServerAsked.elapsed() >= kPrintServerAnswerMs;
  const bool printing = PrintRequest && PrintAsked.elapsed() >= kPrintServerAnswerMs;
  if ((asking || printing) && !ServerSilent) {
    lblPrintServer->setText(QStringLiteral("The print server does not answer."));
    QString method = QStringLiteral("btnPrintClick");
    if (asking)
      method = ServerRequest->Queue().isEmpty() ? QStringLiteral("FillPrinterList")
                                                : QStringLiteral("txtPrintersNameChange");
    ErrorLog(QStringLiteral("TfrmTarrow"), method,
             QStringLiteral("The print server does not answer"), QStringLiteral("EPrinter"));
  } else if (!asking && !printing && ServerSilent) {
    lblPrintServer->clear();
  }
  ServerSilent = asking || printing;
  if (!ServerRequest && !PrintRequest)
    m_serverPoll->stop();
  // Last: the box runs a loop of its own, in which this is called again.
  if (!failed.isEmpty())
    Message(QStringLiteral("Printing failed: ") + failed);
}

void TfrmTarrow::FillPrinterList() {
  const QSignalBlocker block(txtPrintersName);
  txtPrintersName->clear();
  PrinterInstalled = false;
  AskPrintServer(QString());
}

void TfrmTarrow::TakeFirstAnswer(QueueAnswer& a) {
  const QSignalBlocker block(txtPrintersName);
  txtPrintersName->clear();
  const PageMetrics before = Metrics;
  if (a.Chosen.isEmpty() || !a.Printer) {
    // The window still opens for the preview; nothing can be printed.
    PrinterInstalled = false;
    Printer = std::move(a.Printer);
    txtPrintersName->addItem(QStringLiteral("No printer Installed"));
    EnablePrinterSettings(false);
  } else {
    PrinterInstalled = true;
    txtPrintersName->addItems(a.Names);
    txtPrintersName->setCurrentIndex(int(a.Names.indexOf(a.Chosen)));
    Printer = std::move(a.Printer);
    Printer->setCopyCount(txtCopies->value());
    FillPaperLists(a.Sizes, a.Sources);
    EnablePrinterSettings(true);
  }
  if (FirstResize)
    return;  // the first resize takes it from here
  // The pages were composed for the default page; the printer's own may
  // differ.
  SelectOrientationFromPrinter();
  FitPreviewPanel();
  const bool same = Metrics.Width == before.Width && Metrics.Height == before.Height &&
                    Metrics.Portrait == before.Portrait;
  if (PageCount() > 0 && !same) {
    // The user did not ask for this build: the title written meanwhile and
    // the page shown stay.
    const QString title = Composer.Title();
    const int shown = CurrentPage;
    BuildPages();
    if (!title.isEmpty())
      Composer.WriteTitle(title);
    ShowPageAt(shown);
  }
}

void TfrmTarrow::FillPaperLists(const QList<QPageSize>& sizes, const InputSlots& sources) {
  const QSignalBlocker b1(txtPaperSource), b2(txtPaperSize), b3(txtOrientation);
  txtPaperSource->clear();
  // A queue names its paper sources in its PPD; one without them (or
  // without a PPD) leaves the box empty and disabled, and picks its own.
  m_sourcesListed = !sources.Slots.empty();
  m_sizesListed = !sizes.isEmpty();
  if (sources.Slots.empty()) {
    txtPaperSource->setEnabled(false);
  } else {
    PaperBins.clear();
    txtPaperSource->setEnabled(true);
    for (const InputSlot& s : sources.Slots) {
      PaperBins.push_back({s.Text, int(PaperBins.size()), s.Keyword});
      txtPaperSource->addItem(PaperBins.back().BinName);
    }
    txtPaperSource->setCurrentIndex(0);
    const QString set = InputSlotOf(*Printer);
    const QString chosen = set.isEmpty() ? sources.Default : set;
    for (size_t i = 0; i < PaperBins.size(); ++i)
      if (PaperBins[i].BinKey == chosen)
        txtPaperSource->setCurrentIndex(int(i));
  }
  if (sizes.isEmpty()) {
    txtPaperSize->setEnabled(false);
  } else {
    PaperSizes.clear();
    txtPaperSize->clear();
    txtPaperSize->setEnabled(true);
    for (const QPageSize& s : sizes) {
      const QString name = s.name().trimmed();
      if (name.isEmpty())
        continue;
      PaperSizes.push_back({name, int(s.id()), s});
      txtPaperSize->addItem(name);
    }
    txtPaperSize->setCurrentIndex(0);
    ShowPrintersPaperSize();
  }
  txtOrientation->setCurrentIndex(
      Printer->pageLayout().orientation() == QPageLayout::Portrait ? 0 : 1);
}

void TfrmTarrow::ShowPrintersPaperSize() {
  if (!Printer)
    return;
  const QSignalBlocker blocker(txtPaperSize);
  // The printer's size by the queue's own key, else the first of the
  // same measure (a queue may list one size under two names).
  const QPageSize current = Printer->pageLayout().pageSize();
  // The item of a size the queue did not list goes with that size.
  if (!PaperSizes.empty() && !PaperSizes.back().Listed) {
    PaperSizes.pop_back();
    txtPaperSize->removeItem(txtPaperSize->count() - 1);
  }
  int chosen = -1;
  for (size_t i = 0; i < PaperSizes.size() && chosen < 0; ++i)
    if (PaperSizes[i].Size.key() == current.key())
      chosen = int(i);
  for (size_t i = 0; i < PaperSizes.size() && chosen < 0; ++i)
    if (PaperSizes[i].Size.isEquivalentTo(current))
      chosen = int(i);
  if (chosen < 0 && current.isValid()) {
    // The pages are composed on the printer's size all the same: the box
    // names it, and says the queue does not list it.
    PaperSizes.push_back({current.name() + QStringLiteral(" (not listed by the queue)"),
                          int(current.id()), current, false});
    txtPaperSize->addItem(PaperSizes.back().PaperName);
    chosen = int(PaperSizes.size()) - 1;
  }
  if (chosen >= 0)
    txtPaperSize->setCurrentIndex(chosen);
}

void TfrmTarrow::ReplacePreview() {
  Image1->Clear();
}

void TfrmTarrow::txtPrintersNameChange() {
  if (!PrinterInstalled || AskingPrintServer() || PageWriter)
    return;
  // A new printer object: the queue's own defaults, earlier paper and
  // orientation choices dropped. It comes from the server.
  AskPrintServer(txtPrintersName->currentText());
}

void TfrmTarrow::TakePrinterChange(QueueAnswer& a) {
  if (!a.Printer || a.Chosen.isEmpty()) {
    // The queue is gone, or the server failed: the printer stays.
    EnablePrinterSettings(true);
    const QSignalBlocker block(txtPrintersName);
    txtPrintersName->setCurrentText(Printer->printerName());
    return;
  }
  Printer = std::move(a.Printer);
  Printer->setCopyCount(txtCopies->value());
  FillPaperLists(a.Sizes, a.Sources);
  EnablePrinterSettings(true);
  RefreshMetrics();
  FitPreviewPanel();
  BuildPages();
}

void TfrmTarrow::txtOrientationChange() {
  const int i = txtOrientation->currentIndex();
  if (i < 0 || !Printer || PageWriter)
    return;
  Printer->setPageOrientation(i == 0 ? QPageLayout::Portrait : QPageLayout::Landscape);
  ReplacePreview();
  RefreshMetrics();
  FitPreviewPanel();
  BuildPages();
}

void TfrmTarrow::txtPaperSizeChange() {
  if (!Printer || PageWriter)
    return;
  const int i = txtPaperSize->currentIndex();
  if (i >= 0 && i < int(PaperSizes.size()) &&
      !Printer->setPageSize(PaperSizes[size_t(i)].Size)) {
    ErrorLog(QStringLiteral("TfrmTarrow"), QStringLiteral("txtPaperSizeChange"),
             QStringLiteral("The printer refused the paper size ") + PaperSizes[size_t(i)].PaperName,
             QStringLiteral("EPrinter"));
    // The pages are composed for the size the printer kept: the box says so.
    ShowPrintersPaperSize();
  }
  RefreshMetrics();
  ReplacePreview();
  FitPreviewPanel();
  txtPages->clear();
  BuildPages();
}

void TfrmTarrow::txtPaperSourceChange() {
  const int i = txtPaperSource->currentIndex();
  if (Printer && !PageWriter && i >= 0 && i < int(PaperBins.size()))
    SetInputSlot(*Printer, PaperBins[size_t(i)].BinKey);
}

void TfrmTarrow::txtCopiesChange() {
  if (Printer && !PageWriter && txtCopies->value() > 0)
    Printer->setCopyCount(txtCopies->value());
}

void TfrmTarrow::txtPagesChange() {
  txtPageRange->setCurrentIndex(txtPages->text().trimmed().isEmpty() ? 0 : 2);
}

void TfrmTarrow::txtPageRangeChange() {
  // Clearing the pages text must not undo the choice just made.
  const QSignalBlocker block(txtPages);
  txtPages->clear();
}

bool TfrmTarrow::ParsePageRange() {
  const QString text = txtPages->text().trimmed();
  if (text.isEmpty())
    return false;
  const int N = PageCount();
  const qsizetype dash = text.indexOf(QLatin1Char('-'));
  int a, b;
  if (dash < 0) {
    a = b = platform::LeadingInt(text);  // one page
  } else {
    a = platform::LeadingInt(text.left(dash));
    b = platform::LeadingInt(text.mid(dash + 1));
  }
  if (a < 1 || a > N || b > N || b < a)
    return false;
  PrintFromPage = a;
  PrintToPage = b;
  return true;
}

void TfrmTarrow::btnPrintClick() {
  // Before the printer is asked anything: a print's worker may paint on it.
  if (Printing()) {
    Message(QStringLiteral("Printing in Progress....."));
    return;
  }
  // The print server has not answered yet, or a printer is on its way
  // (its answer rebuilds the pages).
  if (!Printer || AskingPrintServer())
    return;
  if (Printer->printerState() == QPrinter::Active) {
    Message(QStringLiteral("Printing in Progress....."));
    return;
  }
  const int N = PageCount();
  if (N == 0 || !PrinterInstalled)
    return;
  Printer->setCopyCount(txtCopies->value());
  const QString title = txtReportTitle->text();
  Printer->setDocName(title.trimmed().isEmpty() ? QStringLiteral("Tarrow_Doc") : title);
  int from = 0, to = 0;
  switch (txtPageRange->currentIndex()) {
  case 1:
    from = to = platform::LeadingInt(txtPageNumber->text());
    break;
  case 2:
    if (ParsePageRange()) {
      from = PrintFromPage;
      to = PrintToPage;
    }
    break;
  default:
    from = 1;
    to = N;
    break;
  }
  if (from < 1 || to < from || to > N) {
    Message(QStringLiteral("Invalid Page Range..."));
    return;
  }
  PrintFromPage = from;
  PrintToPage = to;
  // A queue's printer writes the job into a file of ours, and a worker
  // hands it to the queue: that waits on the server. (A file name without
  // ".pdf" keeps the printer's own engine.)
  m_jobFile.clear();
  if (Printer->outputFormat() == QPrinter::NativeFormat) {
    QTemporaryFile spool(JobFileTemplate());
    spool.setAutoRemove(false);
    if (!spool.open()) {
      ErrorLog(QStringLiteral("TfrmTarrow"), QStringLiteral("btnPrintClick"),
               QStringLiteral("Cannot make the job file ") + spool.fileTemplate(),
               QStringLiteral("EPrinter"));
      Message(QStringLiteral("Printing failed: ") + Printer->printerName());
      return;
    }
    m_jobFile = spool.fileName();
    Printer->setOutputFileName(m_jobFile);
  }
  // The pages are written on a worker, which paints on the printer; the
  // window composes them one by one and hands them over. The settings that
  // touch the printer or the pages wait meanwhile.
  m_printQueue = Printer->printerName();
  m_printFrom = from;
  m_printTo = to;
  m_printNext = from;
  PageWriter = std::make_unique<TPageWriter>(Printer, from, to);
  HoldPageSettings(true);
  PumpPages();  // the first page at once, with the title it has now
  m_pagePump->start();
}

void TfrmTarrow::HoldPageSettings(bool hold) {
  if (hold) {
    for (QWidget* box : {static_cast<QWidget*>(txtPrintersName), static_cast<QWidget*>(txtOrientation),
                         static_cast<QWidget*>(txtPaperSource), static_cast<QWidget*>(txtPaperSize),
                         static_cast<QWidget*>(txtCopies)})
      box->setEnabled(false);
    return;
  }
  txtCopies->setEnabled(true);
  if (PrinterInstalled && !AskingPrintServer())
    EnablePrinterSettings(true);
}

void TfrmTarrow::PumpPages() {
  if (!PageWriter) {
    m_pagePump->stop();
    return;
  }
  // One page composed per tick, and only when the worker has room: the
  // user's thread draws and answers between them.
  if (m_printNext <= m_printTo && PageWriter->Wants()) {
    const QImage page = Composer.Page(m_printNext - 1);
    PageWriter->Give(page.isNull() ? QImage(1, 1, QImage::Format_RGB32) : page);
    ++m_printNext;
  }
  const int at = std::clamp(m_printFrom + PageWriter->PagesTaken() - 1, m_printFrom, m_printTo);
  const int n = m_printTo - m_printFrom + 1;
  lblPrintPages->setText(QStringLiteral("Writing page %1 (%2 of %3)")
                             .arg(at)
                             .arg(at - m_printFrom + 1)
                             .arg(n));
  if (PageWriter->Finished())
    TakeWrittenPages();
}

void TfrmTarrow::TakeWrittenPages() {
  const bool written = PageWriter->Written();
  PageWriter.reset();  // its worker has done with the printer
  m_pagePump->stop();
  lblPrintPages->clear();
  HoldPageSettings(false);
  // The job file stays the window's until the queue's worker is done.
  const QString file = m_jobFile;
  if (!file.isEmpty())
    Printer->setOutputFileName(QString());  // back to the queue, the same engine
  // A job the printer did not take is never passed off as printed.
  if (!written) {
    if (!file.isEmpty())
      QFile::remove(file);
    m_jobFile.clear();
    Message(QStringLiteral("Printing failed: ") + m_printQueue);
    return;
  }
  if (!file.isEmpty()) {
    PrintRequest = std::make_unique<TPrintJobRequest>(SubmissionOf(*Printer, file));
    PrintAsked.start();
    m_serverPoll->start();
  }
}

QString TfrmTarrow::GiveUpPrint() {
  QString queue;
  if (PageWriter) {
    // Its worker ends the job at the page it is on, on the printer it holds.
    queue = m_printQueue;
    PageWriter.reset();
    m_pagePump->stop();
    lblPrintPages->clear();
  }
  if (PrintRequest) {
    queue = PrintRequest->Queue();
    PrintRequest.reset();  // its worker gives up at the next silent second
  }
  // Whoever still writes or reads the file holds it open; its name goes now.
  if (!m_jobFile.isEmpty())
    QFile::remove(std::exchange(m_jobFile, QString()));
  return queue;
}

} // namespace tarrow
