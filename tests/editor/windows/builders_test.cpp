// Every object type of a screen file built on the design surface through
// the file reader, and the rules of the builders.
#include "SelvaneFixture.h"

#include "controls/CurveHeader.h"
#include "controls/DepthTrack.h"
#include "controls/Lithology.h"
#include "controls/LithologyLegend.h"
#include "controls/TimeTrack.h"
#include "controls/instruments/AnalogGauge.h"
#include "controls/instruments/LinearGauge.h"
#include "controls/instruments/Tank.h"
#include "editor/controls/DesignerBuild.h"
#include "editor/controls/DesignerWidgets.h"
#include "editor/windows/InspectorFrame.h"
#include "platform/TimeUtil.h"
#include "support/Pixels.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QDirIterator>
#include <QHeaderView>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using editor::ScreenObject;

// Looks a record up by its name in the loaded model and returns its control as a T. A missing
// record, a missing control and a control of another class all fail the test but do not stop it,
// as ASSERT cannot be used in a function that returns a value. Callers therefore test the pointer
// with ASSERT_TRUE before they use it.
template <class T>
T* ControlOf(TMainScreen& m, const char* name) {
  ScreenObject* rec = editor::FindByName(m.Model.ScreenObjects, name);
  EXPECT_NE(nullptr, rec) << name;
  if (!rec)
    return nullptr;
  auto* c = qobject_cast<T*>(rec->DesignerControl);
  EXPECT_NE(nullptr, c) << name;
  return c;
}

// Searches the direct children only, so a control of the same name deeper in the tree is not taken
// for this one. Returns null when there is none; qobject_cast passes that null on, and the
// callers' ASSERT_TRUE catches it.
QWidget* Child(QWidget* parent, const char* name) {
  return parent->findChild<QWidget*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
}

// Takes the temporary folders, program data and scripted prompter from SelvaneTest. Tests that
// build through a Host of their own never call Start, so main stays null there and Surface() and
// Find() must not be used in them.
class BuildersTest : public SelvaneTest {};

