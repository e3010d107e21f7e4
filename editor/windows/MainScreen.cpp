/*
 * Builds the editor's main window and keeps three views of a screen object in step: its record in
 * the model, its control on the drawing surface and its property page. The constructor makes just
 * the tool bar, the palette and the inspector. FormShow does the rest once the window appears: it
 * loads the standard values, creates the surface and sizes it, so the code that needs the surface
 * depends on that step having run. Choosing an object goes through ShowObjectProperties to
 * UpdateObjectView, which copies the record to the page or to the controls. FillingInspector is
 * set while pages are being written, so that a fill can be told from a user's edit.
 */
#include "editor/windows/MainScreen.h"

#include "common/ErrorLog.h"
#include "controls/CurveHeader.h"
#include "controls/DepthTrack.h"
#include "controls/Lithology.h"
#include "controls/LithologyLegend.h"
#include "controls/TimeTrack.h"
#include "controls/instruments/AnalogGauge.h"
#include "controls/instruments/LinearGauge.h"
#include "controls/instruments/Tank.h"
#include "editor/ScreenFileReader.h"
#include "editor/StandardValueTables.h"
#include "editor/controls/DesignerWidgets.h"
#include "editor/controls/Preview.h"
#include "platform/BusyCursor.h"
#include "editor/windows/InspectorFrame.h"
#include "editor/windows/PaletteIcons.h"
#include "editor/windows/WorkSpace.h"

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <exception>

using editor::ScreenObject;

namespace {

// The palette: its items are dragged onto the surface, which knows them by
// their caption.
class TCategoryButtons : public QTreeWidget {
public:
  explicit TCategoryButtons(QWidget* parent) : QTreeWidget(parent) {}

protected:
  // The drag carries the caption of the first item as plain text. With no items the result is
  // still a valid object, just without text. The caller takes ownership of it.
  QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override {
    auto* data = new QMimeData;
    if (!items.isEmpty())
      data->setText(items.first()->text(0));
    return data;
  }
  QStringList mimeTypes() const override { return {QStringLiteral("text/plain")}; }
};

// An empty hint means the item gets no tool tip.
struct PaletteItem {
  const char* caption;
  const char* hint;
};

} // namespace

TMainScreen::TMainScreen(const QStringList& args, QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("MainScreen"));
  setWindowTitle(QStringLiteral("Selvane"));
  QFont f(QStringLiteral("Tahoma"));
  f.setPixelSize(11);
  setFont(f);
  resize(1019, 731);
  // SystemClipboard is a plain pointer to the clipboard in use, and this member owns the default
  // one. SetClipboard can point it elsewhere and back.
  m_systemClipboard = std::make_unique<editor::ClipboardText>();
  SystemClipboard = m_systemClipboard.get();

  CreateToolBar();
  auto* split = new QSplitter(Qt::Horizontal, this);
  split->setObjectName(QStringLiteral("SplitForm_PnlObject"));
  MdiArea = new QMdiArea(split);
  MdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  MdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  pnlObjects = CreateObjectsPanel();
  split->addWidget(MdiArea);
  split->addWidget(pnlObjects);
  // Extra width goes to the surface area when the window grows, while the panel on the right keeps
  // its own width.
  split->setStretchFactor(0, 1);
  split->setStretchFactor(1, 0);
  split->setSizes({width() - 236, 236});
  setCentralWidget(split);

  ScreenFileName = JoinArguments(args);
  OpenedFromCommandLine = !args.isEmpty();
}

// Left to the base class, the child windows would be deleted after this class's own members are
// gone. Deleting the sub-window here also deletes the surface form, which it owns.
TMainScreen::~TMainScreen() {
  // The surface's controls go before the records that point at them.
  delete m_surfaceWindow;
  // SetSurfaceSize and StoreSurfaceSize test these pointers and return when they are null.
  m_surfaceWindow = nullptr;
  WorkSpace_Frm = nullptr;
}

