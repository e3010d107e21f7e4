#include "controls/LogTrack.h"

#include "common/ErrorLog.h"
#include "controls/TrackDrawing.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

using namespace platform;
using trackcommon::CurveSettings;

TLogTrack::TLogTrack(QWidget* parent) : TTrackControl(parent) { Canvas.SetImage(&m_BackBuffer); }

TLogTrack::~TLogTrack() {
  Canvas.Release();
  // The labels belong to the values panel and the shapes to the parent that
  // shows them; a track that goes only takes them off the screen.
  if (m_ReadoutLine)
    m_ReadoutLine->hide();
  if (m_ZoomFrame)
    m_ZoomFrame->hide();
}

// Called inside a catch block: logs the exception being handled.
void TLogTrack::LogFailure(const char* method) {
  try {
    throw;
  } catch (const std::exception& e) {
    LogException(objectName(), method, e);
  } catch (...) {
    ErrorLog(objectName(), QString::fromLatin1(method), QStringLiteral("Unknown exception"),
             QStringLiteral("UnKnown"));
  }
}

float TLogTrack::GetLogarithmicOf(float value, float min, float max) {
  return trackmodel::GetLogarithmicOf(value, min, max);
}

int TLogTrack::GetIntFromFloat(float v, int& scale) {
  return trackmodel::GetIntFromFloat(v, scale);
}

// ---------------------------------------------------------------- configuration

void TLogTrack::SetLabels(const TFont& baseFont, const TFont& commentFont, const TFont& valueFont,
                          const TFont& curveTextFont) {
  m_BaseFont = baseFont;
  m_CommentFont = commentFont;
  m_CurveTextFont = curveTextFont;
  SetValueFont(valueFont);
}

void TLogTrack::SetValueFont(const TFont& font) {
  m_ValueFont = font;
  for (CurveSettings* c : AllSettings())
    if (c->ValueLabel)
      StyleLabel(c->ValueLabel, m_ValueFont, c->Color);
}

void TLogTrack::SetLogAndMin_MaxValue(bool logarithmic, float min, float max) {
  Geometry().Log.Set(logarithmic, min, max);
}

void TLogTrack::Modify_Curve(int id, float min, float max, TColor Color, int LineThickness,
                             const QString& CurveTitle, bool ApplyPrecision, int Precision,
                             bool IsReversed, bool HideCurve, int Curve_Style, int Hashering_Style,
                             TColor Hashering_Color, bool IsHistogram, int XHistogramInterval,
                             int YHistogramInterval) {
  if (CurveSettings* c = FindSettings(id))
    trackcommon::ModifyCurve(*c, min, max, Color, LineThickness, CurveTitle, ApplyPrecision,
                             Precision, IsReversed, HideCurve, Curve_Style, Hashering_Style,
                             Hashering_Color, IsHistogram, XHistogramInterval,
                             YHistogramInterval);
}

void TLogTrack::SetGridColorThickness(TColor gridColor, int gridThickness,
                                      TColor minorGridColor) {
  m_GridColor = gridColor;
  m_GridThickness = gridThickness;
  m_MinorGridColor = minorGridColor;
}

// ---------------------------------------------------------------- labels and shapes

void TLogTrack::StyleLabel(QLabel* label, const TFont& font, TColor color) {
  if (!label)
    return;
  label->setFont(font.ToQFont());
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, TColorToQColor(color));
  label->setPalette(pal);
  label->setAutoFillBackground(false);
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TLogTrack::EnsureShapes() {
  QWidget* p = parentWidget();
  if (!p)
    return;
  if (!m_ReadoutLine) {
    m_ReadoutLine = new trackdraw::TTrackShape(p);
    m_ReadoutLine->setProperty("Tag", 5);
    m_ReadoutLine->SetFilled(true);
  } else if (m_ReadoutLine->parentWidget() != p) {
    m_ReadoutLine->setParent(p);
  }
  if (!m_ZoomFrame) {
    m_ZoomFrame = new trackdraw::TTrackShape(p);
    m_ZoomFrame->move(x() - 1, y() - 1);
  } else if (m_ZoomFrame->parentWidget() != p) {
    m_ZoomFrame->setParent(p);
  }
}