TEST_F(BuildersTest, EveryObjectTypeOfTheFixtureIsBuiltAsTheViewerLaysItOut) {
  // The build reads the clock at some moment inside Start, so the track's start time cannot be
  // compared with one value. The two readings around Start give the range it must lie in, both
  // less the same 43200.
  const int64_t before = platform::WallClockNow() - 43200;
  TMainScreen& m = Start({Fixture("every_type.xml")});
  const int64_t after = platform::WallClockNow() - 43200;
  TWorkSpace_Frm& s = Surface();
  // The count includes the screen itself as record 0, which is why the loop below starts at 1. The
  // largest id is 19, the comment box's, so the next free number is 20.
  ASSERT_EQ(20u, m.Model.ScreenObjects.size());
  EXPECT_EQ(QSize(1600, 1200), s.size());
  EXPECT_EQ(QStringLiteral("Every <type> & \"all\""), s.windowTitle());
  EXPECT_EQ(20, s.NextObjectNumber);
  EXPECT_FALSE(s.Modified);
  EXPECT_TRUE(m.OpenedFromCommandLine);
  EXPECT_EQ(Fixture("every_type.xml"), m.ScreenFileName);
  // Every record but the screen has its control, its number as Tag.
  for (size_t i = 1; i < m.Model.ScreenObjects.size(); ++i) {
    const ScreenObject& r = *m.Model.ScreenObjects[i];
    ASSERT_NE(nullptr, r.DesignerControl) << r.Name;
    // Panels are known by a name of prefix and number; the fixture's
    // frames, value box and comment box have names of their own.
    const bool namedPanel = r.type == editor::otFrame || r.type == editor::otValueBox ||
                            r.type == editor::otCommentBox;
    EXPECT_EQ(namedPanel ? 0 : r.type, TMainScreen::GetControlType(r.DesignerControl)) << r.Name;
    // Controls inside the graph scroll carry the scroll's number 13 as their Tag, not their own
    // id. Their own number is found in the object name instead, as in timeGraph13_14.
    const bool inScroll = r.type == editor::otTimeGraph || r.type == editor::otDepthGraph ||
                          r.type == editor::otLithology;
    EXPECT_EQ(inScroll ? 13 : r.id, designer::Tag(r.DesignerControl)) << r.Name;
    EXPECT_EQ(QString::fromStdString(r.Name), r.DesignerControl->objectName());
  }

  // Frames nest: the label's parent is the inner frame's panel, placed
  // relative to it.
  auto* frame = ControlOf<TPanel>(m, "Frame <1>");
  // A null pointer must end the test here, since the lines after it dereference the frame. The
  // same holds for each ASSERT_TRUE on a control below.
  ASSERT_TRUE(frame);
  EXPECT_EQ(&s, frame->parentWidget());
  EXPECT_EQ(QRect(20, 10, 600, 400), frame->geometry());
  auto* title = qobject_cast<TLabel*>(Child(frame, "Title1"));
  ASSERT_TRUE(title);
  EXPECT_EQ(QStringLiteral("A & B < C > D \" E ' F"), title->text());
  EXPECT_EQ(24, title->height());
  // The title is as wide as the frame's contents rectangle, not its outer width, so a bevel or
  // border of the panel stays uncovered.
  EXPECT_EQ(frame->contentsRect().width(), title->width());
  EXPECT_EQ(QStringLiteral("Times New Roman"), title->font().family());
  auto* shape = qobject_cast<TShape*>(Child(frame, "shape1"));
  ASSERT_TRUE(shape);
  EXPECT_EQ(27, shape->height());
  EXPECT_EQ(128, shape->BrushColor);
  auto* inner = ControlOf<TPanel>(m, "Inner frame");
  auto* innerLabel = ControlOf<TLabel>(m, "Inner label");
  ASSERT_TRUE(inner && innerLabel);
  EXPECT_EQ(frame, inner->parentWidget());
  EXPECT_EQ(inner, innerLabel->parentWidget());

  auto* vb = ControlOf<TPanel>(m, "Hook load box");
  ASSERT_TRUE(vb);
  EXPECT_EQ(frame, vb->parentWidget());
  EXPECT_EQ(QPoint(10, 40), vb->pos());
  // The three labels are found by prefix and box number, here 2. The one named "prefix2" is the
  // value label, as its text 0.00 shows below.
  auto* vbTitle = qobject_cast<TLabel*>(Child(vb, "title2"));
  auto* vbValue = qobject_cast<TLabel*>(Child(vb, "prefix2"));
  auto* vbUnit = qobject_cast<TLabel*>(Child(vb, "unit2"));
  ASSERT_TRUE(vbTitle && vbValue && vbUnit);
  EXPECT_EQ(QStringLiteral("Hook & Load"), vbTitle->text());
  EXPECT_EQ(QStringLiteral("0.00"), vbValue->text());
  EXPECT_EQ(QStringLiteral("kN"), vbUnit->text());
  EXPECT_EQ(QPoint(3, 24), vbValue->pos());
  EXPECT_EQ(QPoint(106, 28), vbUnit->pos());
  EXPECT_TRUE(vbValue->autoFillBackground());

  auto* pic = ControlOf<TImage>(m, "Logo");
  ASSERT_TRUE(pic);
  // The picture is a single pixel while the control is 32 by 32: the size comes from the record,
  // and Stretch lets the pixel fill it.
  EXPECT_EQ(QSize(1, 1), pic->Picture.size());
  EXPECT_TRUE(pic->Stretch);
  EXPECT_EQ(QSize(32, 32), pic->size());

  auto* legend = ControlOf<TLithologyHeaderControl>(m, "Legend");
  ASSERT_TRUE(legend);
  // The expected number of tiles is counted in the installed folder, so adding or removing a
  // bitmap there does not break the test.
  EXPECT_EQ(QDir(ProgramFolder() + QStringLiteral("/Icons/Lithologiespics"))
                .entryList({QStringLiteral("*.bmp")}, QDir::Files)
                .size(),
            legend->Tiles.size());

  auto* edit = ControlOf<TEdit>(m, "WOB box");
  ASSERT_TRUE(edit);
  EXPECT_EQ(QStringLiteral("WOB box"), edit->text());
  EXPECT_TRUE(edit->isReadOnly());
  EXPECT_TRUE(edit->hasFrame());

  auto* ag = ControlOf<instruments::TAnalogGauge>(m, "Torque gauge");
  ASSERT_TRUE(ag);
  EXPECT_EQ(0.0, ag->Value());
  EXPECT_EQ(0.0, ag->Minimum());
  // Compared as floats, with the few units of rounding the macro allows, because 0.1 has no exact
  // binary form and a value that went through a float differs from the double 0.1.
  EXPECT_FLOAT_EQ(0.1f, static_cast<float>(ag->Maximum()));
  EXPECT_EQ(QStringLiteral("Torque"), ag->CaptionText());
  ASSERT_EQ(1, ag->AdditionalCaptionCount());
  EXPECT_EQ(QStringLiteral("kN.m"), ag->AdditionalCaptionText(0));
  EXPECT_TRUE(ag->AdditionalCaptionFont(0).Bold);
  EXPECT_EQ(instruments::TBorderShape::Rectangle, ag->BorderShape());
  EXPECT_FALSE(ag->GlassVisible());
  EXPECT_FALSE(ag->CaptionFontProportional());
  EXPECT_EQ(8421504, ag->MajorTicksColor());

  auto* lg = ControlOf<instruments::TLinearGauge>(m, "Pump pressure");
  ASSERT_TRUE(lg);
  EXPECT_EQ(90, lg->RotationAngle());  // orientation 1
  EXPECT_EQ(-10.0, lg->Value());
  EXPECT_EQ(35000.0, lg->Maximum());

  auto* tank = ControlOf<instruments::TTank>(m, "Pit volume");
  ASSERT_TRUE(tank);
  EXPECT_EQ(50.0, tank->Value());
  EXPECT_EQ(120.0, tank->Maximum());
  EXPECT_EQ(90, tank->RotationAngle());  // orientation 0: the opposite of the gauge's rule
  EXPECT_EQ(instruments::TTankKind::Glass, tank->Kind());
  EXPECT_EQ(8421504, tank->BorderColor());
  EXPECT_EQ(1, tank->ColorItemCount());

  // The graph scroll: box and header panel side by side in the surface.
  auto* box = ControlOf<TScrollBox>(m, "Graph scroll");
  ASSERT_TRUE(box);
  ScreenObject* gs = editor::FindByName(m.Model.ScreenObjects, "Graph scroll");
  auto* header = qobject_cast<TPanel*>(gs->HeaderControl);
  ASSERT_TRUE(header);
  EXPECT_EQ(QStringLiteral("graph_Header13"), header->objectName());
  EXPECT_EQ(&s, header->parentWidget());
  // The header band has the scroll's number as its Tag too, so box and band can both be traced to
  // record 13.
  EXPECT_EQ(13, designer::Tag(header));
  // Top 90 lies below the box's top 10: no room is left for the band.
  EXPECT_EQ(90, header->y());
  // The band's height is the box's top less the band's top less 2: 10 - 90 - 2 gives -82, and a
  // negative height becomes 0. The band still keeps the box's left edge and width.
  EXPECT_EQ(0, header->height());
  EXPECT_EQ(box->x(), header->x());
  EXPECT_EQ(box->width(), header->width());
  auto* bar = qobject_cast<TScrollBar*>(Child(header, "ScrlBar13"));
  ASSERT_TRUE(bar);
  EXPECT_FALSE(bar->isEnabled());
  EXPECT_EQ(Qt::Vertical, bar->orientation());

  // Graphs take their pattern names; the stored Left is kept.
  ScreenObject* tg = editor::FindByName(m.Model.ScreenObjects, "timeGraph13_14");
  ASSERT_TRUE(tg);
  auto* track = qobject_cast<TGraphicControl2*>(tg->DesignerControl);
  auto* tgHeader = qobject_cast<TGraphicControl1*>(tg->HeaderControl);
  ASSERT_TRUE(track && tgHeader);
  EXPECT_EQ(box, track->parentWidget());
  EXPECT_EQ(QRect(0, 0, 300, 500), track->geometry());
  EXPECT_EQ(header, tgHeader->parentWidget());
  EXPECT_EQ(QStringLiteral("GraphHeader13_14"), tgHeader->objectName());
  EXPECT_EQ(2, tg->CurveCount);
  // One header line stands for each curve, so the number of lines agrees with CurveCount. A line's
  // text is the curve's title followed by its unit in square brackets.
  ASSERT_EQ(2, tgHeader->Lines.size());
  EXPECT_EQ(QStringLiteral("Hook Load [ kN ]"), tgHeader->Lines[0]->HeaderText);
  EXPECT_EQ(30, tgHeader->CurveSpace);
  EXPECT_EQ(10, track->TimeScale());
  EXPECT_GE(track->StartTime(), before);
  EXPECT_LE(track->StartTime(), after);

  ScreenObject* dg = editor::FindByName(m.Model.ScreenObjects, "depthGraph13_15");
  ASSERT_TRUE(dg);
  auto* dtrack = qobject_cast<TGraphicControl3*>(dg->DesignerControl);
  ASSERT_TRUE(dtrack);
  // The columns of the scroll stand edge to edge: the time track covers 0 to 300, this track of
  // width 200 runs from 300 to 500, and the lithology column starts at 500.
  EXPECT_EQ(300, dtrack->x());
  EXPECT_EQ(200, dtrack->width());
  EXPECT_EQ(QStringLiteral("GraphHeader13_15"), dg->HeaderControl->objectName());

  // The lithology record's name follows its column's, as a graph's does.
  ScreenObject* lith = editor::FindByName(m.Model.ScreenObjects, "Lithology13_16");
  ASSERT_TRUE(lith);
  auto* column = qobject_cast<TLithologyControl*>(lith->DesignerControl);
  auto* icon = qobject_cast<TImage*>(lith->HeaderControl);
  ASSERT_TRUE(column && icon);
  EXPECT_EQ(QStringLiteral("Lithologyimg13_16"), icon->objectName());
  EXPECT_EQ(500, column->x());
  EXPECT_EQ(16777215, column->BackColor);
  EXPECT_EQ(14745599, column->HoverBackColor);
  ASSERT_TRUE(column->HoverFont);
  EXPECT_EQ(QStringLiteral("Verdana"), column->HoverFont->Name);
  EXPECT_EQ(designer::IconPicture(QStringLiteral("Interpreted.png")), icon->Picture);

  auto* table = ControlOf<TNextGrid>(m, "Time table");
  ASSERT_TRUE(table);
  ASSERT_EQ(3, table->columnCount());
  EXPECT_EQ(QStringLiteral("Hook Load"), table->horizontalHeaderItem(0)->text());
  // A curve without a title still gets its column, with an empty caption. Leaving it out would
  // shift the columns after it away from their curves.
  EXPECT_EQ(QString(), table->horizontalHeaderItem(1)->text());
  EXPECT_EQ(QStringLiteral("SPP"), table->horizontalHeaderItem(2)->text());
  EXPECT_EQ(0, table->rowCount());
  EXPECT_EQ(3, editor::FindByName(m.Model.ScreenObjects, "Time table")->CurveCount);

  auto* cb = ControlOf<TPanel>(m, "Messages");
  ASSERT_TRUE(cb);
  // The grid is built when first painted or asked for: asked for here.
  TNextGrid* grid = designer::CommentBoxGrid(cb);
  EXPECT_EQ(grid, Child(cb, "DataMsg19"));
  auto* bottom = qobject_cast<TPanel*>(Child(cb, "Title19"));
  ASSERT_TRUE(grid && bottom);
  EXPECT_EQ(50, bottom->height());
  EXPECT_EQ(cb->contentsRect().bottom(), bottom->geometry().bottom());
  EXPECT_TRUE(Child(bottom, "btnSendMessage19"));
  EXPECT_TRUE(Child(bottom, "Msgbox19"));
  EXPECT_EQ(QStringLiteral("Send"), qobject_cast<TSpeedButton*>(Child(bottom, "btnSendMessage19"))->text());
  EXPECT_FALSE(grid->horizontalHeader()->isVisible());
  ASSERT_EQ(2, grid->rowCount());
  EXPECT_EQ(120, grid->columnWidth(0));
  // The time column keeps its fixed 120 and the message column takes the rest of the grid less 3
  // pixels.
  EXPECT_EQ(grid->width() - 120 - 3, grid->columnWidth(1));
  EXPECT_EQ(0, grid->ColumnNamed(QStringLiteral("TimeCol")));
  EXPECT_EQ(1, grid->ColumnNamed(QStringLiteral("MsgCol")));
  // The message column keeps filling the grid as it is resized.
  cb->resize(cb->width() + 40, cb->height());
  s.ControlResize(cb);
  // The grid's width is read again after the box grew by 40 pixels, so a message column left at
  // its old width would fail here.
  EXPECT_EQ(grid->width() - 120 - 3, grid->columnWidth(1));
  for (int row = 0; row < 2; ++row) {
    EXPECT_EQ(QStringLiteral("time"), grid->item(row, 0)->text());
    EXPECT_EQ(QStringLiteral("Message"), grid->item(row, 1)->text());
    EXPECT_EQ(QStringLiteral("Arial"), grid->item(row, 0)->font().family());
    EXPECT_TRUE(grid->item(row, 0)->font().bold());
    EXPECT_EQ(QStringLiteral("Tahoma"), grid->item(row, 1)->font().family());
  }
  // A TColor holds red in its lowest byte, so 255 is red and 16711680 (0xFF0000) is blue. A QColor
  // built straight from these numbers would have the two swapped.
  EXPECT_EQ(platform::TColorToQColor(255), grid->item(0, 0)->background().color());
  EXPECT_EQ(platform::TColorToQColor(16711680), grid->item(1, 0)->background().color());

  // The fixture's picture shows the background; the surface shows it too.
  EXPECT_EQ(QStringLiteral("true"), m.Inspector->Item(14, "chkFormShowBackImage"));
  // The background image spans the whole surface, so no edge of it stays bare at 1600 by 1200.
  EXPECT_EQ(s.rect(), s.BackGround_Img->geometry());

  // Nothing is compared here; the grabbed surface is saved as a picture that a person can look at.
  pixels::SaveArtefact(s.grab().toImage(), QStringLiteral("selvane-every-type.png"));
}

