/*
 * Reads a screen's XML into the flat record list. The bytes are brought into an encoding the
 * parser can take, parsed, and walked element by element: an object, track or curve element adds
 * an entry and moves the current position, and a leaf element fills the entry at that position, so
 * the order in the file decides where a value lands. Parents are looked up by id among the records
 * already read. Failures leave as ScreenReadError, while too many objects only cut the read short;
 * in both cases the records read so far get their missing sub-records.
 */
#include "viewer/document/ScreenReader.h"

#include "common/XmlRead.h"

#include "common/ErrorLog.h"
#include "platform/NumText.h"
#include "platform/Prompter.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace HelperAppManager {

using viewer::CurveObj;
using viewer::ObjectFont;
using viewer::ScreenObject;
using viewer::ScreenObjectList;
namespace FW = viewer::FieldWidth;
namespace OT = viewer::ObjectType;

int GetObjectTypeCode(const QString& t) { return screenformat::TypeCodeOf(t); }

namespace {

// Marked noreturn because callers go on to use a pointer or value right after the check that calls
// it.
[[noreturn]] void Fail(const std::string& message, const char* errorClass) {
  throw ScreenReadError(message, errorClass);
}

using xmlread::Is;
using xmlread::IsAny;
using xmlread::ElementText;

// Thrown when a file holds more objects than a window may.
struct ObjectLimit {};

// The reader's position during one read: the record that receives leaf
// values, the curve of it that receives curve values, and the first record
// of each id (parents are found by id, the earliest record winning).
struct ReadState : screenformat::ReadPosition<ScreenObject> {
  using ReadPosition::ReadPosition;
  // The pointers stay good while the list grows: each record lives on the heap, and the vector
  // moves only the unique_ptr that owns it.
  std::unordered_map<int32_t, ScreenObject*> firstById;
  int objects = 0;

  // Counts one more object; at the limit the read ends (ObjectLimit).
  void CountObject() {
    // Tested before counting, so exactly kMaxObjects objects are accepted and the next one ends
    // the read.
    if (objects == screenformat::kMaxObjects)
      throw ObjectLimit{};
    ++objects;
  }

  // The record's id must be set before the call, because it is the lookup key. try_emplace leaves
  // an existing entry alone: a second record with the same id joins the list but is not found as a
  // parent.
  void Append(std::unique_ptr<ScreenObject> rec) {
    firstById.try_emplace(rec->id, rec.get());
    list.push_back(std::move(rec));
  }
};


int ToInt(const QString& text) { return platform::LeadingInt(text); }

// Leading decimal number: blanks, sign, digits, fraction, exponent; whatever
// follows is ignored and no digits give 0. Hexadecimal, "inf" and "nan" are
// not numbers here.
float ToFloat(const QString& qtext) {
  const std::string s = qtext.toStdString();
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r'))
    ++i;
  const size_t start = i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-'))
    ++i;
  // Moves p past a run of digits and tells whether there was at least one.
  auto digits = [&](size_t& p) {
    const size_t from = p;
    while (p < s.size() && s[p] >= '0' && s[p] <= '9')
      ++p;
    return p > from;
  };
  bool any = digits(i);
  if (i < s.size() && s[i] == '.') {
    // The point counts when a digit stands on either side: "5." and ".5" are numbers, a lone "."
    // is not and gives 0.
    size_t p = i + 1;
    if (digits(p) || any) {
      any = true;
      i = p;
    }
  }
  if (!any)
    return 0.0f;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    // The exponent is looked at through a copy of the position, so "12e" or "12e+" leaves i at the
    // "e" and reads as 12.
    size_t p = i + 1;
    if (p < s.size() && (s[p] == '+' || s[p] == '-'))
      ++p;
    if (digits(p))
      i = p;
  }
  // Only the accepted span is converted. For " -1.5e3m" start is 1 and i stops at the "m", so
  // "-1.5e3" is parsed and the result is -1500.
  const std::optional<double> d = platform::ParseDouble(std::string_view(s).substr(start, i - start));
  return d ? platform::ClampToFloat(*d) : 0.0f;
}

bool ToFlag(const QString& text) { return TextToBool(text); }

// Fails only when the attribute is absent; one that is present but empty comes back as an empty
// text.
QString RequiredAttribute(const pugi::xml_node& node, const char* name) {
  const pugi::xml_attribute a = node.attribute(name);
  if (!a)
    Fail(std::string("Element \"") + node.name() + "\" has no attribute \"" + name + "\"",
         "EConvertError");
  return xmlread::AttributeText(a);
}

