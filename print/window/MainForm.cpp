// The window's construction, layout, preview, navigation and title.
#include "print/window/MainForm.h"

#include "common/ErrorLog.h"
#include "platform/Canvas.h"
#include "platform/NumText.h"
#include "print/window/PagePrinter.h"
#include "print/window/PageWriter.h"
#include "print/window/PrintServer.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

namespace tarrow {

// ---------------------------------------------------------------- preview

TPagePreview::TPagePreview(QWidget* parent) : QWidget(parent) {
  // Qt does not erase the background of an opaque widget, so paintEvent has to cover the whole
  // rectangle itself or stale pixels would stay visible.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

// The page is kept at full size next to its scaled picture, so each later resize scales from the
// original and does not lose more detail every time.
void TPagePreview::SetPage(const QImage& page) {
  m_page = page;
  Rescale();
  update();
}

// Both pictures are dropped: with m_page left in place, the next resize would scale the old page
// and bring it back.
void TPagePreview::Clear() {
  m_page = QImage();
  m_scaled = QImage();
  update();
}

void TPagePreview::Rescale() {
  // Scaled once per page and size: a page is thousands of pixels high.
  if (m_page.isNull() || width() < 1 || height() < 1)
    m_scaled = QImage();
  else
    m_scaled = m_page.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// No update() is needed here, because Qt sends a paint event after a resize.
void TPagePreview::resizeEvent(QResizeEvent*) { Rescale(); }

void TPagePreview::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The white ground comes first: it fulfils the opaque-paint promise and is all that shows while
  // there is no page.
  p.fillRect(rect(), Qt::white);
  if (!m_scaled.isNull())
    p.drawImage(0, 0, m_scaled);
}

// ---------------------------------------------------------------- window

QPixmap PrinterGlyph(int size) {
  // Everything is drawn on a grid of 40 x 40 units and scaled to the wanted size: at size 20 the
  // factor is 0.5, and the 1.5 pen becomes 0.75 pixels wide. The pixmap must be filled first,
  // since a new one holds undefined pixels.
  QPixmap glyph(size, size);
  glyph.fill(Qt::transparent);
  QPainter p(&glyph);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 40.0, size / 40.0);
  const QColor ink(60, 60, 70);
  p.setPen(QPen(ink, 1.5));
  // The sheet going in, the body, the sheet coming out.
  p.setBrush(Qt::white);
  p.drawRect(QRectF(11, 3, 18, 12));
  p.setBrush(QColor(150, 160, 175));
  // The order of drawing makes the overlaps: the body starts at y 14 and hides the foot of the
  // upper sheet, which reaches 15, while the lower sheet is drawn later and covers the body from
  // 24 to 28.
  p.drawRoundedRect(QRectF(4, 14, 32, 14), 3, 3);
  p.setBrush(QColor(110, 200, 110));
  p.drawEllipse(QRectF(29, 17, 3.5, 3.5));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(10, 24, 20, 13));
  p.setPen(QPen(ink, 1));
  for (int y : {28, 31, 34})
    p.drawLine(QPointF(13, y), QPointF(27, y));
  return glyph;
}

namespace {

// The label takes its size from its text and the font in force now, so the parent's font has to be
// set before this is called. The parent owns the label, and callers may ignore the result.
QLabel* Label(QWidget* parent, const char* name, const QString& text, int x, int y) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QString::fromLatin1(name));
  l->move(x, y);
  l->adjustSize();
  return l;
}

QComboBox* List(QWidget* parent, const QString& name, int x, int y, int w) {
  auto* c = new QComboBox(parent);
  c->setObjectName(name);
  c->setGeometry(x, y, w, 24);
  c->setEditable(false);  // only the list's items
  return c;
}

} // namespace

