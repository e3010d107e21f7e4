/*
 * Builds the XML text of a screen from its records in memory and stores it on disk. SaveScreenFile
 * calls ScreenXML, which writes the screen's own fields, lets AppendObject add each child with
 * what is nested in it, and then parses and reserialises the result. AppendObject gets a record's
 * text from OwnText, which picks the writer for the type, and adds the nested records and the end
 * tag itself. Failures gather in one WriteFailures that is passed down, so building goes on after
 * the first one and the save is refused at the end.
 */
#include "editor/ScreenWriter.h"

#include "common/Base64.h"
#include "common/ErrorLog.h"
#include "common/XmlText.h"
#include "editor/FloatText.h"
#include "editor/XmlDoc.h"
#include "platform/Prompter.h"
#include "platform/SaveFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace editor {

namespace {

std::string I(long long v) { return std::to_string(v); }
const char* B(bool v) { return v ? "true" : "false"; }
// A carriage return goes as a reference: a parser turns a raw one into a
// line feed.
std::string T(const std::string& v) {
  // Escaping comes first: done after the replacement, it would escape the ampersand of the new
  // reference, which would then be read as plain text.
  const std::string escaped = XmlEscape(std::string_view(v));
  if (escaped.find('\r') == std::string::npos)
    return escaped;
  std::string out;
  out.reserve(escaped.size() + 8);
  for (char c : escaped) {
    if (c == '\r')
      out += "&#13;";
    else
      out += c;
  }
  return out;
}

// One element with its value on one line.
std::string El(const char* name, const std::string& value) {
  // The value goes in as it stands, so a caller must pass text that needs no escaping, such as a
  // number or Base64, or escape it with T first, as ElT does.
  std::string s;
  s.reserve(value.size() + 32);
  s += '<'; s += name; s += '>'; s += value; s += "</"; s += name; s += ">\n";
  return s;
}
std::string ElI(const char* name, long long v) { return El(name, I(v)); }
std::string ElB(const char* name, bool v) { return El(name, B(v)); }
std::string ElT(const char* name, const std::string& v) { return El(name, T(v)); }
// The record holds the user's name for a value and the file gets what the map returns for it. The
// lookup comes before the escaping because the map must see the plain name.
std::string ElS(const char* name, const std::string& userValue, const StandardValueMap& values) {
  return El(name, T(values.GetStandardValue(userValue)));
}
// No line feed follows the tag: Font_AsXml starts with its own, and callers that put an element
// next add one.
std::string Open(const char* name) { return std::string("<") + name + ">"; }
std::string Close(const char* name) { return std::string("</") + name + ">\n"; }
std::string OpenId(const char* name, int32_t id) {
  return std::string("<") + name + " id=\"" + I(id) + "\">\n";
}

// Defaults for records without a font, gauge or rectangle, so that the elements are still written.
// They live as long as the program, which lets F, G and R return references to them.
const ObjectFont kNoFont{};
const GaugeScale kNoGauge{};
const ObjectRect kNoRect{};

const ObjectFont& F(const std::unique_ptr<ObjectFont>& f) { return f ? *f : kNoFont; }
const GaugeScale& G(const std::unique_ptr<GaugeScale>& g) { return g ? *g : kNoGauge; }
const ObjectRect& R(const std::unique_ptr<ObjectRect>& r) { return r ? *r : kNoRect; }

std::string FontBlock(const char* name, const std::unique_ptr<ObjectFont>& f) {
  return Open(name) + Font_AsXml(f.get()) + Close(name);
}
// Short font blocks of graphs and lithology columns.
std::string Font4(const char* name, const std::unique_ptr<ObjectFont>& p) {
  const ObjectFont& f = F(p);
  return Open(name) + "\n" + ElT("Name", f.Name) + ElI("size", f.size) + ElI("color", f.color) +
         ElB("bold", f.bold) + Close(name);
}
std::string Font3(const char* name, const std::unique_ptr<ObjectFont>& p) {
  const ObjectFont& f = F(p);
  return Open(name) + "\n" + ElT("Name", f.Name) + ElI("size", f.size) + ElB("bold", f.bold) +
         Close(name);
}

// Blank means empty or nothing but spaces and control characters. The bytes are read as unsigned
// because a UTF-8 byte such as 0xC3 is 195 that way, but -61 as a signed char, and would then
// count as blank.
bool IsBlank(const std::string& s) {
  for (unsigned char c : s)
    if (c > ' ')
      return false;
  return true;
}

// exten, background, PicSize: the stored picture when there is one, else the
// file the path names. False when that file cannot be read.
bool PictureBlock(const ScreenObject& rec, const std::string& path, std::string& out,
                  std::string& error) {
  if (!IsBlank(rec.background)) {
    out += ElT("exten", rec.exten) + ElT("background", rec.background) + ElI("PicSize", rec.PicSize);
    return true;
  }
  const QString qpath = QString::fromStdString(path);
  QFile file(qpath);
  if (path.empty() || !file.open(QIODevice::ReadOnly)) {
    error = path.empty() ? std::string("no picture file chosen")
                         : "cannot open \"" + path + "\": " + file.errorString().toStdString();
    return false;
  }
  const QByteArray bytes = file.readAll();
  // readAll cannot report a failure itself and may return part of the data, so both the error
  // state and the length are checked. An empty file passes, 0 bytes against a size of 0, and gives
  // an empty background.
  if (file.error() != QFileDevice::NoError || bytes.size() != file.size()) {
    error = "cannot read \"" + path + "\": " + file.errorString().toStdString();
    return false;
  }
  // suffix is the part after the last dot, without the dot and in the file's own case:
  // plan.old.BMP gives .BMP, and a name without a dot gives an empty exten.
  const QString suffix = QFileInfo(qpath).suffix();
  const std::string exten = suffix.isEmpty() ? std::string() : "." + suffix.toStdString();
  // Base64 uses no character that XML reserves, so El is called without T. PicSize counts the raw
  // bytes, not the encoded text: 300 bytes become 400 characters and PicSize is 300.
  out += ElT("exten", exten) +
         El("background", Base64Encode(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())))) +
         ElI("PicSize", static_cast<long long>(bytes.size()));
  return true;
}

