// Inspector edits: what the user types or picks on a page goes into the
// selected record, the designer control follows, the screen is modified.
#include "common/ErrorLog.h"
#include "editor/controls/DesignerWidgets.h"
#include "editor/windows/InspectorFrame.h"
#include "editor/windows/InspectorPages.h"
#include "editor/windows/MainScreen.h"
#include "editor/windows/WorkSpace.h"

#include <QFile>
#include <QImage>

using editor::ScreenObject;
using inspector::F;
using inspector::ItemDef;
using inspector::PageDef;

namespace {

// The item a handler knows by its exact name (case matters here, unlike
// the fill's look-up).
const ItemDef* ExactItem(const PageDef& page, const QString& item) {
  for (const ItemDef& d : page.items)
    if (d.name == item)
      return &d;
  return nullptr;
}

// Accepts only fields bound directly to the record. ApplyItem gives these four a branch of their
// own, because the control has to move or resize with them.
bool IsGeometry(const ItemDef& d) {
  return d.bind.sub == inspector::S::None &&
         (d.bind.field == F::Top || d.bind.field == F::Left || d.bind.field == F::Height ||
          d.bind.field == F::Width);
}

// A picture file the editor can show; refused with the reason logged.
void CheckPicture(const QString& path, const char* method) {
  QImage picture;
  // Being there is not enough: the file must also load as an image. Otherwise the exception leaves
  // ApplyItem before the path is written, so the record keeps its earlier picture.
  if (QFile::exists(path) && picture.load(path) && !picture.isNull())
    return;
  const std::string why = "cannot read the picture \"" + path.toStdString() + "\"";
  ErrorLog("MainScreen", method, why, "EInvalidGraphic");
  throw inspector::EditError("Cannot read the picture " + path.toStdString() + ".");
}

} // namespace

void TMainScreen::FormPropertiesChange(const QString& page, const QString& item, const QString& value) {
  ApplyInspectorEdit(page, item, value);
}

void TMainScreen::ScrlBoxObjectPropertiesChange(const QString& page, const QString& item,
                                                const QString& value) {
  ApplyInspectorEdit(page, item, value);
}

// An unknown page also goes to FormPropertiesChange. Both handlers end in ApplyInspectorEdit,
// which finds no item for such a page.
void TMainScreen::InspectorChange(const QString& page, const QString& item, const QString& value) {
  const PageDef* p = inspector::PageNamed(page);
  if (p && p->handler == inspector::Handler::ScrlBox)
    ScrlBoxObjectPropertiesChange(page, item, value);
  else
    FormPropertiesChange(page, item, value);
}

void TMainScreen::InspectorButtonClick(const QString& page, const QString& item, const QString& handler) {
  // The curve and column lists have their own dialogs; nothing else has a
  // button.
  (void)page;
  (void)item;
  if (handler == QLatin1String("txtCurvesButtonClick"))
    txtCurvesButtonClick();
  else if (handler == QLatin1String("btnDataTableCurvesButtonClick"))
    btnDataTableCurvesButtonClick();
  else
    ErrorLog("MainScreen", handler.toStdString(), "no dialog belongs to this button", "EComponentError");
}

void TMainScreen::ApplyInspectorEdit(const QString& pageName, const QString& itemName,
                                     const QString& value) {
  // Filling the inspector sets items from the record; changes reported meanwhile are no edits and
  // must not be written back.
  if (FillingInspector)
    return;
  if (WorkSpace_Frm)
    WorkSpace_Frm->Modified = true;
  if (SelectedIndex < 0 || static_cast<size_t>(SelectedIndex) >= Model.ScreenObjects.size())
    return;
  ScreenObject* selected = Model.ScreenObjects[static_cast<size_t>(SelectedIndex)].get();
  const PageDef* page = inspector::PageNamed(pageName);
  const ItemDef* item = page ? ExactItem(*page, itemName) : nullptr;
  if (item) {
    // The screen's page always writes the screen; any other page writes
    // the selected record, and only when the page is that record's.
    ScreenObject* rec = page->type == editor::otScreen ? Model.Screen() : selected;
    if (rec && (page->type == editor::otScreen || rec->type == page->type))
      ApplyItem(*page, *item, *rec, value);
  }
  // The view is refreshed even when no item was written, and the grips are then placed again
  // around a control that may have moved or changed size. The screen itself gets no grips.
  UpdateObjectView(selected, true);
  if (selected->type != editor::otScreen && WorkSpace_Frm && selected->DesignerControl)
    WorkSpace_Frm->ShowGrips(selected->DesignerControl);
}