// The parent's id must be a whole number: a record that names a parent it
// cannot identify is not guessed into some other record.
int StrictParentId(const pugi::xml_node& parent) {
  // An empty node means that the element has no parent element at the level where the id is
  // expected.
  if (!parent)
    Fail("Parent element has no attribute \"id\"", "EConvertError");
  const QString text = RequiredAttribute(parent, "id");
  const std::optional<long long> v = platform::ParseInt(text);
  // The range is checked on the wide value, before narrowing: 4294967297 is refused here and
  // cannot wrap round to record 1.
  if (!v || *v < std::numeric_limits<int32_t>::min() || *v > std::numeric_limits<int32_t>::max())
    Fail("'" + text.toStdString() + "' is not a valid integer value", "EConvertError");
  return platform::ClampToInt(*v);
}

// Null when no record read so far has the id. The creating functions accept that: the new record
// is then in the flat list but in nobody's Children.
ScreenObject* FindById(ReadState& st, int id) {
  const auto it = st.firstById.find(id);
  return it == st.firstById.end() ? nullptr : it->second;
}

// The reference is to the record at the current position, which the next object, graph or
// lithology element moves on; fetch it anew for each element.
ScreenObject& Current(ReadState& st) {
  ScreenObject* r = st.CurrentRecord();
  if (!r)
    Fail("List index out of bounds (" + std::to_string(st.CurrentObjectIndex) + ")", "EListError");
  return *r;
}

CurveObj& CurrentCurve(ReadState& st) {
  // Called for its check alone: with no current record the error names the object index, not a
  // curve index that means nothing then.
  Current(st);
  CurveObj* c = st.CurrentCurve();
  if (!c)
    Fail("List index out of bounds (" + std::to_string(st.CurrentCurveIndex) + ")", "EListError");
  return *c;
}

void AppendToParent(ScreenObject* parent, ScreenObject* child) {
  if (parent)
    parent->Children.push_back(child);
}

// Adds a record for an object element. A parent that is neither the screen nor an object leaves
// the new record without a parent, and only an object parent needs a valid id.
void CreateObject(const pugi::xml_node& child, const pugi::xml_node& parentNode, ReadState& st) {
  st.CountObject();
  ++st.CurrentObjectIndex;
  auto rec = std::make_unique<ScreenObject>();
  rec->LoadFlag = true;
  ScreenObject* parent = nullptr;
  if (Is(parentNode.name(), "screen")) {
    // The screen record is the first in the list, so it is taken by position and not by id.
    if (!st.list.empty())
      parent = st.list.front().get();
  } else if (Is(parentNode.name(), "object")) {
    parent = FindById(st, StrictParentId(parentNode));
  }
  // The record's own id is read leniently through ToInt, unlike a parent's id, which has to be a
  // whole number in range.
  rec->id = ToInt(RequiredAttribute(child, "id"));
  // The raw pointer stored with the parent remains valid when ownership moves into the list below,
  // since moving a unique_ptr does not move the record.
  AppendToParent(parent, rec.get());
  screenformat::SetNewObjectDefaults(*rec);
  // No curve is current in a new record; the first curve element raises this to 0.
  st.CurrentCurveIndex = -1;
  st.Append(std::move(rec));
}

// A track (graph) or lithology column: its parent is the graph scroll two
// levels up, above the graphes container.
void CreateTrack(const pugi::xml_node& child, const pugi::xml_node& parentNode, ReadState& st,
                 bool isGraph) {
  st.CountObject();
  ++st.CurrentObjectIndex;
  st.CurrentCurveIndex = -1;
  auto rec = std::make_unique<ScreenObject>();
  rec->LoadFlag = true;
  const pugi::xml_node grand = parentNode.parent();
  // For a graph inside graphes inside object 7, grand is that object and the parent is record 7.
  // When the container is the root, its parent is the document and not an element, so an empty
  // node is passed and the read fails.
  ScreenObject* parent =
      FindById(st, StrictParentId(grand.type() == pugi::node_element ? grand : pugi::xml_node()));
  rec->id = ToInt(RequiredAttribute(child, "id"));
  AppendToParent(parent, rec.get());
  // These starting values hold until the file's own elements overwrite them. A lithology column
  // gets none of them and keeps the defaults of ScreenObject.
  if (isGraph) {
    rec->Zoom = 1;
    rec->HintStyle = screenformat::NewTrack::HintStyle;
    rec->HintBackColor = 16777215; // white; the editor starts its tracks with 0
    rec->HintBorderBackColor = screenformat::NewTrack::HintBorderBackColor;
    rec->CurveTextfont = viewer::DefaultObjectFont();
  }
  st.Append(std::move(rec));
}

