/*
 * Builds a two-column tree for each page definition and moves text values between those trees, the
 * records they show and the owner's callbacks. An edit runs from the delegate's editor through
 * EditorCommit, a check box click through RowChanged, a set from code through SetItem; all three
 * store the value first and then call Notify, which restores the old one if OnChange throws.
 * FillPage writes through SetValueQuiet alone, so it reaches no callback. A row number is the
 * index into the definition's items and into the page's rows and lines, which must stay parallel.
 * While m_quiet is above zero, change signals from the trees are ignored.
 */
#include "editor/windows/InspectorFrame.h"

#include "common/ErrorLog.h"
#include "platform/Color.h"
#include "platform/Prompter.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <exception>

using inspector::Flag;
using inspector::ItemDef;
using inspector::Kind;
using inspector::PageDef;

namespace {

constexpr int kRowHeight = 18;
constexpr int kCaptionWidth = 120;
constexpr int kRowRole = Qt::UserRole + 1;   // row number in the page
// Kept apart from the display text because that may carry a unit suffix; editors and comparisons
// must work on the bare value.
constexpr int kValueRole = Qt::UserRole + 2; // the value text

// A line edit with a "..." button beside it (colours and picture paths).
class TButtonEdit : public QWidget {
public:
  // choose gets the current text and returns the new one; an empty result means nothing was chosen
  // and leaves the text alone.
  TButtonEdit(QWidget* parent, std::function<QString(QWidget*, const QString&)> choose)
      : QWidget(parent), m_choose(std::move(choose)) {
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    Edit = new QLineEdit(this);
    Edit->setFrame(false);
    auto* b = new QToolButton(this);
    b->setText(QStringLiteral("..."));
    b->setFixedWidth(20);
    lay->addWidget(Edit, 1);
    lay->addWidget(b);
    // The view gives focus to the editor widget as a whole; the proxy passes it to the line edit,
    // so typing works as soon as the editor opens.
    setFocusProxy(Edit);
    connect(b, &QToolButton::clicked, this, [this] {
      const QString chosen = m_choose(this, Edit->text());
      if (chosen.isEmpty())
        return;
      Edit->setText(chosen);
      // Runs after the text is set, because the handler commits whatever the line edit holds at
      // that moment.
      if (OnChosen)
        OnChosen();
    });
  }
  QLineEdit* Edit;
  std::function<void()> OnChosen;

private:
  std::function<QString(QWidget*, const QString&)> m_choose;
};

// Text that WebToColor rejects by throwing gives an empty framed square instead of an error, so a
// half-written colour can still be shown in its row.
QIcon Swatch(const QString& web) {
  QPixmap pm(12, 12);
  try {
    pm.fill(platform::TColorToQColor(inspector::WebToColor(web)));
  } catch (const std::exception&) {
    pm.fill(Qt::transparent);
  }
  QPainter p(&pm);
  p.setPen(Qt::black);
  // A one-pixel pen draws a rectangle of width 11 over pixels 0 to 11, which is just the edge of
  // the 12-pixel square.
  p.drawRect(0, 0, 11, 11);
  return QIcon(pm);
}

} // namespace

// Editors of the value column, by the item's kind.
class TInspectorDelegate : public QStyledItemDelegate {
public:
  // The type ties the delegate to one page: row numbers repeat from page to page, so an index
  // means nothing without it.
  TInspectorDelegate(TInspectorFrame* frame, int type) : QStyledItemDelegate(frame), m_frame(frame), m_type(type) {}