void TLogTrack::ShowZoomFrame() {
  EnsureShapes();
  if (!m_ZoomFrame)
    return;
  if (Geometry().Zoom > 1.0f) {
    m_ZoomFrame->SetPen(m_BaseFont.Color, 3);
    m_ZoomFrame->setGeometry(x() - 2, y() - 2, width() + 4, height() + 4);
    m_ZoomFrame->show();
    m_ZoomFrame->raise();
    raise();
  } else {
    m_ZoomFrame->hide();
  }
}

void TLogTrack::MakeFirstLabelLayout(QLabel* first) {
  if (!first)
    return;
  TFont f = m_ValueFont;
  f.Color = m_BaseFont.Color;
  StyleLabel(first, f, f.Color);
  if (m_ValuesPanel && first->parentWidget() != m_ValuesPanel) {
    first->setParent(m_ValuesPanel);
    first->hide();
  }
  const int h = QFontMetrics(first->font()).height();
  first->setGeometry(0, 0, first->width(), h);
  m_NextLabelTop = h + 1;
  m_ValuesHeight = h;
  EnsureShapes();
}

void TLogTrack::AddValueLabel(CurveSettings& c, bool keepHeaderHeight) {
  QLabel* label = new QLabel(m_ValuesPanel ? m_ValuesPanel.data() : static_cast<QWidget*>(this));
  label->setProperty("Tag", c.id + 100);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->hide();
  StyleLabel(label, m_ValueFont, c.Color);
  const int h = QFontMetrics(label->font()).height();
  label->setGeometry(0, m_NextLabelTop, 0, h);
  m_NextLabelTop += h + 1;
  m_ValuesHeight += h;
  c.ValueLabel = label;
  if (!keepHeaderHeight && m_ValuesPanel)
    m_ValuesPanel->resize(m_ValuesPanel->width(), m_ValuesHeight);
}

void TLogTrack::HideValues() {
  if (m_ReadoutLine)
    m_ReadoutLine->hide();
  if (m_ValuesPanel)
    m_ValuesPanel->hide();
}

// ---------------------------------------------------------------- picture

namespace {

// Bytes of one picture row: 8-bit rows are padded to whole words.
qsizetype PictureLine(int w, bool small) {
  return small ? (qsizetype(w) + 3) & ~qsizetype(3) : qsizetype(w) * 4;
}

// Every row block alive in the process, so that what the pictures hold can
// be told apart from the rest of the process's memory.
std::mutex g_blocksLock;
std::map<const void*, size_t>& Blocks() {
  static std::map<const void*, size_t> blocks;
  return blocks;
}

// A block that went with its picture, kept for the next one of its size.
// Drawing on pages a process never used costs a fault each on their first
// touch (on a virtual machine, several times what the drawing costs);
// the allocator keeps freed memory for the next allocation the same way, but
// our blocks come from the system directly. One block, and at most
// kSpareBytes of it resident: the rest goes back as it is kept.
struct SpareBlock {
  void* at = nullptr;
  size_t bytes = 0;
  size_t resident = 0;  // bytes from its start that may be resident
};
SpareBlock g_spare;  // under g_blocksLock
constexpr size_t kSpareBytes = size_t(16) << 20;

size_t PageSize() { return static_cast<size_t>(sysconf(_SC_PAGESIZE)); }

// Gives back the pages of block at from byte from to byte to.
void GiveBack(void* at, size_t from, size_t to) {
  const size_t page = PageSize();
  from = (from + page - 1) / page * page;
  if (to > from)
    madvise(static_cast<uchar*>(at) + from, to - from, MADV_DONTNEED);
}

void ReleaseBlock(uchar* at, size_t bytes) {
  // Trimmed before it is offered: once kept, the next picture may be
  // drawing on it.
  GiveBack(at, kSpareBytes, bytes);
  SpareBlock drop;
  {
    std::lock_guard<std::mutex> l(g_blocksLock);
    Blocks().erase(at);
    // The newest block is the likeliest to fit the next picture.
    drop = g_spare;
    g_spare = {at, bytes, std::min(bytes, kSpareBytes)};
  }
  if (drop.at)
    munmap(drop.at, drop.bytes);
}

// A block of bytes for picture rows, from the system directly: tall pictures
// are large and their rows are touched only as the track grows into them.
// No huge pages: rows out of view are packed and given back a stretch at a
// time, far less than a huge page, and the system's background merging of
// pages would make the given-back rows resident again as zeros. The first
// used bytes are about to be written: a kept block of the same size serves,
// its pages past them given back.
std::shared_ptr<uchar[]> RowBlock(size_t bytes, size_t used) {
  SpareBlock spare;
  {
    std::lock_guard<std::mutex> l(g_blocksLock);
    if (g_spare.at && g_spare.bytes == bytes)
      std::swap(spare, g_spare);
  }
  void* p = spare.at;
  if (p) {
    GiveBack(p, used, spare.resident);
  } else {
    p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
             -1, 0);
    if (p == MAP_FAILED)
      return nullptr;
#ifdef MADV_NOHUGEPAGE
    madvise(p, bytes, MADV_NOHUGEPAGE);
#endif
  }
  {
    std::lock_guard<std::mutex> l(g_blocksLock);
    Blocks()[p] = bytes;
  }
  return std::shared_ptr<uchar[]>(static_cast<uchar*>(p),
                                  [bytes](uchar* q) { ReleaseBlock(q, bytes); });
}

} // namespace