// Builds the widgets, fills them and connects the handlers, in that order. The job is only named
// here: it is read and composed at the first resize, through FormResize and BuildPages.
TfrmTarrow::TfrmTarrow(const QString& jobFileName, QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("frmTarrow"));
  setWindowTitle(QStringLiteral("Tarrow"));
  // Minimize and close only; the window opens maximized.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  // The window is still hidden, so Qt holds the resize event back until it is shown. By then
  // BuildComponents has made the central widget and panels that resizeEvent uses.
  resize(1376, 778);
  QFont font(QStringLiteral("Tahoma"));
  font.setPixelSize(platform::PointsToPixels96(8));
  setFont(font);
  BuildComponents();
  // Both timers belong to the window and are only prepared here; neither runs yet.
  m_serverPoll = new QTimer(this);
  m_serverPoll->setInterval(50);
  connect(m_serverPoll, &QTimer::timeout, this, [this] { PollPrintServer(); });
  m_pagePump = new QTimer(this);
  m_pagePump->setInterval(5);
  connect(m_pagePump, &QTimer::timeout, this, [this] { PumpPages(); });
  // Job files that a killed Tarrow left behind.
  RemoveStaleJobFiles();
  FillPrinterList();
  CurrentPage = 1;
  RefreshMetrics();
  JobFileName = jobFileName;
  // Connected last, so that setting up the controls does not call the handlers. The copies box,
  // for one, signals a change when its range of 1 to 50 lifts its initial 0 to 1.
  WireHandlers();
}

// A question still out is given up with its request, and so is a print on
// its way: their workers hold nothing of the window but the printer, which
// they share. (A close has told the user of the print.)
TfrmTarrow::~TfrmTarrow() { GiveUpPrint(); }

void TfrmTarrow::closeEvent(QCloseEvent* event) {
  // Given up first: the box runs a loop of its own.
  const QString queue = GiveUpPrint();
  // The name is empty when there is no print to report, and the window then closes without a
  // message.
  if (!queue.isEmpty())
    Message(QStringLiteral("Printing failed: ") + queue);
  QMainWindow::closeEvent(event);
}

