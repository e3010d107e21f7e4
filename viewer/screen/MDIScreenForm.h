#pragma once
// The window of one open screen: it builds the screen's controls from the
// screen file, owns the threads that feed them and the state they share,
// and runs the timers that move thread results into the controls.
#include "viewer/document/ScreenModel.h"
#include "viewer/screen/HistoryDownloadJob.h"
#include "viewer/screen/ScreenFeeds.h"
#include "platform/Color.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QElapsedTimer>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

class QAction;
class QMdiSubWindow;
class QActionGroup;
class QMenu;
class QScrollArea;
class QTimer;
class QWheelEvent;
class TGraphicControl2;
namespace platform {
class TThread;
struct TFont;
}
namespace localdb {
struct LogMappingRow;
}

// Alarm limits of one value control, kept with the saved screen.
struct Alarm_struct {
  static constexpr int kNameWidth = 252;  // at most 251 characters
  QString name;                           // the control's standard value
  float min = 0;
  float max = 0;
  bool on = false;
};

// What a screen window is doing, as the main window's toolbar shows it.
enum class ScreenRunState {
  Idle,     // built, not running (never run, or rebuilt)
  Running,  // following the well live
  Paused,   // stopped by Pause; Run resumes it
  History,  // showing searched or scrolled history
};

// How the main window opens a window from a saved record or a search.
struct ScreenRecordOpen {
  QString WellID, WellboreID;
  std::vector<Alarm_struct> Alarms;
  bool HistoryMode = false;
  int64_t StartTime = 0;  // UTC epoch seconds
  int32_t StartDepth = 0;
  // A searched window asks the server for the well's latest depth.
  bool SkipLastDepthLookup = true;
};

class TMDIForm;

// The steps of a screen window that a test replaces; each one left empty,
// the window takes its own.
struct TMDIFormSeams {
  // In place of the history download's start.
  std::function<void(TMDIForm*)> StartHistoryDownload;
  // In place of starting the real-time thread (tests that look at the
  // request only).
  std::function<void(TMDIForm*)> StartRealTime;
  // In place of asking the server for the well's latest depth.
  std::function<float(TMDIForm*, viewer::ScreenObject*)> LastDepthLookup;
  // How long Run waits for the well's depth before the screen starts
  // without it; 0 keeps TMDIForm::kDepthWaitMs.
  int DepthWaitMs = 0;
  // How long a history download waits with no window coming before it is
  // given up; 0 keeps TMDIForm::kHistoryWaitMs.
  int HistoryWaitMs = 0;
};

class TMDIForm : public QWidget {
  Q_OBJECT
public:
  // A toolbar channel of the screen: its standard value and the server
  // channel found for it when real time starts.
  struct ToolBarStruct {
    QString StandardValue;
    QString RealtimeMnemonic;
  };
  // One graph scroll of the screen.
  struct ScrollGraph {
    bool LogHistory = false;
    bool AutoScroll = true;
    int32_t GraphScrollId = 0;
    int32_t NewestPosition = 0;
    QString ScrollBoxName;
  };

  TMDIForm(QWidget* owner, const QString& screenFilePath, int screenId);
  ~TMDIForm() override;

  // ---- members (declaration order of the window's own table) ----------
  bool HistoryScrolled = false;
  bool ScrolledBack = false;
  bool NewAlarmList = false;
  // HistoryWindowsLeft and ProgressStep belong to the history download
  // (Download below), with its entries and threads.
  int32_t ScreenId = 0;
  float ScaleX = 1, ScaleY = 1;
  QString MudLogID;
  int64_t StartTimeIndex = 0;  // UTC epoch seconds
  float StartDepthIndex = 0;
  viewer::ScreenObjectList ScreenObjects;
  QString ScreenFilePath;
  QString WellID, WellboreID;
  bool HistoryScreen = false;
  float DownloadProgress = 0;
  int64_t StartTime = 0;  // UTC epoch seconds: start of the time window
  int32_t StartDepth = 0;
  bool PlayingFlag = false;
  bool SkipLastDepthLookup = true;
  bool HistoryMode = false;
  bool HasTracks = false;
  bool OpenedFromRecord = false;
  bool HasDepthTracks = false;
  float LastMeasuredDepth = 0;
  float LastDepth = 0;
  bool LastDepthKnown = false;
  int32_t TimeZoneOffset = 0;
  bool AlarmActive = false;
  std::vector<ScrollGraph> ScrollGraphs;
  viewer::ScreenObject* MenuTarget = nullptr;
  std::vector<Alarm_struct> AlarmList;
  std::vector<ToolBarStruct> ToolBarValues;