// The curve joins the current record, found by position and not through the XML parent.
void CreateCurve(const pugi::xml_node& child, ReadState& st) {
  ScreenObject& r = Current(st);
  CurveObj c;
  c.id = ToInt(RequiredAttribute(child, "id"));
  // A depth track's curve starts with the track's own standard value, and a Depthstandardvalue
  // element of the curve replaces it later. This works from what has been read so far, so the
  // track's type and standardvalue must precede its curves.
  if (r.type == OT::DepthGraph)
    c.Depthstandardvalue = viewer::CutToField(r.standardvalue, FW::DepthStandardValue);
  r.Curves.push_back(std::move(c));
  // Raised together with the push_back: from -1 at the track's start, the index stays the position
  // of the curve just added.
  ++st.CurrentCurveIndex;
}

bool CurveLeaf(const char* name, const QString& text, CurveObj& c) {
  // Texts are cut to their field width, numbers are read leniently and flags go through ToFlag.
  // Curve_Style keeps the low byte only: 257 is stored as 1, and -1 as 255, which is why the value
  // passes through an unsigned type first.
  if (Is(name, "standardvalue"))
    c.standardvalue = viewer::CutToField(text, FW::StandardValue);
  else if (Is(name, "Depthstandardvalue"))
    c.Depthstandardvalue = viewer::CutToField(text, FW::DepthStandardValue);
  else if (Is(name, "CurveTitle"))
    c.CurveTitle = viewer::CutToField(text, FW::CurveTitle);
  else if (Is(name, "Unit"))
    c.Unit = viewer::CutToField(text, FW::CurveUnit);
  else if (Is(name, "min"))
    c.min = ToFloat(text);
  else if (Is(name, "max"))
    c.max = ToFloat(text);
  else if (Is(name, "Color"))
    c.Color = ToInt(text);
  else if (Is(name, "LineThickness"))
    c.LineThickness = ToInt(text);
  else if (Is(name, "Precision"))
    c.Precision = ToInt(text);
  else if (Is(name, "CurveType"))
    c.CurveType = ToInt(text);
  else if (Is(name, "XHistogramInterval"))
    c.XHistogramInterval = ToInt(text);
  else if (Is(name, "YHistogramInterval"))
    c.YHistogramInterval = ToInt(text);
  else if (Is(name, "Hashering_Style"))
    c.Hashering_Style = ToInt(text);
  else if (Is(name, "Hashering_Color"))
    c.Hashering_Color = ToInt(text);
  else if (Is(name, "TextDistance"))
    c.TextDistance = ToInt(text);
  else if (Is(name, "Curve_Style"))
    c.Curve_Style = static_cast<uint8_t>(static_cast<uint32_t>(ToInt(text)) & 0xFFu);
  else if (Is(name, "HideCurve"))
    c.HideCurve = ToFlag(text);
  else if (Is(name, "HideValues"))
    c.HideValues = ToFlag(text);
  else if (Is(name, "HideQuarterValues"))
    c.HideQuarterValues = ToFlag(text);
  else if (Is(name, "AutomaticUnit"))
    c.AutomaticUnit = ToFlag(text);
  else if (Is(name, "ApplyPrecision"))
    c.ApplyPrecision = ToFlag(text);
  else if (Is(name, "IsHistogram"))
    c.IsHistogram = ToFlag(text);
  else if (Is(name, "IsReversed"))
    c.IsReversed = ToFlag(text);
  else
    return false;
  return true;
}

// Asked before CurrentCurve, which fails when there is no curve, so an element without a curve
// rule moves on to the other rules. The list has to match the names in CurveLeaf: one missing here
// would not reach it.
bool IsCurveLeafName(const char* name) {
  static const char* const kNames[] = {
      "standardvalue", "Depthstandardvalue", "CurveTitle", "Unit", "min", "max",
      "Color", "LineThickness", "Precision", "CurveType", "XHistogramInterval",
      "YHistogramInterval", "Hashering_Style", "Hashering_Color", "TextDistance",
      "Curve_Style", "HideCurve", "HideValues", "HideQuarterValues", "AutomaticUnit",
      "ApplyPrecision", "IsHistogram", "IsReversed"};
  return IsAny(name, kNames);
}