std::string AlarmColors(const ScreenObject& r) {
  return ElI("MaxAlarmcolor", r.MaxAlarmcolor) + ElI("MinAlarmcolor", r.MinAlarmcolor);
}

// A value box's title, value and unit parts.
std::string Part(const char* name, const std::string& text, int32_t color,
                 const std::unique_ptr<ObjectRect>& rect, const std::unique_ptr<ObjectFont>& font,
                 const bool* automatic) {
  // A missing rectangle writes the default one. automatic is null for parts without that setting,
  // and then no Automatic element appears; ValueBox_AsXml passes it for the unit part.
  const ObjectRect& rc = R(rect);
  std::string s = Open(name) + "\n" + ElT("text", text) + ElI("color", color) +
                  ElI("height", rc.height) + ElI("width", rc.width) + ElI("top", rc.top) +
                  ElI("left", rc.left);
  if (automatic)
    s += ElB("Automatic", *automatic);
  return s + FontBlock("font", font) + Close(name);
}

// Each writer gives the start of its record's element: AppendObject adds
// the children and the end tag, without recursion.
std::string FrameHead(const ScreenObject& r) {
  return OpenId("object", r.id) + El("type", "Frame") + Geometry_AsXml(r) + ElI("color", r.color) +
         Open("title") + "\n" + ElT("text", r.TitleText) + ElI("color", r.TitleColor) +
         ElI("height", R(r.TitleRect).height) + FontBlock("font", r.TitleFont) + Close("title");
}

// The two fonts sit in fields that other types use as well: Font is written as Timefont and
// CurveTextfont as Messagefont.
std::string CommentBox_AsXml(const ScreenObject& r) {
  return OpenId("object", r.id) + El("type", "CommentBox") + Geometry_AsXml(r) +
         ElI("TimeColWidth", r.TimeColWidth) + ElI("color", r.color) + ElI("Gridcolor", r.Gridcolor) +
         ElI("Msg1Color", r.Msg1Color) + ElI("Msg2Color", r.Msg2Color) +
         FontBlock("Timefont", r.Font) + FontBlock("Messagefont", r.CurveTextfont);
}

