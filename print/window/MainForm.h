#pragma once
// The print program's window: printer and page setup on the left, the
// preview of one page on the right, paging below the setup.
#include "print/PrintJob.h"
#include "print/pages/PageComposer.h"

#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QMainWindow>
#include <QPageLayout>
#include <QPageSize>
#include <QPixmap>
#include <QString>
#include <memory>
#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPrinter;
class QSpinBox;
class QTimer;
class QToolButton;
class QWidget;

namespace tarrow {

class TPageWriter;
class TPrintJobRequest;
class TPrintServerRequest;
struct QueueAnswer;
struct InputSlots;

// The print button's glyph: a printer with a sheet, size pixels square.
QPixmap PrinterGlyph(int size);

// The preview image: the shown page stretched over the whole area.
class TPagePreview : public QWidget {
  Q_OBJECT
public:
  explicit TPagePreview(QWidget* parent = nullptr);
  void SetPage(const QImage& page);
  void Clear();
  const QImage& Page() const { return m_page; }

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void Rescale();
  QImage m_page, m_scaled;
};

class TfrmTarrow : public QMainWindow {
  Q_OBJECT
public:
  struct PaperBins_str {
    QString BinName;
    int BinCode = 0;  // its place in the queue's list
    QString BinKey;   // the queue's name of the source, as a job takes it
  };
  struct PaperSize_str {
    QString PaperName;
    int PaperCode = 0;
    // The size as the queue lists it: many sizes share one code (every
    // size Qt has no id for is "custom"), so the size itself is kept.
    QPageSize Size;
    // False for the item that names a size the queue does not list (the
    // size the printer has all the same).
    bool Listed = true;
  };

  // jobFileName: the job path of the command line.
  explicit TfrmTarrow(const QString& jobFileName, QWidget* parent = nullptr);
  ~TfrmTarrow() override;

  // Components.
  QWidget* pnlBottom = nullptr;
  QWidget* pnlBody = nullptr;
  QWidget* pnlPrintSetup = nullptr;
  QToolButton* btnPrint = nullptr;
  QSpinBox* txtCopies = nullptr;
  QLineEdit* txtReportTitle = nullptr;
  QToolButton* btnchangeTitle = nullptr;
  QComboBox* txtPrintersName = nullptr;
  QComboBox* txtPageRange = nullptr;
  QLineEdit* txtPages = nullptr;
  QComboBox* txtOrientation = nullptr;
  QComboBox* txtPaperSource = nullptr;
  QComboBox* txtPaperSize = nullptr;
  QWidget* pnlPages = nullptr;
  QToolButton* btnPrevious = nullptr;
  QLineEdit* txtPageNumber = nullptr;
  QLabel* lblPageCount = nullptr;
  QToolButton* btnNextPage = nullptr;
  QFrame* pnlWorkSpace = nullptr;
  TPagePreview* Image1 = nullptr;
  // In the bottom strip: the word that the print server does not answer,
  // and the page of a print being written.
  QLabel* lblPrintServer = nullptr;
  QLabel* lblPrintPages = nullptr;

  // Data.
  QString JobFileName;
  PrintJobList JobRecords;
  bool JobLoaded = false;
  TPageComposer Composer;  // its Pages are the page images
  int CurrentPage = 1;
  int PrintFromPage = 0, PrintToPage = 0;
  PageMetrics Metrics;
  std::vector<PaperBins_str> PaperBins;
  std::vector<PaperSize_str> PaperSizes;
  bool FirstResize = true;
  bool PrinterInstalled = false;
  // The printer object: the selected queue with its page setup. Null until
  // the print server first answered (the pages are composed for the
  // default page meanwhile). A print's page writer holds it too while it
  // writes.
  std::shared_ptr<QPrinter> Printer;
  // The question to the print server still out, if any, and since when.
  std::unique_ptr<TPrintServerRequest> ServerRequest;
  QElapsedTimer ServerAsked;
  // The print whose pages are being written, if any: its worker paints on
  // Printer, which nobody else touches meanwhile.
  std::unique_ptr<TPageWriter> PageWriter;
  // The print being handed to the queue, if any, and since when.
  std::unique_ptr<TPrintJobRequest> PrintRequest;
  QElapsedTimer PrintAsked;
  bool ServerSilent = false;  // the user was told it does not answer

  // True while the window waits for the print server's answer.
  bool AskingPrintServer() const { return ServerRequest != nullptr; }
  // True while a print is on its way: its pages written, or the job handed
  // to the queue.
  bool Printing() const { return PageWriter != nullptr || PrintRequest != nullptr; }

  int PageCount() const { return Composer.PageCount(); }

  // Operations.
  void FormResize();
  void ShowPage(int n);
  void FitPreviewPanel();
  void BuildPages();
  void btnNextPageClick();
  void btnPreviousClick();
  void txtPageNumberKeyPress();
  void txtReportTitleKeyPress();
  void btnchangeTitleClick();
  void txtOrientationChange();
  void txtPrintersNameChange();
  void txtPaperSourceChange();
  void txtPaperSizeChange();
  void txtCopiesChange();
  void txtPagesChange();
  void txtPageRangeChange();
  void btnPrintClick();
  void FillPrinterList();
  void FillPaperLists(const QList<QPageSize>& sizes, const InputSlots& sources);
  // Selects, without its change handler, the paper size box's item of the
  // size the printer has.
  void ShowPrintersPaperSize();
  bool ParsePageRange();
  // Page metrics afresh from the printer object and the orientation box.
  void RefreshMetrics();
  // The printer's page layout; the default page while there is no printer.
  QPageLayout PageLayout() const;
  // Looks for the print server's answer (the poll timer's tick).
  void PollPrintServer();
  // Hands the page writer its next page and takes its end (the pump
  // timer's tick).
  void PumpPages();
  // Shows page n (kept within the pages) with the navigation that goes
  // with it.
  void ShowPageAt(int n);

protected:
  void resizeEvent(QResizeEvent* event) override;
  // A print still on its way is given up, and the user told so.
  void closeEvent(QCloseEvent* event) override;

private:
  void BuildComponents();
  void WireHandlers();
  void SelectOrientationFromPrinter();
  void ReplacePreview();
  void Message(const QString& text);
  // Asks the print server for queue's printer (empty: its default) and
  // holds the printer settings until the answer comes.
  void AskPrintServer(const QString& queue);
  void TakeFirstAnswer(QueueAnswer& answer);
  void TakePrinterChange(QueueAnswer& answer);
  // The printer boxes and the print button as a printer allows them.
  void EnablePrinterSettings(bool on);
  // Holds (or gives back) the settings that touch the printer or rebuild
  // the pages, while a print's pages are written.
  void HoldPageSettings(bool hold);
  // Gives up the print on its way, if any, and removes its job file; the
  // queue it was for, empty when there was none.
  QString GiveUpPrint();
  // The end of a print's page writing: the job goes to the queue, or the
  // user is told it failed.
  void TakeWrittenPages();

  QTimer* m_serverPoll = nullptr;
  QTimer* m_pagePump = nullptr;
  // The print being written: its pages, the next to hand over, its queue
  // and its job file (empty when it goes to a file of the user's).
  int m_printFrom = 0, m_printTo = 0, m_printNext = 0;
  QString m_printQueue, m_jobFile;
  // The printer's PPD named paper sources; the printer listed paper sizes.
  bool m_sourcesListed = false;
  bool m_sizesListed = false;
};

} // namespace tarrow
