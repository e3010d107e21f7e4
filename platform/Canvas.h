#pragma once
// A small drawing surface over a QImage in the manner of the controls'
// canvas: pen, brush and font objects, a current pen position, text placed
// by its top edge, flood fill. Aliased drawing; fonts sized at 96 dpi.
// An 8-bit indexed image is drawn through its colour table: each colour
// drawn gets an entry (256 at most; past that, the nearest entry), and the
// painter works on the indexes.
#include "platform/Color.h"
#include "platform/TextWidths.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QVector>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

class QPainter;

namespace platform {

enum TPenStyle { psSolid = 0, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TBrushStyle { bsSolid = 0, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal,
                   bsCross, bsDiagCross };
enum TFillStyle { fsSurface, fsBorder };

struct TPen {
  TColor Color = clBlack;
  int Width = 1;
  TPenStyle Style = psSolid;
};

struct TBrush {
  TColor Color = clWhite;
  TBrushStyle Style = bsSolid;
};

struct TFont {
  QString Name = QStringLiteral("Tahoma");
  int Size = 8;  // points at 96 dpi
  TColor Color = clBlack;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;

  QFont ToQFont() const;
  bool operator==(const TFont&) const = default;
};

// Pixel height of a point size at 96 dpi, whatever the screen says.
int PointsToPixels96(int points);

// A font as a QFont with its metrics, and the widths of the texts measured
// in it. Texts are measured and drawn in turn, and the time labels of many
// tracks repeat the same few texts: the widths are shared by the measures of
// the same font (its colour aside) on one thread.
struct TFontMeasure {
  explicit TFontMeasure(const TFont& f);
  QFont Font;
  QFontMetrics Metrics;
  int Width(const QString& text);

private:
  TTextWidthMemo<TFont, int> m_widths;
};

// True where a hatch brush style paints (8x8 patterns anchored at the
// image's origin); bsSolid everywhere, bsClear nowhere.
bool HatchBit(TBrushStyle style, int x, int y);

class TCanvas {
public:
  explicit TCanvas(QImage* image = nullptr);
  ~TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  // The image drawn on (not owned). Call Release() before reading,
  // copying, resizing or replacing it from outside.
  void SetImage(QImage* image);
  QImage* Image() const {
    ++m_draws;
    return m_image;
  }
  // Counts every drawing on the image and every hand-out of it or of the
  // painter: while the count stays, the pixels are as they were.
  uint64_t Draws() const { return m_draws; }
  // Ends the painter so that the image can be changed directly.
  void Release();

  TPen Pen;
  TBrush Brush;
  TFont Font;
  QPoint PenPos;

  void MoveTo(int x, int y) { PenPos = QPoint(x, y); }
  // Line from PenPos to (x, y) in Pen; the end pixel is not drawn for a
  // one-pixel pen, so lines drawn end to end set each joint once and the
  // stored pictures keep their exact pixels. A solid two-pixel pen sets the
  // pixels whose centres lie within one pixel of the line (round ends).
  // Solid 1- and 2-px lines that join end to end in one pen are kept and
  // drawn as one run: before anything else is drawn or read through the
  // canvas, and by Release(), so the picture holds them once released.
  void LineTo(int x, int y);
  // The same as MoveTo(points[0]) and LineTo each further point in turn:
  // a curve's run of segments drawn in one loop.
  void LineRun(const QPoint* points, size_t count);
  void SetPixel(int x, int y, TColor c);
  TColor GetPixel(int x, int y);
  // Fills r (right and bottom edges exclusive) with Brush.
  void FillRect(const QRect& r);
  // Outline in Pen, inside in Brush; right and bottom exclusive.
  void Rectangle(int x1, int y1, int x2, int y2);
  void Ellipse(int x1, int y1, int x2, int y2);
  void Polygon(const QVector<QPoint>& points);
  void Polyline(const QVector<QPoint>& points);
  // Text with its cell's top-left at (x, y); the cell background is filled
  // with Brush.Color unless Brush.Style is bsClear.
  void TextOut(int x, int y, const QString& text);
  // Text drawn inside r with Qt alignment flags, no background.
  void TextRect(const QRect& r, const QString& text, int alignFlags);
  int TextWidth(const QString& text);
  int TextHeight(const QString& text);
  void Draw(int x, int y, const QImage& image);
  void StretchDraw(const QRect& r, const QImage& image);
  void CopyRect(const QRect& dest, const QImage& source, const QRect& sourceRect);
  // Fills from (x, y): fsSurface fills the connected pixels of colour c,
  // fsBorder those up to the border colour c. Paints Brush.Color where the
  // brush style paints; hatch gaps keep their pixels. Iterative.
  void FloodFill(int x, int y, TColor c, TFillStyle style);