// A small host to call the builders on their own.
class Host : public designer::DesignerHost {
public:
  // The paste cases below are worked out for a container of exactly 200 by 100; another size
  // changes which of them are pushed back at the edge.
  Host() { surface.resize(200, 100); }
  QWidget* Surface() override { return &surface; }
  void ListObjectName(const std::string& name) override { listed.push_back(name); }
  // Does nothing, so controls built through this host get no surface handlers and respond to no
  // designer clicks or drags.
  void HookControl(QWidget*, designer::HandlerSet) override {}
  // Controls built with the surface as their parent are deleted with it. A record's
  // DesignerControl pointer must not be used once its Host is gone.
  QWidget surface;
  // Keeps the names in the order the builder reports them, so a test can check both the names and
  // how often they were reported.
  std::vector<std::string> listed;
};

// Takes top before left and height before width, the reverse of Qt's order: Rec(type, id, name, 0,
// 0, 40, 50) makes an object 50 wide and 40 high. Fields not named here keep the record's
// defaults.
std::unique_ptr<ScreenObject> Rec(int type, int id, const char* name, int top, int left, int h, int w) {
  auto r = std::make_unique<ScreenObject>();
  r->type = type;
  r->id = id;
  r->Name = name;
  r->top = top;
  r->left = left;
  r->height = h;
  r->width = w;
  return r;
}

