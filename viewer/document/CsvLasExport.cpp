/*
 * Builds CSV and LAS text from sampled curves and from displayed tables. TimeWalk and DepthWalk
 * pick the rows of a track and hand each one to a callback, which formats it with CsvRow or
 * LasRow, so both formats hold the same rows. A LAS export is put together in steps: the null
 * value from LasNullValue goes into the data lines, LasRangeLines reads those finished lines back,
 * and FillLasTemplate sets all the parts into the template. FileBytes comes last, since the other
 * functions work with bare line feeds.
 */
#include "viewer/document/CsvLasExport.h"

#include "common/EpicDate.h"
#include "platform/NumText.h"
#include "platform/TimeUtil.h"
#include "viewer/document/PrintJobWriter.h"

#include <QRegularExpression>
#include <QStringTokenizer>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

namespace csvlas {

// The unit must follow the dot directly, because a LAS reader takes the text from the dot to the
// first blank as the unit.
QString BuildCurveLines(const std::vector<viewer::CurveObj>& curves) {
  QString s;
  for (const viewer::CurveObj& c : curves)
    s += c.standardvalue + QStringLiteral("\t .") + c.Unit + QStringLiteral("\t : ") +
         c.CurveTitle + QLatin1Char('\n');
  return s;
}

QString BuildStandardValueLines(const std::vector<std::pair<QString, QString>>& names) {
  QString s;
  for (const auto& [standard, user] : names)
    s += standard + QStringLiteral("\t : ") + user + QLatin1Char('\n');
  return s;
}

// The float's own rounding shows: 0.1f comes out as 0.100000001490116.
QString GeneralNumber(float value) { return HelperAppManager::RealText(value); }

QString Fixed4(float value) { return platform::QFormatFixed(static_cast<double>(value), 4); }

// The zone offset is already part of wallClock, so it is formatted as if it were UTC; a local-time
// conversion would shift it a second time.
QString SampleTime(int64_t wallClock) { return platform::QFormatUtc(wallClock, "%d/%m/%Y %H:%M:%S"); }

QString DepthIndexLine(const QString& standardValue, const QString& unit, const QString& userName) {
  const QString mnemonic = standardValue.trimmed().isEmpty() ? QStringLiteral("DEPTH") : standardValue;
  return mnemonic + QStringLiteral("\t .") + unit + QStringLiteral("\t : ") + userName + QLatin1Char('\n');
}

std::optional<int64_t> TableRowTime(const QString& caption) {
  // This pattern has no end anchor, so text after the seconds is ignored: "2024-03-05T10:20:30.5"
  // reads as 10:20:30. The display pattern must match the whole caption. Both keep hour, minute
  // and second in groups 4 to 6, which the shared code below relies on.
  static const QRegularExpression server(QStringLiteral(
      "^\\s*(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[ T](\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?"));
  static const QRegularExpression display(QStringLiteral(
      "^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{4})(?: +(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?\\s*$"));
  int y = 0, mo = 0, d = 0;
  QRegularExpressionMatch m = server.match(caption);
  if (m.hasMatch()) {
    y = m.captured(1).toInt();
    mo = m.captured(2).toInt();
    d = m.captured(3).toInt();
  } else if ((m = display.match(caption)).hasMatch()) {
    d = m.captured(1).toInt();
    mo = m.captured(2).toInt();
    y = m.captured(3).toInt();
  } else {
    return std::nullopt;
  }
  // A group that took no part in the match is empty and toInt gives 0, so a caption with only a
  // date means midnight.
  const int h = m.captured(4).toInt(), mi = m.captured(5).toInt(), sec = m.captured(6).toInt();
  // The month is checked before the day, so GetDaysOfMonth is called only with a month from 1 to
  // 12.
  if (y < 1970 || mo < 1 || mo > 12 || d < 1 || d > GetDaysOfMonth(mo, y) || h > 23 || mi > 59 ||
      sec > 59)
    return std::nullopt;
  return EpochFromComponents(y, mo, d, h, mi, sec);
}

QString CsvField(const QString& text) {
  if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
      !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
    return text;
  // Inner quotes are doubled before the outer ones are added, or those would be doubled too: 5"
  // pipe becomes "5"" pipe".
  QString quoted = text;
  quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

namespace {

QString Header(const char* index, const QStringList& titles) {
  QString s = QString::fromLatin1(index);
  for (const QString& t : titles)
    s += QLatin1Char(',') + CsvField(t);
  return s + QLatin1Char('\n');
}

template <class Curves> QStringList Titles(const Curves& curves) {
  QStringList t;
  for (const auto& c : curves)
    t << c.title;
  return t;
}

// The sample of a curve at offset t, or null: the first of that offset.
const TimeSample* SampleAt(const TimeCurve& c, int32_t t) {
  // The binary search needs the samples sorted by offset; among equal offsets lower_bound stops at
  // the first.
  auto it = std::lower_bound(c.samples.begin(), c.samples.end(), t,
                             [](const TimeSample& s, int32_t v) { return s.offset < v; });
  return it != c.samples.end() && it->offset == t ? &*it : nullptr;
}

// The rows of the time walk: for each second with a sample of any curve,
// its offset and one value (or nothing) per curve.
template <class Emit> void TimeWalk(const TimeTrackData& track, Emit onRow) {
  // One buffer serves every second and is overwritten each time, so a callback must use the row
  // before it returns.
  std::vector<const TimeSample*> row(track.curves.size());
  // The counter is 64 bits wide so that it can pass the largest 32-bit lastOffset and end the
  // loop. A negative lastOffset gives no rows.
  for (int64_t t = 0; t <= track.lastOffset; ++t) {
    bool any = false;
    for (size_t c = 0; c < track.curves.size(); ++c) {
      row[c] = SampleAt(track.curves[c], static_cast<int32_t>(t));
      any |= row[c] != nullptr;
    }
    if (any)
      onRow(t, row);
  }
}

// The depth unit i of an offset d: i - 1 < d <= i.
int64_t UnitOf(float d) { return static_cast<int64_t>(std::ceil(static_cast<double>(d))); }

// The rows of the depth walk: for each depth unit with a sample of any
// curve, the first sample of each curve in that unit. Each curve's samples
// are indexed by unit once, so the walk costs the range plus the samples.
template <class Emit> void DepthWalk(const DepthTrackData& track, Emit onRow) {
  // Written as a negation so that a NaN maxOffset also leaves here, before it is converted to an
  // integer.
  if (!(track.maxOffset >= 0))
    return;
  const int64_t last = static_cast<int64_t>(std::floor(static_cast<double>(track.maxOffset)));
  std::vector<std::unordered_map<int64_t, const DepthSample*>> first(track.curves.size());
  for (size_t c = 0; c < track.curves.size(); ++c)
    for (const DepthSample& s : track.curves[c].samples) {
      // NaN and infinity have no integer unit, so they are dropped before UnitOf converts them.
      if (!std::isfinite(s.offset))
        continue;
      // Offsets 2.1 and 3.0 both fall in unit 3, while 2.0 falls in unit 2.
      const int64_t i = UnitOf(s.offset);
      // emplace leaves an existing entry alone, so the first sample appended for a unit wins. The
      // stored pointers refer into the track, which must stay unchanged during the walk.
      if (i >= 0 && i <= last)
        first[c].emplace(i, &s);
    }
  std::vector<const DepthSample*> row(track.curves.size());
  for (int64_t i = 0; i <= last; ++i) {
    bool any = false;
    for (size_t c = 0; c < track.curves.size(); ++c) {
      auto it = first[c].find(i);
      row[c] = it == first[c].end() ? nullptr : it->second;
      any |= row[c] != nullptr;
    }
    if (any)
      onRow(GeneralNumber(track.topDepth + static_cast<float>(i)), row);
  }
}

// The comma is written before the sample is tested, which keeps the columns aligned: index 12 with
// 1.5, no sample and 2 gives "12,1.5,,2".
template <class Sample>
QString CsvRow(const QString& index, const std::vector<const Sample*>& row) {
  QString s = index;
  for (const Sample* v : row) {
    s += QLatin1Char(',');
    if (v)
      s += GeneralNumber(v->value);
  }
  return s + QLatin1Char('\n');
}

// Unlike the CSV row, a NaN or infinite value is written as the null value here, since LAS data
// must be numeric.
template <class Sample>
QString LasRow(const QString& index, const std::vector<const Sample*>& row,
               const QString& nullValue) {
  QString s = index;
  for (const Sample* v : row)
    s += QStringLiteral("\t\t") + (v && std::isfinite(v->value) ? Fixed4(v->value) : nullValue);
  return s + QLatin1Char('\n');
}

} // namespace

QString TimeCsv(const TimeTrackData& track) {
  QString s = Header("DateTime", Titles(track.curves));
  TimeWalk(track, [&](int64_t t, const std::vector<const TimeSample*>& row) {
    s += CsvRow(SampleTime(track.startTime + t), row);
  });
  return s;
}

QString TimeLasValues(const TimeTrackData& track, const QString& nullValue) {
  QString s;
  TimeWalk(track, [&](int64_t t, const std::vector<const TimeSample*>& row) {
    // startTime is wall clock, so the zone offset is taken off to get UTC: 1700007200 at offset
    // 7200 is written as 1700000000.
    s += LasRow(QString::number(track.startTime + t - track.timeZoneOffset), row, nullValue);
  });
  return s;
}

QString DepthCsv(const DepthTrackData& track) {
  QString s = Header("Depth", Titles(track.curves));
  DepthWalk(track, [&](const QString& index, const std::vector<const DepthSample*>& row) {
    s += CsvRow(index, row);
  });
  return s;
}

QString DepthLasValues(const DepthTrackData& track, const QString& nullValue) {
  QString s;
  DepthWalk(track, [&](const QString& index, const std::vector<const DepthSample*>& row) {
    s += LasRow(index, row, nullValue);
  });
  return s;
}

QString TableCsv(const TableData& table) {
  QStringList fields;
  for (const QString& c : table.captions)
    fields << CsvField(c);
  QString s = fields.join(QLatin1Char(','));
  // The line feed goes before each row, which leaves none after the last one. Rows are written
  // with as many cells as they hold, even if that differs from the captions.
  for (const QStringList& row : table.rows) {
    s += QLatin1Char('\n');
    for (qsizetype i = 0; i < row.size(); ++i) {
      if (i > 0)
        s += QLatin1Char(',');
      s += CsvField(row[i]);
    }
  }
  return s;
}

QString TableLasValues(const TableData& table, size_t curveCount, bool timeIndex,
                       int32_t timeZoneOffset, const QString& nullValue) {
  QString s;
  for (const QStringList& row : table.rows) {
    // value(0) returns an empty string for a row without cells, which then yields no index and is
    // skipped.
    const QString caption = row.value(0).trimmed();
    QString index;
    if (timeIndex) {
      if (const std::optional<int64_t> t = TableRowTime(caption))
        index = QString::number(*t - timeZoneOffset);
    } else if (const std::optional<double> d = platform::ParseDouble(caption); d && std::isfinite(*d)) {
      // The caption's own text is kept, so the depth appears with the decimals shown in the table.
      index = caption;
    }
    if (index.isEmpty())
      continue;
    s += index;
    for (size_t i = 1; i <= curveCount; ++i) {
      // Cell 0 is the caption, so the curves start at 1. A row that is too short yields empty
      // cells here and is filled up with null values; cells beyond curveCount are not written.
      const QString cell = row.value(static_cast<qsizetype>(i)).trimmed();
      const std::optional<double> v = platform::ParseDouble(cell);
      s += QStringLiteral("\t\t") + (v && std::isfinite(*v) ? cell : nullValue);
    }
    s += QLatin1Char('\n');
  }
  return s;
}

namespace {
// "+0200": the zone of a wall clock, without a colon (a LAS header line
// ends at its last colon).
QString ZoneText(int32_t offset) {
  // The sign is handled apart from the digits, so it survives offsets below an hour: -1800 gives
  // "-0030", and -12600 gives "-0330".
  const int32_t a = std::abs(offset);
  return QString::asprintf("%c%02d%02d", offset < 0 ? '-' : '+', a / 3600, a % 3600 / 60);
}
} // namespace

QString LasRangeLines(const QString& values, const LasIndex& index, const QString& nullValue) {
  QStringList texts;
  std::vector<double> numbers;
  for (QStringView line : QStringTokenizer(values, QLatin1Char('\n'))) {
    line = line.trimmed();
    // The index is the text up to the first white space, which in the data lines is the tab before
    // the first value.
    qsizetype end = 0;
    while (end < line.size() && !line[end].isSpace())
      ++end;
    if (end == 0)
      continue;
    texts << line.left(end).toString();
    // An index that does not parse counts as 0, so that texts and numbers stay the same length.
    numbers.push_back(platform::ParseDouble(texts.back()).value_or(0));
  }
  // Step 0 stands for uneven spacing or fewer than two rows. Indexes 100, 101, 102 give 1, but
  // 100, 101, 103 give 0.
  QString step = QStringLiteral("0");
  if (numbers.size() >= 2) {
    const double first = numbers[1] - numbers[0];
    bool even = true;
    // Each gap is compared with the first one. The tolerance is relative for steps above 1 and an
    // absolute 1e-6 below that, which absorbs rounding in the printed depths.
    for (size_t i = 2; i < numbers.size() && even; ++i)
      even = std::abs(numbers[i] - numbers[i - 1] - first) <= 1e-6 * std::max(1.0, std::abs(first));
    if (even)
      step = QString::number(first, 'g', 10);
  }
  const QString unit = index.time ? QStringLiteral("s") : index.unit;
  // Start and stop reuse the written text instead of reformatting the numbers, so they match the
  // data lines exactly.
  const QString start = texts.isEmpty() ? nullValue : texts.front();
  const QString stop = texts.isEmpty() ? nullValue : texts.back();
  // Laid out as the template's own lines: MNEM.UNIT, blanks, DATA : DESCRIPTION.
  auto line = [](const QString& mnemonicUnit, const QString& data, const QString& description) {
    return (QLatin1Char(' ') + mnemonicUnit).leftJustified(16) + QLatin1Char(' ') + data +
           QStringLiteral(" : ") + description;
  };
  QStringList lines{line(QStringLiteral("STRT.") + unit, start, QStringLiteral("START")),
                    line(QStringLiteral("STOP.") + unit, stop, QStringLiteral("STOP")),
                    line(QStringLiteral("STEP.") + unit, step, QStringLiteral("STEP"))};
  if (index.time) {
    const QString zone = QStringLiteral("(UTC") + ZoneText(index.timeZoneOffset) + QLatin1Char(')');
    lines << line(QStringLiteral("DATETIME."), QStringLiteral("Date  and  time"),
                  QStringLiteral("INDEX AS TIME, SECONDS SINCE 1970-01-01 UTC"));
    // Adding the zone offset undoes the subtraction made when the data lines were built. The
    // colons inside the time do no harm, as a header line is split at its last colon.
    if (!texts.isEmpty())
      lines << line(QStringLiteral("STRTDATE."),
                    SampleTime(static_cast<int64_t>(numbers.front()) + index.timeZoneOffset),
                    QStringLiteral("START DATE AND TIME ") + zone)
            << line(QStringLiteral("STOPDATE."),
                    SampleTime(static_cast<int64_t>(numbers.back()) + index.timeZoneOffset),
                    QStringLiteral("STOP DATE AND TIME ") + zone);
  }
  return lines.join(QLatin1Char('\n'));
}

QString LasNullValue(const QString& templateText) {
  bool wellSection = false;
  for (const QString& raw : templateText.split(QLatin1Char('\n'))) {
    const QString line = raw.trimmed();
    if (line.startsWith(QLatin1Char('~'))) {
      // The letter after the tilde decides the section, so "~W" and "~well" both count, and the
      // next section line of another kind ends it.
      wellSection = line.mid(1, 1).compare(QLatin1String("W"), Qt::CaseInsensitive) == 0;
      continue;
    }
    if (!wellSection || line.startsWith(QLatin1Char('#')))
      continue;
    // MNEM.UNIT  DATA : DESCRIPTION
    const qsizetype dot = line.indexOf(QLatin1Char('.'));
    if (dot < 0 || line.left(dot).trimmed().compare(QLatin1String("NULL"), Qt::CaseInsensitive) != 0)
      continue;
    QString rest = line.mid(dot + 1);
    // Cutting at the last colon lets the data itself contain colons.
    const qsizetype colon = rest.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0)
      rest = rest.left(colon);
    // The unit runs up to the first blank after the dot.
    const qsizetype blank = rest.indexOf(QLatin1Char(' '));
    // For "NULL.  -999.25 : NULL VALUE" the unit is empty and the data is "-999.25". Without a
    // blank after the dot the whole text is unit, and the search goes on.
    const QString data = (blank < 0 ? QString() : rest.mid(blank)).trimmed();
    if (!data.isEmpty())
      return data;
  }
  return QStringLiteral("-999.25");
}

QString FillLasTemplate(const QString& templateText, const QString& wellName,
                        const QString& standardValues, const QString& curves,
                        const QString& values, const QString& range) {
  // Names match case-sensitively and the first hit wins, so no name added here may be the
  // beginning of a later one.
  const std::pair<QLatin1String, const QString*> fills[] = {
      {QLatin1String("@Wellname"), &wellName},
      {QLatin1String("@StandardValues"), &standardValues},
      {QLatin1String("@curves"), &curves},
      {QLatin1String("@values"), &values},
      {QLatin1String("@Range"), &range},
  };
  QString out;
  out.reserve(templateText.size() + values.size() + curves.size() + standardValues.size());
  qsizetype i = 0;
  while (i < templateText.size()) {
    bool filled = false;
    if (templateText[i] == QLatin1Char('@'))
      for (const auto& [name, text] : fills)
        if (QStringView(templateText).mid(i).startsWith(name)) {
          out += *text;
          i += name.size();
          filled = true;
          break;
        }
    // An @ that starts none of the names is copied like other text.
    if (!filled)
      out += templateText[i++];
  }
  return out;
}

QByteArray FileBytes(const QString& text) {
  QString t = text;
  // Existing CR LF pairs are reduced first; otherwise the next step would turn them into CR CR LF.
  t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
  return t.toUtf8();
}

} // namespace csvlas
