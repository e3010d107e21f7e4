#include "print/pages/PageComposer.h"

#include "common/ErrorLog.h"
#include "platform/Canvas.h"
#include "platform/NumText.h"
#include "platform/Paths.h"
#include "platform/TimeUtil.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <sys/mman.h>
#include <utility>

namespace tarrow {

namespace {

constexpr const char* kUnit = "TfrmTarrow";

// The first record of this type after the root with a curve holding points,
// and that curve's last point.
const point_struct* LastPointOfFirst(const PrintJobList& records, int type) {
  for (size_t i = 1; i < records.size(); ++i) {
    if (records[i]->type != type)
      continue;
    for (const CurveObj& c : records[i]->Curves)
      if (!c.Points.empty())
        return &c.Points.back();
  }
  return nullptr;
}

QString Two(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

} // namespace

float PageMetrics::Base() const {
  // A page under an inch along its side has no whole inch to divide by;
  // its resolution serves.
  if (Portrait)
    return HeightInches() > 0 ? float(Height) / float(HeightInches()) : float(Dpi);
  return WidthInches() > 0 ? float(Width) / float(WidthInches()) : float(Dpi);
}

std::vector<Slice> SliceSchedule(int bodyHeight, int firstTop, int pageHeight) {
  std::vector<Slice> out;
  if (bodyHeight <= 0 || pageHeight <= 0)
    return out;
  int source = 0;
  const int first = std::min(bodyHeight, pageHeight - firstTop);
  if (first > 0) {
    out.push_back({0, 0, firstTop, first});
    source = first;
  }
  for (int page = 1; source < bodyHeight; ++page) {
    const int rows = std::min(pageHeight, bodyHeight - source);
    out.push_back({page, source, 0, rows});
    source += rows;
  }
  return out;
}

QString CoverTime(int64_t wallClock) {
  // Built by hand: the C library's "%p" follows the user's locale.
  const platform::UtcParts t = platform::UtcBreakdown(wallClock);
  const QString text = Two(t.day) + '/' + Two(t.month) + '/' + QString::number(t.year) + ' ' +
                       Two(t.hour) + ':' + Two(t.minute) +
                       (t.hour < 12 ? QStringLiteral(" AM") : QStringLiteral(" PM"));
  return text.left(25);
}

std::vector<CoverLine> CoverLines(const PrintJobList& records) {
  std::vector<CoverLine> lines;
  if (records.empty())
    return lines;
  const ScreenObject& root = *records[0];
  lines.push_back({20, QStringLiteral("Well: ") + root.well});
  lines.push_back({170, QStringLiteral("Wellbore: ") + root.wellbore});
  if (root.type == PrintType::TimeGraph) {
    lines.push_back({320, QStringLiteral("Time based log")});
    const int64_t start = root.startIndex;
    lines.push_back({470, QStringLiteral("Start: ") + CoverTime(start)});
    if (const point_struct* p = LastPointOfFirst(records, PrintType::TimeGraph))
      lines.push_back({620, QStringLiteral("End:   ") + CoverTime(start + p->key)});
  } else {
    lines.push_back({320, QStringLiteral("Depth based log")});
    lines.push_back({470, QStringLiteral("Start: ") + QString::number(root.startIndex)});
    if (const point_struct* p = LastPointOfFirst(records, PrintType::DepthGraph)) {
      const float v = float(root.startIndex) + p->depthKey;
      lines.push_back({620, QStringLiteral("End:   ") + platform::QFormatGeneral(double(v), 15)});
    }
  }
  return lines;
}

TPageComposer::TPageComposer() = default;
TPageComposer::~TPageComposer() = default;

void TPageComposer::LogOnce(const QString& method, const QString& message) {
  if (m_logged.contains(message))
    return;
  m_logged.insert(message, true);
  ErrorLog(QString::fromLatin1(kUnit), method, message, QStringLiteral("Exception"));
}

QImage TPageComposer::NewPage() const {
  // A page is tens of megabytes, all of it written at once: memory of its
  // own in huge pages takes a few hundred first touches instead of some ten
  // thousand (the cost that dominated composing a long job).
  const int w = std::max(m_metrics.Width, 1), h = std::max(m_metrics.Height, 1);
  const size_t bytes = size_t(w) * size_t(h) * 4;
  void* rows = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  QImage page;
  if (rows != MAP_FAILED) {
    ::madvise(rows, bytes, MADV_HUGEPAGE);
    page = QImage(
        static_cast<uchar*>(rows), w, h, qsizetype(w) * 4, QImage::Format_RGB32,
        [](void* info) {
          const auto* block = static_cast<std::pair<void*, size_t>*>(info);
          ::munmap(block->first, block->second);
          delete block;
        },
        new std::pair<void*, size_t>(rows, bytes));
  } else {
    page = QImage(w, h, QImage::Format_RGB32);
  }
  page.fill(Qt::white);
  page.setDotsPerMeterX(int(std::lround(m_metrics.Dpi / 0.0254)));
  page.setDotsPerMeterY(int(std::lround(m_metrics.Dpi / 0.0254)));
  return page;
}

void TPageComposer::DrawCover(QImage& page) {
  platform::TCanvas canvas(&page);
  canvas.Font.Size = kCoverFontSize;
  canvas.Font.Color = platform::clBlack;
  canvas.Brush.Style = platform::bsClear;
  for (const CoverLine& line : CoverLines(*m_records))
    canvas.TextOut(30, line.y, line.text);
  canvas.Release();
}

void TPageComposer::BuildPages(PrintJobList& records, const PageMetrics& metrics) {
  // The controls of the previous build go first: their records point at them.
  for (auto& r : records) {
    r->DisplayControl = nullptr;
    r->HeaderControl = nullptr;
  }
  m_controls.clear();
  Pages.clear();
  Places.clear();
  MorePagesMade = false;
  m_activities.clear();
  m_activitiesRead = false;
  m_logged.clear();
  m_records = &records;
  m_metrics = metrics;
  m_xScale = 0;

  Pages.push_back(NewPage());
  const int W = Pages[0].width();
  const QString logoFile =
      platform::JoinPath(platform::ProgramFolder(), QStringLiteral("Icons/Brennick-Logo.png"));
  const QImage logo(logoFile);
  if (logo.isNull()) {
    LogOnce(QStringLiteral("BuildPages"), QStringLiteral("Cannot read the logo ") + logoFile);
  } else {
    QPainter p(&Pages[0]);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(W - 975, 20, 875, 700), logo);
  }

