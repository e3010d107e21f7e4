/*
 * Lets the user edit a minimum and a maximum in two spin boxes and accepts them only when both are
 * filled and in order. The caller sets EditMode and the limits before showing; the title is then
 * picked in showEvent, and the OK handler runs CheckInput before it clears Cancelled. The boxes
 * themselves hold the values, so MinValue and MaxValue read whatever they contain at that moment.
 */
#include "viewer/dialogs/FrmSetAlarm.h"

#include "viewer/dialogs/DialogParts.h"

#include <QDoubleSpinBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cfloat>

TFrm_SetAlarm* Frm_SetAlarm = nullptr;

namespace {
QDoubleSpinBox* LimitBox(QWidget* parent, const char* name, int top) {
  auto* box = new QDoubleSpinBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  // The range is that of float, so a value from the box fits the casts in MinValue and MaxValue.
  box->setRange(-FLT_MAX, FLT_MAX);
  // The box rounds to two decimals: SetLimits with 0.126 shows 0.13, and 0.13 is read back even if
  // nothing is edited.
  box->setDecimals(2);
  box->setSingleStep(1);
  box->setValue(0);
  box->setGeometry(110, top, 140, 23);
  return box;
}
} // namespace

TFrm_SetAlarm::TFrm_SetAlarm(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("Frm_SetAlarm"));
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setFixedSize(283, 187);

  auto* top = new QFrame(this);
  top->setFrameShape(QFrame::StyledPanel);
  top->setGeometry(0, 0, 283, 41);
  lblTitle = new QLabel(top);
  lblTitle->setObjectName(QStringLiteral("lblTitle"));
  QFont bold = lblTitle->font();
  bold.setBold(true);
  lblTitle->setFont(bold);
  lblTitle->setAlignment(Qt::AlignCenter);
  lblTitle->setGeometry(0, 0, 283, 41);

  (new QLabel(QStringLiteral("Min Value"), this))->setGeometry(24, 64, 80, 23);
  txtMinValue = LimitBox(this, "txtMinValue", 64);
  (new QLabel(QStringLiteral("Max Value"), this))->setGeometry(24, 100, 80, 23);
  txtMaxValue = LimitBox(this, "txtMaxValue", 100);
  err1 = new TErrorMarker(this);

  auto* bottom = new QFrame(this);
  bottom->setFrameShape(QFrame::StyledPanel);
  bottom->setGeometry(0, 146, 283, 41);
  btnOk = new QPushButton(QStringLiteral("OK"), bottom);
  btnOk->setDefault(true);
  btnOk->setGeometry(110, 8, 75, 25);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), bottom);
  btnCancel->setGeometry(195, 8, 75, 25);

  connect(btnOk, &QPushButton::clicked, this, &TFrm_SetAlarm::btnOkClick);
  connect(btnCancel, &QPushButton::clicked, this, &TFrm_SetAlarm::btnCancelClick);
  Cancelled = true;
}

void TFrm_SetAlarm::SetLimits(float min, float max) {
  txtMinValue->setValue(min);
  txtMaxValue->setValue(max);
}

float TFrm_SetAlarm::MinValue() const { return static_cast<float>(txtMinValue->value()); }
float TFrm_SetAlarm::MaxValue() const { return static_cast<float>(txtMaxValue->value()); }

// EditMode is set after construction, so the title is chosen now, before the base class handles
// the show.
void TFrm_SetAlarm::showEvent(QShowEvent* e) {
  FormShow();
  QDialog::showEvent(e);
}

void TFrm_SetAlarm::FormShow() {
  lblTitle->setText(EditMode ? QStringLiteral("Edit Alarm Value") : QStringLiteral("Add Alarm Value"));
}

bool TFrm_SetAlarm::CheckInput() {
  err1->hide();
  // Blank text is tested before interpretText, which would put a number back into an empty box and
  // hide the omission.
  if (txtMinValue->text().trimmed().isEmpty()) {
    err1->ShowAt(txtMinValue, QStringLiteral("Please enter Min Value for Alarm"));
    return false;
  }
  if (txtMaxValue->text().trimmed().isEmpty()) {
    err1->ShowAt(txtMaxValue, QStringLiteral("Please enter Max Value for Alarm"));
    return false;
  }
  txtMinValue->interpretText();
  txtMaxValue->interpretText();
  // Equal limits pass: 5 and 5 is accepted, 5 and 4.99 is refused with the marker at the maximum.
  if (txtMinValue->value() > txtMaxValue->value()) {
    err1->ShowAt(txtMaxValue, QStringLiteral("Please add min value less than max value"));
    return false;
  }
  return true;
}

void TFrm_SetAlarm::btnOkClick() {
  if (!CheckInput())
    return;
  Cancelled = false;
  accept();
}

void TFrm_SetAlarm::btnCancelClick() {
  Cancelled = true;
  reject();
}
