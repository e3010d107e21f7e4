// The screen window's three pop-up menus: how each opens on the control
// the mouse went down on, and the view commands they carry (auto-scroll,
// log history, time and depth scale, zoom, precision), with the timer that
// keeps graph scrolls, tables and message grids at their newest rows.
#include "viewer/screen/MDIScreenForm.h"

#include "common/ErrorLog.h"
#include "controls/DepthTrack.h"
#include "controls/Lithology.h"
#include "controls/TimeTrack.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>

#include <cmath>
#include <exception>

using viewer::ScreenObject;
namespace OT = viewer::ObjectType;

namespace {

// A null object and an object without a Tag property both read as 0, so 0 cannot tell the two
// apart.
int TagOf(const QObject* o) { return o ? o->property("Tag").toInt() : 0; }

// The search starts at o itself, so a scroll area passed in is its own answer.
QScrollArea* ScrollAreaAbove(QObject* o) {
  for (QObject* p = o; p; p = p->parent())
    if (auto* s = qobject_cast<QScrollArea*>(p))
      return s;
  return nullptr;
}

// Depth units per pixel of a depth-scale item (by its Tag, 8 to 13); 0 for
// other tags.
float DepthScaleOfTag(int tag) {
  // Indexed by tag minus 8: tag 11, for example, gives kScales[3], which is 1.0.
  static const float kScales[] = {0.1f, 0.2f, 0.4f, 1.0f, 2.0f, 4.0f};
  return tag >= 8 && tag <= 13 ? kScales[tag - 8] : 0.0f;
}

// Casting a double outside int's range is undefined, so the value is clamped first and NaN or
// infinity becomes 0. Fractions go towards zero: 7.9 gives 7 and -7.9 gives -7.
int TruncToInt(double v) {
  if (!std::isfinite(v))
    return 0;
  return static_cast<int>(std::clamp(std::trunc(v), -2147483647.0, 2147483647.0));
}

} // namespace

// Ties menu items, looked up by name, to their handlers. Related items share one handler, which
// tells them apart by the item's Tag; a name that yields no item is skipped. Call it once per
// window: a second call would connect everything again, and each click would run its handler
// twice.
void TMDIForm::WireMenuCommands() {
  // Every command runs inside its own catch: nothing crosses the event loop.
  auto on = [this](const char* name, void (TMDIForm::*handler)(QAction*)) {
    QAction* a = MenuItem(QString::fromLatin1(name));
    if (!a)
      return;
    // With the window as context object, Qt drops the connection when the window is destroyed. The
    // lambda may keep the name pointer because the names passed in are string literals.
    connect(a, &QAction::triggered, this, [this, a, handler, name] {
      try {
        (this->*handler)(a);
      } catch (const std::exception& e) {
        LogException(objectName(), QString::fromLatin1(name) + QStringLiteral("Click"), e);
      }
    });
  };
  auto plain = [this](const char* name, void (TMDIForm::*handler)()) {
    QAction* a = MenuItem(QString::fromLatin1(name));
    if (!a)
      return;
    connect(a, &QAction::triggered, this, [this, handler, name] {
      try {
        (this->*handler)();
      } catch (const std::exception& e) {
        LogException(objectName(), QString::fromLatin1(name) + QStringLiteral("Click"), e);
      }
    });
  };
  for (const char* n : {"AutoScrollOn2MenuItem", "AutoScrollOffMenuItem", "LogOnMenuItem",
                        "LogOffMenuItem"})
    on(n, &TMDIForm::AutoScrollOn2MenuItemClick);
  for (const char* n : {"Scale10MenuItem", "Scale30MenuItem", "Scale60MenuItem"})
    on(n, &TMDIForm::Scale60MenuItemClick);
  for (const char* n : {"DepthScale1MenuItem", "DepthScale2MenuItem", "DepthScale3MenuItem",
                        "DepthScale4MenuItem", "DepthScale5MenuItem", "DepthScale6MenuItem"})
    on(n, &TMDIForm::DepthScale1MenuItemClick);
  for (const char* n : {"GraphZoom1", "GraphZoom2", "GraphZoom3", "GraphZoom4", "GraphZoom5"})
    on(n, &TMDIForm::GraphZoom1Click);
  for (const char* n : {"prec_0", "prec_1", "prec_2", "prec_3", "prec_4", "prec_none"})
    on(n, &TMDIForm::prec_0Click);
  for (const char* n : {"DTableOnAutoScrollMenuItem", "DTableOffAutoScrollMenuItem"})
    on(n, &TMDIForm::DTableOnAutoScrollMenuItemClick);
  for (const char* n : {"AlarmOn_MenuItem", "AlarmOff_MenuItem"})
    on(n, &TMDIForm::AlarmOn_MenuItemClick);
  plain("EditCurves_MenuItem", &TMDIForm::EditCurves_MenuItemClick);
  plain("Setalarm_MenuItem", &TMDIForm::Setalarm_MenuItemClick);
  plain("ExportToExcel_MenuItem", &TMDIForm::ExportToExcel_MenuItemClick);
  plain("ExportToLAS_MenuItem", &TMDIForm::ExportToLAS_MenuItemClick);
  plain("DTableCSVMenuItem", &TMDIForm::DTableCSVMenuItemClick);
  plain("DTableLasMenuItem", &TMDIForm::DTableLasMenuItemClick);
  // The timer's handler has its own catch, so it needs no wrapper.
  connect(GraphAutoScrollTimer, &QTimer::timeout, this, &TMDIForm::GraphAutoScrollTimerTimer);
}