// The font field a font block fills and which of the seven elements it reads.
struct FontSlot {
  // A pointer to member, so that one FontLeaf can fill any of a record's fonts; it is applied to
  // the current record only when a value is stored.
  std::optional<ObjectFont> ScreenObject::*field = nullptr;
  bool color = false, italic = false, underline = false, strikeOut = false;
};

// Picks the slot from the name of the block and, for a plain "font", from the element around it.
// The four switches tell which extra fields the block has; Name, size and bold are read in every
// block.
std::optional<FontSlot> FontSlotOf(const char* parent, const char* grand) {
  using R = ScreenObject;
  auto full = [](std::optional<ObjectFont> R::*f) { return FontSlot{f, true, true, true, true}; };
  if (Is(parent, "Timefont"))
    return FontSlot{&R::font, true, true, false, false};
  // A messages box keeps its message font in the field that holds the curve text font of a track.
  if (Is(parent, "Messagefont"))
    return FontSlot{&R::CurveTextfont, true, true, false, false};
  if (Is(parent, "font")) {
    if (Is(grand, "object"))
      return full(&R::font);
    if (Is(grand, "title"))
      return full(&R::TitleFont);
    if (Is(grand, "value"))
      return full(&R::ValueFont);
    if (Is(grand, "unit"))
      return full(&R::UnitFont);
    // A "font" in any other element has no slot, and its values are offered to the remaining
    // rules.
    return std::nullopt;
  }
  if (Is(parent, "Basefont"))
    return FontSlot{&R::Basefont, true, false, false, false};
  if (Is(parent, "Commentfont"))
    return FontSlot{&R::Commentfont, true, false, false, false};
  if (Is(parent, "secBasetfont"))
    return FontSlot{&R::secBasetfont, false, false, false, false};
  if (Is(parent, "CurveTextfont"))
    return FontSlot{&R::CurveTextfont, false, false, false, false};
  if (Is(parent, "Headerfont"))
    return FontSlot{&R::Headerfont, false, false, false, false};
  if (Is(parent, "Hintfont"))
    return FontSlot{&R::Hintfont, true, false, false, false};
  return std::nullopt;
}

bool FontLeaf(const FontSlot& b, const char* name, const QString& text, ReadState& list) {
  const bool known = Is(name, "Name") || Is(name, "size") || Is(name, "bold") ||
                     (b.color && Is(name, "color")) || (b.italic && Is(name, "italic")) ||
                     (b.underline && Is(name, "underline")) ||
                     (b.strikeOut && Is(name, "strikeOut"));
  // Leaving before the record is touched means that an unknown name, or one this block does not
  // read, creates no font.
  if (!known)
    return false;
  std::optional<ObjectFont>& font = Current(list).*(b.field);
  if (Is(name, "Name")) {
    // Name begins a fresh font and drops what the slot held, such as the default curve text font
    // set by CreateTrack, so the fields after it start from ObjectFont's own defaults.
    font.emplace();
    font->Name = viewer::CutToField(text, FW::FontName);
    return true;
  }
  // A field before its block's Name starts the font itself.
  if (!font)
    font.emplace();
  if (Is(name, "size"))
    font->size = ToInt(text);
  else if (Is(name, "color"))
    font->color = ToInt(text);
  else if (Is(name, "bold"))
    font->bold = ToFlag(text);
  else if (Is(name, "italic"))
    font->italic = ToFlag(text);
  else if (Is(name, "underline"))
    font->underline = ToFlag(text);
  else if (Is(name, "strikeOut"))
    font->strikeOut = ToFlag(text);
  return true;
}

// title, value and unit parts of a value box (a frame's title too).
bool PartLeaf(const char* name, const char* parent, const char* grand, const QString& text,
              ReadState& list) {
  const bool title = Is(parent, "title"), value = Is(parent, "value"), unit = Is(parent, "unit");
  if (!title && !value && !unit)
    return false;
  const bool isGeometry = Is(name, "height") || Is(name, "width") || Is(name, "top") || Is(name, "left");
  // Automatic is accepted only in a unit block that sits directly in an object.
  const bool isKnown = isGeometry || Is(name, "text") || Is(name, "color") ||
                       (unit && Is(name, "Automatic") && Is(grand, "object"));
  // Other names are left for RecordLeaf, and no rectangle is created for them.
  if (!isKnown)
    return false;
  ScreenObject& r = Current(list);
  if (Is(name, "text")) {
    if (title)
      r.TitleText = viewer::CutToField(text, FW::TitleText);
    else if (value)
      r.ValueText = viewer::CutToField(text, FW::ValueText);
    else
      r.UnitText = viewer::CutToField(text, FW::UnitText);
  } else if (Is(name, "color")) {
    (title ? r.TitleColor : value ? r.ValueColor : r.UnitColor) = ToInt(text);
  } else if (Is(name, "Automatic")) {
    r.UnitAutomatic = ToFlag(text);
  } else {
    // Height plays the part that Name plays for a font: it starts the rectangle anew, and width,
    // top and left fill the one that is there.
    std::optional<viewer::ObjectRect>& rect = title ? r.TitleRect : value ? r.ValueRect : r.UnitRect;
    if (Is(name, "height"))
      rect.emplace();
    else if (!rect) // placement before its height
      rect.emplace();
    const int v = ToInt(text);
    if (Is(name, "height"))
      rect->height = v;
    else if (Is(name, "width"))
      rect->width = v;
    else if (Is(name, "top"))
      rect->top = v;
    else
      rect->left = v;
  }
  return true;
}

