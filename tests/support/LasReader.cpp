/*
 * Parses LAS text into sections, header lines, curves and rows, then judges the result. Read goes
 * line by line with the current section letter as its only state, and notes bad lines in errors
 * instead of stopping. Check starts from those errors and adds what is wrong with the file as a
 * whole, using Index for the depth comparisons.
 */
#include "support/LasReader.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>

namespace las {

namespace {

// The whole text must be a number, so "12.5x" fails. from_chars ignores the locale but does not
// accept a leading plus, which is therefore skipped.
bool Number(const QString& text, double* out) {
  const QByteArray b = text.trimmed().toLatin1();
  if (b.isEmpty())
    return false;
  const char* end = b.constData() + b.size();
  const auto r = std::from_chars(b.constData() + (b.startsWith('+') ? 1 : 0), end, *out);
  return r.ec == std::errc() && r.ptr == end;
}

// "STRT.M 1670.5 : Start" gives STRT, M, 1670.5 and Start. A blank right after the dot means no
// unit, and colons inside the data, as in 10:30, survive because the last one splits.
bool HeaderOf(const QString& line, QString* mnemonic, HeaderLine* h) {
  const qsizetype dot = line.indexOf(QLatin1Char('.'));
  const qsizetype colon = line.lastIndexOf(QLatin1Char(':'));
  if (dot < 0 || colon < dot)
    return false;
  *mnemonic = line.left(dot).trimmed();
  const QString rest = line.mid(dot + 1, colon - dot - 1);
  qsizetype blank = 0;
  while (blank < rest.size() && !rest[blank].isSpace())
    ++blank;
  h->unit = rest.left(blank);
  h->data = rest.mid(blank).trimmed();
  h->description = line.mid(colon + 1).trimmed();
  return !mnemonic->isEmpty() && !mnemonic->contains(QRegularExpression(QStringLiteral("\\s")));
}

} // namespace

File Read(const QString& text) {
  File f;
  QChar section;
  const QStringList lines = text.split(QLatin1Char('\n'));
  for (qsizetype n = 0; n < lines.size(); ++n) {
    QString line = lines[n];
    if (line.endsWith(QLatin1Char('\r')))
      line.chop(1);
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char('#')))
      continue;
    const QString where = QStringLiteral("line %1: %2").arg(n + 1).arg(line);
    if (t.startsWith(QLatin1Char('~'))) {
      // Only the letter after the tilde counts. Lines under a letter other than those handled
      // below must still read as header lines but are not stored.
      section = t.size() > 1 ? t[1].toUpper() : QChar();
      f.sections += section;
      continue;
    }
    if (section == QLatin1Char('A')) {
      const QStringList fields = t.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
      std::vector<double> row;
      for (const QString& field : fields) {
        double v = 0;
        if (!Number(field, &v))
          f.errors << where + QStringLiteral(" (not a number: ") + field + QLatin1Char(')');
        // A field that does not read keeps its column, so it is not reported a second time as a
        // wrong count.
        row.push_back(v);
      }
      if (static_cast<qsizetype>(row.size()) != f.curves.size())
        f.errors << where + QStringLiteral(" (%1 values for %2 curves)").arg(row.size()).arg(f.curves.size());
      f.rows.push_back(row);
      continue;
    }
    if (section == QLatin1Char('O'))
      continue;  // free text
    QString mnemonic;
    HeaderLine h;
    if (!HeaderOf(line, &mnemonic, &h)) {
      f.errors << where + QStringLiteral(" (not MNEM.UNIT DATA : DESCRIPTION)");
      continue;
    }
    if (section == QLatin1Char('V'))
      f.version[mnemonic.toUpper()] = h;
    else if (section == QLatin1Char('W'))
      f.well[mnemonic.toUpper()] = h;
    else if (section == QLatin1Char('C')) {
      // Curves keep their case and their duplicates, since their number must match the columns.
      f.curves << mnemonic;
      f.curveLines.push_back(h);
    }
  }
  return f;
}

std::vector<double> Index(const File& f) {
  std::vector<double> out;
  // An empty row gives NaN, so positions still match the rows.
  for (const auto& r : f.rows)
    out.push_back(r.empty() ? std::nan("") : r.front());
  return out;
}

double Null(const File& f) {
  double v = std::nan("");
  const auto it = f.well.find(QStringLiteral("NULL"));
  if (it != f.well.end())
    Number(it->second.data, &v);
  return v;
}

QStringList Check(const File& f) {
  QStringList out = f.errors;
  // VWCA and VWPCOA pass; VWCAO fails because A must come once and last.
  if (!QRegularExpression(QStringLiteral("^V[^A]*W[^A]*C[^A]*A$")).match(f.sections).hasMatch())
    out << QStringLiteral("sections ") + f.sections + QStringLiteral(" are not ~V ~W ~C ... ~A");
  auto data = [&](const std::map<QString, HeaderLine>& m, const char* key) {
    const auto it = m.find(QString::fromLatin1(key));
    return it == m.end() ? QString() : it->second.data;
  };
  if (data(f.version, "VERS") != QLatin1String("2.0"))
    out << QStringLiteral("VERS is \"%1\"").arg(data(f.version, "VERS"));
  if (data(f.version, "WRAP").toUpper() != QLatin1String("NO"))
    out << QStringLiteral("WRAP is \"%1\"").arg(data(f.version, "WRAP"));
  double strt = 0, stop = 0, step = 0, null = 0;
  bool numbers = Number(data(f.well, "STRT"), &strt);
  // The call stands before the &&, so each value is read even after an earlier one failed.
  numbers = Number(data(f.well, "STOP"), &stop) && numbers;
  numbers = Number(data(f.well, "STEP"), &step) && numbers;
  numbers = Number(data(f.well, "NULL"), &null) && numbers;
  if (!numbers)
    out << QStringLiteral("STRT \"%1\" STOP \"%2\" STEP \"%3\" NULL \"%4\" are not all numbers")
               .arg(data(f.well, "STRT"), data(f.well, "STOP"), data(f.well, "STEP"), data(f.well, "NULL"));
  if (f.curves.isEmpty())
    out << QStringLiteral("no curves");
  if (numbers && !f.rows.empty() && !f.rows.front().empty() && !f.rows.back().empty()) {
    const std::vector<double> index = Index(f);
    // The tolerance grows with the value but never drops below 1e-9.
    if (std::abs(strt - index.front()) > 1e-9 * std::max(1.0, std::abs(strt)))
      out << QStringLiteral("STRT %1 is not the first index %2").arg(strt).arg(index.front());
    if (std::abs(stop - index.back()) > 1e-9 * std::max(1.0, std::abs(stop)))
      out << QStringLiteral("STOP %1 is not the last index %2").arg(stop).arg(index.back());
    // STEP 0 declares uneven spacing, so there is nothing to compare.
    if (step != 0)
      for (size_t i = 1; i < index.size(); ++i)
        if (std::abs(index[i] - index[i - 1] - step) > 1e-6 * std::max(1.0, std::abs(step))) {
          out << QStringLiteral("STEP %1 but rows %2 and %3 are %4 apart")
                     .arg(step).arg(i).arg(i + 1).arg(index[i] - index[i - 1]);
          // The first uneven pair is enough; one gap could otherwise fill the list.
          break;
        }
  }
  return out;
}

} // namespace las