// A file name with blanks that arrives as several arguments is put together again: "deep" and
// "well.xml" give "deep well.xml".
QString TMainScreen::JoinArguments(const QStringList& args) { return args.join(QLatin1Char(' ')); }

// The width is what the window leaves beside the panel, and the height follows from the
// proportions of the display. For a 1920 wide window, a 236 wide panel and a 1920 by 1080 display,
// the width is 1920 - 236 - 23 = 1661 and the height 931 * 1661 / 1920 = 805, rounded down.
QSize TMainScreen::DesignSize(int windowWidth, int panelWidth, int screenWidth, int screenHeight) {
  const int w = windowWidth - panelWidth - 23;
  // The product is formed in 64 bits and before the division, so it can't overflow an int and
  // loses a fraction just once. A screen width of zero gives height 0 instead of a division by
  // zero.
  const long long h =
      screenWidth > 0 ? static_cast<long long>(screenHeight - 149) * w / screenWidth : 0;
  return QSize(w, static_cast<int>(h));
}

// "plot" becomes "plot.xml" and "plot.xml" stays as it is. The comparison minds case, so other
// spellings of the suffix count as part of the name.
QString TMainScreen::WithXmlSuffix(const QString& chosen) {
  if (chosen.size() >= 4 && chosen.right(4) == QLatin1String(".xml"))
    return chosen;
  return chosen + QStringLiteral(".xml");
}

void TMainScreen::CreateToolBar() {
  MaintoolBar = addToolBar(QStringLiteral("MaintoolBar"));
  MaintoolBar->setObjectName(QStringLiteral("MaintoolBar"));
  MaintoolBar->setMovable(false);
  MaintoolBar->setIconSize(QSize(24, 24));
  MaintoolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  QStyle* s = style();
  // The hint serves as both the button's caption and its tool tip. The object name is the
  // identifier by which the action can be found.
  auto add = [&](const char* name, const char* hint, QStyle::StandardPixmap icon) {
    QAction* a = MaintoolBar->addAction(s->standardIcon(icon), QString::fromLatin1(hint));
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(QString::fromLatin1(hint));
    return a;
  };
  btnNew = add("btnNew", "New", QStyle::SP_FileIcon);
  btnOpen = add("btnOpen", "Open File", QStyle::SP_DialogOpenButton);
  btnSave = add("btnSave", "Save", QStyle::SP_DialogSaveButton);
  btnSaveAs = add("btnSaveAs", "Save As", QStyle::SP_DriveFDIcon);
  MaintoolBar->addSeparator();
  btnCut = add("btnCut", "Cut", QStyle::SP_DialogDiscardButton);
  btnCopy = add("btnCopy", "Copy", QStyle::SP_FileDialogDetailedView);
  btnPaste = add("btnPaste", "Paste", QStyle::SP_DialogApplyButton);
  btnPaste->setEnabled(false);
  MaintoolBar->addSeparator();
  btnHelp = add("btnHelp", "Help", QStyle::SP_DialogHelpButton);
  connect(btnNew, &QAction::triggered, this, [this] { btnNewClick(); });
  connect(btnOpen, &QAction::triggered, this, [this] { btnOpenClick(); });
  connect(btnSave, &QAction::triggered, this, [this] { btnSaveClick(); });
  connect(btnSaveAs, &QAction::triggered, this, [this] { btnSaveAsClick(); });
  connect(btnCut, &QAction::triggered, this, [this] { btnCutClick(); });
  connect(btnCopy, &QAction::triggered, this, [this] { btnCopyClick(); });
  connect(btnPaste, &QAction::triggered, this, [this] { btnPasteClick(); });
}

