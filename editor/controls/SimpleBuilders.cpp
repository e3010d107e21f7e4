// The walk over a record tree, the steps every builder takes, and the
// builders of frames, lithology headers, pictures, value boxes, text boxes
// and labels.
#include "editor/controls/BuildSteps.h"

#include "common/ErrorLog.h"
#include "controls/LithologyLegend.h"
#include "platform/Paths.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QString>
#include <array>

namespace designer {

using editor::ScreenObject;

// NumberedName and, on renumbering, Number put one of these prefixes before a number, so a tank
// numbered 12 is called "Tank12". An unknown type gives an empty prefix and so a name that is only
// the number.
const char* NamePrefix(int32_t type) {
  switch (type) {
    case editor::otFrame: return "frame";
    case editor::otLithologyHeader: return "LithologyHeader";
    case editor::otPicture: return "Image";
    case editor::otValueBox: return "ValueBox";
    case editor::otTextBox: return "textbox";
    case editor::otLabel: return "Label";
    case editor::otAnalogGauge: return "AnalogGuage";
    case editor::otLinearGauge: return "LinearGauage";
    case editor::otTank: return "Tank";
    case editor::otTimeGraph: return "timeGraph";
    case editor::otDepthGraph: return "depthGraph";
    case editor::otLithology: return "Lithology";
    case editor::otGraphScroll: return "graph_scroll";
    case editor::otDataTable: return "DataTable";
    case editor::otCommentBox: return "CommentBox";
    default: return "";
  }
}

// Tracks and lithology columns carry their container's tag as well: a time graph with n 7 in a
// container tagged 4 is "timeGraph4_7", and without a container "timeGraph0_7". Other types ignore
// the container.
std::string NumberedName(int32_t type, const QWidget* container, int n) {
  std::string name = NamePrefix(type);
  if (type == editor::otTimeGraph || type == editor::otDepthGraph || type == editor::otLithology)
    name += std::to_string(container ? Tag(container) : 0) + "_";
  return name + std::to_string(n);
}

// Walks depth first, building a record before its children, because each child is placed on the
// DesignerControl that building its parent has set.
void BuildControls(DesignerHost& host, ScreenObject& parent) {
  // A copy: the builders never change the list, but a record's Children
  // must not be walked through a reference that a build could touch.
  const std::vector<ScreenObject*> children = parent.Children;
  for (ScreenObject* child : children) {
    // Counts each record walked, also one whose type builds nothing. With renumber false, Number
    // keeps the records' ids, so this only moves the counter on.
    ++host.NextObjectNumber;
    BuildObject(host, *child, parent.DesignerControl, false, false);
    // If the child got no control and its DesignerControl is null, BuildObject returns at once for
    // each of its children, but the counter still rises for them.
    if (!child->Children.empty())
      BuildControls(host, *child);
  }
}

// Without a parent control nothing is built and the record stays as it was. Tracks and lithology
// columns take no pasted flag, so they are not shifted as pasted objects are. Unknown types are
// passed over without a log entry.
void BuildObject(DesignerHost& host, ScreenObject& rec, QWidget* parentControl, bool renumber,
                 bool pasted) {
  if (!parentControl)
    return;
  switch (rec.type) {
    case editor::otFrame: BuildFrame(host, rec, parentControl, renumber, pasted); break;
    case editor::otLithologyHeader:
      BuildLithologyHeader(host, rec, parentControl, renumber, pasted);
      break;
    case editor::otPicture: BuildPicture(host, rec, parentControl, renumber, pasted); break;
    case editor::otValueBox: BuildValueBox(host, rec, parentControl, renumber, pasted); break;
    case editor::otTextBox: BuildTextBox(host, rec, parentControl, renumber, pasted); break;
    case editor::otLabel: BuildLabel(host, rec, parentControl, renumber, pasted); break;
    case editor::otAnalogGauge: BuildAnalogGauge(host, rec, parentControl, renumber, pasted); break;
    case editor::otLinearGauge: BuildLinearGauge(host, rec, parentControl, renumber, pasted); break;
    case editor::otTank: BuildTank(host, rec, parentControl, renumber, pasted); break;
    case editor::otTimeGraph: BuildTimeGraph(host, rec, parentControl, renumber); break;
    case editor::otDepthGraph: BuildDepthGraph(host, rec, parentControl, renumber); break;
    case editor::otLithology: BuildLithology(host, rec, parentControl, renumber); break;
    case editor::otGraphScroll: BuildGraphScroll(host, rec, parentControl, renumber, pasted); break;
    case editor::otDataTable: BuildDataTable(host, rec, parentControl, renumber, pasted); break;
    case editor::otCommentBox: BuildCommentBox(host, rec, parentControl, renumber, pasted); break;
    default: break;
  }
}

namespace steps {

// Only the control moves; the record keeps its top and left. A pasted object shifts 10 pixels per
// paste, down and right, or up and left where it would cross the parent's edge, each axis on its
// own. With pasteCount 2, top 250, height 40 and a parent 300 high, 250 + 40 + 20 is 310, so top
// becomes 230; from top 240 the sum is exactly 300 and it moves down to 260.
void Place(QWidget* c, const ScreenObject& rec, const QWidget* parentControl, int pasteCount,
           bool pasted) {
  int top = rec.top, left = rec.left;
  if (pasted && !rec.KeepPosition) {
    const int d = 10 * pasteCount;
    top = rec.top + rec.height + d > parentControl->height() ? rec.top - d : rec.top + d;
    left = rec.left + rec.width + d > parentControl->width() ? rec.left - d : rec.left + d;
  }
  c->move(left, top);
}

// Only looks the name up; the caller must insert the result into UsedNames, or the next call can
// hand out the same name. If "Tank5" is taken it tries "Tank5_2", then "Tank5_3", until one is
// free.
std::string UniqueName(DesignerHost& host, const std::string& wanted) {
  if (!host.UsedNames.count(wanted))
    return wanted;
  std::string name;
  for (int k = 2;; ++k) {
    name = wanted + "_" + std::to_string(k);
    if (!host.UsedNames.count(name))
      break;
  }
  ErrorLog("WorkSpace_Frm", "BuildControls",
           "the name \"" + wanted + "\" is used twice; the later object is called \"" + name + "\"",
           "EComponentError");
  return name;
}

// Renumbering gives control and record the host's current number, which is not advanced here, so
// the caller must raise it for each object. Otherwise the record's id becomes the tag, and its
// name may gain a suffix from UniqueName.
void Number(DesignerHost& host, QWidget* c, ScreenObject& rec, bool renumber) {
  std::string name;
  if (renumber) {
    SetTag(c, host.NextObjectNumber);
    rec.id = host.NextObjectNumber;
    name = NamePrefix(rec.type) + std::to_string(host.NextObjectNumber);
  } else {
    SetTag(c, rec.id);
    name = UniqueName(host, rec.Name);
  }
  // Record, set of used names and widget must agree on the name: the insert is what lets
  // UniqueName notice a later duplicate.
  rec.Name = name;
  host.UsedNames.insert(name);
  c->setObjectName(QString::fromStdString(name));
}

// The last step of a builder: the record must have its final name by now, since that name is
// listed. Setting DesignerControl lets BuildControls place the children on this control. Qt keeps
// a child hidden if it is added to a visible parent, hence the show.
void Finish(DesignerHost& host, QWidget* c, ScreenObject& rec, HandlerSet set) {
  host.HookControl(c, set);
  rec.DesignerControl = c;
  host.ListObjectName(rec.Name);
  c->show();
}

// Reads the outer control's tag, so that control must be numbered first; "Title" on a panel tagged
// 12 gives "Title12".
QString TagName(const char* prefix, const QWidget* outer) {
  return QString::fromLatin1(prefix) + QString::number(Tag(outer));
}

} // namespace steps

using namespace steps;

void BuildFrame(DesignerHost& host, ScreenObject& rec, QWidget* parentControl, bool renumber,
                bool pasted) {
  auto* panel = Outer<TPanel>(host, rec, parentControl, renumber, pasted);
  SetControlColor(panel, rec.color);

  auto* title = new TLabel(panel);
  title->AutoSize = false;
  title->setObjectName(TagName("Title", panel));
  title->setText(QString::fromStdString(rec.TitleText));
  SetAlign(title, Align::Top);
  // A record without a TitleRect gets a title of height 0 rather than a default one.
  title->resize(panel->width(), rec.TitleRect ? rec.TitleRect->height : 0);
  title->setAlignment(Qt::AlignCenter);
  SetTag(title, Tag(panel));
  ApplyFont(title, rec.TitleFont.get());

  auto* shape = new TShape(panel);
  shape->setObjectName(TagName("shape", panel));
  shape->BrushColor = rec.TitleColor;
  SetAlign(shape, Align::TopWidth);
  // The title must have its final place before the shape copies it. The shape is 3 pixels higher,
  // so a title of 20 gets a shape of 23, and it goes to the bottom of the stacking order so that
  // it does not cover the title's text.
  LayoutAligned(panel);
  shape->setGeometry(title->x(), title->y(), title->width(), title->height() + 3);
  shape->lower();
  Finish(host, panel, rec, HandlerSet::Frame);
}

void BuildLithologyHeader(DesignerHost& host, ScreenObject& rec, QWidget* parentControl,
                          bool renumber, bool pasted) {
  // The legend may hold an inner widget, which gets the colour too; when there is none, that step
  // is skipped.
  auto* legend = Outer<TLithologyHeaderControl>(host, rec, parentControl, renumber, pasted);
  SetControlColor(legend, rec.color);
  if (legend->widget())
    SetControlColor(legend->widget(), rec.color);
  ApplyFont(legend, rec.Font.get());
  legend->InitializeControl(platform::JoinPath(platform::ProgramFolder(), "Icons/Lithologiespics"));
  Finish(host, legend, rec, HandlerSet::Simple);
}

// Trims, lowers the case and drops one leading dot, so " .PNG" becomes "png". A kind outside the
// list gives an empty string, which DecodeStoredPicture takes as a failure.
QString PictureFormat(const std::string& exten) {
  QString e = QString::fromStdString(exten).trimmed().toLower();
  if (e.startsWith('.'))
    e.remove(0, 1);
  static const std::array<const char*, 6> kKinds = {"bmp", "jpg", "jpeg", "png", "gif", "ico"};
  for (const char* k : kKinds)
    if (e == QLatin1String(k))
      return e;
  return {};
}

// Writes to image only on success; each failure is logged and leaves the caller's image as it was.
bool DecodeStoredPicture(const ScreenObject& rec, QImage& image) {
  const QString format = PictureFormat(rec.exten);
  if (format.isEmpty()) {
    ErrorLog("WorkSpace_Frm", "DecodeStoredPicture",
             "\"" + rec.Name + "\": \"" + rec.exten + "\" is not a picture kind the editor reads",
             "EInvalidGraphic");
    return false;
  }
  QByteArray bytes = QByteArray::fromBase64(QByteArray::fromStdString(rec.background));
  // Cuts off bytes beyond the recorded size: 1002 decoded bytes with PicSize 1000 keep the first
  // 1000. A PicSize of zero or less, or one beyond the data, changes nothing.
  if (rec.PicSize > 0 && rec.PicSize < bytes.size())
    bytes.truncate(rec.PicSize);
  QImage decoded;
  if (bytes.isEmpty() || !decoded.loadFromData(bytes, format.toLatin1().constData()) ||
      decoded.isNull()) {
    ErrorLog("WorkSpace_Frm", "DecodeStoredPicture",
             "\"" + rec.Name + "\": the stored " + format.toStdString() + " picture does not decode",
             "EInvalidGraphic");
    return false;
  }
  image = decoded;
  return true;
}

void BuildPicture(DesignerHost& host, ScreenObject& rec, QWidget* parentControl, bool renumber,
                  bool pasted) {
  // A new picture shows its file until it is saved; a loaded or pasted one
  // carries its picture in the record.
  const bool fromFile = rec.background.empty() && !rec.PicturePath.empty();
  // The stored bytes are the source now, so the record must not go on naming a file. A record with
  // neither bytes nor path also takes this way, and DecodeStoredPicture logs it.
  if (!fromFile)
    rec.PicturePath.clear();
  auto* img = Outer<TImage>(host, rec, parentControl, renumber, pasted);
  QImage picture;
  if (fromFile) {
    if (picture.load(QString::fromStdString(rec.PicturePath)) && !picture.isNull())
      img->SetPicture(picture);
    else
      ErrorLog("WorkSpace_Frm", "BuildPicture", "cannot read the picture \"" + rec.PicturePath + "\"",
               "EInvalidGraphic");
  } else if (DecodeStoredPicture(rec, picture)) {
    img->SetPicture(picture);
  }
  // Reached after a failed load too: the control is still hooked and listed, only without a
  // picture.
  img->Stretch = true;
  Finish(host, img, rec, HandlerSet::Simple);
}

void BuildTextBox(DesignerHost& host, ScreenObject& rec, QWidget* parentControl, bool renumber,
                  bool pasted) {
  auto* edit = Outer<TEdit>(host, rec, parentControl, renumber, pasted);
  // Keeps typing on the design surface from changing the text.
  edit->setReadOnly(true);
  SetControlColor(edit, rec.color);
  ApplyFont(edit, rec.Font.get());
  edit->setFrame(rec.borderstyle != 0);
  // The edit shows its own name, as a new edit does on a form.
  edit->setText(edit->objectName());
  // Setting the text leaves the cursor at its end; moving it back shows a long name from its first
  // letter.
  edit->setCursorPosition(0);
  Finish(host, edit, rec, HandlerSet::Simple);
}

void BuildLabel(DesignerHost& host, ScreenObject& rec, QWidget* parentControl, bool renumber,
                bool pasted) {
  auto* label = Outer<TLabel>(host, rec, parentControl, renumber, pasted);
  // Goes off before size and text are set, so that the label keeps the record's width and height
  // instead of following its caption.
  label->AutoSize = false;
  label->resize(rec.width, rec.height);
  label->setText(QString::fromStdString(rec.text));
  ApplyFont(label, rec.Font.get());
  Finish(host, label, rec, HandlerSet::Simple);
}

namespace {
// tag: the panel's Tag as text, read once for its three labels.
void ValueBoxLabel(TPanel* panel, const char* prefix, const QString& tag, const std::string& caption,
                   const editor::ObjectRect* r, editor::TColorValue color, const editor::ObjectFont* font) {
  auto* l = new TLabel(panel);
  if (r)
    l->setGeometry(r->left, r->top, r->width, r->height);
  l->setObjectName(QLatin1String(prefix) + tag);
  // A label without a caption shows its name, so that it can be found.
  l->setText(caption.empty() ? l->objectName() : QString::fromStdString(caption));
  // The font comes before the fitting, because the space the text needs depends on it.
  ApplyColorAndFont(l, color, font);
  l->FitToText();
}
} // namespace

void BuildValueBox(DesignerHost& host, ScreenObject& rec, QWidget* parentControl, bool renumber,
                   bool pasted) {
  auto* panel = Outer<TPanel>(host, rec, parentControl, renumber, pasted);
  // Any nonzero value raises the panel; zero lowers it.
  panel->SetBevel(rec.Pramborderstyle != 0 ? TPanel::Bevel::Raised : TPanel::Bevel::Lowered);
  SetControlColor(panel, rec.color);
  // Read after Outer has numbered the panel; with tag 7 the labels are "title7", "prefix7" and
  // "unit7".
  const QString tag = QString::number(Tag(panel));
  ValueBoxLabel(panel, "title", tag, rec.TitleText, rec.TitleRect.get(), rec.TitleColor,
                rec.TitleFont.get());
  ValueBoxLabel(panel, "prefix", tag, rec.ValueText, rec.ValueRect.get(), rec.ValueColor,
                rec.ValueFont.get());
  ValueBoxLabel(panel, "unit", tag, rec.UnitText, rec.UnitRect.get(), rec.UnitColor,
                rec.UnitFont.get());
  Finish(host, panel, rec, HandlerSet::Simple);
}

} // namespace designer
