#pragma once
// The property inspector: one page per object type, each a tree of
// categories, groups and value items described in InspectorPages. Items
// are found by name without regard to case and hold their values as text.
// Every change of a value (an edit, or a set from code) is handed to
// OnChange; the fill writes without telling anybody.
#include "editor/EditorModel.h"
#include "editor/windows/InspectorPages.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <map>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

class TInspectorFrame : public QWidget {
  Q_OBJECT
public:
  explicit TInspectorFrame(QWidget* parent = nullptr);

  // The page of a type code ("FrameObjectProperties", ...); empty for
  // codes outside 1..16.
  static QString PageName(int type);

  void HideAllPages();
  // Shows the page of type; false when the type has none.
  bool ShowPage(int type);
  // The type whose page is shown, 0 for none.
  int VisiblePage() const { return m_visible; }
  void BeginUpdate();
  void EndUpdate();

  // Sets an item's value as code does; the change is handed on.
  void SetItem(int type, const QString& item, const QString& value);
  QString Item(int type, const QString& item) const;
  bool HasItem(int type, const QString& item) const;
  // The lines of a list item (standard values are added at start-up).
  void SetItemLines(int type, const QString& item, const QStringList& lines);
  QStringList ItemLines(int type, const QString& item) const;
  void SetItemVisible(int type, const QString& item, bool visible);
  bool ItemVisible(int type, const QString& item) const;
  void SetItemEnabled(int type, const QString& item, bool enabled);
  bool ItemEnabled(int type, const QString& item) const;
  bool ItemExpanded(int type, const QString& item) const;

  // What a user's edit does: the value is taken and handed on; a refused
  // value shows its message and the item goes back to what it held.
  void UserEdit(int type, const QString& item, const QString& value);
  // A click on a button item's "...".
  void ClickButton(int type, const QString& item);

  // Writes the record's fields into its page, with the dependent items'
  // states; nothing is handed on.
  void FillPage(editor::ScreenObject& rec);
  // Kept for the dispatch of record-to-control updates, which live with
  // the designer controls.
  void ApplyToControls(editor::ScreenObject&) {}

  // Dependent items, set alike by the fill and by the edits.
  void PrecisionEnabled(int type, bool applyPrecision);
  void ShowAsVisibility(int type, int position);
  void LabelTypeVisibility(int position, int showAs);
  void HintStyleVisibility(int type, int position);
  void TableTypeVisibility(int position);

  QTreeWidget* PageTree(int type) const;

  // page name, item name, new value. May throw inspector::EditError.
  std::function<void(const QString&, const QString&, const QString&)> OnChange;
  // page name, item name, handler name.
  std::function<void(const QString&, const QString&, const QString&)> OnButtonClick;

private:
  struct Page {
    const inspector::PageDef* def = nullptr;
    QTreeWidget* tree = nullptr;
    std::vector<QTreeWidgetItem*> rows;
    std::vector<QStringList> lines;
  };
  friend class TInspectorDelegate;
  void BuildPage(const inspector::PageDef& def);
  // The row of a name; logs a name the page does not have.
  int RowOf(int type, const QString& item) const;
  void SetValueQuiet(Page& page, int row, const QString& value);
  QString ValueOf(const Page& page, int row) const;
  void Notify(Page& page, int row, const QString& value, const QString& old, bool laterMessage = false);
  // An item editor's value, taken as the editor closes.
  void EditorCommit(int type, const QString& item, const QString& value);
  void RowChanged(Page& page, QTreeWidgetItem* it);
  Page* PageFor(int type);
  const Page* PageFor(int type) const;

  std::map<int, Page> m_pages;
  QVBoxLayout* m_layout = nullptr;
  int m_visible = 0;
  int m_updating = 0;
  int m_quiet = 0;
};
