// The viewer reads what the editor writes: every record the viewer builds
// equals the editor's, with the user's names turned into standard values.
#include "Compare.h"
#include "EveryType.h"
#include "editor/ScreenWriter.h"
#include "support/TestEnv.h"
#include "viewer/document/ScreenReader.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <map>

using namespace editor;
using testmodel::Uses;

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

void ExpectFont(const std::unique_ptr<editor::ObjectFont>& w, const std::optional<viewer::ObjectFont>& g,
                int fields, const std::string& where) {
  ASSERT_TRUE(w && g) << where;
  EXPECT_EQ(Q(w->Name), g->Name) << where;
  EXPECT_EQ(w->size, g->size) << where;
  if (fields != testmodel::kF3) {
    EXPECT_EQ(w->color, g->color) << where;
  }
  EXPECT_EQ(w->bold, g->bold) << where;
  if (fields >= testmodel::kF5) {
    EXPECT_EQ(w->italic, g->italic) << where;
  }
  if (fields == testmodel::kF7) {
    EXPECT_EQ(w->underline, g->underline) << where;
    EXPECT_EQ(w->strikeOut, g->strikeOut) << where;
  }
}

void ExpectRect(const std::unique_ptr<editor::ObjectRect>& w, const std::optional<viewer::ObjectRect>& g,
                bool heightOnly, const std::string& where) {
  ASSERT_TRUE(w && g) << where;
  EXPECT_EQ(w->height, g->height) << where;
  if (!heightOnly) {
    EXPECT_EQ(w->width, g->width) << where;
    EXPECT_EQ(w->top, g->top) << where;
    EXPECT_EQ(w->left, g->left) << where;
  }
}

