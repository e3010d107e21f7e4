#include "viewer/screen/MDIScreenForm.h"

#include "platform/BusyCursor.h"
#include "common/EpicDate.h"
#include "common/ErrorLog.h"
#include "localdb/LocalTables.h"
#include "platform/Canvas.h"
#include "platform/NumText.h"
#include "platform/Thread.h"
#include "platform/TimeUtil.h"
#include "viewer/document/ScreenReader.h"
#include "viewer/screen/ScreenHost.h"
#include "viewer/threads/Session.h"
#include "controls/DepthTrack.h"
#include "controls/Lithology.h"
#include "controls/TimeTrack.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmapCache>
#include <QWheelEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <chrono>
#include <thread>
#include <utility>

#include <malloc.h>

TMDIForm* MDIForm = nullptr;

namespace {
const char* kToolBarChannels[] = {"ACTIVITYCODE", "DATETIME", "DEPHEVERT", "DEPHEMEAS",
                                  "DEPBTMEAS"};

QTimer* MakeTimer(QObject* owner, const char* name, int interval) {
  auto* t = new QTimer(owner);
  t->setObjectName(QString::fromLatin1(name));
  t->setInterval(interval);
  return t;
}

// The scroll area a control of a graph scroll lives in (the control itself
// when it is one); null when there is none.
QScrollArea* ScrollAreaOf(QObject* o) {
  for (QObject* p = o; p; p = p->parent())
    if (auto* s = qobject_cast<QScrollArea*>(p))
      return s;
  return nullptr;
}
} // namespace

TMDIForm::TMDIForm(QWidget* owner, const QString& screenFilePath, int screenId)
    : QWidget(owner), Shared(std::make_shared<screen::ScreenShared>()) {
  setObjectName(QStringLiteral("MDIForm"));
  resize(1054, 520);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, platform::TColorToQColor(platform::clBtnFace));
  setPalette(pal);
  QFont f(QStringLiteral("Tahoma"));
  f.setPixelSize(11);
  setFont(f);

  RealTimeTimer = MakeTimer(this, "RealTimeTimer", 1000);
  logValueTimer = MakeTimer(this, "logValueTimer", 100);
  RealTimeLithologyTimer = MakeTimer(this, "RealTimeLithologyTimer", 300000);
  GraphAutoScrollTimer = MakeTimer(this, "GraphAutoScrollTimer", 60000);
  CheckLogThreadTimer = MakeTimer(this, "CheckLogThreadTimer", 100);
  HistoryScroll_Timer = MakeTimer(this, "HistoryScroll_Timer", 500);
  connect(RealTimeTimer, &QTimer::timeout, this, &TMDIForm::RealTimeTimerTimer);
  CreateMenus();
  ConnectHistoryTimers();

  MudLogID.clear();
  WellID.clear();
  WellboreID.clear();
  Shared->PauseFlag = false;
  ScreenFilePath = screenFilePath;
  Shared->RealTimeGate = false;
  Shared->StopFlag = false;
  ScreenId = screenId;
  Download.HistoryWindowsLeft = 1;
  SkipLastDepthLookup = true;
  AlarmActive = HasTracks = HasDepthTracks = OpenedFromRecord = false;
  LastDepthKnown = HistoryScrolled = ScrolledBack = false;
  LastMeasuredDepth = 0;
  // Seconds east of UTC, daylight saving included, as the zone stands now.
  TimeZoneOffset = platform::TimeZoneOffsetAt(platform::UtcNow());
  ApplyTimerIntervals();
  for (const char* c : kToolBarChannels)
    ToolBarValues.push_back({QString::fromLatin1(c), QString()});
  setProperty("Tag", screenId);
}

