// An edited record applied to the designer controls built for it: for each
// object type, which record field reaches which control property.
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
#include "editor/controls/NewObjects.h"
#include "editor/controls/Preview.h"
#include "platform/Color.h"
#include "platform/Prompter.h"
#include "support/Pixels.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <functional>
#include <gtest/gtest.h>

namespace {

using editor::ObjectFont;
using editor::ScreenObject;

// Builds designer controls from fresh object records, edits the records, runs the update functions
// and reads the result back from the controls. A table of cases covers the kinds that go through
// UpdateControlsOf, while tracks, the lithology column and pictures have tests that call their own
// update functions. The fixture keeps the records, the host surface and a scripted prompter alive
// for the whole test. A control must be built before its record is updated, because the update
// reaches it through the record's DesignerControl and HeaderControl.
class TestHost : public designer::DesignerHost {
public:
  // Parent widget for the top-level objects. It is a member so that the controls built on it
  // outlive the single Build call.
  QWidget surface;
  QWidget* Surface() override { return &surface; }
  void ListObjectName(const std::string&) override {}
  void HookControl(QWidget*, designer::HandlerSet) override {}
};

// Base fixture that owns the records and the surface their controls sit on. Build appends to
// records, and the tests then edit the returned record in place.
class PreviewTest : public MorwickTest {
protected:
  void SetUp() override {
    MorwickTest::SetUp();
    InstallProgramData();
    // The picture tests save image files in this directory, and QImage::save does not create a
    // missing one.
    QDir().mkpath(TempPath(QString()));
    platform::SetPrompter(&prompter);
    host.surface.resize(1200, 900);
  }
  void TearDown() override {
    // The prompter is a member of this fixture, so the global pointer to it is cleared before the
    // fixture is destroyed.
    platform::SetPrompter(nullptr);
    MorwickTest::TearDown();
  }

  // A new object of type built on the surface (or in parent's control).
  ScreenObject& Build(int type, ScreenObject* parent = nullptr, QPoint at = QPoint(11, 11)) {
    // The record is made with the current counter value, and the same value becomes its id before
    // the counter moves on. Objects built in one test therefore have distinct ids.
    records.push_back(designer::NewObjectRecord(type, next, at));
    ScreenObject& rec = *records.back();
    rec.id = next++;
    if (type == editor::otGraphScroll) {
      // Fixed positions for the header band: it starts at 40 and the scroll at 100. The height
      // checks in the graph scroll cases are worked out from these two numbers.
      rec.top = 100;
      rec.HeaderTop = 40;
    }
    if (designer::IsPlottingType(type))
      rec.width = 200;  // the graph scroll's layout gives it one on the surface
    // A child object goes into its parent's control, so the parent must have been built first.
    // Without a parent the control lands on the host surface.
    designer::BuildObject(host, rec, parent ? parent->DesignerControl : &host.surface, false,
                          false);
    EXPECT_NE(nullptr, rec.DesignerControl) << type;
    return rec;
  }
  template <class T>
  static T* Child(ScreenObject& rec, const char* prefix) {
    // Child controls are named by a prefix followed by the tag of the control that holds them. The
    // prefix must match in case: the frame uses "Title", the value box "title". Only direct
    // children are searched, and a name that does not match gives null.
    return rec.DesignerControl->findChild<T*>(
        QString::fromLatin1(prefix) + QString::number(designer::Tag(rec.DesignerControl)),
        Qt::FindDirectChildrenOnly);
  }
  // Makes a font for a record to own; assigning it replaces and frees the font the record held
  // before.
  static std::unique_ptr<ObjectFont> Font(const char* name, int size, int color, bool bold,
                                          bool italic = false) {
    auto f = std::make_unique<ObjectFont>();
    f->Name = name;
    f->size = size;
    f->color = color;
    f->bold = bold;
    f->italic = italic;
    return f;
  }
  // Qt palettes hold QColor while records hold integer colours, so expected values for palette
  // checks pass through this conversion. Controls that store the integer itself are compared
  // without it.
  static QColor Q(int tcolor) { return platform::TColorToQColor(tcolor); }
  static QColor Background(QWidget* w) { return w->palette().color(QPalette::Window); }