  // Flags and result lists shared with the window's threads.
  screen::ScreenSharedPtr Shared;
  bool PauseFlag() const { return Shared->PauseFlag.load(); }
  bool StopFlag() const { return Shared->StopFlag.load(); }

  // Timers (all stopped until a command starts them).
  QTimer* RealTimeTimer;
  QTimer* logValueTimer;
  QTimer* RealTimeLithologyTimer;
  QTimer* GraphAutoScrollTimer;
  QTimer* CheckLogThreadTimer;
  QTimer* HistoryScroll_Timer;
  // Re-reads the three refresh settings into the timer intervals.
  void ApplyTimerIntervals();

  // Menus: the tracks', the value controls' and the data tables'.
  QMenu* PopupMenu1;
  QMenu* Precision_Menu;
  QMenu* DTable_PopupMenu;
  // A menu item by its component name ("Scale30MenuItem", "prec_2", ...).
  QAction* MenuItem(const QString& name) const;

  // The scroll area that the mouse wheel scrolls (the last one clicked).
  QPointer<QScrollArea> ActiveScroll;

  // ---- what the main window asks of the window -----------------------------
  // The main window reads the window's state and calls these; it writes
  // none of the members above. RunStateChanged follows every change of the
  // state, the window's well or its download.
  ScreenRunState RunState() const;
  const QString& WellUid() const { return WellID; }
  const QString& WellboreUid() const { return WellboreID; }
  // Builds a window opened from a screen file; its time window starts at
  // startTime.
  void OpenFromFile(int64_t startTime);
  // Builds a window opened from a saved record or a search.
  void OpenFromRecord(ScreenRecordOpen open);
  // Stops every timer, download and thread of the window, then builds the
  // screen again from its file: depth windows from the well's latest depth,
  // the time window from startTime when given. Leaves the window idle.
  void Rebuild(std::optional<int64_t> startTime);
  // Run pressed on a screen that is not paused: the well's latest depth is
  // asked first without holding the program (at most kDepthWaitMs), then
  // the screen is built again from startTime and runs. A depth that comes
  // later builds the running screen again with it.
  void RunAfresh(int64_t startTime, const QString& wellID, const QString& wellboreID);
  static constexpr int kDepthWaitMs = 5000;
  int DepthWaitMs() const { return m_seams.DepthWaitMs > 0 ? m_seams.DepthWaitMs : kDepthWaitMs; }
  // A history download that hears nothing for this long (the server's
  // request time-out) is given up; Cancel on its loading window gives it up
  // sooner. Either way what came is shown and the rest is named.
  static constexpr int kHistoryWaitMs = screen::THistoryDownload::kHistoryWaitMs;
  int HistoryWaitMs() const {
    return m_seams.HistoryWaitMs > 0 ? m_seams.HistoryWaitMs : kHistoryWaitMs;
  }
  // Run was pressed and the screen waits for its depth before it starts.
  bool StartPending() const { return m_depthWait != nullptr && !m_depthLate; }
  // Neither running nor paused: a saved screen that opens without running.
  void SetIdle();
  // The alarm list, handed to the window that replaces this one.
  std::vector<Alarm_struct> TakeAlarmList();
  // A history screen's depth search moved its depth windows here.
  void SetSearchStartDepth(int32_t depth);
  // A screen opened and not run yet has no well of its own: a search takes
  // the one chosen in the main window's boxes.
  void TakeWellIfNone(const QString& wellID, const QString& wellboreID);
  // A history screen's search: its time tracks start again at wall (their
  // own wall-clock time base), or its depth tracks and lithology columns at
  // depth; each scrolled back to its top and drawn afresh.
  void RestartTimeTracksAt(int64_t wall);
  void RestartDepthWindowsAt(int32_t depth);
  // The frame's sub-window that shows this window (null outside a frame).
  QMdiSubWindow* SubWindow() const;
  // The screen's own caption, without the note of a stale screen.
  const QString& ScreenCaption() const { return m_caption; }
  // No good real-time reply for three refresh periods: the caption and the
  // top panel's time say since when. Empty while the data come.
  QString StaleNote() const;
  // When the screen last had good data (UTC epoch seconds; 0: never). A
  // window that replaces another takes the old one's, so that a screen
  // refreshed while the server refuses it says since when it has none.
  int64_t LastGoodData() const;
  void TakeLastGoodData(int64_t utc);