  // Only the height is fixed; the width stays what the base class works out from the contents.
  QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    return QSize(QStyledItemDelegate::sizeHint(o, i).width(), kRowHeight);
  }

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
    const ItemDef* d = Def(index);
    // Captions are never edited, and a row without a definition has no kind to choose an editor
    // by.
    if (!d || index.column() != 1)
      return nullptr;
    // Def has already checked the row against the items, and lines has one entry per item, so this
    // index is in range.
    const auto& lines = m_frame->m_pages.at(m_type).lines[static_cast<size_t>(index.data(kRowRole).toInt())];
    switch (d->kind) {
      case Kind::Text: {
        auto* e = new QLineEdit(parent);
        e->setFrame(false);
        return e;
      }
      case Kind::Number: {
        auto* e = new QLineEdit(parent);
        e->setFrame(false);
        // The pattern is put together from the flags. With neither flag "-12.5" is accepted; with
        // both only digits are. Each part is optional, so an empty text passes too.
        QString re = d->has(inspector::fNoSign) ? QString() : QStringLiteral("[-+]?");
        re += d->has(inspector::fNoDecimals) ? QStringLiteral("\\d*") : QStringLiteral("\\d*(\\.\\d*)?");
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(re), e));
        return e;
      }
      case Kind::List:
      case Kind::FontName: {
        auto* c = new QComboBox(parent);
        c->addItems(d->kind == Kind::FontName ? QFontDatabase::families() : lines);
        // Font names can be typed even if the list lacks them; other lists can be typed into
        // unless the item is marked pick-only.
        c->setEditable(d->kind == Kind::FontName || !d->has(inspector::fPickOnly));
        if (d->dropRows > 0)
          c->setMaxVisibleItems(d->dropRows);
        // A picked line is taken at once, as a typed one is on Enter.
        auto* self = const_cast<TInspectorDelegate*>(this);
        // activated fires only on a user's choice, not when setEditorData sets the index, so
        // loading the editor commits nothing. The const_cast is needed because createEditor is
        // const while the delegate's signals are not.
        connect(c, &QComboBox::activated, self, [self, c] {
          emit self->commitData(c);
          emit self->closeEditor(c);
        });
        return c;
      }
      case Kind::Colour:
        return Chooser(parent, [](QWidget* w, const QString& now) {
          QColor start;
          try {
            // If the present text is no readable colour, the dialog opens on white instead of
            // failing.
            start = platform::TColorToQColor(inspector::WebToColor(now));
          } catch (const std::exception&) {
            start = Qt::white;
          }
          const QColor c = QColorDialog::getColor(start, w);
          // A cancelled dialog returns an invalid colour; the empty string passes that on to
          // TButtonEdit, which then neither changes the text nor commits.
          return c.isValid() ? inspector::ColorToWeb(platform::QColorToTColor(c)) : QString();
        });
      case Kind::ImagePath:
        return Chooser(parent, [](QWidget* w, const QString& now) {
          return platform::GetPrompter().OpenFileName(
              w, QStringLiteral("Open Picture"), now,
              QStringLiteral("Pictures (*.bmp *.jpg *.jpeg *.png *.gif *.ico);;All files (*)"));
        });
      default:
        return nullptr;
    }
  }

  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    const QString v = index.data(kValueRole).toString();
    // TButtonEdit has no Q_OBJECT macro, so qobject_cast cannot recognise it; that is why the last
    // branch here and in setModelData uses dynamic_cast.
    if (auto* e = qobject_cast<QLineEdit*>(editor))
      e->setText(v);
    else if (auto* c = qobject_cast<QComboBox*>(editor)) {
      const int i = c->findText(v);
      if (i >= 0)
        c->setCurrentIndex(i);
      else if (c->isEditable())
        c->setEditText(v);
    } else if (auto* b = dynamic_cast<TButtonEdit*>(editor))
      b->Edit->setText(v);
  }

  // The model argument is left unused on purpose: the value goes through the frame, which stores
  // it, adds the suffix or swatch and tells OnChange. Writing to the model directly would skip all
  // of that.
  void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
    QString v;
    if (auto* e = qobject_cast<QLineEdit*>(editor))
      v = e->text();
    else if (auto* c = qobject_cast<QComboBox*>(editor))
      v = c->currentText();
    else if (auto* b = dynamic_cast<TButtonEdit*>(editor))
      v = b->Edit->text();
    else
      return;
    const ItemDef* d = Def(index);
    // A range of 0 to 0 means no limit. Otherwise only a number outside the range is replaced:
    // with limits 1 and 10 a leading number of 25 becomes "10", while one inside keeps its text as
    // typed.
    if (d && d->kind == Kind::Number && (d->minValue || d->maxValue)) {
      const int n = inspector::LeadingNumber(v);
      if (n < d->minValue || n > d->maxValue)
        v = QString::number(std::clamp(n, d->minValue, d->maxValue));
    }
    // Compared after clamping, so an entry that clamps back to the stored value is no change. This
    // also keeps an editor that was opened and left untouched from calling OnChange.
    if (v == index.data(kValueRole).toString())
      return;
    // Taken now, while the page still belongs to the object it was typed
    // for: a click elsewhere that ended the edit may choose another next.
    if (d)
      m_frame->EditorCommit(m_type, d->name, v);
  }

