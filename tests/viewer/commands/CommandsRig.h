/*
 * Opens a screen window from a fixture, lets a test click its menu items, and keeps what the
 * commands asked for. TestCommands answers the dialog requests from queues that the test fills
 * beforehand and records the arguments of the dialog calls. CommandsTest installs it as the
 * command host before a window is built, and destroys the window before it removes the host. A
 * test calls Build, chooses a target through a mouse-down handler, queues an answer and then calls
 * Click.
 */
#pragma once
// A screen window with every kind of menu target (tracks, a lithology
// column, value controls, data tables, comment boxes), a host whose
// dialogs, clock and shell the tests script, and a prompter that records.
#include "localdb/LocalTables.h"
#include "platform/Prompter.h"
#include "support/TestEnv.h"
#include "viewer/screen/MDIScreenForm.h"
#include "viewer/screen/ScreenCommands.h"
#include "viewer/screen/ScreenHost.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>

#include <deque>
#include <functional>
#include <memory>

class TestCommands : public screen::CommandHost {
public:
  struct CurveAnswer {
    bool ok = false;
    std::function<void(std::vector<viewer::CurveObj>&)> edit;
  };
  struct AlarmAnswer {
    bool ok = false;
    float min = 0, max = 0;
  };
  class Curves : public screen::CurveEditDialog {
  public:
    explicit Curves(const TestCommands* h) : m_h(h) {}
    bool Edit(std::vector<viewer::CurveObj>& curves, bool logarithmic) override {
      // Recorded before the answer is applied, so the test sees the curves as the command passed
      // them in, not as edited.
      m_h->curveCalls.push_back({curves, logarithmic});
      // With nothing queued the dialog acts as cancelled, but the call has been recorded, so a
      // test can still count it.
      if (m_h->curveAnswers.empty())
        return false;
      CurveAnswer a = m_h->curveAnswers.front();
      m_h->curveAnswers.pop_front();
      // The edit runs even when ok is false, so a test can check that the caller drops the changes
      // of a cancelled dialog.
      if (a.edit)
        a.edit(curves);
      return a.ok;
    }
    const TestCommands* m_h;
  };
  class Alarm : public screen::AlarmLimitDialog {
  public:
    explicit Alarm(const TestCommands* h) : m_h(h) {}
    bool Edit(bool editMode, float& min, float& max) override {
      m_h->alarmCalls.push_back({editMode, min, max});
      if (m_h->alarmAnswers.empty())
        return false;
      const AlarmAnswer a = m_h->alarmAnswers.front();
      m_h->alarmAnswers.pop_front();
      // Unlike Curves, a cancelled answer leaves min and max untouched.
      if (a.ok) {
        min = a.min;
        max = a.max;
      }
      return a.ok;
    }
    const TestCommands* m_h;
  };

  Session* MessageSession() const override { return session; }
  std::vector<std::pair<QString, QString>> StandardValueNames() const override { return names; }
  std::unique_ptr<screen::CurveEditDialog> MakeCurveDialog(QWidget*) const override {
    return std::make_unique<Curves>(this);
  }
  std::unique_ptr<screen::AlarmLimitDialog> MakeAlarmDialog(QWidget*) const override {
    return std::make_unique<Alarm>(this);
  }
  void OpenFile(const QString& path) const override { opened.push_back(path); }
  int64_t UtcNow() const override { return now; }

  Session* session = nullptr;
  std::vector<std::pair<QString, QString>> names;
  int64_t now = 0;
  // Mutable because the host's methods are const and the dialogs hold a const pointer to it.
  // Answers are taken from the front, one for each Edit call.
  mutable std::deque<CurveAnswer> curveAnswers;
  mutable std::deque<AlarmAnswer> alarmAnswers;
  struct CurveCall {
    std::vector<viewer::CurveObj> curves;
    bool logarithmic;
  };
  struct AlarmCall {
    bool editMode;
    float min, max;
  };
  mutable std::vector<CurveCall> curveCalls;
  mutable std::vector<AlarmCall> alarmCalls;
  mutable std::vector<QString> opened;
};

class CommandsTest : public MorwickTest {
protected:
  void SetUp() override {
    MorwickTest::SetUp();
    InstallProgramData();
    QDir().mkpath(TempPath(QString()));
    screen::SetCommandHost(&commands);
  }
  void TearDown() override {
    // Reset here because the member would otherwise outlive TearDown and be destroyed without its
    // host.
    window.reset();
    screen::SetCommandHost(nullptr);
    localdb::CloseThreadDatabase();
    MorwickTest::TearDown();
  }
  TMDIForm* Build(const QString& fixture = QStringLiteral("commands.xml")) {
    // A second Build destroys the previous window, so pointers to its controls and records dangle
    // from here on.
    window = std::make_unique<TMDIForm>(nullptr, testenv::FixturePath("screens/" + fixture), 0);
    window->resize(1200, 900);
    window->StartTime = kStart;
    window->GetScreenObjects(true);
    return window.get();
  }
  template <class T = QWidget> T* Control(const QString& name) const {
    return window->findChild<T*>(name);
  }
  // The window owns the record; null if no record has that name.
  viewer::ScreenObject* Record(const QString& name) const {
    for (const auto& r : window->ScreenObjects)
      if (r->Name == name)
        return r.get();
    return nullptr;
  }
  QAction* Item(const char* name) const { return window->MenuItem(QString::fromLatin1(name)); }
  // Clicks a menu item as the user would, after the menu was opened.
  void Click(const char* name) {
    QAction* a = Item(name);
    // A failed ASSERT returns from Click only; the calling test goes on.
    ASSERT_TRUE(a) << name;
    a->trigger();
    CloseMenus();
  }
  void CloseMenus() {
    for (QMenu* m : {window->PopupMenu1, window->Precision_Menu, window->DTable_PopupMenu})
      m->hide();
  }

  static constexpr int64_t kStart = 1765800000;
  TestCommands commands;
  platform::ScriptedPrompter prompter;
  // Declared after prompter so that it is destroyed first, while the prompter it points to still
  // exists.
  platform::ScopedPrompter scoped{&prompter};
  std::unique_ptr<TMDIForm> window;
};