TEST_F(BuildersTest, PastedObjectsStepAwayAndAreNumberedAnew) {
  // The input is given as top, then left, but expected is a QPoint, x first. For the second case
  // the label of height 20 would end at 70 + 20 + 20 = 110, past 100, so it moves up to 70 - 20 =
  // 50 while x still goes from 10 to 30. In the third, 170 + 20 + 20 = 210 passes 200, so x
  // becomes 150.
  struct Case {
    int top, left;
    QPoint expected;
  } cases[] = {
      {10, 10, {30, 30}},   // 10 x PasteCount 2 down and right
      {70, 10, {30, 50}},   // its bottom would pass the container's 100: up instead
      {10, 170, {150, 30}}, // the same to the left
  };
  for (const auto& c : cases) {
    // A fresh host for each case keeps the list of names and the surface's children free of the
    // case before; a second Label41 on one surface would be renamed as a duplicate.
    Host host;
    host.PasteCount = 2;
    host.NextObjectNumber = 41;
    auto rec = Rec(editor::otLabel, 3, "Label3", c.top, c.left, 20, 20);
    // Both flags are true for a paste. The builds further down that pass false for both keep the
    // record's own number, name and place.
    designer::BuildObject(host, *rec, &host.surface, true, true);
    ASSERT_TRUE(rec->DesignerControl);
    EXPECT_EQ(c.expected, rec->DesignerControl->pos()) << c.top << "," << c.left;
    // The old number is replaced, not added to: Label3 becomes Label41. Name, id and Tag must all
    // take the same number, since controls are traced back to their records by it.
    EXPECT_EQ("Label41", rec->Name);
    EXPECT_EQ(41, rec->id);
    EXPECT_EQ(41, designer::Tag(rec->DesignerControl));
    // A caller that pastes several objects has to advance the counter between builds, or two of
    // them would be given 41.
    EXPECT_EQ(41, host.NextObjectNumber);  // the builder leaves the counter to its caller
    // The name is reported once and in its new form; the old Label3 never reaches the list.
    EXPECT_EQ(std::vector<std::string>{"Label41"}, host.listed);
  }
  // Inside a pasted container the record keeps its place.
  Host host;
  auto rec = Rec(editor::otLabel, 3, "Label3", 10, 10, 20, 20);
  rec->KeepPosition = 1;
  designer::BuildObject(host, *rec, &host.surface, true, true);
  EXPECT_EQ(QPoint(10, 10), rec->DesignerControl->pos());
}

