#include "viewer/dialogs/HelperAppManager.h"

#include "viewer/dialogs/AppTerminate.h"

#include "common/ErrorLog.h"
#include "platform/Prompter.h"
#include "viewer/dialogs/FrmLoading.h"
#include "viewer/threads/ThreadProtocol.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <exception>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace HelperAppManager {

bool CheckExistMapping(int kind, const QString& wellId, const QString& wellboreId) {
  try {
    QString sql;
    localdb::Params params{wellId, wellboreId};
    if (kind == RealtimeMapping) {
      sql = QStringLiteral("SELECT WitsmlWellID, WitsmlWellboreID FROM WitsmlRealtimeMapping "
                           "WHERE WitsmlWellID = ? AND WitsmlWellboreID = ?");
    } else if (kind == LogMapping) {
      sql = QStringLiteral("SELECT WitsmlWellID, WitsmlWellboreID FROM WitsmlWellLogDepthMapping "
                           "WHERE WitsmlWellID = ? AND WitsmlWellboreID = ? UNION "
                           "SELECT WitsmlWellID, WitsmlWellboreID FROM WitsmlWellLogTimeMapping "
                           "WHERE WitsmlWellID = ? AND WitsmlWellboreID = ?");
      params << wellId << wellboreId;
    } else {
      throw localdb::EDatabaseError("Unknown mapping kind " + std::to_string(kind));
    }
    return localdb::SelectFirst(sql, params).has_value();
  } catch (const std::exception& e) {
    LogException("HelperAppManager", "CheckExistMapping", e);
  }
  return false;
}

int RoundUpDown_Ten(int value) {
  if (value <= 0)
    return 0;
  return value - value % 10;
}

void ShowCommunicationError() {
  platform::GetPrompter().Message(
      nullptr, QStringLiteral("Morwick"),
      QStringLiteral("Communication Error.\n if you continue receive the same Message, please "
                     "contact the system adminstrator."),
      platform::MsgIcon::Error, platform::mbOK);
}

TFrmLoading* ShowLoadingForm(QWidget* owner) {
  auto* form = new TFrmLoading(owner);
  form->setWindowFlag(Qt::WindowStaysOnTopHint, true);
  form->show();
  form->raise();
  form->loadingAnimation->show();
  form->loadingAnimation->Start();
  return form;
}

void CloseLoadingForm(TFrmLoading* form) {
  if (!form)
    return;
  // The window system activates the form some time after it was shown and
  // gives the activation to nobody once it went. Where the program had the
  // activation (this form, another loading window or the window the form
  // stands over), that window asks for it back; the request comes after
  // the form's own, so it holds in whatever order the window system gets
  // to them. A program the user left for another keeps out of the way.
  QPointer<QWidget> under(form->parentWidget() ? form->parentWidget()->window() : nullptr);
  const QWindow* focus = QGuiApplication::focusWindow();
  bool handBack = false;
  if (under && focus) {
    handBack = focus == form->windowHandle() || focus == under->windowHandle();
    for (QWidget* w : QApplication::topLevelWidgets())
      handBack = handBack || (w->windowHandle() == focus && qobject_cast<TFrmLoading*>(w));
  }
  form->close();
  form->loadingAnimation->hide();
  form->loadingAnimation->Stop();
  delete form;
  if (handBack && under && under->isVisible())
    under->activateWindow();
}

void PlaceLoadingBeside(TFrmLoading* form, const QWidget* dialog) {
  if (!form || !dialog)
    return;
  const QRect d = dialog->frameGeometry();
  const QSize size = form->frameGeometry().size();
  QPoint at(d.right() + 8, d.center().y() - size.height() / 2);
  if (const QScreen* screen = dialog->screen()) {
    const QRect area = screen->availableGeometry();
    if (at.x() + size.width() > area.right())
      at.setX(d.left() - 8 - size.width());
    at.setX(std::max(area.left(), at.x()));
    at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - size.height())));
  }
  form->move(at);
}

