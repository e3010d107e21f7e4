#pragma once
// A screen's steps against a server that stalls: the main window on a logged-in
// session, a server whose faults hold requests back, and the clocks and probes
// the waits are measured with.
#include "RealTimeRig.h"

#include "controls/Lithology.h"
#include "platform/Prompter.h"
#include "support/MainThreadProbe.h"
#include "support/MainWindowRig.h"
#include "support/RowBound.h"
#include "viewer/dialogs/FrmExport.h"
#include "viewer/dialogs/FrmLoading.h"
#include "viewer/dialogs/FrmSendMessage.h"
#include "viewer/dialogs/FrmSearch.h"
#include "viewer/mainwindow/MainForm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QTimeEdit>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A stall: far longer than any bound of the program, shorter than the
// client's own time-out.
inline constexpr int kStallMs = 60000;
// What a step may take beyond its look-up's bound: the downloads and the
// building that follow it.
inline constexpr int kStepSlackMs = 10000;
using testenv::WithinBound;
// How soon a pressed Cancel must have ended a wait: its own work, less than
// any bound the wait could have run on to.
inline constexpr int kCancelledMs = testenv::kAnsweredMs + 1000;

// Starts once the server holds a request back: how long the program has
// waited on it. It asks the server from a thread of its own: the server's
// lock, taken by its threads that a loaded machine may keep off a core,
// would otherwise hold the user's thread up and count against the program.
class HeldClock {
public:
  // Given ended (asked on the clock's own thread), it also keeps the moment
  // that first holds after the hold began: the user's thread may be busy
  // for a while with what follows the end before a case sees it.
  explicit HeldClock(const witsml::SimServer& server, std::function<bool()> ended = {})
      : m_poll([this, &server, ended = std::move(ended)] {
          std::unique_lock<std::mutex> l(m_lock);
          while (!m_wake.wait_for(l, std::chrono::milliseconds(5), [this] { return m_stop; })) {
            if (m_heldAt < 0 && server.Delaying() > 0) {
              m_heldAt = Clock::now().time_since_epoch().count();
              if (!ended)
                return;
            }
            if (m_heldAt >= 0 && ended()) {
              m_endedAt = Clock::now().time_since_epoch().count();
              return;
            }
          }
        }) {}
  ~HeldClock() {
    {
      std::lock_guard<std::mutex> l(m_lock);
      m_stop = true;
    }
    m_wake.notify_all();
    m_poll.join();
  }
  HeldClock(const HeldClock&) = delete;
  HeldClock& operator=(const HeldClock&) = delete;
  bool Held() const { return m_heldAt >= 0; }
  // The hold's start and the end's moment, in steady-clock ms (HttpNowMs's
  // clock); -1 until they came.
  int64_t HeldAtMs() const { return m_heldAt < 0 ? -1 : ToMs(m_heldAt); }
  int64_t EndedAtMs() const { return m_endedAt < 0 ? -1 : ToMs(m_endedAt); }
  qint64 Ms() const {
    const long long at = m_heldAt;
    return at < 0 ? -1
                  : std::chrono::duration_cast<std::chrono::milliseconds>(
                        Clock::now() - Clock::time_point(Clock::duration(at)))
                        .count();
  }

private:
  using Clock = std::chrono::steady_clock;
  static int64_t ToMs(long long ticks) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::duration(ticks)).count();
  }
  std::atomic<long long> m_heldAt{-1}, m_endedAt{-1};
  std::mutex m_lock;
  std::condition_variable m_wake;
  bool m_stop = false;
  std::thread m_poll;
};

// Pings the main thread while the server holds a request back: the user's
// thread must answer while the program waits on the server. The building
// and plotting around the wait are the program's own work.
inline testenv::MainThreadProbe::Condition WhileHeld(const witsml::SimServer& server) {
  return [&server] { return server.Delaying() > 0; };
}

