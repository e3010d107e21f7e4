// The window's printer and paper settings, the page range and printing.
#include "print/window/MainForm.h"

#include "common/ErrorLog.h"
#include "platform/NumText.h"
#include "platform/Prompter.h"
#include "print/window/PagePrinter.h"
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
  if (PageCount() > 0 && !same)
    BuildPages();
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
  int chosen = -1;
  for (size_t i = 0; i < PaperSizes.size() && chosen < 0; ++i)
    if (PaperSizes[i].Size.key() == current.key())
      chosen = int(i);
  for (size_t i = 0; i < PaperSizes.size() && chosen < 0; ++i)
    if (PaperSizes[i].Size.isEquivalentTo(current))
      chosen = int(i);
  if (chosen >= 0)
    txtPaperSize->setCurrentIndex(chosen);
}

void TfrmTarrow::ReplacePreview() {
  Image1->Clear();
}

void TfrmTarrow::txtPrintersNameChange() {
  if (!PrinterInstalled || AskingPrintServer())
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
  if (i < 0 || !Printer)
    return;
  Printer->setPageOrientation(i == 0 ? QPageLayout::Portrait : QPageLayout::Landscape);
  ReplacePreview();
  RefreshMetrics();
  FitPreviewPanel();
  BuildPages();
}

void TfrmTarrow::txtPaperSizeChange() {
  if (!Printer)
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
  if (Printer && i >= 0 && i < int(PaperBins.size()))
    SetInputSlot(*Printer, PaperBins[size_t(i)].BinKey);
}

void TfrmTarrow::txtCopiesChange() {
  if (Printer && txtCopies->value() > 0)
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
  if (!Printer)
    return;  // the print server has not answered yet
  if (Printer->printerState() == QPrinter::Active || PrintRequest) {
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
  const bool toQueue = Printer->outputFormat() == QPrinter::NativeFormat;
  QString file;
  if (toQueue) {
    QTemporaryFile spool(QDir::tempPath() + QStringLiteral("/tarrow-job-XXXXXX"));
    spool.setAutoRemove(false);
    if (!spool.open()) {
      ErrorLog(QStringLiteral("TfrmTarrow"), QStringLiteral("btnPrintClick"),
               QStringLiteral("Cannot make the job file ") + spool.fileTemplate(),
               QStringLiteral("EPrinter"));
      Message(QStringLiteral("Printing failed: ") + Printer->printerName());
      return;
    }
    file = spool.fileName();
    Printer->setOutputFileName(file);
  }
  bool printed = false;
  try {
    printed = PrintPages(*Printer, Composer, from, to);
  } catch (const std::exception& e) {
    LogException("TfrmTarrow", "btnPrintClick", e);
  }
  if (toQueue)
    Printer->setOutputFileName(QString());  // back to the queue, the same engine
  // A job the printer did not take is never passed off as printed.
  if (!printed) {
    if (toQueue)
      QFile::remove(file);
    Message(QStringLiteral("Printing failed: ") + Printer->printerName());
    return;
  }
  if (toQueue) {
    PrintRequest = std::make_unique<TPrintJobRequest>(SubmissionOf(*Printer, file));
    PrintAsked.start();
    m_serverPoll->start();
  }
}

} // namespace tarrow