std::string Picture_AsXml(const ScreenObject& r, WriteFailures& fail) {
  // The picture data is fetched before any of the element is built, so a failure can return an
  // empty text. AppendObject then leaves out the record and everything in it, and the message in
  // fail keeps ScreenXML from accepting the whole.
  std::string block, error;
  if (!PictureBlock(r, r.PicturePath, block, error)) {
    ErrorLog("Helper", "Picture_AsXml", error, "EFOpenError");
    fail.messages.push_back("The picture of \"" + r.Name + "\" cannot be read (" + error + ").");
    return {};
  }
  return OpenId("object", r.id) + El("type", "Picture") + Geometry_AsXml(r) + block;
}

std::string LithologyHeader_AsXml(const ScreenObject& r) {
  return OpenId("object", r.id) + El("type", "Lithology Header") + Geometry_AsXml(r) +
         ElI("color", r.color) + FontBlock("font", r.Font);
}

std::string ValueBox_AsXml(const ScreenObject& r, const StandardValueMap& v) {
  return OpenId("object", r.id) + El("type", "Value Box") + ElS("standardvalue", r.standardvalue, v) +
         Geometry_AsXml(r) + ElI("color", r.color) + AlarmColors(r) +
         ElI("Pramborderstyle", r.Pramborderstyle) + ElI("Precision", r.Precision) +
         ElB("ApplyPrecision", r.ApplyPrecision) + ElI("ShowAs", r.ShowAs) +
         Part("title", r.TitleText, r.TitleColor, r.TitleRect, r.TitleFont, nullptr) +
         Part("value", r.ValueText, r.ValueColor, r.ValueRect, r.ValueFont, nullptr) +
         Part("unit", r.UnitText, r.UnitColor, r.UnitRect, r.UnitFont, &r.UnitAutomatic);
}

std::string TextBox_AsXml(const ScreenObject& r, const StandardValueMap& v) {
  return OpenId("object", r.id) + El("type", "TextBox") + ElS("standardvalue", r.standardvalue, v) +
         Geometry_AsXml(r) + ElI("color", r.color) + AlarmColors(r) +
         ElI("borderstyle", r.borderstyle) + ElI("ShowAs", r.ShowAs) + ElI("Precision", r.Precision) +
         ElB("ApplyPrecision", r.ApplyPrecision) + ElT("text", r.text) + FontBlock("font", r.Font);
}

std::string Label_AsXml(const ScreenObject& r, const StandardValueMap& v) {
  // lbltype decides which elements appear: 0 has neither standardvalue nor precision, 1 has both,
  // and other values have standardvalue alone.
  std::string s = OpenId("object", r.id) + El("type", "Label");
  if (r.lbltype != 0)
    s += ElS("standardvalue", r.standardvalue, v);
  if (r.lbltype == 1)
    s += ElI("Precision", r.Precision) + ElB("ApplyPrecision", r.ApplyPrecision);
  return s + Geometry_AsXml(r) + ElI("ShowAs", r.ShowAs) + ElI("color", r.color) + AlarmColors(r) +
         ElI("lbltype", r.lbltype) + ElT("text", r.text) + FontBlock("font", r.Font);
}

// The part analog and linear gauges share.
std::string GaugeCommon(const ScreenObject& r, const char* type, const StandardValueMap& v) {
  // The text ends after the shared elements with the object still open: AnalogGauge_AsXml adds its
  // unit block and LinearGauge_AsXml its orientation. Elements for just one of the two belong
  // there, not here.
  const GaugeScale& g = G(r.Gauge);
  return OpenId("object", r.id) + El("type", type) + ElS("standardvalue", r.standardvalue, v) +
         Geometry_AsXml(r) + ElI("color", r.color) + AlarmColors(r) + ElT("text", r.text) +
         FontBlock("font", r.Font) + El("min", FormatF18(g.min)) + El("max", FormatF18(g.max)) +
         ElI("scaleColor", g.scaleColor) + ElI("majorTicksColor", g.majorTicksColor) +
         ElI("minorTicksColor", g.minorTicksColor) + ElI("GuageLabelColor", g.GuageLabelColor);
}

