// Selecting designer controls: the grips around the single selection, the
// markers of a multiple one, the presses on controls, the rubber band, the
// Escape key, and the Edit menu's Delete, Align and Space Equally.
#include "common/ErrorLog.h"
#include "controls/CurveHeader.h"
#include "controls/DepthTrack.h"
#include "controls/Lithology.h"
#include "controls/TimeTrack.h"
#include "controls/instruments/AnalogGauge.h"
#include "editor/Clipboard.h"
#include "editor/ScreenFileReader.h"
#include "editor/controls/DesignerBuild.h"
#include "editor/controls/DesignerWidgets.h"
#include "platform/BusyCursor.h"
#include "editor/windows/MainScreen.h"
#include "editor/windows/WorkSpace.h"
#include "platform/Paths.h"
#include "platform/Prompter.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

using editor::ScreenObject;

namespace {

// Turns presses, drags and keys on the design surface into a selection, and lets the Edit commands
// act on it. A single choice is CurrentControlPtr with eight grips around it; a multiple one is
// SelectedControlList with small markers at the corners. Presses on controls go through
// HandleControlMouse, which starts sizing or moving, while presses on the bare surface draw a
// rubber band that ends in SelectInRect. RecordOf links a widget to its model record, and commands
// that move widgets write the new place into that record and set Modified.
QImage LoadIcon(const char* name, QSize fallbackSize, QColor fallback) {
  const QImage picture = designer::IconPicture(QString::fromLatin1(name));
  // A 32 by 32 picture counts only if the named file exists in the Icons folder; otherwise a plain
  // block of the fallback size and colour is drawn. A picture of another size is taken as it is.
  if (picture.size() != QSize(32, 32) || QFile::exists(platform::JoinPath(
                                              platform::ProgramFolder(), QStringLiteral("Icons/") + QLatin1String(name))))
    return picture;
  QImage drawn(fallbackSize, QImage::Format_RGB32);
  drawn.fill(fallback);
  return drawn;
}

// The control a press on w acts on: a grid's viewport is its grid, a
// comment box's message grid is its comment box.
QWidget* PressedControl(QObject* watched) {
  // An object that is no widget gives null here, which HandleControlMouse turns away. Scroll areas
  // receive their presses on the viewport, which has no record, hence the step up to the area.
  auto* w = qobject_cast<QWidget*>(watched);
  if (w && w->parentWidget())
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w->parentWidget()); area && area->viewport() == w)
      w = area;
  return w;
}

// These controls are selected by a press but never dragged: HandleControlMouse sends them to
// TrackMouseDown and leaves m_dragControl unset.
bool IsTrack(const QWidget* w) {
  return qobject_cast<const TGraphicControl2*>(w) || qobject_cast<const TGraphicControl3*>(w) ||
         qobject_cast<const TLithologyControl*>(w);
}

} // namespace

// Numbers run 1 to 3 along the top, 4 and 5 at the left and right middle, 6 to 8 along the bottom.
// SizeByGrip depends on this order: it gets 2000 plus the number, so 2001 moves the top and left
// edges.
TGrip::TGrip(int number, QWidget* parent) : QWidget(parent), Number(number) {
  static const Qt::CursorShape kCursors[8] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor,
                                              Qt::SizeHorCursor,   Qt::SizeHorCursor, Qt::SizeBDiagCursor,
                                              Qt::SizeVerCursor,   Qt::SizeFDiagCursor};
  // The clamp keeps the table index within 0 to 7 whatever number is passed.
  setCursor(kCursors[std::clamp(number, 1, 8) - 1]);
  setObjectName(QStringLiteral("clip") + QString::number(number));
  designer::SetTag(this, 2000 + number);
  resize(7, 9);
  // An explicit hide keeps the grip from appearing together with its parent; ShowGrips brings it
  // out.
  hide();
}

void TGrip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(rect(), Picture);
}

TSelectionMarker::TSelectionMarker(QWidget* parent) : QWidget(parent) {}

void TSelectionMarker::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(rect(), Picture);
}