namespace {
// Checks or clears one radio item; clearing the On item of an On/Off pair
// checks its Off item, so that the pair always shows one state.
void SetRadio(QAction* on, QAction* off, bool value) {
  if (!on)
    return;
  if (value)
    on->setChecked(true);
  else if (off)
    off->setChecked(true);
  else
    on->setChecked(false);
}
void Uncheck(std::initializer_list<QAction*> items) {
  for (QAction* a : items)
    if (a)
      a->setChecked(false);
}
void Enable(std::initializer_list<QAction*> items, bool on) {
  for (QAction* a : items)
    if (a)
      a->setEnabled(on);
}
} // namespace

// A press with any button records the track, and the menu's commands later act on that record.
// Only a right press goes on to bring the menu's ticks and enabled items in line with the track
// and open it.
void TMDIForm::GraphMouseDown(QWidget* sender, Qt::MouseButton button, QPoint globalPos) {
  m_graphMenuControl = sender;
  // Kept by id: history scrolling rebuilds the tracks, and the next scroll
  // still knows its graph.
  if (sender)
    m_pressedTrackScrollId = TagOf(sender->parentWidget());
  if (button != Qt::RightButton || !sender)
    return;
  QAction* zoom = MenuItem(QStringLiteral("Zoom1"));
  QAction* edit = MenuItem(QStringLiteral("EditCurves_MenuItem"));
  QAction* csv = MenuItem(QStringLiteral("ExportToExcel_MenuItem"));
  QAction* las = MenuItem(QStringLiteral("ExportToLAS_MenuItem"));
  QAction* timeScale = MenuItem(QStringLiteral("TimeScale"));
  QAction* depthScale = MenuItem(QStringLiteral("DepthScale"));
  auto checkZoom = [this](float zoomY) {
    // The zoom is cut to a whole number, so 2.9 ticks GraphZoom2; outside 1 to 5 all five ticks
    // are cleared.
    const int z = TruncToInt(zoomY);
    if (z >= 1 && z <= 5)
      MenuItem(QStringLiteral("GraphZoom") + QString::number(z))->setChecked(true);
    else
      for (int i = 1; i <= 5; ++i)
        MenuItem(QStringLiteral("GraphZoom") + QString::number(i))->setChecked(false);
  };

  if (auto* t = qobject_cast<TGraphicControl2*>(sender)) {
    Enable({zoom, edit, csv, las}, true);
    timeScale->setVisible(true);
    depthScale->setVisible(false);
    const int s = t->TimeScale();
    if (s == 10 || s == 30 || s == 60)
      MenuItem(QStringLiteral("Scale") + QString::number(s) + QStringLiteral("MenuItem"))
          ->setChecked(true);
    checkZoom(t->Zoom());
  } else {
    // Everything that is not a time track gets the depth scale menu. Zoom, curve editing and the
    // exports stay enabled only for a depth track, so on a lithology column they are greyed out.
    timeScale->setVisible(false);
    depthScale->setVisible(true);
    Enable({zoom, edit, csv, las}, true);
    if (auto* d = qobject_cast<TGraphicControl3*>(sender))
      checkZoom(d->Zoom());
    else
      Enable({zoom, edit, csv, las}, false);
    // The first depth control of the graph scroll shows its scale.
    QWidget* parent = sender->parentWidget();
    // Without a parent there are no siblings to search, and the sender alone is looked at.
    const QList<QWidget*> siblings =
        parent ? parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)
               : QList<QWidget*>{sender};
    for (QWidget* w : siblings) {
      float scale = 0;
      if (auto* d = qobject_cast<TGraphicControl3*>(w))
        scale = d->DepthScale();
      else if (auto* l = qobject_cast<TLithologyControl*>(w))
        scale = l->Scale;
      else
        continue;
      // Scales are compared as whole tenths, because float values such as 0.4f are not exact. 0.4f
      // times 10 is slightly above 4 and is cut to 4, the third step, so DepthScale3MenuItem is
      // ticked.
      const int s = TruncToInt(std::trunc(static_cast<double>(scale) * 10.0) + 0.5);
      const int steps[] = {1, 2, 4, 10, 20, 40};
      bool found = false;
      for (int i = 0; i < 6; ++i)
        if (steps[i] == s) {
          MenuItem(QStringLiteral("DepthScale%1MenuItem").arg(i + 1))->setChecked(true);
          found = true;
        }
      if (!found)
        for (int i = 1; i <= 6; ++i)
          MenuItem(QStringLiteral("DepthScale%1MenuItem").arg(i))->setChecked(false);
      // One control is enough, since the depth scale command gives all depth and lithology
      // controls under the same parent one scale.
      break;
    }
  }
  const int scrollId = TagOf(sender->parentWidget());
  // Auto-scroll and log history belong to the whole graph scroll, not to a single track, so their
  // ticks come from the record with the parent's Tag.
  for (const ScrollGraph& g : ScrollGraphs)
    if (g.GraphScrollId == scrollId) {
      SetRadio(MenuItem(QStringLiteral("AutoScrollOn2MenuItem")),
               MenuItem(QStringLiteral("AutoScrollOffMenuItem")), g.AutoScroll);
      SetRadio(MenuItem(QStringLiteral("LogOnMenuItem")), MenuItem(QStringLiteral("LogOffMenuItem")),
               g.LogHistory);
      break;
    }
  // The menu takes the mouse, and the track hears no leave when it closes
  // with the mouse elsewhere: the read-out goes now.
  GraphMouseLeave(sender);
  // popup() returns at once. The chosen command runs later from its triggered signal and finds its
  // track through m_graphMenuControl.
  PopupMenu1->popup(globalPos);
}

