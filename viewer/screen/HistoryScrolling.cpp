// Scrolling a graph scroll against its top or bottom edge moves the window
// of history it shows: a day back or forward in time, 500 depth units up,
// or, on a history screen (whose tracks hold the whole week already), half
// a day of the week view. The mouse wheel and a poll of the scroll position
// (so that dragging the bar to an edge works too) both end here.
#include "viewer/screen/MDIScreenForm.h"

#include "controls/TimeTrack.h"
#include "viewer/screen/ScreenCommands.h"
#include "viewer/screen/ScreenHost.h"

#include <QAction>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <cmath>
#include <vector>

using viewer::ScreenObject;

namespace {

constexpr int kDay = 86400;
constexpr int kHalfDay = 43200;
constexpr int kDepthStep = 500;
constexpr int kWheelStep = 60;

// The active control when it is a graph scroll box ("graph_scroll" and its
// tag); null otherwise.
QScrollArea* GraphScrollBox(QWidget* w) {
  auto* s = qobject_cast<QScrollArea*>(w);
  if (!s || s->objectName() != QStringLiteral("graph_scroll") +
                                   QString::number(s->property("Tag").toInt()))
    return nullptr;
  return s;
}

bool AtTop(const QScrollArea* s) { return s->verticalScrollBar()->value() <= 0; }
bool AtBottom(const QScrollArea* s) {
  const QScrollBar* bar = s->verticalScrollBar();
  return bar->value() >= bar->maximum();
}

// Today's local midnight as UTC: the wall clock's day start less the
// window's zone offset.
int64_t LocalMidnightUtc(int64_t nowUtc, int zoneOffset) {
  const int64_t wall = nowUtc + zoneOffset;
  const int64_t midnight = wall - ((wall % kDay) + kDay) % kDay;
  return midnight - zoneOffset;
}

} // namespace

bool TMDIForm::FormMouseWheel(int wheelDelta) {
  // A sideways wheel says nothing about history.
  if (wheelDelta == 0)
    return false;
  QScrollArea* box = GraphScrollBox(ActiveScroll);
  if (!box)
    return false;
  try {
    if (AtTop(box) && wheelDelta > 0) {
      ScrollHistoryAtEdge(box, wheelDelta, true);
    } else if (AtBottom(box) && wheelDelta < 0) {
      ScrollHistoryAtEdge(box, wheelDelta, false);
    } else {
      QScrollBar* bar = box->verticalScrollBar();
      bar->setValue(bar->value() + (wheelDelta > 0 ? -kWheelStep : kWheelStep));
    }
  } catch (const std::exception& e) {
    LogFailure("MouseWheel", e);
  }
  return true;
}

void TMDIForm::wheelEvent(QWheelEvent* event) {
  if (FormMouseWheel(event->angleDelta().y()))
    event->accept();
  else
    QWidget::wheelEvent(event);
}

void TMDIForm::HistoryScroll_TimerTimer() {
  HistoryScroll_Timer->stop();
  QPointer<TMDIForm> self(this);
  try {
    if (QScrollArea* box = GraphScrollBox(ActiveScroll)) {
      bool moved = false;
      if (AtTop(box))
        moved = ScrollHistoryAtEdge(box, 1, true);
      else if (AtBottom(box))
        moved = ScrollHistoryAtEdge(box, -1, false);
      if (moved && self)
        if (QAction* on = MenuItem(QStringLiteral("LogOnMenuItem")))
          on->setChecked(true);
    }
  } catch (const std::exception& e) {
    if (self)
      LogFailure("MouseWheel", e);
  }
  if (self && !m_destroyed)
    HistoryScroll_Timer->start();
}

TMDIForm::ScrollGraph* TMDIForm::PressedScrollGraph() {
  if (m_pressedTrackScrollId < 0)
    return nullptr;
  for (ScrollGraph& g : ScrollGraphs)
    if (g.GraphScrollId == m_pressedTrackScrollId)
      return &g;
  return nullptr;
}

bool TMDIForm::ScrollHistoryAtEdge(QScrollArea* box, int direction, bool needsWell) {
  if (needsWell && screen::Host().WellBoxText().trimmed().isEmpty())
    return false;
  ScrollGraph* g = PressedScrollGraph();
  if (!g || !g->LogHistory)
    return false;
  // One move at a time: while a download (or a depth look-up) of an
  // earlier one runs, scrolling asks for nothing more.
  if (m_historyScrolling || HistoryDownloadRunning())
    return false;
  g->AutoScroll = false;
  // A window that runs keeps its own well: its real-time data come from
  // it, whatever the main window has chosen since.
  if (!WellID.isEmpty())
    SetScreenStartIndex(WellID, WellboreID);
  else
    SetScreenStartIndex();
  getLogHistory(direction, box);
  return true;
}

void TMDIForm::MoveWeekView(ScreenObject* c, int direction, int& offset) {
  auto* track = qobject_cast<TGraphicControl2*>(c->DisplayControl);
  if (!track)
    return;
  if (direction > 0) {
    // The track's start is on the wall clock, as the download set it.
    const int64_t first = StartTimeIndex + TimeZoneOffset;
    const int64_t start = track->StartTime() - kHalfDay;
    track->SetStartTime(start < first ? first : start);
    ScrolledBack = true;
    offset = 0;
  } else {
    const int64_t oldEnd = track->EndTime();
    track->SetStartTime(track->StartTime() + kHalfDay);
    // The row of the old end in the new view, at the track's zoom.
    offset = track->RowOf(static_cast<int>(oldEnd - track->StartTime()));
  }
  track->SetRebuildScale(true);
  track->update();
}