void TMainScreen::ApplyItem(const PageDef& page, const ItemDef& item, ScreenObject& rec,
                            const QString& value) {
  const int type = page.type;
  const QString& name = item.name;
  const QStringList lines = Inspector->ItemLines(type, name);
  // The position is -1 when the value is not one of the item's lines, as with freely typed text.
  const int position = static_cast<int>(lines.indexOf(value));

  if (type == editor::otScreen) {
    // Name and background picture are accepted only while the first record is selected.
    if (name == QLatin1String("txtFormObjectName")) {
      if (SelectedIndex != 0)
        return;
      inspector::WriteField(rec, item, value, lines);
      if (WorkSpace_Frm) {
        WorkSpace_Frm->ScreenName = QString::fromStdString(rec.Name);
        WorkSpace_Frm->setWindowTitle(WorkSpace_Frm->ScreenName);
      }
      return;
    }
    if (name == QLatin1String("txtFormBackImage")) {
      if (SelectedIndex != 0)
        return;
      // An empty path takes the picture away; any other must be one.
      if (!value.isEmpty())
        CheckPicture(value, "FormPropertiesChange");
      inspector::WriteField(rec, item, value, lines);
      rec.background.clear();
      return;
    }
    if (name == QLatin1String("txtFormHeight") || name == QLatin1String("txtFormWidth")) {
      // Zero, negative numbers and the like are raised to 1, so the surface keeps a size.
      const int n = std::max(1, inspector::LeadingNumber(value));
      const bool height = name == QLatin1String("txtFormHeight");
      if (WorkSpace_Frm)
        SetSurfaceSize(height ? WorkSpace_Frm->width() : n, height ? n : WorkSpace_Frm->height());
      (height ? rec.height : rec.width) = n;
      return;
    }
    // This switches the display of the picture on the surface and writes nothing to the record.
    if (name == QLatin1String("chkFormShowBackImage")) {
      if (WorkSpace_Frm)
        WorkSpace_Frm->ShowBackground(TextToBool(value));
      return;
    }
    inspector::WriteField(rec, item, value, lines);
    return;
  }

  if (IsGeometry(item)) {
    int n = inspector::LeadingNumber(value);
    const bool size = item.bind.field == F::Height || item.bind.field == F::Width;
    // A typed size of nothing would leave an object nobody can pick.
    if (size)
      n = std::max(1, n);
    QWidget* c = rec.DesignerControl;
    // The gauge is kept square: typing 80 as its height or its width makes it 80 by 80 in both the
    // control and the record.
    if (type == editor::otAnalogGauge && size) {
      if (c)
        c->resize(n, n);
      rec.height = rec.width = n;
      return;
    }
    // The record takes the number even when there is no control to move. Top goes through
    // MoveToContentTop while Left is a plain move, so the two are not interchangeable.
    switch (item.bind.field) {
      case F::Top: if (c) designer::MoveToContentTop(c, c->x(), n); rec.top = n; break;
      case F::Left: if (c) c->move(n, c->y()); rec.left = n; break;
      case F::Height: if (c) c->resize(c->width(), n); rec.height = n; break;
      // IsGeometry lets four fields through, so the default here is Width.
      default: if (c) c->resize(n, c->height()); rec.width = n; break;
    }
    return;
  }

  if (item.bind.field == F::PicturePath) {
    // The check comes first because it throws: a refused file leaves PictureChanged, the path and
    // the background untouched.
    CheckPicture(value, "FormPropertiesChange");
    PictureChanged = true;
    inspector::WriteField(rec, item, value, lines);
    rec.background.clear();
    return;
  }

  if (item.bind.field == F::verticalLines) {
    const int v = inspector::StrictInt(value);
    // At least two lines are kept. A typed 1 is stored as 2, and the inspector item is set to 2 as
    // well so that it agrees with the record.
    if (v > 1) {
      rec.verticalLines = v;
    } else {
      rec.verticalLines = 2;
      Inspector->SetItem(type, name, QStringLiteral("2"));
    }
    return;
  }

  // A value that is not among the lines has no position, so the visible items stay as they are.
  if (item.bind.field == F::HintStyle && position >= 0)
    Inspector->HintStyleVisibility(type, position);

  // When WriteField reports false, the dependent text and inspector items below are not touched.
  if (!inspector::WriteField(rec, item, value, lines))
    return;

  // These cases follow up on a value already written, so they may read the new state from the
  // record.
  switch (item.bind.field) {
    case F::standardvalue:
      // Instruments and text objects show the user value they follow.
      if (type == editor::otValueBox || type == editor::otTextBox || type == editor::otLabel ||
          type == editor::otAnalogGauge || type == editor::otLinearGauge || type == editor::otTank)
        rec.text = editor::CutToWidth(rec.standardvalue, editor::kTextWidth);
      break;
    case F::ShowAs:
      Inspector->ShowAsVisibility(type, position);
      break;
    case F::ApplyPrecision:
      // Takes the flag from the record, not from the typed text, so the precision item matches
      // what was stored.
      Inspector->PrecisionEnabled(type, rec.ApplyPrecision);
      break;
    case F::lbltype:
      // What a label page shows depends on two fields, so the stored ShowAs goes along with the
      // new label type.
      Inspector->LabelTypeVisibility(position, rec.ShowAs);
      break;
    case F::Tabletype:
      Inspector->TableTypeVisibility(position);
      break;
    default:
      break;
  }
}
