// From the viewer to paper: tracks filled from the simulated well, the
// viewer's job writer, the print window, PDF; and the real program.
#include "WindowRig.h"
#include "print/printjob/JobRig.h"
#include "platform/Color.h"
#include "platform/NumText.h"
#include "platform/Paths.h"
#include "print/window/PagePrinter.h"
#include "support/ProcessCheck.h"
#include "tools/witsml-sim/SimWell.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QThread>

#include <cstdio>

#include <unistd.h>

using tarrowrig::kStart;

namespace {

QString PatternOf(const std::string& rock) {
  static const std::map<std::string, const char*> files = {
      {"SST", "Sandstone.bmp"}, {"SH", "Shale.bmp"},     {"LST", "Limestone.bmp"},
      {"DOL", "Dolomite.bmp"},  {"SLT", "Siltstone.bmp"}, {"CLY", "Claystone.bmp"},
      {"MRL", "Marl.bmp"},      {"ANH", "Anhydrite.bmp"}, {"SALT", "Salt.bmp"},
      {"COAL", "Coal.bmp"},     {"CGL", "Conglomerate.bmp"}, {"CHT", "Chert.bmp"}};
  auto it = files.find(rock);
  return QString::fromLatin1(it == files.end() ? "Unknown.bmp" : it->second);
}

// An X server of the test's own, and xdotool on it.
class Display {
public:
  ~Display() {
    if (m_server.state() != QProcess::NotRunning) {
      m_server.terminate();
      m_server.waitForFinished(5000);
    }
  }
  bool Start() {
    if (QStandardPaths::findExecutable("Xvfb").isEmpty() ||
        QStandardPaths::findExecutable("xdotool").isEmpty())
      return false;
    // The server writes its display number when it is ready.
    const QString file = m_dir.filePath("display");
    m_server.start("sh", {"-c", "exec Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp "
                                "3>\"$0\"",
                          file});
    if (!m_server.waitForStarted(10000))
      return false;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 20000) {
      QFile f(file);
      if (f.open(QIODevice::ReadOnly)) {
        const QByteArray n = f.readAll().trimmed();
        if (!n.isEmpty()) {
          m_name = ":" + QString::fromLatin1(n);
          return true;
        }
      }
      if (m_server.waitForFinished(50))
        return false;
    }
    return false;
  }
  QString Name() const { return m_name; }
  // xdotool's output for args.
  QString Run(const QStringList& args) {
    QProcess x;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", m_name);
    x.setProcessEnvironment(env);
    x.start("xdotool", args);
    if (!x.waitForFinished(60000))
      x.kill();
    return QString::fromLocal8Bit(x.readAllStandardOutput()).trimmed();
  }

private:
  QTemporaryDir m_dir;
  QProcess m_server;
  QString m_name;
};

class EndToEndTest : public jobrig::JobTest {
protected:
  void SetUp() override {
    JobTest::SetUp();
    InstallProgramData(QStringLiteral("Icons"));
    InstallProgramData(QStringLiteral("db"));
    tarrowrig::UseCupsServer(TempPath(QStringLiteral("no-cups.sock")));
    QDir().mkpath(TempPath(QString()));
  }

