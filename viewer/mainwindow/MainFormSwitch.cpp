// The main window's switch strip (one tile to open a screen, one snapshot
// tile per screen window with its close and refresh icons), the tile
// commands, and the exit button.
#include "viewer/mainwindow/MainForm.h"

#include "common/ErrorLog.h"
#include "platform/BusyCursor.h"
#include "platform/Paths.h"
#include "viewer/dialogs/DialogParts.h"
#include "viewer/dialogs/HelperAppManager.h"
#include "viewer/mainwindow/SessionState.h"
#include "viewer/mainwindow/SwitchPanel.h"
#include "viewer/screen/MDIScreenForm.h"

#include <QComboBox>
#include <QDateTime>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProgressBar>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

#include <exception>

namespace {

// Loads the file at the path ViewerIconPath gives for the name; a file that cannot be read gives a
// null pixmap, not an exception.
QPixmap Icon(const char* name) { return QPixmap(ViewerIconPath(QString::fromLatin1(name))); }

// A property that was never set reads as 0, so a missing tag cannot be told from a real tag of 0.
int TagOf(const QObject* o) { return o->property("Tag").toInt(); }

} // namespace

// Builds the button, the progress widgets, the strip and the Close menu, but no tiles: those are
// made afresh by BtnSwitchMouseDown each time it opens the strip.
void TMainForm::createSwitchPanel() {
  // The search commands come with the strip: both replace screen windows.
  connect(m_btnSearch, &QToolButton::clicked, this, &TMainForm::btnSearchClick);
  connect(m_btnBackOnline, &QToolButton::clicked, this, &TMainForm::btnBackOnlineClick);
  m_SwitchPanelWidth = switchpanel::kPanelDesignWidth;
  m_BtnSwitch = new TTileImage(m_pnlBottom);
  m_BtnSwitch->setObjectName(QStringLiteral("BtnSwitch"));
  m_BtnSwitch->setFixedSize(24, 24);
  m_BtnSwitch->setScaledContents(true);
  m_BtnSwitch->setPixmap(Icon("Switch_btn.png"));
  m_BtnSwitch->setToolTip(QStringLiteral("Switch Screens"));
  // Index 0 puts the button ahead of what the row already holds. With any other kind of layout the
  // cast gives null and the button stays an unplaced child of the panel.
  if (auto* row = qobject_cast<QHBoxLayout*>(m_pnlBottom->layout()))
    row->insertWidget(0, m_BtnSwitch);
  auto* button = static_cast<TTileImage*>(m_BtnSwitch);
  connect(button, &TTileImage::Pressed, this, [this](Qt::MouseButton b, QPoint) {
    if (b == Qt::LeftButton)
      BtnSwitchMouseDown();
  });
  connect(button, &TTileImage::Released, this, &TMainForm::BtnSwitchMouseUp);
  connect(button, &TTileImage::Moved, this, &TMainForm::BtnSwitchMouseMove);
  connect(button, &TTileImage::Left, this, &TMainForm::BtnSwitchMouseLeave);

  m_History_ScreenProgessBar = new QProgressBar(m_pnlBottom);
  m_History_ScreenProgessBar->setObjectName(QStringLiteral("History_ScreenProgessBar"));
  m_History_ScreenProgessBar->setRange(0, 100);
  m_History_ScreenProgessBar->setTextVisible(false);
  m_History_ScreenProgessBar->setFixedWidth(160);
  m_History_ScreenProgessBar->hide();
  m_LblPercentage = new QLabel(m_pnlBottom);
  m_LblPercentage->setObjectName(QStringLiteral("LblPercentage"));
  m_LblPercentage->hide();
  if (auto* row = qobject_cast<QHBoxLayout*>(m_pnlBottom->layout())) {
    row->addWidget(m_History_ScreenProgessBar);
    row->addWidget(m_LblPercentage);
  }

  m_pnlSwitchParent = new TPageScroller(centralWidget());
  m_pnlSwitchParent->setObjectName(QStringLiteral("pnlSwitchParent"));
  m_pnlSwitch = new QWidget;
  m_pnlSwitch->setObjectName(QStringLiteral("pnlSwitch"));
  m_pnlSwitch->setAutoFillBackground(true);
  m_pnlSwitch->resize(switchpanel::kPanelDesignWidth, 149);
  m_pnlSwitchParent->SetControl(m_pnlSwitch);
  // Both panels start hidden. BtnSwitchMouseDown reads the hidden state of the outer one to decide
  // whether a press opens or closes the strip.
  m_pnlSwitch->hide();
  m_pnlSwitchParent->hide();

  m_FrmPopUpMenu = new QMenu(this);
  m_FrmPopUpMenu->setObjectName(QStringLiteral("FrmPopUpMenu"));
  // One menu serves the tiles of all the windows. The action reads m_closeMenuTag when it is
  // triggered, so SwitchTileMouseDown must store the tag before it pops the menu up.
  m_CloseMenuItem = m_FrmPopUpMenu->addAction(QStringLiteral("Close"));
  m_CloseMenuItem->setObjectName(QStringLiteral("CloseMenuItem"));
  m_CloseMenuItem->setToolTip(QStringLiteral("Close Form"));
  connect(m_CloseMenuItem, &QAction::triggered, this,
          [this] { CloseMenuItemClick(m_closeMenuTag); });
}

