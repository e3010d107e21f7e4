#include "viewer/document/PrintJobWriter.h"

#include "common/ErrorLog.h"
#include "common/XmlText.h"
#include "platform/NumText.h"
#include "controls/Lithology.h"
#include "platform/Paths.h"
#include "platform/SaveFile.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace HelperAppManager {

using viewer::ObjectFont;
using viewer::ScreenObject;
namespace OT = viewer::ObjectType;

namespace {

// General format with `digits` significant digits (see RealText).
QString GeneralText(double v, int digits, int minExponentDigits) {
  if (std::isnan(v))
    return QStringLiteral("NAN");
  if (std::isinf(v))
    return v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
  if (v == 0)
    return QStringLiteral("0");
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, digits - 1);
  std::string s(buf, r.ptr); // [-]d.ddde[+-]xx, already rounded to `digits`
  const bool negative = s[0] == '-';
  if (negative)
    s.erase(0, 1);
  const size_t e = s.find('e');
  int exponent = 0;
  std::from_chars(s.data() + e + 1 + (s[e + 1] == '+' ? 1 : 0), s.data() + s.size(), exponent);
  std::string mantissa = s.substr(0, 1) + (e > 2 ? s.substr(2, e - 2) : std::string());
  while (mantissa.size() > 1 && mantissa.back() == '0')
    mantissa.pop_back();

