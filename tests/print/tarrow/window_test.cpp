// The print window: command line, navigation, page range, title, printing
// to PDF and, with no printer, the preview alone.
#include "WindowRig.h"
#include "platform/Paths.h"
#include "platform/Prompter.h"
#include "print/window/PagePrinter.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QSpinBox>
#include <QKeyEvent>
#include <QStyle>
#include <QToolButton>

using namespace tarrowrig;
using tarrow::TfrmTarrow;

namespace {

// Drives the print window through its own widgets and handlers and checks what it then shows,
// prints or reports. The fixture points at a CUPS socket that nothing here serves, so the window
// starts without a printer; the printing cases write to PDF instead. Most cases begin with Open,
// which writes a job of a chosen length and shows the window, and then compare the preview image
// with the composer's page. Enter is sent as a press and a release straight to the widget, so
// typed text is committed without the widget needing keyboard focus.
void PressEnter(QWidget* w) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  QCoreApplication::sendEvent(w, &press);
  QCoreApplication::sendEvent(w, &release);
}

// The fixture holds only the job's path and a scripted prompter. The prompter takes effect only in
// the cases that install it with a ScopedPrompter, and no job file exists until Open writes one.
class WindowTest : public tarrowrig::PrintTest {
protected:
  void SetUp() override {
    PrintTest::SetUp();
    UseCupsServer(TempPath(QStringLiteral("no-cups.sock")));
    jobPath = DataFolder() + "/Tarrow_.xml";
    QDir().mkpath(TempPath(QString()));
  }
  // A window over a job of the given pages, shown (which builds them).
  std::unique_ptr<TfrmTarrow> Open(int pages) {
    // The order matters. The window is made first because the job is laid out by that window's own
    // Metrics, and these are read only after the print server wait. The file must be in place
    // before show, which reads it.
    auto w = std::make_unique<TfrmTarrow>(jobPath);
    WaitForPrintServer(*w);
    WriteJobOfPages(jobPath, pages, w->Metrics);
    w->show();
    QCoreApplication::processEvents();
    return w;
  }
  QString jobPath;
  platform::ScriptedPrompter prompter;
};

} // namespace