TMDIForm::~TMDIForm() {
  if (m_deliveryTarget) {
    std::lock_guard<std::mutex> held(m_deliveryTarget->lock);
    m_deliveryTarget->window = nullptr;
  }
  // The close path normally ran already; a window deleted without closing
  // still stops its threads and gives them up.
  if (!m_destroyed) {
    m_destroyed = true;
    StopWork(true);
  }
  m_threads.clear();
  // Controls first: they do not outlive the records that point at them.
  for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    delete w;
  m_hintFonts.clear();
  ScreenObjects.clear();
  ScrollGraphs.clear();
  if (MDIForm == this)
    MDIForm = nullptr;
  // The style keeps the pixmaps it drew the controls with, keyed by their
  // palettes: the window's controls had palettes of their own, so none of
  // those pixmaps is asked for again, and they stayed until the cache was
  // full (some 40-120 KB a window). Other windows draw theirs again.
  QPixmapCache::clear();
  // What the window and its threads held goes back to the system now, not
  // whenever the allocator next trims its pools.
  malloc_trim(0);
}

TMDIForm::OwnMethod::~OwnMethod() {
  if (--m_w.m_ownMethods > 0 || m_w.m_afterOwnMethod.empty())
    return;
  for (std::function<void()>& f : std::exchange(m_w.m_afterOwnMethod, {}))
    QTimer::singleShot(0, &m_w, std::move(f));
}

void TMDIForm::AfterOwnMethod(std::function<void()> f) {
  if (!InOwnMethod()) {
    QTimer::singleShot(0, this, std::move(f));
    return;
  }
  m_afterOwnMethod.push_back(std::move(f));
}

void TMDIForm::ApplyTimerIntervals() {
  screen::ScreenHost& host = screen::Host();
  const Session* session = host.session();
  // The pass period of the real-time thread, by the session's one rule.
  RealTimeTimer->setInterval(session ? session->RefreshPauseMs()
                                     : Session::RefreshPauseMs(0, host.RefreshControlsSec()));
  RealTimeLithologyTimer->setInterval(host.RefreshLithologyMin() * 60000);
  GraphAutoScrollTimer->setInterval(host.GraphAutoScrollMin() * 60000);
}

void TMDIForm::CreateMenus() {
  struct Item {
    const char* name;
    const char* caption;
    int tag;  // -1: none
    bool checked;
  };
  auto add = [](QMenu* menu, QActionGroup* group, const Item& it) {
    QAction* a = menu->addAction(QString::fromLatin1(it.caption));
    a->setObjectName(QString::fromLatin1(it.name));
    if (it.tag >= 0)
      a->setProperty("Tag", it.tag);
    if (group) {
      a->setCheckable(true);
      a->setChecked(it.checked);
      group->addAction(a);
    }
    return a;
  };
  auto group = [this]() {
    auto* g = new QActionGroup(this);
    g->setExclusive(true);
    return g;
  };
  auto sub = [](QMenu* menu, const char* name, const char* caption) {
    QMenu* m = menu->addMenu(QString::fromLatin1(caption));
    m->setObjectName(QString::fromLatin1(name));
    m->menuAction()->setObjectName(QString::fromLatin1(name));
    return m;
  };

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  {
    QMenu* m = sub(PopupMenu1, "AutoScroll", "AutoScroll");
    QActionGroup* g = group();
    add(m, g, {"AutoScrollOn2MenuItem", "On", 1, true});
    add(m, g, {"AutoScrollOffMenuItem", "Off", 2, false});
    m = sub(PopupMenu1, "LogHistory1", "Log History");
    g = group();
    add(m, g, {"LogOnMenuItem", "On", 3, false});
    add(m, g, {"LogOffMenuItem", "Off", 4, true});
    m = sub(PopupMenu1, "TimeScale", "Scale");
    m->menuAction()->setVisible(false);
    g = group();
    add(m, g, {"Scale10MenuItem", "10", 10, false});
    add(m, g, {"Scale30MenuItem", "30", 30, false});
    add(m, g, {"Scale60MenuItem", "60", 60, false});
    m = sub(PopupMenu1, "DepthScale", "Scale");
    m->menuAction()->setVisible(false);
    g = group();
    const char* depthCaptions[] = {"1/5", "1/10", "1/20", "1/50", "1/100", "1/200"};
    for (int i = 0; i < 6; ++i) {
      const QByteArray name = "DepthScale" + QByteArray::number(i + 1) + "MenuItem";
      add(m, g, {name.constData(), depthCaptions[i], 8 + i, false});
    }
    m = sub(PopupMenu1, "Zoom1", "Zoom");
    g = group();
    for (int i = 1; i <= 5; ++i) {
      const QByteArray name = "GraphZoom" + QByteArray::number(i);
      const QByteArray caption = QByteArray::number(i * 100);
      add(m, g, {name.constData(), caption.constData(), i * 100, i == 1});
    }
    add(PopupMenu1, nullptr, {"EditCurves_MenuItem", "Edit Curves", -1, false});
    add(PopupMenu1, nullptr, {"ExportToExcel_MenuItem", "Export To .CSV", -1, false});
    add(PopupMenu1, nullptr, {"ExportToLAS_MenuItem", "Export To .LAS", -1, false});
  }

  Precision_Menu = new QMenu(this);
  Precision_Menu->setObjectName(QStringLiteral("Precision_Menu"));
  {
    QMenu* m = sub(Precision_Menu, "Precision_MenuItem", "Precision");
    QActionGroup* g = group();
    const char* captions[] = {"0", "0.0", "0.00", "0.000", "0.0000"};
    for (int i = 0; i < 5; ++i) {
      const QByteArray name = "prec_" + QByteArray::number(i);
      add(m, g, {name.constData(), captions[i], i, false});
    }
    add(m, g, {"prec_none", "No Precision", 5, false});
    m = sub(Precision_Menu, "Alarm_MenuItem", "Alarm");
    g = group();
    add(m, g, {"AlarmOn_MenuItem", "On", 6, false});
    add(m, g, {"AlarmOff_MenuItem", "Off", 7, false});
    add(Precision_Menu, nullptr, {"Setalarm_MenuItem", "Set Alarm Value", -1, false});
  }

  DTable_PopupMenu = new QMenu(this);
  DTable_PopupMenu->setObjectName(QStringLiteral("DTable_PopupMenu"));
  {
    QMenu* m = sub(DTable_PopupMenu, "DTableAutoScroll_MenuItem", "AutoScroll");
    QActionGroup* g = group();
    add(m, g, {"DTableOnAutoScrollMenuItem", "On", 5, true});
    add(m, g, {"DTableOffAutoScrollMenuItem", "Off", 6, false});
    add(DTable_PopupMenu, nullptr, {"DTableCSVMenuItem", "Export To .CSV", -1, false});
    add(DTable_PopupMenu, nullptr, {"DTableLasMenuItem", "Export To .LAS", -1, false});
  }
  WireMenuCommands();
}

