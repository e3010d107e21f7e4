/*
 * Lets the user list curves and pick a range and interval, fetches the finished export on a worker
 * and saves it to a file. The base dialog owns the curve grid, the wait and the saving; the depth
 * and time dialogs add their range boxes, check the input and fill in the range of the request.
 * SetExportInfo must run before the dialog is shown, because showing it loads the saved curve list
 * by user name and fills each row's choices from the standard values. OK goes from CheckInput
 * through Runner and the wait to the file, and stores the curve list last.
 */
#include "viewer/dialogs/FrmExport.h"

#include "common/ErrorLog.h"
#include "common/ScreenFormat.h"
#include "platform/Prompter.h"
#include "viewer/dialogs/DialogParts.h"
#include "viewer/dialogs/FrmLoading.h"
#include "viewer/dialogs/HelperAppManager.h"
#include "viewer/document/RequestTemplate.h"
#include "viewer/document/SessionFiles.h"
#include "viewer/threads/ThreadProtocol.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDoubleSpinBox>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimeEdit>
#include <QTimeZone>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>
#include <cstring>

Tfrm_ExportDepth* frm_ExportDepth = nullptr;
Tfrm_ExportTime* frm_ExportTime = nullptr;

namespace {
constexpr int kCurveRecord = 251;

QToolButton* ToolButton(QToolBar* bar, const QString& symbol, const QString& hint) {
  auto* b = new QToolButton(bar);
  b->setToolTip(hint);
  b->setText(symbol);
  QFont f = b->font();
  f.setBold(true);
  f.setPointSize(f.pointSize() + 3);
  b->setFont(f);
  b->setMinimumWidth(28);
  bar->addWidget(b);
  return b;
}
} // namespace

// The small addend lifts a product that lands just under a whole number before floor cuts it. The
// rest is cut, not rounded: 0.25 gives 2.5 and so 2, and 0.1 gives 1.
int IntervalTenths(double interval) {
  return static_cast<int>(std::floor(interval * 10 + 1e-6));
}

bool IsXmlName(const QString& text) { return reqtpl::IsXmlName(text); }

// Looks only at the byte before each line feed, so pairs already in place are not doubled. The
// reserve is an estimate; the array still grows when the lines are short.
QByteArray ToCrLf(const QByteArray& bytes) {
  QByteArray out;
  out.reserve(bytes.size() + bytes.size() / 16);
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))
      out += '\r';
    out += bytes[i];
  }
  return out;
}

QByteArray PackCurveList(const QStringList& rows) {
  // The array starts as zeros, so the bytes behind a shorter text need no writing and end it when
  // it is read back. Two rows make 4 + 2 x 251 = 506 bytes, the second record starting at 255.
  QByteArray out(4 + kCurveRecord * rows.size(), '\0');
  const uint32_t n = static_cast<uint32_t>(rows.size());
  for (int i = 0; i < 4; ++i)
    out[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
  for (qsizetype r = 0; r < rows.size(); ++r) {
    const std::string cut = screenformat::CutToField(rows[r].toStdString(), kCurveRecord,
                                                     screenformat::CutUnit::Utf8Bytes);
    std::memcpy(out.data() + 4 + kCurveRecord * r, cut.data(), cut.size());
  }
  return out;
}

QStringList UnpackCurveList(const QByteArray& bytes) {
  QStringList rows;
  if (bytes.size() < 4)
    return rows;
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i)
    u |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
  // Read as signed, so a count with the top bit set is negative and the loop gives no rows.
  const int32_t n = static_cast<int32_t>(u);
  for (int32_t r = 0; r < n; ++r) {
    // A record is read only when all its 251 bytes are there. With 300 bytes and a count of 2, the
    // first record ends at 255 and the second would need 506, so one row comes back.
    const qsizetype at = 4 + qsizetype(kCurveRecord) * r;
    if (at + kCurveRecord > bytes.size())
      break;
    const char* p = bytes.constData() + at;
    // A record with no zero byte is taken at its full length, so the text never runs on into the
    // next one.
    const void* zero = std::memchr(p, 0, kCurveRecord);
    rows << QString::fromUtf8(p, zero ? static_cast<const char*>(zero) - p : kCurveRecord);
  }
  return rows;
}

