#pragma once
// What a screen window asks of the main window and the session, kept to a
// few calls so that the window never reaches into the main window's fields.
// The main window installs its host at start-up; without one (tests, tools)
// the defaults below answer.
#include <QString>

#include <functional>

class QLabel;
class Session;
class TMDIForm;

namespace screen {

class ScreenHost {
public:
  virtual ~ScreenHost() = default;

  // Refresh settings: seconds, minutes, minutes.
  virtual int RefreshControlsSec() const { return 1; }
  virtual int RefreshLithologyMin() const { return 5; }
  virtual int GraphAutoScrollMin() const { return 1; }
  // Full path of a request template of the session's template folder.
  virtual QString RequestTemplatePath(const QString& fileName) const;
  // The well and wellbore chosen in the main window and the well box text.
  virtual QString SelectedWellID() const { return {}; }
  virtual QString SelectedWellboreID() const { return {}; }
  virtual QString WellBoxText() const { return {}; }

  // The main window's switch panel (holder and panel) is hidden.
  virtual void HideSwitchPanel() {}
  // The main window's toolbar timer.
  virtual void StartToolBarTimer() {}
  virtual void StopToolBarTimer() {}
  // Screen windows of the main window other than w that are still open.
  virtual int OtherScreenWindows(const TMDIForm* w) const;
  // The one failure box of a failed exchange with the server.
  virtual void ShowCommunicationError() {}
  // Whether the server refuses the session's token now; the first time it
  // does, the user is told once.
  virtual void SessionRefused(bool /*refused*/) {}

  // The logged-in session the window's data threads post with; null when
  // there is none (the window then starts no data thread).
  virtual Session* session() const { return nullptr; }
  // The main window's alarm sound.
  virtual bool AlarmSoundUnavailable() const { return true; }
  virtual bool AlarmMuted() const { return false; }
  virtual bool AlarmPlaying() const { return false; }
  virtual void PlayAlarm() {}
  // A label of the main window's top panel: "txtOperation", "txtDepth",
  // "txtTVDDepth", "txtBitDepth" or "txtTime"; null when there is none.
  virtual QLabel* TopPanelLabel(const QString& /*name*/) const { return nullptr; }
  // ---- history download ---------------------------------------------------
  // The main window's history progress: bar and percentage (hidden when
  // percent < 0) and the status line (hidden when empty).
  virtual void ShowHistoryProgress(float /*percent*/, const QString& /*status*/) {}
  // The loading window over a live screen's first download, with its
  // Cancel for as long as it is up; the main window takes no other input
  // meanwhile. LoadingCancelled: its Cancel was pressed.
  virtual void ShowLoading(TMDIForm* /*w*/) {}
  virtual void CloseLoading(TMDIForm* /*w*/) {}
  virtual bool LoadingCancelled(TMDIForm* /*w*/) const { return false; }
  // How a wait for a look-up a step needs ended.
  enum class LookUpEnd { Done, Cancelled, TimedOut, WindowGone };
  // Waits for done() (a look-up on a worker) with the loading window up
  // over w and its Cancel: the animation draws, nothing but Cancel takes
  // input, and the wait ends within boundMs. WindowGone: w went meanwhile
  // (the caller touches nothing of it). Without a main window the wait has
  // no loading window and no Cancel.
  virtual LookUpEnd WaitForLookUp(TMDIForm* w, const std::function<bool()>& done, int boundMs);
  // A screen scrolled into its history: the main window offers the way
  // back to live (and Run).
  virtual void EnableBackOnline() {}
  // A warning box captioned "Morwick".
  virtual void ShowWarning(const QString& /*text*/) {}
};

// The multiple of ten at or below value; 0 for values of 0 or less.
inline int RoundDownTen(int value) { return value < 1 ? 0 : value - value % 10; }

// The installed host, or a default one.
ScreenHost& Host();
// Installs host (not owned); nullptr puts the default back.
void SetHost(ScreenHost* host);

} // namespace screen
