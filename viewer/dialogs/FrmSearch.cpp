/*
 * Two small dialogs ask where a search should start: one takes a date no later than today and a
 * time, the other a whole-number depth up to a set maximum. Each OK handler checks its input,
 * stores the result in the dialog's own members, clears Cancelled and accepts; on bad input the
 * dialog stays open with a marker beside the box. The depth dialog needs SetMaxDepth before it is
 * used, as its box allows only 0 until then. The searchtime functions turn a local date and time
 * into UTC seconds and are not called by the dialogs here.
 */
#include "viewer/dialogs/FrmSearch.h"

#include "common/ErrorLog.h"
#include "platform/BusyCursor.h"
#include "platform/TimeUtil.h"
#include "viewer/dialogs/DialogParts.h"
#include "viewer/dialogs/HelperAppManager.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>

#include <algorithm>
#include <exception>
#include <stdexcept>

TfrmSearchData* frmSearchData = nullptr;
TfrmSearchDepth* frmSearchDepth = nullptr;

namespace searchtime {

// Counts the local reading as if it were UTC, so the result is a moment only after the zone's
// offset is taken off, as LocalToUtc does.
int64_t WallClock(const QDate& date, const QTime& time) {
  return platform::EpochFromParts(date.year(), date.month(), date.day(), time.hour(), time.minute(),
                                  time.second());
}

int64_t LocalToUtc(const QDate& date, const QTime& time) {
  const int64_t wall = WallClock(date, time);
  // The offset of the moment itself: a first guess from the wall clock,
  // then the offset in force at the UTC moment that guess gives.
  const int guess = platform::TimeZoneOffsetAt(wall);
  // Example: a zone goes from one to two hours ahead at 01:00 UTC. Local 01:30 that day first gets
  // the guess of two hours, giving 23:30 UTC the day before; the offset there is one hour, so the
  // result is 00:30 UTC.
  return wall - platform::TimeZoneOffsetAt(wall - guess);
}

} // namespace searchtime

namespace {

// Title band, the dialogs' body and the OK/Cancel band.
QLabel* TitleBand(QDialog* d, const QString& title, int width) {
  auto* top = new QFrame(d);
  top->setFrameShape(QFrame::StyledPanel);
  top->setGeometry(0, 0, width, 41);
  auto* l = new QLabel(title, top);
  l->setObjectName(QStringLiteral("lblTitle"));
  QFont bold = l->font();
  bold.setBold(true);
  l->setFont(bold);
  l->setAlignment(Qt::AlignCenter);
  l->setGeometry(0, 0, width, 41);
  return l;
}

// Hands the buttons back through the references, for the constructors to connect. At a width of
// 283 OK spans 113 to 188 and Cancel 198 to 273, which leaves 10 pixels between them and at the
// edge.
void ButtonBand(QDialog* d, int width, int top, QPushButton*& ok, QPushButton*& cancel) {
  auto* bottom = new QFrame(d);
  bottom->setFrameShape(QFrame::StyledPanel);
  bottom->setGeometry(0, top, width, 41);
  ok = new QPushButton(QStringLiteral("OK"), bottom);
  ok->setObjectName(QStringLiteral("btnOk"));
  ok->setDefault(true);
  ok->setGeometry(width - 170, 8, 75, 25);
  cancel = new QPushButton(QStringLiteral("Cancel"), bottom);
  cancel->setObjectName(QStringLiteral("btnCancel"));
  cancel->setGeometry(width - 85, 8, 75, 25);
}

constexpr int kWidth = 283;
constexpr int kHeight = 187;

} // namespace

QDate (*TfrmSearchData::Today)() = &QDate::currentDate;

TfrmSearchData::TfrmSearchData(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("frmSearchData"));
  setWindowTitle(QStringLiteral("Search Date"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                 Qt::WindowTitleHint);
  setFixedSize(kWidth, kHeight);
  lblTitle = TitleBand(this, QStringLiteral("Search Date"), kWidth);
  (new QLabel(QStringLiteral("Start Date"), this))->setGeometry(24, 64, 80, 23);
  txtStartDate = new QLineEdit(this);
  txtStartDate->setObjectName(QStringLiteral("txtStartDate"));
  // Day, month, year; a blank stands for a digit not typed yet.
  txtStartDate->setInputMask(QStringLiteral("99/99/9999; "));
  txtStartDate->setMaxLength(10);
  txtStartDate->setGeometry(110, 64, 120, 23);
  (new QLabel(QStringLiteral("Start Time"), this))->setGeometry(24, 100, 80, 23);
  txtStartTime = new QTimeEdit(QTime(0, 0), this);
  txtStartTime->setObjectName(QStringLiteral("txtStartTime"));
  txtStartTime->setDisplayFormat(QStringLiteral("HH:mm"));
  txtStartTime->setGeometry(110, 100, 120, 23);
  err1 = new TErrorMarker(this);
  ButtonBand(this, kWidth, kHeight - 41, btnOk, btnCancel);
  connect(btnOk, &QPushButton::clicked, this, &TfrmSearchData::btnOkClick);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmSearchData::btnCancelClick);
}

