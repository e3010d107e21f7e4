#include "editor/ScreenFileReader.h"

#include "common/XmlRead.h"

#include "common/ErrorLog.h"
#include "common/ScreenFormat.h"
#include "editor/FloatText.h"
#include "editor/ScreenWriter.h"
#include "editor/XmlDoc.h"
#include "platform/NumText.h"
#include "platform/Prompter.h"

#include <QCoreApplication>
#include <QFile>
#include <cstring>
#include <string>
#include <initializer_list>
#include <unordered_map>
#include <unordered_set>

namespace editor {

void ShowCommunicationError() {
  platform::GetPrompter().Message(
      nullptr, QCoreApplication::applicationName(),
      QStringLiteral("Communication Error.\n if you continue receive the same Message, please "
                     "contact the system adminstrator."),
      platform::MsgIcon::Error, platform::mbOK);
}

namespace {

struct LoadFailure {
  std::string message;
  const char* errorClass;
};

// Thrown when a source holds more objects than a window may.
struct ObjectLimit {};

// Every leaf element is matched against a long list of field names, most of
// which differ from it in the first letter: that letter is compared before
// the call.
inline bool Is(const char* a, const char* b) { return *a == *b && std::strcmp(a, b) == 0; }
inline bool IsAny(const char* name, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (Is(name, n))
      return true;
  return false;
}

bool IsDocumentElement(const pugi::xml_node& n) {
  return n.type() == pugi::node_element && n.parent().type() == pugi::node_document;
}

int32_t AsI(const char* t) { return platform::LeadingInt(std::string_view(t)); }
// Texts are decoded once, here, by the one reading rule: what is read is
// what the writer writes back.
std::string AsT(const char* t) { return ValidUtf8(t); }

// Every field of a font block.
const std::initializer_list<const char*> kFull = {"size", "color", "bold", "italic", "underline",
                                                  "strikeOut"};

class Reader {
public:
  Reader(EditorModel& model, bool fromText)
      : m_model(model), m_list(fromText ? model.PastedObjects : model.ScreenObjects),
        m_fromText(fromText) {}

  void Read(const pugi::xml_node& root) {
    if (!Is(root.name(), "screen") && !Is(root.name(), "CutCopy"))
      throw LoadFailure{std::string("the document element is <") + root.name() +
                            ">, not a screen or copied objects",
                        "EScreenFormatError"};
    const pugi::xml_attribute nameAttr = root.attribute("screenName");
    if (!nameAttr)
      throw LoadFailure{"the root element has no screenName", "EScreenFormatError"};
    auto rec = std::make_unique<ScreenObject>();
    rec->type = otScreen;
    rec->Name = CutToWidth(nameAttr.value(), kNameWidth);
    rec->FromClipboard = m_fromText ? 1 : 0;
    m_current = rec.get();
    m_records[root.internal_object()] = rec.get();
    m_list.push_back(std::move(rec));
    Walk(root);
  }

private:
  ScreenObject& Root() { return *m_list[0]; }

  // A loop, not a recursion: a crafted file cannot exhaust the stack, and
  // nesting past anything the writer makes ends the load.
  void Walk(const pugi::xml_node& root) {
    xmlread::ForEachElementBounded(
        root, [this](const pugi::xml_node& el) { Handle(el); },
        [](const std::string& why) { throw LoadFailure{why, "EScreenFormatError"}; });
  }

  static int32_t IdOf(const pugi::xml_node& el) {
    const pugi::xml_attribute a = el.attribute("id");
    if (!a)
      throw LoadFailure{std::string("<") + el.name() + "> has no id", "EScreenFormatError"};
    return AsI(a.value());
  }
  // A container's id, read strictly.
  static void CheckParentId(const pugi::xml_node& el) {
    const auto v = platform::ParseInt(std::string_view(el.attribute("id").value()));
    if (!v || *v < INT32_MIN || *v > INT32_MAX)
      throw LoadFailure{std::string("the id \"") + el.attribute("id").value() + "\" of <" +
                            el.name() + "> is not an integer",
                        "EConvertError"};
  }
  // The record made for an element, or nullptr.
  ScreenObject* RecordOf(const pugi::xml_node& el) const {
    const auto it = m_records.find(el.internal_object());
    return it == m_records.end() ? nullptr : it->second;
  }