// Creates the grips once; later code only moves, reparents and hides them. The form filters their
// events, so a press on a grip can reach HandleControlMouse.
void TWorkSpace_Frm::CreateGrips() {
  const QImage picture = LoadIcon("clip.bmp", QSize(7, 9), Qt::black);
  for (int n = 1; n <= 8; ++n) {
    auto* g = new TGrip(n, this);
    g->Picture = picture;
    g->installEventFilter(this);
    Grips.push_back(g);
  }
}

// Null and the surface itself are ignored, which leaves the grips as they were; a caller that
// wants them gone calls HideGrips.
void TWorkSpace_Frm::ShowGrips(QWidget* control) {
  if (!control || control == this)
    return;
  const QRect r = control->geometry();
  const int L = r.x(), T = r.y(), W = r.width(), H = r.height();
  // Positions are in the coordinates of the control's parent, indexed by grip number less one. A
  // control at (101, 51) sized 80 by 40 gets grip 1 at (98, 46) and grip 8 at (179, 90).
  const QPoint at[8] = {{L - 3, T - 5},         {L + W / 2 - 3, T - 6}, {L + W - 3, T - 5},
                        {L - 4, T + H / 2 - 2}, {L + W - 1, T + H / 2 - 2},
                        {L - 2, T + H - 1},     {L + W / 2 - 2, T + H - 1}, {L + W - 2, T + H - 1}};
  // A round gauge keeps its width equal to its height: no side grips.
  const bool round = qobject_cast<instruments::TAnalogGauge*>(control) != nullptr;
  for (TGrip* g : Grips) {
    if (round && (g->Number == 4 || g->Number == 5)) {
      // Hidden rather than left where an earlier selection put them.
      g->hide();
      continue;
    }
    // The grips must be siblings of the control for these coordinates to hold. A change of parent
    // hides a widget, so move and show have to follow it. The new parent also owns the grip and
    // would take it along if it were deleted.
    g->setParent(control->parentWidget());
    g->move(at[g->Number - 1]);
    g->show();
    g->raise();
  }
}

// With restore the grips also return to the form as their parent, so they no longer depend on the
// life of a frame or scroll box they were shown in.
void TWorkSpace_Frm::HideGrips(bool restore) {
  for (TGrip* g : Grips) {
    if (restore && g->parentWidget() != this)
      g->setParent(this);
    g->hide();
  }
}

// With all false only the markers go and the chosen controls stay, as a drag or an alignment needs
// while it moves them. The grips are not touched in either case.
void TWorkSpace_Frm::ClearSelection(bool all) {
  while (!SelectionMarkers.empty()) {
    delete SelectionMarkers.back();
    SelectionMarkers.pop_back();
  }
  if (all) {
    SelectedControlList.clear();
    CurrentControlPtr = nullptr;
  }
}

// Only adds markers, four for each visible control; ClearSelection removes the earlier ones.
void TWorkSpace_Frm::ShowSelectionMarkers() {
  const QImage picture = LoadIcon("square-icon.png", QSize(6, 6), QColor(0, 0, 128));
  for (QWidget* c : SelectedControls()) {
    if (!c->isVisible())
      continue;
    // Markers are children of the form, so the control's corner is mapped to the form whatever its
    // own parent is.
    const QRect r(c->mapTo(this, QPoint(0, 0)), c->size());
    const QPoint at[4] = {{r.x() - 5, r.y() - 5},
                          {r.x() + r.width(), r.y() - 5},
                          {r.x() - 5, r.y() + r.height() + 5},
                          {r.x() + r.width(), r.y() + r.height() + 5}};
    for (const QPoint& p : at) {
      auto* m = new TSelectionMarker(this);
      m->Picture = picture;
      m->setGeometry(QRect(p, picture.size()));
      m->show();
      m->raise();
      SelectionMarkers.push_back(m);
    }
  }
}