QAction* TMDIForm::MenuItem(const QString& name) const {
  for (QMenu* menu : {PopupMenu1, Precision_Menu, DTable_PopupMenu})
    for (QAction* a : menu->findChildren<QAction*>())
      if (a->objectName() == name)
        return a;
  // Sub-menus own their items.
  for (QAction* a : findChildren<QAction*>())
    if (a->objectName() == name)
      return a;
  return nullptr;
}

// ---- lifecycle -------------------------------------------------------------

void TMDIForm::FormCreate() { screen::Host().HideSwitchPanel(); }

void TMDIForm::FormClick(QObject* sender) {
  if (auto* s = qobject_cast<QScrollArea*>(sender)) {
    ActiveScroll = s;
    s->setVisible(true);
    return;
  }
  if (sender && (sender->inherits("TGraphicControl2") || sender->inherits("TGraphicControl3") ||
                 sender->inherits("TLithologyControl"))) {
    ActiveScroll = ScrollAreaOf(sender);
    if (ActiveScroll)
      ActiveScroll->setVisible(true);
    return;
  }
  screen::Host().HideSwitchPanel();
  ActiveScroll = nullptr;
}

bool TMDIForm::Painting() const {
  for (const auto& r : ScreenObjects)
    if (const auto* t = dynamic_cast<const TLogTrack*>(r->DisplayControl); t && !t->PaintIdle())
      return true;
  return false;
}

void TMDIForm::AskPaintsDone() {
  // A paint runs on this thread: it has ended once the loop runs again,
  // unless it let events run itself, when it is looked at again soon.
  QTimer::singleShot(Painting() ? 10 : 0, this, [this] {
    if (Painting())
      AskPaintsDone();
    else
      emit PaintsDone();
  });
}

void TMDIForm::AdoptThread(std::unique_ptr<platform::TThread> thread) {
  if (thread)
    m_threads.push_back(std::move(thread));
}