private:
  // A chosen colour or picture is taken at once.
  QWidget* Chooser(QWidget* parent, std::function<QString(QWidget*, const QString&)> choose) const {
    auto* self = const_cast<TInspectorDelegate*>(this);
    auto* edit = new TButtonEdit(parent, std::move(choose));
    // The commit must come before the close, since closing gives up the editor whose text the
    // commit reads.
    edit->OnChosen = [self, edit] {
      emit self->commitData(edit);
      emit self->closeEditor(edit);
    };
    return edit;
  }
  // Turns a model index into its item definition through the row number stored in the item. The
  // index's own row would not do, as it counts only among the children of one parent.
  const ItemDef* Def(const QModelIndex& index) const {
    const auto& page = m_frame->m_pages.at(m_type);
    const int row = index.data(kRowRole).toInt();
    if (row < 0 || row >= static_cast<int>(page.def->items.size()))
      return nullptr;
    return &page.def->items[static_cast<size_t>(row)];
  }
  TInspectorFrame* m_frame;
  int m_type;
};

TInspectorFrame::TInspectorFrame(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Inspector"));
  m_layout = new QVBoxLayout(this);
  m_layout->setContentsMargins(0, 0, 0, 0);
  for (const PageDef& def : inspector::Pages())
    BuildPage(def);
  HideAllPages();
}