  // The job through the print window to a PDF; its pages as pictures.
  void PrintAndLook(const QString& name, int expectMinPages) {
    const QString text = HelperAppManager::PrintJobXML(&scroll, false, window);
    ASSERT_TRUE(HelperAppManager::WritePrintJobFile(text, HelperAppManager::PrintJobFilePath()));
    QFile::remove(testenv::ArtefactPath(name + "-job.xml"));
    QFile::copy(HelperAppManager::PrintJobFilePath(), testenv::ArtefactPath(name + "-job.xml"));

    tarrow::TfrmTarrow w(tarrow::JobPathFromArguments({"Tarrow"}));
    tarrowrig::WaitForPrintServer(w);
    w.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(ErrorLogBlocks(), 0) << ErrorLogText().toStdString();
    ASSERT_GE(w.PageCount(), expectMinPages);
    // Every column is on the page.
    for (const auto& place : w.Composer.Places) {
      EXPECT_LE(place.Header.right(), w.Composer.Page(0).width());
      EXPECT_GT(tarrowrig::Ink(w.Composer.Page(0), place.FirstBody), place.FirstBody.height());
    }
    EXPECT_EQ(w.Composer.Places.size(), qsizetype(scroll.Children.size()));
    const QString pdf = TempPath(name + ".pdf");
    w.Printer->setOutputFormat(QPrinter::PdfFormat);
    w.Printer->setOutputFileName(pdf);
    ASSERT_TRUE(tarrow::PrintPages(*w.Printer, w.Composer, 1, w.PageCount()));
    EXPECT_EQ(tarrowrig::PdfInfo(pdf, "Pages"), QString::number(w.PageCount()));
    QProcess ppm;
    ppm.start("pdftoppm", {"-r", "60", "-png", pdf, TempPath(name)});
    ASSERT_TRUE(ppm.waitForFinished(120000));
    const int digits = QString::number(w.PageCount()).size();
    for (int i = 1; i <= w.PageCount(); ++i) {
      const QImage page(TempPath(name) + QStringLiteral("-%1.png").arg(i, digits, 10, QChar('0')));
      ASSERT_FALSE(page.isNull()) << i;
      EXPECT_GT(tarrowrig::Ink(page, page.rect()), page.width() * 10) << "page " << i;
      pixels::SaveArtefact(page, QStringLiteral("%1-pdf-page%2.png").arg(name).arg(i));
    }
  }
};

} // namespace