void TMDIForm::StopWork(bool forGood) {
  EndDepthWait();
  EndMudLogWait();
  for (QTimer* t : {RealTimeTimer, logValueTimer, RealTimeLithologyTimer, GraphAutoScrollTimer,
                    CheckLogThreadTimer, HistoryScroll_Timer})
    t->stop();
  if (forGood)
    Shared->StopFlag = true;
  // A paused thread wakes up and sees the stop.
  Shared->PauseFlag = false;
  Download.Resume();
  StopThreads();
  Download.HistoryWindowsLeft = 1;
  m_historyScrolling = false;
}

void TMDIForm::StopThreads() {
  StopHistoryThreads();
  StopTopUps();
  // Given up, not waited for: each one's request is cut, and it is reaped
  // from the event loop once it has ended. What they use is shared with
  // them or outlives them (the session).
  for (auto& t : m_threads)
    AbandonThread(std::move(t));
  m_threads.clear();
  RealTimeThread = nullptr;
}

void TMDIForm::FormDestroy() {
  if (m_destroyed)
    return;
  m_destroyed = true;
  OwnMethod own(*this);
  platform::TBusyCursor busy;
  StopWork(true);
  screen::Host().CloseLoading(this);
  if (MDIForm == this)
    MDIForm = nullptr;
  if (screen::Host().OtherScreenWindows(this) == 0)
    screen::Host().StopToolBarTimer();
}

void TMDIForm::changeEvent(QEvent* event) {
  // The frame shows the window inside a scroll area: its title goes to the
  // sub-window itself.
  if (event->type() == QEvent::WindowTitleChange)
    if (QMdiSubWindow* sub = SubWindow())
      sub->setWindowTitle(windowTitle());
  QWidget::changeEvent(event);
}

QMdiSubWindow* TMDIForm::SubWindow() const {
  for (QWidget* p = parentWidget(); p; p = p->parentWidget())
    if (auto* sub = qobject_cast<QMdiSubWindow*>(p))
      return sub;
  return nullptr;
}

void TMDIForm::closeEvent(QCloseEvent* event) {
  // The stop steps run here, while the window is whole: waiting for the
  // threads runs the event loop, which must not meet a half-deleted window.
  FormDestroy();
  event->accept();
}

void TMDIForm::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton)
    FormClick(this);
  QWidget::mousePressEvent(event);
}

void TMDIForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (m_backImage)
    m_backImage->setGeometry(rect());
}

bool TMDIForm::eventFilter(QObject* watched, QEvent* event) {
  // The wheel belongs to the window while a graph scroll is active, even
  // over the box's own inside.
  if (event->type() == QEvent::Wheel &&
      FormMouseWheel(static_cast<QWheelEvent*>(event)->angleDelta().y()))
    return true;
  if (event->type() != QEvent::MouseButtonPress)
    return QWidget::eventFilter(watched, event);
  auto* me = static_cast<QMouseEvent*>(event);
  auto* w = qobject_cast<QWidget*>(watched);
  const QString role = watched->property("screenMouse").toString();
  if (role == QLatin1String("click")) {
    // Background picture, pictures and the inside of a graph scroll.
    if (me->button() == Qt::LeftButton) {
      QScrollArea* s = ScrollAreaOf(watched);
      FormClick(s ? static_cast<QObject*>(s) : static_cast<QObject*>(this));
    }
  } else if (role == QLatin1String("value")) {
    QWidget* control = w;
    while (control && !control->property("screenControl").toBool())
      control = control->parentWidget();
    ValueControlMouseDown(control ? control : w, me->button(), me->globalPosition().toPoint());
  } else if (role == QLatin1String("table")) {
    QWidget* control = w;
    while (control && !control->property("screenControl").toBool())
      control = control->parentWidget();
    DataTableMouseDown(control ? control : w, me->button(), me->globalPosition().toPoint());
  } else if (role == QLatin1String("messages")) {
    // The comment box's grid (the viewport's parent).
    MessageGridMouseDown(w ? w->parentWidget() : nullptr, me->button(),
                         me->globalPosition().toPoint());
  }
  return QWidget::eventFilter(watched, event);
}

// ---- building --------------------------------------------------------------