// Looks only at direct children of the surface, so controls inside a frame are not caught. Hits
// are added to SelectedControlList without emptying it first; mousePressEvent has done that. One
// hit becomes the current control with grips, several get markers.
void TWorkSpace_Frm::SelectInRect(int left, int top, int right, int bottom) {
  // A QRect built from two points includes both: from 10 to 30 the width is 21. A click without
  // movement therefore has width 1, which the test below rejects.
  const QRect band(QPoint(left, top), QPoint(right, bottom));
  for (QObject* o : children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || w->isWindow() || qobject_cast<TGrip*>(w) || qobject_cast<TSelectionMarker*>(w) ||
        w == BackGround_Img)
      continue;
    // The header panel of a graph is passed over even when the band touches it.
    if (qobject_cast<TPanel*>(w) &&
        w->objectName() == QStringLiteral("graph_Header") + QString::number(designer::Tag(w)))
      continue;
    if (!RecordOf(w))
      continue;
    // Half-open rectangles: a band without width meets nothing.
    if (band.width() > 1 && band.height() > 1 && w->geometry().intersects(band.adjusted(0, 0, -1, -1)))
      SelectedControlList.emplace_back(w);
  }
  const auto selected = SelectedControls();
  if (selected.size() > 1) {
    ShowSelectionMarkers();
  } else if (selected.size() == 1) {
    CurrentControlPtr = selected[0];
    ShowGrips(selected[0]);
    if (ScreenObject* rec = RecordOf(selected[0]))
      m_main.ShowObjectProperties(rec);
  }
}

// Name and widget must both match, so a record with the same name but another control is not
// returned. The result is null for a null or unrecorded control; otherwise the model still owns
// it, so don't delete it.
ScreenObject* TWorkSpace_Frm::RecordOf(const QWidget* control) const {
  if (!control)
    return nullptr;
  const std::string name = control->objectName().toStdString();
  for (const auto& r : m_main.Model.ScreenObjects)
    if (r->Name == name && r->DesignerControl == control)
      return r.get();
  return nullptr;
}

void TWorkSpace_Frm::ControlMouseDown(QWidget* sender, Qt::MouseButton button) {
  // A comment box is pressed through its message grid.
  QWidget* moved = sender;
  if (qobject_cast<TNextGrid*>(sender) && sender->objectName().startsWith(QLatin1String("DataMsg")) &&
      sender->parentWidget())
    moved = sender->parentWidget();
  // Two or more chosen controls count as a multiple selection, the same limit ControlEndDrag uses.
  // The inspector page then stays as it is.
  const bool single = SelectedControls().size() < 2;
  if (button == Qt::LeftButton) {
    if (single)
      if (ScreenObject* rec = RecordOf(moved))
        m_main.ShowObjectProperties(rec);
    // With a selection present the current control is left alone, so that a drag starting on one
    // member can move them all.
    if (SelectedControls().empty())
      CurrentControlPtr = moved;
    // The grips come back around the current control when the press ends.
    HideGrips(false);
    ShowGrips(CurrentControlPtr);
  } else if (button == Qt::RightButton) {
    if (single) {
      CurrentControlPtr = moved;
      ShowGrips(moved);
      if (ScreenObject* rec = RecordOf(moved))
        m_main.ShowObjectProperties(rec);
    } else {
      // Aligning needs several controls, so it is offered only here.
      AlignMenuItem->setEnabled(true);
    }
    CopyMenuItem->setEnabled(true);
    CutMenuItem->setEnabled(true);
    DeleteMenuItem->setEnabled(true);
  }
}

// Takes any mouse button and makes the track current at once, without looking at
// SelectedControlList.
void TWorkSpace_Frm::TrackMouseDown(QWidget* sender) {
  CurrentControlPtr = sender;
  ShowGrips(sender);
  if (ScreenObject* rec = RecordOf(sender))
    m_main.ShowObjectProperties(rec);
  CopyMenuItem->setEnabled(true);
  CutMenuItem->setEnabled(true);
  DeleteMenuItem->setEnabled(true);
}

