#pragma once
// Field-for-field comparison of two record trees, over the fields each
// object type uses and the screen file carries.
#include "editor/EditorModel.h"
#include "EveryType.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <string>

namespace testmodel {

using namespace editor;

inline bool Uses(int type, std::initializer_list<int> types) {
  for (int t : types)
    if (t == type)
      return true;
  return false;
}

// A user's name after writing and reading: names the tables do not hold
// come back empty.
inline std::string Mapped(const std::string& userValue) {
  static const StandardValueMap values = Vocabulary();
  return values.GetUserValue(values.GetStandardValue(userValue));
}

enum FontFields { kF3 = 3, kF4 = 4, kF5 = 5 /* F7 less underline, strikeOut */, kF7 = 7 };

inline void ExpectFont(const std::unique_ptr<ObjectFont>& want, const std::unique_ptr<ObjectFont>& got,
                       int fields, const std::string& where) {
  ASSERT_TRUE(got) << where;
  const ObjectFont w = want ? *want : ObjectFont{};
  EXPECT_EQ(w.Name, got->Name) << where;
  EXPECT_EQ(w.size, got->size) << where;
  EXPECT_EQ(fields == kF3 ? 0 : w.color, got->color) << where;
  EXPECT_EQ(w.bold, got->bold) << where;
  EXPECT_EQ(fields >= kF5 ? w.italic : false, got->italic) << where;
  EXPECT_EQ(fields == kF7 ? w.underline : false, got->underline) << where;
  EXPECT_EQ(fields == kF7 ? w.strikeOut : false, got->strikeOut) << where;
}

inline void ExpectRect(const std::unique_ptr<ObjectRect>& want, const std::unique_ptr<ObjectRect>& got,
                       bool heightOnly, const std::string& where) {
  ASSERT_TRUE(got) << where;
  const ObjectRect w = want ? *want : ObjectRect{};
  EXPECT_EQ(w.height, got->height) << where;
  EXPECT_EQ(heightOnly ? 0 : w.width, got->width) << where;
  EXPECT_EQ(heightOnly ? 0 : w.top, got->top) << where;
  EXPECT_EQ(heightOnly ? 0 : w.left, got->left) << where;
}

inline void ExpectCurve(const ScreenCurve& w, const ScreenCurve& g, bool tableColumn,
                        const std::string& where) {
  EXPECT_EQ(w.id, g.id) << where;
  EXPECT_EQ(Mapped(w.standardvalue), g.standardvalue) << where;
  EXPECT_EQ(w.CurveTitle, g.CurveTitle) << where;
  EXPECT_EQ(w.ApplyPrecision, g.ApplyPrecision) << where;
  EXPECT_EQ(w.Precision, g.Precision) << where;
  if (tableColumn)
    return;
  ScreenCurve expected = w;  // everything else a graph's curve carries
  expected.standardvalue = Mapped(w.standardvalue);
  expected.Depthstandardvalue = Mapped(w.Depthstandardvalue);
  EXPECT_TRUE(expected == g) << where << ": curve fields differ";
}

// want: the model written; got: what was read back.
inline void ExpectSameTree(const ScreenObject& w, const ScreenObject& g, const std::string& path = "") {
  const std::string where = path + "/" + w.Name;
  const int t = w.type;
  ASSERT_EQ(w.type, g.type) << where;
  EXPECT_EQ(w.id, g.id) << where;
  EXPECT_EQ(w.Name, g.Name) << where;
  EXPECT_EQ(w.height, g.height) << where;
  EXPECT_EQ(w.width, g.width) << where;
  if (t == otScreen) {
    EXPECT_EQ(w.HistoryScreen, g.HistoryScreen) << where;
  } else {
    EXPECT_EQ(w.top, g.top) << where;
    EXPECT_EQ(w.left, g.left) << where;
  }
  if (Uses(t, {otPicture, otScreen})) {
    EXPECT_EQ(w.exten, g.exten) << where;
    EXPECT_EQ(w.background, g.background) << where;
    EXPECT_EQ(w.PicSize, g.PicSize) << where;
  } else {
    EXPECT_EQ(w.color, g.color) << where;
  }
  if (t == otDataTable) {
    EXPECT_EQ(w.Tabletype, g.Tabletype) << where;
    EXPECT_EQ(w.IgnoreNullValues, g.IgnoreNullValues) << where;
    EXPECT_EQ(w.borderstyle, g.borderstyle) << where;
    if (w.Tabletype == 0) {
      EXPECT_EQ(w.TimeInterval, g.TimeInterval) << where;
    } else {
      EXPECT_EQ(w.DepthInterval, g.DepthInterval) << where;
      EXPECT_EQ(Mapped(w.standardvalue), g.standardvalue) << where;
    }
  }
  if (Uses(t, {otLithologyHeader, otTextBox, otLabel, otAnalogGauge, otLinearGauge, otDataTable}))
    ExpectFont(w.Font, g.Font, kF7, where + " Font");
  if (t == otCommentBox) {
    ExpectFont(w.Font, g.Font, kF5, where + " Timefont");
    ExpectFont(w.CurveTextfont, g.CurveTextfont, kF5, where + " Messagefont");
    EXPECT_EQ(w.Gridcolor, g.Gridcolor) << where;
    EXPECT_EQ(w.Msg1Color, g.Msg1Color) << where;
    EXPECT_EQ(w.Msg2Color, g.Msg2Color) << where;
    EXPECT_EQ(w.TimeColWidth, g.TimeColWidth) << where;
  }
  if (t == otLabel) {
    EXPECT_EQ(w.lbltype, g.lbltype) << where;
  }
  if (Uses(t, {otTextBox, otLabel, otAnalogGauge, otLinearGauge})) {
    EXPECT_EQ(w.text, g.text) << where;
  }
  if (t == otTextBox) {
    EXPECT_EQ(w.borderstyle, g.borderstyle) << where;
  }
  if (t == otValueBox) {
    EXPECT_EQ(w.Pramborderstyle, g.Pramborderstyle) << where;
  }
  if (Uses(t, {otValueBox, otTextBox, otLabel})) {
    EXPECT_EQ(w.ShowAs, g.ShowAs) << where;
  }
  if (Uses(t, {otValueBox, otTextBox}) || (t == otLabel && w.lbltype == 1)) {
    EXPECT_EQ(w.Precision, g.Precision) << where;
    EXPECT_EQ(w.ApplyPrecision, g.ApplyPrecision) << where;
  }
  if (Uses(t, {otValueBox, otTextBox, otAnalogGauge, otLinearGauge, otTank, otDepthGraph,
               otLithology}) ||
      (t == otLabel && w.lbltype != 0)) {
    EXPECT_EQ(Mapped(w.standardvalue), g.standardvalue) << where;
  }
  if (Uses(t, {otValueBox, otTextBox, otLabel, otAnalogGauge, otLinearGauge, otTank})) {
    EXPECT_EQ(w.MaxAlarmcolor, g.MaxAlarmcolor) << where;
    EXPECT_EQ(w.MinAlarmcolor, g.MinAlarmcolor) << where;
  }
  if (Uses(t, {otFrame, otValueBox})) {
    EXPECT_EQ(w.TitleText, g.TitleText) << where;
    EXPECT_EQ(w.TitleColor, g.TitleColor) << where;
    ExpectFont(w.TitleFont, g.TitleFont, kF7, where + " TitleFont");
    ExpectRect(w.TitleRect, g.TitleRect, t == otFrame, where + " TitleRect");
  }
  if (t == otValueBox) {
    EXPECT_EQ(w.ValueText, g.ValueText) << where;
    EXPECT_EQ(w.ValueColor, g.ValueColor) << where;
    ExpectFont(w.ValueFont, g.ValueFont, kF7, where + " ValueFont");
    ExpectRect(w.ValueRect, g.ValueRect, false, where + " ValueRect");
    EXPECT_EQ(w.UnitColor, g.UnitColor) << where;
    ExpectRect(w.UnitRect, g.UnitRect, false, where + " UnitRect");
  }
  if (Uses(t, {otValueBox, otAnalogGauge})) {
    EXPECT_EQ(w.UnitText, g.UnitText) << where;
    EXPECT_EQ(w.UnitAutomatic, g.UnitAutomatic) << where;
    ExpectFont(w.UnitFont, g.UnitFont, kF7, where + " UnitFont");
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
    ExpectFont(w.Basefont, g.Basefont, kF4, where + " Basefont");
    ExpectFont(w.Commentfont, g.Commentfont, kF4, where + " Commentfont");
    ExpectFont(w.secBasetfont, g.secBasetfont, kF3, where + " secBasetfont");
    ExpectFont(w.CurveTextfont, g.CurveTextfont, kF3, where + " CurveTextfont");
    ExpectFont(w.Headerfont, g.Headerfont, kF3, where + " Headerfont");
  }
  if (t == otLithology) {
    EXPECT_EQ(w.lithologyType, g.lithologyType) << where;
    EXPECT_EQ(w.hintBackcolor, g.hintBackcolor) << where;
    ExpectFont(w.Hintfont, g.Hintfont, kF4, where + " Hintfont");
  }
  if (Uses(t, {otTimeGraph, otDepthGraph, otDataTable})) {
    ASSERT_EQ(w.Curves.size(), g.Curves.size()) << where;
    for (size_t i = 0; i < w.Curves.size(); ++i)
      ExpectCurve(*w.Curves[i], *g.Curves[i], t == otDataTable, where + " curve " + std::to_string(i));
  }
  ASSERT_EQ(w.Children.size(), g.Children.size()) << where;
  for (size_t i = 0; i < w.Children.size(); ++i)
    ExpectSameTree(*w.Children[i], *g.Children[i], where);
}

} // namespace testmodel
