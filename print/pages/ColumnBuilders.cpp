// The three column builders of the page composer and the activity names
// of activity text curves.
#include "print/pages/PageComposer.h"

#include "common/ErrorLog.h"
#include "controls/CurveHeader.h"
#include "controls/DepthTrack.h"
#include "controls/TimeTrack.h"
#include "localdb/LocalTables.h"
#include "platform/NumText.h"
#include "platform/Paths.h"
#include "print/pages/PrintLithologyControl.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace tarrow {

namespace {

// A job font at the page's font factor; a missing block gives the
// track's defaults.
platform::TFont PageFont(const std::optional<ObjectFont>& f, float g, bool withColour) {
  platform::TFont font;
  if (!f)
    return font;
  font.Name = f->Name;
  font.Size = std::max(1, int(float(f->size) * g));
  if (withColour)
    font.Color = f->color;
  font.Bold = f->bold;
  return font;
}

int Scaled(int v, float g) { return int(float(v) * g); }

} // namespace

QString TPageComposer::GetActivityName(int code) {
  if (!m_activitiesRead) {
    m_activitiesRead = true;
    try {
      for (const QSqlRecord& row : localdb::Select(
               QStringLiteral("SELECT Code, ActivtyCode FROM ActivitiesDB ORDER BY rowid"))) {
        const int c = row.value(0).toInt();
        if (!m_activities.contains(c))  // the first row of a code holds
          m_activities.insert(c, row.value(1).toString());
      }
    } catch (const std::exception& e) {
      LogOnce(QStringLiteral("GetActivityName"), QString::fromUtf8(e.what()));
    }
  }
  auto it = m_activities.find(code);
  return it == m_activities.end() ? QStringLiteral("Undefined Status") : *it;
}

void TPageComposer::DrawHeader(ScreenObject& record, const Column& c) {
  auto header = std::make_unique<TGraphicControl1>();
  header->hide();
  header->setObjectName(QStringLiteral("GraphHeader5_") + QString::number(record.id));
  header->resize(c.Wh, c.HeaderHeight);
  header->CurveSpace = int(float(record.CurveSpace) * c.f);
  if (!record.Headerfont)
    LogOnce(QStringLiteral("DrawHeader"),
            QStringLiteral("Column %1 has no header font; the default is used").arg(record.id));
  const platform::TFont font = PageFont(record.Headerfont, c.g, false);
  header->SetHeaderBrushColor(record.headerColor, font.Name, font.Size, font.Bold, true);
  header->SetLogarithmic(record.logarithmic);
  for (const CurveObj& k : record.Curves)
    header->AddLine(k.id, k.CurveTitle, k.Color, k.min, k.max, Scaled(k.LineThickness, c.g),
                    k.HideCurve, k.Unit, false, k.IsReversed, k.HideValues, k.HideQuarterValues,
                    k.Curve_Style);
  header->RePaint_Print();
  if (!header->BackBuffer.isNull() && c.HeaderHeight > 0) {
    QPainter p(&Pages[0]);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QRect(c.L, kCoverRows, c.Wh, c.HeaderHeight), header->BackBuffer);
  }
  record.HeaderControl = header.get();
  m_controls.push_back(std::move(header));
}

