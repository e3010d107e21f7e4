#pragma once
// The viewer's in-memory model of one screen: a flat list of records, the
// screen record first, filled by the screen file reader and completed by the
// screen window. The editor and the print program keep records under the same
// names with other layouts, so these live in namespace viewer.
#include "common/ScreenFormat.h"

#include <QImage>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace viewer {

// Type codes of the screen file (shared with the editor).
namespace ObjectType {
using namespace screenformat::TypeCode;
} // namespace ObjectType

// Field widths in the screen format's terms: a field of width N keeps at most
// N - 1 UTF-16 units of what the file gives. Exten, UnitText and
// DepthStandardValue are the viewer's own; the others all programs share.
namespace FieldWidth {
namespace W = screenformat::Width;
constexpr int Name = W::Name;
constexpr int ScreenName = W::Name;
constexpr int StandardValue = W::StandardValue;
constexpr int DepthStandardValue = 254;
constexpr int Exten = 12;
constexpr int Text = W::Text;
constexpr int TitleText = W::TitleText;
constexpr int ValueText = W::ValueText;
constexpr int UnitText = 12;
constexpr int FontName = W::FontName;
constexpr int CurveTitle = W::CurveTitle;
constexpr int CurveUnit = W::CurveUnit;
} // namespace FieldWidth

// text cut to a field of the given width (width - 1 UTF-16 units); a
// surrogate pair is never split.
inline QString CutToField(const QString& text, int width) {
  return screenformat::CutToField(text, width);
}

// The writer puts "Error" where a record has no standard value; an empty text
// means the same. Later code asks this instead of comparing with "Error".
bool HasStandardValue(const QString& standardValue);

using ObjectFont = screenformat::ObjectFont;

// The font given to a block the file does not carry: the same face and size
// a track's curve text starts with.
ObjectFont DefaultObjectFont();

struct ObjectRect {
  int32_t top = 0;
  int32_t left = 0;
  int32_t height = 0;
  int32_t width = 0;
};

struct GaugeScale {
  float min = 0;
  float max = 0;
  int32_t scaleColor = 0;
  int32_t majorTicksColor = 0;
  int32_t minorTicksColor = 0;
  int32_t GuageLabelColor = 0;
  int32_t orientation = 0;
};

// One curve of a time or depth track, or one column of a data table.
struct CurveObj {
  int32_t id = 0;
  QString standardvalue;
  QString Depthstandardvalue;
  float min = 0;
  float max = 0;
  int32_t Color = 0;
  int32_t LineThickness = 0;
  QString CurveTitle;
  bool HideCurve = false;
  QString Unit;
  bool AutomaticUnit = false;
  bool ApplyPrecision = false;
  int32_t Precision = 0;
  int32_t XHistogramInterval = 0;
  int32_t YHistogramInterval = 0;
  bool IsHistogram = false;
  bool IsReversed = false;
  bool HideValues = false;
  bool HideQuarterValues = false;
  int32_t CurveType = 0;
  uint8_t Curve_Style = 0;
  int32_t Hashering_Style = screenformat::NewCurve::Hashering_Style;
  int32_t Hashering_Color = screenformat::NewCurve::Hashering_Color;
  QString RealtimeUID;
  QString DepthRealtimeMnemonic;
  int32_t TextDistance = 0;
  QString RealtimeMnemonic;

  bool HasStandardValue() const { return viewer::HasStandardValue(standardvalue); }
  bool HasDepthStandardValue() const { return viewer::HasStandardValue(Depthstandardvalue); }
};