void TMainForm::HideSwitchStrip() {
  if (m_pnlSwitchParent)
    m_pnlSwitchParent->hide();
  if (m_pnlSwitch)
    m_pnlSwitch->hide();
}

// Tile commands carry a ScreenId, not a window pointer, and look the window up here when they run.
// The window may have closed since the tile was made, so callers must expect null.
TMDIForm* TMainForm::ScreenWindowByTag(int tag) const {
  for (TMDIForm* w : ScreenWindows())
    if (w->ScreenId == tag)
      return w;
  return nullptr;
}

// ---- switch button ----------------------------------------------------------

void TMainForm::BtnSwitchMouseDown() {
  // Each press toggles the strip. Opening rebuilds the tiles from the present windows; closing
  // skips that work and keeps the height the strip has.
  m_SwitchButtonDown = true;
  m_BtnSwitch->setPixmap(Icon("Switch_btnHover.png"));
  // isHidden() tells whether this panel itself was hidden, whereas isVisible() would also be false
  // while a parent is not shown.
  const bool shown = !m_pnlSwitchParent->isHidden();
  int stripHeight = m_pnlSwitchParent->height();
  std::unique_ptr<platform::TBusyCursor> busy;
  if (!shown) {
    busy = std::make_unique<platform::TBusyCursor>();
    const QList<TMDIForm*> windows = ScreenWindowsActiveFirst();
    if (!windows.isEmpty()) {
      // The scroll position and the width start over here, as the loop below widens the panel by
      // one frame per window and would otherwise add to the last opening's width.
      m_pnlSwitchParent->SetPosition(0);
      m_pnlSwitch->resize(m_SwitchPanelWidth, m_pnlSwitch->height());
    }
    DestroyTiles();
    // Stays an invalid size when no screen is active; CellSize gets it as it is.
    QSize activeSize;
    if (TMDIForm* active = ActiveScreen())
      activeSize = active->SubWindow() ? active->SubWindow()->size() : active->size();
    const QScreen* scr = QGuiApplication::primaryScreen();
    const QSize cell = switchpanel::CellSize(!windows.isEmpty(), activeSize,
                                             scr ? scr->size() : QSize(1600, 900));
    stripHeight = switchpanel::StripHeight(cell);
    m_pnlSwitch->resize(m_pnlSwitch->width(), switchpanel::PanelHeight(cell));
    AddTile(0, cell, nullptr);
    // Slot 0 is the open tile and the list has the front window first, so that window lands in
    // slot 1 beside it. With three windows the slots are filled 3, 2, 1 and the panel grows by
    // three frame widths.
    for (int i = static_cast<int>(windows.size()) - 1; i >= 0; --i) {
      AddTile(i + 1, cell, windows[i]);
      m_pnlSwitch->resize(m_pnlSwitch->width() + switchpanel::TileAt(i + 1, cell).frame.width(),
                          m_pnlSwitch->height());
    }
  }
  m_pnlSwitchParent->setVisible(!shown);
  m_pnlSwitch->setVisible(!shown);
  // The strip stands on the top edge of the bottom panel with 15 pixels free on either side: with
  // that panel at y 800 and a strip height of 180, its top is at 620.
  m_pnlSwitchParent->setGeometry(15, m_pnlBottom->y() - stripHeight, centralWidget()->width() - 30,
                                 stripHeight);
  // Raised above its sibling widgets, or the strip could open behind them.
  m_pnlSwitchParent->raise();
  m_pnlSwitch->raise();
  m_pnlSwitchParent->UpdateLayout();
}

void TMainForm::BtnSwitchMouseUp() {
  m_SwitchButtonDown = false;
  m_BtnSwitch->setPixmap(Icon("Switch_btn.png"));
}

