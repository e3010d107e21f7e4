#include "editor/windows/InspectorFrame.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
const char* const kPages[] = {
    "",
    "FrameObjectProperties",
    "LithologyHeaderObjectProperties",
    "ImgObjectProperties",
    "ValueBoxObjectProperties",
    "TextBoxObjectProperties",
    "LblObjectProperties",
    "AngularGuageObjectProperties",
    "LinearGuageObjectProperties",
    "TankObjectProperties",
    "TimeGraphObjectProperties",
    "DepthGraphObjectProperties",
    "LithologyObjectProperties",
    "ScrlBoxObjectProperties",
    "FormProperties",
    "DataTableObjectProperties",
    "CommentBoxObjectProperties",
};
} // namespace

TInspectorFrame::TInspectorFrame(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Inspector"));
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  m_title = new QLabel(this);
  m_items = new QTreeWidget(this);
  m_items->setColumnCount(2);
  m_items->setHeaderLabels({QStringLiteral("Property"), QStringLiteral("Value")});
  m_items->setRootIsDecorated(false);
  m_items->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  lay->addWidget(m_title);
  lay->addWidget(m_items, 1);
  HideAllPages();
}

QString TInspectorFrame::PageName(int type) {
  if (type < 1 || type > 16)
    return {};
  return QString::fromLatin1(kPages[type]);
}

void TInspectorFrame::HideAllPages() {
  m_visible = 0;
  Refresh();
}

bool TInspectorFrame::ShowPage(int type) {
  if (PageName(type).isEmpty())
    return false;
  m_visible = type;
  Refresh();
  return true;
}

void TInspectorFrame::BeginUpdate() { ++m_updating; }

void TInspectorFrame::EndUpdate() {
  if (m_updating > 0 && --m_updating == 0)
    Refresh();
}

TInspectorFrame::ItemValue* TInspectorFrame::Find(int type, const QString& item) {
  for (auto& v : m_pages[type])
    if (v.name.compare(item, Qt::CaseInsensitive) == 0)
      return &v;
  m_pages[type].push_back({item, {}, {}});
  return &m_pages[type].back();
}

const TInspectorFrame::ItemValue* TInspectorFrame::Find(int type, const QString& item) const {
  const auto it = m_pages.find(type);
  if (it == m_pages.end())
    return nullptr;
  for (const auto& v : it->second)
    if (v.name.compare(item, Qt::CaseInsensitive) == 0)
      return &v;
  return nullptr;
}

void TInspectorFrame::SetItem(int type, const QString& item, const QString& value) {
  Find(type, item)->value = value;
  if (type == m_visible)
    Refresh();
}

QString TInspectorFrame::Item(int type, const QString& item) const {
  const ItemValue* v = Find(type, item);
  return v ? v->value : QString();
}

void TInspectorFrame::SetItemLines(int type, const QString& item, const QStringList& lines) {
  Find(type, item)->lines = lines;
}

QStringList TInspectorFrame::ItemLines(int type, const QString& item) const {
  const ItemValue* v = Find(type, item);
  return v ? v->lines : QStringList();
}

void TInspectorFrame::FillPage(editor::ScreenObject& rec) {
  const int t = rec.type;
  SetItem(t, QStringLiteral("Id"), QString::number(rec.id));
  SetItem(t, QStringLiteral("ObjectType"), QString::fromLatin1(editor::ObjectTypeText(t)));
  SetItem(t, QStringLiteral("ObjectName"), QString::fromStdString(rec.Name));
  SetItem(t, QStringLiteral("Top"), QString::number(rec.top));
  SetItem(t, QStringLiteral("Left"), QString::number(rec.left));
  SetItem(t, QStringLiteral("Width"), QString::number(rec.width));
  SetItem(t, QStringLiteral("Height"), QString::number(rec.height));
}

void TInspectorFrame::ApplyToControls(editor::ScreenObject&) {}

void TInspectorFrame::Refresh() {
  if (m_updating)
    return;
  m_title->setText(PageName(m_visible));
  m_items->clear();
  const auto it = m_pages.find(m_visible);
  if (m_visible == 0 || it == m_pages.end())
    return;
  for (const auto& v : it->second)
    if (v.lines.isEmpty() || !v.value.isEmpty())
      new QTreeWidgetItem(m_items, {v.name, v.value});
}