// A day of the simulated well with a hatched and a shaded curve, a hatched
// curve behind the shaded pair and a lithology column, all across page
// breaks, printed by the real program to a PDF queue: every page of the PDF
// is the page the preview shows, each fill on each of them.
TEST_F(EndToEndTest, DayLongJobPrintedByTheProgramMatchesThePreview) {
  tarrowrig::PrivateCups cups;
  if (const QString why = tarrowrig::StartAndUse(cups, QStringLiteral("TarrowPDF")); !why.isEmpty())
    GTEST_SKIP() << "no CUPS server here: " << why.toStdString();
  Display display;
  if (!display.Start())
    GTEST_SKIP() << "no X server (Xvfb) here";

  witsml::SimWell well(7, kStart - 2 * 86400, 1500);
  const int rop = witsml::ChannelIndexByStandard("ROPA");
  const int wob = witsml::ChannelIndexByStandard("WOBA");
  const int gas = witsml::ChannelIndexByStandard("GASA");
  const int c1 = witsml::ChannelIndexByStandard("METH");
  // ROP hatched up to its border (style 5); gas and C1 shaded between
  // them (style 6), and behind them ROP again, hatched in a colour of its
  // own.
  // ROP from -20: its line never runs along the track's left edge, so the
  // hatching between them is one area from the first sample to the last.
  TGraphicControl2* a = AddTimeTrack(5, {{1, -20, 60, 0x0000FF, 0, false, false, 5, "ROP", "m/h"},
                                         {2, 0, 250, 0x008000, 0, false, false, 0, "WOB", "kN"}});
  constexpr TColor kBehind = 0xFF00FF;
  TGraphicControl2* b = AddTimeTrack(
      6, {{7, 0, 10, 0xFF0000, 0, false, false, 6, "Gas", "%"},
          {8, 0, 5000, 0x008080, 0, false, false, 0, "C1", "ppm"},
          {9, -20, 60, 0x800080, 0, false, false, 5, "ROP", "m/h", 0, kBehind}});
  const int span = 24 * 3600;
  for (TGraphicControl2* t : {a, b}) {
    t->DrawCurve(60, 4, 200, span / 60, 2, kStart, true, 0, 0, 0);
    records[t == a ? 0 : 1]->scale = 60;  // a minute a pixel: three pages
  }
  for (int s = 0; s <= span; s += 120) {
    const int64_t t = kStart + s;
    a->SetXY(float(well.Value(rop, t)), s, 1, "m/h", t, false);
    a->SetXY(float(well.Value(wob, t)), s, 2, "kN", t, false);
    b->SetXY(float(well.Value(gas, t)), s, 7, "%", t, false);
    b->SetXY(float(well.Value(c1, t)), s, 8, "ppm", t, false);
    b->SetXY(float(well.Value(rop, t)), s, 9, "m/h", t, false);
  }
  for (const witsml::WellMessage& m : well.Messages(kStart, kStart + span))
    a->AddComment(int(m.time - kStart), QString::fromStdString(m.text), m.time);
  // The column as a live screen loads it: counted from its top depth.
  TLithologyControl* col = AddLithology(12);
  const int top = 1500;
  col->TopDepth = top;
  for (const witsml::LithInterval& iv : well.Interpreted(top, top + 700, kStart)) {
    const int i = col->AddInterval(iv.top, iv.bottom);
    for (const witsml::LithShare& sh : iv.shares)
      col->AddLithology(i, sh.percent, PatternOf(sh.code), QString::fromStdString(sh.code));
  }
  ASSERT_GT(col->Intervals.size(), 3);
  const QString text = HelperAppManager::PrintJobXML(&scroll, false, window);
  const QString jobPath = HelperAppManager::PrintJobFilePath();
  ASSERT_TRUE(HelperAppManager::WritePrintJobFile(text, jobPath));
  QFile::remove(testenv::ArtefactPath("tarrow-e2e-day-job.xml"));
  QFile::copy(jobPath, testenv::ArtefactPath("tarrow-e2e-day-job.xml"));

  // The preview, on the same queue and paper as the program will have.
  tarrow::TfrmTarrow preview(jobPath);
  tarrowrig::WaitForPrintServer(preview);
  preview.show();
  QCoreApplication::processEvents();
  ASSERT_EQ(ErrorLogBlocks(), 0) << ErrorLogText().toStdString();
  const int pages = preview.PageCount();
  ASSERT_GE(pages, 3);
  for (const auto& place : preview.Composer.Places)
    EXPECT_GT(place.BodyHeight, preview.Metrics.Height) << "a column crosses a page break";
  // The three fills on every page, and the lithology column from the top
  // of its body on: it starts at the depth the screen's column started at.
  const uint32_t hatch = pixels::Rgb(0x00FF00), behind = pixels::Rgb(kBehind);
  auto filled = [&](const QImage& page, int id, uint32_t colour) {
    const QRect band = preview.Composer.Places[id].Header;
    return pixels::Count(page, colour, QRect(band.left(), 0, band.width(), page.height()));
  };
  for (int i = 0; i < pages; ++i) {
    for (int id : {5, 6})
      EXPECT_GT(filled(preview.Composer.Page(i), id, hatch), 1000) << "column " << id << " page " << i + 1;
    EXPECT_GT(filled(preview.Composer.Page(i), 6, behind), 1000) << "page " << i + 1;
  }
  const QRect lith = preview.Composer.Places[12].FirstBody;
  EXPECT_GT(tarrowrig::Ink(preview.Composer.Page(0), QRect(lith.topLeft(), QSize(lith.width(), 200))),
            lith.width() * 150);
  const QPoint print = preview.btnPrint->mapTo(&preview, preview.btnPrint->rect().center());

  const tarrowrig::PdfOutputs outputs(QStringLiteral("Tarrow_Doc*.pdf"));
  ASSERT_TRUE(outputs.Held());

  // The program on the X display, its Print button pressed as a user does.
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.insert("DISPLAY", display.Name());
  env.insert("CUPS_SERVER", cups.Socket());
  p.setProcessEnvironment(env);
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(testenv::BinDir() + "/Tarrow", {jobPath});
  ASSERT_TRUE(p.waitForStarted(10000));
  ASSERT_TRUE(testenv::WaitForEventLoop(p, 120000)) << p.readAll().toStdString();
  // The window mapped, and the program idle after it: a click on a window
  // still on its way reaches the screen behind it.
  const QString windowId = display.Run({"search", "--sync", "--onlyvisible", "--pid",
                                        QString::number(p.processId()), "--name", "^Tarrow$"})
                               .section('\n', 0, 0);
  ASSERT_FALSE(windowId.isEmpty()) << "no window of the program";
  // The program asks the server for its queue on a worker, and its Print
  // button is enabled once the answer came, at the window's next look for
  // it: the worker gone, and the program idle after it.
  ASSERT_TRUE(tarrowrig::WaitForNoThreadNamed(p.processId(), QStringLiteral("tarrow-server"),
                                              120000))
      << "the program's question to the print server never ended";
  ASSERT_TRUE(testenv::WaitForEventLoop(p, 120000)) << p.readAll().toStdString();
  display.Run({"mousemove", "--window", windowId, QString::number(print.x()),
               QString::number(print.y()), "click", "1"});

  QElapsedTimer clock;
  clock.start();
  QString out, pdfPages;
  while (clock.elapsed() < 240000 && pdfPages.isEmpty()) {
    out = outputs.First();
    if (!out.isEmpty())
      pdfPages = tarrowrig::PdfInfo(out, QStringLiteral("Pages"));
    if (pdfPages.isEmpty())
      QThread::msleep(250);
  }
  p.terminate();
  EXPECT_TRUE(p.waitForFinished(10000));
  ASSERT_FALSE(out.isEmpty()) << cups.Log().toStdString() << p.readAll().toStdString();
  QFile::remove(testenv::ArtefactPath("tarrow-e2e-day.pdf"));
  QFile::copy(out, testenv::ArtefactPath("tarrow-e2e-day.pdf"));
  EXPECT_EQ(pdfPages, QString::number(pages));

  // The job file the queue received, before its PDF printer rendered it:
  // what the program handed over. No page of it is stored lossily.
  const QString spooled = cups.NewestSpooledFile();
  ASSERT_FALSE(spooled.isEmpty()) << "the queue kept no job file";
  QFile::remove(testenv::ArtefactPath("tarrow-e2e-day-spooled.pdf"));
  QFile::copy(spooled, testenv::ArtefactPath("tarrow-e2e-day-spooled.pdf"));
  for (const QString& pdf : {spooled, out}) {
    SCOPED_TRACE(pdf.toStdString());
    const QStringList list = tarrowrig::PdfImagesList(pdf);
    ASSERT_EQ(list.size(), pages) << list.join('\n').toStdString();
    for (const QString& image : list)
      EXPECT_FALSE(image.contains(QStringLiteral(" jpeg "))) << image.toStdString();
  }

  // Each PDF page holds one picture, the page as the program composed it:
  // it must be the preview's page, pixel for pixel. (pdftoppm's rendering
  // is kept for people to look at: it places the picture at the sheet's
  // margin of 10 points, 41.67 pixels, and so resamples every pixel.)
  QProcess images;
  images.start("pdfimages", {"-png", out, TempPath("held")});
  ASSERT_TRUE(images.waitForFinished(240000));
  QProcess ppm;
  ppm.start("pdftoppm", {"-r", "60", "-png", out, TempPath("day")});
  ASSERT_TRUE(ppm.waitForFinished(240000));
  const int digits = QString::number(pages).size();
  for (int i = 1; i <= pages; ++i) {
    SCOPED_TRACE(i);
    const QImage held(TempPath("held") + QStringLiteral("-%1.png").arg(i - 1, 3, 10, QChar('0')));
    ASSERT_FALSE(held.isNull());
    const QImage page = preview.Composer.Page(i - 1);
    ASSERT_EQ(held.size(), page.size());
    const QImage got = held.convertToFormat(QImage::Format_RGB32);
    int off = 0;
    for (int y = 0; y < page.height(); ++y) {
      const auto* g = reinterpret_cast<const QRgb*>(got.constScanLine(y));
      const auto* w = reinterpret_cast<const QRgb*>(page.constScanLine(y));
      for (int x = 0; x < page.width(); ++x)
        off += (g[x] & 0xFFFFFF) != (w[x] & 0xFFFFFF);
    }
    EXPECT_EQ(off, 0) << "pixels of the printed page unlike the preview's";
    EXPECT_GT(filled(got, 6, behind), 1000) << "the hatching behind the shading";
    const QImage sheet(TempPath("day") + QStringLiteral("-%1.png").arg(i, digits, 10, QChar('0')));
    ASSERT_FALSE(sheet.isNull());
    pixels::SaveArtefact(sheet, QStringLiteral("tarrow-e2e-day-pdf-page%1.png").arg(i));
    pixels::SaveArtefact(page.scaled(page.size() / 5, Qt::IgnoreAspectRatio,
                                     Qt::SmoothTransformation),
                         QStringLiteral("tarrow-e2e-day-preview-page%1.png").arg(i));
  }
  QFile::remove(out);
}