TEST_F(BuildersTest, EmptyUnitsShowTheirNamesAndDuplicateNamesAreRenamed) {
  Host host;
  // The record's texts are left unset, so the unit label falls back to its own object name. That
  // keeps an empty label visible and clickable on the surface.
  auto vb = Rec(editor::otValueBox, 7, "ValueBox7", 0, 0, 50, 150);
  designer::BuildObject(host, *vb, &host.surface, false, false);
  auto* unit = vb->DesignerControl->findChild<TLabel*>(QStringLiteral("unit7"));
  ASSERT_TRUE(unit);
  EXPECT_EQ(QStringLiteral("unit7"), unit->text());

  auto a = Rec(editor::otLabel, 1, "Same", 0, 0, 20, 20);
  auto b = Rec(editor::otLabel, 2, "Same", 0, 0, 20, 20);
  designer::BuildObject(host, *a, &host.surface, false, false);
  designer::BuildObject(host, *b, &host.surface, false, false);
  // The first object to take a name keeps it; only the later one changes, in its record and its
  // control alike, so that lookups by name stay unambiguous.
  EXPECT_EQ("Same", a->Name);
  EXPECT_EQ("Same_2", b->Name);
  EXPECT_EQ(QStringLiteral("Same_2"), b->DesignerControl->objectName());
  // The one block is for the renamed label. Building the value box with empty texts is not an
  // error and logs nothing.
  EXPECT_EQ(1, ErrorLogBlocks());
}

TEST_F(BuildersTest, LoadedNumbersContinueAfterTheLargestId) {
  TMainScreen& m = Start({Fixture("ids_with_gap.xml")});
  ASSERT_EQ(4u, m.Model.ScreenObjects.size());
  // The file holds three objects besides the screen, and the last has id 4. Counting records would
  // give 4 again and make two objects share a number; the largest id plus one gives 5.
  EXPECT_EQ(5, Surface().NextObjectNumber);
  EXPECT_EQ("frame2", m.Model.ScreenObjects[1]->Name);
  // Here the panel's name has the form of prefix and number, so its type can be read from it,
  // unlike the freely named frames of the other fixture, which give 0.
  EXPECT_EQ(1, TMainScreen::GetControlType(m.Model.ScreenObjects[1]->DesignerControl));
  EXPECT_EQ(4, m.Model.ScreenObjects[3]->id);

  const QString empty = TempPath("empty.xml");
  ASSERT_TRUE(testenv::WriteTextFile(
      empty, "<screen screenName=\"Nothing\"><width>300</width><height>200</height></screen>"));
  // Start builds the new window before it lets go of the old one. Resetting first keeps two main
  // windows from existing at once; m refers to the destroyed window from here on.
  main.reset();
  TMainScreen& m2 = Start({empty});
  // With no object in the file, numbering begins at 1, and the model holds just the record of the
  // screen.
  EXPECT_EQ(1, Surface().NextObjectNumber);
  EXPECT_EQ(QSize(300, 200), Surface().size());
  EXPECT_EQ(1u, m2.Model.ScreenObjects.size());
}