void TPageComposer::DrawTimeGraph(ScreenObject& record) {
  Column c;
  if (!PlaceColumn(record, m_metrics.Base() / 60.0f, c))
    return;
  const int timeScale = int(record.scale);
  if (timeScale <= 0) {
    LogOnce(QStringLiteral("DrawTimeGraph"),
            QStringLiteral("Time graph %1 has no time scale; left out").arg(record.id));
    return;
  }
  record.CurveCount = int(record.Curves.size());
  DrawHeader(record, c);

  auto track = std::make_unique<TGraphicControl2>();
  track->hide();
  track->setObjectName(QStringLiteral("timeGraph5_") + QString::number(record.id));
  track->SetPrintDateHours((*m_records)[0]->printtime);
  // Rows at screen size; the page factor is applied once, below.
  int rows = record.height;
  for (const CurveObj& k : record.Curves)
    if (!k.Points.empty()) {
      rows = int(double(k.Points.back().key) / record.scale + 0.5);
      break;
    }
  rows = std::clamp(rows, 1, TGraphicControl2::kMaxHeight);
  track->SetBrushColor(record.backcolor);
  track->SetGridColorThickness(record.Gridcolor, Scaled(record.lineThickness, c.g),
                               record.MinorGridcolor);
  if (!record.Basefont || !record.Commentfont || !record.secBasetfont || !record.CurveTextfont)
    LogOnce(QStringLiteral("DrawTimeGraph"),
            QStringLiteral("Time graph %1 lacks a font; defaults are used").arg(record.id));
  track->SetLabels(PageFont(record.Basefont, c.g, true), PageFont(record.Commentfont, c.g, true),
                   PageFont(record.secBasetfont, c.g, false),
                   PageFont(record.CurveTextfont, c.g, false));
  for (const CurveObj& k : record.Curves)
    track->InitializeCurvesList(k.id, k.min, k.max, k.Color, Scaled(k.LineThickness, c.g),
                                k.CurveTitle, k.Unit, k.ApplyPrecision, k.Precision, k.IsHistogram,
                                k.XHistogramInterval, k.YHistogramInterval, k.IsReversed,
                                k.CurveType, true, k.HideCurve, k.HideValues, k.HideQuarterValues,
                                k.TextDistance, k.Curve_Style, k.Hashering_Style,
                                k.Hashering_Color);
  if (record.logarithmic && !record.Curves.empty())
    track->SetLogAndMin_MaxValue(true, record.Curves[0].min, record.Curves[0].max);
  const int64_t start = record.startIndex;
  track->DrawCurve(timeScale, record.verticalLines, c.Wh, rows, record.CurveCount, start,
                   record.hideGridValue, record.MinorGridLines, record.MinorGridstyle,
                   record.HMinorGridLines);
  // The height comes from the job: samples near the bottom must not grow it.
  for (const CurveObj& k : record.Curves)
    for (const point_struct& p : k.Points) {
      const int64_t time = start + p.key;
      switch (k.CurveType) {
      case 0:
        track->SetXY(p.value, p.key, k.id, QString(), time, true);
        break;
      case 1:
        track->SetXYTextCurve(p.value, GetActivityName(int(p.value)), p.key, k.id, QString(),
                              time, true);
        break;
      case 2:
        track->SetXYTextCurve(p.value, platform::QFormatGeneral(double(p.value), 15), p.key,
                              k.id, QString(), time, true);
        break;
      default:
        break;
      }
    }
  for (const Comment_struct& m : record.Comments)
    track->AddComment(m.position, m.text, start + m.position);

  track->SetZoom(c.f);
  track->resize(c.Wh, std::clamp(int(float(rows) * c.f), 1, TGraphicControl2::kMaxHeight));
  track->SetRebuildScale(true);
  track->Print_rePaint();
  PlaceBody(record, c, track->BackBuffer());
  record.DisplayControl = track.get();
  m_controls.push_back(std::move(track));
}

