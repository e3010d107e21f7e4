/*
 * Connects screen windows to the main form through one registered command host and two dialog
 * adapters. The host is a child object of the main form, registering itself on construction and
 * unregistering on destruction. The adapters it makes build a fresh form for each Edit call, run
 * it modally and return false if it was cancelled.
 */
#include "viewer/mainwindow/ScreenCommandHost.h"

#include "viewer/dialogs/FrmEditCurves.h"
#include "viewer/dialogs/FrmSetAlarm.h"
#include "viewer/mainwindow/MainForm.h"
#include "viewer/screen/ScreenCommands.h"

#include <QObject>
#include <QPointer>

namespace {

class CurveDialog : public screen::CurveEditDialog {
public:
  CurveDialog(QWidget* owner, std::vector<localdb::StandardValue_Struct> standardValues)
      : m_owner(owner), m_standardValues(std::move(standardValues)) {}
  bool Edit(std::vector<viewer::CurveObj>& curves, bool logarithmic) override {
    TfrmEdit_Curves dialog(m_owner);
    // The global points at a stack object, so it is cleared before the form goes out of scope.
    frmEdit_Curves = &dialog;
    // The form gets the caller's vector by address, so it must stay alive until exec returns.
    dialog.SetCurves(&curves, m_standardValues, logarithmic);
    dialog.exec();
    frmEdit_Curves = nullptr;
    return !dialog.Cancelled;
  }

private:
  // Becomes null if the owner is destroyed before Edit, so no dangling parent is used.
  QPointer<QWidget> m_owner;
  std::vector<localdb::StandardValue_Struct> m_standardValues;
};

class AlarmDialog : public screen::AlarmLimitDialog {
public:
  explicit AlarmDialog(QWidget* owner) : m_owner(owner) {}
  bool Edit(bool editMode, float& min, float& max) override {
    TFrm_SetAlarm dialog(m_owner);
    Frm_SetAlarm = &dialog;
    dialog.EditMode = editMode;
    dialog.SetLimits(min, max);
    dialog.exec();
    Frm_SetAlarm = nullptr;
    // On cancel the caller's min and max stay untouched.
    if (dialog.Cancelled)
      return false;
    min = dialog.MinValue();
    max = dialog.MaxValue();
    return true;
  }

private:
  QPointer<QWidget> m_owner;
};

class MainCommandHost : public QObject, public screen::CommandHost {
public:
  explicit MainCommandHost(TMainForm* main) : QObject(main), m(main) {
    screen::SetCommandHost(this);
  }
  // As a child, this normally runs after the TMainForm part of the parent is already destroyed, so
  // it must not use m.
  ~MainCommandHost() override { screen::SetCommandHost(nullptr); }

  Session* MessageSession() const override { return &m->session(); }
  std::vector<std::pair<QString, QString>> StandardValueNames() const override {
    std::vector<std::pair<QString, QString>> out;
    for (const auto& v : m->StandardValueList())
      out.emplace_back(v.StandardValue, v.UserValue);
    return out;
  }
  // The list is passed by value, so an adapter keeps the standard values as they were when it was
  // made.
  std::unique_ptr<screen::CurveEditDialog> MakeCurveDialog(QWidget* owner) const override {
    return MakeFormCurveDialog(owner, m->StandardValueList());
  }
  std::unique_ptr<screen::AlarmLimitDialog> MakeAlarmDialog(QWidget* owner) const override {
    return MakeFormAlarmDialog(owner);
  }

private:
  TMainForm* m;
};

} // namespace

std::unique_ptr<screen::CurveEditDialog> MakeFormCurveDialog(
    QWidget* owner, std::vector<localdb::StandardValue_Struct> standardValues) {
  return std::make_unique<CurveDialog>(owner, std::move(standardValues));
}

std::unique_ptr<screen::AlarmLimitDialog> MakeFormAlarmDialog(QWidget* owner) {
  return std::make_unique<AlarmDialog>(owner);
}

void InstallScreenCommandHost(TMainForm* main) { new MainCommandHost(main); }