  ScreenObject* NewRecord(const pugi::xml_node& el) {
    if (m_list.size() > size_t(screenformat::kMaxObjects))
      throw ObjectLimit{};
    auto rec = std::make_unique<ScreenObject>();
    rec->id = IdOf(el);
    ScreenObject* p = rec.get();
    m_records[el.internal_object()] = p;
    m_list.push_back(std::move(rec));
    m_current = p;
    m_curve = nullptr;
    return p;
  }

  void CreateObject(const pugi::xml_node& el) {
    const pugi::xml_node parent = el.parent();
    ScreenObject* link = nullptr;
    const bool underRoot = IsDocumentElement(parent);
    if (!underRoot && Is(parent.name(), "object")) {
      CheckParentId(parent);
      // Linked to the record of the enclosing element itself, so that a
      // repeated id cannot move the object into another record.
      link = RecordOf(parent);
    }
    ScreenObject* r = NewRecord(el);
    r->FromClipboard = (underRoot && m_fromText) ? 1 : 0;
    if (underRoot)
      link = &Root();
    screenformat::SetNewObjectDefaults(*r);
    if (link)
      link->Children.push_back(r);
  }

  void CreateTrack(const pugi::xml_node& el, bool graph) {
    const pugi::xml_node parent = el.parent();
    const pugi::xml_node grand = parent.parent();
    ScreenObject* link = nullptr;
    if (grand && grand.type() == pugi::node_element && grand.attribute("id")) {
      CheckParentId(grand);
      link = RecordOf(grand);
    } else if (m_fromText && IsDocumentElement(parent)) {
      // A graph or lithology column copied on its own: it goes into the
      // pasted root only; the paste links it into the chosen graph scroll.
      link = &Root();
    }
    ScreenObject* r = NewRecord(el);
    if (m_fromText)
      r->FromClipboard = 1;
    if (graph) {
      r->MinorGridcolor = 0;
      r->MinorGridLines = 0;
      r->HMinorGridLines = 0;
      r->MinorGridstyle = 0;
      r->HintStyle = screenformat::NewTrack::HintStyle;
      r->HintBackColor = 0; // the viewer starts its tracks with white
      r->HintBorderBackColor = screenformat::NewTrack::HintBorderBackColor;
      r->CurveTextfont = std::make_unique<ObjectFont>();
      r->CurveTextfont->Name = screenformat::kDefaultFontName;
      r->CurveTextfont->size = screenformat::kDefaultFontSize;
    }
    if (link)
      link->Children.push_back(r);
  }

  void CreateCurve(const pugi::xml_node& el) {
    auto c = std::make_unique<ScreenCurve>();
    c->id = IdOf(el);
    c->Hashering_Style = screenformat::NewCurve::Hashering_Style;
    c->Hashering_Color = screenformat::NewCurve::Hashering_Color;
    if (m_current->type == otDepthGraph)
      c->Depthstandardvalue = m_current->standardvalue;
    m_curve = c.get();
    m_current->Curves.push_back(std::move(c));
  }