void TPageComposer::DrawDepthGraph(ScreenObject& record) {
  Column c;
  if (!PlaceColumn(record, m_metrics.Base() * 0.02f, c))
    return;
  if (!(record.scale > 0)) {
    LogOnce(QStringLiteral("DrawDepthGraph"),
            QStringLiteral("Depth graph %1 has no depth scale; left out").arg(record.id));
    return;
  }
  record.CurveCount = int(record.Curves.size());
  DrawHeader(record, c);

  auto track = std::make_unique<TGraphicControl3>();
  track->hide();
  track->setObjectName(QStringLiteral("depthGraph5_") + QString::number(record.id));
  double rowsD = record.height;
  for (const CurveObj& k : record.Curves)
    if (!k.Points.empty()) {
      rowsD = double(k.Points.back().depthKey) / record.scale + 0.5;
      break;
    }
  const int rows = int(std::clamp(rowsD, 1.0, double(TGraphicControl3::kMaxHeight)));
  track->SetBrushColor(record.backcolor);
  track->SetGridColorThickness(record.Gridcolor, Scaled(record.lineThickness, c.g),
                               record.MinorGridcolor);
  if (!record.Basefont || !record.Commentfont || !record.secBasetfont || !record.CurveTextfont)
    LogOnce(QStringLiteral("DrawDepthGraph"),
            QStringLiteral("Depth graph %1 lacks a font; defaults are used").arg(record.id));
  track->SetLabels(PageFont(record.Basefont, c.g, true), PageFont(record.Commentfont, c.g, true),
                   PageFont(record.secBasetfont, c.g, false),
                   PageFont(record.CurveTextfont, c.g, false));
  for (const CurveObj& k : record.Curves)
    track->InitializeCurvesList(k.id, k.min, k.max, k.Color,
                                int(float(k.LineThickness) * c.g + 0.5f), k.CurveTitle, QString(),
                                k.ApplyPrecision, k.Precision, k.IsHistogram, k.XHistogramInterval,
                                k.YHistogramInterval, k.IsReversed, k.HideCurve, k.HideValues,
                                k.HideQuarterValues, 0, true, k.Curve_Style, k.Hashering_Style,
                                k.Hashering_Color);
  if (record.logarithmic && !record.Curves.empty())
    track->SetLogAndMin_MaxValue(true, record.Curves[0].min, record.Curves[0].max);
  track->DrawCurve(record.scale, record.verticalLines, c.Wh, rows, record.CurveCount,
                   float(record.startDepth) + 500.0f, record.hideGridValue, record.MinorGridLines,
                   record.MinorGridstyle, record.HMinorGridLines);
  for (const CurveObj& k : record.Curves)
    for (const point_struct& p : k.Points)
      track->SetXY(p.value, p.depthKey, k.id, QString());

  track->SetZoom(c.f);
  track->resize(c.Wh, std::clamp(int(float(rows) * c.f), 1, TGraphicControl3::kMaxHeight));
  track->SetRebuildScale(true);
  track->Print_rePaint();
  PlaceBody(record, c, track->BackBuffer());
  record.DisplayControl = track.get();
  m_controls.push_back(std::move(track));
}

void TPageComposer::DrawLithologyColumn(ScreenObject& record) {
  Column c;
  if (!PlaceColumn(record, m_metrics.Base() * 0.02f, c))
    return;
  if (!(record.scale > 0)) {
    LogOnce(QStringLiteral("DrawLithologyColumn"),
            QStringLiteral("Lithology column %1 has no depth scale; left out").arg(record.id));
    return;
  }
  const QString legendFile = platform::JoinPath(
      platform::ProgramFolder(), record.lithologyType == 'I' ? QStringLiteral("Icons/Interpreted.png")
                                                             : QStringLiteral("Icons/Cuttings.png"));
  const QImage legend(legendFile);
  if (legend.isNull()) {
    LogOnce(QStringLiteral("DrawLithologyColumn"),
            QStringLiteral("Cannot read the legend picture ") + legendFile);
  } else if (c.HeaderHeight > 0) {
    QPainter p(&Pages[0]);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(c.L, kCoverRows, c.Wh, c.HeaderHeight), legend);
  }

  auto column = std::make_unique<TPrintGraphicLithologyControl>();
  column->setObjectName(QStringLiteral("Lithology5_") + QString::number(record.id));
  // In a depth job the column starts at the job's first depth, level with
  // the depth tracks beside it; from depth 0 it would begin with pages of
  // nothing and its rows would not match theirs.
  const ScreenObject& root = *(*m_records)[0];
  const int topDepth = root.type == PrintType::TimeGraph ? 0 : root.startIndex;
  int height = 500;
  if (!record.Intervals.empty()) {
    const double f = c.f;
    const double h =
        (double(record.Intervals.back().end - topDepth) / (double(record.scale) * f)) * f * f;
    height = int(std::clamp(h, 1.0, double(TPrintGraphicLithologyControl::kMaxHeight)));
  }
  column->InitilaizeControl(c.f, record.scale, c.Wh, height, topDepth);
  column->SetupControlsColors_Fonts(record.backcolor);
  for (const Interval_struct& i : record.Intervals)
    column->AddInterval(i.id, i.start, i.end);
  for (const Lithology_Struct2& piece : record.Lithologies)
    column->AddLithology(piece.id, piece.code, piece.percent, piece.path);
  column->RedrawPending = true;
  column->RePaint_Print();
  PlaceBody(record, c, column->BackBuffer);
  record.DisplayControl = column.get();
  m_controls.push_back(std::move(column));
}

} // namespace tarrow
