#pragma once
// The fields of an editor record that the screen file carries, each with
// the object types that carry it: one table, walked by every comparison of
// an editor record with what was read back (the editor's own reader, the
// viewer's). A check object says how two values of a kind compare:
//   Same(name, want, got), Standard(name, userName, got),
//   Font(name, want, got, fields), Rect(name, want, got, heightOnly),
//   Present(name, got) (the record holds the part at all),
//   Count(name, want, got) (false ends the walk of that list);
// its member `where` names the record (and curve) being compared.
// A record type whose fields are named otherwise than the editor's
// provides MainFont, PictureBackground and CurveAt beside it.
#include "editor/EditorModel.h"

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

// How many of a font's fields the file carries for it.
enum FontFields { kF3 = 3, kF4 = 4, kF5 = 5 /* F7 less underline, strikeOut */, kF7 = 7 };

inline const std::unique_ptr<ObjectFont>& MainFont(const editor::ScreenObject& o) { return o.Font; }
inline const std::string& PictureBackground(const editor::ScreenObject& o) { return o.background; }
inline const ScreenCurve& CurveAt(const editor::ScreenObject& o, size_t i) { return *o.Curves[i]; }

#define RECORD_FIELD(field) c.Same(#field, w.field, g.field)

template <class GotCurve, class Check>
void WalkCurveFields(const ScreenCurve& w, const GotCurve& g, bool tableColumn, Check& c) {
  RECORD_FIELD(id);
  c.Standard("standardvalue", w.standardvalue, g.standardvalue);
  RECORD_FIELD(CurveTitle);
  RECORD_FIELD(ApplyPrecision);
  RECORD_FIELD(Precision);
  if (tableColumn)
    return;
  c.Standard("Depthstandardvalue", w.Depthstandardvalue, g.Depthstandardvalue);
  RECORD_FIELD(min);
  RECORD_FIELD(max);
  RECORD_FIELD(Color);
  RECORD_FIELD(LineThickness);
  RECORD_FIELD(Curve_Style);
  RECORD_FIELD(Hashering_Style);
  RECORD_FIELD(Hashering_Color);
  RECORD_FIELD(HideCurve);
  RECORD_FIELD(Unit);
  RECORD_FIELD(AutomaticUnit);
  RECORD_FIELD(IsHistogram);
  RECORD_FIELD(IsReversed);
  RECORD_FIELD(HideValues);
  RECORD_FIELD(HideQuarterValues);
  RECORD_FIELD(CurveType);
  RECORD_FIELD(XHistogramInterval);
  RECORD_FIELD(YHistogramInterval);
  RECORD_FIELD(TextDistance);
}