std::string AnalogGauge_AsXml(const ScreenObject& r, const StandardValueMap& v) {
  return GaugeCommon(r, "AnalogGauge", v) + Open("unit") + "\n" + ElT("text", r.UnitText) +
         ElB("Automatic", r.UnitAutomatic) + FontBlock("font", r.UnitFont) + Close("unit");
}

std::string LinearGauge_AsXml(const ScreenObject& r, const StandardValueMap& v) {
  return GaugeCommon(r, "LinearGauge", v) + ElI("orientation", G(r.Gauge).orientation);
}

std::string Tank_AsXml(const ScreenObject& r, const StandardValueMap& v) {
  const GaugeScale& g = G(r.Gauge);
  return OpenId("object", r.id) + El("type", "Tank") + ElS("standardvalue", r.standardvalue, v) +
         Geometry_AsXml(r) + ElI("color", r.color) + ElI("BorderColor", r.BorderColor) +
         ElI("TankStyle", r.TankStyle) + AlarmColors(r) + El("min", FormatF18(g.min)) +
         El("max", FormatF18(g.max)) + ElI("scaleColor", g.scaleColor) +
         ElI("orientation", g.orientation);
}

std::string PerformanceGraphHead(const ScreenObject& r) {
  return OpenId("object", r.id) + El("type", "PerformanceGraph") + Geometry_AsXml(r) +
         ElI("color", r.color) + ElI("HeaderTop", r.HeaderTop);
}

std::string Graph_AsXml(const ScreenObject& r, bool timeGraph, const StandardValueMap& v) {
  // Both graph types use the graph element and differ in type, base and standardvalue, which a
  // time graph lacks. The record's color is stored as backcolor.
  std::string s = OpenId("graph", r.id) + El("type", timeGraph ? "TimeGraph" : "DepthGraph") +
                  El("base", timeGraph ? "Time" : "Depth");
  if (!timeGraph)
    s += ElS("standardvalue", r.standardvalue, v);
  s += Geometry_AsXml(r) + El("scale", FormatF18(r.scale)) + ElI("HintStyle", r.HintStyle) +
       ElI("HintBackColor", r.HintBackColor) + ElI("HintBorderBackColor", r.HintBorderBackColor) +
       ElB("logarithmic", r.logarithmic) + ElI("verticalLines", r.verticalLines) +
       ElI("MinorGridLines", r.MinorGridLines) + ElI("HMinorGridLines", r.HMinorGridLines) +
       ElI("MinorGridcolor", r.MinorGridcolor) + ElI("MinorGridstyle", r.MinorGridstyle) +
       ElB("hideGridValue", r.hideGridValue) + ElB("showComments", r.showComments) +
       ElI("lineThickness", r.lineThickness) + ElI("CurveSpace", r.CurveSpace) +
       ElI("backcolor", r.color) + ElI("Gridcolor", r.Gridcolor) + ElI("headerColor", r.headerColor) +
       Font4("Basefont", r.Basefont) + Font4("Commentfont", r.Commentfont) +
       Font3("secBasetfont", r.secBasetfont) + Font3("CurveTextfont", r.CurveTextfont) +
       Font3("Headerfont", r.Headerfont) + Open("curves") + "\n";
  for (const auto& c : r.Curves)
    s += Curve_AsXml(*c, v);
  return s + Close("curves");
}

std::string Lithology_AsXml(const ScreenObject& r, const StandardValueMap& v) {
  // The code 'I' gives Interpreted and any other code Cuttings, so an unset or unknown code is
  // stored as Cuttings.
  return OpenId("lithology", r.id) + El("type", "Lithology") + Geometry_AsXml(r) +
         El("scale", FormatF15(r.scale)) + ElS("standardvalue", r.standardvalue, v) +
         ElI("backcolor", r.color) +
         El("lithologyType", r.lithologyType == 'I' ? "Interpreted" : "Cuttings") +
         ElI("hintBackcolor", r.hintBackcolor) + Font4("Hintfont", r.Hintfont);
}

