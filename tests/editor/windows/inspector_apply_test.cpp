// Inspector edits on the running main window: what each item writes into
// the selected record and the designer control, the refused texts, the
// dependent items, the screen's background, and a saved file read back by
// the viewer.
#include "SelvaneFixture.h"

#include "controls/CurveHeader.h"
#include "controls/TimeTrack.h"
#include "controls/instruments/AnalogGauge.h"
#include "controls/instruments/LinearGauge.h"
#include "controls/instruments/Tank.h"
#include "editor/controls/DesignerWidgets.h"
#include "platform/Canvas.h"
#include "editor/windows/InspectorFrame.h"
#include "support/Pixels.h"
#include "viewer/document/ScreenReader.h"

#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <functional>
#include <map>
#include <gtest/gtest.h>

namespace {

using editor::ScreenObject;

// A child of a designer control named prefix + the control's number.
template <class T>
const T* ChildOf(const QWidget& c, const char* prefix) {
  const QString name = QString::fromLatin1(prefix) + QString::number(designer::Tag(&c));
  const T* child = c.findChild<const T*>(name);
  EXPECT_NE(nullptr, child) << name.toStdString();
  // A stand-in keeps a failing row from stopping the whole table.
  return child ? child : new T;
}

class InspectorApplyTest : public SelvaneTest {
public:
  TMainScreen& Open() { return Start({Fixture("every_type.xml")}); }
  ScreenObject* OfType(int type) {
    for (const auto& r : main->Model.ScreenObjects)
      if (r->type == type)
        return r.get();
    return nullptr;
  }
  // Selects rec as a click does, then edits an item of its page.
  void Edit(ScreenObject* rec, const char* item, const QString& text) {
    main->ShowObjectProperties(rec);
    main->Inspector->UserEdit(rec->type, QString::fromLatin1(item), text);
  }
  QString UserValue(size_t i) const {
    return QString::fromStdString(main->Model.StandardValues.StandardValues().at(i).UserValue);
  }
};

struct Row {
  int type;
  const char* item;
  const char* text;
  std::function<void(const ScreenObject&)> record;
  std::function<void(const ScreenObject&, const QWidget&)> control;  // may be empty
};

void RunRows(InspectorApplyTest& t, const std::vector<Row>& rows,
             const std::function<ScreenObject*(int)>& of, TWorkSpace_Frm& surface) {
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.item) + " <- " + r.text);
    ScreenObject* rec = of(r.type);
    ASSERT_NE(nullptr, rec);
    surface.Modified = false;
    t.Edit(rec, r.item, QString::fromUtf8(r.text));
    EXPECT_TRUE(surface.Modified);
    r.record(*rec);
    if (r.control) {
      ASSERT_NE(nullptr, rec->DesignerControl);
      r.control(*rec, *rec->DesignerControl);
    }
  }
}

