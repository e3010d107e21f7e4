#pragma once
// The editor's main window: toolbar, object palette, object list and
// property inspector around the one design surface; it holds the records
// of the open screen and the standard-value lists.
#include "editor/Clipboard.h"
#include "editor/EditorModel.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <memory>
#include <string>
#include <string_view>

class QAction;
class QComboBox;
class QMdiArea;
class QMdiSubWindow;
class QToolBar;
class QTreeWidget;
class TInspectorFrame;
class TWorkSpace_Frm;
namespace inspector {
struct PageDef;
struct ItemDef;
} // namespace inspector

class TMainScreen : public QMainWindow {
  Q_OBJECT
public:
  // args: the command-line arguments after the program name.
  explicit TMainScreen(const QStringList& args, QWidget* parent = nullptr);
  ~TMainScreen() override;

  // The arguments joined by single blanks: a path with blanks that arrived
  // split is whole again.
  static QString JoinArguments(const QStringList& args);
  // The size of a new screen: the window less the palette panel and 23,
  // in the display's proportions measured on its height less 149.
  static QSize DesignSize(int windowWidth, int panelWidth, int screenWidth, int screenHeight);
  // "a.xml" stays; anything whose last four characters are not exactly
  // ".xml" gets ".xml" appended.
  static QString WithXmlSuffix(const QString& chosen);

  // First showing: standard values, the window maximised, the design
  // surface. Runs once.
  void FormShow();

  std::string GetStandardValue(std::string_view userValue) const;
  std::string GetUserValue(std::string_view standardValue) const;
  static QString GetObjectTypeName(int code);
  // The object type of a designer control from its class and name; 0 when
  // it is none.
  static int GetControlType(const QWidget* control);
  void ShowObjectProperties(editor::ScreenObject* rec);
  // false: fills the record's inspector page from the record; true: applies
  // the record to its designer controls (editor/controls/Preview.h), and a
  // picture that took its natural size writes it into its page.
  void UpdateObjectView(editor::ScreenObject* rec, bool toControls);
  void txtScreenObjectsChange(int index);

  // Inspector edits: page name, item name, the new value. A text that its
  // item's conversion refuses throws inspector::EditError before anything
  // is written.
  void FormPropertiesChange(const QString& page, const QString& item, const QString& value);
  void ScrlBoxObjectPropertiesChange(const QString& page, const QString& item, const QString& value);

  // File and clipboard commands. The saves answer whether the file was
  // written.
  void btnNewClick();
  void btnOpenClick();
  bool btnSaveClick();
  bool btnSaveAsClick();
  void btnCopyClick();
  void btnCutClick();
  void btnPasteClick();

  // The "Curves" buttons of the time and depth graph pages and of the data
  // table page: the curve or column dialog on the record at SelectedIndex;
  // after OK the page's items show the result and the screen is modified.
  void txtCurvesButtonClick();
  void btnDataTableCurvesButtonClick();

  // Tests put their own clipboard here (not owned; nullptr: the system's).
  void SetClipboard(editor::ClipboardText* clipboard);
  // The surface's own window on the work area.
  QMdiSubWindow* SurfaceWindow() const { return m_surfaceWindow; }
  // Gives the surface a size (its own, without the window frame).
  void SetSurfaceSize(int width, int height);

  bool OpenedFromCommandLine = false;
  bool PictureChanged = false;
  int SelectedIndex = 0;
  bool FillingInspector = false;
  QString ScreenFileName;
  editor::ClipboardText* SystemClipboard = nullptr;
  int DesignWidth = 0;
  int DesignHeight = 0;
  // ScreenObjects, PastedObjects and the standard-value mapping.
  editor::EditorModel Model;

  TWorkSpace_Frm* WorkSpace_Frm = nullptr;
  QToolBar* MaintoolBar = nullptr;
  QAction* btnNew = nullptr;
  QAction* btnOpen = nullptr;
  QAction* btnSave = nullptr;
  QAction* btnSaveAs = nullptr;
  QAction* btnCut = nullptr;
  QAction* btnCopy = nullptr;
  QAction* btnPaste = nullptr;
  QAction* btnHelp = nullptr;
  QWidget* pnlObjects = nullptr;
  QTreeWidget* CategoryObjects = nullptr;
  QComboBox* txtScreenObjects = nullptr;
  TInspectorFrame* Inspector = nullptr;
  QMdiArea* MdiArea = nullptr;

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  void CreateToolBar();
  QWidget* CreateObjectsPanel();
  void FillStandardValueItems();
  void CreateSurface();
  bool CloseCurrentScreen();
  void StartNewScreen();
  void StoreSurfaceSize();
  bool SaveUnderChosenName(const QString& title);
  bool WriteScreenFile();
  // The page's own handler, and the one path both handlers take.
  void InspectorChange(const QString& page, const QString& item, const QString& value);
  void InspectorButtonClick(const QString& page, const QString& item, const QString& handler);
  void ApplyInspectorEdit(const QString& page, const QString& item, const QString& value);
  void ApplyItem(const inspector::PageDef& page, const inspector::ItemDef& item,
                 editor::ScreenObject& rec, const QString& value);

  bool m_shown = false;
  QMdiSubWindow* m_surfaceWindow = nullptr;
  std::unique_ptr<editor::ClipboardText> m_systemClipboard;
};
