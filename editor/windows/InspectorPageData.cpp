// The items of the sixteen property pages. Names are the component names
// the handlers know the items by; captions are what the user reads.
#include "editor/windows/InspectorPages.h"

#include <deque>
#include <string>

namespace inspector {

namespace {

// Builds the fixed table of property pages that says which rows each object type offers and which
// record field each row stands for. A Builder appends one page to the shared vector, then adds
// rows to whatever page is last, so a page must be finished before the next Builder is made. Rows
// form a flat list in which order and depth alone express the nesting. MakePages runs the page
// functions in turn, and Pages keeps the result unchanged after its first call. The binding, kind
// and rule set here decide how FieldText and WriteField convert a row's text.
class Builder {
public:
  // Only the vector is held, by reference, so it must outlive the builder. No pointer to the new
  // page is kept, because a later push_back on the vector may move the pages.
  Builder(std::vector<PageDef>& out, const char* name, int type, Handler h) : m_out(out) {
    PageDef p;
    p.name = QString::fromLatin1(name);
    p.type = type;
    p.handler = h;
    m_out.push_back(std::move(p));
  }

  // Every other row method ends here, so a default set in Add reaches all rows of that kind.
  ItemDef& Add(int depth, const char* name, const char* caption, Kind kind, Bind bind = {},
               uint32_t flags = 0) {
    ItemDef d;
    d.name = QString::fromLatin1(name);
    d.caption = QString::fromLatin1(caption);
    d.kind = kind;
    d.depth = depth;
    d.bind = bind;
    d.flags = flags;
    // A check starts as "false" and a number as "0"; the other kinds keep the start text ItemDef
    // gives them. A caller that wants another start overwrites it through the returned reference.
    if (kind == Kind::Check)
      d.start = QStringLiteral("false");
    if (kind == Kind::Number)
      d.start = QStringLiteral("0");
    // The page is looked up again on each call, which is why rows land on the last page of the
    // vector and not on one remembered by this builder.
    auto& items = m_out.back().items;
    items.push_back(std::move(d));
    // Use this reference before the next row is added: a container that reallocates on push_back
    // would leave it dangling. The callers here finish with it at once.
    return items.back();
  }
  // Categories are the top level, depth 0. They carry an empty binding and a kind FieldText has no
  // case for, so they never show a value from the record.
  void Cat(const char* name, const char* caption, uint32_t flags = 0) {
    Add(0, name, caption, Kind::Category, {}, flags);
  }
  // A group only gathers the rows that follow at a greater depth. A group at depth 1 is followed
  // by its rows at depth 2, and the next row back at depth 1 ends it.
  void Grp(int d, const char* name, const char* caption, uint32_t flags = 0) {
    Add(d, name, caption, Kind::Group, {}, flags);
  }
  ItemDef& Txt(int d, const char* n, const char* c, Bind b, uint32_t fl = 0) {
    return Add(d, n, c, Kind::Text, b, fl);
  }
  // Whether the number is stored whole or as a real is not chosen here: WriteField decides it from
  // the binding, with reals only for the depth interval and the gauge minimum and maximum.
  ItemDef& Num(int d, const char* n, const char* c, Bind b, uint32_t fl = 0) {
    return Add(d, n, c, Kind::Number, b, fl);
  }
  ItemDef& Chk(int d, const char* n, const char* c, Bind b, uint32_t fl = 0) {
    return Add(d, n, c, Kind::Check, b, fl);
  }
  // The row's text is a web colour such as "#FF0000", while the bound field is an integer with red
  // in its lowest byte; ColorToWeb and WebToColor swap the order.
  ItemDef& Col(int d, const char* n, const char* c, Bind b, uint32_t fl = 0) {
    return Add(d, n, c, Kind::Colour, b, fl);
  }
  ItemDef& FontName(int d, const char* n, const char* c, Bind b, uint32_t fl = 0) {
    return Add(d, n, c, Kind::FontName, b, fl);
  }
  // For a list bound to an integer under Rule::None the position of a line is the stored value, so
  // reordering or inserting lines changes what existing records mean. Other rules map the
  // positions to their own values.
  ItemDef& List(int d, const char* n, const char* c, Bind b, std::initializer_list<const char*> lines,
                uint32_t fl = 0, Rule rule = Rule::None) {
    ItemDef& i = Add(d, n, c, Kind::List, b, fl);
    for (const char* l : lines)
      i.lines << QString::fromLatin1(l);
    i.rule = rule;
    return i;
  }
  // A standard value is stored as the chosen text and not as a position, so its lines may change
  // without altering records already saved. The lines themselves are not given here, only the
  // source they are to come from.
  ItemDef& StdList(int d, const char* n, const char* c, Lines from, uint32_t fl = 0) {
    // fPickOnly is added to whatever flags the caller passes, so a caller cannot leave it out by
    // giving its own.
    ItemDef& i = Add(d, n, c, Kind::List, {F::standardvalue}, fl | fPickOnly);
    i.linesFrom = from;
    i.dropRows = 20;
    return i;
  }
  // A button has no field behind it; what it carries instead is the name of the routine to run,
  // kept as text.
  ItemDef& Button(int d, const char* n, const char* c, const char* handler) {
    ItemDef& i = Add(d, n, c, Kind::Button);
    i.buttonHandler = QString::fromLatin1(handler);
    return i;
  }
  ItemDef& Img(int d, const char* n, const char* c, Bind b, uint32_t fl = 0) {
    return Add(d, n, c, Kind::ImagePath, b, fl);
  }

