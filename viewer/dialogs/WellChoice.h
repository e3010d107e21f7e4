#pragma once
// The wells and wellbores that the server lists, and the well box that
// tells the main window when its list is about to open.
#include <QComboBox>
#include <QString>

struct well_struct {
  QString uid;
  QString name;
  QString country;
  QString field;
};

struct wellbore_struct {
  QString uid;
  QString uidWell;
  QString name;
};

// A pick-only combo box that signals DropDown just before its list opens,
// so the list can be filled first.
class TDropDownCombo : public QComboBox {
  Q_OBJECT
public:
  explicit TDropDownCombo(QWidget* parent = nullptr);
  void showPopup() override;

signals:
  void DropDown();
};
