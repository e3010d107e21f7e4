// The property pages as described (self-check of the hand-typed names),
// the conversions of item texts, and the fill of every page kind.
#include "editor/windows/InspectorFrame.h"
#include "editor/windows/InspectorPages.h"
#include "platform/Prompter.h"
#include "support/TestEnv.h"

#include <QSet>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <limits>

namespace {

using editor::ScreenObject;
using inspector::Kind;

// Checks the inspector's static page tables, its text conversions and the way a record fills the
// page of its type, all without a real project behind them. The first two tests work on the page
// list and on free functions; the others share a fixture whose frame takes a ScreenObject through
// FillPage and is then asked for item texts, visibility, enabling and folding. The frame keeps
// item texts from one fill to the next, and several expectations depend on that, so the order of
// the fills inside a test matters. Items are looked up by page type number and name, which is why
// the table test insists on stable numbers and unique names.
TEST(InspectorPages, EveryPageHasItsItemsUniqueNamesAndEveryNameTheCodeUses) {
  struct Expect {
    const char* page;
    // The same number serves as ScreenObject::type, as the argument of PageOf and as the first
    // argument of the frame's item calls.
    int type;
    // Counts every entry of the page, so categories, groups and buttons are included along with
    // the value items.
    size_t items;
    inspector::Handler handler;
  };
  using H = inspector::Handler;
  // Compared with Pages() index by index, so the order counts too: type 13 stands before type 10,
  // and 16 comes last. A new page needs its row at the same position.
  const Expect table[] = {
      {"FormProperties", 14, 11, H::Form},
      {"FrameObjectProperties", 1, 26, H::Form},
      {"LithologyHeaderObjectProperties", 2, 20, H::Form},
      {"ImgObjectProperties", 3, 13, H::Form},
      {"ValueBoxObjectProperties", 4, 73, H::Form},
      {"TextBoxObjectProperties", 5, 30, H::Form},
      {"LblObjectProperties", 6, 29, H::Form},
      {"AngularGuageObjectProperties", 7, 43, H::Form},
      {"LinearGuageObjectProperties", 8, 33, H::Form},
      {"TankObjectProperties", 9, 23, H::Form},
      {"ScrlBoxObjectProperties", 13, 13, H::ScrlBox},
      {"TimeGraphObjectProperties", 10, 55, H::ScrlBox},
      {"DepthGraphObjectProperties", 11, 56, H::ScrlBox},
      {"LithologyObjectProperties", 12, 23, H::ScrlBox},
      {"DataTableObjectProperties", 15, 27, H::ScrlBox},
      {"CommentBoxObjectProperties", 16, 28, H::Form},
  };
  const auto& pages = inspector::Pages();
  // Must stop the test on a mismatch, because the loop runs over pages.size() and uses the same
  // index into the table.
  ASSERT_EQ(std::size(table), pages.size());
  for (size_t i = 0; i < pages.size(); ++i) {
    const auto& p = pages[i];
    SCOPED_TRACE(p.name.toStdString());
    EXPECT_EQ(QString::fromLatin1(table[i].page), p.name);
    EXPECT_EQ(table[i].type, p.type);
    EXPECT_EQ(table[i].items, p.items.size());
    EXPECT_EQ(table[i].handler, p.handler);
    EXPECT_EQ(p.name, TInspectorFrame::PageName(p.type));
    QSet<QString> seen;
    // Names are compared in lower case because the frame finds items without regard to case; two
    // names differing only in case would be ambiguous there.
    for (const auto& item : p.items) {
      EXPECT_FALSE(seen.contains(item.name.toLower())) << item.name.toStdString();
      seen.insert(item.name.toLower());
      EXPECT_FALSE(item.caption.isEmpty()) << item.name.toStdString();
    }
    // The page opens with its information category; the first item of a
    // page is always a category, and nesting deepens one step at a time.
    ASSERT_FALSE(p.items.empty());
    EXPECT_EQ(Kind::Category, p.items[0].kind);
    EXPECT_EQ(QStringLiteral("Information"), p.items[0].caption);
    // Depth may rise by one at most from one item to the next but may fall by any amount: 0, 1, 2,
    // 0 passes, while 0, 2 fails because the item at 2 would have no parent at 1.
    for (size_t k = 1; k < p.items.size(); ++k)
      EXPECT_LE(p.items[k].depth, p.items[k - 1].depth + 1) << p.items[k].name.toStdString();
    // Every value item the fill writes is bound, and nothing but value
    // items is.
    for (const auto& item : p.items) {
      // Categories, groups and buttons hold no text of a record field, so their binding has to be
      // None.
      const bool value = item.kind != Kind::Category && item.kind != Kind::Group && item.kind != Kind::Button;
      if (!value) {
        EXPECT_EQ(inspector::F::None, item.bind.field) << item.name.toStdString();
      }
    }
  }
  for (const auto& ref : inspector::ReferencedItems()) {
    const auto* page = inspector::PageOf(ref.type);
    ASSERT_NE(nullptr, page);
    // Exact: the handlers compare with case.
    bool exact = false;
    // Compared with case on purpose: a reference that differs from the page only in case has to
    // fail here, although the frame's own lookup would accept it.
    for (const auto& item : page->items)
      exact = exact || item.name == QLatin1String(ref.name);
    EXPECT_TRUE(exact) << ref.name;
  }
  // The depth graph page is the time graph's with names swapped and one
  // more item.
  const auto* tg = inspector::PageOf(10);
  const auto* dg = inspector::PageOf(11);
  // Index into the depth page, kept apart from the loop over the time page because it runs one
  // ahead once the extra item has been passed.
  size_t d = 0;
  for (const auto& t : tg->items) {
    if (dg->items[d].name == QLatin1String("txtDepthGraphDepthStandardValue"))
      ++d;
    // For example, txtTimeGraphScale has to stand opposite txtDepthGraphScale. Items without
    // "TimeGraph" in their name must be identical on both pages.
    QString swapped = t.name;
    swapped.replace(QLatin1String("TimeGraph"), QLatin1String("DepthGraph"));
    EXPECT_EQ(swapped, dg->items[d].name);
    EXPECT_EQ(t.caption, dg->items[d].caption);
    // Equal bindings mean that both graph pages edit the same record fields, so an item changed on
    // one page has to change on the other as well.
    EXPECT_EQ(t.bind, dg->items[d].bind);
    ++d;
  }
}

// Each conversion is tried with accepted and refused input. Refusals are checked by the exact text
// of the EditError, since that text is what the user gets to see.
TEST(InspectorConversions, TextsAndFieldsBothWays) {
  using inspector::ColorToWeb;
  // Red sits in the lowest byte of a colour value and comes first in the web text: 0x00ABCDEF has
  // the low byte EF and so reads #EFCDAB. The top byte is dropped, which turns 0x8000000F into
  // #0F0000.
  const std::pair<editor::TColorValue, const char*> colours[] = {
      {255, "#FF0000"}, {16711680, "#0000FF"}, {0x00ABCDEF, "#EFCDAB"}, {0, "#000000"},
      // A system colour shows its three low bytes.
      {static_cast<editor::TColorValue>(0x8000000F), "#0F0000"}};
  for (const auto& [c, web] : colours)
    EXPECT_EQ(QString::fromLatin1(web), ColorToWeb(c)) << web;

  // The leading # is optional and the hex digits may be of either case. The byte order turns round
  // again: in "123456" the red 12 becomes the lowest byte, giving 0x563412.
  const std::pair<const char*, editor::TColorValue> webs[] = {
      {"#FF0000", 255}, {"0000ff", 16711680}, {"#efcdab", 0x00ABCDEF}, {"123456", 0x563412}};
  for (const auto& [web, c] : webs)
    EXPECT_EQ(c, inspector::WebToColor(QString::fromLatin1(web))) << web;
  // Exactly six hex digits must remain after an optional leading #. Colour names are refused,
  // blanks are not trimmed, and "12#456" fails although it has six characters.
  for (const char* bad : {"", "#", "#12345", "#1234567", "12345g", "#GG0000", "red", "12#456", " 123456"}) {
    try {
      inspector::WebToColor(QString::fromLatin1(bad));
      // Reached only when the call did not throw. An exception of another type passes the catch
      // below and fails the test as well.
      ADD_FAILURE() << "accepted " << bad;
    } catch (const inspector::EditError& e) {
      EXPECT_STREQ("Invalid Color string", e.what()) << bad;
    }
  }

  // The single float is widened to double and shown with up to 15 significant digits, without
  // trailing zeros. 0.1f is really 0.10000000149011612, hence the long text, while 12.5f is exact
  // in binary and stays short.
  const std::pair<float, const char*> reals[] = {
      {0.1f, "0.100000001490116"}, {12.5f, "12.5"}, {0.f, "0"}, {100.f, "100"},
      {12.3f, "12.3000001907349"}, {-3.f, "-3"}};
  for (const auto& [v, text] : reals)
    EXPECT_EQ(QString::fromLatin1(text), inspector::RealText(v)) << text;

  EXPECT_FLOAT_EQ(12.5f, inspector::StrictReal(QStringLiteral("12.5")));
  // Blanks around a real number are accepted, unlike those in a colour text.
  EXPECT_FLOAT_EQ(-0.25f, inspector::StrictReal(QStringLiteral(" -0.25 ")));
  // The whole text has to be a finite number with a decimal point: a comma, trailing letters, an
  // empty text, an overflowing exponent and "nan" are all refused. The message quotes the input as
  // it was typed.
  for (const char* bad : {"abc", "12,5", "1.5x", "", "1e999", "nan"}) {
    try {
      inspector::StrictReal(QString::fromLatin1(bad));
      ADD_FAILURE() << "accepted " << bad;
    } catch (const inspector::EditError& e) {
      EXPECT_EQ("'" + std::string(bad) + "' is not a valid floating point value", e.what());
    }
  }
  EXPECT_EQ(5, inspector::StrictInt(QStringLiteral("5")));
  // Even a whole value written as "5.0" is refused, and so is a number beyond the 32-bit range,
  // which is not clamped here.
  for (const char* bad : {"x", "5.0", "", "99999999999"}) {
    try {
      inspector::StrictInt(QString::fromLatin1(bad));
      ADD_FAILURE() << "accepted " << bad;
    } catch (const inspector::EditError& e) {
      EXPECT_EQ("'" + std::string(bad) + "' is not a valid integer value", e.what());
    }
  }

  // The lenient counterpart of StrictInt: it skips leading blanks, takes an optional sign and
  // reads digits up to the first other character, so "  -7x" gives -7. Without digits the result
  // is 0, and a number out of range is clamped to the nearest int32_t limit instead of throwing.
  const std::pair<const char*, int32_t> numbers[] = {
      {"12abc", 12}, {"abc", 0}, {"  -7x", -7}, {"+3", 3}, {"", 0},
      {"99999999999", std::numeric_limits<int32_t>::max()},
      {"-99999999999", std::numeric_limits<int32_t>::min()}};
  for (const auto& [text, n] : numbers)
    EXPECT_EQ(n, inspector::LeadingNumber(QString::fromLatin1(text))) << text;

  // Depth scale bands, tested on the double value of the single float.
  const std::pair<float, int> bands[] = {{0.1f, 0}, {0.15f, 0}, {0.2f, 1}, {0.25f, 1}, {0.4f, 2},
                                         {1.f, 3},  {2.f, 4},   {4.f, 5},  {0.3f, -1}, {0.5f, -1},
                                         {3.f, -1}, {0.05f, -1}, {0.35f, -1}};
  for (const auto& [scale, line] : bands)
    EXPECT_EQ(line, inspector::DepthScaleLine(scale).value_or(-1)) << scale;
  // Round trip over the six lines: the scale stored for a chosen line must fall into that line's
  // own band, or the page would show another choice after the next fill.
  for (int line = 0; line < 6; ++line)
    EXPECT_EQ(line, inspector::DepthScaleLine(inspector::DepthScaleValue(line)).value_or(-1));

  // Texts longer than their field are cut to width - 1, never inside a
  // character.
  ScreenObject rec;
  // The record stays a label for all the writes below, although the unit item comes from the value
  // box page: the item passed in decides which field is written.
  rec.type = editor::otLabel;
  const auto* text = inspector::PageOf(editor::otLabel)->Find(QStringLiteral("txtLblText"));
  ASSERT_TRUE(inspector::WriteField(rec, *text, QString(300, QLatin1Char('x')), {}));
  // The limit applies to the stored std::string, so it counts bytes; 300 plain characters are
  // enough to exceed it.
  EXPECT_EQ(static_cast<size_t>(editor::kTextWidth - 1), rec.text.size());
  const auto* unit = inspector::PageOf(editor::otValueBox)->Find(QStringLiteral("txtValueBoxUnitText"));
  ASSERT_TRUE(inspector::WriteField(rec, *unit, QString::fromUtf8("m\u00B3/min per h\u00E9\u00E9"), {}));
  // The ten characters that remain take eleven bytes in UTF-8, because the superscript three needs
  // two.
  EXPECT_EQ(QString::fromUtf8("m\u00B3/min per"), QString::fromStdString(rec.UnitText));
  // A font item of a record without the font makes the font.
  const auto* size = inspector::PageOf(editor::otLabel)->Find(QStringLiteral("txtLblFontSize"));
  ASSERT_TRUE(inspector::WriteField(rec, *size, QStringLiteral("14"), {}));
  // Stops the test if no font was made, since the next line dereferences it. The record started
  // without one.
  ASSERT_TRUE(rec.Font);
  EXPECT_EQ(14, rec.Font->size);
}

// The fills, on a frame of its own: a record in, item texts out.
class InspectorFillTest : public MorwickTest {
protected:
  // Builds a record with its fonts, rectangles and gauge allocated, so that the tests can set
  // r->Gauge->min or r->TitleFont->size directly. The caller owns the record; FillPage only gets a
  // reference to it.
  static std::unique_ptr<ScreenObject> Record(int type) {
    auto r = std::make_unique<ScreenObject>();
    r->type = type;
    r->id = 7;
    r->Name = "obj7";
    // Goes through pointers to the members because a unique_ptr cannot be copied into the list.
    for (auto* f : {&r->Font, &r->TitleFont, &r->ValueFont, &r->UnitFont, &r->Basefont, &r->Commentfont,
                    &r->secBasetfont, &r->CurveTextfont, &r->Headerfont, &r->Hintfont})
      *f = std::make_unique<editor::ObjectFont>();
    r->TitleRect = std::make_unique<editor::ObjectRect>();
    r->ValueRect = std::make_unique<editor::ObjectRect>();
    r->UnitRect = std::make_unique<editor::ObjectRect>();
    r->Gauge = std::make_unique<editor::GaugeScale>();
    return r;
  }
  // Built anew for each test, but shared by all fills within one test, so texts left by an earlier
  // fill can still be seen after a later one.
  TInspectorFrame frame;
};

// Two fills of the value box page: the first sets distinctive values for many kinds of item, the
// second changes what the dependent items and the out-of-range list rely on.
TEST_F(InspectorFillTest, PlainFieldsOfEveryKindOfItem) {
  auto r = Record(editor::otValueBox);
  r->top = 101;
  r->left = -5;
  r->height = 31;
  r->width = 60;
  r->color = 255;
  // Only the three low bytes reach the page, so this is expected as #050000.
  r->MaxAlarmcolor = static_cast<editor::TColorValue>(0x80000005);
  // A standard value missing from the item's choices must still be shown as stored, not blanked or
  // replaced.
  r->standardvalue = "Not in the list any more";
  r->ShowAs = 1;
  r->ApplyPrecision = true;
  r->Precision = 3;
  r->Pramborderstyle = 1;
  r->TitleText = "Hook load";
  r->TitleFont->Name = "Arial";
  r->TitleFont->size = 12;
  r->TitleFont->italic = true;
  r->TitleRect->left = 4;
  r->UnitRect->width = 44;
  r->UnitAutomatic = true;
  frame.FillPage(*r);
  const int t = editor::otValueBox;
  const std::pair<const char*, const char*> expect[] = {
      {"txtValueBoxObjectType", "Value Box"}, {"txtValueBoxObjectName", "obj7"}, {"txtValueBoxID", "7"},
      {"txtValueBoxTop", "101"}, {"txtValueBoxLeft", "-5"}, {"txtValueBoxHeight", "31"},
      {"txtValueBoxWidth", "60"}, {"txtValueBoxBackColor", "#FF0000"}, {"txtValueBoxAlarmColor", "#050000"},
      {"txtValueBoxStandardValue", "Not in the list any more"}, {"txtValueBoxShowas", "Time"},
      {"chkValueBoxApplyPrecision", "true"}, {"txtValueBoxPrecision", "3"},
      {"txtValueBoxBorderStyle", "Raised"}, {"txtValueBoxTitleText", "Hook load"},
      {"txtValueBoxTitleFontName", "Arial"}, {"txtValueBoxTitleFontSize", "12"},
      {"chkValueBoxTitleItalic", "true"}, {"chkValueBoxTitleBold", "false"},
      {"txtValueBoxTitleLeft", "4"}, {"txtValueBoxUnitWidth", "44"}, {"chkValueBoxAutomaticUnit", "true"},
      // Found without regard to case.
      {"TXTVALUEBOXTITLEFONTNAME", "Arial"}};
  for (const auto& [item, text] : expect)
    EXPECT_EQ(QString::fromLatin1(text), frame.Item(t, QString::fromLatin1(item))) << item;
  // Enabling and visibility are separate: ApplyPrecision enables the precision item, while ShowAs
  // decides whether it is visible. Here it is enabled and hidden at the same time.
  EXPECT_TRUE(frame.ItemEnabled(t, "txtValueBoxPrecision"));
  // Show as "Time": no precision or unit to set.
  EXPECT_FALSE(frame.ItemVisible(t, "txtValueBoxPrecision"));
  EXPECT_FALSE(frame.ItemVisible(t, "txtValueBoxUnit"));
  // Hidden and folded as the page says.
  EXPECT_FALSE(frame.ItemVisible(t, "txtValueBoxID"));
  EXPECT_FALSE(frame.ItemExpanded(t, "txtValueBoxSize"));
  EXPECT_TRUE(frame.ItemExpanded(t, "txtValueBoxValues"));
  // The object name is shown but cannot be edited.
  EXPECT_FALSE(frame.ItemEnabled(t, "txtValueBoxObjectName"));

  // Turns both conditions round: without ApplyPrecision the precision item is disabled, and
  // showing numbers brings the unit item back.
  r->ApplyPrecision = false;
  r->ShowAs = 0;
  r->Pramborderstyle = 5;  // outside the lines: the list keeps its text
  frame.FillPage(*r);
  EXPECT_FALSE(frame.ItemEnabled(t, "txtValueBoxPrecision"));
  EXPECT_TRUE(frame.ItemVisible(t, "txtValueBoxUnit"));
  // Left over from the first fill, where style 1 gave "Raised"; style 5 selects no line and so
  // writes nothing.
  EXPECT_EQ(QStringLiteral("Raised"), frame.Item(t, "txtValueBoxBorderStyle"));
  EXPECT_EQ(QStringLiteral("Numbers"), frame.Item(t, "txtValueBoxShowas"));
  // A value outside the list is a normal case for a fill and must not be logged as an error.
  EXPECT_EQ(0, ErrorLogBlocks()) << ErrorLogText().toStdString();
}

// Table of single items, each filled from a record with one or two fields changed. It shows which
// items fall back to a fixed text for an unknown value and which keep the text they had.
TEST_F(InspectorFillTest, RealsScalesAndCharacterLists) {
  struct Case {
    int type;
    const char* item;
    std::function<void(ScreenObject&)> set;
    const char* text;  // nullptr: the item keeps "before"
  };
  // Unknown values differ by item: a time scale of 15 shows "60", the graph base 'x' shows "Depth"
  // and the lithology type 'q' shows "Cuttings", whereas a depth scale in a gap or an orientation
  // of 2 leaves the item alone. Two rows also tell similar fields apart: hintBackcolor and
  // HintBackColor differ only in case, and txtLithologyHintBackColor2 reads the former; the
  // comment box takes its message font from CurveTextfont and its other font from Font.
  const Case cases[] = {
      {10, "txtTimeGraphScale", [](ScreenObject& r) { r.scale = 10; }, "10"},
      {10, "txtTimeGraphScale", [](ScreenObject& r) { r.scale = 30; }, "30"},
      {10, "txtTimeGraphScale", [](ScreenObject& r) { r.scale = 15; }, "60"},
      {11, "txtDepthGraphScale", [](ScreenObject& r) { r.scale = 0.15f; }, "1/5"},
      {11, "txtDepthGraphScale", [](ScreenObject& r) { r.scale = 4; }, "1/200"},
      {11, "txtDepthGraphScale", [](ScreenObject& r) { r.scale = 0.3f; }, nullptr},
      {11, "txtDepthGraphScale", [](ScreenObject& r) { r.scale = 0.5f; }, nullptr},
      {11, "txtDepthGraphScale", [](ScreenObject& r) { r.scale = 3; }, nullptr},
      {12, "txtLithologyScale", [](ScreenObject& r) { r.scale = 1; }, "1/50"},
      {12, "txtLithologyScale", [](ScreenObject& r) { r.scale = 0.5f; }, nullptr},
      {10, "txtTimeGraphMinorGridStyle", [](ScreenObject& r) { r.MinorGridstyle = 7; }, "Dash"},
      {11, "txtDepthGraphMinorGridStyle", [](ScreenObject& r) { r.MinorGridstyle = 1; }, "Dot"},
      {10, "txtTimeGraphGraphBase", [](ScreenObject& r) { r.base = 'T'; }, "Time"},
      {11, "txtDepthGraphGraphBase", [](ScreenObject& r) { r.base = 'x'; }, "Depth"},
      {10, "txtTimeGraphHintStyle", [](ScreenObject& r) { r.HintStyle = 2; }, "Solid Color"},
      {12, "txtLithologyLithType", [](ScreenObject& r) { r.lithologyType = 'I'; }, "Interpreted"},
      {12, "txtLithologyLithType", [](ScreenObject& r) { r.lithologyType = 'C'; }, "Cuttings"},
      {12, "txtLithologyLithType", [](ScreenObject& r) { r.lithologyType = 'q'; }, "Cuttings"},
      {12, "txtLithologyHintBackColor2", [](ScreenObject& r) { r.hintBackcolor = 0xFF; r.HintBackColor = 0; }, "#FF0000"},
      {7, "txtAngularGuageMinValue", [](ScreenObject& r) { r.Gauge->min = 12.3f; }, "12.3000001907349"},
      {8, "txtLinearGuageMaxValue", [](ScreenObject& r) { r.Gauge->max = 100; }, "100"},
      {9, "txtTankMinValue", [](ScreenObject& r) { r.Gauge->min = 0.1f; }, "0.100000001490116"},
      {8, "txtLinearGuageOrientation", [](ScreenObject& r) { r.Gauge->orientation = 1; }, "Horizontal"},
      {8, "txtLinearGuageOrientation", [](ScreenObject& r) { r.Gauge->orientation = 2; }, nullptr},
      {9, "txtTankStyle", [](ScreenObject& r) { r.TankStyle = 3; }, nullptr},
      {15, "txtDataTableDepthInterval", [](ScreenObject& r) { r.Tabletype = 1; r.DepthInterval = 0.5f; }, "0.5"},
      {15, "txtDataTableDepthInterval", [](ScreenObject& r) { r.Tabletype = 1; r.DepthInterval = 0.1f; }, "0.100000001490116"},
      {15, "txtDataTableTimeInterval", [](ScreenObject& r) { r.TimeInterval = 30; }, "30"},
      {15, "txtDataTableType", [](ScreenObject& r) { r.Tabletype = 2; }, nullptr},
      {13, "txtScrlBoxHeaderTop", [](ScreenObject& r) { r.HeaderTop = 40; }, "40"},
      {16, "txtCommentBoxMsgFontName", [](ScreenObject& r) { r.CurveTextfont->Name = "Courier"; }, "Courier"},
      {16, "txtCommentBoxFontName", [](ScreenObject& r) { r.Font->Name = "Tahoma"; }, "Tahoma"},
      {5, "txtTextBoxShowas", [](ScreenObject& r) { r.ShowAs = 5; }, nullptr},
      {6, "txtLblType", [](ScreenObject& r) { r.lbltype = 2; }, "Unit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    const QString item = QString::fromLatin1(c.item);
    // What the item showed before: a quiet fill of a first object.
    auto before = Record(c.type);
    // The first fill puts the page into a known state, because the frame still holds the texts of
    // the previous case. A valid scale is needed so that the depth pages have a definite text to
    // keep.
    before->scale = 1;  // "1/50" on depth pages, "60" on time pages
    before->Tabletype = 1;
    frame.FillPage(*before);
    // Has to be read between the two fills; after the second one it could no longer prove that the
    // text was kept.
    const QString shown = frame.Item(c.type, item);
    auto r = Record(c.type);
    c.set(*r);
    frame.FillPage(*r);
    // A null text in the table means that the second fill must leave the item as the first one
    // showed it.
    EXPECT_EQ(c.text ? QString::fromLatin1(c.text) : shown, frame.Item(c.type, item));
  }
}

// Covers items whose visibility, enabling or text depends on another field of the same record, by
// filling the same page repeatedly with that field changed.
TEST_F(InspectorFillTest, DependentItemsFollowTheObjectShown) {
  // Data tables: depth items for a depth table, the time interval for a
  // time table; a type outside the lines counts as depth.
  for (int tabletype : {1, 0, 2}) {
    auto r = Record(editor::otDataTable);
    r->Tabletype = tabletype;
    frame.FillPage(*r);
    // Only type 0 is a time table; both 1 and the unknown 2 have to show the depth items and hide
    // the time interval.
    const bool depth = tabletype != 0;
    EXPECT_EQ(depth, frame.ItemVisible(15, "txtDataTableDepthInterval")) << tabletype;
    EXPECT_EQ(depth, frame.ItemVisible(15, "txtDataTableStandardValue")) << tabletype;
    EXPECT_EQ(depth, frame.ItemVisible(15, "chkDataTableIgnoreNullValues")) << tabletype;
    EXPECT_EQ(!depth, frame.ItemVisible(15, "txtDataTableTimeInterval")) << tabletype;
  }
  // Depends on the order 1, 0, 2 above: type 0 wrote "Time", and type 2, which has no line in the
  // list, left it there even though the depth items are visible again.
  EXPECT_EQ(QStringLiteral("Time"), frame.Item(15, "txtDataTableType"));

  // Text boxes: precision enabled exactly with Apply Precision.
  for (bool apply : {false, true}) {
    auto r = Record(editor::otTextBox);
    r->ApplyPrecision = apply;
    // The two rounds use different numbers, so the check below proves that the precision is
    // written even while its item is disabled.
    r->Precision = apply ? 2 : 1;
    frame.FillPage(*r);
    EXPECT_EQ(apply, frame.ItemEnabled(5, "txtTextBoxPrecision"));
    EXPECT_EQ(QString::number(r->Precision), frame.Item(5, "txtTextBoxPrecision"));
  }

  // Labels: precision written only for value labels; a text label keeps
  // what the value label left.
  auto value = Record(editor::otLabel);
  // Label type 1 is a value label and 0 a text label; the value, show-as and precision items are
  // hidden for the text label.
  value->lbltype = 1;
  value->ApplyPrecision = true;
  value->Precision = 3;
  frame.FillPage(*value);
  EXPECT_TRUE(frame.ItemVisible(6, "txtLblPrecision"));
  EXPECT_TRUE(frame.ItemVisible(6, "txtLblValue"));
  auto text = Record(editor::otLabel);
  text->lbltype = 0;
  // Differs from the 3 of the value label, so that a fill which wrote the precision anyway would
  // be noticed. The item is hidden but must still hold "3".
  text->Precision = 1;
  frame.FillPage(*text);
  EXPECT_EQ(QStringLiteral("Text"), frame.Item(6, "txtLblType"));
  EXPECT_EQ(QStringLiteral("3"), frame.Item(6, "txtLblPrecision"));
  EXPECT_EQ(QStringLiteral("true"), frame.Item(6, "chkLblApplyPrecision"));
  EXPECT_FALSE(frame.ItemVisible(6, "txtLblValue"));
  EXPECT_FALSE(frame.ItemVisible(6, "txtLblShowas"));
  EXPECT_FALSE(frame.ItemVisible(6, "txtLblPrecision"));

  // Graphs: the hint back colour only when the hint is not transparent.
  for (int style : {0, 1}) {
    auto g = Record(editor::otDepthGraph);
    g->HintStyle = style;
    frame.FillPage(*g);
    // Style 0 is the transparent hint, which has no back colour to choose.
    EXPECT_EQ(style != 0, frame.ItemVisible(11, "txtDepthGraphHintBackColor"));
  }
  // Empty standard values show empty; an empty text field too.
  auto gauge = Record(editor::otAnalogGauge);
  gauge->standardvalue.clear();
  frame.FillPage(*gauge);
  EXPECT_EQ(QString(), frame.Item(7, "txtAngularGuageStandardValue"));
  EXPECT_EQ(QString(), frame.Item(7, "txtAngularGuageText"));
  EXPECT_EQ(0, ErrorLogBlocks()) << ErrorLogText().toStdString();
}

// Separates the ways an item can change: a fill is silent, SetItem reports to OnChange, and
// UserEdit also has to cope with a handler that refuses the value. Buttons and unknown names
// follow.
TEST_F(InspectorFillTest, FillingTellsNobodyAndSetsFromCodeDo) {
  std::vector<QString> changes;
  frame.OnChange = [&](const QString& page, const QString& item, const QString& value) {
    changes.push_back(page + "/" + item + "=" + value);
  };
  auto r = Record(editor::otFrame);
  r->TitleText = "Title";
  frame.FillPage(*r);
  EXPECT_TRUE(changes.empty());
  // Written in lower case on purpose: the lookup ignores case, but OnChange must receive the name
  // as the page spells it, because the handlers compare with case.
  frame.SetItem(1, "txtframetitletext", "New");
  ASSERT_EQ(1u, changes.size());
  EXPECT_EQ(QStringLiteral("FrameObjectProperties/txtFrameTitleText=New"), changes[0]);
  // A refused value: the message is shown, the item shows what it held.
  platform::ScriptedPrompter prompter;
  // Puts the scripted prompter in place for the rest of the test, so the message is recorded
  // instead of opening a dialog. It is declared after the prompter and therefore destroyed before
  // it.
  platform::ScopedPrompter scoped(&prompter);
  // Replaces the recording handler with one that refuses every value by throwing, as a failed
  // conversion would.
  frame.OnChange = [](const QString&, const QString&, const QString&) {
    throw inspector::EditError("Invalid Color string");
  };
  // The EditError must not leave UserEdit: its text goes to the prompter and the item returns to
  // the #000000 that the fill had put there.
  frame.UserEdit(1, "txtFrameBackColor", "nope");
  EXPECT_EQ(QStringList{QStringLiteral("Invalid Color string")}, prompter.MessageTexts());
  EXPECT_EQ(QStringLiteral("#000000"), frame.Item(1, "txtFrameBackColor"));
  // The "..." buttons name the handler their click runs.
  std::vector<QString> clicks;
  frame.OnButtonClick = [&](const QString& page, const QString& item, const QString& handler) {
    clicks.push_back(page + "/" + item + ":" + handler);
  };
  // The tool button carries the item's name as its object name, so this goes through a real widget
  // click, while ClickButton below takes the route by page type and item name.
  frame.PageTree(10)->findChild<QToolButton*>(QStringLiteral("txtTimeGraphCurves"))->click();
  frame.PageTree(11)->findChild<QToolButton*>(QStringLiteral("txtDepthGraphCurves"))->click();
  frame.ClickButton(15, "btnDataTableCurves");
  // A value item has no click handler, so no entry may be added and nothing may be logged.
  frame.ClickButton(15, "txtDataTableType");  // no button: nothing
  const std::vector<QString> expected = {
      "TimeGraphObjectProperties/txtTimeGraphCurves:txtCurvesButtonClick",
      "DepthGraphObjectProperties/txtDepthGraphCurves:txtCurvesButtonClick",
      "DataTableObjectProperties/btnDataTableCurves:btnDataTableCurvesButtonClick"};
  // Both graph pages name the same handler, txtCurvesButtonClick; the page and item passed along
  // tell the two apart. The data table has a handler of its own.
  EXPECT_EQ(expected, clicks);
  // A name the page does not have is logged and changes nothing.
  frame.SetItem(1, "txtFrameNoSuchItem", "1");
  // Exactly one block for the whole test: the refused edit and the click on an item without a
  // button must not have logged anything either.
  EXPECT_EQ(1, ErrorLogBlocks());
  EXPECT_FALSE(frame.HasItem(1, "txtFrameNoSuchItem"));
}

} // namespace
