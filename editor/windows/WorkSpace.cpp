/*
 * Keeps the widgets of a screen being designed, the records in the main window's Model and its
 * list of object names in step with one another. The constructor either reads a screen file or
 * makes a record for a new screen, so the model has a record for the surface itself before editing
 * starts. Controls are built by the designer functions, which get this surface as their host and
 * hand it names to list and controls to hook. Deleting and pasting work through the records and
 * raise Modified, which AskSaveChanges reads before the screen is closed.
 */
#include "editor/windows/WorkSpace.h"

#include "common/ErrorLog.h"
#include "editor/ScreenFileReader.h"
#include "editor/controls/DesignerWidgets.h"
#include "editor/windows/InspectorFrame.h"
#include "editor/windows/MainScreen.h"
#include "platform/Color.h"
#include "platform/Prompter.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QCoreApplication>
#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QFile>
#include <algorithm>
#include <functional>
#include <tuple>

using editor::ScreenObject;

// The background image has to exist before OpenScreenFile runs, because that resizes the surface
// and resizeEvent reads the image's position.
TWorkSpace_Frm::TWorkSpace_Frm(TMainScreen& main, QWidget* parent) : QWidget(parent), m_main(main) {
  setObjectName(QStringLiteral("WorkSpace_Frm"));
  resize(819, 621);
  QFont f(QStringLiteral("Tahoma"));
  f.setPixelSize(11);
  setFont(f);
  designer::SetControlColor(this, platform::clBtnFace);
  // Numbering starts at 1 because id 0 belongs to the screen's own record.
  NextObjectNumber = 1;
  PasteCount = 1;

  BackGround_Img = new TImage(this);
  BackGround_Img->setObjectName(QStringLiteral("BackGround_Img"));
  BackGround_Img->Stretch = true;
  // Parked out of sight: 5 pixels wide at x = -10, it ends left of the surface's edge. The
  // negative x also tells resizeEvent that no background is showing.
  BackGround_Img->setGeometry(-10, 416, 5, 81);
  BackGround_Img->setAcceptDrops(true);
  CreateGrips();
  setFocusPolicy(Qt::ClickFocus);
  BackGround_Img->installEventFilter(this);
  setAcceptDrops(true);
  CreateEditMenu();

  const bool opened = !m_main.ScreenFileName.isEmpty() && OpenScreenFile();
  if (!opened) {
    // A file that cannot be read leaves a new screen without a file name,
    // so that a save never overwrites it with what was read of it.
    m_main.ScreenFileName.clear();
    // Emptied first, so that the record NewScreenRecord appends is the first one, whatever a
    // failed read left behind.
    m_main.Model.Clear();
    NewScreenRecord();
  }
  setWindowTitle(ScreenName);
  // Cleared last, so that nothing done while opening or building the screen counts as an edit.
  Modified = false;
}

// The records belong to the main window and outlive this widget. Its child controls are destroyed
// after this body, so the pointers to them are cleared here and no record is left pointing at a
// dead control.
TWorkSpace_Frm::~TWorkSpace_Frm() {
  for (auto& rec : m_main.Model.ScreenObjects) {
    rec->DesignerControl = nullptr;
    rec->HeaderControl = nullptr;
  }
}