std::string DataTable_AsXml(const ScreenObject& r, const StandardValueMap& v) {
  std::string s = OpenId("object", r.id) + El("type", "DataTable") + Geometry_AsXml(r);
  // The table type picks the interval: 0 stores a TimeInterval and no standardvalue, other values
  // store a standardvalue and a DepthInterval. The interval that is not in use does not reach the
  // file.
  if (r.Tabletype != 0)
    s += ElS("standardvalue", r.standardvalue, v) + El("DepthInterval", FormatF15(r.DepthInterval));
  else
    s += ElI("TimeInterval", r.TimeInterval);
  s += ElI("Tabletype", r.Tabletype) + ElI("color", r.color) + ElI("borderstyle", r.borderstyle) +
       ElB("IgnoreNullValues", r.IgnoreNullValues) + FontBlock("font", r.Font) + Open("curves") +
       "\n";
  for (const auto& c : r.Curves)
    s += OpenId("curve", c->id) + ElS("standardvalue", c->standardvalue, v) +
         ElT("CurveTitle", c->CurveTitle) + ElB("ApplyPrecision", c->ApplyPrecision) +
         ElI("Precision", c->Precision) + Close("curve");
  return s + Close("curves");
}

} // namespace

// GivenName takes precedence over Name: with Name Label3 and GivenName Depth the file gets Depth,
// with an empty GivenName it gets Label3.
std::string Geometry_AsXml(const ScreenObject& r) {
  return ElT("Name", r.GivenName.empty() ? r.Name : r.GivenName) + ElI("width", r.width) +
         ElI("height", r.height) + ElI("top", r.top) + ElI("left", r.left);
}

std::string Font_AsXml(const ObjectFont* font) {
  const ObjectFont& f = font ? *font : kNoFont;
  return "\n" + ElT("Name", f.Name) + ElI("size", f.size) + ElI("color", f.color) +
         ElB("bold", f.bold) + ElB("italic", f.italic) + ElB("underline", f.underline) +
         ElB("strikeOut", f.strikeOut);
}

std::string Curve_AsXml(const ScreenCurve& c, const StandardValueMap& v) {
  return OpenId("curve", c.id) + ElS("standardvalue", c.standardvalue, v) +
         ElS("Depthstandardvalue", c.Depthstandardvalue, v) + El("min", FormatF18(c.min)) +
         El("max", FormatF18(c.max)) + ElI("Color", c.Color) + ElI("LineThickness", c.LineThickness) +
         ElI("Curve_Style", c.Curve_Style) + ElI("Hashering_Style", c.Hashering_Style) +
         ElI("Hashering_Color", c.Hashering_Color) + ElT("CurveTitle", c.CurveTitle) +
         ElB("HideCurve", c.HideCurve) + ElT("Unit", c.Unit) + ElB("AutomaticUnit", c.AutomaticUnit) +
         ElB("ApplyPrecision", c.ApplyPrecision) + ElI("Precision", c.Precision) +
         ElB("IsHistogram", c.IsHistogram) + ElB("IsReversed", c.IsReversed) +
         ElB("HideValues", c.HideValues) + ElB("HideQuarterValues", c.HideQuarterValues) +
         ElI("CurveType", c.CurveType) + ElI("XHistogramInterval", c.XHistogramInterval) +
         ElI("YHistogramInterval", c.YHistogramInterval) + ElI("TextDistance", c.TextDistance) +
         Close("curve");
}

