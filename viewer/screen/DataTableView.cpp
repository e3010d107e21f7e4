#include "viewer/screen/DataTableView.h"

#include <QEvent>

#include <algorithm>

TDataTableView::TDataTableView(QWidget* parent) : QTreeWidget(parent) {
  const QAbstractItemModel* m = model();
  connect(m, &QAbstractItemModel::rowsInserted, this,
          [this](const QModelIndex& under, int first, int last) {
            if (!under.isValid() && last + 1 == model()->rowCount()) {
              if (m_appendedFrom < 0 || first < m_appendedFrom)
                m_appendedFrom = first;
            } else {
              m_otherChange = true;
            }
          });
  const auto other = [this] { m_otherChange = true; };
  connect(m, &QAbstractItemModel::rowsRemoved, this, other);
  connect(m, &QAbstractItemModel::rowsMoved, this, other);
  connect(m, &QAbstractItemModel::columnsInserted, this, other);
  connect(m, &QAbstractItemModel::columnsRemoved, this, other);
  connect(m, &QAbstractItemModel::columnsMoved, this, other);
  connect(m, &QAbstractItemModel::modelReset, this, other);
  connect(m, &QAbstractItemModel::layoutChanged, this, other);
}

// The list's items go after this part of it: their removal is no change to
// note.
TDataTableView::~TDataTableView() { model()->disconnect(this); }

void TDataTableView::changeEvent(QEvent* event) {
  m_otherChange = true;
  QTreeWidget::changeEvent(event);
}

void TDataTableView::doItemsLayout() {
  const int from = m_appendedFrom;
  const bool appendedOnly = from >= 0 && !m_otherChange;
  m_appendedFrom = -1;
  m_otherChange = false;
  QWidget* view = viewport();
  if (!appendedOnly || !view->updatesEnabled()) {
    QTreeWidget::doItemsLayout();
    return;
  }
  // The layout's repaint of the whole view is held back for the moment of
  // the call; the rows above the first one added are where they were.
  view->setAttribute(Qt::WA_UpdatesDisabled, true);
  QTreeWidget::doItemsLayout();
  view->setAttribute(Qt::WA_UpdatesDisabled, false);
  const QRect first = visualRect(model()->index(from, 0));
  if (!first.isValid()) {
    view->update();
    return;
  }
  const int top = std::max(first.top(), 0);
  if (top < view->height())
    view->update(QRect(0, top, view->width(), view->height() - top));
}