TEST_F(EndToEndTest, DepthTrackAndLithologyOfTheSimulatedWellPrintToPdf) {
  const int64_t now = kStart;
  witsml::SimWell well(7, kStart - 2 * 86400, 1500);
  const int top = 1500;
  const double bottom = std::min(well.HoleDepth(now), double(top + 300));
  ASSERT_GT(bottom, top + 20);
  TGraphicControl3* t = AddDepthTrack(11, 0.5f, top);
  const int ropCurve = witsml::DepthCurveIndexByStandard("ROPA");
  const int dxcCurve = witsml::DepthCurveIndexByStandard("DXC");
  for (double d = top; d <= bottom; d += 0.5) {
    const auto rop = platform::ParseDouble(well.DepthValueText(ropCurve, d, now));
    const auto dxc = platform::ParseDouble(well.DepthValueText(dxcCurve, d, now));
    if (rop)
      t->SetXY(float(*rop), float(d - top), 21, "API");
    if (dxc)
      t->SetXY(float(*dxc), float(d - top), 22, "mV");
  }
  TLithologyControl* col = AddLithology(12);
  for (const witsml::LithInterval& iv : well.Interpreted(top, bottom, now)) {
    const int i = col->AddInterval(iv.top, iv.bottom);
    for (const witsml::LithShare& s : iv.shares)
      col->AddLithology(i, s.percent, PatternOf(s.code), QString::fromStdString(s.code));
  }
  records[0]->left = 10;  // side by side from the scroll's left
  records[1]->left = 220;
  window.EndDepth = float(top + 500);  // the job starts at the window's top
  PrintAndLook(QStringLiteral("tarrow-e2e-depth"), 1);
}

// The real program, as the viewer starts it: the quoted path arrives split
// at its blank, and with no printer the window opens and stays up.
TEST_F(EndToEndTest, TheProgramStartsOnAJobPathWithABlank) {
  const QString folder = TempPath("My Jobs");
  QDir().mkpath(folder);
  tarrowrig::WriteJobOfPages(folder + "/job.xml", 3, tarrow::MetricsOf(QPrinter().pageLayout(),
                                                                        true));
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("CUPS_SERVER", TempPath("no-cups.sock"));
  p.setProcessEnvironment(env);
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(testenv::BinDir() + "/Tarrow", {TempPath("My"), "Jobs/job.xml"});
  ASSERT_TRUE(p.waitForStarted(10000));
  // Up and waiting for the user, with the job shown.
  EXPECT_TRUE(testenv::WaitForEventLoop(p, 60000)) << p.readAll().toStdString();
  EXPECT_EQ(p.state(), QProcess::Running);
  p.terminate();
  ASSERT_TRUE(p.waitForFinished(10000));
  EXPECT_TRUE(testenv::EndedOnSigterm(p));
  // The job was found and read whole: nothing was logged.
  EXPECT_EQ(ErrorLogBlocks(), 0) << ErrorLogText().toStdString();
}