  // ---- lifecycle ---------------------------------------------------------
  // A method of the window that lets events run (a wait, a rebuild, the top
  // panel's update) is on the stack: a close that comes in between must not
  // delete the window under it. AfterOwnMethod runs f, queued on this window,
  // once the outermost such method returned; it is dropped when the window
  // goes first.
  bool InOwnMethod() const { return m_ownMethods > 0; }
  void AfterOwnMethod(std::function<void()> f);
  void FormCreate();
  void FormClick(QObject* sender);
  // Stops every timer and gives every thread up (none is waited for); runs
  // from the close path, before the window is deleted. Safe to call twice.
  void FormDestroy();
  // Threads the window started; FormDestroy stops and gives each up, and
  // what they use is shared with them or outlives them.
  void AdoptThread(std::unique_ptr<platform::TThread> thread);
  int ThreadCount() const { return static_cast<int>(m_threads.size()); }

  // ---- building ----------------------------------------------------------
  void GetScreenObjects(bool newAlarmList);
  void DrawScreenObjects(viewer::ScreenObject* record);
  // Frees the built controls and the screen model (timers and menus stay),
  // so that GetScreenObjects can build the screen again.
  void ClearBuiltControls();

  void DrawFrame(viewer::ScreenObject* r, QWidget* parent);
  void DrawLithologyHeader(viewer::ScreenObject* r, QWidget* parent);
  void DrawPicture(viewer::ScreenObject* r, QWidget* parent);
  void DrawValueBox(viewer::ScreenObject* r, QWidget* parent);
  void DrawTextBox(viewer::ScreenObject* r, QWidget* parent);
  void DrawLabel(viewer::ScreenObject* r, QWidget* parent);
  void DrawAnalogGauge(viewer::ScreenObject* r, QWidget* parent);
  void DrawLinearGauge(viewer::ScreenObject* r, QWidget* parent);
  void DrawTank(viewer::ScreenObject* r, QWidget* parent);
  void DrawDataTable(viewer::ScreenObject* r, QWidget* parent);
  void DrawMessageBox(viewer::ScreenObject* r, QWidget* parent);
  void DrawGraphScroll(viewer::ScreenObject* r, QWidget* parent);
  void DrawTimeGraph(viewer::ScreenObject* r, QWidget* parent);
  void DrawDepthGraph(viewer::ScreenObject* r, QWidget* parent);
  void DrawLithology(viewer::ScreenObject* r, QWidget* parent);

  // The scaled placement of a design rectangle.
  int ScaledX(int v) const;
  int ScaledY(int v) const;

  // ---- running -----------------------------------------------------------
  void PlayButtonRun(const QString& wellID, const QString& wellboreID);
  void PauseButton();
  // Whether Run starts with a history download (the screen shows tracks,
  // lithology, a data table or a message box).
  bool NeedsHistory() const;
  // Real-time start: the request of every mapped channel of the screen,
  // posted by the window's real-time thread.
  void CreateRealTimeThread();
  QString RealTimeRequest;
  QString RealTimeUID;
  // Start of the history download: a download while there is a server
  // session, else real time at once.
  void StartHistoryDownload();
  // What a test puts in place of the window's own steps.
  TMDIFormSeams& Seams() { return m_seams; }
  void SetScreenStartIndex();
  // The same look-up for the given uids: a screen reopened from its record
  // keeps its own well and wellbore, whatever the main window has chosen.
  void SetScreenStartIndex(const QString& wellID, const QString& wellboreID);