WaitEnd WaitWithLoading(QWidget* owner, TFrmLoading* form, const std::function<bool()>& done,
                        int boundMs) {
  if (done())
    return WaitEnd::Done;
  if (form != nullptr && form->Cancelled())
    return WaitEnd::Cancelled;
  const bool ownForm = form == nullptr;
  if (ownForm)
    form = ShowLoadingForm(owner);
  const bool wasCancellable = !form->btnCancel->isHidden();
  QPointer<TFrmLoading> formGuard(form);
  // A disabled owner disables the form it owns; its Cancel must stay live.
  form->setEnabled(true);
  form->SetCancellable(true);
  form->raise();
  QElapsedTimer clock;
  clock.start();
  WaitEnd end = WaitEnd::TimedOut;
  const bool stayed = WaitModal(
      owner,
      [&] {
        // The program's end cancels every wait.
        if (formGuard.isNull() || formGuard->Cancelled() || apptermination::Requested()) {
          end = WaitEnd::Cancelled;
          return true;
        }
        if (done()) {
          end = WaitEnd::Done;
          return true;
        }
        if (clock.elapsed() >= boundMs) {
          end = WaitEnd::TimedOut;
          return true;
        }
        return false;
      },
      20, form);
  if (!stayed)
    return WaitEnd::OwnerGone;
  if (ownForm)
    CloseLoadingForm(formGuard.data());
  else if (!formGuard.isNull()) {
    formGuard->SetCancellable(wasCancellable);
    // A Cancel on a form the wait borrowed (a download's, with a Cancel of
    // its own) stays pressed: the user ended the whole wait, not this
    // look-up alone.
    if (end == WaitEnd::Cancelled && wasCancellable)
      formGuard->MarkCancelled();
  }
  return end;
}

WaitEnd WaitBeside(QWidget* dialog, const std::function<bool()>& done, int boundMs) {
  QPointer<TFrmLoading> loading(ShowLoadingForm(dialog));
  PlaceLoadingBeside(loading, dialog);
  const WaitEnd end = WaitWithLoading(dialog, loading, done, boundMs);
  if (end != WaitEnd::OwnerGone && !loading.isNull())
    CloseLoadingForm(loading);
  return end;
}

const char* WaitEndName(WaitEnd end) {
  switch (end) {
  case WaitEnd::Done:
    return "done";
  case WaitEnd::Cancelled:
    return "cancelled";
  case WaitEnd::TimedOut:
    return "timed out";
  case WaitEnd::OwnerGone:
    return "owner gone";
  }
  return "";
}

QString GetUserValue(const std::vector<localdb::StandardValue_Struct>& list,
                     const QString& standardValue) {
  if (standardValue.isEmpty())
    return QString();
  for (const auto& e : list)
    if (e.StandardValue == standardValue)
      return e.UserValue;
  return QString();
}

QString GetStandardValue(const std::vector<localdb::StandardValue_Struct>& list,
                         const QString& userValue) {
  if (userValue.isEmpty())
    return QString();
  for (const auto& e : list)
    if (e.UserValue == userValue)
      return e.StandardValue;
  return QString();
}

namespace {

// Works on a folder handle and entry names relative to it, so no path is
// ever cut short and a folder swapped for a link meanwhile is not entered.
void EmptyFolder(int dirFd) {
  DIR* dir = ::fdopendir(dirFd);
  if (!dir) {
    ::close(dirFd);
    return;
  }
  std::vector<std::string> names;
  while (dirent* e = ::readdir(dir))
    if (e->d_name[0] != '.')
      names.emplace_back(e->d_name);
  const int fd = ::dirfd(dir);
  for (const std::string& name : names) {
    struct stat st {};
    if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
      continue;
    if (S_ISDIR(st.st_mode)) {
      const int sub = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (sub >= 0)
        EmptyFolder(sub);
      continue;
    }
    if (S_ISLNK(st.st_mode)) {
      // A link to a folder stands where a sub-folder would and stays; a
      // link to a readable file goes as a file would, its target stays.
      struct stat target {};
      if (::fstatat(fd, name.c_str(), &target, 0) != 0 || S_ISDIR(target.st_mode))
        continue;
    }
    if (::faccessat(fd, name.c_str(), R_OK, 0) == 0)
      ::unlinkat(fd, name.c_str(), 0);
  }
  ::closedir(dir);
}

} // namespace

void DeleteFolderContents(const QString& folder) {
  const QByteArray path = QFile::encodeName(folder);
  const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return;
  EmptyFolder(fd);
}

} // namespace HelperAppManager
