#pragma once
// Asks for the minimum and maximum of one screen object's alarm.
//
// Caller: set EditMode (false when the stored limits are both 0), put the
// stored limits with SetLimits, exec(); when Cancelled is false afterwards,
// MinValue()/MaxValue() are the new limits.
#include <QDialog>

class QDoubleSpinBox;
class QLabel;
class QPushButton;
class TErrorMarker;

class TFrm_SetAlarm : public QDialog {
  Q_OBJECT
public:
  explicit TFrm_SetAlarm(QWidget* owner = nullptr);

  bool Cancelled = true;
  bool EditMode = false;

  void SetLimits(float min, float max);
  float MinValue() const;
  float MaxValue() const;

  void FormShow();
  void btnOkClick();
  void btnCancelClick();
  // Runs the checks; false leaves err1 beside the offending box.
  bool CheckInput();

  QLabel* lblTitle;
  QDoubleSpinBox* txtMinValue;
  QDoubleSpinBox* txtMaxValue;
  TErrorMarker* err1;
  QPushButton* btnOk;
  QPushButton* btnCancel;

protected:
  void showEvent(QShowEvent* e) override;
};

extern TFrm_SetAlarm* Frm_SetAlarm;