// Returns true when the event is used up here and false to let it take its normal course. Moves
// and releases are tried first as sizing, then as a drag; a press decides which of the two can
// follow.
bool TWorkSpace_Frm::HandleControlMouse(QObject* watched, QEvent* event) {
  const QEvent::Type t = event->type();
  if (t == QEvent::MouseMove || t == QEvent::MouseButtonRelease) {
    auto* e = static_cast<QMouseEvent*>(event);
    const QPoint global = e->globalPosition().toPoint();
    // The pointer goes from global to parent coordinates because the event may come from a grip,
    // while SizeByGrip works with the control's geometry.
    if (Sizing && CurrentControlPtr && CurrentControlPtr->parentWidget()) {
      if (t == QEvent::MouseMove) {
        const QPoint p = CurrentControlPtr->parentWidget()->mapFromGlobal(global);
        SizeByGrip(SizingGrip, p.x(), p.y());
      } else {
        EndSizing();
      }
      return true;
    }
    if (!m_dragControl)
      return false;
    if (t == QEvent::MouseMove) {
      // Small jitters during a click are swallowed. Once m_dragging is set the distance is no
      // longer tested, so moving back towards the start still moves the control.
      if (!m_dragging && (global - m_pressGlobal).manhattanLength() < QApplication::startDragDistance())
        return true;
      m_dragging = true;
      DragStep(m_dragControl, global);
    } else {
      QWidget* c = m_dragControl;
      // The drag state is cleared before ControlEndDrag runs, so the drag is over by the time the
      // records and the inspector are updated.
      m_dragControl = nullptr;
      m_dragging = false;
      ControlEndDrag(c);
    }
    return true;
  }
  if (t != QEvent::MouseButtonPress)
    return false;
  auto* e = static_cast<QMouseEvent*>(event);
  // Without the focus on the surface, Escape, Delete and the clipboard keys would not arrive in
  // keyPressEvent.
  setFocus(Qt::MouseFocusReason);
  // A left press on a grip starts sizing; a right press never selects it.
  if (auto* grip = qobject_cast<TGrip*>(watched)) {
    if (e->button() == Qt::LeftButton && CurrentControlPtr) {
      SizingGrip = 2000 + grip->Number;
      Sizing = true;
    }
    return true;
  }
  QWidget* control = PressedControl(watched);
  if (!control)
    return false;
  // The message grid of a comment box has no record of its own.
  const bool messageGrid = qobject_cast<TNextGrid*>(control) && control->parentWidget() &&
                           RecordOf(control->parentWidget());
  if (!RecordOf(control) && !messageGrid)
    return false;
  if (IsTrack(control)) {
    TrackMouseDown(control);
    return true;
  }
  ControlMouseDown(control, e->button());
  if (e->button() == Qt::LeftButton) {
    // A move begins once the pointer passes the drag distance; a plain
    // click ends like a move that went nowhere.
    m_dragControl = messageGrid ? control->parentWidget() : control;
    m_pressGlobal = e->globalPosition().toPoint();
    // The offset of the pointer inside the control; DragStep subtracts it, so the control keeps
    // its place under the pointer instead of jumping its corner there.
    m_grab = m_dragControl->mapFromGlobal(m_pressGlobal);
    m_dragging = false;
  }
  return true;
}

// Returns to the state with nothing chosen: the screen's own page, no grips, and the Edit items
// off. It leaves SelectedControlList and CurrentControlPtr alone; on a left press mousePressEvent
// has cleared them.
void TWorkSpace_Frm::FormClick() {
  for (const auto& r : m_main.Model.ScreenObjects)
    if (r->type == editor::otScreen) {
      m_main.ShowObjectProperties(r.get());
      break;
    }
  m_main.txtScreenObjects->setCurrentIndex(0);
  HideGrips(false);
  AlignMenuItem->setEnabled(false);
  CopyMenuItem->setEnabled(false);
  DeleteMenuItem->setEnabled(false);
  CutMenuItem->setEnabled(false);
  // The button is only ever turned off here; Edit_MenuPopup turns it on when a paste has a fitting
  // target.
  if (!editor::ValidControls(m_main.SystemClipboard->Text()))
    m_main.btnPaste->setEnabled(false);
}

void TWorkSpace_Frm::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  m_pressAt = event->position().toPoint();
  if (event->button() != Qt::LeftButton)
    return;
  ClearSelection(true);
  RubberBand = true;
  RubberBandStart = m_pressAt;
  RubberBandRect = QRect(m_pressAt, m_pressAt);
  update();
}

void TWorkSpace_Frm::mouseMoveEvent(QMouseEvent* event) {
  if (!RubberBand)
    return;
  const QPoint p = event->position().toPoint();
  // Minimum and maximum keep the band upright for any drag direction: from (50, 80) to (20, 100)
  // it becomes left 20, top 80, right 50, bottom 100.
  RubberBandRect.setCoords(std::min(RubberBandStart.x(), p.x()), std::min(RubberBandStart.y(), p.y()),
                           std::max(RubberBandStart.x(), p.x()), std::max(RubberBandStart.y(), p.y()));
  update();
}

