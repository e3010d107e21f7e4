#pragma once
// A data table's list. A table keeps hours of rows and gains one a pass,
// at its end: the list lays itself out again as after any change, and
// painted its whole view anew each time, the same rows as before. Here
// rows added at the end paint only from the first of them down; any other
// change paints the view as it always did.
#include <QTreeWidget>

// No Q_OBJECT of its own: it is a QTreeWidget to whoever asks its class.
class TDataTableView : public QTreeWidget {
public:
  explicit TDataTableView(QWidget* parent = nullptr);
  ~TDataTableView() override;
  void doItemsLayout() override;

protected:
  void changeEvent(QEvent* event) override;

private:
  int m_appendedFrom = -1;      // the first row added at the end since the last layout
  bool m_otherChange = false;   // any other change of rows or columns since then
};