TEST_F(InspectorApplyTest, ScreenFrameTextAndInstrumentPagesWriteTheirFields) {
  TMainScreen& m = Open();
  TWorkSpace_Frm& s = Surface();
  const std::string user = UserValue(1).toStdString();
  const std::vector<Row> rows = {
      {14, "txtFormObjectName", "Drilling overview",
       [&](const ScreenObject& r) {
         EXPECT_EQ("Drilling overview", r.Name);
         EXPECT_EQ(QStringLiteral("Drilling overview"), s.windowTitle());
       }, {}},
      {14, "txtFormHeight", "700",
       [&](const ScreenObject& r) {
         EXPECT_EQ(700, r.height);
         EXPECT_EQ(700, s.height());
       }, {}},
      {14, "txtFormWidth", "1400", [&](const ScreenObject& r) { EXPECT_EQ(1400, s.width()); EXPECT_EQ(1400, r.width); }, {}},
      {14, "chkFormHistoryScreen", "true", [](const ScreenObject& r) { EXPECT_TRUE(r.HistoryScreen); }, {}},
      {1, "txtFrameTop", "12abc", [](const ScreenObject& r) { EXPECT_EQ(12, r.top); },
       [](const ScreenObject&, const QWidget& c) { EXPECT_EQ(12, c.y()); }},
      {1, "txtFrameLeft", "abc", [](const ScreenObject& r) { EXPECT_EQ(0, r.left); },
       [](const ScreenObject&, const QWidget& c) { EXPECT_EQ(0, c.x()); }},
      {1, "txtFrameWidth", "250", [](const ScreenObject& r) { EXPECT_EQ(250, r.width); },
       [](const ScreenObject&, const QWidget& c) { EXPECT_EQ(250, c.width()); }},
      {1, "txtFrameHeight", "-40", [](const ScreenObject& r) { EXPECT_EQ(1, r.height); },
       [](const ScreenObject&, const QWidget& c) { EXPECT_EQ(1, c.height()); }},
      {1, "txtFrameHeight", "180", [](const ScreenObject& r) { EXPECT_EQ(180, r.height); },
       [](const ScreenObject&, const QWidget& c) { EXPECT_EQ(180, c.height()); }},
      {1, "txtFrameBackColor", "#00FF00", [](const ScreenObject& r) { EXPECT_EQ(0x00FF00, r.color); }, 
       [](const ScreenObject&, const QWidget& c) { EXPECT_EQ(QColor(0, 255, 0), c.palette().color(QPalette::Window)); }},
      {1, "txtFrameTitleText", "Pumps", [](const ScreenObject& r) { EXPECT_EQ("Pumps", r.TitleText); }, 
       [](const ScreenObject&, const QWidget& c) { EXPECT_EQ(QStringLiteral("Pumps"), ChildOf<TLabel>(c, "Title")->text()); }},
      {1, "txtFrameTitleFontName", "Courier New", [](const ScreenObject& r) { EXPECT_EQ("Courier New", r.TitleFont->Name); }, {}},
      {1, "txtFrameTitleFontSize", "14", [](const ScreenObject& r) { EXPECT_EQ(14, r.TitleFont->size); }, {}},
      {1, "chkFrameTitleBold", "true", [](const ScreenObject& r) { EXPECT_TRUE(r.TitleFont->bold); }, 
       [](const ScreenObject&, const QWidget& c) { EXPECT_TRUE(ChildOf<TLabel>(c, "Title")->font().bold()); }},
      {1, "chkFrameTitleStrikeOut", "True", [](const ScreenObject& r) { EXPECT_FALSE(r.TitleFont->strikeOut); }, {}},
      {1, "txtFrameTitleColor", "0000FF", [](const ScreenObject& r) { EXPECT_EQ(0xFF0000, r.TitleFont->color); }, {}},
      {1, "txtFrameTitleHeight", "20", [](const ScreenObject& r) { EXPECT_EQ(20, r.TitleRect->height); }, 
       [](const ScreenObject&, const QWidget& c) {
         EXPECT_EQ(20, ChildOf<TLabel>(c, "Title")->height());
         EXPECT_EQ(23, ChildOf<TShape>(c, "shape")->height());
       }},
      {1, "txtFrameTitleBackColor", "#123456", [](const ScreenObject& r) { EXPECT_EQ(0x563412, r.TitleColor); }, {}},
      {2, "chkLithHeadFontStrikout", "true", [](const ScreenObject& r) { EXPECT_TRUE(r.Font->strikeOut); }, {}},
      {2, "txtLithHeadBackColor", "#FFFFFF", [](const ScreenObject& r) { EXPECT_EQ(0xFFFFFF, r.color); }, 
       [](const ScreenObject&, const QWidget& c) { EXPECT_EQ(QColor(Qt::white), c.palette().color(QPalette::Window)); }},
      {3, "txtImgHeight", "40", [](const ScreenObject& r) { EXPECT_EQ(40, r.height); },
       [](const ScreenObject&, const QWidget& c) { EXPECT_EQ(40, c.height()); }},
      {4, "txtValueBoxStandardValue", user.c_str(),
       [&](const ScreenObject& r) {
         EXPECT_EQ(user, r.standardvalue);
         EXPECT_EQ(user, r.text);
       }, {}},
      {4, "txtValueBoxBorderStyle", "Raised", [](const ScreenObject& r) { EXPECT_EQ(1, r.Pramborderstyle); }, 
       [](const ScreenObject&, const QWidget& c) { EXPECT_EQ(QFrame::Raised, qobject_cast<const TPanel*>(&c)->frameShadow()); }},
      {4, "txtValueBoxTitleTop", "3",
       [](const ScreenObject& r) { EXPECT_EQ(3, r.TitleRect->top); },
       // The part's rectangle moves no control by itself.
       [](const ScreenObject& r, const QWidget& c) { EXPECT_EQ(r.top, c.y()); }},
      {4, "txtValueBoxValueText", "42.0", [](const ScreenObject& r) { EXPECT_EQ("42.0", r.ValueText); }, 
       [](const ScreenObject&, const QWidget& c) { EXPECT_EQ(QStringLiteral("42.0"), ChildOf<TLabel>(c, "prefix")->text()); }},
      {4, "txtValueBoxUnitText", "klbs per hour", [](const ScreenObject& r) { EXPECT_EQ("klbs per h", r.UnitText); }, {}},
      {4, "chkValueBoxAutomaticUnit", "false", [](const ScreenObject& r) { EXPECT_FALSE(r.UnitAutomatic); }, {}},
      {4, "txtValueBoxUnitBackColor", "#0A0B0C", [](const ScreenObject& r) { EXPECT_EQ(0x0C0B0A, r.UnitColor); }, {}},
      {4, "txtValueBoxValueFontSize", "18", [](const ScreenObject& r) { EXPECT_EQ(18, r.ValueFont->size); }, {}},
      {5, "txtTextBoxBorderStyle", "Single", [](const ScreenObject& r) { EXPECT_EQ(1, r.borderstyle); }, 
       [](const ScreenObject&, const QWidget& c) { EXPECT_TRUE(qobject_cast<const TEdit*>(&c)->hasFrame()); }},
      {5, "txtTextBoxText", "WOB", [](const ScreenObject& r) { EXPECT_EQ("WOB", r.text); }, 
       [](const ScreenObject&, const QWidget& c) { EXPECT_EQ(QStringLiteral("WOB"), qobject_cast<const TEdit*>(&c)->text()); }},
      {5, "txtTextBoxStandardValue", user.c_str(), [&](const ScreenObject& r) { EXPECT_EQ(user, r.text); }, {}},
      {6, "txtLblType", "Unit", [](const ScreenObject& r) { EXPECT_EQ(2, r.lbltype); }, {}},
      {6, "txtLblAlarmColor", "#FF0000", [](const ScreenObject& r) { EXPECT_EQ(0xFF, r.MaxAlarmcolor); }, {}},
      {6, "txtLblLeft", "33", [](const ScreenObject& r) { EXPECT_EQ(33, r.left); },
       [](const ScreenObject&, const QWidget& c) { EXPECT_EQ(33, c.x()); }},
      {7, "txtAngularGuageHeight", "150",
       [](const ScreenObject& r) { EXPECT_EQ(150, r.height); EXPECT_EQ(150, r.width); },
       [](const ScreenObject&, const QWidget& c) { EXPECT_EQ(QSize(150, 150), c.size()); }},
      {7, "txtAngularGuageWidth", "120",
       [](const ScreenObject& r) { EXPECT_EQ(120, r.height); EXPECT_EQ(120, r.width); },
       [](const ScreenObject&, const QWidget& c) { EXPECT_EQ(QSize(120, 120), c.size()); }},
      {7, "txtAngularGuageMinValue", "12.5", [](const ScreenObject& r) { EXPECT_FLOAT_EQ(12.5f, r.Gauge->min); }, 
       [](const ScreenObject&, const QWidget& c) {
         const auto* g = qobject_cast<const instruments::TAnalogGauge*>(&c);
         EXPECT_EQ(12.5, g->Minimum());
         EXPECT_EQ(12.5, g->Value());
       }},
      {7, "txtAngularGuageUnitText", "psi", [](const ScreenObject& r) { EXPECT_EQ("psi", r.UnitText); }, 
       [](const ScreenObject&, const QWidget& c) { EXPECT_EQ(QStringLiteral("psi"), qobject_cast<const instruments::TAnalogGauge*>(&c)->AdditionalCaptionText(0)); }},
      {7, "txtAngularGuageLabelsColor", "#FF00FF", [](const ScreenObject& r) { EXPECT_EQ(0xFF00FF, r.Gauge->GuageLabelColor); }, 
       [](const ScreenObject&, const QWidget& c) { EXPECT_EQ(0xFF00FF, qobject_cast<const instruments::TAnalogGauge*>(&c)->LabelsColor()); }},
      {8, "txtLinearGuageOrientation", "Horizontal", [](const ScreenObject& r) { EXPECT_EQ(1, r.Gauge->orientation); }, 
       [](const ScreenObject&, const QWidget& c) { EXPECT_EQ(90, qobject_cast<const instruments::TLinearGauge*>(&c)->RotationAngle()); }},
      {8, "txtLinearGuageOrientation", "Vertical", [](const ScreenObject& r) { EXPECT_EQ(0, r.Gauge->orientation); }, 
       [](const ScreenObject&, const QWidget& c) { EXPECT_EQ(0, qobject_cast<const instruments::TLinearGauge*>(&c)->RotationAngle()); }},
      {8, "txtLinearGuageMaxValue", "-0.5", [](const ScreenObject& r) { EXPECT_FLOAT_EQ(-0.5f, r.Gauge->max); }, {}},
      {9, "txtTankStyle", "Metal", [](const ScreenObject& r) { EXPECT_EQ(1, r.TankStyle); }, 
       [](const ScreenObject&, const QWidget& c) { EXPECT_EQ(instruments::TTankKind::Metal, qobject_cast<const instruments::TTank*>(&c)->Kind()); }},
      {9, "txtTankMaxValue", "250", [](const ScreenObject& r) { EXPECT_FLOAT_EQ(250.f, r.Gauge->max); }, 
       [](const ScreenObject& r, const QWidget& c) {
         const auto* t = qobject_cast<const instruments::TTank*>(&c);
         EXPECT_EQ(250, t->Maximum());
         EXPECT_EQ((r.Gauge->min + 250) * 0.5, t->Value());
       }},
      {9, "txtTankBorderColor", "#000080", [](const ScreenObject& r) { EXPECT_EQ(0x800000, r.BorderColor); }, 
       [](const ScreenObject&, const QWidget& c) { EXPECT_EQ(0x800000, qobject_cast<const instruments::TTank*>(&c)->BorderColor()); }},
      {9, "txtTankOrientation", "Horizontal", [](const ScreenObject& r) { EXPECT_EQ(1, r.Gauge->orientation); }, 
       [](const ScreenObject&, const QWidget& c) { EXPECT_EQ(0, qobject_cast<const instruments::TTank*>(&c)->RotationAngle()); }},
      {16, "txtCommentBoxTimeColWidth", "80", [](const ScreenObject& r) { EXPECT_EQ(80, r.TimeColWidth); }, 
       [](const ScreenObject&, const QWidget& c) { EXPECT_EQ(80, ChildOf<TNextGrid>(c, "DataMsg")->columnWidth(0)); }},
      {16, "txtCommentBoxMsgFontIsItalic", "true", [](const ScreenObject& r) { EXPECT_TRUE(r.CurveTextfont->italic); }, {}},
      {16, "txtCommentBoxFontIsBold", "true", [](const ScreenObject& r) { EXPECT_TRUE(r.Font->bold); }, {}},
      {16, "txtCommentBoxMsg2Color", "#C0C0C0", [](const ScreenObject& r) { EXPECT_EQ(0xC0C0C0, r.Msg2Color); }, {}},
  };
  RunRows(*this, rows, [this](int type) { return OfType(type); }, s);
  EXPECT_EQ(0, ErrorLogBlocks()) << ErrorLogText().toStdString();
  EXPECT_TRUE(prompter.Records().empty());
  (void)m;
}