  // "Information": Object Type, Object Name (typed only on the screen's
  // page), the hidden ID.
  void Info(const char* cat, const char* type, const char* name, const char* id,
            bool nameEditable = false) {
    Cat(cat, "Information");
    Txt(1, type, "Object Type", {F::TypeName}, fDisabled | fFillOnly);
    // With flags of 0 WriteField takes the typed name. Otherwise fFillOnly makes it return false,
    // so the row is filled from the record but never written back.
    Txt(1, name, "Object Name", {F::Name}, nameEditable ? 0 : (fDisabled | fFillOnly));
    // fFillOnly matters as much as the hiding: it keeps WriteField from changing the record's id
    // even if a text is passed for this row.
    Num(1, id, "ID", {F::Id}, fDisabled | fHidden | fFillOnly);
  }
  // Without a rect the rows bind to the object's own height and width. With one, such as
  // F::TitleRect, they bind to that sub-rectangle. The group sits at d and its rows at d + 1, so a
  // call with d = 2 gives rows at depth 3.
  void Size(int d, const char* grp, const char* h, const char* w, uint32_t fl = fRedCaption | fCollapsed,
            F rect = F::None) {
    Grp(d, grp, "Size", fl);
    Num(d + 1, h, "Height", rect == F::None ? Bind{F::Height} : Bind{rect, S::RHeight});
    Num(d + 1, w, "Width", rect == F::None ? Bind{F::Width} : Bind{rect, S::RWidth});
  }
  // Works like Size, but for top and left. Giving both the same rect makes the four rows edit one
  // sub-rectangle.
  void Position(int d, const char* grp, const char* t, const char* l,
                uint32_t fl = fRedCaption | fCollapsed, F rect = F::None) {
    Grp(d, grp, "Position", fl);
    Num(d + 1, t, "Top", rect == F::None ? Bind{F::Top} : Bind{rect, S::RTop});
    Num(d + 1, l, "Left", rect == F::None ? Bind{F::Left} : Bind{rect, S::RLeft});
  }
  // A seven-row font group: Name, Size, Bold, Italic, Underline, StrikeOut,
  // Color.
  void Font7(int d, const char* grp, const char* grpCaption, uint32_t grpFlags, F font,
             const char* name, const char* size, const char* bold, const char* italic,
             const char* underline, const char* strike, const char* color,
             const char* italicCaption = "Italic", const char* underlineCaption = "Underline",
             bool sizeStarts9 = false) {
    // All seven rows share one font field and differ only in the part they name, so a write
    // through any of them creates a missing font record for the rest as well.
    Grp(d, grp, grpCaption, grpFlags);
    FontName(d + 1, name, "Name", {font, S::Name});
    // Num has already set the start to "0"; it is replaced by "9" here, before the next row is
    // added and the reference may go stale.
    ItemDef& s = Num(d + 1, size, "Size", {font, S::Size});
    if (sizeStarts9)
      s.start = QStringLiteral("9");
    Chk(d + 1, bold, "Bold", {font, S::Bold}, fOwnStyle);
    Chk(d + 1, italic, italicCaption, {font, S::Italic}, fOwnStyle);
    Chk(d + 1, underline, underlineCaption, {font, S::Underline}, fOwnStyle);
    Chk(d + 1, strike, "StrikeOut", {font, S::StrikeOut}, fOwnStyle);
    Col(d + 1, color, "Color", {font, S::FColor});
  }

private:
  std::vector<PageDef>& m_out;
};

// Positions are stored as they stand in ShowAs: Numbers is 0, Time is 1 and Operation is 2. Three
// pages and their records depend on this order.
const std::initializer_list<const char*> kShowAs = {"Numbers", "Time", "Operation"};
// Must keep the same length and order as kDepthZooms, since the two are matched by position: "1/5"
// goes with 0.1, "1/50" with 1.0 and "1/200" with 4.0.
const std::initializer_list<const char*> kDepthScales = {"1/5", "1/10", "1/20", "1/50", "1/100", "1/200"};

// The only page whose object name can be typed, and one without position rows.
void ScreenPage(std::vector<PageDef>& out) {
  Builder p(out, "FormProperties", editor::otScreen, Handler::Form);
  p.Info("txtFormInformation", "txtFormObjectType", "txtFormObjectName", "txtFormId", true);
  p.Cat("txtFormAppearance", "Apperance");
  p.Img(1, "txtFormBackImage", "Back Image", {F::BackImagePath});
  // The empty binding means no field of the record stands behind this check: WriteField stores
  // nothing for it and FieldText gives no text. It can still be reached by its name.
  p.Chk(1, "chkFormShowBackImage", "Show BackGround", {});
  p.Chk(1, "chkFormHistoryScreen", "History Screen", {F::HistoryScreen});
  // Passing fRedCaption alone replaces the default flags, so this size group is not marked
  // collapsed as it is on the other pages.
  p.Size(1, "txtFormSize", "txtFormHeight", "txtFormWidth", fRedCaption);
}

void FramePage(std::vector<PageDef>& out) {
  Builder p(out, "FrameObjectProperties", editor::otFrame, Handler::Form);
  p.Info("txtFrameInformation", "txtFrameObjectType", "txtFrameObjectName", "txtFrameID");
  p.Cat("txtFrameAppearence", "Apperance");
  p.Size(1, "txtFrameSize", "txtFrameHeight", "txtFrameWidth");
  p.Position(1, "txtFramePosition", "txtFrameTop", "txtFrameLeft");
  p.Col(1, "txtFrameBackColor", "back Color", {F::Color});
  p.Cat("txtFrameMiscellaneous", "miscellaneous");
  // The title's rows sit one level deeper than usual: text, font, size and colour at depth 2, and
  // the rows of font and size at depth 3.
  p.Grp(1, "txtFrameTitle", "Title", fRedCaption);
  p.Txt(2, "txtFrameTitleText", "Text", {F::TitleText});
  p.Font7(2, "txtFrameTitleFont", "Font", fCollapsed, F::TitleFont, "txtFrameTitleFontName",
          "txtFrameTitleFontSize", "chkFrameTitleBold", "chkFrameTitleItalic",
          "chkFrameTitleUnderline", "chkFrameTitleStrikeOut", "txtFrameTitleColor");
  // Built by hand because only the height of the title is offered. Writing it creates a missing
  // title rectangle, whose other members then keep their default values.
  p.Grp(2, "txtFrameTitleSize", "Size", fCollapsed);
  p.Num(3, "txtFrameTitleHeight", "Height", {F::TitleRect, S::RHeight});
  p.Col(2, "txtFrameTitleBackColor", "back Color", {F::TitleColor});
}

void LithologyHeaderPage(std::vector<PageDef>& out) {
  Builder p(out, "LithologyHeaderObjectProperties", editor::otLithologyHeader, Handler::Form);
  p.Info("txtLithHeadInformation", "txtLithHeadObjectType", "txtLithHeadObjectName", "txtLithHeadID");
  p.Cat("txtLithHeadAppearence", "Apperance");
  // The caption arguments have to be spelled out to reach the last one, which makes the size row
  // start at "9" instead of "0".
  p.Font7(1, "txtLithHeadFont", "Font", fRedCaption | fCollapsed, F::Font, "txtLithHeadFontName",
          "txtLithHeadFontSize", "chkLithHeadFontBold", "chkLithHeadFontItalic",
          "chkLithHeadFontUnderline", "chkLithHeadFontStrikout", "txtLithHeadFontColor", "Itaic",
          "Underline", true);
  p.Size(1, "txtLithHeadSize", "txtLithHeadHeight", "txtLithHeadWidth");
  p.Position(1, "txtLithHeadPosition", "txtLithHeadTop", "txtLithHeadLeft");
  p.Col(1, "txtLithHeadBackColor", "back Color", {F::Color});
}

void PicturePage(std::vector<PageDef>& out) {
  Builder p(out, "ImgObjectProperties", editor::otPicture, Handler::Form);
  p.Info("txtImgInformation", "txtImgObjectType", "txtImgObjectName", "txtImgID");
  p.Cat("txtImgApperance", "Apperance");
  p.Size(1, "txtImgSize", "txtImgHeight", "txtImgWidth");
  p.Position(1, "txtImgPosition", "txtImgTop", "txtImgLeft");
  p.Cat("txtImgMiscellaneous", "miscellaneous");
  // The chosen path is stored as text and cut to kPathWidth when written, like the back image of
  // the screen page.
  p.Img(1, "txtImgPicturePath", "Picture", {F::PicturePath}, fCentred);
}

// The rows follow the order in which they are added: information, appearance, value, then the
// rest. Moving a Cat call moves the rows after it into another category.
void TextBoxPage(std::vector<PageDef>& out) {
  Builder p(out, "TextBoxObjectProperties", editor::otTextBox, Handler::Form);
  p.Info("txtTextBoxInformation", "txtTextBoxObjectType", "txtTextBoxObjectName", "txtTextBoxID");
  p.Cat("txtTextBoxApperance", "Apperance");
  p.Font7(1, "txtTextBoxFont", "Font", fRedCaption | fCollapsed, F::Font, "txtTextBoxFontName",
          "txtTextBoxFontSize", "chkTextBoxBold", "chkTextBoxItalic", "chkTextBoxUnderline",
          "chkTextBoxStrikeout", "txtTextBoxFontColor", "Itaic", "Underline", true);
  p.Size(1, "txtTextBoxSize", "txtTextBoxHeight", "txtTextBoxWidth");
  p.Position(1, "txtTextBoxPosition", "txtTextBoxTop", "txtTextBoxLeft");
  p.Col(1, "txtTextBoxBackColor", "back Color", {F::Color});
  p.Col(1, "txtTextBoxAlarmColor", "Max alarm color", {F::MaxAlarmcolor});
  p.Col(1, "txtTextBoxMinAlarmColor", "Min alarm color", {F::MinAlarmcolor});
  // Stored by position, None as 0 and Single as 1. The data table page binds the same field with
  // the same lines, so both lists must stay in step.
  p.List(1, "txtTextBoxBorderStyle", "Border Style", {F::borderstyle}, {"None", "Single"}, fPickOnly);
  p.Cat("txtTextBoxValue", "Value");
  p.StdList(1, "txtTextBoxStandardValue", "Standard Values", Lines::StandardValues);
  p.Cat("txtTextBoxMiscellaneous", "miscellaneous");
  p.Txt(1, "txtTextBoxText", "Text", {F::text});
  p.List(1, "txtTextBoxShowas", "Show as", {F::ShowAs}, kShowAs, fPickOnly);
  p.Chk(1, "chkTextBoxApplyPrecision", "Apply Precision", {F::ApplyPrecision});
  // The upper limit of 4 travels with the item; WriteField stores the number it reads without
  // consulting it.
  p.Num(1, "txtTextBoxPrecision", "Precision", {F::Precision}).maxValue = 4;
}

// Close to the text box page, but with a type list, and without a back colour or border style row.
void LabelPage(std::vector<PageDef>& out) {
  Builder p(out, "LblObjectProperties", editor::otLabel, Handler::Form);
  p.Info("txtLblInformation", "txtLblObjectType", "txtLblObjectName", "txtLblID");
  p.Cat("txtLblValue", "Value");
  p.StdList(1, "txtLblStandardValue", "Standard Values", Lines::StandardValues);
  p.Cat("txtLblApperance", "Apperance");
  p.Font7(1, "txtLblFont", "Font", fRedCaption | fCollapsed, F::Font, "txtLblFontName",
          "txtLblFontSize", "chkLblBold", "chkLblItalic", "chkLblUnderline", "chkLblStrikeout",
          "txtLblFontColor", "Itaic", "Underline", true);
  p.Size(1, "txtLblSize", "txtLblHeight", "txtLblWidth");
  p.Position(1, "txtLblPosition", "txtLblTop", "txtLblLeft");
  p.Col(1, "txtLblAlarmColor", "Max alarm color", {F::MaxAlarmcolor});
  p.Col(1, "txtLblMinAlarmColor", "Min alarm color", {F::MinAlarmcolor});
  p.Cat("txtLblMiscellaneous", "miscellaneous");
  p.Txt(1, "txtLblText", "Text", {F::text});
  // The type is the line's position: 0 for Text, 1 for Value, 2 for Unit.
  p.List(1, "txtLblType", "Type", {F::lbltype}, {"Text", "Value", "Unit"}, fPickOnly);
  // Not marked pick-only, unlike the same list on the text box and value box pages. A text that
  // matches none of the lines makes WriteField return false and the stored position stays.
  p.List(1, "txtLblShowas", "Show as", {F::ShowAs}, kShowAs);
  p.Chk(1, "chkLblApplyPrecision", "Apply Precision", {F::ApplyPrecision});
  p.Num(1, "txtLblPrecision", "Precision", {F::Precision}).maxValue = 4;
}

// Holds two separate fonts, one for the time and one for the messages, each lacking rows that
// Font7 would add; that is why both groups are written out row by row.
void CommentBoxPage(std::vector<PageDef>& out) {
  Builder p(out, "CommentBoxObjectProperties", editor::otCommentBox, Handler::Form);
  p.Info("txtCommentBoxInfromation", "txtCommentBoxObjectType", "txtCommentBoxObjectName",
         "txtCommentBoxID");
  p.Cat("txtCommentBoxApperance", "Apperance");
  p.Size(1, "txtCommentBoxSize", "txtCommentBoxHeight", "txtCommentBoxWidth");
  p.Position(1, "txtCommentBoxPosition", "txtCommentBoxTop", "txtCommentBoxLeft");
  // This group edits F::Font and has no underline or strike-out row, so those two parts of the
  // font are never changed from this page.
  p.Grp(1, "txtCommentBoxFont", "Time Font", fRedCaption | fCollapsed);
  p.FontName(2, "txtCommentBoxFontName", "Name", {F::Font, S::Name});
  p.Num(2, "txtCommentBoxFontSize", "Size", {F::Font, S::Size}).start = QStringLiteral("9");
  p.Chk(2, "txtCommentBoxFontIsBold", "Bold", {F::Font, S::Bold}, fOwnStyle);
  p.Chk(2, "txtCommentBoxFontIsItalic", "Itaic", {F::Font, S::Italic}, fOwnStyle);
  p.Col(2, "txtCommentBoxFontColor", "Color", {F::Font, S::FColor});
  // The message font lives in F::CurveTextfont, the same field the graph pages use for their value
  // text font.
  p.Grp(1, "txtCommentBoxMsgFont", "Message Font", fEditableGroup | fRedCaption | fCollapsed);
  p.FontName(2, "txtCommentBoxMsgFontName", "Name", {F::CurveTextfont, S::Name});
  // Starts at "0" as set by Add, while the size of the time font above starts at "9".
  p.Num(2, "txtCommentBoxMsgFontSize", "Size", {F::CurveTextfont, S::Size}, fNoDecimals);
  p.Chk(2, "txtCommentBoxMsgFontIsBold", "Bold", {F::CurveTextfont, S::Bold});
  p.Chk(2, "txtCommentBoxMsgFontIsItalic", "Italic", {F::CurveTextfont, S::Italic});
  p.Col(2, "txtCommentBoxMsgFontColor", "Color", {F::CurveTextfont, S::FColor});
  p.Num(1, "txtCommentBoxTimeColWidth", "Time Width", {F::TimeColWidth}, fNoDecimals);
  p.Col(1, "txtCommentBoxBackColor", "back Color", {F::Color});
  // The two message colours are separate fields; Msg1Color serves the odd messages and Msg2Color
  // the even ones, so swapping the bindings swaps the stripes.
  p.Col(1, "txtCommentBoxMsg1Color", "Odd Message Color", {F::Msg1Color});
  p.Col(1, "txtCommentBoxMsg2Color", "Even Message Color", {F::Msg2Color});
  p.Col(1, "txtCommentBoxGridLineColor", "Grid Color", {F::Gridcolor});
}

// The Title, Value and Unit groups of a value box are built alike.
void ValueBoxPart(Builder& p, const char* part, F font, F rect, F textField,
                  F colorField, bool collapsed, const char* underlineCaption,
                  const char* backCaption) {
  // Common stem of the item names of one part; with part "Title" it is "ValueBoxTitle".
  const std::string P = std::string("ValueBox") + part;
  // Joins prefix, stem and ending: n("txt", "Font") with part "Unit" gives "txtValueBoxUnitFont".
  // These names are looked up elsewhere by their spelling, so a changed ending renames three items
  // at once.
  auto n = [&](const char* pre, const char* post) {
    static std::deque<std::string> keep;
    // A single call below takes several of these pointers together. Appending to a deque leaves
    // its existing elements in place, whereas a vector could move the strings and spoil pointers
    // already handed out. Add copies the text, so nothing needs the pointer after the call.
    keep.push_back(std::string(pre) + P + post);
    return keep.back().c_str();
  };
  // Replaces the default flags of Size and Position, so the inner groups carry no red caption and
  // are collapsed only where the caller asks for it.
  const uint32_t sub = collapsed ? uint32_t{fCollapsed} : 0u;
  p.Txt(2, n("txt", "Text"), "Text", {textField});
  p.Font7(2, n("txt", "Font"), "Font", sub, font, n("txt", "FontName"), n("txt", "FontSize"),
          n("chk", "Bold"), n("chk", "Italic"), n("chk", "Underline"), n("chk", "Strikeout"),
          n("txt", "FontColor"), "Italic", underlineCaption);
  // Passing rect turns these rows to the part's own rectangle and away from the box itself, whose
  // size and position the page adds separately.
  p.Size(2, n("txt", "Size"), n("txt", "Height"), n("txt", "Width"), sub, rect);
  p.Position(2, n("txt", "Position"), n("txt", "Top"), n("txt", "Left"), sub, rect);
  p.Col(2, n("txt", "BackColor"), backCaption, {colorField});
}

// The box's own size, position and colours come first; title, value and unit then follow as three
// groups with the same inner build but separate fields.
void ValueBoxPage(std::vector<PageDef>& out) {
  Builder p(out, "ValueBoxObjectProperties", editor::otValueBox, Handler::Form);
  p.Info("txtValueBoxInformation", "txtValueBoxObjectType", "txtValueBoxObjectName", "txtValueBoxID");
  p.Cat("txtValueBoxValue", "Value");
  p.StdList(1, "txtValueBoxStandardValue", "Standard Values", Lines::StandardValues);
  p.Cat("txtValueBoxApperance", "Apperance");
  p.Size(1, "txtValueBoxSize", "txtValueBoxHeight", "txtValueBoxWidth");
  p.Position(1, "txtValueBoxPosition", "txtValueBoxTop", "txtValueBoxLeft");
  p.Col(1, "txtValueBoxBackColor", "back Color", {F::Color});
  p.Col(1, "txtValueBoxAlarmColor", "Max alarm color", {F::MaxAlarmcolor});
  p.Col(1, "txtValueBoxMinAlarmColor", "Min alarm color", {F::MinAlarmcolor});
  // Bound to Pramborderstyle and not to borderstyle, which the text box and data table use.
  // Lowered is stored as 0 and Raised as 1.
  p.List(1, "txtValueBoxBorderStyle", "Border Style", {F::Pramborderstyle}, {"Lowered", "Raised"},
         fPickOnly);
  p.Cat("txtValueBoxMioscellaneous", "miscellaneous");
  p.List(1, "txtValueBoxShowas", "Show as", {F::ShowAs}, kShowAs, fPickOnly);
  p.Chk(1, "chkValueBoxApplyPrecision", "Apply Precision", {F::ApplyPrecision});
  p.Num(1, "txtValueBoxPrecision", "Precision", {F::Precision}).maxValue = 4;
  p.Grp(1, "txtValueBoxTitle", "Title", fRedCaption);
  // The title is the one part whose inner groups start collapsed; the value and unit parts pass
  // false.
  ValueBoxPart(p, "Title", F::TitleFont, F::TitleRect, F::TitleText,
               F::TitleColor, true, "Underline", "back Color");
  p.Grp(1, "txtValueBoxValues", "Value", fRedCaption);
  ValueBoxPart(p, "Value", F::ValueFont, F::ValueRect, F::ValueText,
               F::ValueColor, false, "UnderLine", "Back Color");
  // Here the outer group itself is collapsed, which is not the case for the title and value
  // groups.
  p.Grp(1, "txtValueBoxUnit", "Unit", fRedCaption | fCollapsed);
  // Comes before the shared rows, so the unit group has one row more than the other two.
  p.Chk(2, "chkValueBoxAutomaticUnit", "Automatic", {F::UnitAutomatic});
  ValueBoxPart(p, "Unit", F::UnitFont, F::UnitRect, F::UnitText, F::UnitColor,
               false, "UnderLine", "Back Color");
}

// Shared start of the three gauge pages. It ends by opening the appearance category, so the rows a
// page adds next at depth 1 fall under that heading; a caller must not expect to be in the value
// category any more.
void GaugeTop(Builder& p, const char* info, const char* type, const char* name, const char* id,
              const char* value, const char* std, const char* app) {
  p.Info(info, type, name, id);
  p.Cat(value, "Value");
  p.StdList(1, std, "Standard Values", Lines::StandardValues);
  p.Cat(app, "Apperance");
}

void AnalogGaugePage(std::vector<PageDef>& out) {
  // The spelling "Guage" runs through the item names and is repeated in ReferencedItems. Lookups
  // compare spelling, so a correction on one side only would make them miss.
  Builder p(out, "AngularGuageObjectProperties", editor::otAnalogGauge, Handler::Form);
  GaugeTop(p, "txtAngularGuageInformation", "txtAngularGuageObjectType", "txtAngularGuageObjectName",
           "txtAngularGuageID", "txtAngularGuageValue", "txtAngularGuageStandardValue",
           "txtAngularGuageApperance");
  p.Font7(1, "txtAngularGuageFont", "Font", fRedCaption | fCollapsed, F::Font,
          "txtAngularGuageFontName", "txtAngularGuageFontSize", "chkAngularGuageBold",
          "chkAngularGuageItalic", "chkAngularGuageUnderline", "chkAngularGuageStrikeout",
          "txtAngularGuageFontColor", "Itaic", "Underline", true);
  p.Size(1, "txtAngularGuageSize", "txtAngularGuageHeight", "txtAngularGuageWidth");
  p.Position(1, "txtAngularGuagePosition", "txtAngularGuageTop", "txtAngularGuageLeft");
  p.Col(1, "txtAngularGuageBackColor", "back Color", {F::Color});
  p.Col(1, "txtAngularGuageAlarmColor", "Max alarm color", {F::MaxAlarmcolor});
  p.Col(1, "txtAngularGuageMinAlarmColor", "Min alarm color", {F::MinAlarmcolor});
  p.Cat("txtAngularGuageMiscellaneous", "miscellaneous");
  p.Txt(1, "txtAngularGuageText", "Text", {F::text});
  // The minimum and maximum are floats in the gauge record. WriteField reads them with StrictReal,
  // so a text that is no number raises EditError instead of being stored as 0.
  p.Num(1, "txtAngularGuageMinValue", "Min Value", {F::Gauge, S::GMin});
  p.Num(1, "txtAngularGuageMaxValue", "Max Value", {F::Gauge, S::GMax});
  p.Grp(1, "txtAngularGuageUnit", "Unit", fRedCaption | fCollapsed);
  p.Chk(2, "chkAngularGuageAutomaticUnit", "Automatic", {F::UnitAutomatic});
  p.Txt(2, "txtAngularGuageUnitText", "Text", {F::UnitText});
  // The unit has a font of its own, apart from the gauge's. Its size row starts at "0", as the
  // last argument of Font7 is left at its default.
  p.Font7(2, "txtAngularGuageUnitFont", "Font", 0, F::UnitFont, "txtAngularGuageUnitFontName",
          "txtAngularGuageUnitFontSize", "chkAngularGuageUnitBold", "chkAngularGuageUnitItalic",
          "chkAngularGuageUnitUnderline", "chkAngularGuageUnitStrikeout",
          "txtAngularGuageUnitFontColor", "Italic", "UnderLine");
  // The colours of the scale, ticks and labels belong to the gauge record, not to the object
  // itself; writing any of them creates that record if it is missing.
  p.Col(1, "txtAngularGuageScaleColor", "Scale Color", {F::Gauge, S::GScaleColor});
  p.Col(1, "txtAngularGuageMajorTicksColor", "Major Ticks Color", {F::Gauge, S::GMajorTicks});
  p.Col(1, "txtAngularGuageMinorTicksColor", "Minor Ticks Color", {F::Gauge, S::GMinorTicks});
  p.Col(1, "txtAngularGuageLabelsColor", "Labels Color", {F::Gauge, S::GLabels});
}

// Differs from the angular gauge in having an orientation and no unit group.
void LinearGaugePage(std::vector<PageDef>& out) {
  Builder p(out, "LinearGuageObjectProperties", editor::otLinearGauge, Handler::Form);
  GaugeTop(p, "txtLinearGuageInformation", "txtLinearGuageObjectType", "txtLinearGuageObjectName",
           "txtLinearGuageID", "txtLinearGuageValue", "txtLinearGuageStandardValue",
           "txtLinearGuageApperance");
  p.Font7(1, "txtLinearGuageFont", "Font", fRedCaption | fCollapsed, F::Font,
          "txtLinearGuageFontName", "txtLinearGuageFontSize", "chkLinearGuageBold",
          "chkLinearGuageItalic", "chkLinearGuageUnderline", "chkLinearGuageStrikeout",
          "txtLinearGuageFontColor", "Itaic", "Underline", true);
  p.Size(1, "txtLinearGuageSize", "txtLinearGuageHeight", "txtLinearGuageWidth");
  p.Position(1, "txtLinearGuagePosition", "txtLinearGuageTop", "txtLinearGuageLeft");
  p.Col(1, "txtLinearGuageBackColor", "back Color", {F::Color});
  p.Col(1, "txtLinearGuageAlarmColor", "Max alarm color", {F::MaxAlarmcolor});
  p.Col(1, "txtLinearGuageMinAlarmColor", "Min alarm color", {F::MinAlarmcolor});
  p.Cat("txtLinearGuageMiscellaneous", "miscellaneous");
  p.Txt(1, "txtLinearGuageText", "Text", {F::text});
  p.Num(1, "txtLinearGuageMinValue", "Min Value", {F::Gauge, S::GMin});
  p.Num(1, "txtLinearGuageMaxValue", "Max Value", {F::Gauge, S::GMax});
  // Vertical is stored as 0 and Horizontal as 1. The rule keeps writes to those two values, but
  // reading still uses the stored number as position, so a record holding 2 gives no text.
  p.List(1, "txtLinearGuageOrientation", "Orientation", {F::Gauge, S::GOrientation},
         {"Vertical", "Horizontal"}, fPickOnly, Rule::OneOrZero);
  p.Col(1, "txtLinearGuageScaleColor", "Scale Color", {F::Gauge, S::GScaleColor});
  p.Col(1, "txtLinearGuageMajorTicksColor", "Major Ticks Color", {F::Gauge, S::GMajorTicks});
  p.Col(1, "txtLinearGuageMinorTicksColor", "Minor Ticks Color", {F::Gauge, S::GMinorTicks});
  p.Col(1, "txtLinearGuageLabelsColor", "Labels Color", {F::Gauge, S::GLabels});
}

// A tank shares the gauge record for its range, orientation and scale colour, but offers no font,
// ticks or label colours.
void TankPage(std::vector<PageDef>& out) {
  Builder p(out, "TankObjectProperties", editor::otTank, Handler::Form);
  GaugeTop(p, "txtTankInformation", "txtTankObjectType", "txtTankObjectName", "txtTankID",
           "txtTankValue", "txtTankStandardValue", "txtTankApperance");
  p.Size(1, "txtTankSize", "txtTankHeight", "txtTankWidth");
  p.Position(1, "txtTankPosition", "txtTankTop", "txtTankLeft");
  p.Col(1, "txtTankBackColor", "Back Color", {F::Color});
  p.Col(1, "txtTankAlarmColor", "Max alarm color", {F::MaxAlarmcolor});
  p.Col(1, "txtTankMinAlarmColor", "Min alarm color", {F::MinAlarmcolor});
  p.Col(1, "txtTankBorderColor", "Border Color", {F::BorderColor});
  p.Cat("txtTankMiscellaneous", "miscellaneous");
  p.Num(1, "txtTankMinValue", "Min Value", {F::Gauge, S::GMin});
  p.Num(1, "txtTankMaxValue", "Max Value", {F::Gauge, S::GMax});
  p.List(1, "txtTankOrientation", "Orientation", {F::Gauge, S::GOrientation},
         {"Vertical", "Horizontal"}, fPickOnly, Rule::OneOrZero);
  // Flat is 0 and Metal is 1. The style is a field of the object, while the orientation above sits
  // in the gauge record.
  p.List(1, "txtTankStyle", "Style", {F::TankStyle}, {"Flat", "Metal"}, fPickOnly, Rule::OneOrZero);
  p.Col(1, "txtTankScaleColor", "Scale Color", {F::Gauge, S::GScaleColor});
}

void GraphScrollPage(std::vector<PageDef>& out) {
  // This page, both graphs, the lithology and the data table use Handler::ScrlBox; the other
  // eleven pages use Handler::Form.
  Builder p(out, "ScrlBoxObjectProperties", editor::otGraphScroll, Handler::ScrlBox);
  p.Info("txtScrlBoxInformation", "txtScrlBoxObjectType", "txtScrlBoxObjectName", "txtScrlBoxID");
  p.Cat("txtScrlBoxApperance", "Apperance");
  p.Size(1, "txtScrlBoxSize", "txtScrlBoxHeight", "txtScrlBoxWidth");
  p.Position(1, "txtScrlBoxPosition", "txtScrlBoxTop", "txtScrlBoxLeft");
  p.Col(1, "txtScrlBoxBackColor", "back Color", {F::Color});
  p.Num(1, "txtScrlBoxHeaderTop", "Header Top", {F::HeaderTop});
}

// The time and depth graph pages differ only in the few places marked.
void GraphPage(std::vector<PageDef>& out, bool depth) {
  // The item names of both pages differ only in this middle part, for example "txtTimeGraphScale"
  // and "txtDepthGraphScale". A row added through n therefore appears on both pages under matching
  // names.
  const char* g = depth ? "DepthGraph" : "TimeGraph";
  // A deque: the texts handed out stay where they are while more are added.
  static std::deque<std::string> keep;
  auto n = [&](const char* pre, const char* post) {
    keep.push_back(std::string(pre) + g + post);
    return keep.back().c_str();
  };
  Builder p(out, depth ? "DepthGraphObjectProperties" : "TimeGraphObjectProperties",
            depth ? editor::otDepthGraph : editor::otTimeGraph, Handler::ScrlBox);
  p.Info(n("txt", "Information"), n("txt", "ObjectType"), n("txt", "ObjectName"), n("txt", "ID"));
  p.Cat(n("txt", "Value"), "Value");
  // Both graph pages name the same button routine, so it cannot tell from the handler's name which
  // kind of graph it was called for.
  p.Button(1, n("txt", "Curves"), "Curves", "txtCurvesButtonClick");
  // Shown from the record but never written from here, since fFillOnly makes WriteField return
  // false.
  p.Num(1, n("txt", "CurvesCount"), "Curves Count", {F::CurveCount}, fReadOnly | fFillOnly);
  // Only the depth graph has a standard value of its own. The name is written out because it does
  // not follow the pattern of the rows around it; ReferencedItems lists it in the same spelling.
  if (depth)
    p.StdList(1, "txtDepthGraphDepthStandardValue", "Standard value", Lines::DepthStandardValues);
  p.Cat(n("txt", "Apperance"), "Apperance");
  p.Size(1, n("txt", "Size"), n("txt", "Height"), n("txt", "Width"));
  p.Position(1, n("txt", "Position"), n("txt", "Top"), n("txt", "Left"));
  p.Col(1, n("txt", "BackColor"), "back Color", {F::Color});
  p.Col(1, n("txt", "HeaderBackColor"), "Header Back Color", {F::headerColor});
  p.Col(1, n("txt", "BackLineColor"), "Back Line Color", {F::Gridcolor});
  p.Col(1, n("txt", "MinorGridColor"), "Minor Grid Color", {F::MinorGridcolor});
  // The reference is used for both limits before the next row is added, after which it may no
  // longer be valid.
  ItemDef& thick = p.Num(1, n("txt", "LineThickness"), "Grid Line Thickness", {F::lineThickness});
  thick.minValue = 1;
  thick.maxValue = 10;
  // Written as the position, 0 to 2. When read, 0 is DashDot, 1 is Dot and any other number shows
  // as Dash, so a stored 7 is displayed as "Dash".
  p.List(1, n("txt", "MinorGridStyle"), "Minor grid style", {F::MinorGridstyle},
         {"DashDot", "Dot", "Dash"}, fPickOnly, Rule::MinorGridStyle);
  p.Cat(n("txt", "Miscellaneous"), "miscellaneous");
  p.Chk(1, n("chk", "HideGridLineValue"), "Hide Grid Line Value", {F::hideGridValue});
  p.Num(1, n("txt", "MajorLines"), "Major Lines", {F::verticalLines});
  p.Num(1, n("txt", "VerticalMinorLines"), "Vertical Minor lines", {F::MinorGridLines});
  p.Num(1, n("txt", "HorizontalMinorLines"), "Horizontal Minor lines", {F::HMinorGridLines});
  if (depth) {
    // The same field holds different quantities on the two pages. Here it is a zoom factor, so
    // "1/20" is stored as 0.4.
    p.List(1, n("txt", "Scale"), "Scale", {F::scale}, kDepthScales, fPickOnly, Rule::DepthScale);
  } else {
    // Here the field holds the number in the line itself, so "30" is stored as 30.0. The lines
    // must stay plain numbers in this order because the rule goes by position; the unit is
    // therefore a suffix and not part of the text.
    p.List(1, n("txt", "Scale"), "Scale", {F::scale}, {"10", "30", "60"}, fPickOnly, Rule::TimeScale)
        .suffix = QStringLiteral("Min/Inch");
  }
  p.Num(1, n("txt", "CurvesSpace"), "Curves Space", {F::CurveSpace});
  // The base is a single character in the record: 'T' shows as Time and anything else as Depth. It
  // is refused twice on writing, by fFillOnly and again by the rule.
  p.List(1, n("txt", "GraphBase"), "Graph Base", {F::base}, {"Time", "Depth"},
         fReadOnly | fPickOnly | fFillOnly, Rule::GraphBase);
  p.Chk(1, n("chk", "Logarithmic"), "Logarithmic", {F::logarithmic}, fReadOnly | fFillOnly);
  p.Chk(1, n("chk", "ShowComment"), "Show Comments", {F::showComments});
  // Stored by position, 0 to 2, though the row is not limited to picking; WriteField refuses a
  // typed text that is none of the three lines.
  p.List(1, n("txt", "HintStyle"), "Hint Style", {F::HintStyle}, {"Transparent", "Gradiant", "Solid Color"});
  p.Col(1, n("txt", "HintBorderColor"), "Hint Border Color", {F::HintBorderBackColor});
  p.Col(1, n("txt", "HintBackColor"), "Hint Back Color", {F::HintBackColor});
  // The font groups from here on are given fewer rows than Font7 makes, with no italic, underline
  // or strike-out, so those parts of the fonts stay as the record has them.
  p.Grp(1, n("txt", "BaseTextFont"), "Base Text Font");
  p.FontName(2, n("txt", "BaseTextFontName"), "Name", {F::Basefont, S::Name});
  p.Num(2, n("txt", "BaseTextFontSize"), "Size", {F::Basefont, S::Size});
  p.Col(2, n("txt", "BaseTextFontColor"), "Color", {F::Basefont, S::FColor});
  p.Chk(2, n("chk", "BaseTextFontBold"), "Bold", {F::Basefont, S::Bold});
  p.Grp(1, n("txt", "CommentFont"), "Comment Font");
  p.FontName(2, n("txt", "CommentFontName"), "Name", {F::Commentfont, S::Name});
  p.Num(2, n("txt", "CommentFontSize"), "Size", {F::Commentfont, S::Size});
  p.Col(2, n("txt", "CommentFontColor"), "Color", {F::Commentfont, S::FColor});
  p.Chk(2, n("chk", "CommentFontBold"), "Bold", {F::Commentfont, S::Bold});
  // This group and the header font have no colour row either, in contrast to the base text and
  // comment fonts.
  p.Grp(1, n("txt", "SecBaseFont"), "Sec Base Font");
  p.FontName(2, n("txt", "SecBaseFontName"), "Name", {F::secBasetfont, S::Name});
  p.Num(2, n("txt", "SecBaseFontSize"), "Size", {F::secBasetfont, S::Size});
  p.Chk(2, n("chk", "SecBaseFontBold"), "Bold", {F::secBasetfont, S::Bold});
  p.Grp(1, n("txt", "HeaderFont"), "Header Font");
  p.FontName(2, n("txt", "HeaderFontName"), "Name", {F::Headerfont, S::Name});
  p.Num(2, n("txt", "HeaderFontSize"), "Size", {F::Headerfont, S::Size});
  p.Chk(2, n("chk", "HeaderFontBold"), "Bold", {F::Headerfont, S::Bold});
  p.Grp(1, n("txt", "TextFont"), "Value Text Font", fEditableGroup);
  // One of the few differences between the pages: the time graph centres this row and the next and
  // sets 15 drop-down rows, the depth graph does neither.
  p.FontName(2, n("txt", "TextFontName"), "Name", {F::CurveTextfont, S::Name}, depth ? 0u : uint32_t{fCentred})
      .dropRows = depth ? 0 : 15;
  p.Num(2, n("txt", "TextFontSize"), "Size", {F::CurveTextfont, S::Size}, depth ? 0u : uint32_t{fCentred});
  p.Chk(2, n("chk", "TextFontBold"), "Bold", {F::CurveTextfont, S::Bold});
}

void LithologyPage(std::vector<PageDef>& out) {
  Builder p(out, "LithologyObjectProperties", editor::otLithology, Handler::ScrlBox);
  p.Info("txtLithologyInformation", "txtLithologyObjectType", "txtLithologyObjectName", "txtLithologyID");
  p.Cat("txtLithologyValue", "Value");
  // Takes its lines from the depth standard values, as the depth graph and the data table do, and
  // not from the general list used by the gauges and text rows.
  p.StdList(1, "txtLithologyStandardValue", "Standard Values", Lines::DepthStandardValues);
  p.Cat("txtLithologyApperance", "Apperance");
  p.Size(1, "txtLithologySize", "txtLithologyHeight", "txtLithologyWidth");
  p.Position(1, "txtLithologyPosition", "txtLithologyTop", "txtLithologyLeft");
  p.Col(1, "txtLithologyBackColor", "back Color", {F::Color});
  p.Cat("txtLithologyMiscellaneous", "miscellaneous");
  // Shares both the lines and the rule with the depth graph, so a change to kDepthScales affects
  // both pages together.
  p.List(1, "txtLithologyScale", "Scale", {F::scale}, kDepthScales, fPickOnly, Rule::DepthScale);
  // Bound to hintBackcolor, a different field from the HintBackColor of the graph pages. The two
  // names differ only in case, so take care when copying rows.
  p.Col(1, "txtLithologyHintBackColor2", "Hint Back Color", {F::hintBackcolor});
  // Stored as a character, 'I' for Interpreted and 'C' for Cuttings, which is why the list needs a
  // rule of its own instead of a plain position.
  p.List(1, "txtLithologyLithType", "Lithology Type", {F::lithologyType}, {"Interpreted", "Cuttings"},
         fPickOnly, Rule::LithologyType);
  p.Grp(1, "txtLithologyHintTextFont", "Hint Text Font");
  p.FontName(2, "txtLithologyHintTextFontName", "Name", {F::Hintfont, S::Name});
  p.Num(2, "txtLithologyHintTextFontSize", "Size", {F::Hintfont, S::Size});
  p.Col(2, "txtLithologyHintTextFontColor", "Color", {F::Hintfont, S::FColor});
  p.Chk(2, "chkLithologyHintTextFontBold", "Bold", {F::Hintfont, S::Bold});
}

// Item names here do not follow one pattern, for instance "txtDatatableObjectType" beside
// "txtDataTableObjectName", so copy them exactly when referring to them.
void DataTablePage(std::vector<PageDef>& out) {
  Builder p(out, "DataTableObjectProperties", editor::otDataTable, Handler::ScrlBox);
  p.Info("txtDataTableInformation", "txtDatatableObjectType", "txtDataTableObjectName",
         "txtDataTableObjectID");
  p.Cat("NxTextItem1", "Value", fPlainCaption);
  p.StdList(1, "txtDataTableStandardValue", "Standard Value", Lines::DepthStandardValues, fCentred);
  p.Button(1, "btnDataTableCurves", "Curves", "btnDataTableCurvesButtonClick");
  // The count follows the record and cannot be typed: the row is disabled and WriteField turns it
  // away.
  p.Num(1, "txtDataTableCurvesCount", "Curves Count", {F::CurveCount}, fDisabled | fFillOnly);
  p.Cat("txtDataTableObjectAppearance", "Apperance");
  p.Size(1, "txtDataTableObjectSize", "txtDataTableHeight", "txtDataTableWidth");
  p.Position(1, "txtDataTablePosition", "txtDataTableTop", "txtDataTableLeft");
  p.Col(1, "txtDataTableBackColor", "back Color", {F::Color});
  // Four rows only, so Font7 is not used; italic, underline and strike-out cannot be set from this
  // page.
  p.Grp(1, "txtDataTableFont", "Font", fEditableGroup | fCollapsed);
  p.FontName(2, "txtDataTableFontName", "Name", {F::Font, S::Name});
  p.Num(2, "txtDataTableFontSize", "Size", {F::Font, S::Size}, fNoDecimals | fNoSign);
  p.Chk(2, "chkDataTableIsBold", "Bold", {F::Font, S::Bold});
  p.Col(2, "txtDataTableFontColor", "Color", {F::Font, S::FColor});
  p.List(1, "txtDataTableBorderStyle", "Border Style", {F::borderstyle}, {"None", "Single"}, fPickOnly);
  p.Cat("txtDataTablemiscellaneous", "miscellaneous", fPlainCaption);
  // The start text must be one of the lines. Time is stored as 0 and Depth as 1.
  p.List(1, "txtDataTableType", "Type", {F::Tabletype}, {"Time", "Depth"}).start = QStringLiteral("Time");
  // A whole number of seconds, held in an integer field; the interval for depth below is a
  // separate field and a real.
  p.Num(1, "txtDataTableTimeInterval", "Time Interval", {F::TimeInterval}, fNoDecimals | fNoSign)
      .suffix = QStringLiteral("Sec");
  ItemDef& di = p.Num(1, "txtDataTableDepthInterval", "Depth Interval", {F::DepthInterval}, fNoSign);
  di.start = QStringLiteral("0.0");
  // The rule makes WriteField read the text with editor::ReadFloat and not with StrictReal. The
  // size limit on the result depends on the binding and applies either way.
  di.rule = Rule::DepthInterval;
  p.Chk(1, "chkDataTableIgnoreNullValues", "Ignore NULL values", {F::IgnoreNullValues});
}

// Sixteen pages from fifteen functions, GraphPage being run twice. PageOf and PageNamed return the
// first match, so a second page with the same type or name would never be found.
std::vector<PageDef> MakePages() {
  std::vector<PageDef> out;
  ScreenPage(out);
  FramePage(out);
  LithologyHeaderPage(out);
  PicturePage(out);
  ValueBoxPage(out);
  TextBoxPage(out);
  LabelPage(out);
  AnalogGaugePage(out);
  LinearGaugePage(out);
  TankPage(out);
  GraphScrollPage(out);
  // The flag picks the time graph first and the depth graph second; everything else that differs
  // follows from it inside GraphPage.
  GraphPage(out, false);
  GraphPage(out, true);
  LithologyPage(out);
  DataTablePage(out);
  CommentBoxPage(out);
  return out;
}

} // namespace

// PageOf, PageNamed and Find hand out pointers into this table. They stay good because the vector
// is const and is not rebuilt.
const std::vector<PageDef>& Pages() {
  // Built on the first call and not at program start; the language guarantees that the
  // initialisation runs once even if several threads arrive together.
  static const std::vector<PageDef> pages = MakePages();
  return pages;
}

} // namespace inspector