// Returns a panel without a parent; the constructor's splitter takes ownership when it is added
// there.
QWidget* TMainScreen::CreateObjectsPanel() {
  auto* panel = new QSplitter(Qt::Vertical);
  panel->setObjectName(QStringLiteral("pnlObjects"));
  panel->setMinimumWidth(180);

  auto* plate = new QWidget(panel);
  plate->setObjectName(QStringLiteral("pnlObjectsPlate"));
  auto* plateLay = new QVBoxLayout(plate);
  plateLay->setContentsMargins(2, 2, 2, 2);
  auto* lblPalette = new QLabel(QStringLiteral("Objects Palette"), plate);
  lblPalette->setObjectName(QStringLiteral("lblObjectsPlatte"));
  QFont bold = lblPalette->font();
  bold.setBold(true);
  lblPalette->setFont(bold);
  CategoryObjects = new TCategoryButtons(plate);
  CategoryObjects->setObjectName(QStringLiteral("CategoryObjects"));
  CategoryObjects->setHeaderHidden(true);
  CategoryObjects->setDragEnabled(true);
  CategoryObjects->setDragDropMode(QAbstractItemView::DragOnly);
  CategoryObjects->setIndentation(8);
  CategoryObjects->setIconSize(QSize(24, 24));
  // The captions are keys as well as labels: the same text selects the icon and travels with the
  // drag. The leading blanks and the spelling are part of the key, so a change here has to be
  // matched wherever the caption is looked up.
  const std::pair<const char*, std::vector<PaletteItem>> categories[] = {
      {"Main Objects",
       {{"  Frame", "Control group"},
        {"  Lithology Header", "Lithology Header Control"},
        {"  Picture", "Picture "}}},
      {"Text Objects",
       {{"  Parameter Box", ""}, {"  Value Box", ""}, {"  Label", ""}, {"  Data Table", ""},
        {"  Comment Box", ""}}},
      {"Analog Objects", {{"  Analouge Guage", ""}, {"  Linear Guage", ""}, {"  Tank", ""}}},
      {"Plotting Objects",
       {{"  Time Based Graph", ""}, {"  Depth Based Graph", ""}, {"  Lithology", ""},
        {"  ScrollBox", ""}}},
  };
  for (const auto& [category, items] : categories) {
    auto* top = new QTreeWidgetItem(CategoryObjects, {QString::fromLatin1(category)});
    // Without the selectable and drag flags a heading can't be picked up; just the items under it
    // can.
    top->setFlags(Qt::ItemIsEnabled);
    QFont cf = top->font(0);
    cf.setBold(true);
    top->setFont(0, cf);
    for (const auto& item : items) {
      auto* it = new QTreeWidgetItem(top, {QString::fromLatin1(item.caption)});
      it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
      it->setSizeHint(0, QSize(0, 28));
      it->setIcon(0, PaletteIcon(it->text(0)));
      if (*item.hint)
        it->setToolTip(0, QString::fromLatin1(item.hint));
    }
    top->setExpanded(true);
  }
  plateLay->addWidget(lblPalette);
  plateLay->addWidget(CategoryObjects, 1);

  auto* insp = new QWidget(panel);
  insp->setObjectName(QStringLiteral("pnlObjectInspector"));
  auto* inspLay = new QVBoxLayout(insp);
  inspLay->setContentsMargins(2, 2, 2, 2);
  auto* lblProps = new QLabel(QStringLiteral("Properties"), insp);
  lblProps->setObjectName(QStringLiteral("lblProperties"));
  lblProps->setFont(bold);
  txtScreenObjects = new QComboBox(insp);
  txtScreenObjects->setObjectName(QStringLiteral("txtScreenObjects"));
  Inspector = new TInspectorFrame(insp);
  inspLay->addWidget(lblProps);
  inspLay->addWidget(txtScreenObjects);
  inspLay->addWidget(Inspector, 1);
  // The activated signal comes from a user's choice alone. Selecting a line from code, as
  // ShowObjectProperties does, therefore does not run the handler again.
  connect(txtScreenObjects, &QComboBox::activated, this, [this](int i) { txtScreenObjectsChange(i); });
  Inspector->OnChange = [this](const QString& page, const QString& item, const QString& value) {
    InspectorChange(page, item, value);
  };
  Inspector->OnButtonClick = [this](const QString& page, const QString& item, const QString& handler) {
    InspectorButtonClick(page, item, handler);
  };

  panel->addWidget(plate);
  panel->addWidget(insp);
  panel->setSizes({361, 370});
  return panel;
}