// Returns false before touching the surface when the file cannot be read or holds no screen
// record; the constructor then clears the model and starts a new screen.
bool TWorkSpace_Frm::OpenScreenFile() {
  editor::EditorModel& model = m_main.Model;
  if (!editor::ReadXmlFile(model, m_main.ScreenFileName.toStdString(), false) || !model.Screen())
    return false;
  ScreenObject* screen = model.Screen();
  ScreenName = QString::fromStdString(screen->Name);
  // From here on resizeEvent accepts this record as the surface's own and writes each new size
  // into it, so this comes before the resize below.
  screen->DesignerControl = this;
  // A stored size of 0 would leave nothing to work on.
  m_wanted = QSize(screen->width > 0 ? screen->width : width(),
                   screen->height > 0 ? screen->height : height());
  resize(m_wanted);
  m_main.ShowObjectProperties(screen);
  m_main.txtScreenObjects->clear();
  // The surface takes entry 0 of the list, under its object name and not the screen's name.
  // DeleteRecordControls relies on that place when it leaves entry 0 alone.
  m_main.txtScreenObjects->addItem(objectName());
  m_main.txtScreenObjects->setCurrentIndex(0);
  UsedNames.clear();
  UsedNames.insert(objectName().toStdString());
  {
    // The object list takes the names in one insertion: an item added on
    // its own has the list's model announce a row of its own.
    QStringList names;
    // ListObjectName collects into this local list during the build. The guard is declared after
    // the list and so runs before the list dies, also when the build throws, and the pointer never
    // outlives its target.
    m_pendingNames = &names;
    const auto listed = qScopeGuard([&] {
      m_pendingNames = nullptr;
      m_main.txtScreenObjects->addItems(names);
    });
    designer::BuildControls(*this, *screen);
  }
  // New objects must be numbered above every id in the file. With ids 3 and 7 the largest is 7, so
  // a counter still at 1 moves to 8; a counter already past 7 stays. Index 0 is skipped as the
  // screen's own record.
  int largest = 0;
  for (size_t i = 1; i < model.ScreenObjects.size(); ++i)
    largest = std::max(largest, model.ScreenObjects[i]->id);
  if (NextObjectNumber <= largest)
    NextObjectNumber = largest + 1;
  return true;
}

// Gives a new screen the same starting state OpenScreenFile gives a read one: a record tied to
// this widget, a wanted size, a list holding just the surface, and its name marked as used.
void TWorkSpace_Frm::NewScreenRecord() {
  ScreenName = QStringLiteral("new screen");
  auto rec = std::make_unique<ScreenObject>();
  rec->Name = "new screen";
  rec->id = 0;
  rec->type = TMainScreen::GetControlType(this);
  rec->width = width();
  rec->height = height();
  rec->DesignerControl = this;
  ScreenObject* screen = rec.get();
  m_main.Model.ScreenObjects.push_back(std::move(rec));
  m_wanted = size();
  m_main.ShowObjectProperties(screen);
  m_main.txtScreenObjects->clear();
  m_main.txtScreenObjects->addItem(objectName());
  m_main.txtScreenObjects->setCurrentIndex(0);
  UsedNames.clear();
  UsedNames.insert(objectName().toStdString());
}