// The screen itself, or one object, track, lithology column or graph scroll.
// Fields marked "window" are set by the screen window, never from the file.
struct ScreenObject {
  int32_t id = 0;
  bool HistoryScreen = false;
  QString Name;
  int32_t type = 0;
  int32_t top = 0;
  int32_t left = 0;
  int32_t height = 0;
  int32_t width = 0;
  int32_t TimeInterval = 0;
  float DepthInterval = 0;
  int32_t Tabletype = 0;
  bool IgnoreNullValues = false;
  int32_t BorderColor = 0;
  int32_t TankStyle = 0;
  QString background; // Base64, undecoded
  int32_t PicSize = 0;
  QString exten;
  int32_t lbltype = 0;
  QString text;
  int32_t borderstyle = 0;
  int32_t Pramborderstyle = 0;
  int32_t ShowAs = 0;
  int32_t Precision = 0;
  int32_t MaxAlarmcolor = 0;
  int32_t MinAlarmcolor = 0;
  bool ApplyPrecision = false;
  std::optional<ObjectFont> font;
  std::optional<GaugeScale> Gauge;
  QString TitleText;
  std::optional<ObjectFont> TitleFont;
  int32_t TitleColor = 0;
  std::optional<ObjectRect> TitleRect;
  QString ValueText;
  std::optional<ObjectFont> ValueFont;
  std::optional<ObjectRect> ValueRect;
  int32_t ValueColor = 0;
  QString UnitText;
  std::optional<ObjectFont> UnitFont;
  std::optional<ObjectRect> UnitRect;
  int32_t UnitColor = 0;
  bool UnitAutomatic = false;
  QString standardvalue;
  QString ObjectBackground; // Base64, undecoded
  float scale = 0;
  char base = 0;
  bool logarithmic = false;
  int32_t verticalLines = 0;
  int32_t color = 0;
  int32_t HeaderTop = 0;
  int32_t Gridcolor = 0;
  int32_t headerColor = 0;
  int32_t lineThickness = 0;
  std::optional<ObjectFont> Basefont;
  std::optional<ObjectFont> Commentfont;
  std::optional<ObjectFont> secBasetfont;
  std::optional<ObjectFont> Headerfont;
  std::optional<ObjectFont> CurveTextfont;
  std::vector<CurveObj> Curves;
  int32_t CurveCount = 0; // window
  bool hideGridValue = false;
  int32_t CurveSpace = 0;
  bool showComments = false;
  char lithologyType = 0;
  int32_t MinorGridcolor = 0;
  int32_t CurveHashColor = 0; // never set in the viewer
  int32_t MinorGridLines = 0;
  int32_t HMinorGridLines = 0;
  int32_t MinorGridstyle = 0;
  int32_t Zoom = 0;
  int32_t hintBackcolor = 0;
  std::optional<ObjectFont> Hintfont;
  QWidget* DisplayControl = nullptr; // window; not owned
  QWidget* HeaderControl = nullptr;  // window; not owned
  std::vector<ScreenObject*> Children; // records of the flat list, not owned
  int32_t HintBackColor = 0;
  int32_t HintBorderBackColor = 0;
  int32_t HintStyle = 0;
  float EndDepth = 0;         // window: end of the depth window (its last depth)
  bool AutoScroll = false;    // window: the table or messages box follows new rows
  int32_t StartDepth = 0;     // window: start (top) of the depth window
  int32_t TableStartTime = 0; // window
  int32_t Msg1Color = 0;
  int32_t Msg2Color = 0;
  int32_t TimeColWidth = 0;
  int32_t WindowTime = 0; // window: start of a time track's history window
  // The history mark: true on every object, graph and lithology record read;
  // only marked records are built and loaded.
  bool LoadFlag = false;
  QString RealtimeUID;      // window
  QString RealtimeMnemonic; // window

  bool HasStandardValue() const { return viewer::HasStandardValue(standardvalue); }
};

// The flat list: owns every record, the screen record first, the others in
// the order of their opening tags in the file.
using ScreenObjectList = std::vector<std::unique_ptr<ScreenObject>>;

// Gives a record the sub-records its kind's file block carries but the file
// left out (fonts, placements, scale), so builders never meet an empty one.
void FillMissingSubRecords(ScreenObject& record);

// Scale factor of a window extent over a screen's design extent; a design
// extent of 0 or less means "use the window's size" (factor 1).
double ScreenScale(int windowExtent, int designExtent);

// The picture of a screen background or a Picture object, decoded in memory
// from the bytes its text holds (no file is written from a name the screen
// file chose). exten is tried first; an extension that names no format, or
// the wrong one, leaves the bytes to say what they are. picSize must be
// above 0 and within the decoded bytes, and is never used to size a buffer.
// A null image when there is no plausible picture.
QImage DecodeScreenPicture(const QString& base64, const QString& exten, int32_t picSize);

} // namespace viewer
