// Palette objects dropped on the design surface, a frame or a graph scroll.
#include "common/ErrorLog.h"
#include "editor/controls/DesignerWidgets.h"
#include "editor/controls/NewObjects.h"
#include "editor/windows/MainScreen.h"
#include "editor/windows/WorkSpace.h"

#include <QAbstractScrollArea>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <algorithm>

using editor::ScreenObject;

namespace {

// The palette caption a drag carries, or empty text.
QString PaletteCaption(const QMimeData* data) {
  // Text that is no palette caption gives the same empty result as no text, so dragging ordinary
  // text over the surface is ignored.
  if (!data || !data->hasText())
    return {};
  const QString text = data->text();
  return designer::PaletteType(text) ? text : QString();
}

// The designer control a watched widget stands for (a grid's viewport is
// its grid).
QWidget* ControlOf(QObject* watched) {
  // The result is null when the watched object is no widget, and HandlePaletteDrop returns on a
  // null target.
  auto* w = qobject_cast<QWidget*>(watched);
  if (w && w->parentWidget())
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w->parentWidget()); area && area->viewport() == w)
      return area;
  return w;
}

} // namespace

void TWorkSpace_Frm::dragEnterEvent(QDragEnterEvent* event) {
  if (!PaletteCaption(event->mimeData()).isEmpty())
    event->acceptProposedAction();
}

void TWorkSpace_Frm::dragMoveEvent(QDragMoveEvent* event) {
  if (!PaletteCaption(event->mimeData()).isEmpty())
    event->acceptProposedAction();
}

void TWorkSpace_Frm::dropEvent(QDropEvent* event) {
  const QString caption = PaletteCaption(event->mimeData());
  if (caption.isEmpty())
    return;
  event->acceptProposedAction();
  // Events that reach the form itself have the surface as target, with the position already in its
  // coordinates.
  HandlePaletteDrop(this, event->position().toPoint(), caption);
}

bool TWorkSpace_Frm::eventFilter(QObject* watched, QEvent* event) {
  // Mouse handling comes first, and an event it consumes is not looked at as a drag or drop.
  if (HandleControlMouse(watched, event))
    return true;
  switch (event->type()) {
    case QEvent::DragEnter:
    // QDragEnterEvent derives from QDragMoveEvent in Qt, so one cast serves both cases.
    case QEvent::DragMove: {
      // Every designer control takes palette drags, so that a drop on one
      // that is no container is not passed on to the control behind it.
      auto* e = static_cast<QDragMoveEvent*>(event);
      if (!PaletteCaption(e->mimeData()).isEmpty()) {
        e->acceptProposedAction();
        return true;
      }
      break;
    }
    case QEvent::Drop: {
      auto* e = static_cast<QDropEvent*>(event);
      const QString caption = PaletteCaption(e->mimeData());
      if (caption.isEmpty())
        break;
      e->acceptProposedAction();
      QWidget* w = qobject_cast<QWidget*>(watched);
      QWidget* target = ControlOf(watched);
      // The event's position is relative to the watched widget. For a grid that is the viewport,
      // so mapTo converts it to the grid's own coordinates; for other controls both are the same
      // widget.
      HandlePaletteDrop(target, w->mapTo(target, e->position().toPoint()), caption);
      return true;
    }
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

// Decides by the target whether a drop is allowed: plotting types go into graph scrolls, the
// others onto the surface or into a frame. Combinations that do not fit are dropped silently.
void TWorkSpace_Frm::HandlePaletteDrop(QWidget* target, QPoint pos, const QString& caption) {
  const int type = designer::PaletteType(caption);
  if (!type || !target)
    return;
  const bool plotting = designer::IsPlottingType(type);
  const int x = RoundUpDown_Ten(pos.x()) + 1, y = RoundUpDown_Ten(pos.y()) + 1;
  // Container 0 stands for the screen itself.
  if (target == this || target == BackGround_Img) {
    if (!plotting)
      DropPaletteObject(x, y, caption, 0);
    return;
  }
  switch (TMainScreen::GetControlType(target)) {
    case editor::otFrame:
      // A frame is not accepted inside another frame.
      if (!plotting && type != editor::otFrame)
        DropPaletteObject(x, y, caption, designer::Tag(target));
      break;
    case editor::otGraphScroll:
      if (plotting)
        DropPaletteObject(x, y, caption, designer::Tag(target));
      break;
    case editor::otTimeGraph:
    case editor::otDepthGraph:
    case editor::otLithology:
      // A drop on a graph already in a scroll box adds a neighbour to it. DropPaletteObject
      // compares the tag with graph scroll ids, so a plotting control's tag has to be the number
      // of its scroll.
      if (plotting && qobject_cast<TScrollBox*>(target->parentWidget()))
        DropPaletteObject(x, y, caption, designer::Tag(target));
      break;
    default:
      break;
  }
}

// Both tag and name must fit, for instance tag 7 and "Title7", because other labels may carry the
// same tag. Without such a label the height counts as 0.
int TWorkSpace_Frm::TitleHeight(int objectNumber) const {
  for (TLabel* l : findChildren<TLabel*>())
    if (designer::Tag(l) == objectNumber && l->objectName() == QStringLiteral("Title") + QString::number(objectNumber))
      return l->height();
  return 0;
}

void TWorkSpace_Frm::DropPaletteObject(int x, int y, const QString& caption, int container) {
  const int type = designer::PaletteType(caption);
  editor::EditorModel& model = m_main.Model;
  ScreenObject* screen = model.Screen();
  if (!type || !screen)
    return;
  // The container's record: the frame or graph scroll of that number.
  ScreenObject* into = screen;
  // A frame is placed on the screen whatever container was given, so the search is skipped for it.
  if (container != 0 && type != editor::otFrame) {
    const int want = designer::IsPlottingType(type) ? editor::otGraphScroll : editor::otFrame;
    into = nullptr;
    for (const auto& r : model.ScreenObjects)
      if (r->type == want && r->id == container && r->DesignerControl) {
        into = r.get();
        break;
      }
    if (!into)
      return;
  }
  // A plotting type with container 0 ends here, since its container is still the screen.
  if (designer::IsPlottingType(type) && into->type != editor::otGraphScroll)
    return;
  // From here on the drop goes ahead; the returns above leave the screen unmodified.
  Modified = true;
  const int n = NextObjectNumber;
  auto made = designer::NewObjectRecord(type, n, QPoint(x, y));
  // The plain pointer stays valid after the move below, because only ownership passes to the model
  // and the record stays where it is.
  ScreenObject* rec = made.get();
  if (type == editor::otGraphScroll) {
    // The graph scroll starts at 100 or lower down. In a frame with a title 20 high, a drop at y
    // 41 gives a HeaderTop of 24 and a top of 20 + 100 + 4 = 124.
    const int top = std::max(y, 100);
    if (into != screen) {
      const int title = TitleHeight(into->id);
      rec->HeaderTop = title + 4;
      rec->top = title + top + 4;
    } else {
      rec->HeaderTop = 0;
      rec->top = top;
    }
  }
  model.ScreenObjects.push_back(std::move(made));
  // The model's list owns the record; the container only refers to it.
  into->Children.push_back(rec);
  if (designer::IsPlottingType(type))
    HideGrips(true);
  designer::BuildObject(*this, *rec, into->DesignerControl, false, false);
  // The scroll is laid out after BuildObject, when the new control exists and can be given its
  // place.
  if (designer::IsPlottingType(type))
    designer::LayoutGraphScroll(*into);
  ++NextObjectNumber;
}