void TInspectorFrame::BuildPage(const PageDef& def) {
  // References to map elements stay valid when further pages are added, so this one can be used
  // through the whole build.
  Page& page = m_pages[def.type];
  // Only the address is kept, so the definitions returned by Pages() must stay where they are for
  // as long as the frame lives.
  page.def = &def;
  auto* tree = new QTreeWidget(this);
  page.tree = tree;
  tree->setObjectName(def.name);
  tree->setColumnCount(2);
  tree->setHeaderHidden(true);
  tree->setUniformRowHeights(true);
  tree->setIndentation(10);
  tree->setAlternatingRowColors(false);
  tree->header()->setStretchLastSection(true);
  tree->setColumnWidth(0, kCaptionWidth);
  // CurrentChanged opens the editor as soon as a row becomes current, so moving through the rows
  // is enough to start editing.
  tree->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked |
                        QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
  tree->setItemDelegate(new TInspectorDelegate(this, def.type));
  QPalette pal = tree->palette();
  pal.setColor(QPalette::Highlight, QColor(0x33, 0x99, 0xFF));  // the menu highlight
  tree->setPalette(pal);
  m_layout->addWidget(tree, 1);

  QFont category(QStringLiteral("Tahoma"));
  category.setPixelSize(11);
  category.setBold(true);
  std::vector<QTreeWidgetItem*> parents;
  for (size_t i = 0; i < def.items.size(); ++i) {
    const ItemDef& d = def.items[i];
    QTreeWidgetItem* it = nullptr;
    // parents holds the chain of items above the current one. Cutting it to the item's depth drops
    // finished branches: with depths 0, 1, 2, 1 the fourth item cuts the chain to one entry and
    // lands under the first. If a depth skips a level, the gap is filled with null and the item
    // goes to the top of the tree.
    parents.resize(static_cast<size_t>(d.depth));
    if (d.depth == 0 || parents.empty() || !parents.back())
      it = new QTreeWidgetItem(tree);
    else
      it = new QTreeWidgetItem(parents.back());
    parents.push_back(it);
    it->setText(0, d.caption);
    it->setToolTip(0, d.caption);  // the caption column is narrow
    // Stored in both columns because the delegate may be asked about either one, while RowChanged
    // reads column 1.
    it->setData(0, kRowRole, static_cast<int>(i));
    it->setData(1, kRowRole, static_cast<int>(i));
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Categories, groups and buttons hold no value, so they get neither an editor nor a start
    // value.
    const bool valueItem = d.kind != Kind::Category && d.kind != Kind::Group && d.kind != Kind::Button;
    // Check items are left out of the editable ones: their value changes through the check box and
    // RowChanged, not through an editor.
    if (valueItem && d.kind != Kind::Check && !d.has(inspector::fReadOnly))
      flags |= Qt::ItemIsEditable;
    if (d.kind == Kind::Check && !d.has(inspector::fReadOnly))
      flags |= Qt::ItemIsUserCheckable;
    if (d.has(inspector::fDisabled))
      flags &= ~Qt::ItemIsEnabled;
    it->setFlags(flags);
    if (d.kind == Kind::Category) {
      if (!d.has(inspector::fPlainCaption)) {
        it->setFont(0, category);
        it->setForeground(0, QColor(0x80, 0, 0));
      }
      it->setFirstColumnSpanned(true);
    }
    if (d.has(inspector::fRedCaption))
      it->setForeground(0, Qt::red);
    // The caption is drawn in the style it names, so "Bold" appears bold; for italic the first
    // three letters are enough.
    if (d.has(inspector::fOwnStyle)) {
      QFont f = it->font(0);
      const QString c = d.caption.toLower();
      f.setBold(c == QLatin1String("bold"));
      f.setItalic(c.startsWith(QLatin1String("ita")));
      f.setUnderline(c == QLatin1String("underline"));
      f.setStrikeOut(c == QLatin1String("strikeout"));
      it->setFont(0, f);
    }
    if (d.has(inspector::fCentred))
      it->setTextAlignment(1, Qt::AlignCenter);
    // The row must be in page.rows before SetValueQuiet runs below, since that looks the item up
    // there by number.
    page.rows.push_back(it);
    page.lines.push_back(d.lines);
    it->setHidden(d.has(inspector::fHidden));
    if (valueItem)
      SetValueQuiet(page, static_cast<int>(i), d.start);
    if (d.kind == Kind::Button) {
      auto* holder = new QWidget(tree);
      auto* lay = new QHBoxLayout(holder);
      lay->setContentsMargins(0, 0, 0, 0);
      lay->addStretch(1);
      auto* b = new QToolButton(holder);
      b->setObjectName(d.name);
      b->setText(QStringLiteral("..."));
      // Two pixels less than the row, 16 of 18, so that the button fits inside it.
      b->setFixedSize(20, kRowHeight - 2);
      lay->addWidget(b);
      tree->setItemWidget(it, 1, holder);
      const int type = def.type;
      const QString name = d.name;
      // Type and name are captured by value, as the loop's variables are gone by the time of a
      // click.
      connect(b, &QToolButton::clicked, this, [this, type, name] { ClickButton(type, name); });
    }
  }
  // Groups open as marked once the whole tree stands.
  for (size_t i = 0; i < def.items.size(); ++i)
    page.rows[i]->setExpanded(!def.items[i].has(inspector::fCollapsed));
  // Connected only after the items are filled, so the build itself reports no changes. The page is
  // looked up by type on each signal, and changes in the caption column are dropped.
  connect(tree, &QTreeWidget::itemChanged, this, [this, type = def.type](QTreeWidgetItem* it, int column) {
    if (column == 1)
      RowChanged(m_pages[type], it);
  });
  tree->hide();
}

