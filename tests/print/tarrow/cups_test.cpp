// Printing through a real queue: a private CUPS server with a PDF printer.
#include "WindowRig.h"
#include "platform/Prompter.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QLockFile>
#include <QPrinter>
#include <QThread>
#include <QToolButton>

#include <pwd.h>
#include <unistd.h>

using namespace tarrowrig;

namespace {

// The PDF printer writes into the PDF folder of the job's user.
QString PdfFolderOfUser() {
  const passwd* pw = getpwuid(getuid());
  return QString::fromLocal8Bit(pw ? pw->pw_dir : qgetenv("HOME").constData()) + "/PDF";
}

class CupsTest : public MorwickTest {
protected:
  void SetUp() override {
    MorwickTest::SetUp();
    InstallProgramData(QStringLiteral("Icons"));
    InstallProgramData(QStringLiteral("db"));
  }
  void TearDown() override {
    UseCupsServer(TempPath(QStringLiteral("no-cups.sock")));
    MorwickTest::TearDown();
  }
};

} // namespace

TEST_F(CupsTest, PagesTwoToFourOfFiveReachThePdfQueue) {
  PrivateCups cups;
  const QString why = cups.Start(QStringLiteral("TarrowPDF"));
  if (!why.isEmpty())
    GTEST_SKIP() << "no CUPS server here: " << why.toStdString();
  UseCupsServer(cups.Socket());
  platform::ScriptedPrompter prompter;
  platform::ScopedPrompter scoped(&prompter);

  const QString jobPath = DataFolder() + "/Tarrow_.xml";
  tarrow::TfrmTarrow w(jobPath);
  ASSERT_TRUE(w.PrinterInstalled) << cups.Log().toStdString();
  EXPECT_EQ(w.txtPrintersName->currentText(), "TarrowPDF");
  EXPECT_TRUE(w.btnPrint->isEnabled());
  EXPECT_TRUE(w.txtOrientation->isEnabled());
  EXPECT_GT(w.txtPaperSize->count(), 0);
  WriteJobOfPages(jobPath, 5, w.Metrics);
  w.show();
  QCoreApplication::processEvents();
  ASSERT_EQ(w.PageCount(), 5);

  // The PDF printer names its file after the job title (with a suffix of
  // its own).
  const QString folder = PdfFolderOfUser();
  // Another run of these tests prints into the same folder at the same time.
  QLockFile lock(QDir::tempPath() + QStringLiteral("/tarrow-cups-pdf.lock"));
  lock.setStaleLockTime(0);
  ASSERT_TRUE(lock.lock());
  auto outputs = [&] {
    return QDir(folder).entryList({QStringLiteral("Tarrow_Doc*.pdf")}, QDir::Files);
  };
  for (const QString& old : outputs())
    QFile::remove(folder + '/' + old);
  w.txtPages->setText(QStringLiteral("2-4"));
  w.btnPrintClick();
  EXPECT_TRUE(prompter.MessageTexts().isEmpty()) << prompter.MessageTexts().join('|').toStdString();

  QElapsedTimer clock;
  clock.start();
  QString out, pages;
  while (clock.elapsed() < 120000 && pages.isEmpty()) {
    if (!outputs().isEmpty()) {
      out = folder + '/' + outputs().front();
      pages = PdfInfo(out, QStringLiteral("Pages"));
    }
    QThread::msleep(250);
  }
  ASSERT_FALSE(out.isEmpty()) << cups.Log().toStdString();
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
