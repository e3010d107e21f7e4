#pragma once
// The property inspector's frame: one page per object type, items found by
// name (without regard to case), their values held as text. This frame
// keeps the items and lists those of the page shown; the property pages
// with their editors and change handlers take its place.
#include "editor/EditorModel.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <map>
#include <vector>

class QLabel;
class QTreeWidget;

class TInspectorFrame : public QWidget {
  Q_OBJECT
public:
  explicit TInspectorFrame(QWidget* parent = nullptr);

  // The page of a type code ("FrameObjectProperties", ...); empty for
  // codes outside 1..16.
  static QString PageName(int type);

  virtual void HideAllPages();
  // Shows the page of type; false when the type has none.
  virtual bool ShowPage(int type);
  // The type whose page is shown, 0 for none.
  int VisiblePage() const { return m_visible; }
  virtual void BeginUpdate();
  virtual void EndUpdate();

  virtual void SetItem(int type, const QString& item, const QString& value);
  virtual QString Item(int type, const QString& item) const;
  // The lines of a list item (standard values).
  virtual void SetItemLines(int type, const QString& item, const QStringList& lines);
  virtual QStringList ItemLines(int type, const QString& item) const;

  // Fills the record's page from the record.
  virtual void FillPage(editor::ScreenObject& rec);
  // Applies the record to its designer controls after an edit.
  virtual void ApplyToControls(editor::ScreenObject& rec);

private:
  struct ItemValue {
    QString name;
    QString value;
    QStringList lines;
  };
  ItemValue* Find(int type, const QString& item);
  const ItemValue* Find(int type, const QString& item) const;
  void Refresh();

  std::map<int, std::vector<ItemValue>> m_pages;
  int m_visible = 0;
  int m_updating = 0;
  QLabel* m_title;
  QTreeWidget* m_items;
};
