#pragma once
// The editor's screen model: one ScreenObject record per screen, object,
// graph and lithology column, kept in one flat list in document order and
// linked into a tree through Children.
#include "common/ScreenFormat.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace editor {

using TColorValue = int32_t;  // 0x00BBGGRR; system colours have the top bit set

// Field widths of the record's texts; a width of N holds N-1 UTF-16 units,
// so that the editor and the viewer cut a text at the same place. Exten,
// UnitText and the paths are the editor's own widths.
inline constexpr int kNameWidth = screenformat::Width::Name;
inline constexpr int kFontNameWidth = screenformat::Width::FontName;
inline constexpr int kTextWidth = screenformat::Width::Text;
inline constexpr int kTitleTextWidth = screenformat::Width::TitleText;
inline constexpr int kExtenWidth = 10;
inline constexpr int kPathWidth = 1000;
inline constexpr int kValueTextWidth = screenformat::Width::ValueText;
inline constexpr int kUnitTextWidth = 11;
inline constexpr int kStandardValueWidth = screenformat::Width::StandardValue;
// A curve's depth index holds two bytes more than a standard value.
inline constexpr int kDepthStandardValueWidth = 253;
inline constexpr int kCurveTitleWidth = screenformat::Width::CurveTitle;
inline constexpr int kCurveUnitWidth = screenformat::Width::CurveUnit;

// Cuts text to what a field of that width holds (width-1 UTF-16 units),
// never inside a character; the result is valid UTF-8 (bad bytes of the
// input become U+FFFD).
inline std::string CutToWidth(std::string_view text, int width) {
  return screenformat::CutToField(text, width, screenformat::CutUnit::Utf16);
}

namespace TC = screenformat::TypeCode;
enum ObjectType : int32_t {
  otFrame = TC::Frame,
  otLithologyHeader = TC::LithologyHeader,
  otPicture = TC::Picture,
  otValueBox = TC::ValueBox,
  otTextBox = TC::TextBox,
  otLabel = TC::Label,
  otAnalogGauge = TC::AnalogGauge,
  otLinearGauge = TC::LinearGauge,
  otTank = TC::Tank,
  otTimeGraph = TC::TimeGraph,
  otDepthGraph = TC::DepthGraph,
  otLithology = TC::Lithology,
  otGraphScroll = TC::PerformanceGraph,
  otScreen = TC::Screen,
  otDataTable = TC::DataTable,
  otCommentBox = TC::CommentBox,
};

using ObjectFont = screenformat::BasicObjectFont<std::string>;

struct ObjectRect {
  int32_t top = 0;
  int32_t left = 0;
  int32_t height = 0;
  int32_t width = 0;
  bool operator==(const ObjectRect&) const = default;
};

struct GaugeScale {
  float min = 0;
  float max = 0;
  TColorValue scaleColor = 0;
  TColorValue majorTicksColor = 0;
  TColorValue minorTicksColor = 0;
  TColorValue GuageLabelColor = 0;
  int32_t orientation = 0;  // 0 vertical, 1 horizontal
  bool operator==(const GaugeScale&) const = default;
};

struct ScreenCurve {
  int32_t id = 0;
  std::string standardvalue;       // user's name
  std::string Depthstandardvalue;  // user's name of the depth index
  float min = 0;
  float max = 0;
  TColorValue Color = 0;
  int32_t LineThickness = 0;
  std::string CurveTitle;
  bool HideCurve = false;
  std::string Unit;
  bool AutomaticUnit = false;
  int32_t Precision = 0;
  bool ApplyPrecision = false;
  int32_t XHistogramInterval = 0;
  int32_t YHistogramInterval = 0;
  bool IsHistogram = false;
  bool IsReversed = false;
  bool HideValues = false;
  bool HideQuarterValues = false;
  int32_t TextDistance = 0;
  int32_t Curve_Style = 0;
  int32_t Hashering_Style = 0;
  TColorValue Hashering_Color = 0;
  int32_t CurveType = 0;
  bool operator==(const ScreenCurve&) const = default;
};

