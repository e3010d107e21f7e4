// From the viewer to paper: tracks filled from the simulated well, the
// viewer's job writer, the print window, PDF; and the real program.
#include "WindowRig.h"
#include "print/printjob/JobRig.h"
#include "platform/NumText.h"
#include "platform/Paths.h"
#include "print/window/PagePrinter.h"
#include "support/ProcessCheck.h"
#include "tools/witsml-sim/SimWell.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QThread>

using jobrig::kStart;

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

TEST_F(EndToEndTest, TimeTracksOfTheSimulatedWellPrintToPdf) {
  witsml::SimWell well(7, kStart - 2 * 86400, 1500);
  const int rop = witsml::ChannelIndexByStandard("ROPA");
  const int wob = witsml::ChannelIndexByStandard("WOBA");
  const int act = witsml::ChannelIndexByStandard("ACTIVITYCODE");
  const int depth = witsml::ChannelIndexByStandard("DEPHEMEAS");
  const int gas = witsml::ChannelIndexByStandard("GASA");
  const int c1 = witsml::ChannelIndexByStandard("METH");
  TGraphicControl2* a = AddTimeTrack(
      5, {{1, 0, 60, 0x0000FF, 0, false, false, 0, "ROP", "m/h"},
          {2, 0, 250, 0x008000, 0, false, false, 0, "WOB", "kN"},
          {3, 0, 3000, 0x800000, 2, false, false, 0, "Depth", "m", 120},
          {4, 0, 12, 0x808000, 1, false, false, 0, "Activity", "", 60}});
  TGraphicControl2* b = AddTimeTrack(6, {{7, 0, 10, 0xFF0000, 0, false, false, 0, "Gas", "%"},
                                         {8, 0, 5000, 0x008080, 0, false, false, 0, "C1", "ppm"}});
  const int span = 6 * 3600;
  int lastActivity = -1;
  for (int s = 0; s <= span; s += 60) {
    const int64_t t = kStart + s;
    a->SetXY(float(well.Value(rop, t)), s, 1, "m/h", t, false);
    a->SetXY(float(well.Value(wob, t)), s, 2, "kN", t, false);
    if (s % 1800 == 0) {
      const double d = well.Value(depth, t);
      a->SetXYTextCurve(float(d), platform::QFormatFixed(d, 1), s, 3, "m", t, false);
    }
    const int code = int(well.Value(act, t));
    if (code != lastActivity) {
      a->SetXYTextCurve(float(code), QString::number(code), s, 4, "", t, false);
      lastActivity = code;
    }
    b->SetXY(float(well.Value(gas, t)), s, 7, "%", t, false);
    b->SetXY(float(well.Value(c1, t)), s, 8, "ppm", t, false);
  }
  for (const witsml::WellMessage& m : well.Messages(kStart, kStart + span))
    a->AddComment(int(m.time - kStart), QString::fromStdString(m.text), m.time);
  PrintAndLook(QStringLiteral("tarrow-e2e-time"), 2);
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