void TMDIForm::DataTableMouseDown(QWidget* sender, Qt::MouseButton button, QPoint globalPos) {
  m_tableMenuControl = sender;
  // This menu is shared with the message grids, whose handler hides the two export items, so they
  // are shown again on each press here.
  MenuItem(QStringLiteral("DTableLasMenuItem"))->setVisible(true);
  MenuItem(QStringLiteral("DTableCSVMenuItem"))->setVisible(true);
  if (button != Qt::RightButton || !sender)
    return;
  QAction* on = MenuItem(QStringLiteral("DTableOnAutoScrollMenuItem"));
  QAction* off = MenuItem(QStringLiteral("DTableOffAutoScrollMenuItem"));
  // Cleared first, so that a table without a record shows neither state instead of the one left by
  // the previous control.
  Uncheck({on, off});
  for (const auto& r : ScreenObjects)
    if (r->Name == sender->objectName()) {
      SetRadio(on, off, r->AutoScroll);
      break;
    }
  DTable_PopupMenu->popup(globalPos);
}

// Opens the same menu as a data table but without the exports. The record comes from
// CommentBoxRecord, not from the grid's own object name.
void TMDIForm::MessageGridMouseDown(QWidget* grid, Qt::MouseButton button, QPoint globalPos) {
  m_tableMenuControl = grid;
  MenuItem(QStringLiteral("DTableLasMenuItem"))->setVisible(false);
  MenuItem(QStringLiteral("DTableCSVMenuItem"))->setVisible(false);
  if (button != Qt::RightButton || !grid)
    return;
  QAction* on = MenuItem(QStringLiteral("DTableOnAutoScrollMenuItem"));
  QAction* off = MenuItem(QStringLiteral("DTableOffAutoScrollMenuItem"));
  Uncheck({on, off});
  if (ScreenObject* r = CommentBoxRecord(grid))
    SetRadio(on, off, r->AutoScroll);
  DTable_PopupMenu->popup(globalPos);
}

