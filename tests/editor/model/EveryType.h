/*
 * Builds in memory a complete screen model that tests can write out, read back and compare. Build
 * stores the name tables first, then the root screen, then hangs the other objects below it
 * through Add, which makes the model the owner and the parent's child list a plain link. The
 * remaining helpers fill in fonts, rectangles, curves and groups of fields that several object
 * types share. Values vary between neighbouring fields and objects, so a swapped or dropped field
 * tends to show up in the comparison.
 */
#pragma once
// A screen model with one object of every type, every written field set to
// a value that differs from the reader's presets.
#include "editor/EditorModel.h"

#include <memory>

namespace testmodel {

using namespace editor;

// Each pair is the standard name followed by the user's name, and objects in the model store the
// second. Mapped in Compare.h builds its expectations from these same tables: "Hole Depth" goes to
// DEPHEMEAS and back to "Hole Depth". Removing an entry therefore changes what is expected for
// every object that uses that name.
inline StandardValueMap Vocabulary() {
  return StandardValueMap(
      {{"HKLA", "Hook Load"}, {"WOBA", "Weight on Bit"}, {"DEPHEMEAS", "Hole Depth"},
       {"DEPBTMEAS", "Bit Depth"}, {"GASA", "Total Gas"}, {"ROPA", "Rate of Penetration"},
       {"TVA", "Pit Volume Total"}, {"ACTIVITYCODE", "Activity"}, {"DATETIME", "Date Time"}},
      {{"ROPD", "ROP by Depth"}, {"GASD", "Total Gas by Depth"}, {"DXC", "Corrected d-Exponent"}});
}

// The four flags are bold, italic, underline and strikeOut, in that order. The caller owns the
// result.
inline std::unique_ptr<ObjectFont> Font(const char* name, int size, int color, bool b, bool i,
                                        bool u, bool s) {
  auto f = std::make_unique<ObjectFont>();
  f->Name = name;
  f->size = size;
  f->color = color;
  f->bold = b;
  f->italic = i;
  f->underline = u;
  f->strikeOut = s;
  return f;
}
// Height comes before width, as in Add, so Rect(2, 3, 20, 150) is 20 high and 150 wide.
inline std::unique_ptr<ObjectRect> Rect(int top, int left, int height, int width) {
  auto r = std::make_unique<ObjectRect>();
  r->top = top;
  r->left = left;
  r->height = height;
  r->width = width;
  return r;
}

// Creates a record, gives it to the model and links it under its parent. Children keep the order
// of the Add calls, and ExpectSameTree pairs them by index, so reordering calls for one parent
// reorders its children. With a null parent the record is only held by the model.
inline ScreenObject* Add(EditorModel& m, ScreenObject* parent, int type, int id, const char* name,
                         int top, int left, int height, int width) {
  auto rec = std::make_unique<ScreenObject>();
  rec->type = type;
  rec->id = id;
  rec->Name = name;
  rec->top = top;
  rec->left = left;
  rec->height = height;
  rec->width = width;
  // Fields no element of these types carries stay at the reader's presets.
  rec->MaxAlarmcolor = 255;
  rec->MinAlarmcolor = 65535;
  rec->TankStyle = 1;
  // Taken before the move, which leaves rec empty. The pointer stays valid while the model grows,
  // because only the unique_ptr moves and not the record.
  ScreenObject* p = rec.get();
  m.ScreenObjects.push_back(std::move(rec));
  if (parent)
    parent->Children.push_back(p);
  return p;
}

// The number n makes curves differ from one another. For n = 1 the colour is 0x100, the thickness
// 3, and the curve is shown and reversed; for n = 2 they are 0x101 and 4, and the curve is hidden
// and not reversed.
inline std::unique_ptr<ScreenCurve> Curve(int id, const char* sv, const char* dsv, float min,
                                          float max, int n) {
  auto c = std::make_unique<ScreenCurve>();
  c->id = id;
  c->standardvalue = sv;
  c->Depthstandardvalue = dsv;
  c->min = min;
  c->max = max;
  c->Color = 0x0000FF + n;
  c->LineThickness = 2 + n;
  // The angle brackets and ampersand need escaping in a markup format.
  c->CurveTitle = "Curve <" + std::to_string(n) + "> & co";
  c->HideCurve = n % 2 == 0;
  c->Unit = "kN";
  c->AutomaticUnit = true;
  c->Precision = 3;
  c->ApplyPrecision = true;
  c->XHistogramInterval = 5 + n;
  c->YHistogramInterval = 7 + n;
  c->IsHistogram = true;
  c->IsReversed = n % 2 == 1;
  c->HideValues = true;
  c->HideQuarterValues = true;
  c->TextDistance = 40 + n;
  c->Curve_Style = 1;
  c->Hashering_Style = 4;
  c->Hashering_Color = 0x00FF00;
  c->CurveType = 1;
  return c;
}

// Fills what time and depth graphs have in common. The type must already be set, as Add does,
// because the base letter is chosen from it.
inline void GraphFields(ScreenObject* g, float scale) {
  g->scale = scale;
  g->HintStyle = 1;
  g->HintBackColor = 0xAAAAAA;
  g->HintBorderBackColor = 0x111111;
  g->logarithmic = true;
  g->verticalLines = 5;
  g->MinorGridLines = 4;
  g->HMinorGridLines = 3;
  g->MinorGridcolor = 0xC0C0C0;
  g->MinorGridstyle = 2;
  g->hideGridValue = true;
  g->showComments = true;
  g->lineThickness = 2;
  g->CurveSpace = 12;
  g->color = 0xFFFFFF;
  g->Gridcolor = 0x808080;
  g->headerColor = -16777201;
  g->base = g->type == otTimeGraph ? 'T' : 'D';
  // Italic, underline and strikeOut stay false in all five fonts, so ExpectFont expects the same
  // flags whichever field set applies.
  g->Basefont = Font("Arial", 8, 0x000080, true, false, false, false);
  g->Commentfont = Font("Tahoma", 7, 0x008000, false, false, false, false);
  g->secBasetfont = Font("Verdana", 6, 0, true, false, false, false);
  g->CurveTextfont = Font("Courier New", 9, 0, false, false, false, false);
  g->Headerfont = Font("Arial Narrow", 10, 0, true, false, false, false);
}

// Call this after Add, since it replaces the alarm colours set there, for example 255 by 254 for
// the maximum. The font has all four flags on, so losing any one of them is visible where the
// field set includes it.
inline void FullFontsAndAlarm(ScreenObject* r) {
  r->Font = Font("Tahoma", 9, -16777208, true, true, true, true);
  r->MaxAlarmcolor = 0x0000FE;
  r->MinAlarmcolor = 0x00FEFE;
  r->color = -16777201;
}

// Every object type once (labels of all three kinds), frames nested.
inline void Build(EditorModel& m) {
  // Must be the same tables Mapped uses, or the expected names would not match those read back.
  m.StandardValues = Vocabulary();
  auto screen = std::make_unique<ScreenObject>();
  screen->type = otScreen;
  screen->Name = "Every <type> & \"all\"";
  screen->width = 1600;
  screen->height = 1200;
  screen->HistoryScreen = true;
  screen->exten = ".png";
  screen->background = "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGP4z8AAAAMBAQDJ/pLvAAAAAElFTkSuQmCC";
  screen->PicSize = 69;
  ScreenObject* s = screen.get();
  m.ScreenObjects.push_back(std::move(screen));

  ScreenObject* frame = Add(m, s, otFrame, 1, "Frame <1>", 10, 20, 400, 600);
  frame->color = -16777201;
  // Holds all five characters that XML reserves: & < > " and '.
  frame->TitleText = "A & B < C > D \" E ' F";
  frame->TitleColor = 128;
  // Only the height is non-zero, so ExpectRect expects the same numbers with or without
  // heightOnly.
  frame->TitleRect = Rect(0, 0, 24, 0);
  frame->TitleFont = Font("Times New Roman", 12, 255, true, true, true, true);

  ScreenObject* vb = Add(m, frame, otValueBox, 2, "Hook load box", 40, 10, 60, 160);
  vb->standardvalue = "Hook Load";
  vb->color = 16777215;
  vb->MaxAlarmcolor = 254;
  vb->MinAlarmcolor = 65534;
  vb->Pramborderstyle = 1;
  vb->Precision = 2;
  vb->ApplyPrecision = true;
  vb->ShowAs = 1;
  vb->TitleText = "Hook & Load";
  vb->TitleColor = 1;
  vb->TitleRect = Rect(2, 3, 20, 150);
  vb->TitleFont = Font("Arial", 10, 0, true, false, true, false);
  vb->ValueText = "0.00";
  vb->ValueColor = 16711680;
  vb->ValueRect = Rect(24, 3, 30, 100);
  vb->ValueFont = Font("Courier New", 14, 255, true, false, false, true);
  vb->UnitText = "kN";
  vb->UnitColor = 8421504;
  vb->UnitRect = Rect(28, 106, 20, 40);
  vb->UnitAutomatic = true;
  vb->UnitFont = Font("Arial", 8, 0, false, true, false, false);

  ScreenObject* inner = Add(m, frame, otFrame, 3, "Inner frame", 120, 10, 150, 200);
  inner->color = -16777211;
  // A reader that trims or drops whitespace-only text would lose this title.
  inner->TitleText = "   ";  // only blanks
  inner->TitleRect = Rect(0, 0, 18, 0);
  inner->TitleFont = Font("Arial", 8, 0, false, false, false, false);
  ScreenObject* l0 = Add(m, inner, otLabel, 4, "Inner label", 30, 10, 20, 80);
  FullFontsAndAlarm(l0);
  l0->lbltype = 0;
  l0->ShowAs = 2;
  l0->text = "Text & \"quotes\" 'here'";

  ScreenObject* pic = Add(m, s, otPicture, 5, "Logo", 0, 1500, 32, 32);
  pic->exten = ".png";
  pic->background = "iVBORw0KGgo=";
  pic->PicSize = 8;

  ScreenObject* lh = Add(m, s, otLithologyHeader, 6, "Legend", 500, 20, 200, 120);
  lh->color = 0xF0F0F0;
  lh->Font = Font("Arial", 7, 0x202020, false, true, false, true);

  ScreenObject* tb = Add(m, s, otTextBox, 7, "Depth text", 500, 200, 24, 120);
  FullFontsAndAlarm(tb);
  tb->standardvalue = "Hole Depth";
  tb->borderstyle = 1;
  tb->ShowAs = 0;
  tb->Precision = 1;
  tb->ApplyPrecision = true;
  tb->text = "1234.5";

  ScreenObject* l1 = Add(m, s, otLabel, 8, "Value label", 530, 200, 20, 100);
  FullFontsAndAlarm(l1);
  l1->lbltype = 1;
  l1->standardvalue = "Bit Depth";
  l1->Precision = 4;
  l1->ApplyPrecision = true;
  l1->ShowAs = 1;
  l1->text = "value";
  ScreenObject* l2 = Add(m, s, otLabel, 9, "Unit label", 560, 200, 20, 100);
  FullFontsAndAlarm(l2);
  l2->lbltype = 2;
  l2->standardvalue = "Weight on Bit";
  l2->text = "kN";

  ScreenObject* ag = Add(m, s, otAnalogGauge, 10, "Hook gauge", 600, 20, 150, 150);
  FullFontsAndAlarm(ag);
  ag->standardvalue = "Hook Load";
  ag->text = "Hook";
  ag->Gauge = std::make_unique<GaugeScale>();
  ag->Gauge->min = -12.5f;
  // 0.1 has no exact binary form, and Same compares for equality, so the written text needs enough
  // digits to give back the same float.
  ag->Gauge->max = 0.1f;
  ag->Gauge->scaleColor = 1;
  ag->Gauge->majorTicksColor = 2;
  ag->Gauge->minorTicksColor = 3;
  ag->Gauge->GuageLabelColor = 4;
  ag->UnitText = "kN";
  ag->UnitAutomatic = true;
  ag->UnitFont = Font("Arial", 6, 5, true, true, true, true);

  ScreenObject* lg = Add(m, s, otLinearGauge, 11, "WOB gauge", 600, 200, 150, 40);
  FullFontsAndAlarm(lg);
  lg->standardvalue = "Weight on Bit";
  lg->text = "WOB";
  lg->Gauge = std::make_unique<GaugeScale>();
  // The two limits lie far apart in magnitude, and 3e20 is beyond the 64-bit integer range, so
  // number formatting has to cope with very small and very large values.
  lg->Gauge->min = 1e-5f;
  lg->Gauge->max = 3e20f;
  lg->Gauge->scaleColor = 6;
  lg->Gauge->majorTicksColor = 7;
  lg->Gauge->minorTicksColor = 8;
  lg->Gauge->GuageLabelColor = 9;
  lg->Gauge->orientation = 1;

  ScreenObject* tank = Add(m, s, otTank, 12, "Pit tank", 600, 300, 150, 80);
  tank->standardvalue = "Pit Volume Total";
  tank->color = 0xFFFF00;
  tank->BorderColor = 0x00FF00;
  // Replaces the 1 that Add gives every record.
  tank->TankStyle = 0;
  tank->MaxAlarmcolor = 3;
  tank->MinAlarmcolor = 4;
  tank->Gauge = std::make_unique<GaugeScale>();
  tank->Gauge->min = 0;
  tank->Gauge->max = 80;
  tank->Gauge->scaleColor = 10;
  tank->Gauge->orientation = 1;

  ScreenObject* gs = Add(m, s, otGraphScroll, 13, "Tracks", 20, 700, 800, 800);
  gs->color = 0xEEEEEE;
  gs->HeaderTop = 40;
  ScreenObject* tg = Add(m, gs, otTimeGraph, 14, "Time track", 120, 0, 680, 250);
  GraphFields(tg, 30);
  tg->Curves.push_back(Curve(1, "Hook Load", "", -5.5f, 500, 1));
  // This name is in neither table, so Mapped turns it into an empty string, and that is what
  // ExpectSameTree expects after reading.
  tg->Curves.push_back(Curve(2, "Nobody knows this", "", 0, 1, 2));
  ScreenObject* dg = Add(m, gs, otDepthGraph, 15, "Depth track", 120, 250, 680, 250);
  GraphFields(dg, 0.1f);
  dg->standardvalue = "Hole Depth";
  // Both names are set here, so the mapping of Depthstandardvalue is exercised too; the time
  // curves leave it empty.
  dg->Curves.push_back(Curve(1, "ROP by Depth", "ROP by Depth", 0, 200, 3));
  ScreenObject* lith = Add(m, gs, otLithology, 16, "Lithology", 120, 500, 680, 100);
  lith->scale = 0.1f;
  lith->standardvalue = "Corrected d-Exponent";
  lith->color = 0x00FFFF;
  lith->lithologyType = 'I';
  lith->hintBackcolor = 0xFFFFE1;
  lith->Hintfont = Font("Arial", 8, 0x000001, true, false, false, false);

  ScreenObject* tt = Add(m, s, otDataTable, 17, "Time table", 850, 20, 200, 400);
  tt->TimeInterval = 30;
  tt->Tabletype = 0;
  tt->color = 0xFFFFFF;
  tt->borderstyle = 1;
  tt->IgnoreNullValues = true;
  tt->Font = Font("Arial", 8, 0, false, false, true, false);
  // Curve fills every curve field, but ExpectSameTree compares whole curves only for time and
  // depth graphs. For tables, the check covers just the fields that WalkRecordFields visits.
  tt->Curves.push_back(Curve(1, "Hook Load", "", 0, 0, 1));
  tt->Curves.push_back(Curve(2, "Total Gas", "", 0, 0, 2));
  ScreenObject* dt = Add(m, s, otDataTable, 18, "Depth table", 850, 450, 200, 400);
  dt->standardvalue = "Total Gas by Depth";
  // The depth table sets DepthInterval where the time table sets TimeInterval, and Tabletype
  // differs to match.
  dt->DepthInterval = 0.5f;
  dt->Tabletype = 1;
  dt->IgnoreNullValues = false;
  dt->Font = Font("Arial", 9, 0, true, false, false, false);
  dt->Curves.push_back(Curve(1, "Rate of Penetration", "", 0, 0, 3));

  ScreenObject* cb = Add(m, s, otCommentBox, 19, "Messages", 1080, 20, 100, 900);
  cb->TimeColWidth = 120;
  cb->color = 0xFFFFFF;
  cb->Gridcolor = 0xC0C0C0;
  cb->Msg1Color = 0xF0F0F0;
  cb->Msg2Color = 0xE0E0E0;
  // The two fonts differ in name, size, colour and boldness, so exchanging them would be noticed.
  cb->Font = Font("Arial", 8, 1, true, true, false, false);
  cb->CurveTextfont = Font("Tahoma", 9, 2, false, true, false, false);
}

} // namespace testmodel