class SlowServer : public MainWindowOnServer {
protected:
  // What one row of a case, and a whole case, may take at most in a
  // sanitizer build on a loaded machine: far above what they take, there
  // only so that a row that never comes back to its own waits fails.
  static constexpr int kRowBoundMs = 180000;
  static constexpr int kCaseBoundMs = 400000;
  void SetUp() override {
    m_caseBound = std::make_unique<testenv::RowBound>("the whole case", kCaseBoundMs);
    SetUpMainWindow();
    main->session().SetExportEndpointURL(QString::fromStdString(server->ExportUrl()));
    QCoreApplication::processEvents();
    main->txtWell()->addItem("Brenna", kWell);
    main->txtWellbore()->addItem("Main", QStringList{kWellbore, kWell});
    ChooseWell();
  }
  // The last close empties the boxes: each step chooses the well again.
  void ChooseWell() {
    main->txtWell()->setCurrentIndex(0);
    main->txtWellbore()->setCurrentIndex(0);
    main->txtWellboreChange();
  }
  void TearDown() override {
    server->ClearFaults();
    MainWindowOnServer::TearDown();
  }

public:
  static constexpr int64_t kServerClock = kClock;
  static constexpr const char* kChosenWell = kWell;
  TMDIForm* Open(const QString& screen) {
    prompter.PushPath(ProgramFolder() + "/Screens/" + screen);
    main->btnOpenClick();
    return main->ActiveScreen();
  }
  // The front screen has done what its step started: the loading window is
  // gone and the screen runs (or shows its history) with its download in.
  bool Settled(bool runs = true) const {
    TMDIForm* f = main->ActiveScreen();
    return main->isEnabled() && f && !f->StartPending() && !f->HistoryDownloadRunning() &&
           (!runs || f->PlayingFlag || f->HistoryMode);
  }
  bool Settle(int ms, bool runs = true) {
    const bool ok = WaitFor([&] { return Settled(runs); }, ms);
    if (!ok) {
      TMDIForm* f = main->ActiveScreen();
      ADD_FAILURE() << "enabled " << main->isEnabled() << " screen " << (f != nullptr)
                    << " pending " << (f && f->StartPending()) << " downloading "
                    << (f && f->HistoryDownloadRunning()) << " playing " << (f && f->PlayingFlag)
                    << " history " << (f && f->HistoryMode);
    }
    return ok;
  }
  void Run() {
    main->btnRunClick();
    ASSERT_TRUE(Settle(30000));
  }
  // Whether a box of this run told the user text.
  bool Told(const QString& text) const {
    for (const auto& r : prompter.Records())
      if (r.text.contains(text))
        return true;
    return false;
  }
  int LogEntries(const char* text) const { return static_cast<int>(ErrorLogText().count(text)); }
  // Clicks the Cancel of the loading window once the server holds a request
  // (the look-up waits), or once when() holds, then stops the timer; clicked
  // tells it came to that.
  void CancelOnceHeld(QTimer& cancel, bool& clicked, std::function<bool()> when = {}) {
    QObject::connect(&cancel, &QTimer::timeout, [this, &cancel, &clicked, when] {
      if (when ? !when() : server->Delaying() == 0)
        return;
      for (TFrmLoading* f : main->findChildren<TFrmLoading*>())
        if (f->btnCancel->isVisible()) {
          f->btnCancel->click();
          clicked = true;
          cancel.stop();
        }
    });
    cancel.start(20);
  }
  static bool ColumnFilled(TMDIForm* w) {
    const auto columns = w->findChildren<TLithologyControl*>();
    return !columns.isEmpty() && !columns.front()->Intervals.empty();
  }

private:
  std::unique_ptr<testenv::RowBound> m_caseBound;
};

// The time export of Rate of Penetration over the ten minutes from from (a
// local time), a row a minute, its file left unopened.
inline void FillTenMinuteTimeExport(Tfrm_ExportTime* d, const QDateTime& from) {
  d->OpenFile = [](const QString&) {};
  d->Today = [from] { return from.date(); };
  d->btn_AddCurveClick();
  d->SetRowValue(0, "Rate of Penetration");
  d->txtStartDate->setDate(from.date());
  d->txtStartTime->setTime(from.time());
  d->txtEndDate->setDate(from.addSecs(600).date());
  d->txtEndTime->setTime(from.addSecs(600).time());
  d->txtInterval->setValue(60);
}

// Runs act on the next modal dialog of type D once it is up.
template <class D> void OnDialog(std::function<void(D*)> act) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, act] {
    if (auto* d = qobject_cast<D*>(QApplication::activeModalWidget())) {
      poll->stop();
      poll->deleteLater();
      act(d);
    }
  });
  poll->start(10);
}