  // Channel request fragments; each stores the mnemonic it found.
  QString ObjectChannelRequest(viewer::ScreenObject* object);
  QString CurveChannelRequest(viewer::CurveObj* curve);
  QString DepthCurveChannelRequest(viewer::CurveObj* curve);
  QString ToolbarChannelRequest(ToolBarStruct* entry);
  // Latest depth of the well from the channel of the object's standard
  // value, whole part; 0 when none. Asks the seams' LastDepthLookup in
  // place of the server when one is set.
  float getLastDepth_ByStandardValue(viewer::ScreenObject* object);

  // ---- real time -----------------------------------------------------------
  // The window's real-time thread (owned with the other threads); null
  // until real time starts.
  platform::TThread* RealTimeThread = nullptr;
  // One refresh of every control from the lists the thread last published.
  void RealTimeTimerTimer();
  // The two texts are the window's well and wellbore; not used otherwise.
  void RefreshObject(const QString& wellID, const QString& wellboreID,
                     viewer::ScreenObject* object);
  // Operation, depths and time of this screen into the main window's top
  // panel.
  void UpdateMainInterfaceToolbar();
  // The activity text of a code; "Undefined Status" when the table has none.
  static QString ActivityName(int code);
  // "h H : m M : s S"; a negative span is the positive one after a "-".
  static QString TimeSpanText(int seconds);
  // What the current tick reads: copies of the value and message lists,
  // taken under their locks when the tick starts.
  std::vector<screen::real_data_struct> TickValues;
  std::vector<screen::real_Message_struct> TickMessages;
  // Tracks, data tables and the comment box take their share of a tick
  // here (HistoryRefresh.cpp).
  void RefreshTimeTrack(viewer::ScreenObject* object);
  // A download's rows end where its newest window was answered, and real
  // time brings only each pass's latest values: the seconds between are
  // asked for once, curve by curve, when real time starts after a download
  // (HistoryTopUp.cpp). Until a curve's answer is in, its live values wait,
  // so that its trace keeps every second across the hand-over.
  struct TopUp {
    QPointer<QWidget> track;
    viewer::ScreenObject* object = nullptr;
    int curveId = 0;
    std::shared_ptr<THistoryHandOver> ready;
    std::vector<screen::real_data_struct> held;  // its live values meanwhile
    QElapsedTimer since;
  };
  // A top-up that has not answered by then is given up, its live values
  // drawn as they came.
  static constexpr int kTopUpWaitMs = 30000;
  const std::vector<TopUp>& TopUps() const { return m_topUps; }
  void StartTopUps();
  void StopTopUps();
  // Draws what the answered (or given-up) top-ups brought, then the live
  // values their curves held.
  void TakeTopUps();
  void RefreshDepthTrack(viewer::ScreenObject* object);
  void RefreshDataTable(viewer::ScreenObject* object);
  // A live screen downloads the history of the last half day.
  static constexpr int64_t kHistoryWindowSeconds = 43200;
  // What a live screen's data tables keep of the past while it runs: they
  // download this window, and keep at least its rows or those of the last
  // PrintShowDateHours, whichever is more (KeptSeconds), dropping the
  // oldest beyond that (time tracks keep their rows up to their height
  // limit). Without a bound a screen left running gains a table row every
  // few seconds for weeks. A time table counts the span by its rows' times (and
  // drops in batches of an eighth of it); a depth table, whose rows carry
  // no time, keeps its downloaded rows or a row for every refresh of the
  // span, whichever is more.
  int64_t KeptHistorySeconds = kHistoryWindowSeconds;
  int64_t KeptSeconds() const;
  void DropOldTableRows(QWidget* table, bool timeTable);
  void RefreshCommentBox(viewer::ScreenObject* object);

  // ---- mouse handlers of the built controls -------------------------------
  void GraphMouseMove(QWidget* sender, int x, int y);
  void GraphMouseLeave(QWidget* sender);
  void GraphMouseDown(QWidget* sender, Qt::MouseButton button, QPoint globalPos);
  void ValueControlMouseDown(QWidget* sender, Qt::MouseButton button, QPoint globalPos);
  void DataTableMouseDown(QWidget* sender, Qt::MouseButton button, QPoint globalPos);