namespace {

// A picture of w x h over rows (shared, so that copies of the picture stay
// valid after the track moves to a larger block).
QImage PictureOver(const std::shared_ptr<uchar[]>& rows, int w, int h, bool small,
                   const QList<QRgb>& colours) {
  auto* keep = new std::shared_ptr<uchar[]>(rows);
  QImage img(
      rows.get(), w, h, PictureLine(w, small),
      small ? QImage::Format_Indexed8 : QImage::Format_RGB32,
      [](void* info) { delete static_cast<std::shared_ptr<uchar[]>*>(info); }, keep);
  if (small)
    img.setColorTable(colours);
  return img;
}

} // namespace

TLogTrack::RowBlockUse TLogTrack::RowBlocksInUse() {
  RowBlockUse use;
  const size_t page = PageSize();
  std::vector<unsigned char> pages;
  auto resident = [&](const void* start, size_t bytes) {
    size_t n = 0;
    pages.assign((bytes + page - 1) / page, 0);
    if (mincore(const_cast<void*>(start), bytes, pages.data()) == 0)
      for (unsigned char in : pages)
        n += (in & 1) ? page : 0;
    return n;
  };
  std::lock_guard<std::mutex> l(g_blocksLock);
  for (const auto& [start, bytes] : Blocks()) {
    ++use.blocks;
    use.reserved += bytes;
    use.resident += resident(start, bytes);
  }
  if (g_spare.at)
    use.spareResident = resident(g_spare.at, g_spare.bytes);
  use.packed = TPackedRows::ProcessPackedBytes();
  return use;
}

void TLogTrack::NeedRows(int from, int to) const {
  if (!PicturePacks())
    return;
  from = std::max(from, 0);
  to = std::min(to, m_BackBuffer.height());
  if (from >= to)
    return;
  const size_t line = size_t(m_BackBuffer.bytesPerLine());
  m_packed.Need(size_t(from) * line, size_t(to) * line);
  // Rows drawn where nobody looks get no paint: their use starts the wait
  // for packing as a paint does.
  const_cast<TLogTrack*>(this)->SchedulePack();
}

int TLogTrack::PackRowsOutOfView(bool everything) { return PackRows(everything, everything); }

int TLogTrack::PackRows(bool evenShown, bool evenAsked) {
  m_packQueued = false;
  // A caller's copy of the picture shares its rows: they stay as they are.
  if (!PicturePacks() || !m_BackBuffer.isDetached())
    return 0;
  // Lines kept for one loop are drawn first, on rows still in place.
  Canvas.Release();
  const size_t line = size_t(m_BackBuffer.bytesPerLine());
  size_t keepFrom = 0, keepTo = 0;
  if (!evenShown)
    ShownBytes(keepFrom, keepTo);
  const size_t used = size_t(m_BackBuffer.height()) * line;
  const int packed = m_packed.PackAway(used, keepFrom, keepTo, evenAsked);
  // Stretches used since the last call wait for the next one: another is
  // asked for while any of them is left.
  if (!evenAsked && m_packed.InPlace(used, keepFrom, keepTo) > 0)
    SchedulePack();
  return packed;
}