// ---- the shared dialog -------------------------------------------------

TExportDialogBase::TExportDialogBase(QWidget* owner, const QString& objectName,
                                     const QString& curveListPrefix)
    : QDialog(owner), m_prefix(curveListPrefix) {
  setObjectName(objectName);
  setWindowTitle(QStringLiteral("Export"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(400, 385);
  OpenFile = [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  auto* bar = new QToolBar(this);
  bar->setObjectName(QStringLiteral("Data1_ToolBar"));
  btn_AddCurve = ToolButton(bar, QStringLiteral("+"), QStringLiteral("Add Curve"));
  btn_DeleteCurve = ToolButton(bar, QString(QChar(0x2212)), QStringLiteral("Delete Curve"));
  bar->addSeparator();
  btn_UpCurve = ToolButton(bar, QString(QChar(0x25B2)), QStringLiteral("Curve Up"));
  btn_CurveDown = ToolButton(bar, QString(QChar(0x25BC)), QStringLiteral("Curve Down"));
  layout->addWidget(bar);

  Data1 = new QTableWidget(0, 2, this);
  Data1->setObjectName(QStringLiteral("Data1"));
  Data1->setHorizontalHeaderLabels({QStringLiteral("Id"), QStringLiteral("Standard Value")});
  Data1->verticalHeader()->hide();
  Data1->setColumnWidth(0, 50);
  Data1->setColumnWidth(1, 308);
  Data1->setSelectionBehavior(QAbstractItemView::SelectRows);
  Data1->setSelectionMode(QAbstractItemView::SingleSelection);
  layout->addWidget(Data1, 1);

  auto* info = new QWidget(this);
  info->setObjectName(QStringLiteral("pnl_TimeInformation"));
  auto* il = new QVBoxLayout(info);
  il->setContentsMargins(0, 0, 0, 0);
  auto* names = new QHBoxLayout;
  names->addWidget(new QLabel(QStringLiteral("Well :")));
  txtWellName = new QLineEdit;
  txtWellName->setReadOnly(true);
  names->addWidget(txtWellName, 1);
  names->addWidget(new QLabel(QStringLiteral("Wellbore :")));
  txtWellboreName = new QLineEdit;
  txtWellboreName->setReadOnly(true);
  names->addWidget(txtWellboreName, 1);
  names->addSpacing(20);
  il->addLayout(names);
  RangePanel = new QWidget;
  il->addWidget(RangePanel);
  // The derived constructors insert their interval box at index 1, right after the label, so the
  // label must stay the first item of this row.
  auto* kind = IntervalRow = new QHBoxLayout;
  lblInterval = new QLabel(QStringLiteral("Interval"));
  kind->addWidget(lblInterval);
  kind->addStretch(1);
  kind->addWidget(new QLabel(QStringLiteral("Export as")));
  txtExportas = new QComboBox;
  txtExportas->addItems({QStringLiteral("CSV File"), QStringLiteral("LAS File")});
  txtExportas->setCurrentIndex(0);
  kind->addWidget(txtExportas);
  kind->addSpacing(20);
  il->addLayout(kind);
  layout->addWidget(info);

  AddOkCancelRow(layout, btnOk, btnCancel);
  err1 = new TErrorMarker(this);

  connect(btn_AddCurve, &QToolButton::clicked, this, &TExportDialogBase::btn_AddCurveClick);
  connect(btn_DeleteCurve, &QToolButton::clicked, this, &TExportDialogBase::btn_DeleteCurveClick);
  connect(btn_UpCurve, &QToolButton::clicked, this, &TExportDialogBase::btn_UpCurveClick);
  connect(btn_CurveDown, &QToolButton::clicked, this, &TExportDialogBase::btn_CurveDownClick);
  connect(btnOk, &QPushButton::clicked, this, &TExportDialogBase::btnOkClick);
  connect(btnCancel, &QPushButton::clicked, this, &TExportDialogBase::btnCancelClick);
}

// Only stores copies; FormShow fills the text boxes and the grid from them, so a call made while
// the dialog is open does not change what is already shown.
void TExportDialogBase::SetExportInfo(const std::vector<localdb::StandardValue_Struct>& standardValues,
                                      const QString& wellName, const QString& wellboreName,
                                      const QString& wellId, const QString& wellboreId,
                                      const QString& userName) {
  StandardValueList = standardValues;
  WellName = wellName;
  WellboreName = wellboreName;
  WellID = wellId;
  WellboreID = wellboreId;
  UserName = userName;
}

// m_filled lasts from the first show until done(), so hiding or minimising keeps the edits while
// the next exec() fills the dialog afresh.
void TExportDialogBase::showEvent(QShowEvent* e) {
  if (!m_filled) {
    m_filled = true;
    FormShow();
  }
  QDialog::showEvent(e);
}

void TExportDialogBase::done(int result) {
  m_filled = false;
  QDialog::done(result);
}

// During the wait this only raises a flag. btnOkClick sees it when its wait ends, closes the
// loading form and then calls QDialog::reject() itself, so the dialog is not closed under its own
// running handler.
void TExportDialogBase::reject() {
  if (m_waiting)
    m_cancelled = true;
  else
    QDialog::reject();
}

QString TExportDialogBase::CurveListPath() const {
  return sessionfile::UserFilePath(m_prefix, UserName, QStringLiteral(".exp"));
}

void TExportDialogBase::FormShow() {
  txtWellName->setText(WellName);
  txtWellboreName->setText(WellboreName);
  Data1->setRowCount(0);
  const QString path = CurveListPath();
  QFile f(path);
  // No path, no file or an unreadable one leaves the grid empty, and the dialog opens with no
  // curves.
  if (!path.isEmpty() && f.open(QIODevice::ReadOnly)) {
    const QStringList rows = UnpackCurveList(f.readAll());
    for (const QString& r : rows) {
      btn_AddCurveClick();
      SetRowValue(RowCount() - 1, r);
    }
  }
}

int TExportDialogBase::RowCount() const { return Data1->rowCount(); }

QString TExportDialogBase::RowValue(int row) const {
  auto* box = qobject_cast<QComboBox*>(Data1->cellWidget(row, 1));
  return box ? box->currentText() : QString();
}

void TExportDialogBase::SetRowValue(int row, const QString& userValue) {
  auto* box = qobject_cast<QComboBox*>(Data1->cellWidget(row, 1));
  if (!box)
    return;
  // An empty text that matches no entry leaves i at -1, which clears the choice; SwapRows needs
  // this to move a row where nothing is chosen yet.
  int i = box->findText(userValue, Qt::MatchExactly);
  if (i < 0 && !userValue.isEmpty()) {
    // A value no longer in the list is kept as it was saved.
    box->addItem(userValue);
    i = box->count() - 1;
  }
  box->setCurrentIndex(i);
}

void TExportDialogBase::btn_AddCurveClick() {
  const int row = Data1->rowCount();
  Data1->insertRow(row);
  auto* id = new QTableWidgetItem(QString::number(row + 1));
  id->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  Data1->setItem(row, 0, id);
  auto* box = new QComboBox;
  box->setMaxVisibleItems(20);
  for (const auto& sv : StandardValueList)
    box->addItem(sv.UserValue);
  // A filled combo box would otherwise show its first entry, and an untouched row would be
  // exported as that curve.
  box->setCurrentIndex(-1);
  Data1->setCellWidget(row, 1, box);
}

void TExportDialogBase::btn_DeleteCurveClick() {
  const int row = Data1->currentRow();
  if (Data1->rowCount() == 0 || row < 0)
    return;
  if (platform::GetPrompter().Message(this, QStringLiteral("Morwick"),
                                      QStringLiteral("Are you Sure You Want to Delete Selected Rows?"),
                                      platform::MsgIcon::Question,
                                      platform::mbYes | platform::mbNo) != platform::mbYes)
    return;
  Data1->removeRow(row);
  // The ids follow the position, so the rows below the removed one move up by one: of 1, 2, 3
  // without the second, 1 and 2 remain.
  for (int r = 0; r < Data1->rowCount(); ++r)
    Data1->item(r, 0)->setText(QString::number(r + 1));
}

// Swaps the chosen texts and leaves the id cells and combo boxes where they are, so the numbering
// stays right. Both texts are read before either is written. b is the target row, and the
// selection follows the moved curve there so that repeated clicks carry it on.
void TExportDialogBase::SwapRows(int a, int b) {
  const QString va = RowValue(a), vb = RowValue(b);
  SetRowValue(a, vb);
  SetRowValue(b, va);
  Data1->setCurrentCell(b, 0);
}

void TExportDialogBase::btn_UpCurveClick() {
  const int row = Data1->currentRow();
  if (row > 0)
    SwapRows(row, row - 1);
}

void TExportDialogBase::btn_CurveDownClick() {
  const int row = Data1->currentRow();
  if (row >= 0 && row < Data1->rowCount() - 1)
    SwapRows(row, row + 1);
}

// A curve chosen in two rows is written twice, and rows with nothing usable add nothing. Both
// CheckInput methods take an empty result as no curves added.
QString TExportDialogBase::CurveText() const {
  QString text;
  for (int r = 0; r < RowCount(); ++r) {
    const QString sv = HelperAppManager::GetStandardValue(StandardValueList, RowValue(r));
    // Only a standard value that can name an element goes into the request.
    if (IsXmlName(sv))
      text += QLatin1Char('<') + sv + QStringLiteral("/>\n");
  }
  return text;
}

// Saves the shown user values rather than the standard values, and a row with no choice as an
// empty text, so the next opening finds the same rows in the same order.
void TExportDialogBase::WriteCurveList() {
  QStringList rows;
  for (int r = 0; r < RowCount(); ++r)
    rows << RowValue(r);
  sessionfile::WriteFileAtomic(CurveListPath(), PackCurveList(rows), "WriteCurveList");
}

void TExportDialogBase::btnOkClick() {
  // A second OK during the wait is ignored, and a failed check leaves the dialog open with its
  // marker shown.
  if (m_waiting || !CheckInput())
    return;
  ExportRequest r;
  r.Csv = txtExportas->currentIndex() == 0;
  r.WellID = WellID;
  r.WellboreID = WellboreID;
  r.CurveText = CurveText();
  FillRange(r);

  QByteArray result;
  TFrmLoading* loading = HelperAppManager::ShowLoadingForm(this);
  // Beside the dialog: where it first comes up (the middle of the screen)
  // it may cover the Cancel that ends the wait.
  HelperAppManager::PlaceLoadingBeside(loading, this);
  try {
    ExportWorkFn work = Runner ? Runner(r) : nullptr;
    if (work) {
      // Only Cancel reaches the dialog while the export runs; it ends the
      // wait, and the export is given up (abandoned, never waited for) as
      // it goes.
      TPendingAnswer<QByteArray> pending("frm_Export", std::move(work));
      m_waiting = true;
      m_cancelled = false;
      btnOk->setEnabled(false);
      // False means this object is gone, so nothing of it may be touched after that, not even to
      // reset m_waiting.
      if (!WaitModal(this, [&] { return m_cancelled || pending.Finished(); }, 20, btnCancel))
        return;  // the dialog went with its owner
      m_waiting = false;
      btnOk->setEnabled(true);
      if (!m_cancelled)
        result = pending.Take().value_or(QByteArray());
    }
  } catch (const std::exception& e) {
    // Without this reset OK would be ignored and reject() would only set its flag, and the dialog
    // could not be closed.
    m_waiting = false;
    btnOk->setEnabled(true);
    LogException("frm_Export", "btnOkClick", e);
    result.clear();
  }
  HelperAppManager::CloseLoadingForm(loading);
  // A cancelled export closes the dialog through the base class and skips the saving of both the
  // file and the curve list. The flag is cleared because the same dialog may be shown again.
  if (m_cancelled) {
    m_cancelled = false;
    QDialog::reject();
    return;
  }

  if (result.isEmpty()) {
    // Nothing came back: say so rather than save an empty file.
    HelperAppManager::ShowCommunicationError();
  } else {
    const QString ext = r.Csv ? QStringLiteral(".csv") : QStringLiteral(".LAS");
    const QString filter = r.Csv ? QStringLiteral("Excel File (*.csv)") : QStringLiteral("LAS File (*.LAS)");
    const QString name = platform::AskSaveFileName(this, QStringLiteral("Save Data"), filter, ext);
    if (!name.isEmpty()) {
      // The user's own file, to open in other programs or pass on: not
      // kept to the owner as the session files are.
      if (sessionfile::WriteFileAtomic(name, ToCrLf(result), "btnOkClick", false)) {
        if (OpenFile)
          OpenFile(name);
      } else {
        platform::ShowError(this, QStringLiteral("Morwick"),
                            QStringLiteral("Cannot save \"%1\".").arg(name));
      }
    }
  }
  // Reached with or without a saved file: after a failed export or a failed save the curve list is
  // still stored and the dialog closes.
  WriteCurveList();
  accept();
}

void TExportDialogBase::btnCancelClick() { reject(); }

// ---- by depth -----------------------------------------------------------

namespace {
QDoubleSpinBox* DepthBox(double start) {
  auto* b = new QDoubleSpinBox;
  b->setRange(-1e9, 1e9);
  b->setDecimals(2);
  b->setSingleStep(1);
  b->setValue(start);
  return b;
}
} // namespace

Tfrm_ExportDepth::Tfrm_ExportDepth(QWidget* owner)
    : TExportDialogBase(owner, QStringLiteral("frm_ExportDepth"), QStringLiteral("DepthExpCurves_")) {
  setWindowTitle(QStringLiteral("Export By Depth"));
  auto* l = new QHBoxLayout(RangePanel);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(new QLabel(QStringLiteral("Depth From")));
  txtStartDepth = DepthBox(0);
  txtStartDepth->setObjectName(QStringLiteral("txtStartDepth"));
  l->addWidget(txtStartDepth);
  l->addWidget(new QLabel(QStringLiteral("Depth to")));
  txtEndDepth = DepthBox(0.1);
  txtEndDepth->setObjectName(QStringLiteral("txtEndDepth"));
  l->addWidget(txtEndDepth);
  l->addSpacing(20);
  txtInterval = new QDoubleSpinBox;
  txtInterval->setObjectName(QStringLiteral("txtInterval"));
  // Two places, so that a typed 0.25 is taken as typed.
  txtInterval->setDecimals(2);
  txtInterval->setRange(0, 1e6);
  txtInterval->setSingleStep(0.1);
  txtInterval->setValue(0.1);
  IntervalRow->insertWidget(1, txtInterval);
  connect(txtInterval, &QDoubleSpinBox::valueChanged, this, &Tfrm_ExportDepth::txtIntervalChange);
}

void Tfrm_ExportDepth::txtIntervalChange() {
  if (txtInterval->value() < 0.1)
    txtInterval->setValue(0.1);
}

bool Tfrm_ExportDepth::CheckInput() {
  err1->hide();
  if (txtStartDepth->value() > txtEndDepth->value()) {
    err1->ShowAt(txtStartDepth, QStringLiteral("Please Enter start depth less than end depth"));
    return false;
  }
  if (txtInterval->value() < 0.1 - 1e-9) {
    err1->ShowAt(txtInterval, QStringLiteral("Please Enter Interval bigger than 0.1"));
    return false;
  }
  if (CurveText().isEmpty()) {
    err1->ShowAt(txtWellName, QStringLiteral("Please Add Curves"));
    return false;
  }
  return true;
}

// The depths are sent with two decimals, 1234.5 as "1234.50", but the interval as whole tenths:
// 0.25 is sent as "2".
void Tfrm_ExportDepth::FillRange(ExportRequest& r) const {
  r.ByDepth = true;
  // Depths travel as numbers with a full stop whatever the locale.
  r.StartDepth = QString::number(txtStartDepth->value(), 'f', 2);
  r.EndDepth = QString::number(txtEndDepth->value(), 'f', 2);
  r.Interval = QString::number(IntervalTenths(txtInterval->value()));
}

// ---- by time --------------------------------------------------------------

Tfrm_ExportTime::Tfrm_ExportTime(QWidget* owner)
    : TExportDialogBase(owner, QStringLiteral("frm_ExportTime"), QStringLiteral("TimeExpCurves_")) {
  setWindowTitle(QStringLiteral("Export By Time"));
  // CheckInput asks this for the current day, so replacing it moves the latest day that may be
  // chosen.
  Today = [] { return QDate::currentDate(); };
  auto* grid = new QVBoxLayout(RangePanel);
  grid->setContentsMargins(0, 0, 0, 0);
  auto makeRow = [&](const QString& dateLabel, QDateEdit*& date, const QString& timeLabel,
                     QTimeEdit*& time, const char* dateName) {
    auto* l = new QHBoxLayout;
    l->addWidget(new QLabel(dateLabel));
    date = new QDateEdit(QDate::currentDate());
    date->setObjectName(QString::fromLatin1(dateName));
    date->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    date->setCalendarPopup(true);
    l->addWidget(date);
    l->addWidget(new QLabel(timeLabel));
    time = new QTimeEdit(QTime(0, 0));
    time->setDisplayFormat(QStringLiteral("HH:mm"));
    l->addWidget(time);
    l->addSpacing(20);
    grid->addLayout(l);
  };
  makeRow(QStringLiteral("Date From"), txtStartDate, QStringLiteral("Time From"), txtStartTime,
          "txtStartDate");
  makeRow(QStringLiteral("Date to"), txtEndDate, QStringLiteral("Time to"), txtEndTime, "txtEndDate");
  txtInterval = new QSpinBox;
  txtInterval->setObjectName(QStringLiteral("txtInterval"));
  txtInterval->setRange(0, 1000000);
  txtInterval->setValue(10);
  IntervalRow->insertWidget(1, txtInterval);
  IntervalRow->insertWidget(2, new QLabel(QStringLiteral("Sec")));
  connect(txtInterval, &QSpinBox::valueChanged, this, &Tfrm_ExportTime::txtIntervalChange);
}

void Tfrm_ExportTime::txtIntervalChange() {
  if (txtInterval->value() < 1)
    txtInterval->setValue(1);
}

// The offset is taken for the given date and not for today: in a zone one hour ahead of UTC in
// winter and two in summer, 12:00 becomes 11:00 UTC in January and 10:00 UTC in July.
int64_t Tfrm_ExportTime::LocalToUtc(const QDate& date, const QTime& time) {
  return QDateTime(date, time, QTimeZone::systemTimeZone()).toSecsSinceEpoch();
}

bool Tfrm_ExportTime::CheckInput() {
  err1->hide();
  const QDate today = Today();
  const QDate start = txtStartDate->date();
  const QDate end = txtEndDate->date();
  if (!start.isValid() || start > today) {
    err1->ShowAt(txtStartDate, QStringLiteral("Please Choose Start Date BeforeOr Today"));
    return false;
  }
  if (!end.isValid() || end > today) {
    err1->ShowAt(txtEndDate, QStringLiteral("Please Choose End Date BeforeOr Today"));
    return false;
  }
  // Start and end may be the same day; only an earlier end is refused, after both dates were found
  // valid.
  if (end < start) {
    err1->ShowAt(txtEndDate, QStringLiteral("Please Choose End after start date"));
    return false;
  }
  if (txtInterval->value() < 1) {
    err1->ShowAt(txtInterval, QStringLiteral("Please Enter interval bigger than 1"));
    return false;
  }
  if (CurveText().isEmpty()) {
    err1->ShowAt(txtWellName, QStringLiteral("Please Add Curves"));
    return false;
  }
  return true;
}

// Sends both ends as UTC seconds and the interval as plain seconds, not in tenths as the depth
// export does.
void Tfrm_ExportTime::FillRange(ExportRequest& r) const {
  r.ByDepth = false;
  r.StartTime = LocalToUtc(txtStartDate->date(), txtStartTime->time());
  r.EndTime = LocalToUtc(txtEndDate->date(), txtEndTime->time());
  r.Interval = QString::number(txtInterval->value());
}