QString TInspectorFrame::PageName(int type) {
  const PageDef* p = inspector::PageOf(type);
  return p ? p->name : QString();
}

TInspectorFrame::Page* TInspectorFrame::PageFor(int type) {
  auto it = m_pages.find(type);
  return it == m_pages.end() ? nullptr : &it->second;
}

const TInspectorFrame::Page* TInspectorFrame::PageFor(int type) const {
  auto it = m_pages.find(type);
  return it == m_pages.end() ? nullptr : &it->second;
}

void TInspectorFrame::HideAllPages() {
  for (auto& [type, page] : m_pages)
    page.tree->hide();
  // Zero stands for no page shown.
  m_visible = 0;
}

// An unknown type returns before anything is hidden, so the page shown so far and m_visible stay
// as they were.
bool TInspectorFrame::ShowPage(int type) {
  Page* page = PageFor(type);
  if (!page)
    return false;
  for (auto& [t, p] : m_pages)
    if (t != type)
      p.tree->hide();
  page->tree->show();
  m_visible = type;
  return true;
}

// Calls may nest: only the first stops painting and only the matching last EndUpdate resumes it.
// After two begins, one end still leaves painting off.
void TInspectorFrame::BeginUpdate() {
  if (m_updating++ == 0)
    setUpdatesEnabled(false);
}

void TInspectorFrame::EndUpdate() {
  // An EndUpdate without a begin is ignored, so the count cannot go below zero and upset later
  // pairs.
  if (m_updating > 0 && --m_updating == 0)
    setUpdatesEnabled(true);
}

QTreeWidget* TInspectorFrame::PageTree(int type) const {
  const Page* p = PageFor(type);
  return p ? p->tree : nullptr;
}

// A missing page and a missing name both end in the log entry and -1. The setters go through here,
// so a misspelt name leaves a trace; the getters use Find and stay silent.
int TInspectorFrame::RowOf(int type, const QString& item) const {
  const Page* page = PageFor(type);
  if (page)
    for (size_t i = 0; i < page->def->items.size(); ++i)
      if (page->def->items[i].name.compare(item, Qt::CaseInsensitive) == 0)
        return static_cast<int>(i);
  ErrorLog("MainScreen", "TInspectorFrame",
           "the page of type " + std::to_string(type) + " has no item \"" + item.toStdString() + "\"",
           "EPropertyError");
  return -1;
}

bool TInspectorFrame::HasItem(int type, const QString& item) const {
  const Page* page = PageFor(type);
  return page && page->def->Find(item) != nullptr;
}

QString TInspectorFrame::ValueOf(const Page& page, int row) const {
  return page.rows[static_cast<size_t>(row)]->data(1, kValueRole).toString();
}

// Stores the bare value and redraws what depends on it, without calling OnChange. A value "12"
// with the suffix "mm" shows as "12 mm", and an empty value shows no suffix.
void TInspectorFrame::SetValueQuiet(Page& page, int row, const QString& value) {
  // The writes below make the tree emit itemChanged at once; the raised count makes RowChanged
  // ignore them. It is a count and not a flag so that nested use works, and it drops back on every
  // way out.
  QScopedValueRollback<int> quiet(m_quiet, m_quiet + 1);
  const ItemDef& d = page.def->items[static_cast<size_t>(row)];
  QTreeWidgetItem* it = page.rows[static_cast<size_t>(row)];
  it->setData(1, kValueRole, value);
  QString shown = value;
  if (!d.suffix.isEmpty() && !value.isEmpty())
    shown += QLatin1Char(' ') + d.suffix;
  it->setText(1, shown);
  if (d.kind == Kind::Check)
    it->setCheckState(1, TextToBool(value) ? Qt::Checked : Qt::Unchecked);
  if (d.kind == Kind::Colour)
    it->setIcon(1, Swatch(value));
}

