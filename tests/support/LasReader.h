#pragma once
// A small LAS 2.0 reader of the tests' own, independent of the viewer's
// writer: sections, header lines (MNEM.UNIT DATA : DESCRIPTION, split at
// the first dot, the first blank after it and the last colon), curves and
// whitespace-separated numeric data rows. Check() lists every way a file
// departs from what a standard reader needs.
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace las {

struct HeaderLine {
  QString unit;
  QString data;
  QString description;
};

struct File {
  QString sections;  // the first letter of each section, in file order
  std::map<QString, HeaderLine> version, well;
  QStringList curves;  // mnemonics in order
  std::vector<HeaderLine> curveLines;
  std::vector<std::vector<double>> rows;
  QStringList errors;  // lines that do not read
};

File Read(const QString& text);
// Empty when the file is a sound LAS 2.0 log: ~V ~W ~C ~A in that order
// (~A last), VERS 2.0, WRAP NO, STRT STOP STEP NULL numeric, STRT and STOP
// the first and last index, STEP the even spacing of the rows or 0, one
// number per curve in every row.
QStringList Check(const File& f);
// The index of the rows (first column).
std::vector<double> Index(const File& f);
double Null(const File& f);

} // namespace las
