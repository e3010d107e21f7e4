/*
 * Completes and interprets the records of a screen once they are read. One part gives a record the
 * fonts, rectangles and scale its type needs, so that builders can use the optionals directly; the
 * others judge standard values, compute the window scale and decode embedded pictures in memory.
 */
#include "viewer/document/ScreenModel.h"

#include "common/Base64.h"

#include <QByteArray>

namespace viewer {

bool HasStandardValue(const QString& standardValue) {
  return !standardValue.isEmpty() && standardValue != QLatin1String("Error");
}

ObjectFont DefaultObjectFont() {
  ObjectFont f;
  f.Name = QString::fromLatin1(screenformat::kDefaultFontName);
  f.size = screenformat::kDefaultFontSize;
  return f;
}

namespace {

void EnsureFont(std::optional<ObjectFont>& font) {
  if (!font)
    font = DefaultObjectFont();
}

template <typename T> void EnsureRecord(std::optional<T>& sub) {
  if (!sub)
    sub.emplace();
}

} // namespace

// The choice rests on r.type, so this must run after the type has been read. Only empty optionals
// are filled: a font or scale that came from the file stays as it is, and running it twice changes
// nothing.
void FillMissingSubRecords(ScreenObject& r) {
  using namespace ObjectType;
  switch (r.type) {
  case Frame:
    EnsureFont(r.TitleFont);
    EnsureRecord(r.TitleRect);
    break;
  case LithologyHeader:
  case TextBox:
  case Label:
  case DataTable:
    EnsureFont(r.font);
    break;
  case ValueBox:
    EnsureFont(r.TitleFont);
    EnsureFont(r.ValueFont);
    EnsureFont(r.UnitFont);
    EnsureRecord(r.TitleRect);
    EnsureRecord(r.ValueRect);
    EnsureRecord(r.UnitRect);
    break;
  case AnalogGauge:
    EnsureFont(r.font);
    EnsureFont(r.UnitFont);
    EnsureRecord(r.Gauge);
    break;
  case LinearGauge:
    EnsureFont(r.font);
    EnsureRecord(r.Gauge);
    break;
  case Tank:
    EnsureRecord(r.Gauge);
    break;
  case TimeGraph:
  case DepthGraph:
    EnsureFont(r.Basefont);
    EnsureFont(r.Commentfont);
    EnsureFont(r.secBasetfont);
    EnsureFont(r.CurveTextfont);
    EnsureFont(r.Headerfont);
    break;
  case Lithology:
    EnsureFont(r.Hintfont);
    break;
  case CommentBox:
    EnsureFont(r.font);
    EnsureFont(r.CurveTextfont);
    break;
  default:
    break;
  }
}

double ScreenScale(int windowExtent, int designExtent) {
  if (designExtent <= 0)
    return 1.0;
  // The cast comes before the division, so 1920 over 1280 gives 1.5 and not 1.
  return static_cast<double>(windowExtent) / designExtent;
}

QImage DecodeScreenPicture(const QString& base64, const QString& exten, int32_t picSize) {
  // A size of 0 or less stops here, which also keeps the cast to unsigned below from turning a
  // negative size into a huge one.
  if (picSize <= 0 || base64.trimmed().isEmpty())
    return QImage();
  const QByteArray text = base64.toLatin1();
  const std::vector<uint8_t> decoded =
      Base64DecodeToVector(std::string_view(text.constData(), static_cast<size_t>(text.size())));
  // The size the file names must fit in what its text holds.
  if (static_cast<uint64_t>(picSize) > decoded.size())
    return QImage();
  const QByteArray bytes(reinterpret_cast<const char*>(decoded.data()),
                         static_cast<qsizetype>(decoded.size()));
  // The extension is matched with its dot, trimmed and in lower case: " .PNG" selects "PNG", while
  // "png" selects no format and goes to the detection by content.
  const QString ext = exten.trimmed().toLower();
  const char* format = nullptr;
  if (ext == QLatin1String(".bmp"))
    format = "BMP";
  else if (ext == QLatin1String(".png"))
    format = "PNG";
  else if (ext == QLatin1String(".jpg") || ext == QLatin1String(".jpeg"))
    format = "JPG";
  else if (ext == QLatin1String(".gif"))
    format = "GIF";
  else if (ext == QLatin1String(".ico"))
    format = "ICO";
  QImage image;
  if (format && image.loadFromData(bytes, format))
    return image;
  // An extension that names no picture format (or the wrong one): the bytes
  // say what they are.
  image.loadFromData(bytes);
  return image;
}

} // namespace viewer