// On a match out points into r itself, so the caller writes the number straight into the record;
// without a match out is left as it was.
bool IntField(ScreenObject& r, const char* name, int32_t*& out) {
  using P = int32_t ScreenObject::*;
  static const struct {
    const char* name;
    P field;
  } kObjectInts[] = {
      {"Msg1Color", &ScreenObject::Msg1Color},         {"Msg2Color", &ScreenObject::Msg2Color},
      {"TimeColWidth", &ScreenObject::TimeColWidth},   {"BorderColor", &ScreenObject::BorderColor},
      {"TankStyle", &ScreenObject::TankStyle},         {"TimeInterval", &ScreenObject::TimeInterval},
      {"Tabletype", &ScreenObject::Tabletype},         {"MaxAlarmcolor", &ScreenObject::MaxAlarmcolor},
      {"MinAlarmcolor", &ScreenObject::MinAlarmcolor}, {"lbltype", &ScreenObject::lbltype},
      {"borderstyle", &ScreenObject::borderstyle},     {"ShowAs", &ScreenObject::ShowAs},
      {"Precision", &ScreenObject::Precision},         {"Pramborderstyle", &ScreenObject::Pramborderstyle},
      {"color", &ScreenObject::color},
  };
  for (const auto& e : kObjectInts)
    if (Is(name, e.name)) {
      out = &(r.*(e.field));
      return true;
    }
  return false;
}

// Gives back a pointer to member and not an address, so the name can be tested without a current
// record. The element backcolor shares the color field with an object's color element.
bool AnyParentInt(const char* name, int32_t ScreenObject::*& field) {
  using P = int32_t ScreenObject::*;
  static const struct {
    const char* name;
    P field;
  } kInts[] = {
      {"HeaderTop", &ScreenObject::HeaderTop},
      {"HintStyle", &ScreenObject::HintStyle},
      {"HintBackColor", &ScreenObject::HintBackColor},
      {"HintBorderBackColor", &ScreenObject::HintBorderBackColor},
      {"verticalLines", &ScreenObject::verticalLines},
      {"MinorGridLines", &ScreenObject::MinorGridLines},
      {"HMinorGridLines", &ScreenObject::HMinorGridLines},
      {"MinorGridcolor", &ScreenObject::MinorGridcolor},
      {"MinorGridstyle", &ScreenObject::MinorGridstyle},
      {"lineThickness", &ScreenObject::lineThickness},
      {"CurveSpace", &ScreenObject::CurveSpace},
      {"Gridcolor", &ScreenObject::Gridcolor},
      {"headerColor", &ScreenObject::headerColor},
      {"backcolor", &ScreenObject::color},
      {"hintBackcolor", &ScreenObject::hintBackcolor},
  };
  for (const auto& e : kInts)
    if (Is(name, e.name)) {
      field = e.field;
      return true;
    }
  return false;
}