void TLogTrack::ShownBytes(size_t& from, size_t& to) const {
  from = to = 0;
  const size_t line = size_t(m_BackBuffer.bytesPerLine());
  const QRect shown = visibleRegion().boundingRect() | m_paintShows;
  if (shown.isEmpty())
    return;
  const int margin = shown.height() / 2;
  from = size_t(std::max(0, shown.top() - margin)) * line;
  to = size_t(std::max(0, shown.bottom() + 1 + margin)) * line;
}

void TLogTrack::BeginBands() {
  Canvas.Release();
  m_layoutDraws = kNoLayout;
  m_banding = true;
  m_bandWhole = std::move(m_BackBuffer);
  m_BackBuffer = QImage();
  // Every row is written band by band: what was packed is of no use.
  if (m_packed.Active() && m_bandWhole.constBits() == m_rows.get())
    m_packed.Forget();
  m_bandColours.clear();
  if (m_bandWhole.format() == QImage::Format_Indexed8)
    m_bandColours.append(TColorToQRgb(m_BackColor) | 0xFF000000u);
  m_bandPen = Canvas.Pen;
  m_bandBrush = Canvas.Brush;
  m_bandFont = Canvas.Font;
}

void TLogTrack::BeginBand(int from, int to, int margin) {
  Canvas.Release();
  const qsizetype line = m_bandWhole.bytesPerLine();
  // The band's rows of the block itself: nothing is copied, and the rows
  // below are not touched until their band comes.
  uchar* rows = m_bandWhole.bits() + size_t(from) * size_t(line);
#ifdef MADV_POPULATE_WRITE
  // The band's pages committed in one call, as a whole picture's are.
  {
    const size_t page = PageSize();
    uchar* start = reinterpret_cast<uchar*>(reinterpret_cast<uintptr_t>(rows) / page * page);
    uchar* end = rows + size_t(to - from) * size_t(line);
    if (end > start)
      madvise(start, size_t(end - start), MADV_POPULATE_WRITE);
  }
#endif
  QImage view(rows, m_bandWhole.width(), to - from, line, m_bandWhole.format());
  if (view.format() == QImage::Format_Indexed8) {
    view.setColorTable(m_bandColours);
    view.fill(0u);  // the background, first in the table
  } else {
    view.fill(TColorToQRgb(m_BackColor));
  }
  SetPrintWindow(from, m_bandWhole.height(), margin);
  SetPrintPicture(std::move(view));
  Canvas.Pen = m_bandPen;
  Canvas.Brush = m_bandBrush;
  Canvas.Font = m_bandFont;
}

void TLogTrack::EndBand(int to) {
  Canvas.Release();
  if (m_BackBuffer.format() == QImage::Format_Indexed8)
    m_bandColours = m_BackBuffer.colorTable();
  if (m_packed.Active() && m_bandWhole.constBits() == m_rows.get()) {
    size_t keepFrom = 0, keepTo = 0;
    ShownBytes(keepFrom, keepTo);
    m_packed.PackWithin(0, size_t(to) * size_t(m_bandWhole.bytesPerLine()), keepFrom, keepTo);
  }
}

void TLogTrack::EndBands() {
  Canvas.Release();
  SetPrintPicture(QImage());
  m_WindowRows = -1;
  m_WindowMargin = 0;
  Geometry().RowOrigin = 0;
  m_BackBuffer = std::move(m_bandWhole);
  m_bandWhole = QImage();
  if (m_BackBuffer.format() == QImage::Format_Indexed8)
    m_BackBuffer.setColorTable(m_bandColours);
  Canvas.SetImage(&m_BackBuffer);
  Canvas.SetRowsBeyond(0, 0);
  m_layoutDraws = kNoLayout;
  m_banding = false;
}

void TLogTrack::SchedulePack() {
  if (m_packQueued || !PicturePacks())
    return;
  m_packQueued = true;
  QTimer::singleShot(kPackDelayMs, this, [this] { PackRowsOutOfView(); });
}