void TMDIForm::LogFailure(const char* method, const std::exception& e, const char* cls) {
  ErrorLog(objectName(), QString::fromLatin1(method), QString::fromUtf8(e.what()),
           QString::fromLatin1(cls));
}

void TMDIForm::LogFailure(const char* method, const std::exception& e) {
  LogException(objectName(), method, e);
}

void TMDIForm::GetScreenObjects(bool newAlarmList) {
  try {
    NewAlarmList = newAlarmList;
    if (newAlarmList)
      AlarmList.clear();
    HelperAppManager::ReadScreenXml(ScreenFilePath, ScreenObjects);
    if (ScreenObjects.empty())
      return;
    viewer::ScreenObject* r = ScreenObjects.front().get();
    r->DisplayControl = this;
    m_caption = r->Name;
    setWindowTitle(r->Name);
    ScaleX = static_cast<float>(viewer::ScreenScale(width(), r->width));
    ScaleY = static_cast<float>(viewer::ScreenScale(height(), r->height));
    HistoryScreen = r->HistoryScreen;
    DrawScreenObjects(r);

    if (!r->background.isEmpty() && r->PicSize > 0) {
      // Decoded in memory: no file is written from a name the screen file
      // chose.
      const QImage picture = viewer::DecodeScreenPicture(r->background, r->exten, r->PicSize);
      if (picture.isNull())
        throw std::runtime_error("the background picture cannot be loaded");
      auto* image = new QLabel(this);
      image->setObjectName(QStringLiteral("BackImage"));
      image->setScaledContents(true);
      image->setPixmap(QPixmap::fromImage(picture));
      image->setGeometry(rect());
      image->setProperty("screenMouse", QStringLiteral("click"));
      image->installEventFilter(this);
      image->lower();
      image->show();
      m_backImage = image;
    }
    for (const auto& rec : ScreenObjects)
      if (rec->type == viewer::ObjectType::Label && rec->DisplayControl)
        rec->DisplayControl->raise();
    // Laid out for this size: a smaller frame scrolls the screen instead of
    // cutting it off.
    setMinimumSize(size());
  } catch (const HelperAppManager::ScreenReadError& e) {
    ErrorLog(objectName(), QStringLiteral("GetScreenObjects"), QString::fromUtf8(e.what()),
             QString::fromStdString(e.errorClass()));
  } catch (const std::exception& e) {
    LogFailure("GetScreenObjects", e);
  }
}

void TMDIForm::DrawScreenObjects(viewer::ScreenObject* p) {
  using namespace viewer::ObjectType;
  for (viewer::ScreenObject* c : p->Children) {
    QWidget* parent = p->DisplayControl;
    // An object whose container was not built has nowhere to go.
    if (!parent)
      continue;
    switch (c->type) {
      case Frame: DrawFrame(c, parent); break;
      case LithologyHeader: DrawLithologyHeader(c, parent); break;
      case Picture: DrawPicture(c, parent); break;
      case ValueBox: DrawValueBox(c, parent); break;
      case TextBox: DrawTextBox(c, parent); break;
      case Label: DrawLabel(c, parent); break;
      case AnalogGauge: DrawAnalogGauge(c, parent); break;
      case LinearGauge: DrawLinearGauge(c, parent); break;
      case Tank: DrawTank(c, parent); break;
      case TimeGraph:
        DrawTimeGraph(c, parent);
        HasTracks = true;
        break;
      case DepthGraph:
        DrawDepthGraph(c, parent);
        HasTracks = HasDepthTracks = true;
        break;
      case Lithology:
        DrawLithology(c, parent);
        HasTracks = HasDepthTracks = true;
        break;
      case PerformanceGraph: DrawGraphScroll(c, parent); break;
      case DataTable: DrawDataTable(c, parent); break;
      case CommentBox: DrawMessageBox(c, parent); break;
      default: break;
    }
    if (!c->Children.empty())
      DrawScreenObjects(c);
  }
}

void TMDIForm::ClearBuiltControls() {
  // The downloads hold records and controls: they end before either goes.
  StopHistoryThreads();
  // The loading window of a download that ended with them is one of the
  // children that go.
  screen::Host().CloseLoading(this);
  // Menus (and their items), timers and the shared state stay.
  for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (!qobject_cast<QMenu*>(w))
      delete w;
  m_hintFonts.clear();
  m_backImage = nullptr;
  ActiveScroll = nullptr;
  MenuTarget = nullptr;
  ScreenObjects.clear();
  ScrollGraphs.clear();
}

