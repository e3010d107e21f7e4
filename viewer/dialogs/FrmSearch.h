#pragma once
// The two dialogs of the history search: a date and time of day, or a depth
// no deeper than the latest one the server reports. Each ends with Cancelled
// false and the chosen point only after an accepted OK.
#include <QDate>
#include <QDialog>
#include <QTime>

#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimeEdit;
class TErrorMarker;

namespace searchtime {
// UTC epoch seconds of a local date and time, by the zone rules in force
// at that moment (daylight saving of that season, not of today).
int64_t LocalToUtc(const QDate& date, const QTime& time);
// Wall-clock seconds of a local date and time (the clock reading taken as
// if it were UTC), the time base of the tracks.
int64_t WallClock(const QDate& date, const QTime& time);
} // namespace searchtime

class TfrmSearchData : public QDialog {
  Q_OBJECT
public:
  explicit TfrmSearchData(QWidget* owner = nullptr);

  bool Cancelled = true;
  // The chosen local date and time of day; both invalid until an accepted OK.
  QDate SearchDate;
  QTime SearchTime;

  void btnOkClick();
  void btnCancelClick();
  bool ValidateStartDate();
  // Today's date as the checks see it (tests pin it).
  static QDate (*Today)();

  QLabel* lblTitle;
  QLineEdit* txtStartDate;  // day/month/year
  QTimeEdit* txtStartTime;  // hours and minutes
  TErrorMarker* err1;
  QPushButton* btnOk;
  QPushButton* btnCancel;
};

class TfrmSearchDepth : public QDialog {
  Q_OBJECT
public:
  explicit TfrmSearchDepth(QWidget* owner = nullptr);

  int32_t MaxDepth = 0;
  bool Cancelled = true;
  int32_t SearchDepth = 0;

  void btnOkClick();
  void btnCancelClick();
  void SetMaxDepth(int maxDepth);

  QLabel* lblTitle;
  QLabel* lblStartDate;
  QSpinBox* txtStartDepth;
  TErrorMarker* err1;
  QPushButton* btnOk;
  QPushButton* btnCancel;
};

extern TfrmSearchData* frmSearchData;
extern TfrmSearchDepth* frmSearchDepth;