size_t TLogTrack::PictureBytes() const {
  return m_BackBuffer.isNull() ? 0 : static_cast<size_t>(m_BackBuffer.sizeInBytes());
}

void TLogTrack::ClearPicture() {
  Canvas.Release();
  m_layoutDraws = kNoLayout;
  if (m_BackBuffer.isNull())
    return;
  // Every row is written now: what was packed of them is of no use.
  if (PicturePacks())
    m_packed.Forget();
  if (m_BackBuffer.format() == QImage::Format_Indexed8) {
    // A new drawing starts its colour table afresh.
    m_BackBuffer.setColorTable({TColorToQRgb(m_BackColor) | 0xFF000000u});
    m_BackBuffer.fill(0u);
  } else {
    m_BackBuffer.fill(TColorToQRgb(m_BackColor));
  }
}

void TLogTrack::ResizeBackBuffer(int w, int h, bool keepPixels, bool populate) {
  Canvas.Release();
  w = std::max(w, 0);
  h = std::clamp(h, 0, RowCap());
  const bool small = SmallPicture();
  const QImage::Format format = small ? QImage::Format_Indexed8 : QImage::Format_RGB32;
  if (m_BackBuffer.width() == w && m_BackBuffer.height() == h && !m_BackBuffer.isNull() &&
      m_BackBuffer.format() == format)
    return;
  m_layoutDraws = kNoLayout;
  if (w < 1 || h < 1) {
    m_BackBuffer = QImage();
    m_packed.Reset(nullptr, 0);
    m_rows.reset();
    m_rowCapacity = 0;
    m_rowBytes = 0;
    Canvas.SetImage(&m_BackBuffer);
    return;
  }
  const qsizetype line = PictureLine(w, small);
  const int bytesPerPixel = small ? 1 : 4;
  // A copy of the picture taken by a caller makes the next drawing detach
  // the picture from its rows; then they are not ours to grow into.
  const bool sameRows = keepPixels && m_rows && !m_BackBuffer.isNull() &&
                        m_BackBuffer.format() == format &&
                        m_BackBuffer.constBits() == m_rows.get() &&
                        m_BackBuffer.width() == w && h <= m_rowCapacity;
  // Rows kept in a new block or a new format are read below; growth in
  // place reads none.
  if (keepPixels && !sameRows)
    NeedRows(0, m_BackBuffer.height());
  QImage old = keepPixels ? m_BackBuffer : QImage();
  if (!old.isNull() && old.format() != format)
    old = old.convertToFormat(format, Qt::ThresholdDither | Qt::AvoidDither);
  const int kept = old.isNull() ? 0 : std::min(h, old.height());
  const int keptWidth = kept > 0 ? std::min(w, old.width()) : 0;
  QList<QRgb> colours = small && !old.isNull() ? old.colorTable() : QList<QRgb>();
  if (small && colours.isEmpty())
    colours.append(TColorToQRgb(m_BackColor) | 0xFF000000u);
  if (!sameRows) {
    // The block takes rows up to the height limit: rows not yet shown are
    // never touched, so the system commits them only when the track grows
    // into them, and growth copies nothing. Where the system will not give
    // that much, the rows asked for.
    int capacity = RowCap();
    std::shared_ptr<uchar[]> rows = RowBlock(size_t(capacity) * line, size_t(h) * line);
    if (!rows) {
      capacity = h;
      rows = RowBlock(size_t(capacity) * line, size_t(h) * line);
    }
    if (!rows) {
      m_BackBuffer = QImage();
      m_packed.Reset(nullptr, 0);
      m_rows.reset();
      m_rowCapacity = 0;
      m_rowBytes = 0;
      Canvas.SetImage(&m_BackBuffer);
      return;
    }
    for (int y = 0; y < kept; ++y)
      std::memcpy(rows.get() + size_t(y) * line, old.constScanLine(y),
                  size_t(keptWidth) * bytesPerPixel);
    m_rows = std::move(rows);
    m_rowCapacity = capacity;
    m_rowBytes = size_t(capacity) * line;
    // Only the rows about to be drawn hold pages of the block.
    m_packed.Reset(m_rows.get(), m_rowBytes, size_t(h) * line);
  }
  old = QImage();
  m_BackBuffer = PictureOver(m_rows, w, h, small, colours);
  // Rows the growth fills: a stretch packed across the old bottom comes
  // back first.
  if (sameRows)
    m_packed.Need(size_t(kept) * line, size_t(h) * line);
  // The rows about to be filled are all written at once: committing them in
  // one call spares a page fault per page (a screen of tracks opens with
  // thousands). Rows below stay uncommitted. Where the system does not know
  // the call, the fill commits them as before. Pages held already (of a
  // block that a picture went from) are left out: committing walks each
  // again, slower than finding them held.
#ifdef MADV_POPULATE_WRITE
  {
    const size_t from = sameRows ? size_t(kept) * line : 0;
    const size_t to = populate ? size_t(h) * line : from;
    const size_t page = PageSize();
    const size_t start = from / page * page;
    if (to > start) {
      std::vector<unsigned char> held((to - start + page - 1) / page, 0);
      if (mincore(m_rows.get() + start, to - start, held.data()) != 0)
        std::fill(held.begin(), held.end(), 0);
      for (size_t i = 0; i < held.size();) {
        size_t j = i;
        while (j < held.size() && !(held[j] & 1))
          ++j;
        if (j > i)
          madvise(m_rows.get() + start + i * page, std::min(to, start + j * page) - start - i * page,
                  MADV_POPULATE_WRITE);
        i = j + 1;
      }
    }
  }
#endif
  // A new layout is cleared by the caller that draws it; growth fills what
  // it adds with the background.
  if (keepPixels) {
    Canvas.SetImage(&m_BackBuffer);
    const QColor back = Canvas.Q(m_BackColor);
    Canvas.Release();
    for (int y = sameRows ? kept : 0; y < h; ++y) {
      uchar* row = m_rows.get() + size_t(y) * line;
      const int from = y < kept ? keptWidth : 0;
      if (small)
        std::memset(row + from, back.red(), size_t(w - from));
      else
        std::fill(reinterpret_cast<QRgb*>(row) + from, reinterpret_cast<QRgb*>(row) + w,
                  TColorToQRgb(m_BackColor));
    }
  }
  Canvas.SetImage(&m_BackBuffer);
}