// Makes the whole widget tree; parents own their children, so nothing is deleted by hand. Controls
// get fixed pixel positions inside their panel, but the panels and the preview get theirs from
// resizeEvent and FitPreviewPanel, as these depend on the window's size.
void TfrmTarrow::BuildComponents() {
  auto* client = new QWidget(this);
  setCentralWidget(client);
  pnlBody = new QWidget(client);
  pnlBottom = new QWidget(client);
  lblPrintServer = new QLabel(pnlBottom);
  lblPrintServer->setObjectName(QStringLiteral("lblPrintServer"));
  lblPrintServer->setGeometry(8, 5, 420, 16);
  lblPrintPages = new QLabel(pnlBottom);
  lblPrintPages->setObjectName(QStringLiteral("lblPrintPages"));
  lblPrintPages->setGeometry(440, 5, 460, 16);
  pnlPrintSetup = new QWidget(pnlBody);
  pnlPrintSetup->setObjectName(QStringLiteral("pnlPrintSetup"));
  // A plain child widget does not paint its own background, so without this the white set in the
  // palette would not show.
  pnlPrintSetup->setAutoFillBackground(true);
  QPalette pal = pnlPrintSetup->palette();
  pal.setColor(QPalette::Window, Qt::white);
  pnlPrintSetup->setPalette(pal);
  QFont setupFont(QStringLiteral("Microsoft Sans Serif"));
  setupFont.setPixelSize(platform::PointsToPixels96(9));
  // Set before the first Label call, which measures its text with this font.
  pnlPrintSetup->setFont(setupFont);

  btnPrint = new QToolButton(pnlPrintSetup);
  btnPrint->setObjectName(QStringLiteral("btnPrint"));
  btnPrint->setGeometry(19, 14, 101, 83);
  btnPrint->setText(QStringLiteral("print"));
  btnPrint->setToolTip(QStringLiteral("Print"));
  btnPrint->setIconSize(QSize(40, 40));
  btnPrint->setIcon(QIcon(PrinterGlyph(40)));
  btnPrint->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);

  Label(pnlPrintSetup, "lblCopies", QStringLiteral("Copies"), 126, 14);
  txtCopies = new QSpinBox(pnlPrintSetup);
  txtCopies->setObjectName(QStringLiteral("txtCopies"));
  txtCopies->setGeometry(168, 14, 141, 24);
  txtCopies->setRange(1, 50);
  txtCopies->setValue(1);

  Label(pnlPrintSetup, "lblTitle", QStringLiteral("Title"), 19, 104);
  txtReportTitle = new QLineEdit(pnlPrintSetup);
  txtReportTitle->setObjectName(QStringLiteral("txtReportTitle"));
  txtReportTitle->setGeometry(19, 122, 262, 24);
  btnchangeTitle = new QToolButton(pnlPrintSetup);
  btnchangeTitle->setObjectName(QStringLiteral("btnchangeTitle"));
  btnchangeTitle->setGeometry(287, 120, 36, 25);
  btnchangeTitle->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
  btnchangeTitle->setToolTip(QStringLiteral("Title"));

  Label(pnlPrintSetup, "lblPrint", QStringLiteral("Printer"), 19, 156);
  txtPrintersName = List(pnlPrintSetup, QStringLiteral("txtPrintersName"), 19, 174, 290);
  Label(pnlPrintSetup, "lblPageRange", QStringLiteral("Page Range"), 19, 207);
  txtPageRange = List(pnlPrintSetup, QStringLiteral("txtPageRange"), 19, 225, 290);
  txtPageRange->addItems({QStringLiteral("Print All Pages"), QStringLiteral("Print Current Page"),
                          QStringLiteral("Custom Print")});
  txtPageRange->setCurrentIndex(0);
  Label(pnlPrintSetup, "lblPage", QStringLiteral("Pages:"), 19, 258);
  txtPages = new QLineEdit(pnlPrintSetup);
  txtPages->setObjectName(QStringLiteral("txtPages"));
  txtPages->setGeometry(19, 276, 289, 24);
  Label(pnlPrintSetup, "lblOrientation", QStringLiteral("Orientation"), 19, 309);
  txtOrientation = List(pnlPrintSetup, QStringLiteral("txtOrientation"), 19, 327, 290);
  txtOrientation->addItems({QStringLiteral("Portrait"), QStringLiteral("Landscape")});
  Label(pnlPrintSetup, "lblPaperSource", QStringLiteral("Paper Source"), 19, 360);
  txtPaperSource = List(pnlPrintSetup, QStringLiteral("txtPaperSource"), 19, 378, 290);
  Label(pnlPrintSetup, "lblPaperSize", QStringLiteral("Paper Size"), 19, 411);
  txtPaperSize = List(pnlPrintSetup, QStringLiteral("txtPaperSize"), 19, 429, 290);

  pnlPages = new QWidget(pnlPrintSetup);
  btnPrevious = new QToolButton(pnlPages);
  btnPrevious->setObjectName(QStringLiteral("btnPrevious"));
  btnPrevious->setGeometry(29, 10, 25, 25);
  btnPrevious->setArrowType(Qt::LeftArrow);
  btnPrevious->setToolTip(QStringLiteral("Previous Page"));
  // The page controls start disabled and showing zero pages; BuildPages enables them according to
  // what it composed.
  btnPrevious->setEnabled(false);
  txtPageNumber = new QLineEdit(pnlPages);
  txtPageNumber->setObjectName(QStringLiteral("txtPageNumber"));
  txtPageNumber->setGeometry(65, 12, 25, 22);
  txtPageNumber->setText(QStringLiteral("  0"));
  txtPageNumber->setReadOnly(true);
  txtPageNumber->setEnabled(false);
  lblPageCount = new QLabel(QStringLiteral("of 0"), pnlPages);
  lblPageCount->setObjectName(QStringLiteral("lblPageCount"));
  lblPageCount->setGeometry(94, 18, 46, 16);
  lblPageCount->setAlignment(Qt::AlignCenter);
  lblPageCount->setEnabled(false);
  btnNextPage = new QToolButton(pnlPages);
  btnNextPage->setObjectName(QStringLiteral("btnNextPage"));
  btnNextPage->setGeometry(142, 10, 25, 25);
  btnNextPage->setArrowType(Qt::RightArrow);
  btnNextPage->setToolTip(QStringLiteral("Next Page"));
  btnNextPage->setEnabled(false);

  pnlWorkSpace = new QFrame(pnlBody);
  pnlWorkSpace->setObjectName(QStringLiteral("pnlWorkSpace"));
  pnlWorkSpace->setFrameStyle(QFrame::Panel | QFrame::Raised);
  pnlWorkSpace->setLineWidth(1);
  Image1 = new TPagePreview(pnlWorkSpace);
  Image1->setObjectName(QStringLiteral("Image1"));
}