namespace {

// The element of a record without children (or the head of a container).
std::string OwnText(const ScreenObject& r, const StandardValueMap& v, WriteFailures& fail) {
  // Unlisted types, the screen among them, return an empty text, which AppendObject takes as the
  // signal to skip the record. A new type needs a case here, and one in EndTag if its element is
  // not object.
  switch (r.type) {
    case otFrame: return FrameHead(r);
    case otLithologyHeader: return LithologyHeader_AsXml(r);
    case otPicture: return Picture_AsXml(r, fail);
    case otValueBox: return ValueBox_AsXml(r, v);
    case otTextBox: return TextBox_AsXml(r, v);
    case otLabel: return Label_AsXml(r, v);
    case otAnalogGauge: return AnalogGauge_AsXml(r, v);
    case otLinearGauge: return LinearGauge_AsXml(r, v);
    case otTank: return Tank_AsXml(r, v);
    case otTimeGraph: return Graph_AsXml(r, true, v);
    case otDepthGraph: return Graph_AsXml(r, false, v);
    case otLithology: return Lithology_AsXml(r, v);
    case otGraphScroll: return PerformanceGraphHead(r);
    case otDataTable: return DataTable_AsXml(r, v);
    case otCommentBox: return CommentBox_AsXml(r);
    default: return {};
  }
}

bool HasTracks(const ScreenObject& r) {
  return std::any_of(r.Children.begin(), r.Children.end(),
                     [](const ScreenObject* c) { return IsTrack(*c); });
}

// A track's element takes only tracks: the readers place an object only
// inside an object's element.
bool TakesChild(const ScreenObject& parent, const ScreenObject& child, bool tracksPass) {
  // A non-track child of a track fits neither pass and is left out with all it holds;
  // WhyNotWrittenBack gives the reason for such a pair.
  return tracksPass ? IsTrack(child) : !IsTrack(child) && !IsTrack(parent);
}

const char* EndTag(const ScreenObject& r) {
  // Must match the start tag that the writer chosen by OwnText opened for the same type: graph,
  // lithology or object. A mismatch would make the parse in ScreenXML fail.
  switch (r.type) {
    case otTimeGraph:
    case otDepthGraph: return "</graph>\n";
    case otLithology: return "</lithology>";
    default: return "</object>\n";
  }
}

// Appends the element of top and of everything nested in it: one pass over
// the records with a stack of open elements, so the time and the text grow
// with the number of records, whatever their nesting. The children go where
// the readers put them back into the same record: its tracks inside one
// graphes element, then its other children directly in an object's element.
void AppendObject(std::string& out, const ScreenObject& top, const StandardValueMap& v,
                  WriteFailures& fail) {
  struct Level {
    const ScreenObject* rec;
    size_t next;
    bool tracks; // this pass takes the tracks, inside graphes
  };
  // Each level here has its start tag in out and its end tag still to come; the last one is the
  // innermost open element.
  std::vector<Level> open;
  auto enter = [&](const ScreenObject& r) {
    const std::string own = OwnText(r, v, fail);
    if (own.empty())
      return; // a record of no written type, or a failed picture
    out += own;
    const bool tracks = HasTracks(r);
    if (tracks)
      out += Open("graphes") + "\n";
    open.push_back({&r, 0, tracks});
  };
  enter(top);
  while (!open.empty()) {
    Level& o = open.back();
    const auto& children = o.rec->Children;
    while (o.next < children.size() && !TakesChild(*o.rec, *children[o.next], o.tracks))
      ++o.next;
    if (o.next < children.size()) {
      // next moves on before enter, since enter can reallocate the stack and leave o dangling.
      // Without the step the same child would be written again on return to this level.
      const ScreenObject* child = children[o.next++];
      enter(*child); // may grow the stack; o is not used after this
    } else if (o.tracks) {
      // The track pass is over, and the list is read again from the start for the rest. With the
      // children graph, label, lithology in an object, the first pass writes items 0 and 2 inside
      // graphes and the second writes item 1 after it.
      out += Close("graphes");
      o.tracks = false;
      o.next = 0;
    } else {
      out += EndTag(*o.rec);
      open.pop_back();
    }
  }
}

} // namespace

bool IsTrack(const ScreenObject& r) {
  return r.type == otTimeGraph || r.type == otDepthGraph || r.type == otLithology;
}