  // Name prefixes of the controls of a graph scroll.
  static QString GraphChildName(const char* prefix, int graphScrollId, int objectId);

  // ---- commands of the menus, the curve header and the comment box --------
  // (ScreenMenus.cpp, CurveEditing.cpp, GraphExport.cpp, CommentBox.cpp)
  // The control each menu was last opened on.
  QWidget* GraphMenuControl() const { return m_graphMenuControl; }
  QWidget* TableMenuControl() const { return m_tableMenuControl; }
  void MessageGridMouseDown(QWidget* grid, Qt::MouseButton button, QPoint globalPos);
  void GraphAutoScrollTimerTimer();
  void AutoScrollOn2MenuItemClick(QAction* item);
  void Scale60MenuItemClick(QAction* item);
  void DepthScale1MenuItemClick(QAction* item);
  void GraphZoom1Click(QAction* item);
  void prec_0Click(QAction* item);
  void DTableOnAutoScrollMenuItemClick(QAction* item);
  void EditCurves_MenuItemClick();
  void GraphHeaderDblClick(QWidget* sender);
  void AlarmOn_MenuItemClick(QAction* item);
  void Setalarm_MenuItemClick();
  void ExportToExcel_MenuItemClick();
  void ExportToLAS_MenuItemClick();
  void DTableCSVMenuItemClick();
  void DTableLasMenuItemClick();
  // The comment box: sends the memo's text; older messages when its grid
  // is scrolled to the top; the colour of a grid row (false: unchanged).
  void SendMessageClick(QWidget* sender);
  void NextGrid1VerticalScroll(QWidget* grid, int position);
  bool MessageGridCellColoring(QWidget* grid, int row, bool selected, TColor& color) const;
  // Whether a history download (or its plotting) is running now.
  bool HistoryDownloadRunning() const;
  // ---- history scrolling (HistoryScrolling.cpp) ----------------------------
  // The wheel over the window: at the top or bottom edge of the active graph
  // scroll it moves the graph's history, elsewhere it scrolls the box by 60
  // pixels. False when there is no active graph scroll (nothing done).
  bool FormMouseWheel(int wheelDelta);
  // The 500 ms poll of the active graph scroll's position.
  void HistoryScroll_TimerTimer();
  // Moves the windows of the tracks of the graph scroll shown in box:
  // direction > 0 back in time or up in depth, otherwise forward.
  void getLogHistory(int direction, QScrollArea* box);
  // Whether track samples leave the track's height as it is: only where
  // the height was made for the whole view (a history screen's week). A
  // day scrolled back on another screen grows with its rows.
  bool KeepTrackHeight() const { return ScrolledBack && HistoryScreen; }
  // ---- history download, lithology loading, refresh of tracks, tables and
  // messages (HistoryStart.cpp, HistoryDownload.cpp, LithologyLoading.cpp,
  // HistoryRefresh.cpp)
  // The running (or last) download: its entries (HistoryEntries,
  // LithologyEntries, DataTableEntries), threads, windows left, clock and
  // end. The window starts, pauses, resumes and stops it.
  screen::THistoryDownload Download;
  // Data tables whose export request is still the window's.
  bool DataTableRequestsRunning() const {
    return std::any_of(Download.DataTableEntries.begin(), Download.DataTableEntries.end(),
                       [](const auto& e) { return e.Pending != nullptr; });
  }
  std::vector<std::unique_ptr<platform::TThread>> LithologyThreads;
  // Starts the download of every track curve, lithology column, data table
  // and comment box; the two timers below take it in and plot it, then
  // real time starts.
  void CreateThread();
  void CheckLogThreadTimerTimer();
  void logValueTimerTimer();
  // For the download's threads: what they call when they delivered or
  // ended, a check on the window's thread at once instead of at the next
  // tick of CheckLogThreadTimer (which stays as the check's fallback).
  std::function<void()> TakeDeliveriesSoon();
  // The check of the download, queued by a thread that delivered.
  Q_INVOKABLE void TakeDeliveries();
  void ReadDataFile(screen::curveLogstruct& entry, const QString& unit, int64_t endTime);
  void ReadDataFileDataTable(screen::DataTableLog_Struct& entry);
  // Stops the download, lithology and export threads, gives them up and
  // forgets their entries.
  void StopHistoryThreads();
  // The wellbore's mud-log uid into MudLogID, asked on a worker while the
  // loading window waits (kLookUpWaitMs at most, with Cancel). False when
  // the look-up failed, timed out or was cancelled. A look-up that timed
  // out goes on: its answer, when it comes, starts the columns that waited
  // for it (MudLogLateColumn).
  bool RequestMudLogID();
  static constexpr int kLookUpWaitMs = 5000;
  // Whether a mud-log look-up that timed out is still awaited.
  bool MudLogLate() const { return m_mudLogLate != nullptr; }
  // The last history download left objects without their history (the
  // user was told which); the next Refresh downloads them again.
  bool HistoryIncomplete() const { return Download.Incomplete; }
  void ReadDataFileLithology(screen::LithologyEntry& entry);
  void ReadAllLithology();
  void CreateLithologyRealtimeRequest(viewer::ScreenObject* object);
  void RealTimeLithologyTimerTimer();