  std::string out;
  if (exponent >= digits || exponent < -5) {
    out = mantissa.substr(0, 1);
    if (mantissa.size() > 1)
      out += "." + mantissa.substr(1);
    std::string exp = std::to_string(exponent < 0 ? -exponent : exponent);
    while (static_cast<int>(exp.size()) < minExponentDigits)
      exp.insert(0, "0");
    out += exponent < 0 ? "E-" : "E";
    out += exp;
  } else if (exponent >= 0) {
    const size_t whole = static_cast<size_t>(exponent) + 1;
    if (mantissa.size() <= whole) {
      out = mantissa + std::string(whole - mantissa.size(), '0');
    } else {
      out = mantissa.substr(0, whole) + "." + mantissa.substr(whole);
    }
  } else {
    out = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + mantissa;
  }
  if (negative)
    out.insert(0, "-");
  return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

// Text values: entity references for the XML specials, forbidden characters
// dropped, and a carriage return kept as a reference (a parser would turn a
// raw one into a line feed).
QString Text(const QString& value) {
  QString t = XmlEscape(value);
  t.replace(QLatin1Char('\r'), QLatin1String("&#13;"));
  return t;
}

class JobText {
public:
  void Open(const char* tag) { Raw(QStringLiteral("<%1>\n").arg(QLatin1String(tag))); }
  void OpenId(const char* tag, int id) {
    Raw(QStringLiteral("<%1 id=\"%2\">\n").arg(QLatin1String(tag)).arg(id));
  }
  void OpenBare(const char* tag) { Raw(QStringLiteral("<%1>").arg(QLatin1String(tag))); }
  void Close(const char* tag) { Raw(QStringLiteral("</%1>\n").arg(QLatin1String(tag))); }
  void Leaf(const char* tag, const QString& escapedValue) {
    m_text += QLatin1Char('<');
    m_text += QLatin1String(tag);
    m_text += QLatin1Char('>');
    m_text += escapedValue;
    m_text += QLatin1String("</");
    m_text += QLatin1String(tag);
    m_text += QLatin1String(">\n");
  }
  void Int(const char* tag, int64_t v) { Leaf(tag, QString::number(v)); }
  void Bool(const char* tag, bool v) { Leaf(tag, QLatin1String(BoolToText(v))); }
  void Real(const char* tag, float v) { Leaf(tag, RealText(v)); }
  void Real18(const char* tag, float v) { Leaf(tag, Real18Text(v)); }
  void String(const char* tag, const QString& v) { Leaf(tag, Text(v)); }
  void Raw(const QString& s) { m_text += s; }
  QString& Str() { return m_text; }

private:
  QString m_text;
};

void FontBlock(JobText& x, const char* tag, const std::optional<ObjectFont>& font, bool withColor) {
  // A record read from a file without this block gets the default font, as
  // the screen window's builders give it.
  const ObjectFont f = font.value_or(viewer::DefaultObjectFont());
  x.Open(tag);
  x.String("Name", f.Name);
  x.Int("size", f.size);
  if (withColor)
    x.Int("color", f.color);
  x.Bool("bold", f.bold);
  x.Close(tag);
}

template <class Curve> void CurveBlock(JobText& x, const Curve& c, int textDistance) {
  x.OpenId("curve", c.id);
  x.Real18("min", c.min);
  x.Real18("max", c.max);
  x.Int("Color", c.Color);
  x.Int("LineThickness", c.LineThickness);
  x.Int("Curve_Style", c.Curve_Style);
  x.Int("Hashering_Style", c.Hashering_Style);
  x.Int("Hashering_Color", c.Hashering_Color);
  x.String("CurveTitle", c.CurveTitle);
  x.Bool("HideCurve", c.HideCurve);
  x.Bool("HideValues", c.HideValues);
  x.Bool("HideQuarterValues", c.HideQuarterValues);
  x.String("Unit", c.Unit);
  x.Bool("ApplyPrecision", c.ApplyPrecision);
  x.Int("Precision", c.Precision);
  x.Bool("IsHistogram", c.IsHistogram);
  x.Bool("IsReversed", c.IsReversed);
  x.Int("XHistogramInterval", c.XHistogramInterval);
  x.Int("YHistogramInterval", c.YHistogramInterval);
  x.Int("TextDistance", textDistance);
  x.Int("CurveType", c.CurveType);
  x.Close("curve");
}

// One sample of one curve on its way into a point text.
template <class Key> struct Piece {
  Key key;
  int curve;
  float value;
};

// Appends the point elements: one per distinct key, ascending, each with
// every curve that has a sample there, in curve order. pieces arrive curve
// by curve, each curve's samples in stored order; of two samples of one
// curve at one key the first stored is written (as the track keeps the
// first of two line samples at one time).
template <class Key, class KeyText>
void AppendPoints(QString& out, std::vector<Piece<Key>>& pieces, KeyText keyText) {
  std::stable_sort(pieces.begin(), pieces.end(),
                   [](const Piece<Key>& a, const Piece<Key>& b) { return a.key < b.key; });
  size_t i = 0;
  while (i < pieces.size()) {
    const Key key = pieces[i].key;
    out += QLatin1String("<point>");
    out += keyText(key);
    int lastCurve = -1;
    for (; i < pieces.size() && pieces[i].key == key; ++i) {
      // Within one key the stable sort keeps curve order; a repeated curve
      // is a later sample at the same key.
      if (pieces[i].curve == lastCurve)
        continue;
      lastCurve = pieces[i].curve;
      out += QLatin1Char(',');
      out += QString::number(pieces[i].curve);
      out += QLatin1Char('-');
      out += RealText(pieces[i].value);
    }
    out += QLatin1String("</point>");
  }
}

void GraphHeader(JobText& x, const ScreenObject& g, bool isTimeGraph) {
  x.OpenId("graph", g.id);
  x.Leaf("type", isTimeGraph ? QStringLiteral("TimeGraph") : QStringLiteral("DepthGraph"));
  x.Leaf("base", isTimeGraph ? QStringLiteral("Time") : QStringLiteral("Depth"));
  if (!isTimeGraph) {
    x.Int("startDepth", g.StartDepth);
    x.Real("endDepth", g.EndDepth);
  }
  x.String("Name", g.Name);
  x.Int("width", g.width);
  x.Int("height", g.height);
  x.Int("top", g.top);
  x.Int("left", g.left);
  x.Int("color", g.color);
  x.Real18("scale", g.scale);
  x.Bool("logarithmic", g.logarithmic);
  x.Int("verticalLines", g.verticalLines);
  x.Int("MinorGridLines", g.MinorGridLines);
  x.Int("HMinorGridLines", g.HMinorGridLines);
  x.Int("MinorGridcolor", g.MinorGridcolor);
  x.Int("MinorGridstyle", g.MinorGridstyle);
  x.Bool("hideGridValue", g.hideGridValue);
  x.Bool("showComments", g.showComments);
  x.Int("lineThickness", g.lineThickness);
  x.Int("CurveSpace", g.CurveSpace);
  x.Int("backcolor", g.color);
  x.Int("Gridcolor", g.Gridcolor);
  x.Int("headerColor", g.headerColor);
  x.Int("CurveHashColor", g.CurveHashColor);
  FontBlock(x, "Basefont", g.Basefont, true);
  FontBlock(x, "Commentfont", g.Commentfont, true);
  FontBlock(x, "CurveTextfont", g.CurveTextfont, false);
  FontBlock(x, "secBasetfont", g.secBasetfont, false);
  FontBlock(x, "Headerfont", g.Headerfont, false);
}

void TimeTrackBody(JobText& x, const TGraphicControl2* track, bool historyScreen, int64_t jobStart) {
  x.Open("curves");
  if (track)
    for (const auto& c : track->CurveList())
      x.Raw(Curve_AsXml(*c));
  x.Close("curves");

  // Keys count from the job's start, so tracks with other start times and
  // scrolled history screens still line up on the printout.
  const int64_t trackStart = track ? track->StartTime() : 0;
  const int64_t base = jobStart == kOwnStart ? trackStart : jobStart;
  // Track positions of the span: a history screen prints the day from the
  // start it shows; an ordinary screen everything up to its newest sample.
  int64_t first = 0, last = track ? track->LastPosition() : 0;
  if (historyScreen) {
    first = base - trackStart;
    last = first + 86400;
  }

  x.OpenBare("points");
  if (track) {
    std::vector<Piece<int64_t>> pieces;
    for (size_t c = 0; c < track->CurveList().size(); ++c)
      for (const auto& p : track->CurveList()[c]->Points)
        if (p.Position >= first && p.Position <= last)
          pieces.push_back({p.Position + trackStart - base, static_cast<int>(c), p.Value});
    AppendPoints(x.Str(), pieces, [](int64_t k) { return QString::number(k); });
  }
  x.Close("points");

  // Comments of the span in position order; one at the last position is
  // past the printed range of an ordinary screen.
  x.OpenBare("comments");
  if (track) {
    std::vector<const TGraphicControl2::message_struct*> comments;
    for (const auto& m : track->CommentList())
      if (m.Position >= first && m.Position < last)
        comments.push_back(&m);
    std::stable_sort(comments.begin(), comments.end(),
                     [](auto* a, auto* b) { return a->Position < b->Position; });
    for (const auto* m : comments) {
      x.Raw(QStringLiteral("<comment>"));
      x.Raw(QString::number(m->Position + trackStart - base));
      x.Raw(QStringLiteral(","));
      x.Raw(Text(m->Text));
      x.Raw(QStringLiteral("</comment>"));
    }
  }
  x.Close("comments");
}

void DepthTrackBody(JobText& x, const TGraphicControl3* track) {
  x.Open("curves");
  if (track)
    for (const auto& c : track->CurveList())
      x.Raw(Curve_AsXml(*c));
  x.Close("curves");

  // One point per distinct depth, whatever the depth scale: every stored
  // sample is written once, under its own depth.
  x.Open("points");
  if (track) {
    std::vector<Piece<float>> pieces;
    for (size_t c = 0; c < track->CurveList().size(); ++c)
      for (const auto& p : track->CurveList()[c]->Points)
        if (!std::isnan(p.Position)) // has no place on the track
          pieces.push_back({p.Position, static_cast<int>(c), p.Value});
    AppendPoints(x.Str(), pieces, [](float k) { return RealText(k); });
  }
  x.Close("points");
}

// The pattern of a share goes into the job as a plain file name: the
// print program looks it up in its own pattern folder, and the interval
// text has no escape for "," or a path.
QString PatternName(const QString& picturePath) {
  QString name = platform::PlainFileName(picturePath);
  name.remove(QLatin1Char(','));
  if (name.contains(QLatin1String("..")))
    return QString();
  return name;
}

} // namespace