// ---------------------------------------------------------------- grid

void TLogTrack::SetMinorGridPen(int W) {
  // A grid setting of zero or less gives no lines of that kind rather than
  // a division by zero.
  m_MajorStep = m_VerticalLines > 0 ? W / m_VerticalLines : 0;
  Canvas.Pen.Width = m_PrintMode ? m_GridThickness / 2 : 1;
  Canvas.Pen.Color = m_MinorGridColor;
  switch (m_MinorGridStyle) {
    case 0: Canvas.Pen.Style = platform::psDashDot; break;
    case 1: Canvas.Pen.Style = platform::psDot; break;
    case 2: Canvas.Pen.Style = platform::psDash; break;
    default: break;
  }
  m_MinorStep =
      (m_MajorStep > 0 && m_MinorGridLines + 1 > 0) ? m_MajorStep / (m_MinorGridLines + 1) : 0;
}

namespace {
// The painter's pattern of a pen style as runs of pixels on and off along a
// one-pixel line (a wider pen's runs are as many times longer); null for a
// solid pen.
const std::vector<int>* MinorPatternRuns(platform::TPenStyle style) {
  static const std::vector<int> dot = {1, 2}, dash = {4, 2}, dashDot = {4, 2, 1, 2},
                                dashDotDot = {4, 2, 1, 2, 1, 2};
  switch (style) {
    case platform::psDot: return &dot;
    case platform::psDash: return &dash;
    case platform::psDashDot: return &dashDot;
    case platform::psDashDotDot: return &dashDotDot;
    default: return nullptr;
  }
}

// Where row v falls in a pattern of m rows.
int RowInPattern(int v, int m) { return ((v % m) + m) % m; }
} // namespace

