#include "print/pages/PageComposer.h"

#include "common/ErrorLog.h"
#include "platform/Canvas.h"
#include "platform/NumText.h"
#include "platform/Paths.h"
#include "platform/TimeUtil.h"
#include "print/pages/SliceFills.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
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
    lines.push_back({kStartTop, QStringLiteral("Start: ") + CoverTime(start)});
    if (const point_struct* p = LastPointOfFirst(records, PrintType::TimeGraph))
      lines.push_back({kEndTop, QStringLiteral("End:   ") + CoverTime(start + p->key)});
  } else {
    lines.push_back({320, QStringLiteral("Depth based log")});
    lines.push_back({kStartTop, QStringLiteral("Start: ") + QString::number(root.startIndex)});
    if (const point_struct* p = LastPointOfFirst(records, PrintType::DepthGraph)) {
      const float v = float(root.startIndex) + p->depthKey;
      lines.push_back(
          {kEndTop, QStringLiteral("End:   ") + platform::QFormatGeneral(double(v), 15)});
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

QImage TPageComposer::NewPage(const QRegion& covered) {
  // Only what no slice covers is filled: a slice writes every pixel of its
  // rows, and a page is tens of megabytes.
  auto whiten = [&](QImage& page) {
    if (covered.isEmpty()) {
      page.fill(Qt::white);
      return;
    }
    const qsizetype bpl = page.bytesPerLine();
    uchar* bits = page.bits();
    // White is every byte 0xFF: the library's memset fills the rows at
    // memory speed, a loop of ours at a fraction of it in the checked build.
    for (const QRect& r : QRegion(page.rect()).subtracted(covered))
      for (int y = r.top(); y <= r.bottom(); ++y)
        std::memset(bits + y * bpl + qsizetype(r.left()) * 4, 0xFF, size_t(r.width()) * 4);
  };
  if (!m_spare.isNull() && m_spare.size() == QSize(m_metrics.Width, m_metrics.Height)) {
    QImage page = std::move(m_spare);
    m_spare = QImage();
    whiten(page);
    return page;
  }
  // A page is tens of megabytes, all of it written at once: memory of its
  // own in huge pages takes a few hundred first touches instead of some ten
  // thousand.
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
  whiten(page);
  page.setDotsPerMeterX(int(std::lround(m_metrics.Dpi / 0.0254)));
  page.setDotsPerMeterY(int(std::lround(m_metrics.Dpi / 0.0254)));
  return page;
}

void TPageComposer::DrawCover(QImage& page) {
  // Page 1's cover block; the title, when there is one, has its own row.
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
  m_layouts.clear();
  m_cache.clear();
  m_spare = QImage();
  CoverCopy = QImage();
  m_titled = QImage();
  m_title.clear();
  Places.clear();
  MorePagesMade = false;
  m_activities.clear();
  m_activitiesRead = false;
  m_logged.clear();
  m_records = &records;
  m_metrics = metrics;
  m_xScale = 0;
  m_pageCount = 1;

  const QString logoFile =
      platform::JoinPath(platform::ProgramFolder(), QStringLiteral("Icons/Brennick-Logo.png"));
  m_logo = QImage(logoFile);
  if (m_logo.isNull())
    LogOnce(QStringLiteral("BuildPages"), QStringLiteral("Cannot read the logo ") + logoFile);

  if (!records.empty()) {
    if (records.size() < 2) {
      LogOnce(QStringLiteral("BuildPages"), QStringLiteral("The job has no graph scroll"));
    } else {
      // The columns are fitted to the page by their widths and the margin
      // the job asks for, and never beyond the page: a job whose columns
      // stand apart is fitted by the right edge of its rightmost one.
      float sum = 20, right = 0;
      for (const ScreenObject* child : records[1]->Children) {
        sum += float(child->width);
        right = std::max(right, float(child->left) + float(child->width));
      }
      sum = std::max(sum, right);
      m_xScale = sum > 0 ? float(std::max(m_metrics.Width, 1)) / sum : 0;
      DrawChildren(*records[0]);
    }
  }
  CoverCopy = ComposePage(0);
  m_logo = QImage();
  MorePagesMade = m_pageCount > 1;
}

int TPageComposer::HeldPages() const {
  return int(m_cache.size()) + (CoverCopy.isNull() ? 0 : 1) + (m_titled.isNull() ? 0 : 1);
}

QImage TPageComposer::Page(int index) {
  if (index < 0 || index >= m_pageCount)
    return QImage();
  if (index == 0)
    return m_titled.isNull() ? CoverCopy : m_titled;
  for (const auto& [i, page] : m_cache)
    if (i == index)
      return page;
  // The page shown and the one before it stay; paging back and forth and
  // printing in order then compose each page once. A page nobody else holds
  // any more lends its memory to the next: fresh memory of that size costs
  // more to touch than the whole page to draw.
  constexpr size_t kKept = 2;
  if (m_cache.size() >= kKept) {
    QImage old = std::move(m_cache.front().second);
    m_cache.erase(m_cache.begin());
    if (old.isDetached())
      m_spare = std::move(old);
  }
  QImage page = ComposePage(index);
  m_cache.emplace_back(index, page);
  return page;
}

QImage TPageComposer::ComposePage(int index) {
  QRegion covered;
  for (const Layout& layout : m_layouts)
    for (const Slice& s : layout.Slices)
      if (s.PageIndex == index)
        covered += QRect(layout.c.L, s.TargetTop, layout.c.Wh, s.Rows);
  QImage page = NewPage(covered);
  if (index == 0) {
    if (!m_logo.isNull()) {
      QPainter p(&page);
      p.setRenderHint(QPainter::SmoothPixmapTransform);
      p.drawImage(QRect(page.width() - 975, 20, 875, 700), m_logo);
    }
    if (m_records && !m_records->empty())
      DrawCover(page);
  }
  for (Layout& layout : m_layouts) {
    const Column& c = layout.c;
    if (index == 0 && !layout.Header.isNull() && c.HeaderHeight > 0) {
      QPainter p(&page);
      if (layout.StretchHeader)
        p.setRenderHint(QPainter::SmoothPixmapTransform);
      else
        p.setCompositionMode(QPainter::CompositionMode_Source);
      p.drawImage(QRect(c.L, kCoverRows, c.Wh, c.HeaderHeight), layout.Header);
    }
    const int band = BandRowsOf(layout);
    for (const Slice& s : layout.Slices) {
      if (s.PageIndex != index)
        continue;
      // The column draws straight onto the page's rows, band by band.
      const int step = std::min(band, s.Rows);
      for (int r = 0; r < s.Rows; r += step) {
        const int rows = std::min(step, s.Rows - r);
        if (!DrawBody(layout, s.SourceTop + r, ViewOf(page, c.L, s.TargetTop + r, c.Wh, rows)))
          ViewOf(page, c.L, s.TargetTop + r, c.Wh, rows).fill(Qt::white);
      }
    }
  }
  return page;
}

int TPageComposer::BandRowsOf(const Layout& layout) {
  // A column's fills go over its rows again after they are laid: a page's
  // slice of it, some 13 MB, no longer sits in the processor's cache by
  // then, and each fill paid for the whole slice from memory. Drawn in
  // bands of some 2 MB, each band is still there. A curve drawn from its
  // first sample on by every slice would cost every band all of it.
  const bool fills = layout.Fills && layout.Fills->Regions() > 0;
  const bool stateful = std::find(layout.Stateful.begin(), layout.Stateful.end(), true) !=
                        layout.Stateful.end();
  return fills && !stateful ? kBandRows : std::numeric_limits<int>::max();
}

QImage TPageComposer::ColumnRows(int id, int first, int rows) {
  for (Layout& layout : m_layouts) {
    if (layout.record->id != id || rows <= 0)
      continue;
    QImage body(layout.c.Wh, rows, QImage::Format_RGB32);
    body.fill(Qt::white);
    return DrawBody(layout, first, ViewOf(body, 0, 0, layout.c.Wh, rows)) ? body : QImage();
  }
  return QImage();
}

QImage TPageComposer::ColumnWhole(int id) {
  for (Layout& layout : m_layouts) {
    if (layout.record->id != id)
      continue;
    QImage body(layout.c.Wh, layout.BodyRows, QImage::Format_RGB32);
    body.fill(Qt::white);
    m_whole = true;
    const bool drawn = DrawBody(layout, 0, ViewOf(body, 0, 0, layout.c.Wh, layout.BodyRows));
    m_whole = false;
    return drawn ? body : QImage();
  }
  return QImage();
}

void TPageComposer::WriteTitle(const QString& title) {
  if (m_pageCount == 0 || CoverCopy.isNull())
    return;
  m_title = title;
  m_titled = CoverCopy.copy();
  platform::TCanvas canvas(&m_titled);
  canvas.Font.Size = kCoverFontSize;
  canvas.Font.Color = platform::clBlack;
  canvas.Brush.Style = platform::bsClear;
  const int x = (m_titled.width() - canvas.TextWidth(title)) / 2;
  canvas.TextOut(x, kTitleTop, title);
  canvas.Release();
}

void TPageComposer::DrawChildren(ScreenObject& record) {
  for (ScreenObject* child : record.Children) {
    switch (child->type) {
    case PrintType::TimeGraph:
      LayOutTimeGraph(*child);
      break;
    case PrintType::DepthGraph:
      LayOutDepthGraph(*child);
      break;
    case PrintType::Lithology:
      LayOutLithologyColumn(*child);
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
  const int W = std::max(m_metrics.Width, 1);
  c.f = factor;
  c.L = std::clamp(int(float(record.left) * m_xScale), 0, W);
  // Rounding may carry the right edge a pixel past the page.
  c.Wh = std::min(int(float(record.width) * m_xScale + 0.5f), W - c.L);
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

void TPageComposer::AddLayout(Layout layout) {
  const ScreenObject& record = *layout.record;
  const int P = std::max(m_metrics.Height, 1);
  // Rows are copied one to one and carried over page breaks without a gap.
  layout.Slices = SliceSchedule(layout.BodyRows, layout.c.Bt + 5, P);
  ColumnPlace& place = Places[record.id];
  place.type = record.type;
  place.Factor = layout.c.f;
  place.Header = QRect(layout.c.L, kCoverRows, layout.c.Wh, layout.c.HeaderHeight);
  place.BodyHeight = layout.BodyRows;
  for (const Slice& s : layout.Slices) {
    if (s.PageIndex == 0)
      place.FirstBody = QRect(layout.c.L, s.TargetTop, layout.c.Wh, s.Rows);
    m_pageCount = std::max(m_pageCount, s.PageIndex + 1);
  }
  m_layouts.push_back(std::move(layout));
}

QImage TPageComposer::ViewOf(QImage& image, int left, int top, int width, int rows) {
  const QRect r = QRect(left, top, width, rows).intersected(image.rect());
  const bool small = image.format() == QImage::Format_Indexed8;
  if (r.isEmpty() || (image.depth() != 32 && !small))
    return QImage();
  const qsizetype bpl = image.bytesPerLine();
  return QImage(image.bits() + r.top() * bpl + qsizetype(r.left()) * (small ? 1 : 4), r.width(),
                r.height(), bpl, image.format());
}

bool TPageComposer::DrawBody(Layout& layout, int first, QImage target) {
  if (target.isNull())
    return false;
  switch (layout.record->type) {
  case PrintType::TimeGraph:
    return DrawTimeSlice(layout, first, std::move(target));
  case PrintType::DepthGraph:
    return DrawDepthSlice(layout, first, std::move(target));
  default:
    return DrawLithologySlice(layout, first, std::move(target));
  }
}

} // namespace tarrow
