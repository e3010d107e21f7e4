// Conversions between the items' texts and the record's fields.
#include "editor/windows/InspectorPages.h"

#include "common/ErrorLog.h"
#include "editor/FloatText.h"
#include "platform/NumText.h"

#include <array>
#include <cmath>

namespace inspector {

using editor::ObjectFont;
using editor::ScreenObject;

// Turns record fields into the texts shown in the property rows and typed texts back into fields.
// FieldText and WriteField both go through Locate, which resolves an item's binding to a typed
// pointer inside the record; the item's kind and rule then choose the conversion. An empty result
// or a false return means there was nothing to show or no field was set, while a text that cannot
// be converted raises EditError. The lookups at the top search the static table from Pages and
// return pointers into it, or null when nothing matches; item names are compared without regard to
// case.
const ItemDef* PageDef::Find(const QString& item) const {
  for (const ItemDef& d : items)
    if (d.name.compare(item, Qt::CaseInsensitive) == 0)
      return &d;
  return nullptr;
}

// Returns null for a type that has no page, so callers must test the result before using it.
const PageDef* PageOf(int type) {
  for (const PageDef& p : Pages())
    if (p.type == type)
      return &p;
  return nullptr;
}

// The comparison is exact, including case, unlike the search for an item within a page.
const PageDef* PageNamed(const QString& name) {
  for (const PageDef& p : Pages())
    if (p.name == name)
      return &p;
  return nullptr;
}

// Red sits in the lowest byte of the value and blue in the third, the reverse of the web order.
// The value 0xC08040 gives 40, 80 and C0 and so "#4080C0". The top byte is dropped, and each part
// is padded to two digits so the text always has seven characters.
QString ColorToWeb(editor::TColorValue c) {
  const auto v = static_cast<uint32_t>(c);
  return QStringLiteral("#%1%2%3")
      .arg(v & 0xFF, 2, 16, QLatin1Char('0'))
      .arg((v >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
      .arg((v >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
      .toUpper();
}

// Accepts six hex digits with or without a leading '#', in either case. Nothing is trimmed, so a
// blank at either end is refused.
editor::TColorValue WebToColor(const QString& text) {
  QString t = text;
  if (t.size() == 7 && t.startsWith(QLatin1Char('#')))
    t.remove(0, 1);
  // Both length and characters are checked before the conversion. A text such as "+12345" or
  // "0x12AB" has six characters but is no plain run of digits, and it must not be left to toUInt
  // to decide.
  bool ok = t.size() == 6;
  for (QChar ch : t)
    if (!(ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) &&
        !QStringLiteral("abcdefABCDEF").contains(ch))
      ok = false;
  if (!ok)
    throw EditError("Invalid Color string");
  const uint32_t rgb = t.toUInt(&ok, 16);
  // The parts are put back in the record's order: "#4080C0" splits into 40, 80 and C0 and is
  // stored as 0xC08040, with the top byte zero.
  const uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  return static_cast<editor::TColorValue>(r | (g << 8) | (b << 16));
}

QString RealText(float v) { return QString::fromStdString(editor::FormatF15(v)); }

// Either a finite float is returned or EditError is thrown. The 0.0 used when parsing fails only
// keeps the finite test meaningful and is never returned.
float StrictReal(const QString& text) {
  const auto v = platform::ParseDouble(text);
  const float f = v ? platform::ClampToFloat(*v) : 0.0f;
  if (!v || !std::isfinite(f))
    throw EditError(("'" + text + "' is not a valid floating point value").toStdString());
  return f;
}

// The range is tested before the cast, so "2147483648" raises an error instead of wrapping to a
// negative number. Surrounding blanks are allowed.
int32_t StrictInt(const QString& text) {
  const auto v = platform::ParseInt(text.trimmed());
  if (!v || *v < INT32_MIN || *v > INT32_MAX)
    throw EditError(("'" + text + "' is not a valid integer value").toStdString());
  return static_cast<int32_t>(*v);
}

int32_t LeadingNumber(const QString& text) { return platform::LeadingInt(text); }

namespace {
// Matched by position with kDepthScales. Each value is the denominator divided by 50: "1/5" gives
// 0.1, "1/50" gives 1.0 and "1/200" gives 4.0.
constexpr std::array<float, 6> kDepthZooms = {0.1f, 0.2f, 0.4f, 1.0f, 2.0f, 4.0f};
}

// A line outside the table gives 0.0, which DepthScaleLine in turn maps to no line.
float DepthScaleValue(int line) {
  return line >= 0 && line < static_cast<int>(kDepthZooms.size()) ? kDepthZooms[line] : 0.0f;
}

// The inverse of DepthScaleValue. A float 0.1 widened to double is slightly above 0.1, so the
// fractions are matched by ranges, while 1, 2 and 4 are exact in binary and can be compared
// directly. Values in the gaps, such as 0.35 or 3.0, belong to no line.
std::optional<int> DepthScaleLine(float scale) {
  const double d = scale;
  if (d >= 0.1 && d < 0.2) return 0;
  if (d >= 0.2 && d < 0.3) return 1;
  if (d >= 0.4 && d < 0.5) return 2;
  if (d == 1.0) return 3;
  if (d == 2.0) return 4;
  if (d == 4.0) return 5;
  return std::nullopt;
}

namespace {

// Where a binding points in one record.
struct Ref {
  // At most one of these pointers is set, and which one tells the callers the field's type. If all
  // are null the binding named nothing that exists in this record.
  int32_t* i = nullptr;
  bool* b = nullptr;
  float* f = nullptr;
  std::string* s = nullptr;
  char* c = nullptr;
  // Set only together with s; it is the width to which CutToWidth trims a written text.
  int width = 0;
};

// Returns null for a field that is no font, and Locate uses that to go on to the next group. A new
// font field must be added here, or its bindings will resolve to nothing.
std::unique_ptr<ObjectFont> ScreenObject::*FontMember(F f) {
  switch (f) {
    case F::Font: return &ScreenObject::Font;
    case F::TitleFont: return &ScreenObject::TitleFont;
    case F::ValueFont: return &ScreenObject::ValueFont;
    case F::UnitFont: return &ScreenObject::UnitFont;
    case F::Basefont: return &ScreenObject::Basefont;
    case F::Commentfont: return &ScreenObject::Commentfont;
    case F::secBasetfont: return &ScreenObject::secBasetfont;
    case F::CurveTextfont: return &ScreenObject::CurveTextfont;
    case F::Headerfont: return &ScreenObject::Headerfont;
    case F::Hintfont: return &ScreenObject::Hintfont;
    default: return nullptr;
  }
}

// The same scheme as FontMember, for the three sub-rectangles.
std::unique_ptr<editor::ObjectRect> ScreenObject::*RectMember(F f) {
  switch (f) {
    case F::TitleRect: return &ScreenObject::TitleRect;
    case F::ValueRect: return &ScreenObject::ValueRect;
    case F::UnitRect: return &ScreenObject::UnitRect;
    default: return nullptr;
  }
}

// The field a binding names; a missing font, rectangle or gauge record is
// made when create is set, else the result points nowhere.
Ref Locate(ScreenObject& r, Bind bind, bool create) {
  Ref x;
  if (auto fm = FontMember(bind.field)) {
    auto& p = r.*fm;
    if (!p && create)
      p = std::make_unique<ObjectFont>();
    // Reached with a missing font only when create is false; the empty result makes FieldText
    // report no text instead of a made-up default.
    if (!p)
      return x;
    switch (bind.sub) {
      case S::Name: x.s = &p->Name; x.width = editor::kFontNameWidth; break;
      case S::Size: x.i = &p->size; break;
      case S::FColor: x.i = &p->color; break;
      case S::Bold: x.b = &p->bold; break;
      case S::Italic: x.b = &p->italic; break;
      case S::Underline: x.b = &p->underline; break;
      case S::StrikeOut: x.b = &p->strikeOut; break;
      default: break;
    }
    return x;
  }
  if (auto rm = RectMember(bind.field)) {
    auto& p = r.*rm;
    if (!p && create)
      p = std::make_unique<editor::ObjectRect>();
    if (!p)
      return x;
    switch (bind.sub) {
      case S::RTop: x.i = &p->top; break;
      case S::RLeft: x.i = &p->left; break;
      case S::RHeight: x.i = &p->height; break;
      case S::RWidth: x.i = &p->width; break;
      default: break;
    }
    return x;
  }
  // The gauge values mix floats and integers: minimum and maximum set f, the colours and the
  // orientation set i.
  if (bind.field == F::Gauge) {
    if (!r.Gauge && create)
      r.Gauge = std::make_unique<editor::GaugeScale>();
    if (!r.Gauge)
      return x;
    editor::GaugeScale& g = *r.Gauge;
    switch (bind.sub) {
      case S::GMin: x.f = &g.min; break;
      case S::GMax: x.f = &g.max; break;
      case S::GScaleColor: x.i = &g.scaleColor; break;
      case S::GMajorTicks: x.i = &g.majorTicksColor; break;
      case S::GMinorTicks: x.i = &g.minorTicksColor; break;
      case S::GLabels: x.i = &g.GuageLabelColor; break;
      case S::GOrientation: x.i = &g.orientation; break;
      default: break;
    }
    return x;
  }
  // What remains are plain members of the record, and the sub part of the binding is not looked
  // at. Each text needs its own width beside it, since a width of 0 would be passed on to
  // CutToWidth.
  switch (bind.field) {
    case F::Name: x.s = &r.Name; x.width = editor::kNameWidth; break;
    case F::Id: x.i = &r.id; break;
    case F::Top: x.i = &r.top; break;
    case F::Left: x.i = &r.left; break;
    case F::Height: x.i = &r.height; break;
    case F::Width: x.i = &r.width; break;
    case F::BackImagePath: x.s = &r.BackImagePath; x.width = editor::kPathWidth; break;
    case F::HistoryScreen: x.b = &r.HistoryScreen; break;
    case F::Color: x.i = &r.color; break;
    case F::TitleText: x.s = &r.TitleText; x.width = editor::kTitleTextWidth; break;
    case F::TitleColor: x.i = &r.TitleColor; break;
    case F::MaxAlarmcolor: x.i = &r.MaxAlarmcolor; break;
    case F::MinAlarmcolor: x.i = &r.MinAlarmcolor; break;
    case F::borderstyle: x.i = &r.borderstyle; break;
    case F::Pramborderstyle: x.i = &r.Pramborderstyle; break;
    case F::standardvalue: x.s = &r.standardvalue; x.width = editor::kStandardValueWidth; break;
    case F::text: x.s = &r.text; x.width = editor::kTextWidth; break;
    case F::ShowAs: x.i = &r.ShowAs; break;
    case F::ApplyPrecision: x.b = &r.ApplyPrecision; break;
    case F::Precision: x.i = &r.Precision; break;
    case F::lbltype: x.i = &r.lbltype; break;
    case F::ValueText: x.s = &r.ValueText; x.width = editor::kValueTextWidth; break;
    case F::ValueColor: x.i = &r.ValueColor; break;
    case F::UnitText: x.s = &r.UnitText; x.width = editor::kUnitTextWidth; break;
    case F::UnitColor: x.i = &r.UnitColor; break;
    case F::UnitAutomatic: x.b = &r.UnitAutomatic; break;
    case F::BorderColor: x.i = &r.BorderColor; break;
    case F::TankStyle: x.i = &r.TankStyle; break;
    case F::PicturePath: x.s = &r.PicturePath; x.width = editor::kPathWidth; break;
    case F::TimeColWidth: x.i = &r.TimeColWidth; break;
    case F::Gridcolor: x.i = &r.Gridcolor; break;
    case F::Msg1Color: x.i = &r.Msg1Color; break;
    case F::Msg2Color: x.i = &r.Msg2Color; break;
    case F::HeaderTop: x.i = &r.HeaderTop; break;
    case F::CurveCount: x.i = &r.CurveCount; break;
    case F::headerColor: x.i = &r.headerColor; break;
    case F::MinorGridcolor: x.i = &r.MinorGridcolor; break;
    case F::lineThickness: x.i = &r.lineThickness; break;
    case F::MinorGridstyle: x.i = &r.MinorGridstyle; break;
    case F::hideGridValue: x.b = &r.hideGridValue; break;
    case F::verticalLines: x.i = &r.verticalLines; break;
    case F::MinorGridLines: x.i = &r.MinorGridLines; break;
    case F::HMinorGridLines: x.i = &r.HMinorGridLines; break;
    case F::scale: x.f = &r.scale; break;
    case F::CurveSpace: x.i = &r.CurveSpace; break;
    case F::base: x.c = &r.base; break;
    case F::logarithmic: x.b = &r.logarithmic; break;
    case F::showComments: x.b = &r.showComments; break;
    case F::HintStyle: x.i = &r.HintStyle; break;
    case F::HintBorderBackColor: x.i = &r.HintBorderBackColor; break;
    case F::HintBackColor: x.i = &r.HintBackColor; break;
    case F::hintBackcolor: x.i = &r.hintBackcolor; break;
    case F::lithologyType: x.c = &r.lithologyType; break;
    case F::Tabletype: x.i = &r.Tabletype; break;
    case F::TimeInterval: x.i = &r.TimeInterval; break;
    case F::DepthInterval: x.f = &r.DepthInterval; break;
    case F::IgnoreNullValues: x.b = &r.IgnoreNullValues; break;
    // F::None and F::TypeName end here, as neither names a stored member; both are handled before
    // or without a pointer.
    default: break;
  }
  return x;
}

// Guards against a stored number that has no line. With three lines, an index of 3 or -1 gives no
// text instead of an access outside the list.
std::optional<QString> Line(const QStringList& lines, long long index) {
  if (index < 0 || index >= lines.size())
    return std::nullopt;
  return lines[static_cast<int>(index)];
}

} // namespace

// The lines come from the caller and not from the item, because some lists are filled from another
// source. An empty optional means there is no text to show, which differs from a text that is
// empty.
std::optional<QString> FieldText(const ScreenObject& rec, const ItemDef& item, const QStringList& lines) {
  if (item.bind.field == F::TypeName)
    return QString::fromLatin1(editor::ObjectTypeText(rec.type));
  // Reading never creates a sub-record.
  const Ref x = Locate(const_cast<ScreenObject&>(rec), item.bind, false);
  switch (item.kind) {
    case Kind::List:
      // A list bound to a text shows that text as it is, even if it is not among the present
      // lines.
      if (x.s)
        return QString::fromStdString(*x.s);
      switch (item.rule) {
        case Rule::TimeScale:
          if (!x.f) return std::nullopt;
          // 10 and 30 are matched exactly and every other value falls to the third line, so a
          // record holding 45 is shown as "60".
          return Line(lines, *x.f == 10.0f ? 0 : *x.f == 30.0f ? 1 : 2);
        case Rule::DepthScale: {
          if (!x.f) return std::nullopt;
          // Unlike the time scale there is no fallback line: an unknown zoom gives no text.
          const auto line = DepthScaleLine(*x.f);
          return line ? Line(lines, *line) : std::nullopt;
        }
        case Rule::MinorGridStyle:
          if (!x.i) return std::nullopt;
          return Line(lines, *x.i == 0 ? 0 : *x.i == 1 ? 1 : 2);
        case Rule::GraphBase:
          if (!x.c) return std::nullopt;
          return Line(lines, *x.c == 'T' ? 0 : 1);
        case Rule::LithologyType:
          if (!x.c) return std::nullopt;
          return Line(lines, *x.c == 'I' ? 0 : 1);
        default:
          // Covers plain lists and OneOrZero: the stored integer is itself the position.
          if (!x.i) return std::nullopt;
          return Line(lines, *x.i);
      }
    case Kind::Number:
      // The float is tested first, though Locate never sets both; this is what lets one kind of
      // row serve real and whole numbers.
      if (x.f) return RealText(*x.f);
      if (x.i) return QString::number(*x.i);
      return std::nullopt;
    case Kind::Colour:
      if (x.i) return ColorToWeb(*x.i);
      return std::nullopt;
    case Kind::Check:
      if (x.b) return QString::fromLatin1(BoolToText(*x.b));
      return std::nullopt;
    case Kind::Text:
    case Kind::FontName:
    case Kind::ImagePath:
      if (x.s) return QString::fromStdString(*x.s);
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

// Returns true when a field was set and false when the item takes no text or the text names no
// line. A text that cannot be converted to a colour or real number raises EditError.
bool WriteField(ScreenObject& rec, const ItemDef& item, const QString& text, const QStringList& lines) {
  if (item.has(fFillOnly) || item.bind.field == F::None || item.bind.field == F::TypeName)
    return false;
  // Resolved without creating anything, just to learn whether the list is bound to a text.
  const Ref probe = Locate(rec, item.bind, false);
  // Convert first: a refused text leaves the record as it was, sub-records
  // included.
  switch (item.kind) {
    case Kind::List: {
      if (probe.s || item.bind.field == F::standardvalue) {
        Ref x = Locate(rec, item.bind, true);
        *x.s = editor::CutToWidth(text.toStdString(), x.width);
        return true;
      }
      // A typed text that is no line of the list names no position.
      const int pos = static_cast<int>(lines.indexOf(text));
      if (pos < 0)
        return false;
      // Only now, with the position known, may a missing sub-record be created.
      Ref x = Locate(rec, item.bind, true);
      switch (item.rule) {
        case Rule::TimeScale:
          *x.f = pos == 0 ? 10.0f : pos == 1 ? 30.0f : 60.0f;
          return true;
        case Rule::DepthScale:
          // The lines come from the caller and could be more than the six zooms; without this test
          // a later position would be stored as a scale of 0.0.
          if (pos >= static_cast<int>(kDepthZooms.size()))
            return false;
          *x.f = DepthScaleValue(pos);
          return true;
        case Rule::LithologyType:
          *x.c = pos == 0 ? 'I' : 'C';
          return true;
        case Rule::OneOrZero:
          *x.i = pos == 1 ? 1 : 0;
          return true;
        // The base of a graph is fixed by its kind, so this rule never stores anything.
        case Rule::GraphBase:
          return false;
        default:
          // MinorGridStyle and plain lists store the position itself, the counterpart of the
          // default case in FieldText.
          if (!x.i) return false;
          *x.i = pos;
          return true;
      }
    }
    case Kind::Number: {
      // Decided from the binding alone, so a new float field edited as a number must be added
      // here; otherwise it takes the whole-number path, finds no integer pointer and is refused.
      const bool real = item.bind.field == F::DepthInterval ||
                        (item.bind.field == F::Gauge &&
                         (item.bind.sub == S::GMin || item.bind.sub == S::GMax));
      if (real) {
        const float v = item.rule == Rule::DepthInterval ? editor::ReadFloat(text.toStdString())
                                                         : StrictReal(text);
        // What a float cannot hold, or no number at all, would reach the
        // viewer's integer arithmetic; it asks for a depth interval in
        // whole tenths, an int.
        constexpr double kLargestInterval = 214748364.0;
        // Ten times the limit is 2147483640, just inside a 32-bit int. The comparison is made in
        // double because a float cannot hold the limit and would round it up to 214748368, whose
        // tenths no longer fit. The sign does not matter, as the magnitude is tested.
        if (!std::isfinite(v) ||
            (item.bind.field == F::DepthInterval && std::fabs(static_cast<double>(v)) > kLargestInterval))
          throw EditError(("'" + text + "' is not a valid floating point value").toStdString());
        *Locate(rec, item.bind, true).f = v;
        return true;
      }
      // The limits kept in minValue and maxValue are not applied at this point; the number goes
      // into the record as read.
      const int32_t v = LeadingNumber(text);
      Ref x = Locate(rec, item.bind, true);
      if (!x.i) return false;
      *x.i = v;
      return true;
    }
    case Kind::Colour: {
      // Stands before Locate on purpose: if the colour is refused, no empty font or gauge record
      // is left behind.
      const editor::TColorValue c = WebToColor(text);
      Ref x = Locate(rec, item.bind, true);
      if (!x.i) return false;
      *x.i = c;
      return true;
    }
    case Kind::Check: {
      Ref x = Locate(rec, item.bind, true);
      if (!x.b) return false;
      *x.b = TextToBool(text);
      return true;
    }
    case Kind::Text:
    case Kind::FontName:
    case Kind::ImagePath: {
      // The three kinds differ only in how they are edited; in the record each is a text, handed
      // over as UTF-8 and cut to the width of its field.
      Ref x = Locate(rec, item.bind, true);
      if (!x.s) return false;
      *x.s = editor::CutToWidth(text.toStdString(), x.width);
      return true;
    }
    default:
      return false;
  }
}

// Pairs an object type with an item name, so the names have to agree with those given in the page
// functions. Renaming or removing an item there calls for the same change here.
const std::vector<ItemRef>& ReferencedItems() {
  using namespace editor;
  // Some entries are headings and not value rows, such as "txtValueBoxUnit", a group, and
  // "txtLblValue", a category, so a user of the list cannot assume that every item has a field.
  static const std::vector<ItemRef> refs = {
      {otScreen, "chkFormShowBackImage"}, {otScreen, "txtFormObjectName"},
      {otScreen, "txtFormBackImage"}, {otScreen, "txtFormHeight"}, {otScreen, "txtFormWidth"},
      {otPicture, "txtImgPicturePath"}, {otPicture, "txtImgHeight"}, {otPicture, "txtImgWidth"},
      {otAnalogGauge, "txtAngularGuageHeight"}, {otAnalogGauge, "txtAngularGuageWidth"},
      {otValueBox, "txtValueBoxShowas"}, {otValueBox, "txtValueBoxPrecision"},
      {otValueBox, "chkValueBoxApplyPrecision"}, {otValueBox, "txtValueBoxUnit"},
      {otTextBox, "txtTextBoxShowas"}, {otTextBox, "txtTextBoxPrecision"},
      {otTextBox, "chkTextBoxApplyPrecision"},
      {otLabel, "txtLblType"}, {otLabel, "txtLblShowas"}, {otLabel, "txtLblValue"},
      {otLabel, "txtLblPrecision"}, {otLabel, "chkLblApplyPrecision"},
      {otTimeGraph, "txtTimeGraphMajorLines"}, {otTimeGraph, "txtTimeGraphHintStyle"},
      {otTimeGraph, "txtTimeGraphHintBackColor"}, {otTimeGraph, "txtTimeGraphCurvesCount"},
      {otTimeGraph, "chkTimeGraphLogarithmic"}, {otTimeGraph, "txtTimeGraphCurves"},
      {otDepthGraph, "txtDepthGraphMajorLines"}, {otDepthGraph, "txtDepthGraphHintStyle"},
      {otDepthGraph, "txtDepthGraphHintBackColor"}, {otDepthGraph, "txtDepthGraphCurvesCount"},
      {otDepthGraph, "chkDepthGraphLogarithmic"}, {otDepthGraph, "txtDepthGraphCurves"},
      {otDataTable, "txtDataTableType"}, {otDataTable, "txtDataTableTimeInterval"},
      {otDataTable, "txtDataTableDepthInterval"}, {otDataTable, "txtDataTableStandardValue"},
      {otDataTable, "chkDataTableIgnoreNullValues"}, {otDataTable, "txtDataTableCurvesCount"},
      {otDataTable, "btnDataTableCurves"},
      // The lines the main window adds at start-up.
      {otValueBox, "txtValueBoxStandardValue"}, {otTextBox, "txtTextBoxStandardValue"},
      {otLabel, "txtLblStandardValue"}, {otAnalogGauge, "txtAngularGuageStandardValue"},
      {otLinearGauge, "txtLinearGuageStandardValue"}, {otTank, "txtTankStandardValue"},
      {otDepthGraph, "txtDepthGraphDepthStandardValue"}, {otLithology, "txtLithologyStandardValue"},
  };
  return refs;
}

} // namespace inspector