// ---- what the main window asks ---------------------------------------------

ScreenRunState TMDIForm::RunState() const {
  if (HistoryMode)
    return ScreenRunState::History;
  if (Shared->PauseFlag)
    return ScreenRunState::Paused;
  return PlayingFlag ? ScreenRunState::Running : ScreenRunState::Idle;
}

void TMDIForm::OpenFromFile(int64_t startTime) {
  StartTime = startTime;
  GetScreenObjects(true);
  emit RunStateChanged();
}

void TMDIForm::OpenFromRecord(ScreenRecordOpen open) {
  WellID = open.WellID;
  WellboreID = open.WellboreID;
  OpenedFromRecord = true;
  AlarmList = std::move(open.Alarms);
  HistoryMode = open.HistoryMode;
  StartTime = open.StartTime;
  StartDepth = open.StartDepth;
  SkipLastDepthLookup = open.SkipLastDepthLookup;
  GetScreenObjects(false);
  emit RunStateChanged();
}

void TMDIForm::Rebuild(std::optional<int64_t> startTime) {
  OwnMethod own(*this);
  // Nothing that reads the records may run while they go: every timer,
  // download and thread ends first.
  StopWork(false);
  PlayingFlag = false;
  // A running screen lays its depth tracks out from the well's latest depth.
  SkipLastDepthLookup = false;
  ClearBuiltControls();
  if (startTime)
    StartTime = *startTime;
  setMinimumSize(0, 0);
  GetScreenObjects(false);
  emit RunStateChanged();
}

void TMDIForm::SetIdle() {
  PauseButton();
  Shared->PauseFlag = false;
  Download.Resume();
  emit RunStateChanged();
}

std::vector<Alarm_struct> TMDIForm::TakeAlarmList() { return std::exchange(AlarmList, {}); }

void TMDIForm::SetSearchStartDepth(int32_t depth) { StartDepth = depth; }

void TMDIForm::TakeWellIfNone(const QString& wellID, const QString& wellboreID) {
  if (!WellID.isEmpty())
    return;
  WellID = wellID;
  WellboreID = wellboreID;
  emit RunStateChanged();
}

namespace {
void ScrollToTop(QWidget* control) {
  for (QObject* p = control; p; p = p->parent())
    if (auto* s = qobject_cast<QScrollArea*>(p)) {
      s->verticalScrollBar()->setValue(0);
      return;
    }
}
} // namespace

void TMDIForm::RestartTimeTracksAt(int64_t wall) {
  for (const auto& r : ScreenObjects)
    if (r->type == viewer::ObjectType::TimeGraph)
      if (auto* t = qobject_cast<TGraphicControl2*>(r->DisplayControl)) {
        t->SetStartTime(wall);
        ScrollToTop(t);
        t->SetRebuildScale(true);
        t->update();
      }
}

void TMDIForm::RestartDepthWindowsAt(int32_t depth) {
  SetSearchStartDepth(depth);
  for (const auto& r : ScreenObjects) {
    if (r->type == viewer::ObjectType::DepthGraph) {
      if (auto* t = qobject_cast<TGraphicControl3*>(r->DisplayControl)) {
        t->SetTopDepth(static_cast<float>(depth));
        ScrollToTop(t);
        t->SetRebuildScale(true);
        t->update();
      }
    } else if (r->type == viewer::ObjectType::Lithology) {
      if (auto* c = qobject_cast<TLithologyControl*>(r->DisplayControl)) {
        c->TopDepth = depth;
        c->ClearAllLithology();
        ScrollToTop(c);
        c->update();
      }
    }
  }
}

// ---- running ---------------------------------------------------------------

bool TMDIForm::NeedsHistory() const {
  using namespace viewer::ObjectType;
  for (const auto& r : ScreenObjects)
    if (r->type == TimeGraph || r->type == DepthGraph || r->type == Lithology ||
        r->type == DataTable || r->type == CommentBox)
      return true;
  return false;
}

