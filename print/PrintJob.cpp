/*
 * Reads a print job from XML into a flat list of ScreenObject records linked by child pointers.
 * ReadXmlFile loads the bytes, ReadXmlBytes parses them and checks the root, and ReadPrintJobNode
 * hands the elements below it to HandleChild. Elements that open a record or curve advance the
 * indexes in ReadState, and later leaves fill whatever is current, so the result depends on the
 * order of the elements. The helpers throw PrintJobError to end a reading; ReadXmlBytes logs it,
 * and the records read up to then stay in the list.
 */
#include "print/PrintJob.h"

#include "common/XmlRead.h"

#include "common/ScreenFormat.h"

#include "common/ErrorLog.h"
#include "platform/NumText.h"

#include <QFile>

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

namespace tarrow {

// The names must match exactly, including case; any other text gives Other and is no error.
int GetPrintTypeCode(const QString& text) {
  if (text == QLatin1String("PerformanceGraph"))
    return PrintType::PerformanceGraph;
  if (text == QLatin1String("TimeGraph"))
    return PrintType::TimeGraph;
  if (text == QLatin1String("DepthGraph"))
    return PrintType::DepthGraph;
  if (text == QLatin1String("Lithology"))
    return PrintType::Lithology;
  return PrintType::Other;
}

namespace {

// Why a reading ended; errorClass goes into the error log.
class PrintJobError : public std::runtime_error {
public:
  PrintJobError(const std::string& message, const char* errorClass)
      : std::runtime_error(message), m_class(errorClass) {}
  const char* errorClass() const { return m_class; }

private:
  // Holds the pointer without copying the text, so the argument must outlive the exception; the
  // callers here pass string literals.
  const char* m_class;
};

[[noreturn]] void Fail(const std::string& message, const char* errorClass) {
  throw PrintJobError(message, errorClass);
}

using xmlread::Is;
using xmlread::IsAny;
using xmlread::ElementText;

using ReadState = screenformat::ReadPosition<ScreenObject>;

QString Cut(const QString& text, int width) { return screenformat::CutToField(text, width); }

int ToInt(const QString& text) { return platform::LeadingInt(text); }

// Ends the whole reading on text that does not parse or does not fit 32 bits: 2147483648 is
// refused here, not clamped. After the range check the final conversion leaves the value
// unchanged.
int StrictInt(const QString& text) {
  const std::optional<long long> v = platform::ParseInt(text);
  if (!v || *v < std::numeric_limits<int32_t>::min() || *v > std::numeric_limits<int32_t>::max())
    Fail("'" + text.toStdString() + "' is not a valid integer value", "EConvertError");
  return platform::ClampToInt(*v);
}

float ToFloat(const QString& text) { return platform::ClampToFloat(platform::LeadingDouble(text)); }

// A float depth truncated toward zero into the int range.
int TruncToInt(float v) { return platform::ClampToInt(static_cast<double>(v)); }

// Throws where there is no current record, so callers can use the reference without a check.
ScreenObject& Current(ReadState& st) {
  ScreenObject* r = st.CurrentRecord();
  if (!r)
    Fail("List index out of bounds (" + std::to_string(st.CurrentObjectIndex) + ")", "EListError");
  return *r;
}

// The record is checked first, so that a job without a current record is reported with the
// record's index and not with the curve's.
CurveObj& CurrentCurve(ReadState& st) {
  Current(st);
  CurveObj* c = st.CurrentCurve();
  if (!c)
    Fail("List index out of bounds (" + std::to_string(st.CurrentCurveIndex) + ")", "EListError");
  return *c;
}

// Adds a graph or lithology record and links it to the record of the scroll around it. The list
// must already hold the job, because the track copies the start index from the first record; a
// startIndex leaf read after the track does not reach it.
void NewTrack(const pugi::xml_node& child, ReadState& st, RecordKind kind) {
  PrintJobList& list = st.list;
  if (list.empty())
    Fail("A track outside a job", "EAccessViolation");
  ++st.CurrentObjectIndex;
  // No curve is current in a new track; the first curve element raises the index to 0.
  st.CurrentCurveIndex = -1;
  auto rec = std::make_unique<ScreenObject>();
  rec->Kind = kind;
  rec->startIndex = list.front()->startIndex;
  // The graph scroll is two levels up, around the graphes container.
  const pugi::xml_node scroll = child.parent().parent();
  // Read strictly, because the id decides where the track is linked: a bad number ends the
  // reading.
  const int parentId = StrictInt(xmlread::AttributeText(scroll.attribute("id")));
  for (auto& r : list)
    if (r->id == parentId) {
      // Children borrows the pointer while the list owns the record. The first record with the id
      // wins, and the new track is not in the list yet, so it cannot become its own parent.
      // Without a match the track is still listed, but has no parent.
      r->Children.push_back(rec.get());
      break;
    }
  rec->id = ToInt(xmlread::AttributeText(child.attribute("id")));
  list.push_back(std::move(rec));
}

// Points at the optional itself, so callers can tell an unknown block (null) from a block whose
// font has not been created yet (an empty optional).
std::optional<ObjectFont>* FontOf(ScreenObject& r, const char* block) {
  if (Is(block, "Basefont"))
    return &r.Basefont;
  if (Is(block, "Commentfont"))
    return &r.Commentfont;
  if (Is(block, "CurveTextfont"))
    return &r.CurveTextfont;
  if (Is(block, "secBasetfont"))
    return &r.secBasetfont;
  if (Is(block, "Headerfont"))
    return &r.Headerfont;
  return nullptr;
}

// Name creates the font, so it must come before size, color and bold in its block; otherwise the
// reading ends here.
ObjectFont& ExistingFont(ScreenObject& r, const char* block) {
  std::optional<ObjectFont>* f = FontOf(r, block);
  if (!f || !*f)
    Fail(std::string("The font block \"") + block + "\" has a value before its Name",
         "EAccessViolation");
  return **f;
}

// The first occurrence of sep in rest: the text before it is returned and
// rest keeps what follows. Without sep, nullopt and rest stays.
std::optional<QString> Before(QString& rest, QStringView sep) {
  // With a comma as sep, "12,0-3.5" returns "12" and leaves "0-3.5" in rest.
  const qsizetype at = rest.indexOf(sep);
  if (at < 0)
    return std::nullopt;
  QString head = rest.left(at);
  rest = rest.mid(at + sep.size());
  return head;
}

// Splits a point into a key and curve-value pairs. In a time graph with two curves, "12,0-3.5,1-7"
// adds key 12 with value 3.5 to curve 0 and key 12 with value 7 to curve 1. A depth graph stores
// the key in depthKey and leaves key at 0. The type, the curves and their CurveType must be read
// before the points, because they decide how the text is taken apart.
void ReadPoint(const QString& text, ScreenObject& r) {
  const bool time = r.type == PrintType::TimeGraph;
  if (!time && r.type != PrintType::DepthGraph)
    return;
  QString rest = text;
  const std::optional<QString> keyText = Before(rest, u",");
  if (!keyText)
    return;
  const int key = time ? ToInt(*keyText) : 0;
  const float depth = time ? 0.0f : ToFloat(*keyText);
  const int lastCurve = static_cast<int>(r.Curves.size()) - 1;
  // At most one pair is read for each curve; a graph without curves takes no points.
  for (int n = 0; n <= lastCurve; ++n) {
    // Only the first minus separates, so a negative value keeps its sign: "1--4.5" is curve 1 with
    // the value -4.5.
    const std::optional<QString> curveText = Before(rest, u"-");
    if (!curveText)
      break;
    const int c = time ? StrictInt(*curveText) : ToInt(*curveText);
    if (c < 0 || c > lastCurve)
      Fail("Curve number " + std::to_string(c) + " out of range in point \"" +
               text.toStdString() + "\"",
           "EListError");
    QString valueText;
    bool lastPiece = false;
    // The last curve takes all the text that is left, commas included, and ends the point. Its
    // pair must therefore stand last.
    if (c == lastCurve) {
      valueText = rest;
      lastPiece = true;
    } else if (std::optional<QString> v = Before(rest, u",")) {
      valueText = *v;
    } else {
      valueText = rest;
      lastPiece = true;
    }
    CurveObj& curve = r.Curves[c];
    point_struct p;
    p.key = key;
    p.depthKey = depth;
    // Type 1 in a time graph is read as a whole number. With a type other than 0, 1 or 2 the point
    // is still added, but its value keeps the default of point_struct.
    if (!time || curve.CurveType == 0 || curve.CurveType == 2)
      p.value = ToFloat(valueText);
    else if (curve.CurveType == 1)
      p.value = static_cast<float>(ToInt(valueText));
    curve.Points.push_back(p);
    if (lastPiece)
      break;
  }
}

// Splits at the first comma only, so the comment may contain commas: "120,Gas, trace" gives
// position 120 and the text "Gas, trace". Text without a comma is dropped, while a position that
// is no valid integer ends the reading.
void ReadComment(const QString& text, ScreenObject& r) {
  if (r.Kind != RecordKind::Graph)
    Fail("A comment outside a graph", "EAccessViolation");
  QString rest = text;
  const std::optional<QString> position = Before(rest, u",");
  if (!position)
    return;
  r.Comments.push_back({StrictInt(*position), rest});
}

// Reads an interval and its pieces. From "7_s=100.5_e=120.9,3-60-a.png,4-40-b.png" come interval 7
// from 100 to 120, then code 3 with 60 percent and a.png, and code 4 with 40 percent and b.png.
// The pieces go into a list of their own and carry the interval's id to tie them to it.
void ReadInterval(const QString& text, ScreenObject& r) {
  if (r.Kind != RecordKind::Lithology)
    Fail("An interval outside a lithology column", "EAccessViolation");
  QString rest = text;
  const std::optional<QString> idText = Before(rest, u"_");
  if (!idText)
    return;
  Interval_struct iv;
  iv.id = ToInt(*idText);
  if (const qsizetype s = rest.indexOf(QLatin1String("s=")); s >= 0) {
    rest = rest.mid(s + 2);
    const std::optional<QString> start = Before(rest, u"_");
    iv.start = TruncToInt(ToFloat(start ? *start : rest));
    if (!start)
      rest.clear();
  }
  if (const qsizetype e = rest.indexOf(QLatin1String("e=")); e >= 0) {
    rest = rest.mid(e + 2);
    // An interval without pieces ends with its end depth.
    const std::optional<QString> end = Before(rest, u",");
    iv.end = TruncToInt(ToFloat(end ? *end : rest));
    // Clearing rest keeps the minus of a negative end depth from being taken for a piece by the
    // loop below.
    if (!end)
      rest.clear();
  }
  // Stored before the pieces are read, so an interval without pieces is kept too.
  r.Intervals.push_back(iv);
  // The test guarantees that the first Before below finds its dash, so its result can be
  // dereferenced. Each pass removes at least that dash, which ends the loop.
  while (rest.contains(QLatin1Char('-'))) {
    Lithology_Struct2 piece;
    piece.id = iv.id;
    piece.code = ToInt(*Before(rest, u"-"));
    if (std::optional<QString> percent = Before(rest, u"-")) {
      piece.percent = ToInt(*percent);
    } else {
      // A piece may stop after its percentage: "3-60" gives code 3, 60 percent and an empty path.
      piece.percent = ToInt(rest);
      rest.clear();
    }
    if (std::optional<QString> path = Before(rest, u",")) {
      piece.path = *path;
    } else {
      piece.path = rest;
      rest.clear();
    }
    // Swaps the folder name wherever it occurs in the path, so that printing uses its own set of
    // pictures; other paths stay as they are.
    piece.path.replace(QLatin1String("Lithologiespics"), QLatin1String("LithologiesPrintpics"));
    r.Lithologies.push_back(piece);
  }
}

// Sorts one element by its own name and its parent's. The order of the tests matters: elements
// that open records or curves come first, then everything inside font blocks and curves, and only
// then the names accepted in more places. A leaf that is not known in its place is skipped without
// an error.
void HandleChild(const pugi::xml_node& child, const pugi::xml_node& node, ReadState& st) {
  PrintJobList& list = st.list;
  const char* name = child.name();
  const char* parent = node.name();

  if (Is(name, "object")) {
    if (list.empty())
      Fail("An object outside a job", "EAccessViolation");
    // Must rise together with the push below, since the index is what makes the new record the
    // current one.
    ++st.CurrentObjectIndex;
    auto rec = std::make_unique<ScreenObject>();
    rec->Kind = RecordKind::Object;
    rec->id = ToInt(xmlread::AttributeText(child.attribute("id")));
    // Only objects directly under the job are linked to its record; deeper ones are listed without
    // a parent link.
    if (Is(parent, "Tarrowjob"))
      list.front()->Children.push_back(rec.get());
    list.push_back(std::move(rec));
    return;
  }
  if (Is(name, "graph"))
    return NewTrack(child, st, RecordKind::Graph);
  if (Is(name, "lithology"))
    return NewTrack(child, st, RecordKind::Lithology);
  if (Is(name, "curve")) {
    ScreenObject& r = Current(st);
    if (r.Kind != RecordKind::Graph)
      Fail("A curve outside a graph", "EAccessViolation");
    CurveObj c;
    c.id = ToInt(xmlread::AttributeText(child.attribute("id")));
    r.Curves.push_back(c);
    // Raised after the push, so it names the curve just added and the leaves that follow fill that
    // one.
    ++st.CurrentCurveIndex;
    return;
  }

  static const char* const kFontBlocks[] = {"Basefont", "Commentfont", "CurveTextfont",
                                            "secBasetfont", "Headerfont"};
  if (IsAny(parent, kFontBlocks)) {
    ScreenObject& r = Current(st);
    const QString t = ElementText(child);
    if (Is(name, "Name")) {
      // A second Name in the same block starts a fresh font and drops the size, colour and bold
      // read before it.
      ObjectFont f;
      f.Name = Cut(t, FieldWidth::FontName);
      *FontOf(r, parent) = f;
    } else if (Is(name, "size")) {
      ExistingFont(r, parent).size = ToInt(t);
    } else if (Is(name, "color")) {
      // Only the two blocks with a colour are read.
      if (Is(parent, "Basefont") || Is(parent, "Commentfont"))
        ExistingFont(r, parent).color = ToInt(t);
    } else if (Is(name, "bold")) {
      ExistingFont(r, parent).bold = TextToBool(t);
    }
    // Returns for unknown names too, so nothing inside a font block reaches the general leaves
    // below.
    return;
  }

  if (Is(parent, "curve")) {
    static const char* const kCurveLeaves[] = {
        "min", "max", "CurveTitle", "HideValues", "HideQuarterValues", "Unit", "HideCurve",
        "Color", "Hashering_Color", "Hashering_Style", "CurveType", "TextDistance",
        "LineThickness", "Curve_Style", "ApplyPrecision", "Precision", "IsHistogram",
        "XHistogramInterval", "YHistogramInterval", "IsReversed"};
    // Other elements under a curve end here; a "type" there, for instance, does not change the
    // type of the graph.
    if (!IsAny(name, kCurveLeaves))
      return;
    CurveObj& c = CurrentCurve(st);
    const QString t = ElementText(child);
    if (Is(name, "min")) c.min = ToFloat(t);
    else if (Is(name, "max")) c.max = ToFloat(t);
    else if (Is(name, "CurveTitle")) c.CurveTitle = Cut(t, FieldWidth::CurveTitle);
    else if (Is(name, "HideValues")) c.HideValues = TextToBool(t);
    else if (Is(name, "HideQuarterValues")) c.HideQuarterValues = TextToBool(t);
    else if (Is(name, "Unit")) c.Unit = t;
    else if (Is(name, "HideCurve")) c.HideCurve = TextToBool(t);
    else if (Is(name, "Color")) c.Color = ToInt(t);
    else if (Is(name, "Hashering_Color")) c.Hashering_Color = ToInt(t);
    else if (Is(name, "Hashering_Style")) c.Hashering_Style = ToInt(t);
    else if (Is(name, "CurveType")) c.CurveType = ToInt(t);
    else if (Is(name, "TextDistance")) c.TextDistance = ToInt(t);
    else if (Is(name, "LineThickness")) c.LineThickness = ToInt(t);
    else if (Is(name, "Curve_Style")) c.Curve_Style = ToInt(t);
    else if (Is(name, "ApplyPrecision")) c.ApplyPrecision = TextToBool(t);
    else if (Is(name, "Precision")) c.Precision = ToInt(t);
    else if (Is(name, "IsHistogram")) c.IsHistogram = TextToBool(t);
    else if (Is(name, "XHistogramInterval")) c.XHistogramInterval = ToInt(t);
    else if (Is(name, "YHistogramInterval")) c.YHistogramInterval = ToInt(t);
    // Written by the viewer; without it reversed curves print mirrored.
    else if (Is(name, "IsReversed")) c.IsReversed = TextToBool(t);
    return;
  }

  if (Is(name, "point"))
    return ReadPoint(ElementText(child), Current(st));
  if (Is(name, "comment"))
    return ReadComment(ElementText(child), Current(st));
  if (Is(name, "interval"))
    return ReadInterval(ElementText(child), Current(st));

  const bool underRoot = Is(parent, "Tarrowjob");
  if (underRoot && (Is(name, "well") || Is(name, "wellbore") || Is(name, "startIndex") ||
                    Is(name, "printtime"))) {
    // The values go to the current record, not to one looked up through the parent. They have to
    // stand before the first object, which makes another record current.
    ScreenObject& r = Current(st);
    const QString t = ElementText(child);
    if (Is(name, "well")) r.well = t;
    else if (Is(name, "wellbore")) r.wellbore = t;
    else if (Is(name, "startIndex")) r.startIndex = ToInt(t);
    else r.printtime = ToInt(t);
    return;
  }

  // A width or height counts only under these parents. "screen" has a size but no position, so it
  // is absent from the second list.
  static const char* const kSized[] = {"object", "lithology", "screen", "graph"};
  static const char* const kPlaced[] = {"object", "graph", "lithology"};
  if ((Is(name, "width") || Is(name, "height")) && IsAny(parent, kSized)) {
    ScreenObject& r = Current(st);
    (Is(name, "width") ? r.width : r.height) = ToInt(ElementText(child));
    return;
  }
  if ((Is(name, "top") || Is(name, "left")) && IsAny(parent, kPlaced)) {
    ScreenObject& r = Current(st);
    (Is(name, "top") ? r.top : r.left) = ToInt(ElementText(child));
    return;
  }

  // Values read wherever they stand.
  static const char* const kIntLeaves[] = {
      "startDepth", "verticalLines", "MinorGridLines", "HMinorGridLines", "MinorGridcolor",
      "MinorGridstyle", "lineThickness", "CurveSpace", "backcolor", "Gridcolor", "headerColor"};
  static const char* const kOtherLeaves[] = {"type", "base", "scale", "logarithmic",
                                             "hideGridValue", "lithologyType"};
  // Tested before Current, so that an unknown element is skipped even when there is no current
  // record.
  if (!IsAny(name, kIntLeaves) && !IsAny(name, kOtherLeaves))
    return;
  ScreenObject& r = Current(st);
  const QString t = ElementText(child);
  // Two-way choices have a fallback: any base but "Time" is 'D', and any lithologyType but
  // "Interpreted" is 'C'.
  if (Is(name, "type")) r.type = GetPrintTypeCode(t);
  else if (Is(name, "base")) r.base = t == QLatin1String("Time") ? 'T' : 'D';
  else if (Is(name, "scale")) r.scale = ToFloat(t);
  else if (Is(name, "logarithmic")) r.logarithmic = TextToBool(t);
  else if (Is(name, "hideGridValue")) r.hideGridValue = TextToBool(t);
  else if (Is(name, "lithologyType")) r.lithologyType = t == QLatin1String("Interpreted") ? 'I' : 'C';
  else if (Is(name, "startDepth")) r.startDepth = ToInt(t);
  else if (Is(name, "verticalLines")) r.verticalLines = ToInt(t);
  else if (Is(name, "MinorGridLines")) r.MinorGridLines = ToInt(t);
  else if (Is(name, "HMinorGridLines")) r.HMinorGridLines = ToInt(t);
  else if (Is(name, "MinorGridcolor")) r.MinorGridcolor = ToInt(t);
  else if (Is(name, "MinorGridstyle")) r.MinorGridstyle = ToInt(t);
  else if (Is(name, "lineThickness")) r.lineThickness = ToInt(t);
  else if (Is(name, "CurveSpace")) r.CurveSpace = ToInt(t);
  else if (Is(name, "backcolor")) r.backcolor = ToInt(t);
  else if (Is(name, "Gridcolor")) r.Gridcolor = ToInt(t);
  else if (Is(name, "headerColor")) r.headerColor = ToInt(t);
}

void Report(const std::string& message, const char* errorClass) {
  ErrorLog("Helper - ", "ReadXmlFile", message.c_str(), errorClass);
}

} // namespace

// Creates the root record only when node is the document's own Tarrowjob element. For an inner
// node the list must already hold a job, or the first object or track fails. Errors are thrown to
// the caller and not logged here.
void ReadPrintJobNode(const pugi::xml_node& node, PrintJobList& list) {
  ReadState st(list);
  if (Is(node.name(), "Tarrowjob") && node.parent().type() == pugi::node_document) {
    auto root = std::make_unique<ScreenObject>();
    root->Kind = RecordKind::Root;
    list.push_back(std::move(root));
  }
  // A loop, not a recursion; nesting beyond anything the viewer writes ends
  // the reading.
  xmlread::ForEachElementBounded(
      node, [&](const pugi::xml_node& child) { HandleChild(child, child.parent(), st); },
      [](const std::string& why) { Fail("In the job, " + why, "EXMLDocError"); });
}

// Logs a failure instead of throwing it, and returns nothing that tells the caller; records added
// before the failure remain in the list.
void ReadXmlBytes(const QByteArray& bytes, PrintJobList& list) {
  try {
    pugi::xml_document doc;
    // A leaf of blanks is a value (a name of blanks is a name).
    const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata_single;
    const pugi::xml_parse_result result = doc.load_buffer(
        bytes.constData(), static_cast<size_t>(bytes.size()), options, pugi::encoding_auto);
    if (!result)
      Fail(std::string("The print job is not well-formed XML: ") + result.description() +
               " at offset " + std::to_string(result.offset),
           "EXMLDocError");
    const pugi::xml_node root = doc.document_element();
    // Without the root record no index of the walk would match the list.
    if (!Is(root.name(), "Tarrowjob"))
      Fail(std::string("The root element is \"") + root.name() + "\", not \"Tarrowjob\"",
           "EXMLDocError");
    ReadPrintJobNode(root, list);
  } catch (const PrintJobError& e) {
    // Must stand before the general handler, which would also catch this type and log a class
    // derived from the exception instead of the one given to Fail.
    Report(e.what(), e.errorClass());
  } catch (const std::exception& e) {
    Report(e.what(), ExceptionClassName(e).c_str());
  }
}

// A file that cannot be opened or read to its end is logged and leaves the list untouched.
void ReadXmlFile(const QString& fileName, PrintJobList& list) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) {
    Report("Cannot open the print job \"" + fileName.toStdString() +
               "\": " + file.errorString().toStdString(),
           "EOleException");
    return;
  }
  const QByteArray bytes = file.readAll();
  // readAll reports no failure itself and may return only part of the data, so the error state is
  // checked before anything is parsed.
  if (file.error() != QFileDevice::NoError) {
    Report("Cannot read the print job \"" + fileName.toStdString() +
               "\": " + file.errorString().toStdString(),
           "EOleException");
    return;
  }
  ReadXmlBytes(bytes, list);
}

} // namespace tarrow