// The record's own fields and its curves; not its children.
template <class Got, class Check>
void WalkRecordFields(const editor::ScreenObject& w, const Got& g, Check& c) {
  const int t = w.type;
  RECORD_FIELD(id);
  RECORD_FIELD(Name);
  RECORD_FIELD(height);
  RECORD_FIELD(width);
  if (t == otScreen) {
    RECORD_FIELD(HistoryScreen);
    RECORD_FIELD(background);
    RECORD_FIELD(exten);
    RECORD_FIELD(PicSize);
  } else {
    RECORD_FIELD(top);
    RECORD_FIELD(left);
  }
  if (t == otPicture) {
    c.Same("background", w.background, PictureBackground(g));
    RECORD_FIELD(exten);
    RECORD_FIELD(PicSize);
  } else if (t != otScreen) {
    RECORD_FIELD(color);
  }
  if (t == otDataTable) {
    RECORD_FIELD(Tabletype);
    RECORD_FIELD(IgnoreNullValues);
    if (w.Tabletype == 0)
      RECORD_FIELD(TimeInterval);
    else
      RECORD_FIELD(DepthInterval);
  }
  if (Uses(t, {otValueBox, otTextBox, otAnalogGauge, otLinearGauge, otTank, otDepthGraph,
               otLithology}) ||
      (t == otLabel && w.lbltype != 0) || (t == otDataTable && w.Tabletype != 0))
    c.Standard("standardvalue", w.standardvalue, g.standardvalue);
  if (Uses(t, {otValueBox, otTextBox, otLabel, otAnalogGauge, otLinearGauge, otTank})) {
    RECORD_FIELD(MaxAlarmcolor);
    RECORD_FIELD(MinAlarmcolor);
  }
  if (Uses(t, {otLithologyHeader, otTextBox, otLabel, otAnalogGauge, otLinearGauge, otDataTable}))
    c.Font("Font", w.Font, MainFont(g), kF7);
  if (Uses(t, {otTextBox, otLabel, otAnalogGauge, otLinearGauge}))
    RECORD_FIELD(text);
  if (Uses(t, {otValueBox, otTextBox, otLabel}))
    RECORD_FIELD(ShowAs);
  if (Uses(t, {otValueBox, otTextBox}) || (t == otLabel && w.lbltype == 1)) {
    RECORD_FIELD(Precision);
    RECORD_FIELD(ApplyPrecision);
  }
  if (t == otLabel)
    RECORD_FIELD(lbltype);
  if (Uses(t, {otTextBox, otDataTable}))
    RECORD_FIELD(borderstyle);
  if (Uses(t, {otFrame, otValueBox})) {
    RECORD_FIELD(TitleText);
    RECORD_FIELD(TitleColor);
    c.Font("TitleFont", w.TitleFont, g.TitleFont, kF7);
    c.Rect("TitleRect", w.TitleRect, g.TitleRect, t == otFrame);
  }
  if (t == otValueBox) {
    RECORD_FIELD(Pramborderstyle);
    RECORD_FIELD(ValueText);
    RECORD_FIELD(ValueColor);
    c.Font("ValueFont", w.ValueFont, g.ValueFont, kF7);
    c.Rect("ValueRect", w.ValueRect, g.ValueRect, false);
    RECORD_FIELD(UnitColor);
    c.Rect("UnitRect", w.UnitRect, g.UnitRect, false);
  }
  if (Uses(t, {otValueBox, otAnalogGauge})) {
    RECORD_FIELD(UnitText);
    RECORD_FIELD(UnitAutomatic);
    c.Font("UnitFont", w.UnitFont, g.UnitFont, kF7);
  }
  if (Uses(t, {otAnalogGauge, otLinearGauge, otTank}) && c.Present("Gauge", g.Gauge)) {
    RECORD_FIELD(Gauge->min);
    RECORD_FIELD(Gauge->max);
    RECORD_FIELD(Gauge->scaleColor);
    if (t != otTank) {
      RECORD_FIELD(Gauge->majorTicksColor);
      RECORD_FIELD(Gauge->minorTicksColor);
      RECORD_FIELD(Gauge->GuageLabelColor);
    }
    if (t != otAnalogGauge)
      RECORD_FIELD(Gauge->orientation);
  }
  if (t == otTank) {
    RECORD_FIELD(BorderColor);
    RECORD_FIELD(TankStyle);
  }
  if (t == otGraphScroll)
    RECORD_FIELD(HeaderTop);
  if (t == otCommentBox) {
    c.Font("Timefont", w.Font, MainFont(g), kF5);
    c.Font("Messagefont", w.CurveTextfont, g.CurveTextfont, kF5);
    RECORD_FIELD(Gridcolor);
    RECORD_FIELD(Msg1Color);
    RECORD_FIELD(Msg2Color);
    RECORD_FIELD(TimeColWidth);
  }
  if (Uses(t, {otTimeGraph, otDepthGraph, otLithology}))
    RECORD_FIELD(scale);
  if (Uses(t, {otTimeGraph, otDepthGraph})) {
    RECORD_FIELD(base);
    RECORD_FIELD(logarithmic);
    RECORD_FIELD(verticalLines);
    RECORD_FIELD(Gridcolor);
    RECORD_FIELD(headerColor);
    RECORD_FIELD(lineThickness);
    RECORD_FIELD(hideGridValue);
    RECORD_FIELD(CurveSpace);
    RECORD_FIELD(showComments);
    RECORD_FIELD(MinorGridcolor);
    RECORD_FIELD(MinorGridLines);
    RECORD_FIELD(HMinorGridLines);
    RECORD_FIELD(MinorGridstyle);
    RECORD_FIELD(HintBackColor);
    RECORD_FIELD(HintBorderBackColor);
    RECORD_FIELD(HintStyle);
    c.Font("Basefont", w.Basefont, g.Basefont, kF4);
    c.Font("Commentfont", w.Commentfont, g.Commentfont, kF4);
    c.Font("secBasetfont", w.secBasetfont, g.secBasetfont, kF3);
    c.Font("CurveTextfont", w.CurveTextfont, g.CurveTextfont, kF3);
    c.Font("Headerfont", w.Headerfont, g.Headerfont, kF3);
  }
  if (t == otLithology) {
    RECORD_FIELD(lithologyType);
    RECORD_FIELD(hintBackcolor);
    c.Font("Hintfont", w.Hintfont, g.Hintfont, kF4);
  }
  if (Uses(t, {otTimeGraph, otDepthGraph, otDataTable}) &&
      c.Count("Curves", w.Curves.size(), g.Curves.size())) {
    const std::string record = c.where;
    for (size_t i = 0; i < w.Curves.size(); ++i) {
      c.where = record + " curve " + std::to_string(i);
      WalkCurveFields(*w.Curves[i], CurveAt(g, i), t == otDataTable, c);
    }
    c.where = record;
  }
}

#undef RECORD_FIELD

} // namespace testmodel