void ExpectSame(const editor::ScreenObject& w, const viewer::ScreenObject& g,
                const StandardValueMap& values, const std::map<const void*, int>& ids) {
  const std::string where = w.Name;
  auto sv = [&](const std::string& user) { return Q(values.GetStandardValue(user)); };
  const int t = w.type;
  ASSERT_EQ(t, g.type) << where;
  EXPECT_EQ(w.id, g.id) << where;
  EXPECT_EQ(Q(w.Name), g.Name) << where;
  EXPECT_EQ(w.width, g.width) << where;
  EXPECT_EQ(w.height, g.height) << where;
  if (t == otScreen) {
    EXPECT_EQ(w.HistoryScreen, g.HistoryScreen);
    EXPECT_EQ(Q(w.background), g.background);
    EXPECT_EQ(Q(w.exten), g.exten);
    EXPECT_EQ(w.PicSize, g.PicSize);
  } else {
    EXPECT_EQ(w.top, g.top) << where;
    EXPECT_EQ(w.left, g.left) << where;
  }
  if (t == otPicture) {
    EXPECT_EQ(Q(w.background), g.ObjectBackground) << where;
    EXPECT_EQ(Q(w.exten), g.exten) << where;
    EXPECT_EQ(w.PicSize, g.PicSize) << where;
  } else if (t != otScreen) {
    EXPECT_EQ(w.color, g.color) << where;
  }
  if (Uses(t, {otValueBox, otTextBox, otAnalogGauge, otLinearGauge, otTank, otDepthGraph, otLithology}) ||
      (t == otLabel && w.lbltype != 0) || (t == otDataTable && w.Tabletype != 0)) {
    EXPECT_EQ(sv(w.standardvalue), g.standardvalue) << where;
  }
  if (Uses(t, {otValueBox, otTextBox, otLabel, otAnalogGauge, otLinearGauge, otTank})) {
    EXPECT_EQ(w.MaxAlarmcolor, g.MaxAlarmcolor) << where;
    EXPECT_EQ(w.MinAlarmcolor, g.MinAlarmcolor) << where;
  }
  if (Uses(t, {otLithologyHeader, otTextBox, otLabel, otAnalogGauge, otLinearGauge, otDataTable}))
    ExpectFont(w.Font, g.font, testmodel::kF7, where + " font");
  if (Uses(t, {otTextBox, otLabel, otAnalogGauge, otLinearGauge})) {
    EXPECT_EQ(Q(w.text), g.text) << where;
  }
  if (Uses(t, {otValueBox, otTextBox, otLabel})) {
    EXPECT_EQ(w.ShowAs, g.ShowAs) << where;
  }
  if (Uses(t, {otValueBox, otTextBox}) || (t == otLabel && w.lbltype == 1)) {
    EXPECT_EQ(w.Precision, g.Precision) << where;
    EXPECT_EQ(w.ApplyPrecision, g.ApplyPrecision) << where;
  }
  if (t == otLabel) {
    EXPECT_EQ(w.lbltype, g.lbltype) << where;
  }
  if (Uses(t, {otTextBox, otDataTable})) {
    EXPECT_EQ(w.borderstyle, g.borderstyle) << where;
  }
  if (Uses(t, {otFrame, otValueBox})) {
    EXPECT_EQ(Q(w.TitleText), g.TitleText) << where;
    EXPECT_EQ(w.TitleColor, g.TitleColor) << where;
    ExpectFont(w.TitleFont, g.TitleFont, testmodel::kF7, where + " title font");
    ExpectRect(w.TitleRect, g.TitleRect, t == otFrame, where + " title");
  }
  if (t == otValueBox) {
    EXPECT_EQ(w.Pramborderstyle, g.Pramborderstyle) << where;
    EXPECT_EQ(Q(w.ValueText), g.ValueText) << where;
    EXPECT_EQ(w.ValueColor, g.ValueColor) << where;
    ExpectFont(w.ValueFont, g.ValueFont, testmodel::kF7, where + " value font");
    ExpectRect(w.ValueRect, g.ValueRect, false, where + " value");
    EXPECT_EQ(w.UnitColor, g.UnitColor) << where;
    ExpectRect(w.UnitRect, g.UnitRect, false, where + " unit");
  }
  if (Uses(t, {otValueBox, otAnalogGauge})) {
    EXPECT_EQ(Q(w.UnitText), g.UnitText) << where;
    EXPECT_EQ(w.UnitAutomatic, g.UnitAutomatic) << where;
    ExpectFont(w.UnitFont, g.UnitFont, testmodel::kF7, where + " unit font");
  }
  if (Uses(t, {otAnalogGauge, otLinearGauge, otTank})) {
    ASSERT_TRUE(g.Gauge) << where;
    EXPECT_EQ(w.Gauge->min, g.Gauge->min) << where;
    EXPECT_EQ(w.Gauge->max, g.Gauge->max) << where;
    EXPECT_EQ(w.Gauge->scaleColor, g.Gauge->scaleColor) << where;
    if (t != otTank) {
      EXPECT_EQ(w.Gauge->majorTicksColor, g.Gauge->majorTicksColor) << where;
      EXPECT_EQ(w.Gauge->minorTicksColor, g.Gauge->minorTicksColor) << where;
      EXPECT_EQ(w.Gauge->GuageLabelColor, g.Gauge->GuageLabelColor) << where;
    }
    if (t != otAnalogGauge) {
      EXPECT_EQ(w.Gauge->orientation, g.Gauge->orientation) << where;
    }
  }
  if (t == otTank) {
    EXPECT_EQ(w.BorderColor, g.BorderColor) << where;
    EXPECT_EQ(w.TankStyle, g.TankStyle) << where;
  }
  if (t == otGraphScroll) {
    EXPECT_EQ(w.HeaderTop, g.HeaderTop) << where;
  }
  if (t == otDataTable) {
    EXPECT_EQ(w.Tabletype, g.Tabletype) << where;
    EXPECT_EQ(w.IgnoreNullValues, g.IgnoreNullValues) << where;
    if (w.Tabletype == 0) {
      EXPECT_EQ(w.TimeInterval, g.TimeInterval) << where;
    } else {
      EXPECT_EQ(w.DepthInterval, g.DepthInterval) << where;
    }
  }
  if (t == otCommentBox) {
    ExpectFont(w.Font, g.font, testmodel::kF5, where + " time font");
    ExpectFont(w.CurveTextfont, g.CurveTextfont, testmodel::kF5, where + " message font");
    EXPECT_EQ(w.Gridcolor, g.Gridcolor) << where;
    EXPECT_EQ(w.Msg1Color, g.Msg1Color) << where;
    EXPECT_EQ(w.Msg2Color, g.Msg2Color) << where;
    EXPECT_EQ(w.TimeColWidth, g.TimeColWidth) << where;
  }
  if (Uses(t, {otTimeGraph, otDepthGraph, otLithology})) {
    EXPECT_EQ(w.scale, g.scale) << where;
  }
  if (Uses(t, {otTimeGraph, otDepthGraph})) {
    EXPECT_EQ(w.base, g.base) << where;
    EXPECT_EQ(w.logarithmic, g.logarithmic) << where;
    EXPECT_EQ(w.verticalLines, g.verticalLines) << where;
    EXPECT_EQ(w.Gridcolor, g.Gridcolor) << where;
    EXPECT_EQ(w.headerColor, g.headerColor) << where;
    EXPECT_EQ(w.lineThickness, g.lineThickness) << where;
    EXPECT_EQ(w.hideGridValue, g.hideGridValue) << where;
    EXPECT_EQ(w.CurveSpace, g.CurveSpace) << where;
    EXPECT_EQ(w.showComments, g.showComments) << where;
    EXPECT_EQ(w.MinorGridcolor, g.MinorGridcolor) << where;
    EXPECT_EQ(w.MinorGridLines, g.MinorGridLines) << where;
    EXPECT_EQ(w.HMinorGridLines, g.HMinorGridLines) << where;
    EXPECT_EQ(w.MinorGridstyle, g.MinorGridstyle) << where;
    EXPECT_EQ(w.HintBackColor, g.HintBackColor) << where;
    EXPECT_EQ(w.HintBorderBackColor, g.HintBorderBackColor) << where;
    EXPECT_EQ(w.HintStyle, g.HintStyle) << where;
    ExpectFont(w.Basefont, g.Basefont, testmodel::kF4, where + " Basefont");
    ExpectFont(w.Commentfont, g.Commentfont, testmodel::kF4, where + " Commentfont");
    ExpectFont(w.secBasetfont, g.secBasetfont, testmodel::kF3, where + " secBasetfont");
    ExpectFont(w.CurveTextfont, g.CurveTextfont, testmodel::kF3, where + " CurveTextfont");
    ExpectFont(w.Headerfont, g.Headerfont, testmodel::kF3, where + " Headerfont");
  }
  if (t == otLithology) {
    EXPECT_EQ(w.lithologyType, g.lithologyType) << where;
    EXPECT_EQ(w.hintBackcolor, g.hintBackcolor) << where;
    ExpectFont(w.Hintfont, g.Hintfont, testmodel::kF4, where + " Hintfont");
  }
  if (Uses(t, {otTimeGraph, otDepthGraph, otDataTable})) {
    ASSERT_EQ(w.Curves.size(), g.Curves.size()) << where;
    for (size_t i = 0; i < w.Curves.size(); ++i) {
      const editor::ScreenCurve& a = *w.Curves[i];
      const viewer::CurveObj& b = g.Curves[i];
      const std::string cw = where + " curve " + std::to_string(i);
      EXPECT_EQ(a.id, b.id) << cw;
      EXPECT_EQ(sv(a.standardvalue), b.standardvalue) << cw;
      EXPECT_EQ(Q(a.CurveTitle), b.CurveTitle) << cw;
      EXPECT_EQ(a.ApplyPrecision, b.ApplyPrecision) << cw;
      EXPECT_EQ(a.Precision, b.Precision) << cw;
      if (t == otDataTable)
        continue;
      EXPECT_EQ(sv(a.Depthstandardvalue), b.Depthstandardvalue) << cw;
      EXPECT_EQ(a.min, b.min) << cw;
      EXPECT_EQ(a.max, b.max) << cw;
      EXPECT_EQ(a.Color, b.Color) << cw;
      EXPECT_EQ(a.LineThickness, b.LineThickness) << cw;
      EXPECT_EQ(a.Curve_Style, b.Curve_Style) << cw;
      EXPECT_EQ(a.Hashering_Style, b.Hashering_Style) << cw;
      EXPECT_EQ(a.Hashering_Color, b.Hashering_Color) << cw;
      EXPECT_EQ(a.HideCurve, b.HideCurve) << cw;
      EXPECT_EQ(Q(a.Unit), b.Unit) << cw;
      EXPECT_EQ(a.AutomaticUnit, b.AutomaticUnit) << cw;
      EXPECT_EQ(a.IsHistogram, b.IsHistogram) << cw;
      EXPECT_EQ(a.IsReversed, b.IsReversed) << cw;
      EXPECT_EQ(a.HideValues, b.HideValues) << cw;
      EXPECT_EQ(a.HideQuarterValues, b.HideQuarterValues) << cw;
      EXPECT_EQ(a.CurveType, b.CurveType) << cw;
      EXPECT_EQ(a.XHistogramInterval, b.XHistogramInterval) << cw;
      EXPECT_EQ(a.YHistogramInterval, b.YHistogramInterval) << cw;
      EXPECT_EQ(a.TextDistance, b.TextDistance) << cw;
    }
  }
  // The same tree: children by id, in order.
  std::vector<int> wc, gc;
  for (const auto* c : w.Children)
    wc.push_back(c->id);
  for (const auto* c : g.Children)
    gc.push_back(c->id);
  EXPECT_EQ(wc, gc) << where;
  (void)ids;
}

class CrossProgramTest : public MorwickTest {};

} // namespace

TEST_F(CrossProgramTest, ViewerReadsWhatTheEditorWrites) {
  EditorModel model;
  testmodel::Build(model);
  const ScreenXmlResult xml = ScreenXML(*model.Screen(), model.StandardValues);
  ASSERT_TRUE(xml.ok);
  viewer::ScreenObjectList list;
  try {
    HelperAppManager::ReadScreenXmlBytes(QByteArray::fromStdString(xml.text), list);
  } catch (const HelperAppManager::ScreenReadError& e) {
    FAIL() << e.what() << " (" << e.errorClass() << ")";
  }
  ASSERT_EQ(model.ScreenObjects.size(), list.size());
  for (size_t i = 0; i < list.size(); ++i)
    ExpectSame(*model.ScreenObjects[i], *list[i], model.StandardValues, {});
}