// Leaf values that go into the current record (or, for HistoryScreen, into
// the screen record). False when no rule names the element here.
bool RecordLeaf(const char* name, const char* parent, const QString& text, ReadState& st) {
  ScreenObjectList& list = st.list;
  const bool pObject = Is(parent, "object"), pGraph = Is(parent, "graph"),
             pLith = Is(parent, "lithology"), pScreen = Is(parent, "screen");
  const bool pItem = pObject || pGraph || pLith;

  // Goes to the first record whatever the parent is and whichever record is current.
  if (Is(name, "HistoryScreen")) {
    if (list.empty())
      Fail("List index out of bounds (0)", "EListError");
    list.front()->HistoryScreen = ToFlag(text);
    return true;
  }
  // The value goes to the current record even when the parent is the screen, so the screen's own
  // size belongs before its first object.
  if ((Is(name, "width") || Is(name, "height")) && (pItem || pScreen)) {
    ScreenObject& r = Current(st);
    (Is(name, "width") ? r.width : r.height) = ToInt(text);
    return true;
  }
  if ((Is(name, "top") || Is(name, "left")) && pItem) {
    ScreenObject& r = Current(st);
    (Is(name, "top") ? r.top : r.left) = ToInt(text);
    return true;
  }
  if (Is(name, "Name") && pItem) {
    Current(st).Name = viewer::CutToField(text, FW::Name);
    return true;
  }
  if (Is(name, "standardvalue") && pItem) {
    Current(st).standardvalue = viewer::CutToField(text, FW::StandardValue);
    return true;
  }
  if ((Is(name, "PicSize") || Is(name, "exten")) && (pObject || pScreen)) {
    ScreenObject& r = Current(st);
    if (Is(name, "PicSize"))
      r.PicSize = ToInt(text);
    else
      r.exten = viewer::CutToField(text, FW::Exten);
    return true;
  }
  // The parent decides the field: a screen fills background, an object ObjectBackground. The text
  // is kept uncut, because a shortened Base64 text would lose part of the picture.
  if (Is(name, "background") && (pObject || pScreen)) {
    ScreenObject& r = Current(st);
    (pScreen ? r.background : r.ObjectBackground) = text;
    return true;
  }
  // Accepted under any parent. Later steps depend on the code stored here: CreateCurve for depth
  // tracks and FillMissingSubRecords for every record.
  if (Is(name, "type")) {
    Current(st).type = GetObjectTypeCode(text);
    return true;
  }
  if (pObject) {
    int32_t* out = nullptr;
    ScreenObject& r = Current(st);
    if (IntField(r, name, out)) {
      *out = ToInt(text);
      return true;
    }
    if (Is(name, "IgnoreNullValues")) {
      r.IgnoreNullValues = ToFlag(text);
      return true;
    }
    if (Is(name, "ApplyPrecision")) {
      r.ApplyPrecision = ToFlag(text);
      return true;
    }
    if (Is(name, "DepthInterval")) {
      r.DepthInterval = ToFloat(text);
      return true;
    }
    if (Is(name, "text")) {
      r.text = viewer::CutToField(text, FW::Text);
      return true;
    }
    if (Is(name, "min")) {
      // The min element starts a new scale, so scale fields meant to last have to follow it.
      r.Gauge.emplace();
      r.Gauge->min = ToFloat(text);
      return true;
    }
    if (Is(name, "max")) {
      if (!r.Gauge) // a scale field before min starts the scale itself
        r.Gauge.emplace();
      r.Gauge->max = ToFloat(text);
      return true;
    }
  }
  static const char* const kGaugeInts[] = {"scaleColor", "majorTicksColor", "minorTicksColor",
                                           "GuageLabelColor", "orientation"};
  // Tested outside the object block, so these names count under any parent; the scale is created
  // when none exists yet.
  if (IsAny(name, kGaugeInts)) {
    ScreenObject& r = Current(st);
    if (!r.Gauge)
      r.Gauge.emplace();
    const int v = ToInt(text);
    if (Is(name, "scaleColor"))
      r.Gauge->scaleColor = v;
    else if (Is(name, "majorTicksColor"))
      r.Gauge->majorTicksColor = v;
    else if (Is(name, "minorTicksColor"))
      r.Gauge->minorTicksColor = v;
    else if (Is(name, "GuageLabelColor"))
      r.Gauge->GuageLabelColor = v;
    else
      r.Gauge->orientation = v;
    return true;
  }
  if (Is(name, "base")) {
    // Only the exact text "Time" gives 'T'; anything else, an empty text included, gives 'D'. The
    // lithology type below works the same way with "Interpreted".
    Current(st).base = text == QLatin1String("Time") ? 'T' : 'D';
    return true;
  }
  if (Is(name, "lithologyType")) {
    Current(st).lithologyType = text == QLatin1String("Interpreted") ? 'I' : 'C';
    return true;
  }
  if (Is(name, "scale")) {
    Current(st).scale = ToFloat(text);
    return true;
  }
  if (Is(name, "logarithmic") || Is(name, "hideGridValue") || Is(name, "showComments")) {
    ScreenObject& r = Current(st);
    (Is(name, "logarithmic") ? r.logarithmic : Is(name, "hideGridValue") ? r.hideGridValue
                                                                          : r.showComments) =
        ToFlag(text);
    return true;
  }
  int32_t ScreenObject::*field = nullptr;
  // The last rule: a name that matches nothing here either makes the function return false.
  if (AnyParentInt(name, field)) {
    Current(st).*field = ToInt(text);
    return true;
  }
  return false;
}

