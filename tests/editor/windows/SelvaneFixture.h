#pragma once
// The editor's main window in a temporary data and program folder, with
// scripted message boxes and file dialogs.
#include "editor/windows/MainScreen.h"
#include "editor/windows/WorkSpace.h"
#include "platform/Prompter.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <memory>

class SelvaneTest : public MorwickTest {
protected:
  void SetUp() override {
    MorwickTest::SetUp();
    InstallProgramData();
    QDir().mkpath(TempPath(QString()));
    platform::SetPrompter(&prompter);
  }
  void TearDown() override {
    main.reset();
    platform::SetPrompter(nullptr);
    MorwickTest::TearDown();
  }
  // The main window as the program starts it: args joined, first showing.
  TMainScreen& Start(const QStringList& args = {}) {
    main = std::make_unique<TMainScreen>(args);
    main->show();
    main->FormShow();
    QCoreApplication::processEvents();
    return *main;
  }
  TWorkSpace_Frm& Surface() { return *main->WorkSpace_Frm; }
  // Drags a palette caption onto target and drops it at pos (target's
  // coordinates), as a user's drag from the palette ends.
  static void Drop(QWidget* target, QPoint pos, const char* caption) {
    QMimeData data;
    data.setText(QString::fromLatin1(caption));
    QDragEnterEvent enter(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(pos), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
  }
  // A press (and release) of button on w at pos.
  static void Press(QWidget* w, QPoint pos, Qt::MouseButton button = Qt::LeftButton) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(pos), w->mapToGlobal(QPointF(pos)), button,
                      button, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
  }
  static void Release(QWidget* w, QPoint pos, Qt::MouseButton button = Qt::LeftButton) {
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(pos), w->mapToGlobal(QPointF(pos)), button,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &release);
  }
  static void MoveTo(QWidget* w, QPoint pos) {
    QMouseEvent move(QEvent::MouseMove, QPointF(pos), w->mapToGlobal(QPointF(pos)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &move);
  }
  editor::ScreenObject* Find(const char* name) {
    return editor::FindByName(main->Model.ScreenObjects, name);
  }
  static QString Fixture(const char* name) {
    return testenv::FixturePath(QStringLiteral("screens/") + QLatin1String(name));
  }

  platform::ScriptedPrompter prompter;
  std::unique_ptr<TMainScreen> main;
};