// All arguments after the program name are joined with one blank each, so an unquoted path with
// blanks comes back whole. An empty argument still counts: "/a", "b", "", "c.xml" gives two blanks
// before c.xml. With no argument the path falls back to the common data folder.
TEST_F(WindowTest, JobPathFromTheArguments) {
  const QString data = platform::CommonDataFolder();
  const struct {
    QStringList args;
    QString want;
  } cases[] = {
      {{"Tarrow"}, data + "/Tarrow_.xml"},
      {{"Tarrow", "/tmp/job.xml"}, "/tmp/job.xml"},
      {{"Tarrow", "/tmp/My", "Jobs/job.xml"}, "/tmp/My Jobs/job.xml"},
      {{"Tarrow", "/a", "b", "", "c.xml"}, "/a b  c.xml"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tarrow::JobPathFromArguments(c.args), c.want) << c.args.join('|').toStdString();
  EXPECT_EQ(data, ProgramData() + "/Morwick");
}

TEST_F(WindowTest, WithoutPrintersTheWindowOpensAndPreviews) {
  // Declared before the window, so it is destroyed after it and the prompter stays in place for
  // the window's whole life.
  platform::ScopedPrompter scoped(&prompter);
  auto w = Open(3);
  EXPECT_FALSE(w->PrinterInstalled);
  ASSERT_EQ(w->txtPrintersName->count(), 1);
  EXPECT_EQ(w->txtPrintersName->itemText(0), "No printer Installed");
  EXPECT_FALSE(w->txtPrintersName->isEnabled());
  EXPECT_FALSE(w->txtOrientation->isEnabled());
  EXPECT_FALSE(w->txtPaperSource->isEnabled());
  EXPECT_FALSE(w->btnPrint->isEnabled());
  EXPECT_EQ(w->PageCount(), 3);
  EXPECT_EQ(w->lblPageCount->text(), "of 3");
  EXPECT_EQ(w->txtPageNumber->text(), "1");
  EXPECT_FALSE(w->txtPageNumber->isReadOnly());
  EXPECT_TRUE(w->btnNextPage->isEnabled());
  EXPECT_FALSE(w->btnPrevious->isEnabled());
  EXPECT_TRUE(w->Image1->Page() == w->Composer.Page(0));
  // The preview keeps the page's proportions.
  const QRect ws = w->pnlWorkSpace->geometry();
  // The workspace is sized in whole pixels, so the two ratios can differ a little; 0.01 allows for
  // that rounding.
  EXPECT_NEAR(double(ws.width()) / ws.height(), double(w->Metrics.Width) / w->Metrics.Height,
              0.01);
  w->btnPrintClick();  // nothing to print to: nothing happens
  EXPECT_TRUE(prompter.Records().empty());
  pixels::SaveArtefact(w->grab().toImage(), QStringLiteral("tarrow-window-no-printer.png"));
}

// CurrentPage and the number box count from 1, Composer.Page from 0, so page 3 is compared with
// Page(2).
TEST_F(WindowTest, NavigationButtonsAndPageNumber) {
  auto w = Open(5);
  ASSERT_EQ(w->PageCount(), 5);
  w->btnNextPageClick();
  w->btnNextPageClick();
  EXPECT_EQ(w->CurrentPage, 3);
  EXPECT_EQ(w->txtPageNumber->text(), "3");
  EXPECT_TRUE(w->Image1->Page() == w->Composer.Page(2));
  EXPECT_TRUE(w->btnPrevious->isEnabled());
  // The rows run in order on one window, so a refused entry must keep the page the row before
  // left. "0", "6" and "abc" stay on 3, where the two clicks ended, and "-1" stays on the 2 that "
  // 2x" reached. That row also shows that leading blanks and trailing letters are tolerated.
  const struct {
    const char* text;
    int page;
    bool previous, next;
  } cases[] = {
      {"0", 3, true, true},   {"6", 3, true, true}, {"abc", 3, true, true},
      {"1", 1, false, true},  {"5", 5, true, false}, {" 2x", 2, true, true},
      {"-1", 2, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    w->txtPageNumber->setText(QString::fromLatin1(c.text));
    PressEnter(w->txtPageNumber);
    EXPECT_EQ(w->CurrentPage, c.page);
    EXPECT_EQ(w->btnPrevious->isEnabled(), c.previous);
    EXPECT_EQ(w->btnNextPage->isEnabled(), c.next);
    EXPECT_TRUE(w->Image1->Page() == w->Composer.Page(int(c.page - 1)));
  }
  w->txtPageNumber->setText("5");
  PressEnter(w->txtPageNumber);
  w->btnPreviousClick();
  EXPECT_EQ(w->CurrentPage, 4);
  EXPECT_TRUE(w->btnNextPage->isEnabled());
  // A rebuild returns to page 1.
  w->BuildPages();
  EXPECT_EQ(w->CurrentPage, 1);
  EXPECT_EQ(w->txtPageNumber->text(), "1");
  EXPECT_FALSE(w->btnPrevious->isEnabled());
}

TEST_F(WindowTest, OnePageJobAndMissingJob) {
  {
    auto w = Open(1);
    EXPECT_EQ(w->lblPageCount->text(), "of 1");
    EXPECT_FALSE(w->btnNextPage->isEnabled());
    EXPECT_TRUE(w->txtPageNumber->isReadOnly());  // never a second page
  }
  // The first window is gone by now, closed with its block, so the second one starts afresh on a
  // path with no file. It still opens and reads "of 1", but the page number box is disabled, not
  // merely read-only as for a one-page job.
  QFile::remove(jobPath);
  auto w = std::make_unique<TfrmTarrow>(jobPath);
  WaitForPrintServer(*w);
  w->show();
  QCoreApplication::processEvents();
  EXPECT_EQ(w->lblPageCount->text(), "of 1");
  EXPECT_FALSE(w->txtPageNumber->isEnabled());
  EXPECT_EQ(ErrorLogBlocks(), 1);  // the reader's
}

TEST_F(WindowTest, TitleGoesOnPageOneOnly) {
  auto w = Open(2);
  // Held as a QImage of its own, so it keeps the pixels from before the title was set and can show
  // whether page 2 was touched.
  const QImage page2 = w->Composer.Page(1);
  // Paging to 2 first makes the later checks tell two things apart: setting a title puts page 1 in
  // the preview, while CurrentPage stays 2.
  w->btnNextPageClick();
  w->txtReportTitle->setText("Morning report");
  PressEnter(w->txtReportTitle);
  // CoverCopy serves as page 1 without a title: the pages differ while a title is set and are
  // equal again once it is cleared.
  EXPECT_FALSE(w->Composer.Page(0) == w->Composer.CoverCopy);
  EXPECT_TRUE(w->Composer.Page(1) == page2);
  EXPECT_TRUE(w->Image1->Page() == w->Composer.Page(0));
  EXPECT_EQ(w->CurrentPage, 2);  // the paging stays
  w->txtReportTitle->clear();
  w->btnchangeTitleClick();
  EXPECT_TRUE(w->Composer.Page(0) == w->Composer.CoverCopy);
}

TEST_F(WindowTest, ParsePageRangeTable) {
  auto w = Open(5);
  ASSERT_EQ(w->PageCount(), 5);
  const struct {
    const char* text;
    bool ok;
    int from, to;
  } cases[] = {
      {" 2 - 4 ", true, 2, 4}, {"3-3", true, 3, 3}, {"1-5", true, 1, 5}, {"4", true, 4, 4},
      {"4-2", false, 0, 0},    {"0-2", false, 0, 0}, {"2-9", false, 0, 0}, {"-3", false, 0, 0},
      {"", false, 0, 0},       {"   ", false, 0, 0}, {"6", false, 0, 0},  {"abc", false, 0, 0},
      // One page past the last, from either end.
      {"2-6", false, 0, 0},    {"5-6", false, 0, 0}, {"6-6", false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Both fields are zeroed before each row, so numbers left by an earlier good range cannot pass
    // for this row's result. Refused rows expect 0 and 0, which means that a failed parse must not
    // leave half a range behind, such as the 2 of "2-9".
    w->PrintFromPage = w->PrintToPage = 0;
    w->txtPages->setText(QString::fromLatin1(c.text));
    EXPECT_EQ(w->ParsePageRange(), c.ok);
    EXPECT_EQ(w->PrintFromPage, c.from);
    EXPECT_EQ(w->PrintToPage, c.to);
  }
}

// Text and choice drive each other. Typing a range selects the custom choice and emptying the box
// selects all pages, but choosing the current page empties the box too, and that must not flip the
// choice back to all pages.
TEST_F(WindowTest, PageRangeChoicesAreKept) {
  auto w = Open(2);
  w->txtPages->setText("1-2");
  EXPECT_EQ(w->txtPageRange->currentText(), "Custom Print");
  w->txtPages->clear();
  EXPECT_EQ(w->txtPageRange->currentText(), "Print All Pages");
  w->txtPages->setText("2");
  w->txtPageRange->setCurrentIndex(1);
  w->txtPageRangeChange();
  EXPECT_TRUE(w->txtPages->text().isEmpty());
  EXPECT_EQ(w->txtPageRange->currentText(), "Print Current Page");
  // The custom choice must hold although the range box is still empty at this point.
  w->txtPageRange->setCurrentIndex(2);
  w->txtPageRangeChange();
  EXPECT_EQ(w->txtPageRange->currentText(), "Custom Print");
}

// The window's print command on the PDF printer of Qt's print support.
TEST_F(WindowTest, PrintCommandWritesTheChosenPagesToPdf) {
  platform::ScopedPrompter scoped(&prompter);
  auto w = Open(5);
  ASSERT_EQ(w->PageCount(), 5);
  // Without this flag btnPrintClick returns with nothing done, as the case without printers shows,
  // and neither the messages nor the file could be tested.
  w->PrinterInstalled = true;  // the PDF printer stands in for a queue
  w->btnPrint->setEnabled(true);
  const QString pdf = TempPath("out.pdf");
  w->Printer->setOutputFormat(QPrinter::PdfFormat);
  w->Printer->setOutputFileName(pdf);

  // Each bad range must be refused before any output starts: one message per click and no file.
  // The four clicks account for the four equal texts expected below.
  for (const char* bad : {"4-2", "0-2", "2-9", "-3"}) {
    w->txtPages->setText(QString::fromLatin1(bad));
    w->btnPrintClick();
    EXPECT_FALSE(QFile::exists(pdf)) << bad;
  }
  EXPECT_EQ(prompter.MessageTexts(), QStringList(4, "Invalid Page Range..."));
  // Index 1 prints the current page. The box says 9 in a job of five pages, so the fifth message
  // shows that the print command checks the typed number itself and does not fall back on
  // CurrentPage.
  w->txtPageRange->setCurrentIndex(1);
  w->txtPageNumber->setText("9");  // typed without Enter
  w->btnPrintClick();
  EXPECT_EQ(prompter.MessageTexts().size(), 5);
  EXPECT_FALSE(QFile::exists(pdf));

  // A title of blanks counts as none, so the document gets the default name checked below. The
  // range 2 to 4 includes both ends, hence three pages in the file.
  w->txtReportTitle->setText("   ");
  w->txtPages->setText("2 - 4");
  w->btnPrintClick();
  WaitForPrinting(*w);  // the pages are written on a worker
  EXPECT_EQ(prompter.MessageTexts().size(), 5);
  ASSERT_TRUE(QFile::exists(pdf));
  EXPECT_EQ(PdfInfo(pdf, "Pages"), "3");
  EXPECT_EQ(PdfInfo(pdf, "Title"), "Tarrow_Doc");
  EXPECT_EQ(w->PrintFromPage, 2);
  EXPECT_EQ(w->PrintToPage, 4);

  // A printer that does not take the job is reported, not passed off.
  w->Printer->setOutputFileName(TempPath("no/such/folder/out.pdf"));
  w->btnPrintClick();
  WaitForPrinting(*w);
  ASSERT_EQ(prompter.MessageTexts().size(), 6);
  EXPECT_TRUE(prompter.MessageTexts().back().startsWith("Printing failed: "));
  EXPECT_EQ(ErrorLogBlocks(), 1);
}

// Pages straight to a PDF printer: page count, sizes and what is on them.
TEST_F(WindowTest, PdfOutputPathOnItsOwn) {
  tarrow::PageMetrics m = Letterish();
  std::vector<QImage> pages;
  // Each page has a colour of its own, so the colour found in the output tells which page was
  // printed.
  const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::black, Qt::magenta};
  for (const QColor& c : colours) {
    QImage page(m.Width, m.Height, QImage::Format_RGB32);
    page.fill(Qt::white);
    page.fill(c);
    pages.push_back(page);
  }
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  const QString pdf = TempPath("pages.pdf");
  printer.setOutputFileName(pdf);
  printer.setDocName("Shift log");
  // The range counts from 1 and includes both ends: 2 to 4 prints the images at indexes 1, 2 and
  // 3.
  ASSERT_TRUE(tarrow::PrintPages(printer, pages, 2, 4));
  EXPECT_EQ(PdfInfo(pdf, "Pages"), "3");
  EXPECT_EQ(PdfInfo(pdf, "Title"), "Shift log");
  // The first printed page is page 2: green in its middle.
  QProcess ppm;
  const QString prefix = TempPath("p");
  // Renders only the first page of the PDF. Ten dots per inch are enough to read one colour, and
  // with fewer than ten pages the file name ends in a single digit, as "-1.png" below expects.
  ppm.start("pdftoppm", {"-r", "10", "-png", "-f", "1", "-l", "1", pdf, prefix});
  ASSERT_TRUE(ppm.waitForFinished(30000));
  const QImage first(prefix + "-1.png");
  ASSERT_FALSE(first.isNull());
  const QColor mid = first.pixelColor(first.width() / 2, first.height() / 2);
  // Little red rules out the red and magenta pages and bare paper; strong green rules out blue and
  // black. The limits leave room for small colour shifts in rendering.
  EXPECT_LT(mid.red(), 40);
  EXPECT_GT(mid.green(), 200);
  // Page 6 does not exist in a set of five, so the call fails and adds the one log entry; the good
  // print before it added none.
  EXPECT_FALSE(tarrow::PrintPages(printer, pages, 4, 6));
  EXPECT_EQ(ErrorLogBlocks(), 1);
}

TEST_F(WindowTest, LandscapeRebuildsThePagesAndFitsThePreview) {
  auto w = Open(3);
  // Leaves page 1 first, otherwise the return to page 1 after the rebuild could not be seen.
  w->btnNextPageClick();
  const int portraitPages = w->PageCount();
  w->txtOrientation->setCurrentIndex(1);
  w->txtOrientationChange();
  ASSERT_GT(w->PageCount(), 0);
  const QImage& page = w->Composer.Page(0);
  EXPECT_GT(page.width(), page.height());
  EXPECT_FALSE(w->Metrics.Portrait);
  EXPECT_GE(w->PageCount(), portraitPages);  // shorter pages
  EXPECT_EQ(w->CurrentPage, 1);
  EXPECT_EQ(w->txtPageNumber->text(), "1");
  EXPECT_FALSE(w->btnPrevious->isEnabled());
  const QRect ws = w->pnlWorkSpace->geometry();
  EXPECT_GT(ws.width(), ws.height());
  EXPECT_NEAR(double(ws.width()) / ws.height(), double(page.width()) / page.height(), 0.01);
  // The wider preview must still fit between the set-up panel on the left and the window's right
  // edge.
  EXPECT_GE(ws.left(), w->pnlPrintSetup->width());
  EXPECT_LE(ws.right(), w->width());
  pixels::SaveArtefact(w->grab().toImage(), QStringLiteral("tarrow-window-landscape.png"));
}

// The print button shows a printer, not the save icon it once borrowed.
TEST_F(WindowTest, PrintButtonShowsAPrinter) {
  auto w = Open(1);
  const QSize size = w->btnPrint->iconSize();
  const QImage icon = w->btnPrint->icon().pixmap(size).toImage();
  // A null image would also differ from the save icon, so the check below would pass without any
  // icon on the button.
  ASSERT_FALSE(icon.isNull());
  const QImage save =
      w->style()->standardIcon(QStyle::SP_DialogSaveButton).pixmap(size).toImage();
  // QImage counts images of different formats as unequal, so both sides are brought to one format
  // and only the pixels decide.
  EXPECT_FALSE(icon.convertToFormat(QImage::Format_ARGB32) ==
               save.convertToFormat(QImage::Format_ARGB32));
  EXPECT_EQ(tarrow::PrinterGlyph(size.width()).size(), size);
  EXPECT_TRUE(icon.convertToFormat(QImage::Format_ARGB32) ==
              tarrow::PrinterGlyph(size.width()).toImage().convertToFormat(QImage::Format_ARGB32));
}

// The set-up panel's labels carry their names; the window and the panel
// their fonts, which the panel's labels take.
TEST_F(WindowTest, LabelsHaveTheirNamesAndThePanelsTheirFonts) {
  // One page, because the list below expects the count label to read "of 1".
  auto w = Open(1);
  const std::pair<const char*, const char*> labels[] = {
      {"lblCopies", "Copies"},        {"lblTitle", "Title"},           {"lblPrint", "Printer"},
      {"lblPageRange", "Page Range"}, {"lblPage", "Pages:"},           {"lblOrientation", "Orientation"},
      {"lblPaperSource", "Paper Source"}, {"lblPaperSize", "Paper Size"}, {"lblPageCount", "of 1"}};
  for (const auto& [name, text] : labels) {
    SCOPED_TRACE(name);
    auto* l = w->pnlPrintSetup->findChild<QLabel*>(QString::fromLatin1(name));
    ASSERT_TRUE(l);
    EXPECT_EQ(QString::fromLatin1(text), l->text());
    // The font reports the family it was asked for, so this holds on a machine without that font
    // too.
    EXPECT_EQ(QStringLiteral("Microsoft Sans Serif"), l->font().family());
    EXPECT_EQ(12, l->font().pixelSize());  // 9 points at 96 dpi
  }
  EXPECT_EQ(QStringLiteral("Tahoma"), w->font().family());
  // 8 * 96 / 72 is 10.67, which rounds to 11.
  EXPECT_EQ(11, w->font().pixelSize());  // 8 points
  EXPECT_EQ(QStringLiteral("Microsoft Sans Serif"), w->pnlPrintSetup->font().family());
  EXPECT_EQ(12, w->pnlPrintSetup->font().pixelSize());
}