  // Fills a font from one of its elements; false when the name is no font field.
  static bool FontField(ObjectFont* f, const char* name, const char* v, bool full) {
    if (Is(name, "size")) { if (f) f->size = AsI(v); return true; }
    if (Is(name, "color")) { if (f) f->color = AsI(v); return true; }
    if (Is(name, "bold")) { if (f) f->bold = TextToBool(v); return true; }
    if (Is(name, "italic") && full) { if (f) f->italic = TextToBool(v); return true; }
    if (!full)
      return false;
    if (Is(name, "underline")) { if (f) f->underline = TextToBool(v); return true; }
    if (Is(name, "strikeOut")) { if (f) f->strikeOut = TextToBool(v); return true; }
    return false;
  }
  static void NewFont(std::unique_ptr<ObjectFont>& f, const char* v) {
    f = std::make_unique<ObjectFont>();
    f->Name = CutToWidth(v, kFontNameWidth);
  }
  // A font block: Name creates it, the other fields fill it. full: all
  // seven fields, else size, color, bold, italic (the comment box's fonts).
  static bool FontBlock(std::unique_ptr<ObjectFont>& f, const char* n, const char* v,
                        std::initializer_list<const char*> fields) {
    if (Is(n, "Name")) {
      NewFont(f, v);
      return true;
    }
    if (!IsAny(n, fields))
      return false;
    ObjectFont* p = f.get();
    if (p) {
      if (Is(n, "size")) p->size = AsI(v);
      else if (Is(n, "color")) p->color = AsI(v);
      else if (Is(n, "bold")) p->bold = TextToBool(v);
      else if (Is(n, "italic")) p->italic = TextToBool(v);
      else if (Is(n, "underline")) p->underline = TextToBool(v);
      else if (Is(n, "strikeOut")) p->strikeOut = TextToBool(v);
    }
    return true;
  }
  // A title, value or unit placement: height creates it.
  static bool RectField(std::unique_ptr<ObjectRect>& r, const char* n, const char* v) {
    if (Is(n, "height")) {
      r = std::make_unique<ObjectRect>();
      r->height = AsI(v);
      return true;
    }
    ObjectRect* p = r.get();
    if (Is(n, "width")) { if (p) p->width = AsI(v); return true; }
    if (Is(n, "top")) { if (p) p->top = AsI(v); return true; }
    if (Is(n, "left")) { if (p) p->left = AsI(v); return true; }
    return false;
  }

  std::string UserValue(const char* v, int width) const {
    return CutToWidth(m_model.StandardValues.GetUserValue(AsT(v)), width);
  }

  // One leaf element: it goes to the record created last (or its curve
  // created last); the first step that knows it takes it.
  void Handle(const pugi::xml_node& el) {
    const char* n = el.name();
    if (Is(n, "object")) return CreateObject(el);
    if (Is(n, "graph")) return CreateTrack(el, true);
    if (Is(n, "lithology")) return CreateTrack(el, false);
    if (Is(n, "curve")) return CreateCurve(el);

    // A record's leaves follow one another under one parent: its name and
    // its parent's are looked up once for all of them.
    const pugi::xml_node parent = el.parent();
    if (parent != m_leafParent) {
      m_leafParent = parent;
      m_parentName = parent.name();
      m_grandparentName = parent.parent().name();
      m_part = PartOf(m_parentName, m_grandparentName);
    }
    const char* p = m_parentName;
    const char* gp = m_grandparentName;
    const char* v = el.child_value();
    ScreenObject& r = *m_current;
    // Most leaves of a screen are a value box's texts and the fonts of its
    // parts and of objects. Under those parents no step before the one
    // that reads them takes any name they take, so they go to it at once;
    // a name it does not take goes through every step.
    switch (m_part) {
      case Part::Text:
        if (TextPartField(n, p, gp, v, r)) return;
        break;
      case Part::ObjectFont:
        if (FontBlock(r.Font, n, v, kFull)) return;
        break;
      case Part::TitleFont:
        if (FontBlock(r.TitleFont, n, v, kFull)) return;
        break;
      case Part::ValueFont:
        if (FontBlock(r.ValueFont, n, v, kFull)) return;
        break;
      case Part::UnitFont:
        if (FontBlock(r.UnitFont, n, v, kFull)) return;
        break;
      case Part::Other:
        break;
    }
    if (RecordField(n, p, v, r) || ObjectField(n, p, gp, v, r) || TextPartField(n, p, gp, v, r) ||
        GaugeField(n, p, v, r) || TrackField(n, p, v, r))
      return;
    if (Is(p, "curve") && m_curve && CurveField(n, v, *m_curve))
      return;
    LithologyField(n, p, v, r);
  }

  // What a parent element is among the common ones.
  enum class Part { Other, Text, ObjectFont, TitleFont, ValueFont, UnitFont };
  static Part PartOf(const char* p, const char* gp) {
    if (Is(p, "title") || Is(p, "value") || Is(p, "unit"))
      return Part::Text;
    if (!Is(p, "font"))
      return Part::Other;
    if (Is(gp, "object")) return Part::ObjectFont;
    if (Is(gp, "title")) return Part::TitleFont;
    if (Is(gp, "value")) return Part::ValueFont;
    if (Is(gp, "unit")) return Part::UnitFont;
    return Part::Other;
  }

