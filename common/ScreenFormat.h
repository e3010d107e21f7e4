#pragma once
// The screen file's vocabulary that the viewer, the editor and the print
// program share: type codes and type texts, the field widths the three agree
// on, the default font, new-record defaults, and the one way a text is cut to
// a field. Each program keeps its own record structs; widths and defaults on
// which the programs differ stay with the program.
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace screenformat {

// The most objects (objects, tracks and lithology columns) one screen file
// may hold: each becomes a widget, and Qt paints the siblings of one parent
// recursively, so some 30,000 of them overflow the stack. A reader stops at
// the limit with what it read; TooManyObjectsText is its one message.
constexpr int kMaxObjects = 20000;
QString TooManyObjectsText();

// Type codes of a record of the screen file (viewer and editor).
namespace TypeCode {
constexpr int Frame = 1;
constexpr int LithologyHeader = 2;
constexpr int Picture = 3;
constexpr int ValueBox = 4;
constexpr int TextBox = 5;
constexpr int Label = 6;
constexpr int AnalogGauge = 7;
constexpr int LinearGauge = 8;
constexpr int Tank = 9;
constexpr int TimeGraph = 10;
constexpr int DepthGraph = 11;
constexpr int Lithology = 12;
constexpr int PerformanceGraph = 13; // the graph scroll
constexpr int Screen = 14;
constexpr int DataTable = 15;
constexpr int CommentBox = 16;
} // namespace TypeCode

// The code of a type text, compared exactly and case-sensitively; any other
// text, the empty one included, gives TypeCode::Screen.
int TypeCodeOf(std::string_view typeText);
int TypeCodeOf(const QString& typeText);
// The type text the file carries for a code; empty for the screen and for
// codes outside the table.
const char* TypeTextOf(int code);

// Widths of the text fields all three programs give the same width. A field
// of width N keeps at most N - 1 units of what the file gives.
namespace Width {
constexpr int Name = 251;
constexpr int FontName = 252;
constexpr int Text = 252;
constexpr int TitleText = 252;
constexpr int ValueText = 20;
constexpr int StandardValue = 251;
constexpr int CurveTitle = 251;
constexpr int CurveUnit = 20;
} // namespace Width

// A font block of a record. The viewer and the print program hold its name
// as a QString (ObjectFont), the editor's model as a std::string.
template <class Text> struct BasicObjectFont {
  Text Name;
  int32_t size = 0;  // points
  int32_t color = 0; // 0x00BBGGRR
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  bool operator==(const BasicObjectFont&) const = default;
};
using ObjectFont = BasicObjectFont<QString>;

// The font a record gets where the file carries none (a track's curve text).
inline constexpr const char* kDefaultFontName = "Arial";
inline constexpr int32_t kDefaultFontSize = 8;

// What a new object record (an object element) starts with.
namespace NewObject {
constexpr int32_t ShowAs = 0;
constexpr int32_t MaxAlarmcolor = 255;   // red
constexpr int32_t MinAlarmcolor = 65535; // yellow
constexpr int32_t TankStyle = 1;
constexpr int32_t BorderColor = 0;
constexpr bool IgnoreNullValues = false;
} // namespace NewObject

// Sets those defaults on a program's own record.
template <typename Record> void SetNewObjectDefaults(Record& r) {
  r.ShowAs = NewObject::ShowAs;
  r.MaxAlarmcolor = NewObject::MaxAlarmcolor;
  r.MinAlarmcolor = NewObject::MinAlarmcolor;
  r.TankStyle = NewObject::TankStyle;
  r.BorderColor = NewObject::BorderColor;
  r.IgnoreNullValues = NewObject::IgnoreNullValues;
}

// What a new track (graph element) starts with, where the programs agree.
namespace NewTrack {
constexpr int32_t HintStyle = 2;
constexpr int32_t HintBorderBackColor = 0;
} // namespace NewTrack

// What a new curve starts with.
namespace NewCurve {
constexpr int32_t Hashering_Style = 2;
constexpr int32_t Hashering_Color = 16711680; // blue
} // namespace NewCurve

// Where a reader of a flat record list stands: the record that receives
// leaf values (the one created last) and the curve of it that receives curve
// values. Each read has its own, so reads never share a cursor.
template <typename Record> struct ReadPosition {
  using List = std::vector<std::unique_ptr<Record>>;
  explicit ReadPosition(List& l) : list(l) {}
  List& list;
  int CurrentObjectIndex = 0;
  int CurrentCurveIndex = -1;

  // nullptr where the position names no record or curve.
  Record* CurrentRecord() const {
    if (CurrentObjectIndex < 0 || static_cast<size_t>(CurrentObjectIndex) >= list.size())
      return nullptr;
    return list[static_cast<size_t>(CurrentObjectIndex)].get();
  }
  auto* CurrentCurve() const {
    Record* r = CurrentRecord();
    using Curve = typename decltype(r->Curves)::value_type;
    if (!r || CurrentCurveIndex < 0 || static_cast<size_t>(CurrentCurveIndex) >= r->Curves.size())
      return static_cast<Curve*>(nullptr);
    return &r->Curves[static_cast<size_t>(CurrentCurveIndex)];
  }
};

// The unit a field counts its width in: texts held as QString count UTF-16
// units; fixed binary fields count the bytes of their UTF-8 form.
enum class CutUnit { Utf16, Utf8Bytes };

// The text cut to what a field of the given width holds (width - 1 units),
// never inside a character: a surrogate pair or a UTF-8 sequence that does
// not fit whole is left out whole.
QString CutToField(const QString& text, int width);
// The same for UTF-8 text. The text is first made valid UTF-8 by the reading
// rule (ValidUtf8), so the result always is.
std::string CutToField(std::string_view utf8, int width, CutUnit unit);

} // namespace screenformat
