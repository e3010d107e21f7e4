#pragma once
// The cases that print through a private CUPS server: one set-up for all
// of them (the server and its queue, a prompter for the window's boxes, the
// window over a job), and the stopped server they meet.
#include "WindowRig.h"
#include "platform/Prompter.h"
#include "print/window/PagePrinter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace tarrowrig {

class CupsTest : public PrintTest {
protected:
  void TearDown() override {
    UseCupsServer(TempPath(QStringLiteral("no-cups.sock")));
    MorwickTest::TearDown();
  }
  // Starts the server with queue (its PPD ppd, empty: the PDF printer's
  // own) and points the print system at it; false, with Why(), when there
  // is no server here (the case then skips).
  bool StartQueue(const QString& queue, const QString& ppd = QString()) {
    m_why = StartAndUse(cups, queue, ppd);
    return m_why.isEmpty();
  }
  std::string Why() const { return "no CUPS server here: " + m_why.toStdString(); }
  QString JobPath() const { return DataFolder() + QStringLiteral("/Tarrow_.xml"); }
  // The window once the server answered it, over a job of the given pages
  // of its printer's page, shown (which builds them).
  std::unique_ptr<tarrow::TfrmTarrow> OpenWindow(int pages) {
    auto w = std::make_unique<tarrow::TfrmTarrow>(JobPath());
    WaitForPrintServer(*w);
    WriteJobOfPages(JobPath(), pages, w->Metrics);
    w->show();
    QCoreApplication::processEvents();
    return w;
  }

  PrivateCups cups;
  platform::ScriptedPrompter prompter;
  platform::ScopedPrompter scoped{&prompter};

private:
  QString m_why;
};

// The private server stopped (it takes connections and answers none) until
// Resume, and at the latest after 40 s, so that a window frozen on it comes
// back to be looked at.
class StoppedServer {
public:
  explicit StoppedServer(PrivateCups& cups) : m_cups(cups) {
    m_stopped = cups.Stop();
    m_thread = std::thread([this] {
      std::unique_lock<std::mutex> l(m_lock);
      m_wake.wait_for(l, std::chrono::seconds(40), [this] { return m_go; });
      m_cups.Resume();
    });
  }
  ~StoppedServer() { Resume(); }
  bool Stopped() const { return m_stopped; }
  void Resume() {
    {
      std::lock_guard<std::mutex> l(m_lock);
      m_go = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
      m_thread.join();
  }

private:
  PrivateCups& m_cups;
  bool m_stopped = false;
  std::mutex m_lock;
  std::condition_variable m_wake;
  bool m_go = false;
  std::thread m_thread;
};

// Lets the window's events run until its bottom strip says that the print
// server does not answer, 30 s at most; true when it says so.
inline bool SaysServerIsSilent(const tarrow::TfrmTarrow& w) {
  const auto* word = w.findChild<QLabel*>(QStringLiteral("lblPrintServer"));
  const QString silent = QStringLiteral("The print server does not answer.");
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 30000 && !(word && word->text() == silent))
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  return word && word->text() == silent;
}

// A job of three pages of the default page, the one the window composes
// for until the server answered.
inline void WriteJobOfDefaultPages(const QString& jobPath) {
  WriteJobOfPages(jobPath, 3,
                  tarrow::MetricsOf(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                                QMarginsF(10, 10, 10, 10)),
                                    true));
}

// Moves the preview one page on: true when the page shown changed.
inline bool Pages(tarrow::TfrmTarrow& w) {
  const int at = w.CurrentPage;
  if (at < w.PageCount())
    w.btnNextPageClick();
  else
    w.btnPreviousClick();
  return w.CurrentPage != at;
}

} // namespace tarrowrig