  // The active painter on the image (aliased), for drawing not covered
  // above. Valid until Release().
  QPainter* Painter();

  // The image shows rows of a taller picture: `above` of its rows lie over
  // the image's top, `below` under its bottom. Thin dashed and dotted lines
  // are patterned as they are on the taller picture: the painter starts a
  // pattern again where it clips a line, and a line crossing the image's
  // top or bottom edge is clipped there only on the image.
  void SetRowsBeyond(int above, int below) {
    m_above = above > 0 ? above : 0;
    m_below = below > 0 ? below : 0;
  }

  // The colour as drawn on the image: an 8-bit image's index as a grey.
  QColor Q(TColor c);

private:
  bool Indexed() const;
  int Index(TColor c);
  // The image's pixels for direct drawing (RGB32, ARGB32 or indexed), taken
  // once while the canvas is open; false for other formats or no image.
  bool OpenDirect();
  // The pen colour as stored in the pixels (QRgb or colour index), looked
  // up once per colour while the canvas is open.
  uint32_t DirectColor(TColor c);
  // Draws the kept run of lines, if any.
  void FlushRun();
  // The same as LineRun, without the kept run.
  void DrawRun(const QPoint* points, size_t count);
  // Whether a segment of a pen width pixels wide sets no pixel of the
  // image.
  bool Beside(QPoint a, QPoint b, int width) const;
  // DrawRun for a run of two points or more, none of its segments beside.
  void DrawShownRun(const QPoint* points, size_t count);
  // One solid segment of a 1- or 2-px pen from (x0, y0) to (x, y) on the
  // open direct pixels in value.
  void DirectLine(int x0, int y0, int x, int y, int width, uint32_t value);
  // A run of 1-px patterned segments along rows and columns on the direct
  // pixels, as the painter draws them; false (nothing drawn) for another
  // run, or while the painter clips or composes otherwise.
  bool DirectPatternRun(const QPoint* points, size_t count);
  // A run of solid segments of a 3- to 6-px pen on the direct pixels, each
  // with the pixels the painter gives it; false (nothing drawn) for another
  // pen, or while the painter clips or composes otherwise.
  bool DirectWideRun(const QPoint* points, size_t count);
  // A run of thin patterned segments, none reaching into rows beyond.
  void DrawPatternedRun(const QPoint* points, size_t count);
  // Whether a thin patterned segment reaches past the image's top or
  // bottom into rows of the taller picture (SetRowsBeyond).
  bool CrossesRowsBeyond(QPoint a, QPoint b) const;
  // Draws such a segment on a picture of its own that covers it as the
  // taller picture does, and copies the image's rows of it back.
  void PatternedLineBeyond(QPoint a, QPoint b);
  // The measure of Font, looked up again when a field but the colour
  // changes; dropped by Release().
  TFontMeasure& CachedFont();

  struct Direct {
    uchar* bits = nullptr;
    qsizetype bpl = 0;
    int w = 0, h = 0;
    bool indexed = false;
    bool hasColor = false;
    TColor color = 0;
    uint32_t value = 0;
  };
  // Sets the pixels first to last of a row of the picture to value, what
  // lies outside it left out.
  static void FillSpan(const Direct& d, int row, int first, int last, uint32_t value);
  // OpenDirect for a picture the painter draws on unclipped, as it is.
  bool OpenDirectUnclipped();

  QImage* m_image = nullptr;
  mutable uint64_t m_draws = 0;
  int m_above = 0, m_below = 0;
  QImage m_indexes;  // the index view an indexed image is painted through
  std::unique_ptr<QPainter> m_painter;
  Direct m_direct;
  // Lines kept for one loop (LineTo): their points, colour and width.
  static constexpr size_t kMaxRun = 4096;
  std::vector<QPoint> m_run;
  TColor m_runColor = 0;
  int m_runWidth = 1;
  TFont m_fontKey;
  std::thread::id m_fontThread;
  std::unique_ptr<TFontMeasure> m_font;
};

} // namespace platform