void TMainForm::BtnSwitchMouseMove() {
  // While the button is held down the pressed picture stays; the hover picture is for a pointer
  // that merely passes over.
  if (!m_SwitchButtonDown)
    m_BtnSwitch->setPixmap(Icon("Switch_btnHover2.png"));
}

void TMainForm::BtnSwitchMouseLeave() { m_BtnSwitch->setPixmap(Icon("Switch_btn.png")); }

// ---- tiles ------------------------------------------------------------------

void TMainForm::DestroyTiles() {
  // Direct children are enough, since deleting a widget deletes its own children; a recursive list
  // would go on to pointers already freed. The delete is immediate, so no old tile with the same
  // tag is left when AddTile runs.
  for (QWidget* w : m_pnlSwitch->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    delete w;
}

// Puts one tile in slot k; a null window makes the open tile. Frame, picture and icons are
// siblings on the panel, tied together by their shared tag, by which the hover handlers find the
// frame.
void TMainForm::AddTile(int k, QSize cell, TMDIForm* window) {
  const switchpanel::TileGeometry g = switchpanel::TileAt(k, cell);
  const int tag = window ? window->ScreenId : switchpanel::kOpenTileTag;
  const QString suffix = window ? QString::number(tag) : QStringLiteral("Open");

  auto* frame = new TTileShape(m_pnlSwitch);
  frame->setObjectName(QStringLiteral("TileFrame_") + suffix);
  frame->setProperty("Tag", tag);
  frame->setGeometry(g.frame);

  auto* picture = new TTileImage(m_pnlSwitch);
  picture->setObjectName(QStringLiteral("TilePicture_") + suffix);
  picture->setProperty("Tag", tag);
  picture->setGeometry(g.picture);
  // Tile commands are queued: they destroy the tiles, the sender included.
  const auto queued = Qt::QueuedConnection;
  if (!window) {
    picture->setAlignment(Qt::AlignCenter);
    picture->setPixmap(Icon("OpenScreen.png"));
    picture->setToolTip(QStringLiteral("Open New File"));
    connect(picture, &TTileImage::Clicked, this, &TMainForm::btnOpenClick, queued);
  } else {
    // The window's client area as it is now, kept in proportion.
    const QPixmap snap = window->grab();
    picture->setAlignment(Qt::AlignCenter);
    picture->setPixmap(snap.scaled(g.picture.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // The picture is the receiver as well as the sender, so a click still queued when the tile is
    // deleted goes with it. The tag is captured by value and does not depend on the window still
    // being there.
    connect(picture, &TTileImage::Clicked, picture, [this, tag] { SwitchTileClick(tag); }, queued);
    // Not queued, unlike the clicks: the handler just opens the menu and destroys no tile.
    connect(picture, &TTileImage::Pressed, picture,
            [this, tag](Qt::MouseButton b, QPoint p) { SwitchTileMouseDown(tag, b, p); });
  }
  connect(picture, &TTileImage::Moved, picture, [this, tag] { SwitchTileMouseMove(tag); });
  connect(picture, &TTileImage::Left, picture, [this, tag] { SwitchTileMouseLeave(tag); });
  frame->show();
  picture->show();
  // The order matters: the frame is lowered last and ends up beneath the picture. The other way
  // round it would lie over it.
  picture->lower();
  frame->lower();
  if (!window)
    return;

  auto icon = [&](const char* name, const char* file, const char* hint, const QRect& at) {
    auto* i = new TTileImage(m_pnlSwitch);
    i->setObjectName(QString::fromLatin1(name) + suffix);
    i->setProperty("Tag", tag);
    i->setGeometry(at);
    i->setScaledContents(true);
    i->setPixmap(Icon(file));
    i->setToolTip(QString::fromLatin1(hint));
    i->show();
    // Raised so that the icon lies above the picture and takes its own clicks.
    i->raise();
    return i;
  };
  TTileImage* close = icon("TileClose_", "Close.png", "Close Screen", g.closeIcon);
  connect(close, &TTileImage::Clicked, close, [this, tag] { CloseMenuItemClick(tag); }, queued);
  TTileImage* refresh = icon("TileRefresh_", "Refresh.png", "Refresh Screen", g.refreshIcon);
  connect(refresh, &TTileImage::Clicked, refresh, [this, tag] { RefreshItemClick(tag); }, queued);
}

// Turns the outline of the tile under the pointer blue until SwitchTileMouseLeave turns it black
// again. A tag has one frame, so the search ends at the first match.
void TMainForm::SwitchTileMouseMove(int tag) {
  for (TTileShape* f : m_pnlSwitch->findChildren<TTileShape*>())
    if (TagOf(f) == tag) {
      f->SetPenColor(QColor(0, 0, 255));
      return;
    }
}

void TMainForm::SwitchTileMouseLeave(int tag) {
  for (TTileShape* f : m_pnlSwitch->findChildren<TTileShape*>())
    if (TagOf(f) == tag) {
      f->SetPenColor(Qt::black);
      return;
    }
}

void TMainForm::SwitchTileMouseDown(int tag, Qt::MouseButton button, QPoint globalPos) {
  if (button != Qt::RightButton)
    return;
  m_closeMenuTag = tag;
  m_CloseMenuItem->setData(tag);
  // popup() returns at once, so the choice arrives later through the action's triggered signal,
  // after this method has ended.
  m_FrmPopUpMenu->popup(globalPos);
}

void TMainForm::FrontAndRunState(TMDIForm* w, bool runState) {
  if (QMdiSubWindow* sub = w->SubWindow()) {
    sub->show();
    m_MDIArea->setActiveSubWindow(sub);
  }
  // The frame's activation shows the window's state unless it was in front
  // already.
  if (runState)
    ShowScreenState(w, true);
}

void TMainForm::SwitchTileClick(int tag) {
  platform::TBusyCursor busy;
  if (TMDIForm* w = ScreenWindowByTag(tag))
    FrontAndRunState(w, true);
  HideSwitchStrip();
}

// Brings the window furthest back in the stack, other than the tagged one, to the front. With 5,
// 3, 8 from front to back, tag 5 brings up 8 and tag 8 brings up 3. With fewer than two windows it
// does nothing.
void TMainForm::FrontFirstOther(int tag, bool runState) {
  const QList<TMDIForm*> windows = ScreenWindowsActiveFirst();
  if (windows.size() >= 2)
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
      if ((*it)->ScreenId != tag) {
        FrontAndRunState(*it, runState);
        return;
      }
}

void TMainForm::CloseMenuItemClick(int tag) {
  if (TMDIForm* w = ScreenWindowByTag(tag); w && w->InOwnMethod()) {
    // The whole close, with what the main window shows after it, waits
    // for the window's method that let events run.
    QPointer<TMainForm> self(this);
    // The retry carries the tag and looks the window up again, and the guarded pointer drops it if
    // the main window has gone by then.
    w->AfterOwnMethod([self, tag] {
      if (self)
        self->CloseMenuItemClick(tag);
    });
    return;
  }
  platform::TBusyCursor busy;
  try {
    // Another window is brought forward before the tagged one closes, while the stack still holds
    // both.
    FrontFirstOther(tag, true);
    if (TMDIForm* w = ScreenWindowByTag(tag))
      CloseScreenWindow(w);
    HideSwitchStrip();
    // The tiles are snapshots that would still show the closed screen; the next opening of the
    // strip makes new ones.
    DestroyTiles();
    // What is left in front decides the toolbar; with nothing left it is
    // reset.
    ShowScreenState(ActiveScreen(), true);
  } catch (const std::exception& e) {
    LogException(objectName(), "CloseMenuItemClick", e);
    HelperAppManager::ShowCommunicationError();
  }
}

// Refreshes a screen by closing its window and opening it again from its own record, with its
// alarms and last good data carried over.
void TMainForm::RefreshItemClick(int tag) {
  platform::TBusyCursor busy;
  try {
    // False leaves out the direct ShowScreenState call for a window that is in front just until
    // the screen is reopened.
    FrontFirstOther(tag, false);
    TMDIForm* w = ScreenWindowByTag(tag);
    if (!w) {
      HideSwitchStrip();
      return;
    }
    // The record, the alarms and the last good data are all taken from the window before
    // CloseScreenWindow, after which w must not be used.
    const ScreenConfig_struct r = sessionstate::RecordOf(*w);
    std::vector<Alarm_struct> alarms = w->TakeAlarmList();
    const int64_t lastGood = w->LastGoodData();
    CloseScreenWindow(w);
    HideSwitchStrip();
    DestroyTiles();
    // Set just around the reopening. The handler below clears it too, or an exception would leave
    // later openings marked as reopenings.
    m_ReopeningScreen = true;
    Open_LoadedScreen(r, std::move(alarms));
    m_ReopeningScreen = false;
    if (TMDIForm* opened = ActiveScreen())
      opened->TakeLastGoodData(lastGood);
  } catch (const std::exception& e) {
    m_ReopeningScreen = false;
    LogException(objectName(), "RefreshItemClick", e);
    HelperAppManager::ShowCommunicationError();
  }
}

// close() sends the window a close event, which can be refused, so exiting here takes the same
// path as closing the window by its frame.
void TMainForm::btnExitClick() { close(); }