  if (!records.empty()) {
    DrawCover(Pages[0]);
    if (records.size() < 2) {
      LogOnce(QStringLiteral("BuildPages"), QStringLiteral("The job has no graph scroll"));
    } else {
      float sum = 20;
      for (const ScreenObject* child : records[1]->Children)
        sum += float(child->width);
      m_xScale = sum > 0 ? float(W) / sum : 0;
      DrawChildren(*records[0]);
    }
  }
  CoverCopy = Pages[0].copy();
}

void TPageComposer::WriteTitle(const QString& title) {
  if (Pages.empty() || CoverCopy.isNull())
    return;
  QImage& page = Pages[0];
  {
    QPainter p(&page);
    p.drawImage(page.rect(), CoverCopy);
  }
  platform::TCanvas canvas(&page);
  canvas.Font.Size = kCoverFontSize;
  canvas.Font.Color = platform::clBlack;
  canvas.Brush.Style = platform::bsClear;
  const int x = (page.width() - canvas.TextWidth(title)) / 2;
  canvas.TextOut(x, kTitleTop, title);
  canvas.Release();
}

void TPageComposer::DrawChildren(ScreenObject& record) {
  for (ScreenObject* child : record.Children) {
    switch (child->type) {
    case PrintType::TimeGraph:
      DrawTimeGraph(*child);
      break;
    case PrintType::DepthGraph:
      DrawDepthGraph(*child);
      break;
    case PrintType::Lithology:
      DrawLithologyColumn(*child);
      break;
    default:
      break;
    }
    if (!child->Children.empty())
      DrawChildren(*child);
  }
}

bool TPageComposer::PlaceColumn(const ScreenObject& record, float factor, Column& c) {
  if (record.width <= 0) {
    LogOnce(QStringLiteral("DrawChildren"),
            QStringLiteral("Column %1 has no width; left out").arg(record.id));
    return false;
  }
  if (!(factor > 0)) {
    LogOnce(QStringLiteral("DrawChildren"),
            QStringLiteral("No page height for column %1; left out").arg(record.id));
    return false;
  }
  const ScreenObject& scroll = *(*m_records)[1];
  c.f = factor;
  c.L = int(float(record.left) * m_xScale);
  c.Wh = int(float(record.width) * m_xScale + 0.5f);
  c.R = c.L + c.Wh;
  c.HeaderHeight = std::max(0, int(float(scroll.top) * factor));
  c.Bt = int(float(scroll.top) * factor + float(kCoverRows));
  c.g = std::min(factor, float(c.Wh / record.width));
  // A page narrower than the screen's graph scroll leaves no whole factor:
  // texts and lines then shrink with the columns instead of vanishing.
  if (c.g <= 0)
    c.g = std::min(factor, m_xScale);
  if (c.Wh <= 0) {
    LogOnce(QStringLiteral("DrawChildren"),
            QStringLiteral("Column %1 is narrower than a pixel; left out").arg(record.id));
    return false;
  }
  return true;
}

void TPageComposer::CopySliceToPage(int pageIndex, const QRect& target, const QImage& source,
                                    const QRect& sourceRect) {
  while (int(Pages.size()) <= pageIndex)
    Pages.push_back(NewPage());
  if (pageIndex > 0)
    MorePagesMade = true;
  QPainter p(&Pages[size_t(pageIndex)]);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.drawImage(target, source, sourceRect);
}

void TPageComposer::PlaceBody(const ScreenObject& record, const Column& c, const QImage& body) {
  ColumnPlace& place = Places[record.id];
  place.type = record.type;
  place.Factor = c.f;
  place.Header = QRect(c.L, kCoverRows, c.Wh, c.HeaderHeight);
  place.BodyHeight = body.height();
  if (body.isNull())
    return;
  const int P = Pages[0].height();
  // Rows are copied one to one and carried over page breaks without a gap.
  for (const Slice& s : SliceSchedule(body.height(), c.Bt + 5, P)) {
    const QRect target(c.L, s.TargetTop, body.width(), s.Rows);
    CopySliceToPage(s.PageIndex, target, body, QRect(0, s.SourceTop, body.width(), s.Rows));
    if (s.PageIndex == 0)
      place.FirstBody = target;
  }
}

} // namespace tarrow