// The set-up runs once, on the first call. Its order matters: the tables are loaded before their
// values are copied into the lists, and the window has its final size before the design size is
// computed from it.
void TMainScreen::FormShow() {
  if (m_shown)
    return;
  m_shown = true;
  platform::TBusyCursor busy;
  if (!OpenedFromCommandLine)
    ScreenFileName.clear();
  if (!editor::LoadStandardValueTables(Model.StandardValues))
    editor::ShowCommunicationError();  // logged by the loader; the editor goes on without them
  FillStandardValueItems();

  if (QScreen* screen = QGuiApplication::primaryScreen())
    setGeometry(screen->availableGeometry());
  showMaximized();
  // The resize to the maximised size may arrive as an event. Handling it here lets width() and the
  // panel's width below report the real layout.
  QCoreApplication::processEvents();

  CreateSurface();
  WorkSpace_Frm->ShowBackgroundImageSetting();

  const QScreen* screen = QGuiApplication::primaryScreen();
  // The whole display is used here, not the area left free by the desktop's bars. Without a
  // display the proportions of 1280 by 1024 stand in.
  const QRect display = screen ? screen->geometry() : QRect(0, 0, 1280, 1024);
  const QSize design = DesignSize(width(), pnlObjects->width(), display.width(), display.height());
  DesignWidth = design.width();
  DesignHeight = design.height();
  // A new screen takes the design size, and its record must be given the same numbers. When a file
  // was named, this step leaves the surface's size alone.
  if (ScreenFileName.isEmpty()) {
    SetSurfaceSize(DesignWidth, DesignHeight);
    StoreSurfaceSize();
  }
  // This comes last because the steps above may have marked the surface as changed, and setting it
  // up is not a user's edit.
  WorkSpace_Frm->Modified = false;
}

// Copies the user values into the lists of the pages that offer them, in table order. Depth graph,
// lithology and data table take the depth table's values; the other six types take the general
// ones. The names must match items on the page of the type beside them.
void TMainScreen::FillStandardValueItems() {
  QStringList users, depthUsers;
  for (const auto& e : Model.StandardValues.StandardValues())
    users << QString::fromStdString(e.UserValue);
  for (const auto& e : Model.StandardValues.DepthStandardValues())
    depthUsers << QString::fromStdString(e.UserValue);
  const std::pair<int, const char*> items[] = {
      {editor::otValueBox, "txtValueBoxStandardValue"},
      {editor::otTextBox, "txtTextBoxStandardValue"},
      {editor::otLabel, "txtLblStandardValue"},
      {editor::otAnalogGauge, "txtAngularGuageStandardValue"},
      {editor::otLinearGauge, "txtLinearGuageStandardValue"},
      {editor::otTank, "txtTankStandardValue"}};
  for (const auto& [type, name] : items)
    Inspector->SetItemLines(type, QString::fromLatin1(name), users);
  const std::pair<int, const char*> depthItems[] = {
      {editor::otDepthGraph, "txtDepthGraphDepthStandardValue"},
      {editor::otLithology, "txtLithologyStandardValue"},
      {editor::otDataTable, "txtDataTableStandardValue"}};
  for (const auto& [type, name] : depthItems)
    Inspector->SetItemLines(type, QString::fromLatin1(name), depthUsers);
}