void TWorkSpace_Frm::mouseReleaseEvent(QMouseEvent* event) {
  // A left press and release on the bare surface is a click, wherever the
  // band went in between: the old choice loses its grips, its page and the
  // items that act on it before the band chooses anew.
  if (event->button() == Qt::LeftButton && (RubberBand || event->position().toPoint() == m_pressAt))
    FormClick();
  SizingGrip = 0;
  Sizing = false;
  if (RubberBand) {
    RubberBand = false;
    // Copied before the member is emptied, since the selection below still needs the corners.
    const QRect band = RubberBandRect;
    RubberBandRect = QRect();
    update();
    SelectInRect(band.left(), band.top(), band.right(), band.bottom());
  }
}

void TWorkSpace_Frm::keyPressEvent(QKeyEvent* event) {
  // The Edit menu's shortcuts work while the surface has the focus: copy
  // and cut take what is chosen, as the toolbar's buttons do; paste only
  // where the menu would offer it.
  if (event->key() == Qt::Key_Escape) {
    EscapeToParent();
  } else if (event->key() == Qt::Key_Delete) {
    DeleteMenuItemClick();
  } else if (event->matches(QKeySequence::Copy)) {
    if (CurrentControlPtr || !SelectedControls().empty())
      m_main.btnCopyClick();
  } else if (event->matches(QKeySequence::Cut)) {
    if (CurrentControlPtr || !SelectedControls().empty())
      m_main.btnCutClick();
  } else if (event->matches(QKeySequence::Paste)) {
    // Brings PasteMenuItem up to date with the clipboard and the current choice; its state could
    // otherwise date from an earlier menu opening.
    Edit_MenuPopup();
    if (PasteMenuItem->isEnabled())
      m_main.btnPasteClick();
  } else {
    QWidget::keyPressEvent(event);
  }
}

// Climbs one level per key press: from a control in a frame to the frame, and from there to the
// screen's page without grips.
void TWorkSpace_Frm::EscapeToParent() {
  QWidget* current = CurrentControlPtr;
  if (!current)
    return;
  if (current->parentWidget() == this) {
    m_main.ShowObjectProperties(m_main.Model.Screen());
    HideGrips(false);
    return;
  }
  QWidget* parent = current->parentWidget();
  CurrentControlPtr = parent;
  if (ScreenObject* rec = RecordOf(parent))
    m_main.ShowObjectProperties(rec);
  ShowGrips(parent);
}

// Asks first, and any answer but Yes leaves everything as it was. The controls are gathered in a
// list of their own before the first is deleted, because deleting changes what is selected.
void TWorkSpace_Frm::DeleteMenuItemClick() {
  if (!CurrentControlPtr && SelectedControls().empty())
    return;
  if (platform::GetPrompter().Message(this, QCoreApplication::applicationName(),
                                      QStringLiteral("Are you Sure You Want to Delete Selected Controls?"),
                                      platform::MsgIcon::Question,
                                      platform::mbYes | platform::mbNo) != platform::mbYes)
    return;
  platform::TBusyCursor busy;
  // The current control and the selection together, each once: a control
  // that is both is not deleted twice.
  std::vector<QPointer<QWidget>> doomed;
  if (CurrentControlPtr)
    doomed.emplace_back(CurrentControlPtr);
  const auto selected = SelectedControls();
  for (auto it = selected.rbegin(); it != selected.rend(); ++it)
    if (std::none_of(doomed.begin(), doomed.end(), [&](const QPointer<QWidget>& p) { return p == *it; }))
      doomed.emplace_back(*it);
  // Deleting a frame also destroys its children, which may be listed too; their QPointer is then
  // null and they are skipped.
  for (const auto& c : doomed)
    if (c)
      DeleteControl(c);
  ClearSelection(true);
  HideGrips(false);
  // Nothing is chosen now: a Copy or Cut would empty the clipboard.
  CopyMenuItem->setEnabled(false);
  CutMenuItem->setEnabled(false);
  DeleteMenuItem->setEnabled(false);
  PasteMenuItem->setEnabled(editor::ValidControls(m_main.SystemClipboard->Text()));
}