TEST_F(InspectorApplyTest, GraphScrollGraphLithologyAndDataTablePagesWriteTheirFields) {
  Open();
  TWorkSpace_Frm& s = Surface();
  const std::string depthUser =
      main->Model.StandardValues.DepthStandardValues().at(0).UserValue;
  const std::vector<Row> rows = {
      {13, "txtScrlBoxHeaderTop", "40", [](const ScreenObject& r) { EXPECT_EQ(40, r.HeaderTop); }, 
       [](const ScreenObject& r, const QWidget&) { EXPECT_EQ(40, r.HeaderControl->y()); }},
      {13, "txtScrlBoxTop", "100", [](const ScreenObject& r) { EXPECT_EQ(100, r.top); },
       [](const ScreenObject&, const QWidget& c) { EXPECT_EQ(100, c.y()); }},
      {13, "txtScrlBoxBackColor", "#808080", [](const ScreenObject& r) { EXPECT_EQ(0x808080, r.color); }, {}},
      {10, "txtTimeGraphScale", "30", [](const ScreenObject& r) { EXPECT_EQ(30.0f, r.scale); }, 
       [](const ScreenObject&, const QWidget& c) { EXPECT_EQ(30, qobject_cast<const TGraphicControl2*>(&c)->TimeScale()); }},
      {10, "txtTimeGraphScale", "10", [](const ScreenObject& r) { EXPECT_EQ(10.0f, r.scale); }, {}},
      {10, "txtTimeGraphMajorLines", "5", [](const ScreenObject& r) { EXPECT_EQ(5, r.verticalLines); }, 
       [](const ScreenObject&, const QWidget& c) { EXPECT_EQ(5, qobject_cast<const TGraphicControl2*>(&c)->VerticalLines()); }},
      {10, "txtTimeGraphMajorLines", "1",
       [this](const ScreenObject& r) {
         EXPECT_EQ(2, r.verticalLines);
         EXPECT_EQ(QStringLiteral("2"), main->Inspector->Item(10, "txtTimeGraphMajorLines"));
       }, {}},
      {10, "txtTimeGraphMinorGridStyle", "Dot", [](const ScreenObject& r) { EXPECT_EQ(1, r.MinorGridstyle); }, {}},
      {10, "txtTimeGraphLineThickness", "3", [](const ScreenObject& r) { EXPECT_EQ(3, r.lineThickness); }, {}},
      {10, "chkTimeGraphShowComment", "true", [](const ScreenObject& r) { EXPECT_TRUE(r.showComments); }, {}},
      {10, "chkTimeGraphHideGridLineValue", "true", [](const ScreenObject& r) { EXPECT_TRUE(r.hideGridValue); }, {}},
      {10, "txtTimeGraphVerticalMinorLines", "4", [](const ScreenObject& r) { EXPECT_EQ(4, r.MinorGridLines); }, {}},
      {10, "txtTimeGraphHorizontalMinorLines", "6", [](const ScreenObject& r) { EXPECT_EQ(6, r.HMinorGridLines); }, {}},
      {10, "txtTimeGraphCurvesSpace", "12", [](const ScreenObject& r) { EXPECT_EQ(12, r.CurveSpace); }, 
       [](const ScreenObject& r, const QWidget&) { EXPECT_EQ(12, qobject_cast<const TGraphicControl1*>(r.HeaderControl)->CurveSpace); }},
      {10, "txtTimeGraphHeaderBackColor", "#FFFF00", [](const ScreenObject& r) { EXPECT_EQ(0x00FFFF, r.headerColor); }, {}},
      {10, "txtTimeGraphBackLineColor", "#00FFFF", [](const ScreenObject& r) { EXPECT_EQ(0xFFFF00, r.Gridcolor); }, 
       [](const ScreenObject&, const QWidget& c) { EXPECT_EQ(0xFFFF00, qobject_cast<const TGraphicControl2*>(&c)->GridColor()); }},
      {10, "txtTimeGraphHintStyle", "Gradiant", [](const ScreenObject& r) { EXPECT_EQ(1, r.HintStyle); }, {}},
      {10, "txtTimeGraphHintBorderColor", "#010203", [](const ScreenObject& r) { EXPECT_EQ(0x030201, r.HintBorderBackColor); }, {}},
      {10, "txtTimeGraphBaseTextFontColor", "#FF0000", [](const ScreenObject& r) { EXPECT_EQ(0xFF, r.Basefont->color); }, {}},
      {10, "chkTimeGraphSecBaseFontBold", "true", [](const ScreenObject& r) { EXPECT_TRUE(r.secBasetfont->bold); }, {}},
      {10, "txtTimeGraphHeaderFontSize", "11", [](const ScreenObject& r) { EXPECT_EQ(11, r.Headerfont->size); }, {}},
      {10, "txtTimeGraphTextFontName", "Courier New", [](const ScreenObject& r) { EXPECT_EQ("Courier New", r.CurveTextfont->Name); }, {}},
      {10, "txtTimeGraphWidth", "210", [](const ScreenObject& r) { EXPECT_EQ(210, r.width); },
       [](const ScreenObject&, const QWidget& c) { EXPECT_EQ(210, c.width()); }},
      {11, "txtDepthGraphScale", "1/50", [](const ScreenObject& r) { EXPECT_EQ(1.0f, r.scale); }, {}},
      {11, "txtDepthGraphScale", "1/200", [](const ScreenObject& r) { EXPECT_EQ(4.0f, r.scale); }, {}},
      {11, "txtDepthGraphScale", "1/20", [](const ScreenObject& r) { EXPECT_EQ(0.4f, r.scale); }, {}},
      {11, "chkDepthGraphShowComment", "true", [](const ScreenObject& r) { EXPECT_TRUE(r.showComments); }, {}},
      {11, "txtDepthGraphMajorLines", "0", [](const ScreenObject& r) { EXPECT_EQ(2, r.verticalLines); }, {}},
      {11, "txtDepthGraphMinorGridColor", "#0F0F0F", [](const ScreenObject& r) { EXPECT_EQ(0x0F0F0F, r.MinorGridcolor); }, {}},
      {12, "txtLithologyLithType", "Cuttings", [](const ScreenObject& r) { EXPECT_EQ('C', r.lithologyType); }, {}},
      {12, "txtLithologyLithType", "Interpreted", [](const ScreenObject& r) { EXPECT_EQ('I', r.lithologyType); }, {}},
      {12, "txtLithologyScale", "1/10", [](const ScreenObject& r) { EXPECT_EQ(0.2f, r.scale); }, {}},
      {12, "txtLithologyHintBackColor2", "#00FF00", [](const ScreenObject& r) { EXPECT_EQ(0xFF00, r.hintBackcolor); }, {}},
      {12, "txtLithologyHintTextFontColor", "#0000FF", [](const ScreenObject& r) { EXPECT_EQ(0xFF0000, r.Hintfont->color); }, {}},
      {12, "txtLithologyStandardValue", depthUser.c_str(), [&](const ScreenObject& r) { EXPECT_EQ(depthUser, r.standardvalue); }, {}},
      {15, "txtDataTableType", "Depth", [](const ScreenObject& r) { EXPECT_EQ(1, r.Tabletype); }, {}},
      {15, "txtDataTableDepthInterval", "0.25", [](const ScreenObject& r) { EXPECT_EQ(0.25f, r.DepthInterval); }, {}},
      {15, "txtDataTableDepthInterval", "abc", [](const ScreenObject& r) { EXPECT_EQ(0.0f, r.DepthInterval); }, {}},
      {15, "txtDataTableDepthInterval", " 1.5m", [](const ScreenObject& r) { EXPECT_EQ(1.5f, r.DepthInterval); }, {}},
      {15, "txtDataTableDepthInterval", "214748352", [](const ScreenObject& r) { EXPECT_EQ(214748352.0f, r.DepthInterval); }, {}},
      {15, "txtDataTableTimeInterval", "15", [](const ScreenObject& r) { EXPECT_EQ(15, r.TimeInterval); }, {}},
      {15, "txtDataTableFontSize", "10", [](const ScreenObject& r) { EXPECT_EQ(10, r.Font->size); }, 
       [](const ScreenObject&, const QWidget& c) { EXPECT_EQ(platform::PointsToPixels96(10), c.font().pixelSize()); }},
      {15, "chkDataTableIsBold", "true", [](const ScreenObject& r) { EXPECT_TRUE(r.Font->bold); }, {}},
      {15, "chkDataTableIgnoreNullValues", "true", [](const ScreenObject& r) { EXPECT_TRUE(r.IgnoreNullValues); }, {}},
      {15, "txtDataTableBorderStyle", "Single", [](const ScreenObject& r) { EXPECT_EQ(1, r.borderstyle); }, 
       [](const ScreenObject&, const QWidget& c) { EXPECT_NE(QFrame::NoFrame, qobject_cast<const TNextGrid*>(&c)->frameShape()); }},
      {15, "txtDataTableStandardValue", depthUser.c_str(), [&](const ScreenObject& r) { EXPECT_EQ(depthUser, r.standardvalue); }, {}},
      {15, "txtDataTableHeight", "90", [](const ScreenObject& r) { EXPECT_EQ(90, r.height); },
       [](const ScreenObject&, const QWidget& c) { EXPECT_EQ(90, c.height()); }},
  };
  RunRows(*this, rows, [this](int type) { return OfType(type); }, s);

  // The depth graph's standard value leaves its text alone; read-only
  // items write nothing.
  ScreenObject* dg = OfType(11);
  dg->text = "keep";
  const int curves = dg->CurveCount;
  Edit(dg, "txtDepthGraphDepthStandardValue", QString::fromStdString(depthUser));
  EXPECT_EQ(depthUser, dg->standardvalue);
  EXPECT_EQ("keep", dg->text);
  main->Inspector->UserEdit(11, "txtDepthGraphCurvesCount", "9");
  main->Inspector->UserEdit(11, "chkDepthGraphLogarithmic", dg->logarithmic ? "false" : "true");
  EXPECT_EQ(curves, dg->CurveCount);
  EXPECT_EQ(0, ErrorLogBlocks()) << ErrorLogText().toStdString();
  EXPECT_TRUE(prompter.Records().empty());
}