  TestHost host;
  platform::ScriptedPrompter prompter;
  // Held by pointer so that a ScreenObject reference returned by Build stays valid when later
  // builds make the vector grow.
  std::vector<std::unique_ptr<ScreenObject>> records;
  int next = 1;
};

// Integer colours with red in the low byte and blue in the high one, so 0xFF0000 is blue and
// 0x0000FF is red. Distinct values make a colour that reaches the wrong property show up as a
// failure.
constexpr int kBlue = 0xFF0000, kGreen = 0x008000, kRed = 0x0000FF, kTeal = 0x808000,
              kPurple = 0x800080, kOlive = 0x008080;

// One row per object kind: the edit made to a freshly built object's
// record, and what its controls show after the preview.
struct PreviewCase {
  const char* what;
  int type;
  // Runs between building and updating, and changes the record rather than the controls it should
  // reach.
  std::function<void(ScreenObject&)> edit;
  // Runs after the update. An ASSERT that fails in here returns from this function alone, so the
  // remaining rows still run.
  std::function<void(ScreenObject&)> check;
};

// Kinds with two settings of interest, such as border on or off, have a row for each, and each row
// builds its own object, so no state carries over from the row before.
TEST_F(PreviewTest, EachKindShowsItsRecordFields) {
  const PreviewCase cases[] = {
      {"frame title 20 high, bar 23", editor::otFrame,
       [](ScreenObject& r) {
         r.color = kTeal;
         r.TitleText = "Pumps";
         r.TitleRect->height = 20;
         r.TitleColor = kBlue;
         r.TitleFont = Font("DejaVu Serif", 12, kRed, true);
       },
       [](ScreenObject& r) {
         EXPECT_EQ(Q(kTeal), Background(r.DesignerControl));
         auto* title = Child<TLabel>(r, "Title");
         auto* shape = Child<TShape>(r, "shape");
         ASSERT_TRUE(title && shape);
         EXPECT_EQ(QStringLiteral("Pumps"), title->text());
         EXPECT_EQ(20, title->height());
         EXPECT_TRUE(title->font().bold());
         EXPECT_EQ(Q(kRed), title->palette().color(QPalette::WindowText));
         // The bar behind the title is 3 higher than the title rectangle: 20 + 3 = 23.
         EXPECT_EQ(23, shape->height());
         EXPECT_EQ(kBlue, shape->BrushColor);
       }},
      {"comment box 300 wide with a time column of 80", editor::otCommentBox,
       [](ScreenObject& r) {
         r.width = 300;
         r.TimeColWidth = 80;
         r.color = kOlive;
         r.Gridcolor = kPurple;
         // The two fonts differ in bold, italic and colour, so the checks can tell which column
         // took which: Font goes to the time column and CurveTextfont to the message column.
         r.Font = Font("DejaVu Sans Mono", 10, kRed, true, true);
         r.CurveTextfont = Font("DejaVu Serif", 9, kBlue, false);
         auto* grid = designer::CommentBoxGrid(r.DesignerControl);
         grid->setRowCount(5);  // whatever the grid held, the preview shows two rows
       },
       [](ScreenObject& r) {
         EXPECT_EQ(Q(kOlive), Background(r.DesignerControl));
         auto* grid = designer::CommentBoxGrid(r.DesignerControl);
         ASSERT_TRUE(grid);
         EXPECT_EQ(80, grid->columnWidth(0));
         // The message column takes what the time column leaves of the width, less 3: 300 - 80 - 3
         // = 217.
         EXPECT_EQ(217, grid->columnWidth(1));
         ASSERT_EQ(2, grid->rowCount());
         for (int row = 0; row < 2; ++row) {
           EXPECT_EQ(QStringLiteral("time"), grid->item(row, 0)->text());
           EXPECT_EQ(QStringLiteral("Message"), grid->item(row, 1)->text());
           EXPECT_TRUE(grid->item(row, 0)->font().bold());
           EXPECT_TRUE(grid->item(row, 0)->font().italic());
           EXPECT_EQ(Q(kRed), grid->item(row, 0)->foreground().color());
           EXPECT_FALSE(grid->item(row, 1)->font().bold());
           EXPECT_EQ(Q(kBlue), grid->item(row, 1)->foreground().color());
         }
         // Grid line and background colours are looked for in the style sheet, where they stand as
         // the #rrggbb text that QColor::name gives.
         EXPECT_TRUE(grid->styleSheet().contains(QStringLiteral("gridline-color: ") + Q(kPurple).name()));
         EXPECT_TRUE(grid->styleSheet().contains(QStringLiteral("background-color: ") + Q(kOlive).name()));
       }},
      {"lithology header colour and font", editor::otLithologyHeader,
       [](ScreenObject& r) {
         r.color = kOlive;
         r.Font = Font("DejaVu Serif", 14, kBlue, true);
       },
       [](ScreenObject& r) {
         EXPECT_EQ(Q(kOlive), Background(r.DesignerControl));
         EXPECT_TRUE(r.DesignerControl->font().bold());
         EXPECT_EQ(Q(kBlue), r.DesignerControl->palette().color(QPalette::WindowText));
       }},
      {"label caption and font", editor::otLabel,
       [](ScreenObject& r) {
         r.text = "Hook load";
         r.Font = Font("DejaVu Serif", 16, kGreen, false, true);
       },
       [](ScreenObject& r) {
         auto* l = qobject_cast<TLabel*>(r.DesignerControl);
         EXPECT_EQ(QStringLiteral("Hook load"), l->text());
         EXPECT_TRUE(l->font().italic());
         EXPECT_EQ(Q(kGreen), l->palette().color(QPalette::WindowText));
       }},
      {"text box text, colour, no border", editor::otTextBox,
       [](ScreenObject& r) {
         r.text = "Bit depth";
         r.color = kOlive;
         r.borderstyle = 0;
       },
       [](ScreenObject& r) {
         auto* e = qobject_cast<TEdit*>(r.DesignerControl);
         EXPECT_EQ(QStringLiteral("Bit depth"), e->text());
         // An edit field paints its background with the Base role, not the Window role that the
         // Background helper reads.
         EXPECT_EQ(Q(kOlive), e->palette().color(QPalette::Base));
         EXPECT_FALSE(e->hasFrame());
       }},
      {"text box with a border", editor::otTextBox,
       [](ScreenObject& r) { r.borderstyle = 1; },
       [](ScreenObject& r) { EXPECT_TRUE(qobject_cast<TEdit*>(r.DesignerControl)->hasFrame()); }},
      {"value box lowered, parts placed by their rectangles", editor::otValueBox,
       [](ScreenObject& r) {
         r.color = kTeal;
         r.Pramborderstyle = 0;
         r.TitleText = "WOB";
         *r.TitleRect = {3, 4, 17, 60};
         r.TitleColor = kOlive;
         r.ValueText = "12.5";
         *r.ValueRect = {22, 4, 19, 70};
         r.ValueFont = Font("DejaVu Sans", 12, kRed, true);
         r.UnitText = "klb";
         *r.UnitRect = {44, 4, 15, 30};
       },
       [](ScreenObject& r) {
         auto* panel = qobject_cast<TPanel*>(r.DesignerControl);
         // Border style 0 gives a sunken panel and 1, in the next row, a raised one.
         EXPECT_EQ(QFrame::Sunken, panel->frameShadow());
         EXPECT_EQ(Q(kTeal), Background(panel));
         auto* title = Child<TLabel>(r, "title");
         auto* value = Child<TLabel>(r, "prefix");
         auto* unit = Child<TLabel>(r, "unit");
         ASSERT_TRUE(title && value && unit);
         EXPECT_EQ(QStringLiteral("WOB"), title->text());
         EXPECT_EQ(QRect(4, 3, 60, 17), title->geometry());
         EXPECT_EQ(Q(kOlive), Background(title));
         EXPECT_EQ(QStringLiteral("12.5"), value->text());
         EXPECT_EQ(QRect(4, 22, 70, 19), value->geometry());
         EXPECT_TRUE(value->font().bold());
         EXPECT_EQ(QStringLiteral("klb"), unit->text());
         EXPECT_EQ(QRect(4, 44, 30, 15), unit->geometry());
       }},
      {"value box raised", editor::otValueBox, [](ScreenObject& r) { r.Pramborderstyle = 1; },
       [](ScreenObject& r) {
         EXPECT_EQ(QFrame::Raised, qobject_cast<TPanel*>(r.DesignerControl)->frameShadow());
       }},
      {"analog gauge rests at its minimum", editor::otAnalogGauge,
       [](ScreenObject& r) {
         r.Gauge->min = 10;
         r.Gauge->max = 90;
         r.Gauge->scaleColor = kBlue;
         r.Gauge->majorTicksColor = kGreen;
         r.Gauge->minorTicksColor = kTeal;
         r.Gauge->GuageLabelColor = kPurple;
         r.color = kOlive;
         r.text = "RPM";
         r.Font = Font("DejaVu Serif", 11, kRed, true);
         r.UnitText = "rev/min";
         r.UnitFont = Font("DejaVu Sans", 7, kBlue, false, true);
       },
       [](ScreenObject& r) {
         auto* g = qobject_cast<instruments::TAnalogGauge*>(r.DesignerControl);
         EXPECT_EQ(10, g->Minimum());
         EXPECT_EQ(90, g->Maximum());
         // There is no live reading in the preview, so the needle follows the minimum that was
         // just set, 10 here.
         EXPECT_EQ(10, g->Value());
         EXPECT_EQ(QStringLiteral("RPM"), g->CaptionText());
         EXPECT_EQ(kOlive, g->Color());
         // The record's scaleColor goes to the hand of this gauge. The tank row shows the same
         // field arriving as a colour item.
         EXPECT_EQ(kBlue, g->HandColor());
         EXPECT_EQ(kGreen, g->MajorTicksColor());
         EXPECT_EQ(kTeal, g->MinorTicksColor());
         EXPECT_EQ(kPurple, g->LabelsColor());
         EXPECT_EQ(QStringLiteral("DejaVu Serif"), g->CaptionFont().Name);
         EXPECT_TRUE(g->CaptionFont().Bold);
         EXPECT_EQ(kRed, g->CaptionFont().Color);
         // The unit text is the gauge's first additional caption. The count is asserted first
         // because the next lines read index 0.
         ASSERT_GE(g->AdditionalCaptionCount(), 1);
         EXPECT_EQ(QStringLiteral("rev/min"), g->AdditionalCaptionText(0));
         EXPECT_TRUE(g->AdditionalCaptionFont(0).Italic);
       }},
      {"linear gauge horizontal: turned by 90", editor::otLinearGauge,
       [](ScreenObject& r) {
         r.Gauge->orientation = 1;
         r.Gauge->min = -5;
         r.text = "Flow";
       },
       [](ScreenObject& r) {
         auto* g = qobject_cast<instruments::TLinearGauge*>(r.DesignerControl);
         // Orientation 1 turns the linear gauge by 90 degrees and 0 leaves it at 0; its value
         // rests at the minimum, -5.
         EXPECT_EQ(90, g->RotationAngle());
         EXPECT_EQ(-5, g->Value());
         EXPECT_EQ(QStringLiteral("Flow"), g->CaptionText());
       }},
      {"linear gauge vertical: upright", editor::otLinearGauge,
       [](ScreenObject& r) { r.Gauge->orientation = 0; },
       [](ScreenObject& r) {
         EXPECT_EQ(0, qobject_cast<instruments::TLinearGauge*>(r.DesignerControl)->RotationAngle());
       }},
      {"tank 0..10 half full, horizontal not turned", editor::otTank,
       [](ScreenObject& r) {
         r.Gauge->min = 0;
         r.Gauge->max = 10;
         r.Gauge->orientation = 1;
         r.Gauge->scaleColor = kPurple;
         r.color = kOlive;
         r.BorderColor = kBlue;
         r.TankStyle = 1;
       },
       [](ScreenObject& r) {
         auto* t = qobject_cast<instruments::TTank*>(r.DesignerControl);
         // A tank shows the middle of its range, unlike the gauges that rest at the minimum: 0 +
         // (10 - 0) / 2 = 5.
         EXPECT_EQ(5, t->Value());
         EXPECT_EQ(10, t->Maximum());
         // The tank maps orientation the other way round from the linear gauge: 1 gives an angle
         // of 0, and 0 gives 90, as the next row checks.
         EXPECT_EQ(0, t->RotationAngle());
         EXPECT_EQ(instruments::TTankKind::Metal, t->Kind());
         EXPECT_EQ(kOlive, t->Color());
         EXPECT_EQ(kBlue, t->BorderColor());
         // Exactly one colour item is expected after the update, so the scale colour must not be
         // added on top of an item that was there before.
         ASSERT_EQ(1, t->ColorItemCount());
         EXPECT_EQ(kPurple, t->ColorItem(0));
       }},
      {"tank -20..100 vertical: upright", editor::otTank,
       [](ScreenObject& r) {
         r.Gauge->min = -20;
         r.Gauge->max = 100;
         r.Gauge->orientation = 0;
         r.TankStyle = 0;
       },
       [](ScreenObject& r) {
         auto* t = qobject_cast<instruments::TTank*>(r.DesignerControl);
         // The middle must be taken from the minimum, not from zero: -20 + (100 - -20) / 2 = 40.
         EXPECT_EQ(40, t->Value());
         EXPECT_EQ(90, t->RotationAngle());
         EXPECT_EQ(instruments::TTankKind::Flat, t->Kind());
       }},
      {"data table colour, font, border", editor::otDataTable,
       [](ScreenObject& r) {
         r.color = kTeal;
         r.Font = Font("DejaVu Serif", 13, kRed, true, true);
         r.borderstyle = 0;
       },
       [](ScreenObject& r) {
         auto* g = qobject_cast<TNextGrid*>(r.DesignerControl);
         EXPECT_EQ(Q(kTeal), g->palette().color(QPalette::Base));
         EXPECT_EQ(QStringLiteral("DejaVu Serif"), g->font().family());
         EXPECT_TRUE(g->font().bold());
         EXPECT_FALSE(g->font().italic());  // only name, size, colour and bold reach the grid
         EXPECT_EQ(Q(kRed), g->palette().color(QPalette::Text));
         EXPECT_EQ(QFrame::NoFrame, g->frameShape());
       }},
      {"graph scroll at 100 with its header from 40: 58 high", editor::otGraphScroll,
       [](ScreenObject& r) {
         r.color = kOlive;
         r.left = 31;
       },
       [](ScreenObject& r) {
         EXPECT_EQ(Q(kOlive), Background(r.DesignerControl));
         ASSERT_TRUE(r.HeaderControl);
         // The header band ends 2 above the scroll: 100 - 40 - 2 = 58. Its left edge follows the
         // scroll's new left of 31, and its width is taken from the control itself because this
         // row does not test it.
         EXPECT_EQ(QRect(31, 40, r.HeaderControl->width(), 58), r.HeaderControl->geometry());
         EXPECT_EQ(Q(kOlive), Background(r.HeaderControl));
       }},
      {"graph scroll whose header band is gone", editor::otGraphScroll,
       [](ScreenObject& r) { r.HeaderTop = 200; },
       [](ScreenObject& r) { EXPECT_EQ(0, r.HeaderControl->height()); }},
  };
  for (const PreviewCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenObject& rec = Build(c.type);
    c.edit(rec);
    // Starts false and is passed by reference; the false result expected below is what these
    // non-picture kinds return even though their controls were updated.
    bool pictureChanged = false;
    EXPECT_FALSE(designer::UpdateControlsOf(rec, pictureChanged));
    c.check(rec);
  }
}

// The tracks, their headers and the lithology column inside a graph scroll.
class GraphPreviewTest : public PreviewTest {
protected:
  void SetUp() override {
    PreviewTest::SetUp();
    // The base SetUp must run first, since Build needs the host surface and the installed data.
    // The pointer stays good while InScroll adds further records.
    scroll = &Build(editor::otGraphScroll);
  }
  // Position 0,0 is relative to the scroll's control, which becomes the parent of the new object's
  // control.
  ScreenObject& InScroll(int type) { return Build(type, scroll, QPoint(0, 0)); }
  ScreenObject* scroll = nullptr;
};

TEST_F(GraphPreviewTest, TimeGraphTakesWholeMinutesAndRedrawsInItsNewColours) {
  ScreenObject& g = InScroll(editor::otTimeGraph);
  auto* track = qobject_cast<TGraphicControl2*>(g.DesignerControl);
  auto* header = qobject_cast<TGraphicControl1*>(g.HeaderControl);
  ASSERT_TRUE(track && header);
  // A fraction above one half tells truncation from rounding: 2.7 must give 2, where rounding
  // would give 3.
  g.scale = 2.7f;
  g.verticalLines = 3;
  g.hideGridValue = true;
  g.MinorGridLines = 2;
  g.HMinorGridLines = 4;
  g.MinorGridstyle = 2;
  g.Gridcolor = kBlue;
  g.lineThickness = 1;
  g.MinorGridcolor = kTeal;
  g.color = kOlive;
  g.Basefont = Font("DejaVu Serif", 11, kPurple, true);
  g.Commentfont = Font("DejaVu Sans", 9, kGreen, true);
  // Colour and bold are set here although they must not arrive, so that the checks on ValueFont
  // can prove they were left out.
  g.secBasetfont = Font("DejaVu Sans Mono", 7, kRed, true);
  g.CurveSpace = 17;
  g.headerColor = kTeal;
  g.Headerfont = Font("DejaVu Serif", 10, 0, true);
  designer::UpdateTimeGraphControl(g);

  EXPECT_EQ(2, track->TimeScale());
  EXPECT_EQ(3, track->VerticalLines());
  EXPECT_TRUE(track->HideGridValue());
  EXPECT_EQ(2, track->MinorGridLines());
  EXPECT_EQ(4, track->HMinorGridLines());
  EXPECT_EQ(2, track->MinorGridStyle());
  EXPECT_EQ(kBlue, track->GridColor());
  EXPECT_EQ(kTeal, track->MinorGridColor());
  EXPECT_EQ(kOlive, track->BackColor());
  EXPECT_EQ(QStringLiteral("DejaVu Serif"), track->BaseFont().Name);
  EXPECT_EQ(kPurple, track->BaseFont().Color);
  EXPECT_TRUE(track->BaseFont().Bold);
  EXPECT_EQ(kGreen, track->CommentFont().Color);
  // Only name and size of the third font.
  EXPECT_EQ(QStringLiteral("DejaVu Sans Mono"), track->ValueFont().Name);
  EXPECT_EQ(7, track->ValueFont().Size);
  EXPECT_NE(kRed, track->ValueFont().Color);
  EXPECT_FALSE(track->ValueFont().Bold);
  EXPECT_EQ(17, header->CurveSpace);
  EXPECT_EQ(kTeal, header->HeaderBrushColor);
  EXPECT_EQ(QStringLiteral("DejaVu Serif"), header->HeaderFontName);
  EXPECT_EQ(10, header->HeaderFontSize);
  EXPECT_TRUE(header->HeaderFontBold);

  // The next paint draws the whole picture in the new colours.
  EXPECT_TRUE(track->RebuildScale());
  track->Paint();
  const QImage img = track->BackBuffer().convertToFormat(QImage::Format_RGB32);
  // A pixel near the bottom left corner must show the background. rgb() carries alpha in the top
  // byte, so the mask keeps the three colour bytes for the comparison.
  EXPECT_EQ(pixels::At(img, 2, img.height() - 2), platform::TColorToQColor(kOlive).rgb() & 0xFFFFFF);
  // The grid lines are looked for by colour anywhere in the picture, so the check does not depend
  // on where they fall.
  EXPECT_GT(pixels::Count(img, platform::TColorToQColor(kBlue).rgb() & 0xFFFFFF), 0);
}

// Counterpart of the time track's whole-minute scale: 0.5 cut to a whole number would be 0, so the
// fraction has to survive the update and the paint.
TEST_F(GraphPreviewTest, DepthGraphKeepsItsFractionalScale) {
  ScreenObject& g = InScroll(editor::otDepthGraph);
  auto* track = qobject_cast<TGraphicControl3*>(g.DesignerControl);
  ASSERT_TRUE(track);
  g.scale = 0.5f;
  g.verticalLines = 6;
  g.color = kTeal;
  g.headerColor = kOlive;
  designer::UpdateDepthGraphControl(g);
  EXPECT_FLOAT_EQ(0.5f, track->DepthScale());
  EXPECT_EQ(6, track->VerticalLines());
  EXPECT_EQ(kTeal, track->BackColor());
  EXPECT_TRUE(track->RebuildScale());
  EXPECT_EQ(kOlive, qobject_cast<TGraphicControl1*>(g.HeaderControl)->HeaderBrushColor);
  track->Paint();
  // Painting consumes the rebuild request, so a later paint does not start over until another
  // update sets it again.
  EXPECT_FALSE(track->RebuildScale());
  EXPECT_FLOAT_EQ(0.5f, track->DepthScale());
}

TEST_F(GraphPreviewTest, LithologyColumnShowsItsKindIconColoursAndHintFont) {
  ScreenObject& l = InScroll(editor::otLithology);
  auto* column = qobject_cast<TLithologyControl*>(l.DesignerControl);
  auto* icon = qobject_cast<TImage*>(l.HeaderControl);
  ASSERT_TRUE(column && icon);
  // A copy of the icon a new lithology record starts with. It stays unchanged when the header gets
  // another picture, and the end of the test compares against it.
  const QImage interpreted = icon->Picture;
  // The kind letter selects the header icon: 'C' shows Cuttings.png, and 'I' brings back the icon
  // the column was built with.
  l.lithologyType = 'C';
  l.scale = 0.4f;
  l.color = kOlive;
  l.hintBackcolor = kTeal;
  l.Hintfont = Font("DejaVu Serif", 12, kBlue, true);
  designer::UpdateLithologyControl(l);
  EXPECT_EQ(designer::IconPicture(QStringLiteral("Cuttings.png")), icon->Picture);
  EXPECT_NE(interpreted, icon->Picture);
  EXPECT_FLOAT_EQ(0.4f, column->Scale);
  EXPECT_EQ(kOlive, column->BackColor);
  EXPECT_EQ(kTeal, column->HoverBackColor);
  // HoverFont is a pointer that may be empty, so it is checked before the lines below dereference
  // it.
  ASSERT_TRUE(column->HoverFont);
  EXPECT_EQ(QStringLiteral("DejaVu Serif"), column->HoverFont->Name);
  EXPECT_EQ(12, column->HoverFont->Size);
  EXPECT_EQ(kBlue, column->HoverFont->Color);
  EXPECT_TRUE(column->HoverFont->Bold);
  // The empty column shows its new background after the next paint.
  column->Paint();
  // The alpha byte of the buffer's pixel is forced to opaque, because rgb() on the expected colour
  // has it set.
  EXPECT_EQ(platform::TColorToQColor(kOlive).rgb(), column->BackBuffer.pixel(3, 3) | 0xFF000000);

  l.lithologyType = 'I';
  designer::UpdateLithologyControl(l);
  EXPECT_EQ(interpreted, icon->Picture);
}

TEST_F(PreviewTest, AMissingChildIsSkippedAndTheOtherStepsStillRun) {
  ScreenObject& frame = Build(editor::otFrame);
  // Renaming the label makes the lookup by prefix and tag miss it, which stands for a missing
  // child while the other children remain.
  Child<TLabel>(frame, "Title")->setObjectName(QStringLiteral("renamed"));
  frame.TitleRect->height = 30;
  frame.TitleColor = kPurple;
  frame.color = kTeal;
  designer::UpdateFrameControl(frame);
  // The bar's height is worked out from the record's title rectangle, 30 + 3 = 33, so it does not
  // need the title label to be found.
  EXPECT_EQ(33, Child<TShape>(frame, "shape")->height());
  EXPECT_EQ(kPurple, Child<TShape>(frame, "shape")->BrushColor);
  EXPECT_EQ(Q(kTeal), Background(frame.DesignerControl));

  // A comment box without its message grid only takes its colour.
  ScreenObject& box = Build(editor::otCommentBox);
  // Deleting a QWidget also takes it out of its parent, so the update finds no grid and does not
  // meet a dangling pointer.
  delete designer::CommentBoxGrid(box.DesignerControl);
  box.color = kOlive;
  designer::UpdateCommentBoxControl(box);
  EXPECT_EQ(Q(kOlive), Background(box.DesignerControl));

  // A record whose control is gone, or of a type with no control, is left alone.
  ScreenObject loose;
  loose.type = editor::otTank;
  // Set to true to show that neither call touches the flag: a pending picture change must not be
  // used up by a record that is not a picture.
  bool changed = true;
  EXPECT_FALSE(designer::UpdateControlsOf(loose, changed));
  loose.type = editor::otScreen;
  EXPECT_FALSE(designer::UpdateControlsOf(loose, changed));
  EXPECT_TRUE(changed);
}

TEST_F(PreviewTest, PictureLoadsOnceAtItsNaturalSizeOnlyWhenItChanged) {
  const QString file = TempPath(QStringLiteral("logo.png"));
  QImage picture(37, 23, QImage::Format_RGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(picture.save(file));
  ScreenObject& rec = Build(editor::otPicture);
  auto* img = qobject_cast<TImage*>(rec.DesignerControl);
  const QImage built = img->Picture;
  rec.PicturePath = file.toStdString();
  // A size unlike the image's 37 x 23, so the checks can tell a kept record size from one
  // overwritten by the load.
  rec.width = 200;
  rec.height = 100;

  bool changed = false;
  // With the flag false the new path is ignored: the control keeps the picture it was built with
  // and the record its 200 x 100.
  EXPECT_FALSE(designer::UpdatePictureControl(rec, changed));
  EXPECT_EQ(built, img->Picture);
  EXPECT_EQ(200, rec.width);

  changed = true;
  // The result is true when a picture was loaded. The flag is cleared at the same time, and the
  // natural size is written to both the record and the control.
  EXPECT_TRUE(designer::UpdatePictureControl(rec, changed));
  EXPECT_FALSE(changed);
  EXPECT_EQ(37, rec.width);
  EXPECT_EQ(23, rec.height);
  EXPECT_EQ(QSize(37, 23), img->size());
  EXPECT_EQ(QSize(37, 23), img->Picture.size());
  EXPECT_TRUE(img->Stretch);
  EXPECT_TRUE(prompter.MessageTexts().isEmpty());
}

TEST_F(PreviewTest, APictureThatCannotBeLoadedKeepsTheOldPictureAndSize) {
  const QString good = TempPath(QStringLiteral("good.png"));
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  ASSERT_TRUE(picture.save(good));
  const QString broken = TempPath(QStringLiteral("broken.png"));
  ASSERT_TRUE(testenv::WriteTextFile(broken, "not a picture"));

  // Two ways to fail, a file that is no image and a file that does not exist, must end the same
  // way.
  for (const QString& bad : {broken, TempPath(QStringLiteral("missing.png"))}) {
    SCOPED_TRACE(bad.toStdString());
    // The second pass would otherwise still hold the message of the first, and the check below
    // expects exactly one.
    prompter.Clear();
    ScreenObject& rec = Build(editor::otPicture);
    auto* img = qobject_cast<TImage*>(rec.DesignerControl);
    rec.PicturePath = good.toStdString();
    bool changed = true;
    // A good picture is loaded first, so there is an old picture and a known size of 40 x 30 for
    // the failed load to leave in place.
    ASSERT_TRUE(designer::UpdatePictureControl(rec, changed));
    // The log keeps growing over the passes, so the count is taken just before the failing call
    // and compared with one more.
    const int blocks = ErrorLogBlocks();

    rec.PicturePath = bad.toStdString();
    changed = true;
    EXPECT_FALSE(designer::UpdatePictureControl(rec, changed));
    // The flag is cleared on failure too, so a further update does not try the same bad file again
    // and repeat the message.
    EXPECT_FALSE(changed);
    EXPECT_EQ(40, rec.width);
    EXPECT_EQ(30, rec.height);
    EXPECT_EQ(QSize(40, 30), img->size());
    EXPECT_EQ(QSize(40, 30), img->Picture.size());
    EXPECT_EQ(blocks + 1, ErrorLogBlocks());
    ASSERT_EQ(1, prompter.MessageTexts().size());
    // The message must name the file, so the path is searched for inside the text rather than
    // comparing the whole wording.
    EXPECT_TRUE(prompter.MessageTexts()[0].contains(bad));
  }
}

} // namespace