void TInspectorFrame::RowChanged(Page& page, QTreeWidgetItem* it) {
  if (m_quiet)
    return;
  const int row = it->data(1, kRowRole).toInt();
  const ItemDef& d = page.def->items[static_cast<size_t>(row)];
  // For other kinds a changed cell is no user input: their edits arrive through EditorCommit.
  if (d.kind != Kind::Check)
    return;
  // The check box was clicked.
  const QString now = it->checkState(1) == Qt::Checked ? QStringLiteral("true") : QStringLiteral("false");
  // A click changes only the check state, so the value role still holds the text from before it.
  const QString old = ValueOf(page, row);
  if (now == old)
    return;
  SetValueQuiet(page, row, now);
  Notify(page, row, now, old);
}

// The caller must have stored the value already, so a handler that reads the item sees the new
// one. Without a handler the value simply stands.
void TInspectorFrame::Notify(Page& page, int row, const QString& value, const QString& old,
                             bool laterMessage) {
  if (!OnChange)
    return;
  const QString name = page.def->items[static_cast<size_t>(row)].name;
  try {
    OnChange(page.def->name, name, value);
  } catch (const std::exception& e) {
    // Refused: the item shows what it held, the user reads why.
    SetValueQuiet(page, row, old);
    // Copied out because the exception is gone by the time a delayed message is shown.
    const QString text = QString::fromUtf8(e.what());
    auto show = [this, text] {
      platform::GetPrompter().Message(window(), QStringLiteral("Selvane"), text, platform::MsgIcon::Error,
                                      platform::mbOK);
    };
    // An editor being closed must not lose its focus to a box (it would
    // commit once more).
    if (laterMessage)
      QTimer::singleShot(0, this, show);
    else
      show();
  } catch (...) {
    SetValueQuiet(page, row, old);
    ErrorLog("MainScreen", "InspectorChange", "unknown exception", "Exception");
  }
}

// OnChange is called even when the new value equals the old one; there is no comparison here,
// unlike in setModelData and RowChanged.
void TInspectorFrame::SetItem(int type, const QString& item, const QString& value) {
  const int row = RowOf(type, item);
  if (row < 0)
    return;
  // RowOf gives a row only for a page that exists, so the pointer can be dereferenced unchecked.
  Page& page = *PageFor(type);
  const QString old = ValueOf(page, row);
  SetValueQuiet(page, row, value);
  Notify(page, row, value, old);
}

void TInspectorFrame::UserEdit(int type, const QString& item, const QString& value) {
  SetItem(type, item, value);
}

void TInspectorFrame::EditorCommit(int type, const QString& item, const QString& value) {
  const int row = RowOf(type, item);
  if (row < 0)
    return;
  Page& page = *PageFor(type);
  const QString old = ValueOf(page, row);
  SetValueQuiet(page, row, value);
  // The last argument delays a refusal's message, since the editor is still open at this point.
  Notify(page, row, value, old, true);
}

void TInspectorFrame::ClickButton(int type, const QString& item) {
  const int row = RowOf(type, item);
  if (row < 0)
    return;
  const Page& page = *PageFor(type);
  const ItemDef& d = page.def->items[static_cast<size_t>(row)];
  if (!OnButtonClick || d.kind != Kind::Button)
    return;
  // An exception from the handler goes to the log under the handler's name and no further, so it
  // does not escape into Qt's signal delivery. The user sees no message, unlike with a refused
  // value.
  try {
    OnButtonClick(page.def->name, d.name, d.buttonHandler);
  } catch (const std::exception& e) {
    LogException("MainScreen", d.buttonHandler, e);
  } catch (...) {
    ErrorLog("MainScreen", d.buttonHandler.toStdString(), "unknown exception", "Exception");
  }
}

