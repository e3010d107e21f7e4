#pragma once
// The property pages as data: every page is a list of items (component
// name, caption, kind, nesting, settings) and each value item names the
// record field it shows. The fill and the edit handlers go through these
// descriptions, so a field is converted the same way in both directions.
#include "editor/EditorModel.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace inspector {

enum class Kind { Category, Group, Text, Number, Check, Colour, FontName, List, ImagePath, Button };

// Settings of an item.
enum Flag : uint32_t {
  fDisabled = 1u << 0,
  fHidden = 1u << 1,
  fReadOnly = 1u << 2,   // shown but not editable
  fCollapsed = 1u << 3,
  fRedCaption = 1u << 4,
  fPlainCaption = 1u << 5,
  fOwnStyle = 1u << 6,   // Bold/Italic/Underline/StrikeOut captions drawn in their style
  fPickOnly = 1u << 7,   // a list that takes only its lines
  fFillOnly = 1u << 8,   // the fill writes it, an edit writes nothing
  fNoDecimals = 1u << 9,
  fNoSign = 1u << 10,
  fCentred = 1u << 11,
  fEditableGroup = 1u << 12,
};

// The record field an item shows: a plain field, or a member of one of the
// font, rectangle or gauge records.
enum class F : uint8_t {
  None,
  TypeName, Name, Id, Top, Left, Height, Width,
  BackImagePath, HistoryScreen, Color, TitleText, TitleColor, MaxAlarmcolor, MinAlarmcolor,
  borderstyle, Pramborderstyle, standardvalue, text, ShowAs, ApplyPrecision, Precision, lbltype,
  ValueText, ValueColor, UnitText, UnitColor, UnitAutomatic, BorderColor, TankStyle, PicturePath,
  TimeColWidth, Gridcolor, Msg1Color, Msg2Color, HeaderTop, CurveCount, headerColor,
  MinorGridcolor, lineThickness, MinorGridstyle, hideGridValue, verticalLines, MinorGridLines,
  HMinorGridLines, scale, CurveSpace, base, logarithmic, showComments, HintStyle,
  HintBorderBackColor, HintBackColor, hintBackcolor, lithologyType, Tabletype, TimeInterval,
  DepthInterval, IgnoreNullValues,
  // Sub-records; the member is chosen by S.
  Font, TitleFont, ValueFont, UnitFont, Basefont, Commentfont, secBasetfont, CurveTextfont,
  Headerfont, Hintfont, TitleRect, ValueRect, UnitRect, Gauge,
};
enum class S : uint8_t {
  None,
  Name, Size, FColor, Bold, Italic, Underline, StrikeOut,
  RTop, RLeft, RHeight, RWidth,
  GMin, GMax, GScaleColor, GMajorTicks, GMinorTicks, GLabels, GOrientation,
};
struct Bind {
  F field = F::None;
  S sub = S::None;
  bool operator==(const Bind&) const = default;
};

// Conversions beyond the plain ones of the item's kind.
enum class Rule : uint8_t {
  None,
  TimeScale,       // lines 10/30/60 minutes per inch
  DepthScale,      // lines 1/5 ... 1/200
  MinorGridStyle,  // 0, 1, anything else the last line
  GraphBase,       // 'T' the first line, any other character the second
  LithologyType,   // 'I' the first line, else the second; edits store 'I' or 'C'
  OneOrZero,       // edits store 1 for the second line, else 0
  DepthInterval,   // edits read the leading number as strtod does
};

// Where a page's edits go.
enum class Handler { Form, ScrlBox };

// Lines of a list: fixed, or the user values of a standard-value table
// (added at start-up).
enum class Lines { Fixed, StandardValues, DepthStandardValues };

struct ItemDef {
  QString name;
  QString caption;
  Kind kind = Kind::Text;
  int depth = 0;  // 0 category, 1 under a category, 2 under a group, ...
  uint32_t flags = 0;
  Bind bind;
  Rule rule = Rule::None;
  Lines linesFrom = Lines::Fixed;
  QStringList lines;
  QString start;          // value before the first fill
  QString suffix;         // fixed text after the value
  QString buttonHandler;  // button items: the handler their click runs
  int minValue = 0, maxValue = 0;  // numbers: 0/0 is no limit
  int dropRows = 0;                // lists: rows dropped down, 0 the usual
  bool has(uint32_t f) const { return (flags & f) != 0; }
};

struct PageDef {
  QString name;
  int type = 0;
  Handler handler = Handler::Form;
  std::vector<ItemDef> items;
  // The item of this name, compared without regard to case; nullptr if none.
  const ItemDef* Find(const QString& item) const;
};

// The sixteen pages in the order the main window holds them.
const std::vector<PageDef>& Pages();
// The page of a type code; nullptr for codes outside 1..16.
const PageDef* PageOf(int type);
const PageDef* PageNamed(const QString& name);

// Refused edit text; the message is shown to the user, the field keeps
// its value.
class EditError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The conversions between item text and field values.
// "#RRGGBB" of a colour, red in the low byte; the top byte is not shown.
QString ColorToWeb(editor::TColorValue c);
// A web colour ("#" optional) to a colour; refuses other text with
// "Invalid Color string".
editor::TColorValue WebToColor(const QString& text);
// Single precision shown as a double with 15 significant digits.
QString RealText(float v);
// The whole text as a real ("." separator); refuses other text with
// "'<text>' is not a valid floating point value".
float StrictReal(const QString& text);
// The whole text as an integer; refuses other text with
// "'<text>' is not a valid integer value".
int32_t StrictInt(const QString& text);
// The leading integer (blanks, sign, digits); 0 without digits; clamped to
// the int32 range.
int32_t LeadingNumber(const QString& text);
// The six depth scales the depth lists offer, and the line a scale shows
// (none for values between the bands).
float DepthScaleValue(int line);
std::optional<int> DepthScaleLine(float scale);

// The text the fill writes for an item (nothing: the item keeps its text).
// For list items the text is the chosen line.
std::optional<QString> FieldText(const editor::ScreenObject& rec, const ItemDef& item,
                                 const QStringList& lines);
// Writes an edit into the record by the item's binding and kind. Returns
// false when the item writes nothing. Throws EditError for refused text.
bool WriteField(editor::ScreenObject& rec, const ItemDef& item, const QString& text,
                const QStringList& lines);

// Names the handlers and fills use beyond the bindings (dependent items),
// listed so that a check can prove each is on its page.
struct ItemRef {
  int type;
  const char* name;
};
const std::vector<ItemRef>& ReferencedItems();

} // namespace inspector