void TMainScreen::CreateSurface() {
  WorkSpace_Frm = new TWorkSpace_Frm(*this);
  // Read before the form goes into its window, since laying it out there can change its size.
  const QSize wanted = WorkSpace_Frm->WantedSize();
  m_surfaceWindow = MdiArea->addSubWindow(
      WorkSpace_Frm, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  m_surfaceWindow->setObjectName(QStringLiteral("WorkSpaceWindow"));
  m_surfaceWindow->setOption(QMdiSubWindow::RubberBandResize, false);
  m_surfaceWindow->show();
  m_surfaceWindow->move(0, 0);
  // The window is shown by now, so the frame around the form can be measured.
  SetSurfaceSize(wanted.width(), wanted.height());
}

void TMainScreen::SetSurfaceSize(int width, int height) {
  if (!m_surfaceWindow || !WorkSpace_Frm)
    return;
  // The frame is the difference between the window and the form. If a 412 by 340 window holds a
  // 400 by 300 form, the frame is 12 by 40, and a request for 800 by 600 resizes the window to 812
  // by 640.
  const QSize frame = m_surfaceWindow->size() - WorkSpace_Frm->size();
  m_surfaceWindow->resize(QSize(width, height) + frame);
  // The window keeps the surface at exactly the size asked for.
  if (WorkSpace_Frm->size() != QSize(width, height)) {
    // The first resize can change the frame, so it is measured afresh. If the form came out as 800
    // by 596 in the 812 by 640 window, the frame is now 12 by 44 and the window goes to 812 by
    // 644.
    const QSize again = m_surfaceWindow->size() - WorkSpace_Frm->size();
    m_surfaceWindow->resize(QSize(width, height) + again);
  }
}

// Records the size the form really has, not the one asked for, and shows it on the screen's page.
void TMainScreen::StoreSurfaceSize() {
  ScreenObject* screen = Model.Screen();
  if (!screen || !WorkSpace_Frm)
    return;
  screen->height = WorkSpace_Frm->height();
  screen->width = WorkSpace_Frm->width();
  // The record has the size already: showing it is no edit.
  QScopedValueRollback<bool> showing(FillingInspector, true);
  Inspector->SetItem(editor::otScreen, QStringLiteral("txtFormHeight"), QString::number(screen->height));
  Inspector->SetItem(editor::otScreen, QStringLiteral("txtFormWidth"), QString::number(screen->width));
}

std::string TMainScreen::GetStandardValue(std::string_view userValue) const {
  return Model.StandardValues.GetStandardValue(userValue);
}

std::string TMainScreen::GetUserValue(std::string_view standardValue) const {
  return Model.StandardValues.GetUserValue(standardValue);
}

QString TMainScreen::GetObjectTypeName(int code) {
  return QString::fromLatin1(editor::ObjectTypeText(code));
}

namespace {
// The class name without its namespace.
QString ClassOf(const QWidget* c) {
  QString name = QString::fromLatin1(c->metaObject()->className());
  // "controls::TTank" has its last separator at 8, so the text from 10 on, "TTank", is the result.
  // A name without a separator is returned whole.
  const int sep = name.lastIndexOf(QLatin1String("::"));
  return sep >= 0 ? name.mid(sep + 2) : name;
}
} // namespace

// Goes by the class name Qt reports, so a control class without its own Q_OBJECT would be seen as
// its base class. Gives 0 for null and for controls it doesn't know.
int TMainScreen::GetControlType(const QWidget* control) {
  if (!control)
    return 0;
  const QString cls = ClassOf(control);
  auto is = [&](const char* name) { return cls.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
  // Three object types share the class TPanel and differ by object name, which must be the prefix
  // followed by the control's tag: a panel with tag 7 is a frame if it is called "frame7". A panel
  // that fits none of the prefixes gives 0.
  auto named = [&](const char* prefix) {
    return control->objectName() == QLatin1String(prefix) + QString::number(designer::Tag(control));
  };
  if (is("TWorkSpace_Frm")) return editor::otScreen;
  if (is("TPanel") && named("frame")) return editor::otFrame;
  if (is("TImage")) return editor::otPicture;
  if (is("TLabel")) return editor::otLabel;
  if (is("TPanel") && named("ValueBox")) return editor::otValueBox;
  if (is("TEdit")) return editor::otTextBox;
  if (is("TLithologyHeaderControl")) return editor::otLithologyHeader;
  if (is("TLithologyControl")) return editor::otLithology;
  if (is("TGraphicControl2")) return editor::otTimeGraph;
  if (is("TGraphicControl3")) return editor::otDepthGraph;
  if (is("TScrollBox")) return editor::otGraphScroll;
  if (is("TAnalogGauge")) return editor::otAnalogGauge;
  if (is("TLinearGauge")) return editor::otLinearGauge;
  if (is("TTank")) return editor::otTank;
  if (is("TNextGrid")) return editor::otDataTable;
  if (is("TPanel") && named("CommentBox")) return editor::otCommentBox;
  return 0;
}

void TMainScreen::ShowObjectProperties(ScreenObject* rec) {
  if (!rec)
    return;
  for (size_t i = 0; i < Model.ScreenObjects.size(); ++i)
    if (Model.ScreenObjects[i].get() == rec) {
      SelectedIndex = static_cast<int>(i);
      // The first record is not looked up in the drop-down list. For the others, a name that isn't
      // listed leaves the current line as it is.
      if (i != 0) {
        const int item = txtScreenObjects->findText(QString::fromStdString(rec->Name));
        if (item >= 0)
          txtScreenObjects->setCurrentIndex(item);
      }
      break;
    }
  FillingInspector = true;
  Inspector->HideAllPages();
  // A type without a page leaves the pages hidden and skips the fill.
  if (Inspector->ShowPage(rec->type)) {
    Inspector->BeginUpdate();
    // The screen has no update of its own: its page is filled here.
    if (rec->type == editor::otScreen)
      Inspector->FillPage(*rec);
    else
      UpdateObjectView(rec, false);
    Inspector->EndUpdate();
  }
  FillingInspector = false;
}

// Copies the record one way or the other: to the controls on the surface when toControls is true,
// else to the property page. The screen and types outside the frame to comment box range are
// ignored, which is why ShowObjectProperties fills the screen's page itself.
void TMainScreen::UpdateObjectView(ScreenObject* rec, bool toControls) {
  if (!rec || rec->type < editor::otFrame || rec->type > editor::otCommentBox ||
      rec->type == editor::otScreen)
    return;
  if (toControls) {
    // A picture that took its natural size shows it on its page.
    if (designer::UpdateControlsOf(*rec, PictureChanged)) {
      Inspector->SetItem(editor::otPicture, QStringLiteral("txtImgHeight"), QString::number(rec->height));
      Inspector->SetItem(editor::otPicture, QStringLiteral("txtImgWidth"), QString::number(rec->width));
    }
    Inspector->ApplyToControls(*rec);
  } else
    Inspector->FillPage(*rec);
}

void TMainScreen::txtScreenObjectsChange(int index) {
  platform::TBusyCursor busy;
  try {
    if (index != 0) {
      const std::string name = txtScreenObjects->currentText().toStdString();
      if (ScreenObject* rec = editor::FindByName(Model.ScreenObjects, name)) {
        ShowObjectProperties(rec);
        // A record without a control still shows its properties; just the raising and the grips
        // are left out.
        if (rec->DesignerControl && WorkSpace_Frm) {
          rec->DesignerControl->raise();
          WorkSpace_Frm->CurrentControlPtr = rec->DesignerControl;
          WorkSpace_Frm->ShowGrips(rec->DesignerControl);
        }
      }
    } else if (WorkSpace_Frm) {
      WorkSpace_Frm->HideGrips(false);
      ShowObjectProperties(Model.Screen());
    }
  } catch (const std::exception& e) {
    // The exception ends here because it must not pass through Qt's signal delivery. It is logged
    // and the user is told.
    LogException("MainScreen", "txtScreenObjectsChange", e);
    editor::ShowCommunicationError();
  }
}

// Null goes back to the window's own clipboard. A clipboard passed in stays the caller's and must
// live as long as it is in use here.
void TMainScreen::SetClipboard(editor::ClipboardText* clipboard) {
  SystemClipboard = clipboard ? clipboard : m_systemClipboard.get();
}