const char* WhyNotWrittenBack(const ScreenObject& parent, const ScreenObject& child, bool fromText) {
  if (*ObjectTypeFileText(child.type) == '\0')
    return "it is of no type the editor knows";
  // ScreenXML hands the screen's children to AppendObject directly, with no graphes element around
  // them, so a track here would stand outside one. This branch returns either way, so the test
  // below is for parents other than the screen.
  if (parent.type == otScreen)
    return IsTrack(child) && !fromText ? "a track or lithology column stands only in a graph scroll"
                                       : nullptr;
  if (IsTrack(parent) && !IsTrack(child))
    return "a track or lithology column holds no other objects";
  return nullptr;
}

// The result can be incomplete yet not empty: a failed picture deep inside is left out and the
// rest stays. A caller has to look at fail, not just at the text.
std::string Object_AsXml(const ScreenObject& r, const StandardValueMap& v, WriteFailures& fail) {
  std::string out;
  AppendObject(out, r, v, fail);
  return out;
}

ScreenXmlResult ScreenXML(const ScreenObject& screen, const StandardValueMap& v) {
  ScreenXmlResult result;
  WriteFailures fail;
  std::string s = "<screen screenName = \"" + T(screen.Name) + "\">\n" + ElI("width", screen.width) +
                  ElI("height", screen.height) + ElB("HistoryScreen", screen.HistoryScreen);
  // A screen need not have a background, so with neither a path nor stored data nothing is written
  // and nothing fails, whereas a picture object in that state is a failure.
  if (!IsBlank(screen.BackImagePath) || !IsBlank(screen.background)) {
    std::string block, error;
    if (PictureBlock(screen, screen.BackImagePath, block, error)) {
      s += block;
    } else {
      ErrorLog("Helper", "ScreenXML", error, "EFOpenError");
      fail.messages.push_back("The background picture of the screen \"" + screen.Name +
                              "\" cannot be read (" + error + ").");
    }
  }
  for (const ScreenObject* c : screen.Children)
    AppendObject(s, *c, v, fail);
  s += "</screen>";

  std::string error;
  // The parse is the check on the text put together above, including values written without
  // escaping; SaveXml then gives it the declaration and an even layout. On a parse error text is
  // empty.
  std::string text = ReserialiseXml(s, true, error);
  if (!error.empty()) {
    ErrorLog("Helper", "ScreenXML", error, "EDOMParseError");
    fail.messages.push_back("The screen text is not well-formed XML (" + error + ").");
  }
  result.failures = std::move(fail.messages);
  result.ok = result.failures.empty();
  if (result.ok)
    result.text = std::move(text);
  return result;
}

// Puts a carriage return before a line feed that has none: a lone line feed becomes the pair, an
// existing pair stays. Line feeds inside values are changed too; an XML parser reads the pair back
// as one line feed.
static std::string WithCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (const char ch : text) {
    if (ch == '\n' && (out.empty() || out.back() != '\r'))
      out += '\r';
    out += ch;
  }
  return out;
}

bool SaveScreenFile(const EditorModel& model, const QString& path) {
  const ScreenObject* screen = model.Screen();
  std::string problem;
  if (!screen) {
    problem = "There is no screen to save.";
  } else {
    const ScreenXmlResult xml = ScreenXML(*screen, model.StandardValues);
    if (!xml.ok) {
      // ScreenXML and the writers have already logged these, so they are just joined for the box,
      // one per line.
      for (const auto& m : xml.failures)
        problem += m + "\n";
    } else {
      // Screen files are text files with CR LF line ends.
      const std::string bytes = WithCrLf(xml.text);
      // Nothing touches the file before this point, so a failure while building the text leaves it
      // as it was.
      QString error;
      if (!platform::WriteFileAtomic(path, bytes, &error)) {
        const std::string why = error.toStdString();
        ErrorLog("Helper", "SaveScreenFile", "cannot write \"" + path.toStdString() + "\": " + why,
                 "EFCreateError");
        problem = "The screen file \"" + path.toStdString() + "\" cannot be written (" + why + ").\n";
      }
    }
  }
  if (problem.empty())
    return true;
  platform::ShowError(nullptr, QStringLiteral("Save"),
                      QString::fromStdString(problem) +
                          QStringLiteral("The screen was not saved; the file on disk is unchanged."));
  return false;
}

} // namespace editor