  // Size, place, picture, type, name and standard value of a record.
  bool RecordField(const char* n, const char* p, const char* v, ScreenObject& r) {
    const bool inObject = Is(p, "object");
    if (IsAny(n, {"width", "height"}) && IsAny(p, {"object", "lithology", "screen", "graph"})) {
      (Is(n, "width") ? r.width : r.height) = AsI(v);
      return true;
    }
    if (Is(n, "PicSize") && IsAny(p, {"object", "screen"})) { r.PicSize = AsI(v); return true; }
    if (Is(n, "exten") && IsAny(p, {"object", "screen"})) { r.exten = CutToWidth(v, kExtenWidth); return true; }
    if (Is(n, "background") && IsAny(p, {"screen", "object"})) { r.background = AsT(v); return true; }
    if (Is(n, "HistoryScreen")) { Root().HistoryScreen = TextToBool(v); return true; }
    if (Is(n, "type")) { r.type = GetObjectTypeCode(v); return true; }
    if (Is(n, "HeaderTop")) { r.HeaderTop = AsI(v); return true; }
    const bool inRecord = IsAny(p, {"object", "graph", "lithology"});
    if (Is(n, "Name") && inRecord) { r.Name = CutToWidth(v, kNameWidth); return true; }
    if (inObject) {
      if (Is(n, "IgnoreNullValues")) { r.IgnoreNullValues = TextToBool(v); return true; }
      if (Is(n, "TimeInterval")) { r.TimeInterval = AsI(v); return true; }
      if (Is(n, "DepthInterval")) { r.DepthInterval = ReadFloat(v); return true; }
      if (Is(n, "Tabletype")) { r.Tabletype = AsI(v); return true; }
    }
    if (Is(n, "standardvalue") && inRecord) { r.standardvalue = UserValue(v, kStandardValueWidth); return true; }
    if (inRecord && (Is(n, "top") || Is(n, "left"))) {
      (Is(n, "top") ? r.top : r.left) = AsI(v);
      return true;
    }
    return false;
  }

  // An object's colours, fonts, limits and value settings.
  bool ObjectField(const char* n, const char* p, const char* gp, const char* v, ScreenObject& r) const {
    const bool inObject = Is(p, "object");
    if (inObject) {
      if (Is(n, "color")) { r.color = AsI(v); return true; }
      if (Is(n, "Msg1Color")) { r.Msg1Color = AsI(v); return true; }
      if (Is(n, "Msg2Color")) { r.Msg2Color = AsI(v); return true; }
      if (Is(n, "TimeColWidth")) { r.TimeColWidth = AsI(v); return true; }
    }
    if (Is(p, "Timefont") && FontBlock(r.Font, n, v, {"size", "color", "bold", "italic"})) return true;
    if (Is(p, "Messagefont") && FontBlock(r.CurveTextfont, n, v, {"size", "color", "bold", "italic"}))
      return true;
    if (inObject) {
      if (Is(n, "BorderColor")) { r.BorderColor = AsI(v); return true; }
      if (Is(n, "TankStyle")) { r.TankStyle = AsI(v); return true; }
      if (Is(n, "MaxAlarmcolor")) { r.MaxAlarmcolor = AsI(v); return true; }
      if (Is(n, "MinAlarmcolor")) { r.MinAlarmcolor = AsI(v); return true; }
    }
    if (Is(p, "font") && Is(gp, "object") && FontBlock(r.Font, n, v, kFull)) return true;
    if (inObject) {
      if (Is(n, "lbltype")) { r.lbltype = AsI(v); return true; }
      if (Is(n, "borderstyle")) { r.borderstyle = AsI(v); return true; }
      if (Is(n, "ShowAs")) { r.ShowAs = AsI(v); return true; }
      if (Is(n, "Precision")) { r.Precision = AsI(v); return true; }
      if (Is(n, "ApplyPrecision")) { r.ApplyPrecision = TextToBool(v); return true; }
      if (Is(n, "Pramborderstyle")) { r.Pramborderstyle = AsI(v); return true; }
      if (Is(n, "text")) { r.text = CutToWidth(v, kTextWidth); return true; }
    }
    return false;
  }