void TfrmSearchData::btnCancelClick() {
  Cancelled = true;
  reject();
}

bool TfrmSearchData::ValidateStartDate() {
  err1->hide();
  const QString text = txtStartDate->text();
  QString digits = text;
  // An untouched box still returns the slashes of its mask, so the text itself is not empty; only
  // what is left without slashes and blanks tells whether a digit was typed.
  digits.remove(QLatin1Char('/')).remove(QLatin1Char(' '));
  if (digits.isEmpty()) {
    err1->ShowAt(txtStartDate, QStringLiteral("Please Choose Start Date Before Today"));
    return false;
  }
  // Refuses both a half-typed date and one not in the calendar, such as 31/02/2024. Today itself
  // passes the later check.
  const QDate date = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
  if (!date.isValid()) {
    // Shown beside the box without moving the focus.
    const QPoint at = txtStartDate->mapTo(this, QPoint(txtStartDate->width(), 0));
    err1->setToolTip(QStringLiteral("Please Choose Start Date"));
    err1->move(at.x() + 3, at.y());
    err1->show();
    err1->raise();
    ErrorLog(objectName(), QStringLiteral("btnOkClick"),
             QStringLiteral("'%1' is not a valid date").arg(text), QStringLiteral("EConvertError"));
    return false;
  }
  if (date > Today()) {
    err1->ShowAt(txtStartDate, QStringLiteral("Please Choose Start Date Before Today"));
    return false;
  }
  return true;
}

void TfrmSearchData::btnOkClick() {
  platform::TBusyCursor cursor(false);
  try {
    if (ValidateStartDate()) {
      // Reads the same text in the same format that ValidateStartDate has just accepted. The
      // members are set before accept(), so whoever is told by its signals finds them ready.
      SearchDate = QDate::fromString(txtStartDate->text(), QStringLiteral("dd/MM/yyyy"));
      const QTime t = txtStartTime->time();
      SearchTime = QTime(t.hour(), t.minute());
      Cancelled = false;
      accept();
    }
  } catch (const std::exception& e) {
    LogException(objectName(), "btnOkClick", e);
    HelperAppManager::ShowCommunicationError();
  }
}

TfrmSearchDepth::TfrmSearchDepth(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("frmSearchDepth"));
  setWindowTitle(QStringLiteral("Search Data"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                 Qt::WindowTitleHint);
  setFixedSize(kWidth, 150);
  lblTitle = TitleBand(this, QStringLiteral("Search Data"), kWidth);
  lblStartDate = new QLabel(QStringLiteral("Start Depth"), this);
  lblStartDate->setObjectName(QStringLiteral("lblStartDate"));
  lblStartDate->setGeometry(24, 64, 80, 23);
  txtStartDepth = new QSpinBox(this);
  txtStartDepth->setObjectName(QStringLiteral("txtStartDepth"));
  txtStartDepth->setRange(0, 0);
  txtStartDepth->setGeometry(110, 64, 120, 23);
  err1 = new TErrorMarker(this);
  ButtonBand(this, kWidth, 150 - 41, btnOk, btnCancel);
  connect(btnOk, &QPushButton::clicked, this, &TfrmSearchDepth::btnOkClick);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmSearchDepth::btnCancelClick);
}

void TfrmSearchDepth::SetMaxDepth(int maxDepth) {
  MaxDepth = maxDepth;
  // A negative maximum holds the box at 0 while MaxDepth keeps the negative value, so btnOkClick
  // then refuses even 0. Otherwise the maximum itself is accepted: with 500, a depth of 500
  // passes.
  txtStartDepth->setMaximum(std::max(0, maxDepth));
}

void TfrmSearchDepth::btnCancelClick() {
  Cancelled = true;
  reject();
}

void TfrmSearchDepth::btnOkClick() {
  platform::TBusyCursor cursor;
  try {
    const QString text = txtStartDepth->cleanText().trimmed();
    bool ok = false;
    // Reads the text with the box's own locale; ok stays false for anything that is not a whole
    // number, and that ends in the marker like a depth that is too large.
    const int value = txtStartDepth->locale().toInt(text, &ok);
    if (!text.isEmpty() && ok && value <= MaxDepth) {
      SearchDepth = value;
      Cancelled = false;
      accept();
    } else {
      err1->ShowAt(txtStartDepth,
                   QStringLiteral("Please Enter Depth Less than: ") + QString::number(MaxDepth));
    }
  } catch (const std::exception& e) {
    LogException(objectName(), "btnOkClick", e);
    HelperAppManager::ShowCommunicationError();
  }
}
