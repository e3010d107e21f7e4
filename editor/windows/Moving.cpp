// Moving designer controls with the mouse and sizing them with the grips.
#include "controls/CurveHeader.h"
#include "controls/DepthTrack.h"
#include "controls/Lithology.h"
#include "controls/TimeTrack.h"
#include "controls/instruments/AnalogGauge.h"
#include "editor/controls/DesignerBuild.h"
#include "editor/controls/DesignerWidgets.h"
#include "editor/controls/NewObjects.h"
#include "editor/controls/Preview.h"
#include "editor/windows/MainScreen.h"
#include "editor/windows/WorkSpace.h"

#include <QHeaderView>
#include <algorithm>

using editor::ScreenObject;

namespace {

// Smallest extent a grip leaves a control: it stays visible and can be
// grabbed again; a record never holds a size of 0 or less.
constexpr int kMinExtent = 5;

bool IsGraphScroll(const QWidget* w) {
  return qobject_cast<const TScrollBox*>(w) &&
         w->objectName() == QStringLiteral("graph_scroll") + QString::number(designer::Tag(w));
}

// The last grid position (10 k + 1) inside an extent.
int LastGridPosition(int extent) { return std::max(1, (extent - 2) / 10 * 10 + 1); }

bool NeverMoved(const QWidget* w) {
  return qobject_cast<const TGraphicControl2*>(w) || qobject_cast<const TGraphicControl3*>(w) ||
         qobject_cast<const TLithologyControl*>(w) || qobject_cast<const TGraphicControl1*>(w);
}

} // namespace

void TWorkSpace_Frm::DragStep(QWidget* c, QPoint global) {
  QWidget* parent = c ? c->parentWidget() : nullptr;
  if (!parent || NeverMoved(c))
    return;
  // The control follows the pointer only while the pointer is over the
  // surface, as drag-over events come only from there.
  if (!rect().contains(mapFromGlobal(global)))
    return;
  Modified = true;
  const QPoint p = parent->mapFromGlobal(global);
  DragStartLeft = c->x();
  DragStartTop = c->y();
  c->raise();
  const int gx = m_grab.x(), gy = m_grab.y();
  int left = RoundUpDown_Ten(p.x() - gx) + 1;
  int top = RoundUpDown_Ten(p.y() - gy) + 1;
  if (parent == this) {
    // On the surface the top-left corner stays on it, on the grid: an
    // object beyond the edge could be found only through the object list.
    left = std::min(left, LastGridPosition(width()));
    top = std::min(top, LastGridPosition(height()));
  }
  if (IsGraphScroll(c)) {
    top = std::max(top, 100);
  } else if (parent != this) {
    // Inside a frame: the child stays within it and below its title.
    left = std::clamp(left, 1, std::max(1, parent->width() - c->width()));
    const int title = TitleHeight(designer::Tag(parent)) + 7;
    top = std::clamp(top, title, std::max(title, parent->height() - 5 - c->height()));
  }
  QPoint step(left - DragStartLeft, top - DragStartTop);
  // The rest of a selection moves by the same step, and no member's corner
  // leaves the surface either.
  const int lastLeft = LastGridPosition(width()), lastTop = LastGridPosition(height());
  for (QWidget* m : SelectedControls())
    if (m != c && m->parentWidget() == this) {
      step.setX(std::clamp(step.x(), std::min(0, 1 - m->x()), std::max(0, lastLeft - m->x())));
      step.setY(std::clamp(step.y(), std::min(0, 1 - m->y()), std::max(0, lastTop - m->y())));
    }
  c->move(DragStartLeft + step.x(), DragStartTop + step.y());
  ControlResize(c);
  if (!SelectedControlList.empty()) {
    ClearSelection(false);
    for (QWidget* m : SelectedControls())
      if (m != c) {
        m->move(m->pos() + step);
        ControlResize(m);
      }
  }
}

void TWorkSpace_Frm::ControlEndDrag(QWidget* c) {
  Modified = true;
  const auto selected = SelectedControls();
  auto write = [this](QWidget* w) {
    if (ScreenObject* rec = RecordOf(w)) {
      rec->left = w->x();
      rec->top = w->y();
    }
  };
  if (!CurrentControlPtr || selected.size() >= 2) {
    if (selected.size() >= 2) {
      for (QWidget* m : selected)
        write(m);
      ShowSelectionMarkers();
    }
    return;
  }
  write(c);
  if (ScreenObject* rec = RecordOf(c))
    m_main.ShowObjectProperties(rec);
  ShowGrips(CurrentControlPtr);
}

void TWorkSpace_Frm::SizeByGrip(int grip, int x, int y) {
  QWidget* c = CurrentControlPtr;
  if (!c)
    return;
  const QRect r = c->geometry();
  int left = r.x(), top = r.y(), width = r.width(), height = r.height();
  const int right = r.x() + r.width(), bottom = r.y() + r.height();
  const bool moveTop = grip == 2001 || grip == 2002 || grip == 2003;
  const bool moveBottom = grip == 2006 || grip == 2007 || grip == 2008;
  const bool moveLeft = grip == 2001 || grip == 2004 || grip == 2006;
  const bool moveRight = grip == 2003 || grip == 2005 || grip == 2008;
  if (moveTop) {
    top = std::min(y, bottom - kMinExtent);
    height = bottom - top;
  }
  if (moveBottom)
    height = std::max(y - r.y(), kMinExtent);
  if (moveLeft) {
    left = std::min(x, right - kMinExtent);
    width = right - left;
  }
  if (moveRight)
    width = std::max(x - r.x(), kMinExtent);
  if (qobject_cast<instruments::TAnalogGauge*>(c))
    width = height;  // a round gauge stays square
  c->setGeometry(left, top, width, height);
  ControlResize(c);
}

void TWorkSpace_Frm::EndSizing() {
  QWidget* c = CurrentControlPtr;
  SizingGrip = 0;
  Sizing = false;
  if (!c)
    return;
  // A part of a scrolled graph scroll snaps, and keeps, its place in the
  // scroll's contents.
  designer::MoveToContentTop(c, RoundUpDown_Ten(c->x()) + 1, RoundUpDown_Ten(designer::ContentTop(c)) + 1);
  ControlResize(c);
  if (ScreenObject* rec = RecordOf(c)) {
    rec->left = c->x();
    rec->top = designer::ContentTop(c);
    rec->width = c->width();
    rec->height = c->height();
    designer::RedrawTrack(*rec);
    m_main.ShowObjectProperties(rec);
  }
  // A new size is a change of the screen.
  Modified = true;
  ShowGrips(c);
}

void TWorkSpace_Frm::ControlResize(QWidget* c) {
  ScreenObject* rec = RecordOf(c);
  if (!rec)
    return;
  switch (rec->type) {
    case editor::otTimeGraph:
    case editor::otDepthGraph:
    case editor::otLithology:
    case editor::otGraphScroll:
      // Placed as a fresh open of the saved file places them.
      designer::FollowPartners(*rec);
      break;
    case editor::otCommentBox:
      if (TNextGrid* grid = designer::CommentBoxGrid(c))
        if (const int time = grid->ColumnNamed(QStringLiteral("TimeCol")),
            message = grid->ColumnNamed(QStringLiteral("MsgCol"));
            time >= 0 && message >= 0)
          grid->setColumnWidth(message, std::max(0, grid->width() - grid->columnWidth(time) - 3));
      break;
    default:
      break;
  }
}