// Recognises a control by its object name, which must be a known word followed by its Tag: a
// ValueBox with Tag 12 has to be called "ValueBox12". Any other name leaves without a menu. The
// record found becomes MenuTarget, which the precision commands then change.
void TMDIForm::ValueControlMouseDown(QWidget* sender, Qt::MouseButton button, QPoint globalPos) {
  if (!sender)
    return;
  const QString name = sender->objectName();
  const QString tag = QString::number(TagOf(sender));
  auto named = [&](const char* word) { return name == QLatin1String(word) + tag; };
  QAction* precision = MenuItem(QStringLiteral("Precision_MenuItem"));
  QAction* alarmOn = MenuItem(QStringLiteral("AlarmOn_MenuItem"));
  QAction* alarmOff = MenuItem(QStringLiteral("AlarmOff_MenuItem"));
  if (named("ValueBox") || named("Label") || named("textbox")) {
    precision->setEnabled(true);
    if (button != Qt::RightButton)
      return;
    bool shown = false;
    for (const auto& r : ScreenObjects) {
      if (r->Name != name)
        continue;
      MenuTarget = r.get();
      // The search goes on past records of the same name whose ShowAs is not 0; if none has 0, no
      // menu opens.
      if (r->ShowAs == 0) {
        shown = true;
        break;
      }
    }
    if (!shown)
      return;
    if (MenuTarget->ApplyPrecision) {
      const int p = MenuTarget->Precision;
      for (int i = 0; i <= 4; ++i)
        MenuItem(QStringLiteral("prec_") + QString::number(i))->setChecked(i == p);
    } else {
      MenuItem(QStringLiteral("prec_none"))->setChecked(true);
    }
  } else if (named("AnalogGuage") || named("LinearGauage") || named("Tank")) {
    precision->setEnabled(false);
    Uncheck({alarmOn, alarmOff});
    if (button != Qt::RightButton)
      return;
    ScreenObject* target = nullptr;
    for (const auto& r : ScreenObjects)
      if (r->Name == name) {
        target = r.get();
        break;
      }
    // For gauges and tanks MenuTarget changes only once a record is found, so a miss keeps the
    // earlier target.
    if (!target)
      return;
    MenuTarget = target;
  } else {
    return;
  }
  // Both branches that get here have set MenuTarget. The alarm is matched by the target's
  // standardvalue and not by the control's name, so controls with the same standardvalue show the
  // same alarm state.
  for (const Alarm_struct& a : AlarmList)
    if (a.name == MenuTarget->standardvalue) {
      SetRadio(alarmOn, alarmOff, a.on);
      break;
    }
  Precision_Menu->popup(globalPos);
}