  // The title, value and unit texts of a value box, with their fonts and places.
  bool TextPartField(const char* n, const char* p, const char* gp, const char* v, ScreenObject& r) const {
    if (Is(p, "title")) {
      if (Is(n, "text")) { r.TitleText = CutToWidth(v, kTitleTextWidth); return true; }
      if (Is(n, "color")) { r.TitleColor = AsI(v); return true; }
      if (RectField(r.TitleRect, n, v)) return true;
    }
    if (Is(p, "font") && Is(gp, "title") && FontBlock(r.TitleFont, n, v, kFull)) return true;
    if (Is(p, "value")) {
      if (Is(n, "text")) { r.ValueText = CutToWidth(v, kValueTextWidth); return true; }
      if (Is(n, "color")) { r.ValueColor = AsI(v); return true; }
      if (RectField(r.ValueRect, n, v)) return true;
    }
    if (Is(p, "font") && Is(gp, "value") && FontBlock(r.ValueFont, n, v, kFull)) return true;
    if (Is(p, "unit")) {
      if (Is(n, "text")) { r.UnitText = CutToWidth(v, kUnitTextWidth); return true; }
      if (Is(n, "color")) { r.UnitColor = AsI(v); return true; }
      if (RectField(r.UnitRect, n, v)) return true;
      if (Is(n, "Automatic") && Is(gp, "object")) { r.UnitAutomatic = TextToBool(v); return true; }
    }
    if (Is(p, "font") && Is(gp, "unit") && FontBlock(r.UnitFont, n, v, kFull)) return true;
    return false;
  }

  // A gauge's or tank's scale.
  bool GaugeField(const char* n, const char* p, const char* v, ScreenObject& r) const {
    const bool inObject = Is(p, "object");
    if (inObject && Is(n, "min")) {
      r.Gauge = std::make_unique<GaugeScale>();
      r.Gauge->min = ReadFloat(v);
      return true;
    }
    if (inObject && Is(n, "max")) { if (r.Gauge) r.Gauge->max = ReadFloat(v); return true; }
    if (IsAny(n, {"scaleColor", "majorTicksColor", "minorTicksColor", "GuageLabelColor", "orientation"})) {
      if (GaugeScale* g = r.Gauge.get()) {
        if (Is(n, "scaleColor")) g->scaleColor = AsI(v);
        else if (Is(n, "majorTicksColor")) g->majorTicksColor = AsI(v);
        else if (Is(n, "minorTicksColor")) g->minorTicksColor = AsI(v);
        else if (Is(n, "GuageLabelColor")) g->GuageLabelColor = AsI(v);
        else g->orientation = AsI(v);
      }
      return true;
    }
    return false;
  }

  // A track's settings and fonts.
  bool TrackField(const char* n, const char* p, const char* v, ScreenObject& r) const {
    if (Is(n, "base")) { r.base = Is(v, "Time") ? 'T' : 'D'; return true; }
    if (Is(n, "HintStyle")) { r.HintStyle = AsI(v); return true; }
    if (Is(n, "HintBackColor")) { r.HintBackColor = AsI(v); return true; }
    if (Is(n, "HintBorderBackColor")) { r.HintBorderBackColor = AsI(v); return true; }
    if (Is(n, "scale")) { r.scale = ReadFloat(v); return true; }
    if (Is(n, "logarithmic")) { r.logarithmic = TextToBool(v); return true; }
    if (Is(n, "hideGridValue")) { r.hideGridValue = TextToBool(v); return true; }
    if (Is(n, "showComments")) { r.showComments = TextToBool(v); return true; }
    if (Is(n, "verticalLines")) { r.verticalLines = AsI(v); return true; }
    if (Is(n, "MinorGridLines")) { r.MinorGridLines = AsI(v); return true; }
    if (Is(n, "HMinorGridLines")) { r.HMinorGridLines = AsI(v); return true; }
    if (Is(n, "MinorGridcolor")) { r.MinorGridcolor = AsI(v); return true; }
    if (Is(n, "MinorGridstyle")) { r.MinorGridstyle = AsI(v); return true; }
    if (Is(n, "lineThickness")) { r.lineThickness = AsI(v); return true; }
    if (Is(n, "CurveSpace")) { r.CurveSpace = AsI(v); return true; }
    if (Is(n, "backcolor")) { r.color = AsI(v); return true; }
    if (Is(n, "Gridcolor")) { r.Gridcolor = AsI(v); return true; }
    if (Is(n, "headerColor")) { r.headerColor = AsI(v); return true; }
    if (Is(p, "Basefont") && FontBlock(r.Basefont, n, v, {"size", "color", "bold"})) return true;
    if (Is(p, "Commentfont") && FontBlock(r.Commentfont, n, v, {"size", "color", "bold"})) return true;
    if (Is(p, "secBasetfont") && FontBlock(r.secBasetfont, n, v, {"size", "bold"})) return true;
    if (Is(p, "CurveTextfont") && FontBlock(r.CurveTextfont, n, v, {"size", "bold"})) return true;
    if (Is(p, "Headerfont") && FontBlock(r.Headerfont, n, v, {"size", "bold"})) return true;
    return false;
  }