// The lists use activated, which fires only on a user's choice, so code may select an item without
// running the handler. valueChanged and textChanged also fire when code changes the copies or the
// pages text.
void TfrmTarrow::WireHandlers() {
  connect(btnPrint, &QToolButton::clicked, this, [this] { btnPrintClick(); });
  connect(btnNextPage, &QToolButton::clicked, this, [this] { btnNextPageClick(); });
  connect(btnPrevious, &QToolButton::clicked, this, [this] { btnPreviousClick(); });
  connect(txtPageNumber, &QLineEdit::returnPressed, this, [this] { txtPageNumberKeyPress(); });
  connect(txtReportTitle, &QLineEdit::returnPressed, this, [this] { txtReportTitleKeyPress(); });
  connect(btnchangeTitle, &QToolButton::clicked, this, [this] { btnchangeTitleClick(); });
  connect(txtOrientation, &QComboBox::activated, this, [this] { txtOrientationChange(); });
  connect(txtPrintersName, &QComboBox::activated, this, [this] { txtPrintersNameChange(); });
  connect(txtPaperSource, &QComboBox::activated, this, [this] { txtPaperSourceChange(); });
  connect(txtPaperSize, &QComboBox::activated, this, [this] { txtPaperSizeChange(); });
  connect(txtCopies, &QSpinBox::valueChanged, this, [this] { txtCopiesChange(); });
  connect(txtPages, &QLineEdit::textChanged, this, [this] { txtPagesChange(); });
  connect(txtPageRange, &QComboBox::activated, this, [this] { txtPageRangeChange(); });
}

// The panels have no layout and are placed by hand, from the outside in, since each height is
// taken from the panel before it. A client height of 778 puts the bottom strip at 752, makes the
// body and the setup panel 752 high and puts the page controls at 707.
void TfrmTarrow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  const QSize client = centralWidget()->size();
  pnlBottom->setGeometry(0, client.height() - 26, client.width(), 26);
  pnlBody->setGeometry(0, 0, client.width(), client.height() - 26);
  pnlPrintSetup->setGeometry(0, 0, 329, pnlBody->height());
  pnlPages->setGeometry(0, pnlPrintSetup->height() - 45, 329, 45);
  FormResize();
}

// The first resize also starts the job, because only then does the window have a real size; later
// ones just refit the preview.
void TfrmTarrow::FormResize() {
  if (!FirstResize) {
    // Keeps the preview in the page's proportions as the window changes.
    FitPreviewPanel();
    return;
  }
  FitPreviewPanel();
  SelectOrientationFromPrinter();
  // Without a job file name the window opens with an empty preview and its page controls disabled.
  if (!JobFileName.trimmed().isEmpty() && !isMinimized())
    BuildPages();
  FirstResize = false;
}

void TfrmTarrow::FitPreviewPanel() {
  // The page's own proportions (whole inches would stretch a landscape
  // page by a tenth), and never over the setup panel.
  const int setup = pnlPrintSetup->width();
  // The 32 pixels are the margin kept beside the preview. A window 1376 wide with the setup panel
  // at 329 leaves 1015; the lower bound of 1 keeps the size valid in a very narrow window.
  const int room = std::max(1, this->width() - setup - 32);
  int height = std::max(1, centralWidget()->height() - 26 - 30);
  // The preview takes the full height first and derives its width. Of 722 rows, a page of 1100 x
  // 850 gets 934 columns. If only 639 fit, the width becomes 639 and the height is worked back to
  // 494. Metrics without a height count as a square page, which avoids dividing by zero.
  const double aspect =
      Metrics.Height > 0 ? double(Metrics.Width) / double(Metrics.Height) : 1.0;
  int width = std::max(1, int(double(height) * aspect + 0.5));
  if (width > room) {
    width = room;
    height = std::max(1, int(double(width) / aspect + 0.5));
  }
  // Centres the panel in the space right of the setup panel. At the width limit 32 pixels are left
  // over, so the gap is (32 + 1) / 2 + 1 = 17 pixels.
  const int left = setup + (this->width() - width - setup + 1) / 2 + 1;
  pnlWorkSpace->setGeometry(left, 16, width, height);
  // Resizing the preview makes it rescale its page through its own resizeEvent.
  Image1->setGeometry(pnlWorkSpace->contentsRect());
}