void TWorkSpace_Frm::CreateEditMenu() {
  Edit_Menu = new QMenu(this);
  Edit_Menu->setObjectName(QStringLiteral("Edit_Menu"));
  // Entries start disabled, and a disabled action ignores its shortcut too. Edit_MenuPopup runs
  // whenever the menu is about to show.
  auto add = [&](const char* name, const char* caption, QKeySequence key) {
    QAction* a = Edit_Menu->addAction(QString::fromLatin1(caption));
    a->setObjectName(QString::fromLatin1(name));
    a->setShortcut(key);
    a->setEnabled(false);
    return a;
  };
  CopyMenuItem = add("CopyMenuItem", "Copy", QKeySequence(Qt::CTRL | Qt::Key_C));
  CutMenuItem = add("CutMenuItem", "Cut", QKeySequence(Qt::CTRL | Qt::Key_X));
  DeleteMenuItem = add("DeleteMenuItem", "Delete", QKeySequence(Qt::Key_Delete));
  Edit_Menu->addSeparator();
  PasteMenuItem = add("PasteMenuItem", "Paste", QKeySequence(Qt::CTRL | Qt::Key_V));
  Edit_Menu->addSeparator();
  AlignMenuItem = Edit_Menu->addMenu(QStringLiteral("Align"));
  AlignMenuItem->setObjectName(QStringLiteral("AlignMenuItem"));
  AlignMenuItem->setEnabled(false);
  AlignMenuItem->setToolTipsVisible(true);
  const std::tuple<const char*, const char*, const char*> align[] = {
      {"AlignLeftMenuItem", "Align Left", "Align Selected Controls To Most Left Control"},
      {"AlignRightMenuItem", "Align Right", "Align Selected Controls To Most Right Control"},
      {"AlignTopMenuItem", "Align Top", "Align Selected Controls To Most Top Control"},
      {"AlignBottomMenuItem", "Align Bottom", "Align Selected Controls To Most Bottom Control"},
      {"SpaceEquallyVerticallyMenuItem", "Space Equally Vertically", ""},
      {"SpaceEquallyHorizontallyMenuItem", "Space Equally Horizontally", ""}};
  for (const auto& [name, caption, hint] : align) {
    QAction* a = AlignMenuItem->addAction(QString::fromLatin1(caption));
    a->setObjectName(QString::fromLatin1(name));
    // The two spacing entries carry an empty hint and get no tip of their own.
    if (*hint) {
      a->setToolTip(QString::fromLatin1(hint));
      a->setStatusTip(QString::fromLatin1(hint));
    }
  }
  setContextMenuPolicy(Qt::CustomContextMenu);
  // The position arrives in the widget's own coordinates, while popup needs screen coordinates.
  connect(this, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { Edit_Menu->popup(mapToGlobal(p)); });
  connect(Edit_Menu, &QMenu::aboutToShow, this, [this] { Edit_MenuPopup(); });
  connect(CopyMenuItem, &QAction::triggered, this, [this] { m_main.btnCopyClick(); });
  connect(CutMenuItem, &QAction::triggered, this, [this] { m_main.btnCutClick(); });
  connect(PasteMenuItem, &QAction::triggered, this, [this] { m_main.btnPasteClick(); });
  connect(DeleteMenuItem, &QAction::triggered, this, [this] { DeleteMenuItemClick(); });
  const std::pair<const char*, std::function<void()>> commands[] = {
      {"AlignLeftMenuItem", [this] { AlignSelection(AlignSide::Left); }},
      {"AlignRightMenuItem", [this] { AlignSelection(AlignSide::Right); }},
      {"AlignTopMenuItem", [this] { AlignSelection(AlignSide::Top); }},
      {"AlignBottomMenuItem", [this] { AlignSelection(AlignSide::Bottom); }},
      {"SpaceEquallyVerticallyMenuItem", [this] { SpaceEqually(true); }},
      {"SpaceEquallyHorizontallyMenuItem", [this] { SpaceEqually(false); }}};
  // Commands find their entries by object name, so a name changed in one table must be changed in
  // the other; an entry without a match would stay in the menu and do nothing.
  for (const auto& [name, command] : commands)
    if (QAction* a = AlignMenuItem->findChild<QAction*>(QString::fromLatin1(name)))
      connect(a, &QAction::triggered, this, command);
}

int TWorkSpace_Frm::RoundUpDown_Ten(int value) {
  if (value <= 0)
    return 0;
  // The last digit decides: 14 leaves 4 and gives 14 - 4 = 10, while 15 leaves 5 and gives 15 - 5
  // + 10 = 20.
  const int r = value % 10;
  return r <= 4 ? value - r : value - r + 10;
}

bool TWorkSpace_Frm::AskSaveChanges() {
  if (!Modified)
    return true;
  const int answer = platform::GetPrompter().Message(
      this, QCoreApplication::applicationName(),
      QStringLiteral("Current Screen Will be closed \n Do you want to save the changes before closing ?"),
      platform::MsgIcon::Question, platform::mbYes | platform::mbNo | platform::mbCancel);
  if (answer == platform::mbNo)
    return true;
  // Cancel, and any other answer that is neither Yes nor No, keeps the screen open.
  if (answer != platform::mbYes)
    return false;
  m_main.btnSaveClick();
  // Going on is safe only when the screen really was saved.
  return !Modified;
}

void TWorkSpace_Frm::ShowBackgroundImageSetting() {
  // Only a picture stored in the record counts here; a screen with just a BackImagePath does not
  // get its setting ticked.
  const ScreenObject* screen = m_main.Model.Screen();
  if (m_main.ScreenFileName.isEmpty() || !screen || screen->background.empty())
    return;
  // The screen page's handler shows the picture and locks the surface.
  m_main.Inspector->SetItem(editor::otScreen, QStringLiteral("chkFormShowBackImage"),
                            QStringLiteral("true"));
}