QString RealText(float value) { return GeneralText(static_cast<double>(value), 15, 1); }
QString Real18Text(float value) { return GeneralText(static_cast<double>(value), 18, 2); }

int64_t HistoryPrintStart(const TGraphicControl2& track) {
  int scroll = 0;
  for (QWidget* w = track.parentWidget(); w; w = w->parentWidget()) {
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
      scroll = area->verticalScrollBar()->value();
      break;
    }
  }
  // A row holds TimeScale / Zoom seconds, the same as the track's read-out.
  const int timeScale = track.TimeScale() < 1 ? 1 : track.TimeScale();
  const double zoom = track.Zoom() > 0 && std::isfinite(track.Zoom()) ? track.Zoom() : 1.0;
  return track.StartTime() + platform::ClampToInt64(double(scroll) * timeScale / zoom);
}

QString Curve_AsXml(const TGraphicControl2::CurveObj& curve) {
  JobText x;
  CurveBlock(x, curve, curve.TextDistance);
  return x.Str();
}

QString Curve_AsXml(const TGraphicControl3::CurveObj& curve) {
  JobText x;
  CurveBlock(x, curve, 0); // depth tracks have no text distance
  return x.Str();
}

QString Graph_AsXml(const ScreenObject* graph, bool isTimeGraph, bool historyScreen,
                    int64_t jobStart) {
  if (!graph)
    return QString();
  JobText x;
  GraphHeader(x, *graph, isTimeGraph);
  if (isTimeGraph)
    TimeTrackBody(x, qobject_cast<const TGraphicControl2*>(graph->DisplayControl), historyScreen,
                  jobStart);
  else
    DepthTrackBody(x, qobject_cast<const TGraphicControl3*>(graph->DisplayControl));
  x.Close("graph");
  return x.Str();
}