  // A track of the window is in the middle of its paint.
  bool Painting() const;
  // PaintsDone comes once no track of the window paints (from the event
  // loop, after the paint that runs now has returned).
  void AskPaintsDone();

signals:
  void RunStateChanged();
  void PaintsDone();

protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  TMDIFormSeams m_seams;
  // What a data thread's notify reaches the window through: the window's
  // address while it lives, cleared by its destructor under the same lock,
  // so that a thread given up can still call after the window went.
  struct TDeliveryTarget {
    std::mutex lock;
    TMDIForm* window = nullptr;
  };
  std::shared_ptr<TDeliveryTarget> m_deliveryTarget;
  // The steps of logValueTimerTimer: the plot at the download's end, in
  // steps between events (each plots curves for a short while; the last
  // tells what is missing, fills columns and tables and ends the
  // download), and the count of windows left with what follows its end.
  struct THistoryPlot;
  void PlotHistoryStep(const std::shared_ptr<THistoryPlot>& plot);
  // The plot's end: the download's end is over unless a later plot runs.
  void EndPlot(const THistoryPlot& plot);
  std::weak_ptr<THistoryPlot> m_plot;  // the plot that runs
  // True once every entry is plotted; false when the step's time is up.
  bool PlotHistoryEntries(THistoryPlot& plot);
  // Paints the tracks whose curves the last step completed; whether it
  // painted any (the step then does nothing else).
  bool PlotPaintsTracks(THistoryPlot& plot);
  // False when a rebuild or close under its box ended the download.
  bool FinishHistoryPlot(THistoryPlot& plot);
  void EndDownloadWindow(bool all);
  void CreateMenus();
  void AddAlarmRecord(const viewer::ScreenObject* r);
  void Place(QWidget* w, const viewer::ScreenObject* r);
  void ApplyFont(QWidget* w, const viewer::ObjectFont& f, int size);
  // The header band of the graph scroll whose content holds parent.
  QWidget* HeaderBandOf(QWidget* parent) const;
  // The depth window end of a depth object; lithology columns use 500 for
  // a well without a depth, tracks 530.
  float DepthWindowEndFor(viewer::ScreenObject* r, bool lithology);
  // The depth window of a depth track or lithology column: its end (and
  // the window's last depth), its start; gives the height that shows it.
  int LayOutDepthWindow(viewer::ScreenObject* r, bool lithology);
  void WireTrackMouse(QWidget* control);
  QString RequestFragment(const QString& mnemonic) const;
  void LogFailure(const char* method, const std::exception& e, const char* cls);
  // With the failure's own class name.
  void LogFailure(const char* method, const std::exception& e);