// A stored picture wins over the file path. If there is no stored picture and the file is missing
// or unreadable, the method returns early and leaves image, surface and palette as they were.
void TWorkSpace_Frm::ShowBackground(bool show) {
  QWidget* plate = m_main.findChild<QWidget*>(QStringLiteral("pnlObjectsPlate"));
  const ScreenObject* screen = m_main.Model.Screen();
  if (!show || !screen) {
    // Only x and width change, which is enough to put the image back in its parked place.
    BackGround_Img->setGeometry(-10, BackGround_Img->y(), 5, BackGround_Img->height());
    setEnabled(true);
    if (plate)
      plate->setEnabled(true);
    return;
  }
  QImage picture;
  if (QString::fromStdString(screen->background).trimmed().isEmpty()) {
    // No stored picture: the chosen file, when there is one.
    const QString path = QString::fromStdString(screen->BackImagePath);
    if (path.isEmpty() || !QFile::exists(path))
      return;
    if (!picture.load(path) || picture.isNull()) {
      ErrorLog("WorkSpace_Frm", "ShowBackground", "cannot read the picture \"" + path.toStdString() + "\"",
               "EInvalidGraphic");
      return;
    }
    BackGround_Img->SetPicture(picture);
    BackGround_Img->setGeometry(rect());
  } else if (designer::DecodeStoredPicture(*screen, picture)) {
    BackGround_Img->SetPicture(picture);
    BackGround_Img->setGeometry(rect());
  } else {
    // Logged where it failed to decode; no earlier screen's picture shows
    // in its place, and the surface is locked all the same.
    BackGround_Img->SetPicture(QImage());
    BackGround_Img->setGeometry(-10, BackGround_Img->y(), 5, BackGround_Img->height());
  }
  // The image goes behind its siblings, so that the designer controls stay visible on top of it.
  BackGround_Img->lower();
  BackGround_Img->show();
  // Disabling the surface disables its child controls as well, so nothing on it takes mouse or
  // keyboard input while the picture shows.
  setEnabled(false);
  if (plate)
    plate->setEnabled(false);
}

void TWorkSpace_Frm::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(Qt::black);
  // The grid's points in one call per row: a large surface has thousands.
  std::vector<QPoint> row;
  // Enough for a full row: a width of 819 has points at 0, 10 ... 810, which is 82, and 819 / 10 +
  // 1 is 82 too.
  row.reserve(static_cast<size_t>(width() / 10 + 1));
  for (int y = 0; y < height(); y += 10) {
    row.clear();
    for (int x = 0; x < width(); x += 10)
      row.emplace_back(x, y);
    p.drawPoints(row.data(), static_cast<int>(row.size()));
  }
  if (RubberBand && !RubberBandRect.isEmpty()) {
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(RubberBandRect);
  }
}

void TWorkSpace_Frm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A parked image has a negative x and stays parked; one that is showing grows or shrinks with
  // the surface.
  if (BackGround_Img->x() >= 0)
    BackGround_Img->setGeometry(rect());
  ScreenObject* screen = m_main.Model.Screen();
  if (!screen || screen->DesignerControl != this)
    return;
  // The surface's size is the screen's size as saved; resizing is no edit.
  screen->width = width();
  screen->height = height();
  // Raised while the two size fields are filled and then put back to its earlier value rather than
  // to false, so a resize in the middle of another fill does not end that one's mark.
  QScopedValueRollback<bool> showing(m_main.FillingInspector, true);
  m_main.Inspector->SetItem(editor::otScreen, QStringLiteral("txtFormWidth"),
                            QString::number(width()));
  m_main.Inspector->SetItem(editor::otScreen, QStringLiteral("txtFormHeight"),
                            QString::number(height()));
}

void TWorkSpace_Frm::ListObjectName(const std::string& name) {
  if (m_pendingNames)
    m_pendingNames->append(QString::fromStdString(name));
  else
    m_main.txtScreenObjects->addItem(QString::fromStdString(name));
}

void TWorkSpace_Frm::HookControl(QWidget* control, designer::HandlerSet set) {
  using designer::HandlerSet;
  control->setAcceptDrops(true);
  control->installEventFilter(this);
  // A scroll area gets its mouse and drop events through its viewport, so a filter on the area
  // alone would miss them.
  if (auto* area = qobject_cast<QAbstractScrollArea*>(control)) {
    area->viewport()->setAcceptDrops(true);
    area->viewport()->installEventFilter(this);
  }
  // The listed sets open the Edit menu on a right click; the other sets are only filtered and take
  // drops.
  switch (set) {
    case HandlerSet::Frame:
    case HandlerSet::Simple:
    case HandlerSet::Instrument:
    case HandlerSet::GraphScroll:
    case HandlerSet::DataTable:
    case HandlerSet::CommentBoxGrid:
      control->setContextMenuPolicy(Qt::CustomContextMenu);
      connect(control, &QWidget::customContextMenuRequested, this,
              [this, control](const QPoint& p) { Edit_Menu->popup(control->mapToGlobal(p)); });
      break;
    default:
      break;
  }
}