// ---- automatic scrolling ----------------------------------------------------

void TMDIForm::GraphAutoScrollTimerTimer() {
  // Runs on each timer tick and is also called directly after a time scale change. It goes through
  // all records, and each kind of control is scrolled in its own way; controls whose auto-scroll
  // is off keep their position.
  try {
    for (const auto& r : ScreenObjects) {
      if (r->type == OT::PerformanceGraph) {
        auto* box = qobject_cast<QScrollArea*>(r->DisplayControl);
        for (const ScrollGraph& g : ScrollGraphs) {
          if (g.GraphScrollId != r->id || !g.AutoScroll || !box)
            continue;
          // h is three times the scaled height, so the quarter taken below is three quarters of
          // what is visible. With height 200 and ScaleY 1, h is 600 and the offset 150.125; a
          // newest row at 1000 then puts the top of the view at 849.
          const int h = TruncToInt(static_cast<double>(r->height) * ScaleY * 3.0);
          // The newest row about three quarters down the visible height.
          const int position = TruncToInt(g.NewestPosition - (h + 0.5) * 0.25);
          // The scroll bar limits the value to its own range, so the negative position of a graph
          // with few rows ends at the top.
          box->verticalScrollBar()->setValue(position);
        }
      } else if (r->type == OT::DataTable && r->AutoScroll) {
        if (auto* list = qobject_cast<QTreeWidget*>(r->DisplayControl))
          if (list->topLevelItemCount() > 0)
            list->scrollToItem(list->topLevelItem(list->topLevelItemCount() - 1),
                               QAbstractItemView::EnsureVisible);
      } else if (r->type == OT::CommentBox && r->DisplayControl) {
        if (auto* grid = r->DisplayControl->findChild<QTableWidget*>()) {
          // The flag is copied whether it is on or off, so a change made in the menu reaches the
          // grid's property with the next tick.
          grid->setProperty("AutoScroll", r->AutoScroll);
          if (r->AutoScroll)
            grid->scrollToBottom();
        }
      }
    }
  } catch (const std::exception& e) {
    LogException(objectName(), "GraphAutoScrollTimerTimer", e);
  }
}

// ---- the graph menu's commands ----------------------------------------------

void TMDIForm::AutoScrollOn2MenuItemClick(QAction* item) {
  // Serves four items. Tags 1 and 2 switch auto-scroll on and off, 3 and 4 do the same for log
  // history. The change goes to the graph scroll's record, so it holds for all tracks in that
  // scroll.
  item->setChecked(true);
  QWidget* c = m_graphMenuControl;
  if (!c)
    return;
  const int id = TagOf(c->parentWidget());
  const int tag = item->property("Tag").toInt();
  for (ScrollGraph& g : ScrollGraphs) {
    if (g.GraphScrollId != id)
      continue;
    switch (tag) {
      case 1: g.AutoScroll = true; break;
      case 2: g.AutoScroll = false; break;
      case 3: g.LogHistory = true; break;
      case 4: g.LogHistory = false; break;
      default: break;
    }
  }
}

namespace {
// The graph scroll record a track's parent stands for (found by its id,
// which the scroll box and its inside carry as Tag).
ScreenObject* GraphScrollOf(const viewer::ScreenObjectList& list, const QWidget* trackParent) {
  if (!trackParent)
    return nullptr;
  // The result points into the list, which keeps ownership, so it is good only while the record
  // stays there.
  const int id = TagOf(trackParent);
  for (const auto& r : list)
    if (r->type == OT::PerformanceGraph && r->id == id)
      return r.get();
  return nullptr;
}
} // namespace