// Moves the controls to the outermost edge among them. For Right with right edges at 120 and 200,
// the target is 200, and a control 80 wide goes to x = 120.
void TWorkSpace_Frm::AlignSelection(AlignSide side) {
  const auto selected = SelectedControls();
  if (selected.empty())
    return;
  auto value = [&](QWidget* c) {
    switch (side) {
      case AlignSide::Left: return c->x();
      case AlignSide::Right: return c->x() + c->width();
      case AlignSide::Top: return c->y();
      case AlignSide::Bottom: return c->y() + c->height();
    }
    return 0;
  };
  const bool smallest = side == AlignSide::Left || side == AlignSide::Top;
  int r = value(selected[0]);
  for (QWidget* c : selected)
    r = smallest ? std::min(r, value(c)) : std::max(r, value(c));
  // The markers still stand at the old corners; they are dropped here and drawn anew after the
  // moves, with the selection kept.
  ClearSelection(false);
  for (QWidget* c : selected) {
    ScreenObject* rec = RecordOf(c);
    switch (side) {
      case AlignSide::Left: c->move(r, c->y()); break;
      case AlignSide::Right: c->move(r - c->width(), c->y()); break;
      case AlignSide::Top: c->move(c->x(), r); break;
      case AlignSide::Bottom: c->move(c->x(), r - c->height()); break;
    }
    if (rec) {
      // The record takes the position read back from the widget, so the model and the surface
      // agree.
      rec->left = c->x();
      rec->top = c->y();
    }
  }
  // A change of place is a change of the screen.
  Modified = true;
  ShowSelectionMarkers();
}

// Spreads the top or left corners evenly, not the gaps between controls. Positions 11, 20, 35 and
// 101 give a step of 90 / 3 = 30, so the middle two go to 41 and 71. They are filled in selection
// order, not by position. Fewer than two controls return early, which also keeps the divisor above
// zero.
void TWorkSpace_Frm::SpaceEqually(bool vertically) {
  const auto selected = SelectedControls();
  if (selected.size() < 2)
    return;
  auto pos = [&](QWidget* c) { return vertically ? c->y() : c->x(); };
  int lo = pos(selected[0]), hi = pos(selected[0]);
  for (QWidget* c : selected) {
    lo = std::min(lo, pos(c));
    hi = std::max(hi, pos(c));
  }
  ClearSelection(false);
  const int step = (hi - lo) / static_cast<int>(selected.size() - 1);
  int k = 1;
  for (QWidget* c : selected) {
    // Controls at either end hold their place and use up no step.
    if (pos(c) == hi || pos(c) == lo)
      continue;
    const int v = step * k + lo;
    c->move(vertically ? c->x() : v, vertically ? v : c->y());
    if (ScreenObject* rec = RecordOf(c))
      (vertically ? rec->top : rec->left) = v;
    ++k;
  }
  Modified = true;
  ShowSelectionMarkers();
}

// Allows a paste by what the clipboard holds and where it would go: graphs only into a graph
// scroll, other objects into a frame or, with nothing chosen, onto the surface. A multiple
// selection allows none.
void TWorkSpace_Frm::Edit_MenuPopup() {
  const QString text = m_main.SystemClipboard->Text();
  const bool graphs = editor::ValidGraphControl(text);
  // Graph text is tested first and rules out the object case, so at most one of the two flags is
  // true.
  const bool objects = !graphs && editor::ValidControls(text);
  const auto selected = SelectedControls();
  bool paste = false;
  if (CurrentControlPtr && selected.size() <= 1) {
    const QString tag = QString::number(designer::Tag(CurrentControlPtr));
    if (qobject_cast<TScrollBox*>(CurrentControlPtr) &&
        CurrentControlPtr->objectName() == QStringLiteral("graph_scroll") + tag)
      paste = graphs;
    else if (TMainScreen::GetControlType(CurrentControlPtr) == editor::otFrame)
      paste = objects;
  } else if (!CurrentControlPtr && selected.size() < 2) {
    paste = objects;
  }
  PasteMenuItem->setEnabled(paste);
  m_main.btnPaste->setEnabled(paste);
}
