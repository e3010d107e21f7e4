/*
 * A fixed-size About dialog that exposes its labels and OK button as members.
 */
#pragma once
#include <QDialog>

class QLabel;
class QPushButton;

class TAboutBox : public QDialog {
  Q_OBJECT
public:
  explicit TAboutBox(QWidget* owner = nullptr);

  QLabel* lblVersion = nullptr;
  QLabel* lblNotice = nullptr;
  QPushButton* btnOk = nullptr;
};