// Sets one time scale for all time tracks of the graph scroll the menu was opened on. Each track's
// height is changed by old scale over new, then the newest row's position and the view are moved
// by the same ratio.
void TMDIForm::Scale60MenuItemClick(QAction* item) {
  const int s = item->property("Tag").toInt();
  QWidget* c = m_graphMenuControl;
  if (!c || s <= 0)
    return;
  ScreenObject* scroll = GraphScrollOf(ScreenObjects, c->parentWidget());
  if (!scroll)
    return;
  float moved = 0;  // the ratio of the first track that changed
  for (ScreenObject* child : scroll->Children) {
    auto* t = qobject_cast<TGraphicControl2*>(child->DisplayControl);
    if (!t)
      continue;
    // The old scale has to be read before SetTimeScale replaces it. Going from 30 to 60 gives 0.5,
    // so a track 1000 pixels high becomes 500. An old scale of 0 or less counts as 1, which keeps
    // the height from collapsing to nothing.
    const float ratio = static_cast<float>(std::max(1, t->TimeScale())) / static_cast<float>(s);
    if (moved == 0)
      moved = ratio;
    child->scale = static_cast<float>(s);
    t->resize(t->width(), TruncToInt(static_cast<double>(t->height() * ratio)));
    t->SetTimeScale(s);
    t->SetRebuildScale(true);
    t->update();
  }
  // The newest row and the view move with the rows: left at the old scale
  // they point past the shortened tracks, and the box shows nothing.
  if (moved > 0 && moved != 1) {
    bool follows = false;
    for (ScrollGraph& g : ScrollGraphs)
      if (g.GraphScrollId == scroll->id) {
        g.NewestPosition = TruncToInt(static_cast<double>(g.NewestPosition) * moved);
        follows = g.AutoScroll;
      }
    if (auto* box = qobject_cast<QScrollArea*>(scroll->DisplayControl)) {
      // Read before the deferred step: a bar whose range shrinks meanwhile cuts its value, and the
      // ratio would then be applied to the wrong number.
      const int value = TruncToInt(static_cast<double>(box->verticalScrollBar()->value()) * moved);
      // After the box has taken the tracks' new heights.
      QPointer<QScrollArea> guard(box);
      QTimer::singleShot(0, this, [this, guard, value, follows] {
        // The box may be deleted before the event loop gets to this call; the QPointer is null
        // then.
        if (!guard)
          return;
        // A graph that follows its newest row goes back to it; the others keep the same rows in
        // view.
        if (follows)
          GraphAutoScrollTimerTimer();
        else
          guard->verticalScrollBar()->setValue(value);
      });
    }
  }
  item->setChecked(true);
}

// Stores the new scale in the records of the graph scroll, then applies it to the depth tracks and
// lithology columns under the same parent, so that their depths stay level with one another.
void TMDIForm::DepthScale1MenuItemClick(QAction* item) {
  const float scale = DepthScaleOfTag(item->property("Tag").toInt());
  QWidget* c = m_graphMenuControl;
  if (!c || scale <= 0)
    return;
  QWidget* parent = c->parentWidget();
  if (ScreenObject* scroll = GraphScrollOf(ScreenObjects, parent))
    for (ScreenObject* child : scroll->Children)
      child->scale = scale;
  // The scale is depth per pixel, so height changes inversely: each control below is resized by
  // its old scale over the new one. From 1.0 to 2.0 the factor is 0.5, and 800 pixels become 400.
  const float factor = 1.0f / scale;
  const QList<QWidget*> controls =
      parent ? parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)
             : QList<QWidget*>{c};
  for (QWidget* w : controls) {
    // A control without a scale yet keeps its height.
    if (auto* d = qobject_cast<TGraphicControl3*>(w)) {
      // The height must be worked out while the control still holds its old scale, so the resize
      // comes before SetDepthScale.
      if (d->DepthScale() > 0)
        d->resize(d->width(), TruncToInt(d->height() * static_cast<double>(factor * d->DepthScale())));
      d->SetDepthScale(scale);
      d->SetRebuildScale(true);
      d->Paint();
      d->update();
    } else if (auto* l = qobject_cast<TLithologyControl*>(w)) {
      if (l->Scale > 0)
        l->resize(l->width(), TruncToInt(l->height() * static_cast<double>(factor * l->Scale)));
      l->Scale = scale;
      l->ScaleChanged = true;
      l->Paint();
      l->update();
    }
  }
  item->setChecked(true);
}