QString TInspectorFrame::Item(int type, const QString& item) const {
  const Page* page = PageFor(type);
  const ItemDef* d = page ? page->def->Find(item) : nullptr;
  if (!d)
    return {};
  // The row is the distance of the found definition from the start of items, which holds because
  // Find points into that same array.
  return ValueOf(*page, static_cast<int>(d - page->def->items.data()));
}

// Takes effect the next time an editor opens; a combo box already open has its own copy of the
// lines. FillPage also hands these lines to FieldText.
void TInspectorFrame::SetItemLines(int type, const QString& item, const QStringList& lines) {
  const int row = RowOf(type, item);
  if (row >= 0)
    PageFor(type)->lines[static_cast<size_t>(row)] = lines;
}

QStringList TInspectorFrame::ItemLines(int type, const QString& item) const {
  const Page* page = PageFor(type);
  const ItemDef* d = page ? page->def->Find(item) : nullptr;
  if (!d)
    return {};
  return page->lines[static_cast<size_t>(d - page->def->items.data())];
}

void TInspectorFrame::SetItemVisible(int type, const QString& item, bool visible) {
  const int row = RowOf(type, item);
  if (row >= 0)
    PageFor(type)->rows[static_cast<size_t>(row)]->setHidden(!visible);
}

// Tells only whether the item itself is hidden: one under a collapsed group or on a page not shown
// still counts as visible. An unknown item counts as not visible.
bool TInspectorFrame::ItemVisible(int type, const QString& item) const {
  const Page* page = PageFor(type);
  const ItemDef* d = page ? page->def->Find(item) : nullptr;
  return d && !page->rows[static_cast<size_t>(d - page->def->items.data())]->isHidden();
}

void TInspectorFrame::SetItemEnabled(int type, const QString& item, bool enabled) {
  const int row = RowOf(type, item);
  if (row < 0)
    return;
  QTreeWidgetItem* it = PageFor(type)->rows[static_cast<size_t>(row)];
  // Changing flags also makes the tree report a changed item, which must not be taken for a click
  // on a check box.
  QScopedValueRollback<int> quiet(m_quiet, m_quiet + 1);
  it->setFlags(enabled ? it->flags() | Qt::ItemIsEnabled : it->flags() & ~Qt::ItemIsEnabled);
}

bool TInspectorFrame::ItemEnabled(int type, const QString& item) const {
  const Page* page = PageFor(type);
  const ItemDef* d = page ? page->def->Find(item) : nullptr;
  return d && (page->rows[static_cast<size_t>(d - page->def->items.data())]->flags() & Qt::ItemIsEnabled);
}

bool TInspectorFrame::ItemExpanded(int type, const QString& item) const {
  const Page* page = PageFor(type);
  const ItemDef* d = page ? page->def->Find(item) : nullptr;
  return d && page->rows[static_cast<size_t>(d - page->def->items.data())]->isExpanded();
}

// Any type other than a value box or text box gets the label's item name, so calling this for a
// page without that item only logs an error.
void TInspectorFrame::PrecisionEnabled(int type, bool applyPrecision) {
  const char* name = type == editor::otValueBox  ? "txtValueBoxPrecision"
                     : type == editor::otTextBox ? "txtTextBoxPrecision"
                                                 : "txtLblPrecision";
  SetItemEnabled(type, QString::fromLatin1(name), applyPrecision);
}

void TInspectorFrame::ShowAsVisibility(int type, int position) {
  // Position 0 is the numeric display, the only one for which the precision items, and the value
  // box's unit, are offered.
  const bool numbers = position == 0;
  if (type == editor::otValueBox) {
    SetItemVisible(type, QStringLiteral("txtValueBoxPrecision"), numbers);
    SetItemVisible(type, QStringLiteral("chkValueBoxApplyPrecision"), numbers);
    SetItemVisible(type, QStringLiteral("txtValueBoxUnit"), numbers);
  } else if (type == editor::otTextBox) {
    SetItemVisible(type, QStringLiteral("txtTextBoxPrecision"), numbers);
    SetItemVisible(type, QStringLiteral("chkTextBoxApplyPrecision"), numbers);
  } else if (type == editor::otLabel) {
    SetItemVisible(type, QStringLiteral("txtLblPrecision"), numbers);
    SetItemVisible(type, QStringLiteral("chkLblApplyPrecision"), numbers);
  }
}