QString Lithology_AsXml(const ScreenObject* lithology) {
  if (!lithology)
    return QString();
  const ScreenObject& l = *lithology;
  JobText x;
  x.OpenId("lithology", l.id);
  x.Leaf("type", QStringLiteral("Lithology"));
  x.String("Name", l.Name);
  x.Int("width", l.width);
  x.Int("height", l.height);
  x.Int("top", l.top);
  x.Int("left", l.left);
  x.Real("scale", l.scale);
  x.String("standardvalue", l.standardvalue);
  x.Int("backcolor", l.color);
  x.Leaf("lithologyType",
         l.lithologyType == 'I' ? QStringLiteral("Interpreted") : QStringLiteral("Cuttings"));
  x.Int("hintBackcolor", l.hintBackcolor);
  FontBlock(x, "Hintfont", l.Hintfont, true);
  const auto* column = qobject_cast<const TLithologyControl*>(l.DisplayControl);
  // The depth at the column's top row: the print starts the column there,
  // as the screen does.
  if (column)
    x.Int("startDepth", column->TopDepth);
  if (column && !column->Intervals.isEmpty()) {
    x.OpenBare("Intervals");
    for (const auto* iv : column->Intervals) {
      if (!iv)
        continue;
      // The interval's own depths: a history window's column keeps them
      // counted from its first depth.
      QString t = QStringLiteral("<interval>%1_s=%2_e=%3")
                      .arg(iv->id)
                      .arg(iv->StartDepth + column->TopDepth)
                      .arg(iv->EndDepth + column->TopDepth);
      for (const auto* piece : iv->Pieces) {
        if (!piece)
          continue;
        t += QStringLiteral(",%1-%2-").arg(piece->LithologyNo).arg(piece->Percentage);
        t += Text(PatternName(piece->PicturePath));
      }
      t += QLatin1String("</interval>");
      x.Raw(t);
    }
    x.Close("Intervals");
  }
  x.Close("lithology");
  return x.Str();
}