void TMDIForm::PlayButtonRun(const QString& wellID, const QString& wellboreID) {
  OwnMethod own(*this);
  try {
    WellID = wellID;
    WellboreID = wellboreID;
    if (HistoryMode && !OpenedFromRecord) {
      HistoryMode = false;
      Shared->PauseFlag = false;
      Download.Resume();
    }
    // A paused screen resumes as it was; what its download could not get
    // (the user was told so) is asked for again by Refresh.
    if (Shared->PauseFlag) {
      Shared->PauseFlag = false;
      Download.Resume();
      PlayingFlag = true;
      RealTimeTimer->start();
      emit RunStateChanged();
      return;
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (NeedsHistory()) {
      StartHistoryDownload();
    } else {
      CreateRealTimeThread();
      RealTimeTimer->start();
      screen::Host().StartToolBarTimer();
    }
    PlayingFlag = true;
  } catch (const std::exception& e) {
    LogFailure("PlayButtonRun", e);
    screen::Host().ShowCommunicationError();
  }
  emit RunStateChanged();
}

void TMDIForm::PauseButton() {
  if (m_depthWait && !m_depthLate) {
    // Paused before it ran: it stays as it was, and Run starts it afresh.
    EndDepthWait();
    PlayingFlag = false;
    emit RunStateChanged();
    return;
  }
  // A paused screen is not laid out again for a depth that comes late.
  EndDepthWait();
  Shared->PauseFlag = true;
  // The download waits with the screen: its silence clock stands still.
  Download.Pause();
  PlayingFlag = false;
  RealTimeTimer->stop();
  emit RunStateChanged();
}

void TMDIForm::SetScreenStartIndex() {
  screen::ScreenHost& host = screen::Host();
  if (host.WellBoxText().trimmed().isEmpty())
    return;
  SetScreenStartIndex(host.SelectedWellID(), host.SelectedWellboreID());
}

void TMDIForm::SetScreenStartIndex(const QString& wellID, const QString& wellboreID) {
  try {
    WellID = wellID;
    WellboreID = wellboreID;
    if (auto row = localdb::FirstLogMapping(localdb::LogIndex::Time, WellID, WellboreID)) {
      // Whole ten minutes of the first time: the history windows start there.
      int64_t t = GetEpicDateFromWitsmlDate(row->StartIndex.toStdString());
      t -= t % 60;
      t -= t % 600;
      StartTimeIndex = t;
    }
    if (auto row = localdb::FirstLogMapping(localdb::LogIndex::Depth, WellID, WellboreID))
      StartDepthIndex = static_cast<float>(platform::LeadingDouble(row->StartIndex));
  } catch (const std::exception& e) {
    LogFailure("SetScreenStartIndex", e, "EDatabaseError");
  }
}

// ---- mouse -----------------------------------------------------------------

void TMDIForm::GraphMouseMove(QWidget* sender, int x, int y) {
  // A drag keeps the mouse with the control after it left it: that is a
  // leave too, not a place to read values at.
  if (!sender || !sender->rect().contains(x, y)) {
    GraphMouseLeave(sender);
    return;
  }
  QScrollArea* s = ScrollAreaOf(sender);
  const int scroll = s ? s->verticalScrollBar()->value() : 0;
  if (auto* t = qobject_cast<TGraphicControl2*>(sender))
    t->ShowValues(x, y, scroll);
  else if (auto* d = qobject_cast<TGraphicControl3*>(sender))
    d->ShowValues(x, y, scroll);
  else if (auto* l = qobject_cast<TLithologyControl*>(sender))
    l->ShowValues(x, y, scroll);
}

void TMDIForm::GraphMouseLeave(QWidget* sender) {
  if (auto* t = qobject_cast<TLogTrack*>(sender))
    t->HideValues();
  else if (auto* l = qobject_cast<TLithologyControl*>(sender))
    l->HideValues();
}

// GraphMouseDown, ValueControlMouseDown and DataTableMouseDown: ScreenMenus.cpp.

QString TMDIForm::GraphChildName(const char* prefix, int graphScrollId, int objectId) {
  return QString::fromLatin1(prefix) + QString::number(graphScrollId) + QLatin1Char('_') +
         QString::number(objectId);
}