// With p 0 all four items are hidden. With p 1 the value and show-as items appear, and the two
// precision items join them only if showAs is 0. With p 2 only the value item is left.
void TInspectorFrame::LabelTypeVisibility(int p, int showAs) {
  const int t = editor::otLabel;
  SetItemVisible(t, QStringLiteral("txtLblValue"), p != 0);
  const bool value = p == 1;
  SetItemVisible(t, QStringLiteral("txtLblShowas"), value);
  SetItemVisible(t, QStringLiteral("txtLblPrecision"), value && showAs == 0);
  SetItemVisible(t, QStringLiteral("chkLblApplyPrecision"), value && showAs == 0);
}

// The back colour is offered for any hint style but 0. Types other than the depth graph use the
// time graph's item name.
void TInspectorFrame::HintStyleVisibility(int type, int position) {
  SetItemVisible(type, type == editor::otDepthGraph ? QStringLiteral("txtDepthGraphHintBackColor")
                                                    : QStringLiteral("txtTimeGraphHintBackColor"),
                 position != 0);
}

void TInspectorFrame::TableTypeVisibility(int position) {
  const int t = editor::otDataTable;
  // Position 0 shows the time interval alone; any other position swaps it for the three depth
  // items.
  const bool depth = position != 0;
  SetItemVisible(t, QStringLiteral("txtDataTableDepthInterval"), depth);
  SetItemVisible(t, QStringLiteral("txtDataTableStandardValue"), depth);
  SetItemVisible(t, QStringLiteral("chkDataTableIgnoreNullValues"), depth);
  SetItemVisible(t, QStringLiteral("txtDataTableTimeInterval"), !depth);
}

void TInspectorFrame::FillPage(editor::ScreenObject& rec) {
  Page* page = PageFor(rec.type);
  if (!page)
    return;
  const int type = rec.type;
  for (size_t i = 0; i < page->def->items.size(); ++i) {
    const ItemDef& d = page->def->items[i];
    // Items bound to no field keep what they show.
    if (d.bind.field == inspector::F::None)
      continue;
    // A label shows its precision only as a value label; others keep what
    // the last value label left there.
    if (type == editor::otLabel && rec.lbltype != 1 &&
        (d.bind.field == inspector::F::Precision || d.bind.field == inspector::F::ApplyPrecision))
      continue;
    // When FieldText has no text to give, the item keeps its previous content instead of being
    // emptied.
    if (const auto text = inspector::FieldText(rec, d, page->lines[i]))
      SetValueQuiet(*page, static_cast<int>(i), *text);
  }
  // The dependent items follow the object shown, so that the page never
  // offers what this object does not use.
  switch (type) {
    case editor::otValueBox:
    case editor::otTextBox:
      PrecisionEnabled(type, rec.ApplyPrecision);
      ShowAsVisibility(type, rec.ShowAs);
      break;
    case editor::otLabel:
      // For other label types the precision items were skipped above, so their enabled state is
      // left alone as well; LabelTypeVisibility hides them anyway.
      if (rec.lbltype == 1)
        PrecisionEnabled(type, rec.ApplyPrecision);
      LabelTypeVisibility(rec.lbltype, rec.ShowAs);
      break;
    case editor::otTimeGraph:
    case editor::otDepthGraph:
      HintStyleVisibility(type, rec.HintStyle);
      break;
    case editor::otDataTable:
      TableTypeVisibility(rec.Tabletype);
      break;
    default:
      break;
  }
}
