#pragma once
// The export dialogs: chosen curves of one well and wellbore over a depth or
// a time range, fetched as a finished CSV or LAS file from the server's
// export service and saved where the user says. The curve list is kept per
// user for the next time.
//
// Caller: SetExportInfo(standard values, well name, wellbore name, well
// uid, wellbore uid, user name); set Runner (gives the work of one export,
// which the dialog runs on a worker of its own); exec(). OpenFile (default: the desktop's program for the
// file type) and, in the time dialog, Today may be replaced.
#include "localdb/LocalTables.h"
#include "viewer/threads/ThreadProtocol.h"

#include <QByteArray>
#include <QDialog>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTableWidget;
class QTimeEdit;
class QToolButton;
class QPushButton;
class TErrorMarker;

// What one export asks of the server.
struct ExportRequest {
  bool Csv = true;
  QString WellID;
  QString WellboreID;
  QString CurveText;  // "<standard value/>" and a line feed per curve
  bool ByDepth = true;
  QString StartDepth, EndDepth;  // depth export: the boxes' texts
  int64_t StartTime = 0, EndTime = 0;  // time export: UTC epoch seconds
  QString Interval;  // tenths of the depth step, or seconds
};

// The work of one export, run on a worker: the export's text, empty when
// none came. The worker's stop is set once the dialog gives the export up.
using ExportWorkFn = TAnswerJob<QByteArray>::Work;
using ExportRunnerFn = std::function<ExportWorkFn(const ExportRequest&)>;

// The number of tenths an interval asks for: floor(interval x 10), robust
// to the binary form of values such as 2.3.
int IntervalTenths(double interval);
// Whether text may name an XML element.
bool IsXmlName(const QString& text);
// Line feeds not preceded by a carriage return become CR LF.
QByteArray ToCrLf(const QByteArray& bytes);
// The curve-list file: count, then one 251-byte zero-terminated text per
// row. Reading stops at the first incomplete record or impossible count.
QByteArray PackCurveList(const QStringList& rows);
QStringList UnpackCurveList(const QByteArray& bytes);

class TExportDialogBase : public QDialog {
  Q_OBJECT
public:
  void SetExportInfo(const std::vector<localdb::StandardValue_Struct>& standardValues,
                     const QString& wellName, const QString& wellboreName, const QString& wellId,
                     const QString& wellboreId, const QString& userName);

  ExportRunnerFn Runner;
  std::function<void(const QString&)> OpenFile;

  std::vector<localdb::StandardValue_Struct> StandardValueList;
  QString UserName, WellName, WellboreName, WellID, WellboreID;

  void FormShow();
  void btn_AddCurveClick();
  void btn_DeleteCurveClick();
  void btn_UpCurveClick();
  void btn_CurveDownClick();
  void btnOkClick();
  void btnCancelClick();
  // Cancel, Esc or the close box while the export runs end the wait (and
  // the export); the dialog then closes with nothing offered.
  void reject() override;

  // Grid access by row.
  int RowCount() const;
  QString RowValue(int row) const;
  void SetRowValue(int row, const QString& userValue);
  // The curve-list file of this dialog and user; empty for a refused name.
  QString CurveListPath() const;
  // The curve text of the rows whose user value has a standard value that
  // can name an element; empty when none has.
  QString CurveText() const;
  // Runs the checks; false leaves err1 beside the offending box.
  virtual bool CheckInput() = 0;

  QToolButton* btn_AddCurve;
  QToolButton* btn_DeleteCurve;
  QToolButton* btn_UpCurve;
  QToolButton* btn_CurveDown;
  QTableWidget* Data1;
  QLineEdit* txtWellName;
  QLineEdit* txtWellboreName;
  QComboBox* txtExportas;
  TErrorMarker* err1;
  QPushButton* btnOk;
  QPushButton* btnCancel;

protected:
  TExportDialogBase(QWidget* owner, const QString& objectName, const QString& curveListPrefix);
  // Filled when the dialog opens, not at every show (a restore from
  // minimised would throw the user's edits away).
  void showEvent(QShowEvent* e) override;
  void done(int result) override;
  // Fills the range and interval of the request.
  virtual void FillRange(ExportRequest& r) const = 0;
  QWidget* RangePanel;  // the twins place their range boxes here
  QLabel* lblInterval;
  QHBoxLayout* IntervalRow;  // "Interval", the twin's box, "Export as"

private:
  void SwapRows(int a, int b);
  void WriteCurveList();
  QString m_prefix;
  bool m_filled = false;
  bool m_waiting = false;
  bool m_cancelled = false;
};

class Tfrm_ExportDepth : public TExportDialogBase {
  Q_OBJECT
public:
  explicit Tfrm_ExportDepth(QWidget* owner = nullptr);
  bool CheckInput() override;
  void txtIntervalChange();

  QDoubleSpinBox* txtStartDepth;
  QDoubleSpinBox* txtEndDepth;
  QDoubleSpinBox* txtInterval;

protected:
  void FillRange(ExportRequest& r) const override;
};

class Tfrm_ExportTime : public TExportDialogBase {
  Q_OBJECT
public:
  explicit Tfrm_ExportTime(QWidget* owner = nullptr);
  bool CheckInput() override;
  void txtIntervalChange();
  // A local date and time as UTC epoch seconds, by the zone rules in force
  // at that moment.
  static int64_t LocalToUtc(const QDate& date, const QTime& time);

  std::function<QDate()> Today;
  QDateEdit* txtStartDate;
  QTimeEdit* txtStartTime;
  QDateEdit* txtEndDate;
  QTimeEdit* txtEndTime;
  QSpinBox* txtInterval;

protected:
  void FillRange(ExportRequest& r) const override;
};

extern Tfrm_ExportDepth* frm_ExportDepth;
extern Tfrm_ExportTime* frm_ExportTime;