void TWorkSpace_Frm::DeleteRecordControls(ScreenObject* rec) {
  // Contents first: what stands in a frame or graph scroll goes with it,
  // records and list entries included.
  const std::vector<ScreenObject*> children = rec->Children;
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    DeleteRecordControls(*it);
  // Name and control pointers are taken out before DeleteRecord, because rec must not be used
  // after it.
  const QString name = QString::fromStdString(rec->Name);
  UsedNames.erase(rec->Name);
  QWidget* control = rec->DesignerControl;
  QWidget* partner = rec->HeaderControl;
  m_main.Model.DeleteRecord(rec);
  const int item = m_main.txtScreenObjects->findText(name);
  // Entry 0 is the surface and -1 means not found; neither is removed. After a removal the
  // selection falls back to the surface.
  if (item > 0) {
    m_main.txtScreenObjects->removeItem(item);
    m_main.txtScreenObjects->setCurrentIndex(0);
    m_main.txtScreenObjectsChange(0);
  }
  // The partner (curve header, header image, header panel) and the control
  // itself with whatever it holds; a data table's grid goes too, so that
  // nothing without a record stays on the surface.
  delete partner;
  // The screen's own record points at this widget, which must not delete itself.
  if (control != this)
    delete control;
}

// Null and the surface itself are ignored, without raising Modified. A control that no record
// points at is simply deleted.
void TWorkSpace_Frm::DeleteControl(QWidget* control) {
  if (!control || control == this)
    return;
  // The grips may stand in the container about to go.
  HideGrips(true);
  ScreenObject* rec = nullptr;
  for (const auto& r : m_main.Model.ScreenObjects)
    if (r->DesignerControl == control) {
      rec = r.get();
      break;
    }
  if (rec)
    DeleteRecordControls(rec);
  else
    delete control;
  // Done after the deletion, when the guarded pointers of the control and of anything selected
  // inside it have turned null.
  std::erase_if(SelectedControlList, [](const QPointer<QWidget>& p) { return p.isNull(); });
  Modified = true;
}

// The result holds plain pointers, valid only until a listed control is deleted. Deleting a frame
// can take other listed controls with it.
std::vector<QWidget*> TWorkSpace_Frm::SelectedControls() const {
  std::vector<QWidget*> out;
  for (const auto& p : SelectedControlList)
    if (p)
      out.push_back(p.data());
  return out;
}

void TWorkSpace_Frm::BuildPastedControls(ScreenObject* source, ScreenObject* target, QPoint) {
  editor::AdoptPastedRecords(m_main.Model, source, target, [this](ScreenObject* rec, ScreenObject* into) {
    // Without a control for the container there is nothing to build on, so the record is turned
    // down with false.
    if (!into->DesignerControl)
      return false;
    // A file may name an object with a number no id carries: the paste
    // passes over it, so that id, Tag and name stay one number.
    while (UsedNames.count(designer::NumberedName(rec->type, into->DesignerControl, NextObjectNumber)))
      ++NextObjectNumber;
    designer::BuildObject(*this, *rec, into->DesignerControl, true, true);
    // The number counts as used even when no control came out of the build.
    ++NextObjectNumber;
    if (!rec->DesignerControl)
      return false;
    // The record takes the place the object is shown at, so that a save
    // right after the paste keeps what the user sees.
    rec->left = rec->DesignerControl->x();
    // Time and depth graphs keep the top their record already has; for other types it is read back
    // from the control.
    if (rec->type != editor::otTimeGraph && rec->type != editor::otDepthGraph)
      rec->top = designer::ContentTop(rec->DesignerControl);
    return true;
  });
  // A paste changes the screen: closing without saving asks first.
  Modified = true;
}
