// The window's printer and paper settings, the page range and printing.
#include "print/window/MainForm.h"

#include "common/ErrorLog.h"
#include "platform/NumText.h"
#include "platform/Prompter.h"
#include "print/window/PagePrinter.h"
#include "print/window/PaperSources.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>

namespace tarrow {


void TfrmTarrow::Message(const QString& text) {
  platform::GetPrompter().Message(this, QStringLiteral("Tarrow"), text, platform::MsgIcon::Error,
                                  platform::mbOK);
}

void TfrmTarrow::RefreshMetrics() {
  const bool portrait = txtOrientation->currentIndex() <= 0;
  Metrics = MetricsOf(Printer->pageLayout(), portrait);
}

void TfrmTarrow::SelectOrientationFromPrinter() {
  const QSignalBlocker block(txtOrientation);
  const QSizeF page = Printer->pageLayout().paintRectPixels(kPageDpi).size();
  txtOrientation->setCurrentIndex(page.height() > page.width() ? 0 : 1);
  RefreshMetrics();
}

void TfrmTarrow::FillPrinterList() {
  const QSignalBlocker block(txtPrintersName);
  txtPrintersName->clear();
  const QStringList names = QPrinterInfo::availablePrinterNames();
  QString chosen = QPrinterInfo::defaultPrinterName();
  if (!names.contains(chosen) && !names.isEmpty())
    chosen = names.front();  // no default set: the first queue
  if (names.isEmpty()) {
    // The window still opens for the preview; nothing can be printed.
    PrinterInstalled = false;
    Printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    txtPrintersName->addItem(QStringLiteral("No printer Installed"));
    txtPrintersName->setEnabled(false);
    txtOrientation->setEnabled(false);
    txtPaperSource->setEnabled(false);
    btnPrint->setEnabled(false);
    return;
  }
  PrinterInstalled = true;
  txtPrintersName->addItems(names);
  txtPrintersName->setCurrentIndex(int(names.indexOf(chosen)));
  Printer = std::make_unique<QPrinter>(QPrinterInfo::printerInfo(chosen), QPrinter::HighResolution);
  txtPrintersName->setEnabled(true);
  txtOrientation->setEnabled(true);
  txtPaperSource->setEnabled(true);
  btnPrint->setEnabled(true);
  FillPaperLists();
}

void TfrmTarrow::FillPaperLists() {
  const QSignalBlocker b1(txtPaperSource), b2(txtPaperSize), b3(txtOrientation);
  txtPaperSource->clear();
  // A queue names its paper sources in its PPD; one without them (or
  // without a PPD) leaves the box empty and disabled, and picks its own.
  const InputSlots sources = InputSlotsOf(Printer->printerName());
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
  const QList<QPageSize> sizes = QPrinterInfo(*Printer).supportedPageSizes();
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
  if (!PrinterInstalled)
    return;
  // A new printer object: the queue's own defaults, earlier paper and
  // orientation choices dropped.
  const QPrinterInfo info = QPrinterInfo::printerInfo(txtPrintersName->currentText());
  if (info.isNull())
    return;
  Printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
  Printer->setCopyCount(txtCopies->value());
  FillPaperLists();
  RefreshMetrics();
  FitPreviewPanel();
  BuildPages();
}

void TfrmTarrow::txtOrientationChange() {
  const int i = txtOrientation->currentIndex();
  if (i < 0)
    return;
  Printer->setPageOrientation(i == 0 ? QPageLayout::Portrait : QPageLayout::Landscape);
  ReplacePreview();
  RefreshMetrics();
  FitPreviewPanel();
  BuildPages();
}

void TfrmTarrow::txtPaperSizeChange() {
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
  if (i >= 0 && i < int(PaperBins.size()))
    SetInputSlot(*Printer, PaperBins[size_t(i)].BinKey);
}

void TfrmTarrow::txtCopiesChange() {
  if (txtCopies->value() > 0)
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
  bool printed = false;
  try {
    printed = PrintPages(*Printer, Composer, from, to);
  } catch (const std::exception& e) {
    LogException("TfrmTarrow", "btnPrintClick", e);
  }
  // A job the printer did not take is never passed off as printed.
  if (!printed)
    Message(QStringLiteral("Printing failed: ") + Printer->printerName());
}

} // namespace tarrow