  // A curve's settings.
  bool CurveField(const char* n, const char* v, ScreenCurve& c) const {
    if (Is(n, "standardvalue")) { c.standardvalue = UserValue(v, kStandardValueWidth); return true; }
    if (Is(n, "Depthstandardvalue")) { c.Depthstandardvalue = UserValue(v, kDepthStandardValueWidth); return true; }
    if (Is(n, "min")) { c.min = ReadFloat(v); return true; }
    if (Is(n, "max")) { c.max = ReadFloat(v); return true; }
    if (Is(n, "CurveTitle")) { c.CurveTitle = CutToWidth(v, kCurveTitleWidth); return true; }
    if (Is(n, "Unit")) { c.Unit = CutToWidth(v, kCurveUnitWidth); return true; }
    if (Is(n, "HideCurve")) { c.HideCurve = TextToBool(v); return true; }
    if (Is(n, "HideValues")) { c.HideValues = TextToBool(v); return true; }
    if (Is(n, "HideQuarterValues")) { c.HideQuarterValues = TextToBool(v); return true; }
    if (Is(n, "AutomaticUnit")) { c.AutomaticUnit = TextToBool(v); return true; }
    if (Is(n, "IsHistogram")) { c.IsHistogram = TextToBool(v); return true; }
    if (Is(n, "IsReversed")) { c.IsReversed = TextToBool(v); return true; }
    if (Is(n, "CurveType")) { c.CurveType = AsI(v); return true; }
    if (Is(n, "TextDistance")) { c.TextDistance = AsI(v); return true; }
    if (Is(n, "XHistogramInterval")) { c.XHistogramInterval = AsI(v); return true; }
    if (Is(n, "YHistogramInterval")) { c.YHistogramInterval = AsI(v); return true; }
    if (Is(n, "LineThickness")) { c.LineThickness = AsI(v); return true; }
    if (Is(n, "Curve_Style")) { c.Curve_Style = AsI(v); return true; }
    if (Is(n, "Hashering_Style")) { c.Hashering_Style = AsI(v); return true; }
    if (Is(n, "Precision")) { c.Precision = AsI(v); return true; }
    if (Is(n, "Color")) { c.Color = AsI(v); return true; }
    if (Is(n, "Hashering_Color")) { c.Hashering_Color = AsI(v); return true; }
    if (Is(n, "ApplyPrecision")) { c.ApplyPrecision = TextToBool(v); return true; }
    return false;
  }

  // A lithology column's settings.
  bool LithologyField(const char* n, const char* p, const char* v, ScreenObject& r) const {
    if (Is(n, "lithologyType")) { r.lithologyType = Is(v, "Interpreted") ? 'I' : 'C'; return true; }
    if (Is(n, "hintBackcolor")) { r.hintBackcolor = AsI(v); return true; }
    if (Is(p, "Hintfont") && FontBlock(r.Hintfont, n, v, {"size", "color", "bold"})) return true;
    return false;
  }