void TLogTrack::DrawMinorColumns(int W, int from, int to, float logMin, float logMax) {
  const bool patterned = Canvas.Pen.Style != platform::psSolid || Canvas.Pen.Width > 1;
  // A patterned line runs from the whole track's first row to its last, and
  // a picture of some of its rows (a page's, a band of one) shows them as
  // that line does. The pattern restarts wherever the painter clips a thin
  // line (a row above the picture), and a wide line's dashes near its end
  // are not those of a longer one: a thin line starts on a row of the
  // picture where the whole line's pattern starts again, the rows above
  // it set as that pattern sets them; a wide one starts above the picture
  // where its pattern would, and ends below it where the whole one does
  // not end sooner.
  const int o = Geometry().RowOrigin;
  const int penWidth = std::max(1, Canvas.Pen.Width);
  const std::vector<int>* runs = MinorPatternRuns(Canvas.Pen.Style);
  int period = 0;
  if (runs)
    for (int run : *runs)
      period += run * (penWidth > 1 ? penWidth : 1);
  const int wholeEnd = (PrintWindow() ? m_WindowRows : m_BackBuffer.height() + o) - o;
  int start = from, end = to;
  if (patterned && penWidth == 1 && period > 0) {
    // The last row at or above from where the pattern starts again, if the
    // painter leaves it, else the first one below.
    start = from - RowInPattern(from + o, period);
    if (start < -1)
      start += period;
  } else if (patterned) {
    const int step = std::max(period, 1), reach = penWidth + 1;
    start = std::max(-o, from - reach - RowInPattern(from - reach + o, step));
    end = std::max(to, std::min(wholeEnd, to + 2 * step + 2 * reach));
  }
  auto head = [&](int x) {
    // Rows above a thin line's start, pixel runs of its pattern.
    const platform::TPenStyle style = Canvas.Pen.Style;
    Canvas.Pen.Style = platform::psSolid;
    for (int y = std::max({from, 0, -o}); y < std::min(start, to);) {
      int at = RowInPattern(y + o, period), k = 0;
      while (at >= (*runs)[size_t(k)])
        at -= (*runs)[size_t(k++)];
      const int next = std::min(y + (*runs)[size_t(k)] - at, std::min(start, to));
      if (k % 2 == 0) {
        Canvas.MoveTo(x, y);
        Canvas.LineTo(x, next);
      }
      y = next;
    }
    Canvas.Pen.Style = style;
  };
  auto vline = [&](int x) {
    if (start > from)
      head(x);
    if (start < end) {
      Canvas.MoveTo(x, start);
      Canvas.LineTo(x, end);
    }
  };
  if (Geometry().Log.Logarithmic) {
    // Decades run from the scale minimum; one below 1 would never advance.
    if (Geometry().Log.LogMinInt < 1)
      return;
    for (int64_t d = Geometry().Log.LogMinInt; d <= Geometry().Log.LogMaxInt; d *= 10) {
      if (GetLogarithmicOf(float(d), logMin, logMax) * W < 0)
        continue;
      for (int64_t m = 2 * d; m < 10 * d; m += d)
        vline(trackdraw::TruncPixel(GetLogarithmicOf(float(m) * 0.1f, logMin, logMax) * W));
    }
  } else if (m_MajorStep > 0) {
    m_MajorPositions.clear();
    for (int x = 0; x <= W; x += m_MajorStep)
      m_MajorPositions.push_back(x);
    if (m_MinorStep > 0)
      for (size_t i = 0; i + 1 < m_MajorPositions.size(); ++i) {
        const int p = m_MajorPositions[i], q = m_MajorPositions[i + 1];
        for (int x = p + m_MinorStep; x < q - m_MinorStep + 2; x += m_MinorStep)
          vline(x);
      }
  }
}

void TLogTrack::DrawShownRows(QPainter& p, const QRect& shown) {
  if (shown.isEmpty())
    return;
  NeedRows(shown.top(), shown.bottom() + 1);
  SchedulePack();
  if (m_BackBuffer.format() == QImage::Format_Indexed8)
    p.drawImage(shown.topLeft(), m_BackBuffer.copy(shown).convertToFormat(QImage::Format_RGB32));
  else
    p.drawImage(shown.topLeft(), m_BackBuffer, shown);
}
