// The toolbar's file and clipboard commands and the close question of the
// main window.
#include "common/ErrorLog.h"
#include "editor/Clipboard.h"
#include "editor/ScreenFileReader.h"
#include "editor/ScreenWriter.h"
#include "platform/BusyCursor.h"
#include "editor/windows/MainScreen.h"
#include "editor/windows/WorkSpace.h"
#include "platform/Paths.h"
#include "platform/Prompter.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <exception>

namespace {
// The dialogs match names without regard to case: .XML files are listed too.
const QString kXmlFilter = QStringLiteral("XML files (*.xml)");
}

bool TMainScreen::CloseCurrentScreen() {
  if (WorkSpace_Frm && !WorkSpace_Frm->AskSaveChanges())
    return false;
  delete m_surfaceWindow;
  m_surfaceWindow = nullptr;
  WorkSpace_Frm = nullptr;
  Model.Clear();
  txtScreenObjects->clear();
  return true;
}

void TMainScreen::StartNewScreen() {
  ScreenFileName.clear();
  CreateSurface();
  SetSurfaceSize(DesignWidth, DesignHeight);
  StoreSurfaceSize();
  WorkSpace_Frm->Modified = false;
}

void TMainScreen::btnNewClick() {
  if (!CloseCurrentScreen())
    return;
  StartNewScreen();
}

void TMainScreen::btnOpenClick() {
  if (!CloseCurrentScreen())
    return;
  const QString path = platform::GetPrompter().OpenFileName(this, QStringLiteral("Open Screen"),
                                                            QString(), kXmlFilter);
  if (path.isEmpty()) {
    StartNewScreen();
    return;
  }
  ScreenFileName = path;
  CreateSurface();
  if (ScreenFileName.isEmpty()) {
    // Not readable: the surface started a new screen instead.
    SetSurfaceSize(DesignWidth, DesignHeight);
    StoreSurfaceSize();
  }
  WorkSpace_Frm->ShowBackgroundImageSetting();
  WorkSpace_Frm->Modified = false;
}

bool TMainScreen::WriteScreenFile() {
  // The surface's own size is the screen's size.
  StoreSurfaceSize();
  if (!editor::SaveScreenFile(Model, ScreenFileName))
    return false;  // logged and shown; the screen stays modified
  if (WorkSpace_Frm)
    WorkSpace_Frm->Modified = false;
  return true;
}

bool TMainScreen::SaveUnderChosenName(const QString& title) {
  const editor::ScreenObject* screen = Model.Screen();
  QString proposal = platform::PlainFileName(
      QString::fromStdString(screen ? screen->Name : std::string()) + QStringLiteral(".xml"));
  // Beside the open file, where the user keeps the screens; a new screen's
  // dialog starts where the Open dialog does.
  if (!ScreenFileName.isEmpty())
    proposal = QFileInfo(ScreenFileName).dir().filePath(proposal);
  const QString chosen = platform::GetPrompter().SaveFileName(this, title, proposal, kXmlFilter);
  if (chosen.isEmpty())
    return false;
  const QString path = WithXmlSuffix(chosen);
  // The dialog asked about the name as chosen; a file under the name with
  // the suffix added would be replaced without a word.
  if (path != chosen && QFileInfo::exists(path)) {
    const int answer = platform::GetPrompter().Message(
        this, title,
        QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(path).fileName()),
        platform::MsgIcon::Question, platform::mbYes | platform::mbNo);
    if (answer != platform::mbYes)
      return false;
  }
  ScreenFileName = path;
  return WriteScreenFile();
}

bool TMainScreen::btnSaveClick() {
  try {
    if (!ScreenFileName.isEmpty())
      return WriteScreenFile();
    return SaveUnderChosenName(QStringLiteral("Save"));
  } catch (const std::exception& e) {
    LogException("MainScreen", "TMainScreen::btnSaveClick", e);
    editor::ShowCommunicationError();
  }
  return false;
}

bool TMainScreen::btnSaveAsClick() {
  try {
    return SaveUnderChosenName(QStringLiteral("Save As"));
  } catch (const std::exception& e) {
    LogException("MainScreen", "TMainScreen::ToolButton1Click", e);
    editor::ShowCommunicationError();
  }
  return false;
}

void TMainScreen::closeEvent(QCloseEvent* event) {
  if (WorkSpace_Frm && WorkSpace_Frm->Modified && !WorkSpace_Frm->AskSaveChanges()) {
    event->ignore();
    return;
  }
  event->accept();
}

void TMainScreen::btnCopyClick() {
  if (!WorkSpace_Frm)
    return;
  platform::TBusyCursor busy;
  editor::CopyControls(Model, *WorkSpace_Frm, *SystemClipboard);
  WorkSpace_Frm->PasteCount = 1;
  btnPaste->setEnabled(true);
}

void TMainScreen::btnCutClick() {
  if (!WorkSpace_Frm)
    return;
  platform::TBusyCursor busy;
  editor::CutControls(Model, *WorkSpace_Frm, *SystemClipboard);
  WorkSpace_Frm->PasteCount = 1;
  btnPaste->setEnabled(true);
}

void TMainScreen::btnPasteClick() {
  if (!WorkSpace_Frm)
    return;
  platform::TBusyCursor busy;
  editor::PasteControls(Model, *WorkSpace_Frm, *SystemClipboard);
  ++WorkSpace_Frm->PasteCount;
}