// Handles one element. Elements that create an entry are dealt with first, then the rules for leaf
// values run from the most specific parent to the most general, and the first that takes the value
// ends the search.
void HandleChild(const pugi::xml_node& child, const pugi::xml_node& node, ReadState& list) {
  const char* name = child.name();
  const char* parent = node.name();
  const pugi::xml_node grandNode = node.parent();
  // At the root there is no element above, and the empty text then matches none of the block
  // names.
  const char* grand = grandNode.type() == pugi::node_element ? grandNode.name() : "";

  if (Is(name, "object")) {
    CreateObject(child, node, list);
    return;
  }
  if (Is(name, "graph") || Is(name, "lithology")) {
    CreateTrack(child, node, list, Is(name, "graph"));
    return;
  }
  if (Is(name, "curve")) {
    CreateCurve(child, list);
    return;
  }
  if (Is(name, "screen"))
    Fail("A screen element inside the screen", "EXMLDocError");

  // Pure containers such as title or graphes come through here as well. No rule takes them, and
  // their children arrive in visits of their own.
  const QString text = ElementText(child);
  // Curves come first because names such as standardvalue, min and Precision also exist for
  // objects.
  if (Is(parent, "curve") && IsCurveLeafName(name)) {
    CurveLeaf(name, text, CurrentCurve(list));
    return;
  }
  if (const std::optional<FontSlot> block = FontSlotOf(parent, grand)) {
    // A field the block does not read, such as italic in Basefont, falls through and ends up
    // ignored.
    if (FontLeaf(*block, name, text, list))
      return;
  }
  if (PartLeaf(name, parent, grand, text, list))
    return;
  // The result is not used: an element without a rule is skipped and does not fail the read.
  RecordLeaf(name, parent, text, list);
}

// Names a declared 8-bit encoding (or empty for UTF-8 or none) of a document
// without a byte order mark.
QByteArray DeclaredEncoding(const QByteArray& bytes) {
  if (!bytes.startsWith("<?xml"))
    return QByteArray();
  const qsizetype end = bytes.indexOf("?>");
  if (end < 0)
    return QByteArray();
  static const QRegularExpression re(
      QStringLiteral("encoding\\s*=\\s*[\"']([A-Za-z0-9._:-]+)[\"']"));
  // Only the declaration itself is searched, so the word "encoding" further down plays no part.
  // Latin-1 turns each byte into one character, so this step works before the real encoding is
  // known.
  const QRegularExpressionMatch m = re.match(QString::fromLatin1(bytes.left(end)));
  if (!m.hasMatch())
    return QByteArray();
  const QByteArray name = m.captured(1).toLatin1();
  const QByteArray lower = name.toLower();
  // UTF-8 is what the parser is told to expect anyway, so these names need no conversion.
  if (lower == "utf-8" || lower == "utf8")
    return QByteArray();
  return name;
}

bool HasByteOrderMarkOrWideStart(const QByteArray& b) {
  // The casts matter where char is signed: there the byte 0xEF would compare as a negative number
  // and the mark would be missed.
  if (b.size() >= 3 && static_cast<uint8_t>(b[0]) == 0xEF && static_cast<uint8_t>(b[1]) == 0xBB &&
      static_cast<uint8_t>(b[2]) == 0xBF)
    return true;
  if (b.size() >= 2 && ((static_cast<uint8_t>(b[0]) == 0xFF && static_cast<uint8_t>(b[1]) == 0xFE) ||
                        (static_cast<uint8_t>(b[0]) == 0xFE && static_cast<uint8_t>(b[1]) == 0xFF)))
    return true;
  // UTF-16 or UTF-32 without a mark: "<" next to zero bytes.
  return b.size() >= 2 && (b[0] == 0 || b[1] == 0);
}

} // namespace