// Every control of the graph scroll and its header band, by name.
std::map<QString, QRect> PlottingLayout(const TMainScreen& m) {
  std::map<QString, QRect> out;
  for (const auto& r : m.Model.ScreenObjects) {
    if (r->type != editor::otGraphScroll && r->type != editor::otTimeGraph &&
        r->type != editor::otDepthGraph && r->type != editor::otLithology)
      continue;
    out[r->DesignerControl->objectName()] = r->DesignerControl->geometry();
    if (!r->HeaderControl)
      continue;
    out[r->HeaderControl->objectName()] = r->HeaderControl->geometry();
    for (const QWidget* part : r->HeaderControl->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      out[part->objectName()] = part->geometry();
  }
  return out;
}

TEST_F(InspectorApplyTest, PartnersFollowSizeEditsAsAFreshOpenPlacesThem) {
  Open();
  const std::tuple<int, const char*, const char*> edits[] = {
      {13, "txtScrlBoxWidth", "820"},    {13, "txtScrlBoxHeaderTop", "60"}, {13, "txtScrlBoxTop", "300"},
      {13, "txtScrlBoxLeft", "41"},      {10, "txtTimeGraphWidth", "180"},  {10, "txtTimeGraphLeft", "20"},
      {11, "txtDepthGraphWidth", "150"}, {11, "txtDepthGraphLeft", "330"},  {12, "txtLithologyWidth", "90"},
      {12, "txtLithologyLeft", "600"},
  };
  for (const auto& [type, item, text] : edits) {
    SCOPED_TRACE(item);
    Edit(OfType(type), item, QString::fromLatin1(text));
    const QString path = TempPath("partners.xml");
    main->ScreenFileName = path;
    ASSERT_TRUE(main->btnSaveClick());
    TMainScreen fresh({path});
    fresh.show();
    fresh.FormShow();
    QCoreApplication::processEvents();
    EXPECT_EQ(PlottingLayout(fresh), PlottingLayout(*main));
  }
}

TEST_F(InspectorApplyTest, RefusedTextsChangeNothingButTheModifiedFlag) {
  Open();
  struct Case {
    int type;
    const char* item;
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {1, "txtFrameBackColor", "xyz", "Invalid Color string"},
      {10, "txtTimeGraphMajorLines", "x", "'x' is not a valid integer value"},
      {7, "txtAngularGuageMinValue", "abc", "'abc' is not a valid floating point value"},
      {9, "txtTankMaxValue", "1,5", "'1,5' is not a valid floating point value"},
      // A depth interval the viewer's tenths of a unit cannot count in an int.
      {15, "txtDataTableDepthInterval", "100000000000000000000",
       "'100000000000000000000' is not a valid floating point value"},
      {15, "txtDataTableDepthInterval", "3e9", "'3e9' is not a valid floating point value"},
      {15, "txtDataTableDepthInterval", "214748368", "'214748368' is not a valid floating point value"},
      {15, "txtDataTableDepthInterval", "-3e9", "'-3e9' is not a valid floating point value"},
  };
  // No real item takes a value a float cannot hold, nor one that is no number.
  std::vector<Case> all(std::begin(cases), std::end(cases));
  const std::pair<int, const char*> reals[] = {
      {7, "txtAngularGuageMinValue"}, {7, "txtAngularGuageMaxValue"}, {8, "txtLinearGuageMinValue"},
      {8, "txtLinearGuageMaxValue"},  {9, "txtTankMinValue"},         {9, "txtTankMaxValue"},
      {15, "txtDataTableDepthInterval"}};
  for (const auto& [type, item] : reals) {
    all.push_back({type, item, "1e40", "'1e40' is not a valid floating point value"});
    all.push_back({type, item, "nan", "'nan' is not a valid floating point value"});
    all.push_back({type, item, "-inf", "'-inf' is not a valid floating point value"});
  }
  for (const Case& c : all) {
    SCOPED_TRACE(c.item);
    ScreenObject* rec = OfType(c.type);
    main->ShowObjectProperties(rec);
    const QString shown = main->Inspector->Item(c.type, c.item);
    const int color = rec->color, lines = rec->verticalLines;
    const float min = rec->Gauge ? rec->Gauge->min : 0, max = rec->Gauge ? rec->Gauge->max : 0;
    const float interval = rec->DepthInterval;
    Surface().Modified = false;
    prompter.Clear();
    main->Inspector->UserEdit(c.type, c.item, c.text);
    EXPECT_EQ(QStringList{QString::fromLatin1(c.message)}, prompter.MessageTexts());
    EXPECT_TRUE(Surface().Modified);
    EXPECT_EQ(shown, main->Inspector->Item(c.type, c.item));
    EXPECT_EQ(color, rec->color);
    EXPECT_EQ(lines, rec->verticalLines);
    EXPECT_EQ(interval, rec->DepthInterval);
    if (rec->Gauge) {
      EXPECT_EQ(min, rec->Gauge->min);
      EXPECT_EQ(max, rec->Gauge->max);
    }
  }

  // While a page is being filled nothing is written, not even Modified.
  ScreenObject* frame = OfType(1);
  main->ShowObjectProperties(frame);
  Surface().Modified = false;
  main->FillingInspector = true;
  main->Inspector->UserEdit(1, "txtFrameTitleText", "ignored");
  main->FillingInspector = false;
  EXPECT_NE("ignored", frame->TitleText);
  EXPECT_FALSE(Surface().Modified);
  // A category row writes nothing but is a change all the same.
  main->Inspector->UserEdit(1, "txtFrameMiscellaneous", "x");
  EXPECT_TRUE(Surface().Modified);
  // Choosing objects in the list fills pages without modifying.
  Surface().Modified = false;
  for (int i = 1; i < main->txtScreenObjects->count(); ++i)
    main->txtScreenObjectsChange(i);
  EXPECT_FALSE(Surface().Modified);
}

TEST_F(InspectorApplyTest, DependentItemsFollowTheEdits) {
  Open();
  TInspectorFrame& in = *main->Inspector;
  // Label type: Text hides the value category, Show as and precision;
  // Unit shows the category only; Value with Show as Time keeps the
  // precision hidden.
  ScreenObject* label = OfType(6);
  struct LabelCase {
    int showAs;
    const char* type;
    bool value, showas, precision;
  };
  const LabelCase labels[] = {{0, "Text", false, false, false},
                              {0, "Unit", true, false, false},
                              {1, "Value", true, true, false},
                              {0, "Value", true, true, true}};
  for (const auto& c : labels) {
    SCOPED_TRACE(c.type);
    label->ShowAs = c.showAs;
    Edit(label, "txtLblType", QString::fromLatin1(c.type));
    EXPECT_EQ(c.value, in.ItemVisible(6, "txtLblValue"));
    EXPECT_EQ(c.showas, in.ItemVisible(6, "txtLblShowas"));
    EXPECT_EQ(c.precision, in.ItemVisible(6, "txtLblPrecision"));
    EXPECT_EQ(c.precision, in.ItemVisible(6, "chkLblApplyPrecision"));
  }
  // Value box Show as: precision, apply precision and the unit group only
  // for numbers; Apply Precision enables the precision.
  ScreenObject* box = OfType(4);
  Edit(box, "txtValueBoxShowas", "Operation");
  EXPECT_EQ(2, box->ShowAs);
  EXPECT_FALSE(in.ItemVisible(4, "txtValueBoxUnit"));
  EXPECT_FALSE(in.ItemVisible(4, "chkValueBoxApplyPrecision"));
  Edit(box, "txtValueBoxShowas", "Numbers");
  EXPECT_TRUE(in.ItemVisible(4, "txtValueBoxUnit"));
  for (bool apply : {true, false}) {
    Edit(box, "chkValueBoxApplyPrecision", apply ? "true" : "false");
    EXPECT_EQ(apply, box->ApplyPrecision);
    EXPECT_EQ(apply, in.ItemEnabled(4, "txtValueBoxPrecision"));
  }
  ScreenObject* text = OfType(5);
  Edit(text, "txtTextBoxShowas", "Time");
  EXPECT_FALSE(in.ItemVisible(5, "txtTextBoxPrecision"));
  Edit(text, "chkTextBoxApplyPrecision", "true");
  EXPECT_TRUE(in.ItemEnabled(5, "txtTextBoxPrecision"));
  // Hint style: the back colour only without transparency.
  ScreenObject* graph = OfType(10);
  for (const char* style : {"Transparent", "Solid Color", "Transparent", "Gradiant"}) {
    Edit(graph, "txtTimeGraphHintStyle", QString::fromLatin1(style));
    EXPECT_EQ(QLatin1String(style) != QLatin1String("Transparent"),
              in.ItemVisible(10, "txtTimeGraphHintBackColor")) << style;
  }
  // Data table type: depth items or the time interval.
  ScreenObject* table = OfType(15);
  for (const char* type : {"Depth", "Time", "Depth"}) {
    Edit(table, "txtDataTableType", QString::fromLatin1(type));
    const bool depth = QLatin1String(type) == QLatin1String("Depth");
    EXPECT_EQ(depth ? 1 : 0, table->Tabletype);
    EXPECT_EQ(depth, in.ItemVisible(15, "txtDataTableDepthInterval"));
    EXPECT_EQ(depth, in.ItemVisible(15, "txtDataTableStandardValue"));
    EXPECT_EQ(depth, in.ItemVisible(15, "chkDataTableIgnoreNullValues"));
    EXPECT_EQ(!depth, in.ItemVisible(15, "txtDataTableTimeInterval"));
  }
  // A typed text that is no line of its list writes nothing.
  const int hint = graph->HintStyle;
  Edit(graph, "txtTimeGraphHintStyle", "Sparkly");
  EXPECT_EQ(hint, graph->HintStyle);
  EXPECT_EQ(0, ErrorLogBlocks()) << ErrorLogText().toStdString();
}

TEST_F(InspectorApplyTest, TheBackgroundLocksTheSurfaceUntilItIsUnticked) {
  TMainScreen& m = Open();
  TWorkSpace_Frm& s = Surface();
  QWidget* plate = m.findChild<QWidget*>(QStringLiteral("pnlObjectsPlate"));
  ASSERT_NE(nullptr, plate);
  // The opened file carries a picture: shown and locked, yet unmodified.
  EXPECT_EQ(QStringLiteral("true"), m.Inspector->Item(14, "chkFormShowBackImage"));
  EXPECT_FALSE(s.isEnabled());
  EXPECT_FALSE(plate->isEnabled());
  EXPECT_EQ(s.rect(), s.BackGround_Img->geometry());
  EXPECT_FALSE(s.Modified);

  m.ShowObjectProperties(m.Model.Screen());
  m.Inspector->UserEdit(14, "chkFormShowBackImage", "false");
  EXPECT_TRUE(s.isEnabled());
  EXPECT_TRUE(plate->isEnabled());
  EXPECT_LT(s.BackGround_Img->x(), 0);
  // Unticked again when never locked: still usable.
  m.Inspector->SetItem(14, "chkFormShowBackImage", "false");
  EXPECT_TRUE(s.isEnabled());

  // A newly chosen picture replaces the stored one; a file that is no
  // picture is refused with one box and one entry, keeping the old one.
  const std::string stored = m.Model.Screen()->background;
  const QString bad = TempPath("not-a-picture.png");
  {
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("hello");
  }
  m.Inspector->UserEdit(14, "txtFormBackImage", bad);
  EXPECT_EQ(1u, prompter.Records().size());
  EXPECT_EQ(1, ErrorLogBlocks());
  EXPECT_EQ(stored, m.Model.Screen()->background);
  EXPECT_EQ(QString(), m.Inspector->Item(14, "txtFormBackImage"));

  const QString good = TempPath("back.png");
  QImage img(40, 30, QImage::Format_RGB32);
  img.fill(Qt::darkCyan);
  ASSERT_TRUE(img.save(good));
  m.Inspector->UserEdit(14, "txtFormBackImage", good);
  EXPECT_EQ(good.toStdString(), m.Model.Screen()->BackImagePath);
  EXPECT_TRUE(m.Model.Screen()->background.empty());
  m.Inspector->UserEdit(14, "chkFormShowBackImage", "true");
  EXPECT_FALSE(s.isEnabled());
  EXPECT_EQ(QSize(40, 30), s.BackGround_Img->Picture.size());
  m.Inspector->UserEdit(14, "chkFormShowBackImage", "false");

  // No stored picture and a missing file: nothing happens.
  QFile::remove(good);
  m.Inspector->UserEdit(14, "chkFormShowBackImage", "true");
  EXPECT_TRUE(s.isEnabled());
  EXPECT_TRUE(plate->isEnabled());

  // A stored picture that does not decode: logged, nothing shown in its
  // place, locked all the same.
  const int logged = ErrorLogBlocks();
  m.Model.Screen()->background = "bm90IGEgcGljdHVyZQ==";
  m.Model.Screen()->exten = ".png";
  m.Model.Screen()->PicSize = 13;
  m.Inspector->UserEdit(14, "chkFormShowBackImage", "true");
  EXPECT_EQ(logged + 1, ErrorLogBlocks());
  EXPECT_FALSE(s.isEnabled());
  EXPECT_LT(s.BackGround_Img->x(), 0);
  EXPECT_TRUE(s.BackGround_Img->Picture.isNull());
}

TEST_F(InspectorApplyTest, APictureTakesOnlyAFileThatLoads) {
  Open();
  ScreenObject* pic = OfType(3);
  const std::string stored = pic->background;
  const QString bad = TempPath("broken.bmp");
  {
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("BM not really");
  }
  Edit(pic, "txtImgPicturePath", bad);
  ASSERT_EQ(1u, prompter.Records().size());
  EXPECT_TRUE(prompter.Records()[0].text.contains(bad));
  EXPECT_EQ(1, ErrorLogBlocks());
  EXPECT_FALSE(main->PictureChanged);
  EXPECT_EQ(stored, pic->background);
  EXPECT_GT(pic->width, 0);
  EXPECT_GT(pic->height, 0);

  const QString good = TempPath("logo.png");
  QImage img(64, 48, QImage::Format_RGB32);
  img.fill(Qt::red);
  ASSERT_TRUE(img.save(good));
  main->Inspector->UserEdit(3, "txtImgPicturePath", good);
  EXPECT_EQ(good.toStdString(), pic->PicturePath);
  EXPECT_TRUE(pic->background.empty());
  EXPECT_EQ(1u, prompter.Records().size());
  // The picture takes its natural size, on the surface and on its page.
  EXPECT_FALSE(main->PictureChanged);
  EXPECT_EQ(64, pic->width);
  EXPECT_EQ(48, pic->height);
  EXPECT_EQ(QSize(64, 48), pic->DesignerControl->size());
  EXPECT_EQ(QStringLiteral("48"), main->Inspector->Item(3, "txtImgHeight"));
  EXPECT_EQ(QStringLiteral("64"), main->Inspector->Item(3, "txtImgWidth"));
}

TEST_F(InspectorApplyTest, EditsSavedAreWhatTheViewerReads) {
  TMainScreen& m = Open();
  const QString user = UserValue(2);
  ScreenObject* frame = OfType(1);
  ScreenObject* box = OfType(4);
  ScreenObject* gauge = OfType(7);
  ScreenObject* tank = OfType(9);
  ScreenObject* time = OfType(10);
  ScreenObject* depth = OfType(11);
  ScreenObject* lith = OfType(12);
  ScreenObject* table = OfType(15);
  m.ShowObjectProperties(m.Model.Screen());
  m.Inspector->UserEdit(14, "txtFormObjectName", "Edited");
  m.Inspector->UserEdit(14, "chkFormHistoryScreen", "true");
  Edit(frame, "txtFrameTitleText", "Pumps & <valves>");
  Edit(frame, "txtFrameTitleHeight", "22");
  Edit(frame, "txtFrameLeft", "30");
  Edit(box, "txtValueBoxStandardValue", user);
  Edit(box, "txtValueBoxTitleFontSize", "13");
  Edit(gauge, "txtAngularGuageMaxValue", "350.5");
  Edit(gauge, "txtAngularGuageHeight", "140");
  Edit(tank, "txtTankOrientation", "Horizontal");
  Edit(time, "txtTimeGraphScale", "30");
  Edit(time, "txtTimeGraphMajorLines", "6");
  Edit(depth, "txtDepthGraphScale", "1/100");
  Edit(lith, "txtLithologyLithType", "Cuttings");
  Edit(table, "txtDataTableType", "Depth");
  Edit(table, "txtDataTableDepthInterval", "0.5");
  Edit(table, "txtDataTableBackColor", "#102030");
  ScreenObject* pic = OfType(3);
  const QString png = TempPath("new-logo.png");
  QImage img(20, 10, QImage::Format_RGB32);
  img.fill(Qt::blue);
  ASSERT_TRUE(img.save(png));
  Edit(pic, "txtImgPicturePath", png);
  ASSERT_TRUE(Surface().Modified);

  const QString path = TempPath("edited.xml");
  prompter.PushPath(path);
  ASSERT_TRUE(m.btnSaveAsClick());
  viewer::ScreenObjectList read;
  HelperAppManager::ReadScreenXml(path, read);
  ASSERT_EQ(m.Model.ScreenObjects.size(), read.size());
  auto same = [&](const ScreenObject* rec) -> const viewer::ScreenObject& {
    for (size_t i = 0; i < m.Model.ScreenObjects.size(); ++i)
      if (m.Model.ScreenObjects[i].get() == rec)
        return *read[i];
    return *read[0];
  };
  EXPECT_EQ(QStringLiteral("Edited"), read[0]->Name);
  EXPECT_TRUE(read[0]->HistoryScreen);
  EXPECT_EQ(QStringLiteral("Pumps & <valves>"), same(frame).TitleText);
  ASSERT_TRUE(same(frame).TitleRect);
  EXPECT_EQ(22, same(frame).TitleRect->height);
  EXPECT_EQ(30, same(frame).left);
  EXPECT_EQ(QString::fromStdString(m.GetStandardValue(user.toStdString())), same(box).standardvalue);
  ASSERT_TRUE(same(box).TitleFont);
  EXPECT_EQ(13, same(box).TitleFont->size);
  ASSERT_TRUE(same(gauge).Gauge);
  EXPECT_FLOAT_EQ(350.5f, same(gauge).Gauge->max);
  EXPECT_EQ(140, same(gauge).width);
  EXPECT_EQ(140, same(gauge).height);
  ASSERT_TRUE(same(tank).Gauge);
  EXPECT_EQ(1, same(tank).Gauge->orientation);
  EXPECT_EQ(30.0f, same(time).scale);
  EXPECT_EQ(6, same(time).verticalLines);
  EXPECT_EQ(2.0f, same(depth).scale);
  EXPECT_EQ('C', same(lith).lithologyType);
  EXPECT_EQ(1, same(table).Tabletype);
  EXPECT_EQ(0.5f, same(table).DepthInterval);
  EXPECT_EQ(0x302010, same(table).color);
  EXPECT_EQ(static_cast<int>(QFile(png).size()), same(pic).PicSize);
  EXPECT_EQ(20, same(pic).width);
  EXPECT_EQ(10, same(pic).height);
  QImage shown;
  ASSERT_TRUE(shown.loadFromData(QByteArray::fromBase64(same(pic).ObjectBackground.toLatin1())));
  EXPECT_EQ(QSize(20, 10), shown.size());
}

TEST_F(InspectorApplyTest, PictureOfTheInspectorBesideAnEditedFrame) {
  TMainScreen& m = Open();
  m.resize(1400, 900);
  ScreenObject* frame = OfType(1);
  m.ShowObjectProperties(m.Model.Screen());
  m.Inspector->UserEdit(14, "chkFormShowBackImage", "false");
  Edit(frame, "txtFrameTitleText", "Edited title");
  Edit(frame, "txtFrameBackColor", "#C0FFC0");
  QTreeWidget* page = m.Inspector->PageTree(1);
  ASSERT_NE(nullptr, page);
  EXPECT_TRUE(page->isVisible());
  page->expandAll();
  QCoreApplication::processEvents();
  const QImage shot = m.grab().toImage();
  pixels::SaveArtefact(shot, QStringLiteral("selvane-inspector.png"));
  // The edited frame shows its new colour on the surface, and the page beside
  // it shows the new title in a row drawn with text on it.
  QWidget* control = frame->DesignerControl;
  ASSERT_NE(nullptr, control);
  const QRect frameRect(control->mapTo(&m, QPoint(0, 0)), control->size());
  ASSERT_TRUE(shot.rect().contains(frameRect));
  EXPECT_GT(pixels::Count(shot, 0xC0FFC0, frameRect), frameRect.width() * frameRect.height() / 2);
  const QRect pageRect(page->viewport()->mapTo(&m, QPoint(0, 0)), page->viewport()->size());
  ASSERT_TRUE(shot.rect().contains(pageRect));
  const QList<QTreeWidgetItem*> titles = page->findItems(QStringLiteral("Edited title"),
                                                        Qt::MatchExactly | Qt::MatchRecursive, 1);
  ASSERT_EQ(1, titles.size());
  const QRect row = page->visualItemRect(titles[0]).translated(pageRect.topLeft()) & pageRect;
  ASSERT_FALSE(row.isEmpty());
  const uint32_t base = page->viewport()->palette().color(QPalette::Base).rgb() & 0xFFFFFF;
  EXPECT_LT(pixels::Count(shot, base, row), row.width() * row.height() * 95 / 100);
}

TEST_F(InspectorApplyTest, AnEditorsValueIsTakenAsItClosesWhateverIsChosenNext) {
  Open();
  ScreenObject* frame = OfType(1);
  ScreenObject* tank = OfType(9);
  main->ShowObjectProperties(frame);
  QTreeWidget* tree = main->Inspector->PageTree(1);
  auto editRow = [&](const char* caption, const QString& text) {
    QTreeWidgetItem* row = nullptr;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
      if ((*it)->text(0) == QLatin1String(caption))
        row = *it;
    ASSERT_NE(nullptr, row) << caption;
    tree->setCurrentItem(row, 1);
    const QModelIndex index = tree->currentIndex();
    QAbstractItemDelegate* delegate = tree->itemDelegate();
    std::unique_ptr<QWidget> editor(delegate->createEditor(tree->viewport(), QStyleOptionViewItem(), index));
    ASSERT_TRUE(editor);
    delegate->setEditorData(editor.get(), index);
    auto* line = qobject_cast<QLineEdit*>(editor.get());
    if (!line)
      line = editor->findChild<QLineEdit*>();
    ASSERT_NE(nullptr, line);
    line->setText(text);
    delegate->setModelData(editor.get(), tree->model(), index);
  };
  // The edit ends because the user clicks another object: the frame has
  // its text before the tank's page is shown.
  editRow("Text", QStringLiteral("Closed"));
  main->ShowObjectProperties(tank);
  EXPECT_EQ("Closed", frame->TitleText);
  // A refused value is reported once the editor has gone.
  main->ShowObjectProperties(frame);
  editRow("back Color", QStringLiteral("xyz"));
  EXPECT_TRUE(prompter.Records().empty());
  QCoreApplication::processEvents();
  EXPECT_EQ(QStringList{QStringLiteral("Invalid Color string")}, prompter.MessageTexts());
}

} // namespace
