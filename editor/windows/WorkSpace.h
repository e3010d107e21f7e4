#pragma once
// The design surface: the screen being edited, every object a designer
// control on it (or inside a frame or graph scroll on it), placed on a
// 10-pixel grid. It owns the controls, the selection and the modified flag
// behind the close question; the records belong to the main window.
#include "editor/Clipboard.h"
#include "editor/controls/DesignerBuild.h"

#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <vector>

class QMenu;
class QAction;
class TImage;
class TMainScreen;

// One of the eight grips around the single selection; known by its class.
class TGrip : public QWidget {
  Q_OBJECT
public:
  TGrip(int number, QWidget* parent);
  const int Number;  // 1 top left ... 8 bottom right
  QImage Picture;

protected:
  void paintEvent(QPaintEvent*) override;
};

// A corner marker of a multiple selection.
class TSelectionMarker : public QWidget {
  Q_OBJECT
public:
  explicit TSelectionMarker(QWidget* parent);
  QImage Picture;

protected:
  void paintEvent(QPaintEvent*) override;
};

class TWorkSpace_Frm : public QWidget, public designer::DesignerHost, public editor::DesignSurface {
  Q_OBJECT
public:
  // Opens the main window's ScreenFileName, or starts a new screen when it
  // is empty or cannot be read.
  explicit TWorkSpace_Frm(TMainScreen& main, QWidget* parent = nullptr);
  ~TWorkSpace_Frm() override;

  // The close question: true when the caller may go on.
  bool AskSaveChanges();
  // The grid rounding: to the nearest multiple of 10, never below 0.
  static int RoundUpDown_Ten(int value);
  // Ticks the screen page's background setting, and shows the background,
  // when the opened file carried one.
  void ShowBackgroundImageSetting();
  // Shows the screen's picture (stored, else its file) over the whole
  // surface and locks surface and palette; false parks it and unlocks.
  void ShowBackground(bool show);
  // The size the surface wants (taken from the file, or the window's).
  QSize WantedSize() const { return m_wanted; }

  int ControlMouseX = 0, ControlMouseY = 0;
  int FrameMouseX = 0, FrameMouseY = 0;
  int SizingGrip = 0;
  bool Sizing = false;
  bool RubberBand = false;
  QPoint RubberBandStart;
  QRect RubberBandRect;
  int DragStartLeft = 0, DragStartTop = 0;
  bool Modified = false;
  QString ScreenName;
  // Guarded: a control deleted elsewhere never stays selected.
  std::vector<QPointer<QWidget>> SelectedControlList;
  QPointer<QWidget> CurrentControlPtr;

  TImage* BackGround_Img = nullptr;
  QMenu* Edit_Menu = nullptr;
  QAction* CopyMenuItem = nullptr;
  QAction* CutMenuItem = nullptr;
  QAction* DeleteMenuItem = nullptr;
  QAction* PasteMenuItem = nullptr;
  QMenu* AlignMenuItem = nullptr;

  // DesignerHost.
  QWidget* Surface() override { return this; }
  void ListObjectName(const std::string& name) override;
  void HookControl(QWidget* control, designer::HandlerSet set) override;

  // Palette drops: a palette caption dropped at pos (target's own
  // coordinates) on target (the surface, its background or a designer
  // control). Creates the object where the target takes it.
  void HandlePaletteDrop(QWidget* target, QPoint pos, const QString& caption);
  // Creates one object at (x, y) of its container (0: the surface, else the
  // number of the frame or graph scroll).
  void DropPaletteObject(int x, int y, const QString& caption, int container);
  // Height of the title label of object n (0 without one).
  int TitleHeight(int objectNumber) const;

  // Selection and grips.
  void CreateGrips();
  void ShowGrips(QWidget* control);
  void SelectInRect(int left, int top, int right, int bottom);
  void ShowSelectionMarkers();
  // The record whose Name is the control's, or nullptr.
  editor::ScreenObject* RecordOf(const QWidget* control) const;
  void ControlMouseDown(QWidget* sender, Qt::MouseButton button);
  void TrackMouseDown(QWidget* sender);
  void FormClick();
  // Escape: the container of the current control, then the screen.
  void EscapeToParent();

  // Moving and sizing.
  void DragStep(QWidget* control, QPoint global);
  void ControlEndDrag(QWidget* control);
  void SizeByGrip(int grip, int x, int y);
  void EndSizing();
  // Curve headers, header images and header panels follow their object.
  void ControlResize(QWidget* control);

  // Edit menu commands.
  void DeleteMenuItemClick();
  enum class AlignSide { Left, Right, Top, Bottom };
  void AlignSelection(AlignSide side);
  void SpaceEqually(bool vertically);
  void Edit_MenuPopup();

  std::vector<TGrip*> Grips;
  std::vector<TSelectionMarker*> SelectionMarkers;

  // DesignSurface.
  QWidget* CurrentControl() const override { return CurrentControlPtr; }
  std::vector<QWidget*> SelectedControls() const override;
  void DeleteControl(QWidget* control) override;
  void HideGrips(bool restore) override;
  void ClearSelection(bool all) override;
  void BuildPastedControls(editor::ScreenObject* source, editor::ScreenObject* target,
                           QPoint cursor) override;

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void NewScreenRecord();
  bool OpenScreenFile();
  void CreateEditMenu();
  void DeleteRecordControls(editor::ScreenObject* rec);
  bool HandleControlMouse(QObject* watched, QEvent* event);
  QPoint m_pressAt;
  QPointer<QWidget> m_dragControl;
  QPoint m_grab, m_pressGlobal;
  bool m_dragging = false;

  TMainScreen& m_main;
  QSize m_wanted;
  // While a screen's controls are built, the names they list; given to the
  // object list at once when the build ends.
  QStringList* m_pendingNames = nullptr;
};