  // The one stop sequence of the window: timers, downloads, lithology and
  // real-time threads, each stopped and given up (reaped once it ended).
  // forGood: the window goes (the shared stop flag is set); otherwise it is
  // rebuilt or downloads again.
  void StopWork(bool forGood);
  void StopThreads();
  // Real time: the window's thread on RealTimeRequest (the running one is
  // stopped first), and the one-shot look-up of a channel's latest value.
  void StartRealTimeThread();
  float LastDepthFromServer(viewer::ScreenObject* object);
  // The one-shot look-up of the latest value of an object's channel, one
  // request and its answer on a worker of its own; given up (its request
  // cut) when the last holder lets it go.
  struct DepthLookup;
  std::shared_ptr<DepthLookup> StartDepthLookup(viewer::ScreenObject* object);
  // The object whose channel gives a depth window's end; null when none.
  viewer::ScreenObject* DepthLookupObject() const;
  // A depth looked up before a rebuild: the builders take it instead of
  // asking.
  std::optional<float> m_prefetchedDepth;
  // Run afresh waiting for its depth (null when none waits); late: the
  // screen runs already and waits on for the depth it started without.
  QTimer* m_depthWait = nullptr;
  bool m_depthLate = false;
  // The look-up that wait waits for; the end of the wait gives it up.
  std::shared_ptr<DepthLookup> m_depthLookup;
  void EndDepthWait();
  // A look-up that timed out while the screen was built goes on: its depth,
  // when it comes, lays the running screen out again.
  void FollowLateDepth(std::shared_ptr<DepthLookup> lookup);
  void RelayOutForDepth(float depth, const QString& wellID, const QString& wellboreID);
  // Gives one of the window's threads up (abandoned, reaped once it ended)
  // and forgets it.
  void DropThread(platform::TThread* thread);
  void ConnectHistoryTimers();
  // The steps of CreateThread, in their order.
  struct HistoryDownloadStart;
  // Ends the running download; a scroll's keeps the entries of the records it does not cover.
  void StopHistoryKeepingUnscrolled();
  // How many entries and lithology threads that step kept.
  struct KeptDownloads {
    size_t history = 0, lithology = 0, lithologyThreads = 0;
  };
  // A failed start: stops and forgets what it started, past what was kept.
  void StopStartedDownloads(const KeptDownloads& kept);
  // Progress on a history screen or a scroll (the user goes on working), else the loading box.
  void ShowHistoryDownloadStarting();
  // One job per record that asks for a download; clears the record's mark for the next scroll.
  void StartRecordDownloads(HistoryDownloadStart& start);
  // A job per mapped curve of a track; with comments shown, the first one's also fetches them.
  void StartCurveDownloads(HistoryDownloadStart& start, viewer::ScreenObject* r);
  // The column's job, once the well's mud log is known (there is nothing to fetch without one).
  void StartLithologyDownload(HistoryDownloadStart& start, viewer::ScreenObject* r);
  // The table's export request, over the screen's time window or the table's depths.
  void StartDataTableDownload(HistoryDownloadStart& start, viewer::ScreenObject* r);
  // The comment box's messages job; a scroll back asks for the whole day before its window.
  void StartCommentBoxDownload(HistoryDownloadStart& start, viewer::ScreenObject* r);
  // The mapping of a curve's channel to its log (by time or by depth), when it names the log,
  // its header and its mnemonic: without all three there is nothing to ask for.
  std::optional<localdb::LogMappingRow> CurveLogMapping(bool byTime, const viewer::CurveObj& c) const;
  // A depth job's first window from the record's start; gives how many windows the job takes.
  int SetDepthWindows(const viewer::ScreenObject* r, TThreadScreen& job) const;
  // Starts a track, column or comment job; the longest one sets how many windows are awaited.
  void StartHistoryJob(HistoryDownloadStart& start, std::unique_ptr<TThreadScreen> job,
                       int windows);
  // Puts the comment box's entry last (real time reads the first curve's) and starts the check.
  void AwaitHistoryWindows();

  // Held by each method that runs events (see InOwnMethod).
  class OwnMethod {
  public:
    explicit OwnMethod(TMDIForm& w) : m_w(w) { ++m_w.m_ownMethods; }
    ~OwnMethod();
    OwnMethod(const OwnMethod&) = delete;
    OwnMethod& operator=(const OwnMethod&) = delete;

  private:
    TMDIForm& m_w;
  };
  int m_ownMethods = 0;
  std::vector<std::function<void()>> m_afterOwnMethod;