TEST_F(BuildersTest, HeaderBandsEndTwoPixelsAboveTheirBoxAndCuttingsShowTheirIcon) {
  const QString path = TempPath("band.xml");
  ASSERT_TRUE(testenv::WriteTextFile(path, R"(<screen screenName="Band">
<width>800</width><height>700</height>
<object id="1"><type>PerformanceGraph</type><Name>gs</Name><width>400</width><height>500</height>
<top>120</top><left>30</left><color>16777215</color><HeaderTop>60</HeaderTop>
<graphes><lithology id="2"><type>Lithology</type><Name>Stored name</Name><width>80</width>
<height>400</height><top>0</top><left>20</left><scale>1</scale><backcolor>255</backcolor>
<lithologyType>Cuttings</lithologyType></lithology></graphes></object></screen>)"));
  TMainScreen& m = Start({path});
  // Nested columns are records of the same flat list: the screen, then the scroll, then the
  // lithology inside it.
  ASSERT_EQ(3u, m.Model.ScreenObjects.size());
  QWidget* header = m.Model.ScreenObjects[1]->HeaderControl;
  ASSERT_TRUE(header);
  // The band starts at its stored 60 and the box at 120, so its height is 120 - 60 - 2 = 58. Left
  // and width are those of the box.
  EXPECT_EQ(QRect(30, 60, 400, 58), header->geometry());
  const ScreenObject& lith = *m.Model.ScreenObjects[2];
  // The stored name is given up for the pattern one, from scroll 1 and column 2.
  EXPECT_EQ("Lithology1_2", lith.Name);
  auto* icon = qobject_cast<TImage*>(lith.HeaderControl);
  ASSERT_TRUE(icon);
  // The icon fills the height of the band and stands at the column's own left, so it sits right
  // above its column.
  EXPECT_EQ(58, icon->height());
  EXPECT_EQ(20, icon->x());
  EXPECT_EQ(designer::IconPicture(QStringLiteral("Cuttings.png")), icon->Picture);
}

// A graph scroll scrolls whatever its number: the numbers of the grips'
// Tags are numbers a screen's objects may carry too.
TEST_F(BuildersTest, ATallColumnScrollsItsGraphScrollWhateverItsNumber) {
  for (const int number : {7, 2003}) {
    SCOPED_TRACE(number);
    // The column takes the number after the scroll's, so the two ids never clash in either round.
    const QString n = QString::number(number), column = QString::number(number + 1);
    const QString path = TempPath("tall.xml");
    ASSERT_TRUE(testenv::WriteTextFile(path, QStringLiteral(R"(<screen screenName="Tall">
<width>800</width><height>700</height>
<object id="%1"><type>PerformanceGraph</type><Name>gs</Name><width>400</width><height>300</height>
<top>120</top><left>30</left><color>16777215</color><HeaderTop>60</HeaderTop>
<graphes><lithology id="%2"><type>Lithology</type><Name>Tall</Name><width>80</width>
<height>1200</height><top>0</top><left>20</left><scale>1</scale><backcolor>255</backcolor>
<lithologyType>Cuttings</lithologyType></lithology></graphes></object></screen>)")
                                                 .arg(n, column)
                                                 .toUtf8()));
    TMainScreen& m = Start({path});
    ASSERT_EQ(3u, m.Model.ScreenObjects.size());
    auto* box = qobject_cast<TScrollBox*>(m.Model.ScreenObjects[1]->DesignerControl);
    ASSERT_TRUE(box);
    EXPECT_EQ(number, designer::Tag(box));
    QWidget* tall = m.Model.ScreenObjects[2]->DesignerControl;
    ASSERT_TRUE(tall);
    // The column carries the scroll's number, so a Tag alone does not tell a box from the columns
    // in it.
    EXPECT_EQ(number, designer::Tag(tall));
    QScrollBar* bar = box->VerticalBar();
    EXPECT_TRUE(bar->isVisibleTo(box));
    // The bar's range is the part of the column that does not fit: 1200 less the inner height of
    // the box, which is smaller than 300 if the box has a border.
    const int range = 1200 - box->contentsRect().height();
    EXPECT_EQ(range, bar->maximum());
    // The grips around the column stand in the box; they never lengthen it.
    Press(tall, {5, 5});
    // The press selects the column, and the grips become children of the box so that they scroll
    // along with it. That also makes them contents of the box, hence the check that the range has
    // not grown.
    EXPECT_EQ(box, Surface().Grips[7]->parentWidget());
    EXPECT_TRUE(Surface().Grips[7]->isVisibleTo(box));
    EXPECT_EQ(range, bar->maximum());
    bar->setValue(200);
    EXPECT_EQ(200, box->ScrollTop());
    // The column stood at 0, so scrolling by 200 moves it to -200; the box scrolls by moving its
    // children.
    EXPECT_EQ(-200, tall->y());
    main.reset();
  }
}

// A time track on the surface shows what drawing it when it was built drew,
// whatever its grid's settings, size and fonts; its height (no more than a
// track holds) is right before its first paint.
TEST_F(BuildersTest, ATimeTrackShowsWhatDrawingItWhenBuiltDrew) {
  // One set of track settings. The style value is used for the minor grid lines, and hide stands
  // for the file's hideGridValue.
  struct Mix {
    int scale, vertical, minor, minorStyle, hMinor;
    bool hide;
    int width, height, fontSize;
  };
  std::vector<Mix> mixes;
  for (const int scale : {1, 10, 60})
    for (const int vertical : {0, 4})
      for (const bool hide : {false, true})
        for (const int minor : {0, 3})
          for (const int style : {0, 2, 4})
            for (const int hMinor : {0, 2}) {
              // The loops give 3 x 2 x 2 x 2 x 3 x 2 = 144 mixes. Width, height and font size
              // follow the running number instead of loops of their own: 60 to 152 wide, 180 to
              // 254 high, sizes 7 to 10. The differing divisors 5, 3 and 4 keep them from changing
              // in step.
              const int k = static_cast<int>(mixes.size());
              mixes.push_back({scale, vertical, minor, style, hMinor, hide, 60 + 23 * (k % 5),
                               180 + 37 * (k % 3), 7 + k % 4});
            }
  // Three cases outside the loops: a time scale of 0, a scale of 1440, and a track asked to be
  // 4000 higher than the most it holds.
  mixes.push_back({0, 4, 2, 1, 2, false, 140, 300, 8});
  mixes.push_back({1440, 5, 1, 3, 1, false, 140, 300, 12});
  mixes.push_back({10, 4, 2, 2, 2, false, 140, TGraphicControl2::kMaxHeight + 4000, 8});
  QString body;
  // Each mix gets a scroll with a single track in it. Scrolls are numbered from 100 and tracks
  // from 1000; with 147 mixes the scrolls end at 246, so no id occurs twice.
  for (size_t i = 0; i < mixes.size(); ++i) {
    const Mix& x = mixes[i];
    body += QStringLiteral(R"(<object id="%1"><type>PerformanceGraph</type><Name>gs%1</Name>
<width>300</width><height>400</height><top>%2</top><left>%3</left><color>16777215</color>
<HeaderTop>0</HeaderTop><graphes><graph id="%4"><type>TimeGraph</type><base>Time</base>
<Name>t%4</Name><width>%5</width><height>%6</height><top>0</top><left>0</left><scale>%7</scale>
<verticalLines>%8</verticalLines><MinorGridLines>%9</MinorGridLines>)")
                .arg(QString::number(100 + i),
                     // the tall track below what the window shows: never painted yet
                     QString::number(x.height > 1000 ? 1500 : 60 + 3 * int(i)),
                     QString::number(int(i) % 7 * 20), QString::number(1000 + i),
                     QString::number(x.width), QString::number(x.height), QString::number(x.scale),
                     QString::number(x.vertical), QString::number(x.minor));
    body += QStringLiteral(R"(<HMinorGridLines>%1</HMinorGridLines><MinorGridcolor>12632256</MinorGridcolor>
<MinorGridstyle>%2</MinorGridstyle><hideGridValue>%3</hideGridValue><lineThickness>%4</lineThickness>
<backcolor>%5</backcolor><Gridcolor>8421504</Gridcolor><headerColor>15790320</headerColor>
<Basefont><Name>Arial</Name><size>%6</size><color>%7</color><bold>%8</bold></Basefont>
<curves><curve id="1"><min>0</min><max>100</max><Color>255</Color><CurveTitle>c</CurveTitle></curve>
</curves></graph></graphes></object>)")
                .arg(QString::number(x.hMinor), QString::number(x.minorStyle),
                     x.hide ? QStringLiteral("true") : QStringLiteral("false"),
                     QString::number(1 + int(i) % 2), QString::number(i % 3 ? 16777215 : 15790320),
                     QString::number(x.fontSize), QString::number(i % 2 ? 0 : 128),
                     i % 4 == 1 ? QStringLiteral("true") : QStringLiteral("false"));
  }
  const QString path = TempPath("tracks.xml");
  ASSERT_TRUE(testenv::WriteTextFile(
      path, (QStringLiteral("<screen screenName=\"Tracks\"><width>1000</width><height>2000</height>") +
             body + QStringLiteral("</screen>"))
                .toUtf8()));
  TMainScreen& m = Start({path});
  // Each mix adds two records, scroll and track, after the one of the screen: 1 + 2 x 147 = 295.
  ASSERT_EQ(1 + 2 * mixes.size(), m.Model.ScreenObjects.size());
  for (size_t i = 0; i < mixes.size(); ++i) {
    const Mix& x = mixes[i];
    SCOPED_TRACE(i);
    // Record 0 is the screen and each scroll comes right before its track, so the track of mix 0
    // is record 2, that of mix 1 record 4.
    ScreenObject* rec = m.Model.ScreenObjects[2 + 2 * i].get();
    auto* track = qobject_cast<TGraphicControl2*>(rec->DesignerControl);
    ASSERT_TRUE(track);
    const int height = std::min(x.height, int(TGraphicControl2::kMaxHeight));
    // Checked before any grab, since a grab paints the track and a height that was set only while
    // painting would go unnoticed.
    EXPECT_EQ(QRect(0, 0, x.width, height), track->geometry());
    // The top of the track, and its foot where it is taller than a view.
    std::vector<QRect> parts = {QRect(0, 0, x.width, std::min(height, 400))};
    // Only the oversized last mix gets this second part. Grabbing it in two pieces of 400 rows
    // avoids an image of the track's full height.
    if (height > 400)
      parts.emplace_back(0, height - 400, x.width, 400);
    // These pictures must be taken before DrawCurve is called below; taken after it, the drawing
    // would be compared with itself.
    std::vector<QImage> shown;
    for (const QRect& r : parts)
      shown.push_back(track->grab(r).toImage());
    // Draws with the same settings as the file gave, the height uncut, so the limit is applied
    // here as well. The track's own start time is passed back, because a new clock reading would
    // move the time marks.
    track->DrawCurve(x.scale, x.vertical, x.width, x.height, 1, track->StartTime(), x.hide,
                     x.minor, x.minorStyle, x.hMinor);
    for (size_t k = 0; k < parts.size(); ++k) {
      const QImage drawn = track->grab(parts[k]).toImage();
      // The search for the first differing pixel runs only when the comparison fails, as the
      // message of an EXPECT is not evaluated otherwise. If the pixels both images share are
      // equal, it names the size as the difference.
      EXPECT_TRUE(drawn == shown[k]) << "part " << k << " differs first at " << [&] {
        for (int y = 0; y < drawn.height() && y < shown[k].height(); ++y)
          for (int x2 = 0; x2 < drawn.width() && x2 < shown[k].width(); ++x2)
            if (drawn.pixel(x2, y) != shown[k].pixel(x2, y))
              return std::to_string(x2) + "," + std::to_string(y);
        return std::string("its size");
      }();
    }
  }
}

TEST_F(BuildersTest, AHostilePictureExtensionWritesNothingAndKeepsTheSize) {
  // Lists the files under both folders, hidden ones too. The list is sorted because a directory
  // iterator promises no order, and the error log is left out because the refused pictures are
  // logged there.
  auto listing = [&] {
    QStringList all;
    for (const QString& root : {ProgramData(), ProgramFolder()}) {
      QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
      while (it.hasNext()) {
        const QString f = it.next();
        if (!f.endsWith(QLatin1String("BrennickLogError.txt")))
          all << f;
      }
    }
    all.sort();
    return all.join(QLatin1Char('\n')).toStdString();
  };
  const char* png = "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGP4z8AAAAMBAQDJ/pLvAAAAAElFTkSuQmCC";
  const std::string before = listing();
  // The log is counted before the builds so that the check after the loop sees only the blocks
  // they add.
  const int blocks = ErrorLogBlocks();
  for (const char* exten : {"../../../evil.png", ".exe", "/tmp/x.bmp", ".png\n.sh", ""}) {
    Host host;
    auto pic = Rec(editor::otPicture, 1, "Image1", 0, 0, 40, 50);
    pic->exten = exten;
    pic->background = png;
    pic->PicSize = 69;
    designer::BuildObject(host, *pic, &host.surface, false, false);
    auto* img = qobject_cast<TImage*>(pic->DesignerControl);
    // A refused picture still gives a control, without an image and at the record's size of 50 by
    // 40, so the object stays on the screen and can be edited.
    ASSERT_TRUE(img) << exten;
    EXPECT_TRUE(img->Picture.isNull()) << exten;
    EXPECT_EQ(QSize(50, 40), img->size()) << exten;
    EXPECT_EQ(50, pic->width);
  }
  EXPECT_EQ(before, listing());
  // One block for each of the five extensions, the empty one included.
  EXPECT_EQ(blocks + 5, ErrorLogBlocks());
  // Bytes that do not decode as their kind: logged, no picture.
  Host host;
  auto bad = Rec(editor::otPicture, 1, "Image1", 0, 0, 40, 50);
  bad->exten = ".png";
  bad->background = "iVBORw0KGgo=";
  bad->PicSize = 8;
  designer::BuildObject(host, *bad, &host.surface, false, false);
  EXPECT_TRUE(qobject_cast<TImage*>(bad->DesignerControl)->Picture.isNull());
  EXPECT_EQ(before, listing());
  // Accepted kinds, whatever their case.
  for (const char* e : {".bmp", ".JPG", "jpeg", ".Png", ".gif", ".ico"})
    EXPECT_FALSE(designer::PictureFormat(e).isEmpty()) << e;
  // "jpeg" above is accepted without a dot, but a second dot as in "..png" is not forgiven. The
  // whole text has to match, so a known kind followed by something else, as in ".png.exe", is
  // refused too.
  for (const char* e : {".tif", ".svg", "..png", ".png.exe"})
    EXPECT_TRUE(designer::PictureFormat(e).isEmpty()) << e;
}

} // namespace

namespace {

TEST_F(BuildersTest, AMissingIconIsLoggedAndDrawnInstead) {
  // Must come before the build, which is when the icon is loaded. The ASSERT makes sure the file
  // was there to be removed; without it the test could pass under a changed icon name and prove
  // nothing.
  ASSERT_TRUE(QFile::remove(ProgramFolder() + QStringLiteral("/Icons/Send_Arrow.bmp")));
  Host host;
  auto cb = Rec(editor::otCommentBox, 4, "CommentBox4", 0, 0, 100, 180);
  designer::BuildObject(host, *cb, &host.surface, false, false);
  ASSERT_TRUE(cb->DesignerControl);
  // This search goes through all levels, as the button sits on the bottom panel of the comment box
  // and is not a direct child.
  auto* send = cb->DesignerControl->findChild<TSpeedButton*>(QStringLiteral("btnSendMessage4"));
  ASSERT_TRUE(send);
  // The button has an icon even though its file is gone, so it is never left blank; the single log
  // block checked below names the missing file.
  EXPECT_FALSE(send->icon().isNull());
  EXPECT_EQ(1, ErrorLogBlocks());
  EXPECT_TRUE(ErrorLogText().contains(QStringLiteral("Send_Arrow.bmp")));
}

} // namespace
