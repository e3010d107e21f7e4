#pragma once
// The print program's records of one print job and their reader. The
// viewer and the editor keep records under the same names with other
// layouts and type codes, so these live in namespace tarrow.
#include "common/ScreenFormat.h"

#include <QString>
#include <pugixml.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace tarrow {

// Type codes of a record, from the text of its type element.
namespace PrintType {
constexpr int TimeGraph = 1;
constexpr int DepthGraph = 2;
constexpr int Lithology = 3;
constexpr int PerformanceGraph = 4;
constexpr int Other = 5;
} // namespace PrintType

// Widths of the fixed text fields: a field of width N keeps at most N - 1
// characters.
namespace FieldWidth {
constexpr int FontName = screenformat::Width::FontName;
constexpr int CurveTitle = screenformat::Width::CurveTitle;
} // namespace FieldWidth

// A job never carries italic.
using ObjectFont = screenformat::ObjectFont;

// One value of one curve. key: time graphs, seconds counted from the job's
// startIndex; depthKey: depth graphs, the depth below the track's top.
struct point_struct {
  float value = 0;
  int32_t key = 0;
  float depthKey = 0;
};

struct CurveObj {
  int32_t id = 0;
  float min = 0;
  float max = 0;
  int32_t Color = 0;
  int32_t LineThickness = 0;
  QString CurveTitle;
  bool HideCurve = false;
  bool ApplyPrecision = false;
  int32_t Precision = 0;
  int32_t XHistogramInterval = 0;
  int32_t YHistogramInterval = 0;
  bool IsHistogram = false;
  std::vector<point_struct> Points; // in document order
  QString Unit;
  int32_t CurveType = 0; // 0 and 2 numbers, 1 activity codes
  bool HideValues = false;
  bool HideQuarterValues = false;
  int32_t TextDistance = 0;
  int32_t Curve_Style = 0;
  int32_t Hashering_Style = screenformat::NewCurve::Hashering_Style;
  int32_t Hashering_Color = screenformat::NewCurve::Hashering_Color;
  bool IsReversed = false;
};

struct Comment_struct {
  int32_t position = 0; // seconds counted from the job's startIndex
  QString text;
};

struct Interval_struct {
  int32_t id = 0;
  int32_t start = 0; // top depth
  int32_t end = 0;   // bottom depth
};

struct Lithology_Struct2 {
  int32_t id = 0; // of its interval
  int32_t code = 0;
  int32_t percent = 0;
  QString path;
};

// The element a record was made from; which lists a record uses follows
// from it.
enum class RecordKind { Root, Object, Graph, Lithology };

struct ScreenObject {
  RecordKind Kind = RecordKind::Root;
  int32_t id = 0;
  int32_t type = PrintType::Other;
  int32_t printtime = 0;
  int32_t top = 0;
  int32_t left = 0;
  int32_t height = 0;
  int32_t width = 0;
  int32_t startIndex = 0;
  QString well;
  QString wellbore;
  float scale = 0;
  char base = 0; // 'T' time, 'D' depth
  bool logarithmic = false;
  int32_t verticalLines = 0;
  int32_t backcolor = 0;
  int32_t Gridcolor = 0;
  int32_t headerColor = 0;
  int32_t lineThickness = 0;
  std::optional<ObjectFont> Basefont;
  std::optional<ObjectFont> Commentfont;
  std::optional<ObjectFont> secBasetfont;
  std::optional<ObjectFont> CurveTextfont;
  std::optional<ObjectFont> Headerfont;
  std::vector<CurveObj> Curves; // graphs: curve number = index
  int32_t CurveCount = 0;        // page composition
  bool hideGridValue = false;
  int32_t CurveSpace = 0;
  char lithologyType = 0; // 'I' interpreted, 'C' cuttings
  int32_t MinorGridcolor = 0;
  int32_t MinorGridLines = 0;
  int32_t HMinorGridLines = 0;
  int32_t MinorGridstyle = 0;
  int32_t startDepth = 0;
  QWidget* DisplayControl = nullptr; // page composition; not owned
  QWidget* HeaderControl = nullptr;  // page composition; not owned
  std::vector<ScreenObject*> Children; // records of the flat list, not owned
  std::vector<Comment_struct> Comments;         // graphs
  std::vector<Interval_struct> Intervals;       // lithology columns
  std::vector<Lithology_Struct2> Lithologies;   // lithology columns, all pieces
};

// The whole job in document order: the root record first, then every
// object, graph and lithology record as its element opens.
using PrintJobList = std::vector<std::unique_ptr<ScreenObject>>;

int GetPrintTypeCode(const QString& text);

// Reads the job file into list (empty when called). Never throws: a failure
// ends the reading with one error-log entry, and the records read until then
// stay in list.
void ReadXmlFile(const QString& fileName, PrintJobList& list);
// The same for a job already in memory.
void ReadXmlBytes(const QByteArray& bytes, PrintJobList& list);

// Handles node's children and everything below them, with a position of its
// own that starts at the first record of list; a loop, never a recursion.
// Elements nested more than 256 levels deep end it. Throws
// std::runtime_error on a fault; ReadXmlFile catches it.
void ReadPrintJobNode(const pugi::xml_node& node, PrintJobList& list);

} // namespace tarrow