  std::vector<std::unique_ptr<platform::TThread>> m_threads;
  std::vector<TopUp> m_topUps;
  // Set while a download's end starts real time: its top-ups start too.
  bool m_realTimeAfterDownload = false;
  // One live value or one top-up row into a time track's curve, as real
  // time draws it; last: the row index the newest sample reached.
  void FeedLiveValue(TGraphicControl2* track, const viewer::CurveObj& c,
                     const screen::real_data_struct& v, int& last, viewer::ScreenObject* r);
  void FeedTopUpRow(TGraphicControl2* track, const viewer::CurveObj& c, const QString& unit,
                    const log_data& row, bool logarithmic);
  // The time of a curve's newest sample on track (the least time when it has none).
  static int64_t NewestCurveTime(const TGraphicControl2& track, int curveId);
  QPointer<QWidget> m_backImage;
  // Hover fonts the lithology columns borrow; they outlive the columns.
  std::vector<std::unique_ptr<platform::TFont>> m_hintFonts;
  QPointer<QWidget> m_graphMenuControl;  // pop-up component of PopupMenu1
  QPointer<QWidget> m_tableMenuControl;  // pop-up component of DTable_PopupMenu
  void WireMenuCommands();
  void WireCommentBox(viewer::ScreenObject* r, QWidget* grid, QWidget* send);
  void WireHeaderDoubleClick(QWidget* header);
  void EditGraphCurves(viewer::ScreenObject* g);
  viewer::ScreenObject* CommentBoxRecord(const QWidget* sender) const;
  // History scrolling: the record of the graph scroll whose track was last
  // pressed, the edge step both triggers share, and the three moves.
  ScrollGraph* PressedScrollGraph();
  bool ScrollHistoryAtEdge(QScrollArea* box, int direction, bool needsWell);
  void MoveWeekView(viewer::ScreenObject* track, int direction, int& offset);
  bool MoveTimeWindow(viewer::ScreenObject* track, int direction);
  bool MoveDepthWindow(viewer::ScreenObject* track, int direction);
  // The moves of one graph scroll and the rebuild after them.
  void MoveGraphHistory(int direction, QScrollArea* box);
  int m_pressedTrackScrollId = -1;  // tag of the graph scroll; -1: none yet
  bool m_historyScrolling = false;
  bool m_destroyed = false;
  QString m_caption;
  bool m_stale = false;
  // The refresh checks whether the data come and the session is accepted.
  void CheckLiveData();
  bool RealThreadRunning() const { return RealTimeThread != nullptr && !Shared->PauseFlag; }
  // Objects whose value text did not convert, logged once until it does.
  std::vector<int32_t> m_unconverted;
  void NoteConversion(const viewer::ScreenObject& o, const QString& value, bool converted);
  int m_mudLogStatus = 0;
  // The look-up is asked once per download, whatever the number of columns.
  bool m_mudLogAsked = false;
  bool m_mudLogAnswered = false;
  // The look-up that timed out and is still awaited, and the columns it
  // starts once its answer comes.
  struct MudLogLookUp;
  std::shared_ptr<MudLogLookUp> m_mudLogPending;
  QTimer* m_mudLogLate = nullptr;
  std::vector<viewer::ScreenObject*> m_mudLogColumns;
  void EndMudLogWait();
  void TakeLateMudLog();
  // A column whose mud-log look-up is still awaited, or whose answer came
  // and waits for the download's end to start: not named as failed.
  bool MudLogAwaited(const QString& columnName) const;
  // The late look-up failed after the download had ended: the user is told
  // which columns go without history (once no other end of a download runs).
  void TellLateMudLogFailed(std::vector<std::pair<QString, int>> columns);
  // The columns' downloads, once their late mud log came.
  void StartLateColumns(const std::vector<viewer::ScreenObject*>& columns);
  // The download heard nothing within its bound or was cancelled: what did
  // not come is named, the rest is plotted.
  void GiveUpHistoryDownload(bool cancelled);
  // Handed over from the window this one replaces; the stamp real time
  // started with (no good reply yet while the cell still holds it).
  int64_t m_lastGoodData = 0;
  int64_t m_realTimeStamp = 0;
};

// The most recently created screen window; null once it is destroyed.
extern TMDIForm* MDIForm;