// One record for all object types; each type uses the fields it needs.
// The record owns its sub-records and its curves; Children holds
// references only (the flat list owns every record).
struct ScreenObject {
  uint8_t FromClipboard = 0;
  uint8_t KeepPosition = 0;
  int32_t id = 0;
  std::string Name;
  // The name a graph or lithology column carries in its file when that is
  // not the editor's own name of its control; written back in its place.
  std::string GivenName;
  bool HistoryScreen = false;
  int32_t type = 0;
  int32_t top = 0;
  int32_t left = 0;
  int32_t height = 0;
  int32_t width = 0;
  int32_t TimeInterval = 0;
  float DepthInterval = 0;
  int32_t Tabletype = 0;  // 0 time table, other depth table
  bool IgnoreNullValues = false;
  int32_t PicSize = 0;
  std::string exten;
  std::string BackImagePath;
  std::string background;  // stored picture, Base64
  int32_t lbltype = 0;     // 0 text, 1 value, 2 unit
  QWidget* ParentControl = nullptr;
  std::string text;
  int32_t borderstyle = 0;
  int32_t Pramborderstyle = 0;
  int32_t ShowAs = 0;
  std::unique_ptr<ObjectFont> Font;
  std::unique_ptr<GaugeScale> Gauge;
  std::string TitleText;
  std::unique_ptr<ObjectFont> TitleFont;
  TColorValue MaxAlarmcolor = 0;
  TColorValue MinAlarmcolor = 0;
  TColorValue TitleColor = 0;
  std::unique_ptr<ObjectRect> TitleRect;
  std::string ValueText;
  std::unique_ptr<ObjectFont> ValueFont;
  std::unique_ptr<ObjectRect> ValueRect;
  TColorValue ValueColor = 0;
  int32_t Precision = 0;
  bool ApplyPrecision = false;
  std::string UnitText;
  std::unique_ptr<ObjectFont> UnitFont;
  std::unique_ptr<ObjectRect> UnitRect;
  TColorValue UnitColor = 0;
  bool UnitAutomatic = false;
  std::string standardvalue;  // user's name
  std::string PicturePath;
  float scale = 0;
  char base = 0;  // 'T' time-based, 'D' depth-based
  bool logarithmic = false;
  int32_t verticalLines = 0;
  TColorValue color = 0;
  TColorValue BorderColor = 0;
  int32_t TankStyle = 0;
  int32_t HeaderTop = 0;
  TColorValue Gridcolor = 0;
  TColorValue headerColor = 0;
  int32_t lineThickness = 0;
  std::unique_ptr<ObjectFont> Basefont;
  std::unique_ptr<ObjectFont> Commentfont;
  std::unique_ptr<ObjectFont> secBasetfont;
  std::unique_ptr<ObjectFont> CurveTextfont;
  std::unique_ptr<ObjectFont> Headerfont;
  std::vector<std::unique_ptr<ScreenCurve>> Curves;
  int32_t CurveCount = 0;
  bool hideGridValue = false;
  int32_t CurveSpace = 0;
  bool showComments = false;
  char lithologyType = 0;  // 'I' interpreted, 'C' cuttings
  TColorValue MinorGridcolor = 0;
  int32_t MinorGridLines = 0;
  int32_t HMinorGridLines = 0;
  int32_t MinorGridstyle = 0;
  TColorValue hintBackcolor = 0;
  std::unique_ptr<ObjectFont> Hintfont;
  QWidget* DesignerControl = nullptr;
  QWidget* HeaderControl = nullptr;
  std::vector<ScreenObject*> Children;
  TColorValue HintBackColor = 0;
  TColorValue HintBorderBackColor = 0;
  int32_t HintStyle = 0;
  TColorValue Msg1Color = 0;
  TColorValue Msg2Color = 0;
  int32_t TimeColWidth = 0;
};

// A list that owns its records.
using ScreenObjectList = std::vector<std::unique_ptr<ScreenObject>>;

// The type code of a type text of the screen file (exact, case-sensitive);
// any other text gives 14.
int32_t GetObjectTypeCode(std::string_view typeText);
// The type text the screen file carries for a code; empty for 14 and
// unknown codes.
const char* ObjectTypeFileText(int32_t code);
// The name the editor shows for a code; "Error" for unknown codes.
const char* ObjectTypeText(int32_t code);

// Removes rec from every Children list of the list's records.
void UnlinkFromParents(ScreenObjectList& list, const ScreenObject* rec);
// The first record with this Name, or nullptr.
ScreenObject* FindByName(const ScreenObjectList& list, std::string_view name);

// One row of a standard-value table.
struct StandardValueEntry {
  std::string StandardValue;
  std::string UserValue;
};

// The editor's mapping between the user's names and standard values. The
// screen file carries standard values, the model the user's names; both
// tables are looked in, the standard-value table first, so that the depth
// standard values of depth graphs, lithology columns and data tables are
// kept too.
class StandardValueMap {
public:
  StandardValueMap() = default;
  StandardValueMap(std::vector<StandardValueEntry> standard,
                   std::vector<StandardValueEntry> depth)
      : m_standard(std::move(standard)), m_depth(std::move(depth)) {}

  void SetTables(std::vector<StandardValueEntry> standard, std::vector<StandardValueEntry> depth) {
    m_standard = std::move(standard);
    m_depth = std::move(depth);
  }
  const std::vector<StandardValueEntry>& StandardValues() const { return m_standard; }
  const std::vector<StandardValueEntry>& DepthStandardValues() const { return m_depth; }

  // The standard value of a user's name; "Error" when neither table has it.
  std::string GetStandardValue(std::string_view userValue) const;
  // The user's name of a standard value; empty when neither table has it.
  std::string GetUserValue(std::string_view standardValue) const;

private:
  std::vector<StandardValueEntry> m_standard;
  std::vector<StandardValueEntry> m_depth;
};

// The open screen: every record in document order (item 0 the screen
// record), the records of the last paste, and the standard-value mapping.
struct EditorModel {
  ScreenObjectList ScreenObjects;
  ScreenObjectList PastedObjects;
  StandardValueMap StandardValues;

  ScreenObject* Screen() const { return ScreenObjects.empty() ? nullptr : ScreenObjects[0].get(); }
  // Frees every record, last first (New and Open).
  void Clear();
  // Removes rec from its parent's Children and from ScreenObjects, and frees
  // it. Its children are the caller's to delete first.
  void DeleteRecord(ScreenObject* rec);
};

} // namespace editor