// Pages count from 1 here and from 0 in Composer. A number out of range leaves the preview as it
// is. CurrentPage and the buttons are left to the caller.
void TfrmTarrow::ShowPage(int n) {
  if (n < 1 || n > PageCount())
    return;
  Image1->SetPage(Composer.Page(n - 1));
}

// Can be called again: the job file is read only the first time, and later calls compose the same
// records with fresh metrics.
void TfrmTarrow::BuildPages() {
  if (!JobLoaded) {
    JobRecords.clear();
    ReadXmlFile(JobFileName, JobRecords);
    JobLoaded = true;
  }
  // Cleared first, because ShowPage(1) does nothing when no page results and the old picture would
  // otherwise stay.
  Image1->Clear();
  RefreshMetrics();
  try {
    Composer.BuildPages(JobRecords, Metrics);
  } catch (const std::exception& e) {
    // Whatever was composed until then is shown; nothing leaves the handler.
    LogException("TfrmTarrow", "BuildPages", e);
  }
  // Two separate steps: records in the job enable the page box, but it accepts typing only once
  // MorePagesMade is set.
  if (!JobRecords.empty())
    txtPageNumber->setEnabled(true);
  if (Composer.MorePagesMade)
    txtPageNumber->setReadOnly(false);
  ShowPage(1);
  btnNextPage->setEnabled(PageCount() > 1);
  btnPrevious->setEnabled(false);
  CurrentPage = 1;
  txtPageNumber->setText(QStringLiteral("1"));
  lblPageCount->setText(QStringLiteral("of ") + QString::number(PageCount()));
}

void TfrmTarrow::ShowPageAt(int n) {
  const int count = PageCount();
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
  // not allow. With 5 pages, 9 becomes 5; with none, n becomes 1 and ShowPage draws nothing.
  n = std::clamp(n, 1, std::max(count, 1));
  CurrentPage = n;
  btnPrevious->setEnabled(n > 1);
  btnNextPage->setEnabled(n < count);
  txtPageNumber->setText(QString::number(n));
  ShowPage(n);
}

void TfrmTarrow::btnNextPageClick() {
  // Also covers the window without pages, where CurrentPage is 1 and the count 0.
  if (CurrentPage >= PageCount())
    return;
  ++CurrentPage;
  // After a step forward the page is at least 2, so there is one to go back to. On page 1 of 2, a
  // click enables this button and disables the next one.
  btnPrevious->setEnabled(true);
  if (CurrentPage == PageCount())
    btnNextPage->setEnabled(false);
  txtPageNumber->setText(QString::number(CurrentPage));
  ShowPage(CurrentPage);
}

void TfrmTarrow::btnPreviousClick() {
  if (CurrentPage <= 1)
    return;
  --CurrentPage;
  btnNextPage->setEnabled(true);
  if (CurrentPage == 1)
    btnPrevious->setEnabled(false);
  txtPageNumber->setText(QString::number(CurrentPage));
  ShowPage(CurrentPage);
}

// The number must be an existing page; for another one nothing changes but the typed text, which
// stays in the box.
void TfrmTarrow::txtPageNumberKeyPress() {
  const int n = platform::LeadingInt(txtPageNumber->text());
  const int count = PageCount();
  if (n >= 2 && n < count) {
    btnPrevious->setEnabled(true);
    btnNextPage->setEnabled(true);
  } else if (n == 1 && count >= 1) {
    // Tested before the last page, so that the single page of a one-page job, both first and last,
    // leaves both buttons disabled.
    btnPrevious->setEnabled(false);
    btnNextPage->setEnabled(count > 1);
  } else if (n == count && n >= 1) {
    btnPrevious->setEnabled(true);
    btnNextPage->setEnabled(false);
  } else {
    return;
  }
  CurrentPage = n;
  ShowPage(n);
}

void TfrmTarrow::txtReportTitleKeyPress() { btnchangeTitleClick(); }

void TfrmTarrow::btnchangeTitleClick() {
  if (PageCount() == 0)
    return;
  Composer.WriteTitle(txtReportTitle->text());
  // The preview draws from a scaled picture made earlier, so the page has to be handed over again
  // for a change to show.
  ShowPage(1);
}

} // namespace tarrow