// The items' Tags are the zoom times 100, so 300 means zoom 3. Only the pressed track is zoomed,
// but the timer is shared: any zoom other than 1 stops automatic scrolling for the graphs, tables
// and message grids of the whole window, and choosing zoom 1 starts it again.
void TMDIForm::GraphZoom1Click(QAction* item) {
  const int tag = item->property("Tag").toInt();
  const int z = tag / 100;
  if (tag == 100)
    GraphAutoScrollTimer->start();
  else
    GraphAutoScrollTimer->stop();
  item->setChecked(true);
  QWidget* c = m_graphMenuControl;
  auto* t = qobject_cast<TGraphicControl2*>(c);
  auto* d = qobject_cast<TGraphicControl3*>(c);
  if ((!t && !d) || z < 1)
    return;
  if (QScrollArea* s = ScrollAreaAbove(c))
    s->verticalScrollBar()->setValue(10);
  if (t) {
    t->SetXZoom(z);
    t->SetZoom(static_cast<float>(z));
  } else {
    d->SetXZoom(static_cast<float>(z));
    d->SetZoom(static_cast<float>(z));
  }
  for (const auto& r : ScreenObjects) {
    if (r->DisplayControl != c)
      continue;
    // Sizes change relative to the zoom stored in the record, which is why it is replaced only
    // after this. From zoom 2 to 4 the ratio is 2, and a width of 150 becomes 300. A stored zoom
    // of 0 counts as 1, which avoids a division by zero; the 0.5 added below rounds to the nearest
    // pixel.
    const float ratio = static_cast<float>(z) / static_cast<float>(r->Zoom > 0 ? r->Zoom : 1);
    c->resize(TruncToInt(c->width() * static_cast<double>(ratio) + 0.5),
              TruncToInt(c->height() * static_cast<double>(ratio) + 0.5));
    r->Zoom = z;
    if (r->HeaderControl) {
      // The header takes the track's new width so that the two still line up; its height does not
      // zoom.
      r->HeaderControl->resize(c->width(), r->HeaderControl->height());
      r->HeaderControl->update();
      r->HeaderControl->raise();
    }
    break;
  }
  if (t) {
    t->SetRebuildScale(true);
    t->Paint();
    t->update();
  } else {
    d->SetRebuildScale(true);
    d->update();
  }
  c->raise();
}

// ---- the value and table menus' view commands ------------------------------

void TMDIForm::prec_0Click(QAction* item) {
  // Tags 0 to 4 are the precision itself. Tag 5 only switches its use off and leaves the stored
  // number as it was.
  item->setChecked(true);
  if (!MenuTarget)
    return;
  const int tag = item->property("Tag").toInt();
  if (tag >= 0 && tag <= 4) {
    MenuTarget->Precision = tag;
    MenuTarget->ApplyPrecision = true;
  } else if (tag == 5) {
    MenuTarget->ApplyPrecision = false;
  }
}

void TMDIForm::DTableOnAutoScrollMenuItemClick(QAction* item) {
  item->setChecked(true);
  QWidget* c = m_tableMenuControl;
  if (!c)
    return;
  // A message grid is a table widget inside the control that bears the record's name, so the
  // parent's name is used for it; a data table bears the name itself.
  const QString name = qobject_cast<QTableWidget*>(c) && c->parentWidget()
                           ? c->parentWidget()->objectName()
                           : c->objectName();
  const int tag = item->property("Tag").toInt();
  for (const auto& r : ScreenObjects)
    if (r->Name == name) {
      // Only the flag changes here. The scrolling itself follows with the next tick of the timer,
      // if that is running.
      if (tag == 5)
        r->AutoScroll = true;
      else if (tag == 6)
        r->AutoScroll = false;
      break;
    }
}
