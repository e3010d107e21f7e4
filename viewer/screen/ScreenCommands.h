#pragma once
// What the screen window's commands (curve editing, alarm limits, exports,
// the comment box) need from the program around the window: the session
// that messages are sent with, the standard values, the two edit dialogs
// and the shell that opens an exported file. The main window installs its
// own; without one (tests, tools) the defaults below answer, and tests put
// in scripted dialogs.
#include "viewer/document/ScreenModel.h"

#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QWidget;
class Session;

namespace screen {

// The curve dialog of one graph. Edit returns false when the user cancelled
// (Cancel, Esc, the close box); otherwise curves holds the edited list.
class CurveEditDialog {
public:
  virtual ~CurveEditDialog() = default;
  virtual bool Edit(std::vector<viewer::CurveObj>& curves, bool logarithmic) = 0;
};

// The alarm-limit dialog. Edit returns false when the user did not confirm;
// otherwise min and max hold the new limits.
class AlarmLimitDialog {
public:
  virtual ~AlarmLimitDialog() = default;
  virtual bool Edit(bool editMode, float& min, float& max) = 0;
};

class CommandHost {
public:
  virtual ~CommandHost() = default;

  // The session messages are sent with; null: nothing is sent.
  virtual Session* MessageSession() const { return nullptr; }
  // (standard value, the user's name for it), in table order.
  virtual std::vector<std::pair<QString, QString>> StandardValueNames() const { return {}; }
  // A dialog made for one use, owned by the caller; null: no dialog.
  virtual std::unique_ptr<CurveEditDialog> MakeCurveDialog(QWidget* owner) const;
  virtual std::unique_ptr<AlarmLimitDialog> MakeAlarmDialog(QWidget* owner) const;
  // Opens a written export with the program the desktop associates with it.
  virtual void OpenFile(const QString& path) const;
  // UTC epoch seconds now: the time stamp of a sent message, and the now
  // that history windows are counted up to.
  virtual int64_t UtcNow() const;
};

CommandHost& Commands();
// Installs host (not owned); nullptr puts the default back.
void SetCommandHost(CommandHost* host);

} // namespace screen