  EditorModel& m_model;
  ScreenObjectList& m_list;
  bool m_fromText;
  ScreenObject* m_current = nullptr;
  ScreenCurve* m_curve = nullptr;
  std::unordered_map<const void*, ScreenObject*> m_records;
  pugi::xml_node m_leafParent;
  const char* m_parentName = "";
  const char* m_grandparentName = "";
  Part m_part = Part::Other;
};

// Takes out of the screen every record that a save could not write back
// where it stands, with what it holds, so that what the user sees is what a
// save keeps; such records and those that stand in no object at all stay in
// the list, outside the screen. One line for each of them that no other
// left-out record holds.
std::vector<std::string> LeaveOutWhatASaveLoses(ScreenObjectList& list, bool fromText) {
  std::vector<std::string> lines;
  if (list.empty())
    return lines;
  std::unordered_set<const ScreenObject*> inScreen{list[0].get()};
  std::unordered_map<const ScreenObject*, const char*> refused;
  std::vector<ScreenObject*> todo{list[0].get()};
  while (!todo.empty()) {
    ScreenObject* parent = todo.back();
    todo.pop_back();
    std::erase_if(parent->Children, [&](ScreenObject* child) {
      if (const char* why = WhyNotWrittenBack(*parent, *child, fromText)) {
        refused[child] = why;
        return true;
      }
      inScreen.insert(child);
      todo.push_back(child);
      return false;
    });
  }
  std::unordered_set<const ScreenObject*> held;
  for (const auto& r : list)
    if (!inScreen.count(r.get()))
      held.insert(r->Children.begin(), r->Children.end());
  for (const auto& r : list) {
    if (inScreen.count(r.get()) || held.count(r.get()))
      continue;
    const auto it = refused.find(r.get());
    const char* type = ObjectTypeFileText(r->type);
    lines.push_back("\"" + r->Name + "\" (" + (*type ? std::string(ObjectTypeText(r->type)) + ", " : "") +
                    "id " + std::to_string(r->id) + "): " +
                    (it != refused.end() ? it->second : "it stands in no object of the screen"));
  }
  return lines;
}

// Says once which records were left out of the screen.
void TellWhatWasLeftOut(const std::vector<std::string>& lines) {
  if (lines.empty())
    return;
  constexpr size_t kShown = 10;
  std::string text = "These objects cannot stay where they stand and are left out of the screen; "
                     "a save does not keep them:";
  for (size_t i = 0; i < lines.size() && i < kShown; ++i)
    text += "\n" + lines[i];
  if (lines.size() > kShown)
    text += "\nand " + std::to_string(lines.size() - kShown) + " more.";
  ErrorLog("Helper", "ReadXmlFile", text, "EScreenFormatError");
  platform::ShowError(nullptr, QCoreApplication::applicationName(), QString::fromStdString(text));
}

} // namespace

bool ReadXmlFile(EditorModel& model, const std::string& source, bool fromText) {
  ScreenObjectList& list = fromText ? model.PastedObjects : model.ScreenObjects;
  list.clear();
  try {
    // A file is parsed in the bytes read from it: a large screen's text is
    // not copied again on its way to the parser. The bytes outlive doc.
    QByteArray bytes;
    if (!fromText) {
      QFile file(QString::fromStdString(source));
      if (!file.open(QIODevice::ReadOnly))
        throw LoadFailure{"cannot open \"" + source + "\": " + file.errorString().toStdString(),
                          "EFOpenError"};
      bytes = file.readAll();
      if (file.error() != QFileDevice::NoError)
        throw LoadFailure{"cannot read \"" + source + "\": " + file.errorString().toStdString(),
                          "EReadError"};
    }
    pugi::xml_document doc;
    std::string error;
    const bool loaded =
        fromText ? LoadXml(doc, source, error)
                 : LoadXmlInPlace(doc, bytes.data(), static_cast<size_t>(bytes.size()), error);
    if (!loaded)
      throw LoadFailure{error, "EDOMParseError"};
    Reader(model, fromText).Read(doc.document_element());
    TellWhatWasLeftOut(LeaveOutWhatASaveLoses(list, fromText));
    return true;
  } catch (const ObjectLimit&) {
    // The objects read are kept and used; the rest is left out, once said.
    const QString text = screenformat::TooManyObjectsText();
    ErrorLog("Helper", "ReadXmlFile", text.toStdString(), "EScreenLimit");
    platform::ShowError(nullptr, QCoreApplication::applicationName(), text);
    TellWhatWasLeftOut(LeaveOutWhatASaveLoses(list, fromText));
    return true;
  } catch (const LoadFailure& f) {
    ErrorLog("Helper", "ReadXmlFile", f.message, f.errorClass);
  } catch (const std::exception& e) {
    LogException("Helper", "ReadXmlFile", e);
  }
  ShowCommunicationError();
  return false;
}

} // namespace editor