bool TMDIForm::MoveTimeWindow(ScreenObject* c, int direction) {
  if (direction > 0) {
    c->WindowTime -= kDay;
    ScrolledBack = true;
  } else {
    // Nothing after today.
    const int64_t midnight = LocalMidnightUtc(screen::Commands().UtcNow(), TimeZoneOffset);
    if (midnight <= c->WindowTime)
      return false;
    c->WindowTime += kDay;
  }
  StartTime = c->WindowTime;
  c->LoadFlag = true;
  return true;
}

bool TMDIForm::MoveDepthWindow(ScreenObject* c, int direction) {
  // Depth moves up only: the newest depth is where the live view is.
  if (direction < 0)
    return false;
  const float last = getLastDepth_ByStandardValue(c);
  if (m_destroyed)
    return false;
  LastDepth = static_cast<float>(screen::RoundDownTen(static_cast<int>(std::trunc(last))));
  // The rebuild lays the depth tracks out from this look-up.
  LastDepthKnown = true;
  SkipLastDepthLookup = false;
  if (HistoryMode && c->StartDepth == 0)
    return false;  // already at the top
  if (!HistoryMode)
    c->StartDepth = static_cast<int32_t>(std::trunc(LastDepth - kDepthStep));
  if (direction > 0)
    c->StartDepth -= kDepthStep;
  if (c->StartDepth < 0)
    c->StartDepth = 0;
  StartDepth = c->StartDepth;
  c->LoadFlag = true;
  return true;
}

void TMDIForm::getLogHistory(int direction, QScrollArea* box) {
  if (m_historyScrolling || !box)
    return;
  m_historyScrolling = true;
  QPointer<TMDIForm> self(this);
  try {
    MoveGraphHistory(direction, box);
  } catch (const std::exception& e) {
    if (self)
      LogFailure("getLogHistory", e);
  }
  if (self)
    m_historyScrolling = false;
}

namespace {
// Deletes the controls inside w, the last made first.
void DeleteChildControls(QWidget* w) {
  if (!w)
    return;
  const QList<QWidget*> controls = w->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  for (auto it = controls.rbegin(); it != controls.rend(); ++it)
    delete *it;
}
} // namespace

void TMDIForm::MoveGraphHistory(int direction, QScrollArea* box) {
  using namespace viewer::ObjectType;
  QPointer<TMDIForm> self(this);
  ScreenObject* graph = nullptr;
  for (const auto& r : ScreenObjects)
    if (r->type == PerformanceGraph && r->DisplayControl == box) {
      graph = r.get();
      break;
    }
  if (!graph)
    return;

  // A move that one track refuses leaves every window as it was: the
  // records must go on saying what the tracks show.
  struct Window {
    ScreenObject* c;
    int32_t windowTime, startDepth;
    bool loadFlag;
  };
  std::vector<Window> before;
  for (ScreenObject* c : graph->Children)
    before.push_back({c, c->WindowTime, c->StartDepth, c->LoadFlag});
  const int64_t startTimeBefore = StartTime;
  const int32_t startDepthBefore = StartDepth;
  const float lastDepthBefore = LastDepth;
  const bool scrolledBackBefore = ScrolledBack;

  bool ok = true;
  int offset = 0;
  for (ScreenObject* c : graph->Children) {
    if (c->type == TimeGraph) {
      if (HistoryScreen)
        MoveWeekView(c, direction, offset);
      else
        ok = MoveTimeWindow(c, direction);
    } else if (c->type == DepthGraph || c->type == Lithology) {
      // A history screen's depth views hold their whole history.
      if (HistoryScreen)
        return;
      ok = MoveDepthWindow(c, direction);
      // The look-up ran the event loop: the window may be closing.
      if (!self || m_destroyed)
        return;
    }
    if (!ok)
      break;
  }

  if (HistoryScreen) {
    // Back: the top of the box; forward: the old end of the view in the
    // middle.
    ActiveScroll = nullptr;
    const int h = box->height();
    box->verticalScrollBar()->setValue(offset - h + h / 2);
    return;
  }
  if (!ok) {
    for (const Window& w : before) {
      w.c->WindowTime = w.windowTime;
      w.c->StartDepth = w.startDepth;
      w.c->LoadFlag = w.loadFlag;
    }
    StartTime = startTimeBefore;
    StartDepth = startDepthBefore;
    LastDepth = lastDepthBefore;
    ScrolledBack = scrolledBackBefore;
    return;
  }

  screen::Host().EnableBackOnline();
  ActiveScroll = nullptr;
  GraphAutoScrollTimer->stop();
  RealTimeTimer->stop();
  RealTimeLithologyTimer->stop();
  HistoryMode = true;
  HistoryScrolled = true;

  // The graph's tracks are built again for their new windows. The records
  // let go of the old controls before they go; the download's records hold
  // them through guarded pointers.
  for (ScreenObject* c : graph->Children) {
    c->DisplayControl = nullptr;
    c->HeaderControl = nullptr;
  }
  DeleteChildControls(box->widget());
  DeleteChildControls(graph->HeaderControl);
  DrawScreenObjects(graph);

  RealTimeTimer->start();
  GraphAutoScrollTimer->start();
  StartHistoryDownload();
}