QString GraphChild_AsXml(const ScreenObject* child, bool historyScreen, int64_t jobStart) {
  if (!child)
    return QString();
  switch (child->type) {
    case OT::TimeGraph: return Graph_AsXml(child, true, historyScreen, jobStart);
    case OT::DepthGraph: return Graph_AsXml(child, false, historyScreen, jobStart);
    case OT::Lithology: return Lithology_AsXml(child);
    default: return QString();
  }
}

QString PrintJobXML(const ScreenObject* graphScroll, bool historyScreen,
                    const PrintJobWindow& window) {
  JobText x;
  x.Open("Tarrowjob");
  x.String("well", window.Well);
  x.String("wellbore", window.Wellbore);
  x.Leaf("mode", QStringLiteral("preview"));

  int64_t jobStart = kOwnStart;
  const ScreenObject* first =
      graphScroll && !graphScroll->Children.empty() ? graphScroll->Children.front() : nullptr;
  if (first) {
    if (first->type == OT::TimeGraph) {
      x.Leaf("type", QStringLiteral("TimeGraph"));
      x.Int("printtime", window.PrintShowDateHours);
      const auto* track = qobject_cast<const TGraphicControl2*>(first->DisplayControl);
      if (window.HistoryMode)
        jobStart = window.SearchStartTime + window.TimeZoneOffset;
      else if (historyScreen)
        jobStart = track ? HistoryPrintStart(*track) : 0;
      else
        jobStart = track ? track->StartTime() : 0;
      x.Int("startIndex", jobStart);
    } else if (first->type == OT::DepthGraph || first->type == OT::Lithology) {
      x.Leaf("type", first->type == OT::DepthGraph ? QStringLiteral("DepthGraph")
                                                   : QStringLiteral("Depth"));
      if (window.HistoryMode)
        x.Int("startIndex", window.SearchStartDepth);
      else
        x.Real("startIndex", window.EndDepth - 500.0f);
    }
  }

  if (graphScroll) {
    const ScreenObject& s = *graphScroll;
    x.OpenId("object", s.id);
    x.Leaf("type", QStringLiteral("PerformanceGraph"));
    x.String("Name", s.Name);
    x.Int("width", s.width);
    x.Int("top", s.top);
    x.Int("color", s.color);
    x.Int("HeaderTop", s.HeaderTop);
    if (!s.Children.empty()) {
      x.Open("graphes");
      for (const ScreenObject* child : s.Children)
        x.Raw(GraphChild_AsXml(child, historyScreen, jobStart));
      x.Close("graphes");
    }
    x.Close("object");
  }
  x.Raw(QStringLiteral("</Tarrowjob>"));
  return x.Str();
}

QString PrintJobFilePath() {
  return platform::JoinPath(platform::CommonDataFolder(), QStringLiteral("Tarrow_.xml"));
}

bool WritePrintJobFile(const QString& jobText, const QString& path, QString* whyOut) {
  const QByteArray bytes =
      QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + jobText.toUtf8();
  QString why;
  if (platform::WriteFileAtomic(path, bytes, &why))
    return true;
  ErrorLog(QStringLiteral("HelperAppManager"), QStringLiteral("WritePrintJobFile"),
           QStringLiteral("Cannot write the print job \"%1\": %2").arg(path, why),
           QStringLiteral("EFCreateError"));
  if (whyOut)
    *whyOut = why;
  return false;
}

} // namespace HelperAppManager