// Walks the element and everything below it. Only a screen element adds the screen record here;
// for another node the list has no screen record.
void ReadScreenNode(const pugi::xml_node& node, ScreenObjectList& list) {
  ReadState st(list);
  if (Is(node.name(), "screen")) {
    auto rec = std::make_unique<ScreenObject>();
    rec->type = OT::Screen;
    rec->HistoryScreen = false;
    rec->Name = viewer::CutToField(RequiredAttribute(node, "screenName"), FW::ScreenName);
    // The screen keeps id 0 and is entered first, so a parent id of 0 leads to the screen.
    st.Append(std::move(rec));
  }
  // A loop, not a recursion: a crafted file cannot exhaust the stack, and
  // nesting past what any editor writes ends the read.
  try {
    xmlread::ForEachElementBounded(
        node, [&](const pugi::xml_node& child) { HandleChild(child, child.parent(), st); },
        [](const std::string& why) { Fail("In the screen file, " + why, "EXMLDocError"); });
  } catch (const ObjectLimit&) {
    // What was read is kept and shown; the rest is left out, once said.
    const QString text = screenformat::TooManyObjectsText();
    // Only ObjectLimit ends here, so the caller carries on as after a complete read; a
    // ScreenReadError passes through.
    ErrorLog(QStringLiteral("HelperAppManager"), QStringLiteral("ReadScreenXml"), text,
             QStringLiteral("EScreenLimit"));
    platform::ShowError(nullptr, QCoreApplication::applicationName(), text);
  }
}

void ReadScreenXmlBytes(const QByteArray& raw, ScreenObjectList& list) {
  // The list must start out empty, since its first record is taken to be the screen throughout the
  // read.
  if (!list.empty())
    Fail("The screen list is not empty", "EListError");

  QByteArray bytes = raw;
  pugi::xml_encoding encoding = pugi::encoding_utf8;
  if (HasByteOrderMarkOrWideStart(bytes)) {
    // A mark or a wide start outweighs any declared encoding, and the parser works out the byte
    // order and width from the bytes.
    encoding = pugi::encoding_auto;
  } else if (const QByteArray name = DeclaredEncoding(bytes); !name.isEmpty()) {
    QStringDecoder decoder(name.constData());
    if (!decoder.isValid())
      Fail("Unsupported encoding \"" + name.toStdString() + "\"", "EXMLDocError");
    const QString text = decoder.decode(bytes);
    // The decoder can report invalid input only after the text has gone through it, so the check
    // follows the decoding.
    if (decoder.hasError())
      Fail("The document is not valid " + name.toStdString(), "EXMLDocError");
    // The declaration in the text still names the old encoding. That does no harm, because the
    // parser is given UTF-8 explicitly.
    bytes = text.toUtf8();
  }

  pugi::xml_document doc;
  // Keep a leaf that holds only blanks (a name of blanks is a name).
  const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata_single;
  const pugi::xml_parse_result result =
      doc.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()), options, encoding);
  // For a document converted above, the offset counts in the UTF-8 text and not in the file.
  if (!result)
    Fail(std::string("The screen file is not well-formed XML: ") + result.description() +
             " at offset " + std::to_string(result.offset),
         "EXMLDocError");
  const pugi::xml_node root = doc.document_element();
  // Without a screen record there is nothing the window could use.
  if (!Is(root.name(), "screen"))
    Fail(std::string("The root element is \"") + root.name() + "\", not \"screen\"",
         "EXMLDocError");
  try {
    // A failure part-way leaves the records read so far in the list. They are completed as after a
    // good read, and the same exception then goes on to the caller.
    ReadScreenNode(root, list);
  } catch (...) {
    for (auto& r : list)
      viewer::FillMissingSubRecords(*r);
    throw;
  }
  // This waits for the end of the walk, because a record's type and its fonts arrive as separate
  // elements.
  for (auto& r : list)
    viewer::FillMissingSubRecords(*r);
  // 0 is the one form of "as large as the window" (it is divided by).
  ScreenObject& screen = *list.front();
  // The first record is there for certain: the root was checked to be a screen and ReadScreenNode
  // added it. A width of -5 becomes 0, for which ScreenScale gives the factor 1.
  if (screen.width < 0)
    screen.width = 0;
  if (screen.height < 0)
    screen.height = 0;
}

void ReadScreenXml(const QString& path, ScreenObjectList& list) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    Fail("Cannot open the screen file \"" + path.toStdString() + "\": " +
             file.errorString().toStdString(),
         "EXMLDocError");
  const QByteArray bytes = file.readAll();
  // readAll returns its bytes without a success flag, so the file's error state is what tells a
  // failed read from an empty file. An empty file goes on and is refused by the parser.
  if (file.error() != QFileDevice::NoError)
    Fail("Cannot read the screen file \"" + path.toStdString() + "\": " +
             file.errorString().toStdString(),
         "EXMLDocError");
  ReadScreenXmlBytes(bytes, list);
}

} // namespace HelperAppManager
