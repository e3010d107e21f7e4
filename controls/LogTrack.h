#pragma once
// The base class of the time and depth tracks: the picture and its canvas,
// the grid, the appearance, the rebuild flags and the values read-out. The
// data and its arithmetic live in the derived class's model
// (controls/TrackModel.h).
#include "controls/TrackCommon.h"
#include "controls/TrackDrawing.h"
#include "controls/TrackModel.h"
#include "platform/Canvas.h"
#include "platform/Color.h"
#include "platform/PackedRows.h"

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QRect>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class QLabel;
namespace trackdraw {
class TTrackShape;
}

// The flood fills of a track drawn in print-window slices. A fill may reach
// rows far above and below a page's slice, so whoever draws the slices
// decides each region on the whole track and paints the slice's part of it.
class TPrintFills {
public:
  virtual ~TPrintFills() = default;
  // A fill up to border from (x, row), row counted from the whole track's
  // top; canvas holds the track's rows from firstRow on and its Brush is
  // the fill's.
  virtual void Fill(platform::TCanvas& canvas, int firstRow, int x, int row, TColor border) = 0;
  // Ends a run of fills: those asked for since the last call were made on
  // one picture, with no drawing between them (none, when the run had no
  // seed on this slice). Every slice of a track makes the same runs in the
  // same order, whatever points it holds.
  virtual void EndFills(platform::TCanvas& canvas, int firstRow) = 0;
  // Nothing drawn from here on in this slice is wanted (the picture was
  // only drawn for a run of fills that has ended).
  virtual bool SliceDone() const { return false; }
};

// What a time track and a depth track hold alike: the back buffer and its
// canvas, the grid, the appearance, the rebuild flags and the values
// read-out with its labels and shapes. The data and its arithmetic are the
// derived class's model; the track along its own axis is the derived class's.
class TLogTrack : public trackcommon::TTrackControl {
  Q_OBJECT
public:
  // Growth stops here: one week at 10 s per pixel (60540 rows) still fits.
  static constexpr int kMaxHeight = 65536;
  static constexpr int kCurveTitleLength = trackcommon::kCurveTitleLength;

  explicit TLogTrack(QWidget* parent = nullptr);
  ~TLogTrack() override;

  // Configuration. The track keeps its own copies of the fonts; the font
  // setters restyle the labels that use them, and the next drawing uses the
  // new fonts.
  void SetBrushColor(TColor color) { m_BackColor = color; }
  void SetGridColorThickness(TColor gridColor, int gridThickness, TColor minorGridColor);
  void SetLabels(const platform::TFont& baseFont, const platform::TFont& commentFont,
                 const platform::TFont& valueFont, const platform::TFont& curveTextFont);
  void SetBaseFont(const platform::TFont& font) { m_BaseFont = font; }
  void SetCommentFont(const platform::TFont& font) { m_CommentFont = font; }
  void SetValueFont(const platform::TFont& font);
  void SetCurveTextFont(const platform::TFont& font) { m_CurveTextFont = font; }
  void SetLogAndMin_MaxValue(bool logarithmic, float min, float max);
  // Replaces the edited settings of curve id; no curve of that id, no edit.
  void Modify_Curve(int id, float min, float max, TColor Color, int LineThickness,
                    const QString& CurveTitle, bool ApplyPrecision, int Precision, bool IsReversed,
                    bool HideCurve, int Curve_Style, int Hashering_Style, TColor Hashering_Color,
                    bool IsHistogram, int XHistogramInterval, int YHistogramInterval);
  void HideValues();

  // Helpers.
  static float GetLogarithmicOf(float value, float min, float max);
  static int GetIntFromFloat(float v, int& scale);

  // The picture: the whole track at its current size (rows kept packed
  // come back first). Drawing goes on after a read; copy the picture to
  // keep it as it was.
  const QImage& BackBuffer() const {
    Canvas.Release();
    NeedRows(0, m_BackBuffer.height());
    return m_BackBuffer;
  }

  // The row blocks of every track picture alive in the process: how many,
  // the bytes they reserve, the bytes the system holds resident for them,
  // and what the rows packed away from them hold; and what the block kept
  // for the next picture holds resident.
  struct RowBlockUse {
    int blocks = 0;
    size_t reserved = 0;
    size_t resident = 0;
    size_t packed = 0;
    size_t spareResident = 0;
  };
  static RowBlockUse RowBlocksInUse();
  // Bytes of the rows the picture shows.
  size_t PictureBytes() const;
  // Rows far from what the screen shows are packed (losslessly) and their
  // memory given back a moment after a paint; they come back when they are
  // read or drawn on. This packs now: every stretch of rows outside the
  // shown rows (and half a view around them) that was not used since the
  // last call (all of them with everything set). Returns how many it packed.
  int PackRowsOutOfView(bool everything = false);
  // Whether packing waits for its moment.
  bool PackPending() const { return m_packQueued; }
  // Bytes the packed rows of this picture hold, and how many stretches.
  size_t PackedPictureBytes() const { return m_packed.PackedBytes(); }
  int PackedStretches() const { return m_packed.PackedCount(); }

  // A print page's slice of the track: the picture shows the track's rows
  // from firstRow on (which may lie above its top), of a track totalRows
  // tall; samples never grow it. The grid keeps the whole track's rows and
  // labels, so slices drawn one after another join up.
  // The grid is drawn margin rows beyond both ends of the picture too, so
  // that labels of rows just outside reach into it as on the whole track.
  void SetPrintWindow(int firstRow, int totalRows, int margin = 0) {
    Geometry().RowOrigin = firstRow;
    m_WindowRows = std::max(totalRows, 0);
    m_WindowMargin = std::max(margin, 0);
  }
  // A print window may draw straight onto rows of a page: view is a picture
  // over memory the caller keeps until it hands in another one (a null
  // picture ends the loan). A view of the size the next drawing asks for
  // is drawn on as it is.
  void SetPrintPicture(QImage view) {
    Canvas.Release();
    m_layoutDraws = kNoLayout;
    m_BackBuffer = std::move(view);
    Canvas.SetImage(&m_BackBuffer);
    // Thin patterned lines run on over the picture's top and bottom as on
    // the whole track.
    if (PrintWindow() && !m_BackBuffer.isNull())
      Canvas.SetRowsBeyond(Geometry().RowOrigin,
                           m_WindowRows - Geometry().RowOrigin - m_BackBuffer.height());
    else
      Canvas.SetRowsBeyond(0, 0);
  }
  bool PrintWindow() const { return m_WindowRows >= 0; }
  // A print window's samples are kept but not drawn while quiet: a redraw
  // of the whole picture follows, which draws them all.
  void SetPrintQuiet(bool quiet) { m_PrintQuiet = quiet; }
  bool PrintQuiet() const { return m_PrintQuiet && PrintWindow(); }
  // A print window drawn only to find its fills: the grid, its labels and
  // the comments are left out (the caller knows that none of their colours
  // bounds a fill, and they are drawn before any curve).
  void SetPrintBare(bool bare) { m_PrintBare = bare; }
  bool PrintBare() const { return m_PrintBare && PrintWindow(); }
  // A print window drawn on an 8-bit picture with a colour table (whose
  // pixels are a quarter of a full-colour one's to clear and to read).
  void SetPrintSmall(bool small) { m_PrintSmall = small; }
  bool PrintSmall() const { return m_PrintSmall && PrintWindow(); }
  int RowOrigin() const { return Geometry().RowOrigin; }
  // Who decides the flood fills of a print window (not owned; none: the
  // picture is flooded as it stands).
  void SetPrintFills(TPrintFills* fills) { m_PrintFills = fills; }

  // Grid and size, as the last DrawCurve laid them out.
  float Zoom() const { return Geometry().Zoom; }
  void SetZoom(float zoom) { Geometry().Zoom = zoom; }
  int VerticalLines() const { return m_VerticalLines; }
  int MajorStep() const { return m_MajorStep; }
  int MinorGridLines() const { return m_MinorGridLines; }
  int MinorStep() const { return m_MinorStep; }
  int HMinorGridLines() const { return m_HMinorGridLines; }
  float HMinorStep() const { return m_HMinorStep; }
  int MinorGridStyle() const { return m_MinorGridStyle; }
  int CurveCount() const { return m_CurveCount; }
  bool GridReady() const { return m_GridReady; }
  QRect ControlRect() const { return m_ControlRect; }

  // Appearance.
  TColor BackColor() const { return m_BackColor; }
  TColor GridColor() const { return m_GridColor; }
  int GridThickness() const { return m_GridThickness; }
  TColor MinorGridColor() const { return m_MinorGridColor; }
  bool HideGridValue() const { return m_HideGridValue; }
  const platform::TFont& BaseFont() const { return m_BaseFont; }
  const platform::TFont& CommentFont() const { return m_CommentFont; }
  const platform::TFont& ValueFont() const { return m_ValueFont; }
  const platform::TFont& CurveTextFont() const { return m_CurveTextFont; }

  // Logarithmic scale.
  bool Logarithmic() const { return Geometry().Log.Logarithmic; }
  int LogMinInt() const { return Geometry().Log.LogMinInt; }
  int LogMinScale() const { return Geometry().Log.LogMinScale; }
  int LogMaxInt() const { return Geometry().Log.LogMaxInt; }
  int LogMaxScale() const { return Geometry().Log.LogMaxScale; }

  // Flags: a set rebuild flag makes the next paint rebuild the picture.
  bool RebuildScale() const { return m_RebuildScale; }
  void SetRebuildScale(bool on) { m_RebuildScale = on; }
  bool RebuildCurveScale() const { return m_RebuildCurveScale; }
  void SetRebuildCurveScale(bool on) { m_RebuildCurveScale = on; }
  bool FullRedrawPending() const { return m_FullRedrawPending; }
  void SetFullRedrawPending(bool on) { m_FullRedrawPending = on; }
  bool PaintIdle() const { return m_PaintIdle; }
  bool PrintMode() const { return m_PrintMode; }

  // Values read-out. The panel belongs to the creator; the labels live in
  // it and go with it, the shapes live in the track's parent and go with it.
  QWidget* ValuesPanel() const { return m_ValuesPanel; }
  void SetValuesPanel(QWidget* panel) { m_ValuesPanel = panel; }
  trackdraw::TTrackShape* ReadoutLine() const { return m_ReadoutLine; }
  trackdraw::TTrackShape* ZoomFrame() const { return m_ZoomFrame; }
  int NextLabelTop() const { return m_NextLabelTop; }
  int ValuesHeight() const { return m_ValuesHeight; }
  int ValuesWidth() const { return m_ValuesWidth; }
  int ValuesLeft() const { return m_ValuesLeft; }

protected:
  // The derived class's model: width, zoom and log scale.
  virtual trackmodel::TTrackGeometry& Geometry() = 0;
  const trackmodel::TTrackGeometry& Geometry() const {
    return const_cast<TLogTrack*>(this)->Geometry();
  }
  // The settings of curve id, or nullptr.
  virtual trackcommon::CurveSettings* FindSettings(int id) = 0;
  // Every curve's settings, in header order.
  virtual std::vector<trackcommon::CurveSettings*> AllSettings() = 0;

  // Major and minor column steps of a grid of this width, and the minor
  // grid's pen.
  void SetMinorGridPen(int width);
  // Rows of the whole track the grid is drawn on: a print window stops at
  // the track's end, a picture of its own at its height.
  int GridEnd(int pictureHeight) const {
    const int end = pictureHeight + Geometry().RowOrigin;
    return PrintWindow() ? std::min(m_WindowRows, end + m_WindowMargin) : end;
  }
  // The first row of the whole track the grid is drawn from.
  int GridStart(int pictureFrom) const {
    return pictureFrom + Geometry().RowOrigin - (PrintWindow() ? m_WindowMargin : 0);
  }
  // Where patterned vertical lines start on the picture so that their
  // pattern runs on from the whole track's top (every pattern of the pens
  // repeats within 36 pixels).
  int PatternPhaseStart() const { return -(((Geometry().RowOrigin % 36) + 36) % 36); }

  // The minor vertical lines on rows from to to: inside each decade of a
  // log scale from logMin to logMax, else between the major columns (kept
  // in m_MajorPositions). Patterned lines show the pattern of lines over the
  // whole track.
  void DrawMinorColumns(int width, int from, int to, float logMin, float logMax);
  // The most rows the picture may have (a week at a second a pixel on a
  // history screen).
  virtual int RowCap() const { return kMaxHeight; }
  // Rows from to to (exclusive, clamped to the picture) are about to be
  // read or drawn on: those packed away come back first.
  void NeedRows(int from, int to) const;
  // A paint showed rows: packing waits until a moment after the last one.
  void SchedulePack();
  // Draws the picture's rows shown on p: the rows packed away come back
  // first and packing waits; an 8-bit picture's colours come from its
  // table, so only the rows shown are turned into screen pixels.
  void DrawShownRows(QPainter& p, const QRect& shown);
  // Packs the rows outside the shown rows (and half a view around them)
  // unless evenShown, that were not used since the last call unless
  // evenAsked.
  int PackRows(bool evenShown, bool evenAsked);
  // Bytes of the rows a paint shows, with half a view around them (none
  // shown: an empty range).
  void ShownBytes(size_t& from, size_t& to) const;
  // A picture drawn anew holds every row: those away from view are packed
  // at once, before the next track's rebuild adds its own.
  void PackAfterRebuild() { PackRows(false, true); }
  static constexpr int kPackDelayMs = 500;
  // Rows above a grid row that its label may reach into.
  static int LabelReach(const platform::TFont& font) {
    return 2 * platform::PointsToPixels96(font.Size) + 8;
  }
  // The picture at w x h (clamped to RowCap() rows), keeping what was
  // drawn and filling the rest with BackColor when keepPixels is set; a
  // new picture without keepPixels is the caller's to clear. The canvas is
  // released.
  // populate: the rows are about to be written at once (else each page is
  // committed when it is first drawn on).
  void ResizeBackBuffer(int w, int h, bool keepPixels, bool populate = true);
  // A tall picture drawn anew a band of rows at a time, so that its rows are
  // never all in place at once. BeginBands takes the picture as laid out
  // (of ResizeBackBuffer without populate) and forgets what it held; each
  // band is drawn as a print window's slice of the whole picture, on the
  // picture's own rows, and EndBand packs the stretches it finished (but
  // those shown); EndBands gives the whole picture back. An 8-bit picture
  // keeps one colour table over all its bands. Every band starts with the
  // canvas's pen, brush and font as BeginBands found them, as the whole
  // drawing starts with them.
  void BeginBands();
  // Rows from to to (exclusive) of the picture, cleared, as the picture;
  // margin: grid rows drawn beyond its ends (for labels reaching into it).
  void BeginBand(int from, int to, int margin);
  void EndBand(int to);
  void EndBands();
  bool Banding() const { return m_banding; }
  // The picture in BackColor only (an 8-bit one with a fresh colour table).
  void ClearPicture();
  // Whether the picture is kept at 8 bits a pixel with a colour table: for
  // print and for the tracks that hold long spans (drawing on it is slower).
  // A print window's picture is a page's slice: small enough for full
  // colour, which is also what the page takes without a conversion; unless
  // it is drawn small.
  virtual bool SmallPicture() const { return (m_PrintMode && !PrintWindow()) || PrintSmall(); }
  // The read-out line and zoom frame in the track's parent (none without one).
  void EnsureShapes();
  // The frame around a zoomed-in track, on its parent.
  void ShowZoomFrame();
  // A read-out label in font and colour.
  static void StyleLabel(QLabel* label, const platform::TFont& font, TColor color);
  // Puts the first label of the values panel (the time or depth label) at
  // its top and starts the running layout under it.
  void MakeFirstLabelLayout(QLabel* first);
  // A value label for curve c in the values panel below the labels there.
  void AddValueLabel(trackcommon::CurveSettings& c, bool keepHeaderHeight);
  // Called inside a catch block: logs the exception being handled.
  void LogFailure(const char* method);
  // The grid's lines as a track's settings or its layout give them.
  void SetGridLines(int verticalLines, bool hideGridValue, int minorGridLines,
                    int hMinorGridLines, int minorGridStyle) {
    m_VerticalLines = verticalLines;
    m_HideGridValue = hideGridValue;
    m_MinorGridLines = minorGridLines;
    m_HMinorGridLines = hMinorGridLines;
    m_MinorGridStyle = minorGridStyle;
  }
  // Keeps Geometry().Width equal to the widget's width.
  void SyncWidth() { Geometry().Width = width(); }
  // A flood fill of the picture up to border from (x, y) in Canvas.Brush;
  // a print window hands it to its fills.
  void FloodFill(int x, int y, TColor border) {
    if (m_PrintFills && PrintWindow())
      m_PrintFills->Fill(Canvas, Geometry().RowOrigin, x, y + Geometry().RowOrigin, border);
    else
      Canvas.FloodFill(x, y, border, platform::fsBorder);
  }
  // Whether the rest of a redraw would be drawn for nothing.
  bool PrintFillsDone() const { return m_PrintFills && PrintWindow() && m_PrintFills->SliceDone(); }
  // Ends a run of fills made on one picture.
  void EndFills() {
    if (m_PrintFills && PrintWindow())
      m_PrintFills->EndFills(Canvas, Geometry().RowOrigin);
  }

  QImage m_BackBuffer;
  // The drawing surface on m_BackBuffer; it stays open between samples.
  mutable platform::TCanvas Canvas;
  // Canvas.Draws() when the picture held its layout (background and grid)
  // and nothing else; kNoLayout when it does not.
  static constexpr uint64_t kNoLayout = UINT64_MAX;
  uint64_t m_layoutDraws = kNoLayout;
  bool LayoutOnly() const { return m_layoutDraws == Canvas.Draws(); }
  // The rows behind m_BackBuffer: a growing picture takes more rows than it
  // shows, so that most growth steps copy nothing.
  std::shared_ptr<uchar[]> m_rows;
  int m_rowCapacity = 0;
  size_t m_rowBytes = 0;   // bytes of the block behind m_rows
  // The rows of m_rows kept packed while out of view.
  mutable platform::TPackedRows m_packed;
  bool m_packQueued = false;
  QRect m_paintShows;  // rows a paint is about to show (PaintShowing)
  // Whether m_BackBuffer's rows are m_rows (a caller's copy or a print
  // picture aside), so that their stretches may be packed.
  bool PicturePacks() const {
    return m_packed.Active() && !m_BackBuffer.isNull() && m_BackBuffer.constBits() == m_rows.get();
  }

  int m_VerticalLines = 0, m_MajorStep = 0, m_MinorGridLines = 0, m_MinorStep = 0;
  int m_HMinorGridLines = 0;
  float m_HMinorStep = 0;
  int m_MinorGridStyle = 0;
  std::vector<int> m_MajorPositions;
  int m_CurveCount = 0;
  bool m_GridReady = false;
  QRect m_ControlRect;

  TColor m_BackColor = 0;
  TColor m_GridColor = 0;
  int m_GridThickness = 0;
  TColor m_MinorGridColor = 0;
  bool m_HideGridValue = false;
  platform::TFont m_BaseFont, m_CommentFont, m_ValueFont, m_CurveTextFont;

  bool m_RebuildScale = false;
  bool m_RebuildCurveScale = false;
  bool m_FullRedrawPending = false;
  bool m_PaintIdle = true;
  bool m_PrintMode = false;
  int m_WindowRows = -1;  // rows of the whole track in a print window; -1 none
  int m_WindowMargin = 0;
  bool m_PrintQuiet = false;
  bool m_PrintBare = false;
  bool m_PrintSmall = false;
  TPrintFills* m_PrintFills = nullptr;

  // A picture drawn in bands: the whole one, its colours and the canvas as
  // each band starts.
  bool m_banding = false;
  QImage m_bandWhole;
  QList<QRgb> m_bandColours;
  platform::TPen m_bandPen;
  platform::TBrush m_bandBrush;
  platform::TFont m_bandFont;

  QPointer<QWidget> m_ValuesPanel;
  QPointer<trackdraw::TTrackShape> m_ReadoutLine;
  QPointer<trackdraw::TTrackShape> m_ZoomFrame;
  int m_NextLabelTop = 0, m_ValuesHeight = 0, m_ValuesWidth = 0, m_ValuesLeft = 0;
};

// A log track over its data model: the model, the curve list's lookups and
// the registration of curves, alike for both tracks.
template <class Model>
class TModelTrack : public TLogTrack {
public:
  using TModel = Model;
  using point_struct = typename Model::point_struct;
  using message_struct = typename Model::message_struct;
  using CurveObj = typename Model::CurveObj;
  using IntersectionPair = trackcommon::IntersectionPair;

  // endName: what a failure at the track's end is logged under;
  // readOutAlign: how the read-out's text stands in its label.
  TModelTrack(QWidget* parent, const char* endName, Qt::Alignment readOutAlign = {})
      : TLogTrack(parent), m_endName(endName), m_readOutAlign(readOutAlign) {
    // The read-out follows the mouse over the track, not only a drag.
    setMouseTracking(true);
    m_ReadOutLabel = NewReadOutLabel();
  }
  ~TModelTrack() override { ReleaseTrack(m_ReadOutLabel, m_endName); }

  // Keeps the scale and grid settings that DrawCurve takes without drawing
  // anything (the editor stores them and then asks for a rebuild).
  void SetGridSettings(typename Model::Scale scale, int verticalLines, bool hideGridValue,
                       int minorGridLines, int hMinorGridLines, int minorGridStyle) {
    m_model.SetScale(scale);
    SetGridLines(verticalLines, hideGridValue, minorGridLines, hMinorGridLines, minorGridStyle);
  }
  // The same as the positional InitializeCurvesList, from a settings
  // record (its label and dash phase are the track's to set).
  void InitializeCurvesList(const trackcommon::CurveSettings& settings, bool keepHeaderHeight) {
    if (m_model.CurveList.empty())
      MakeFirstCurveLayout();
    auto c = std::make_unique<CurveObj>();
    static_cast<trackcommon::CurveSettings&>(*c) = settings;
    c->CurveTitle = settings.CurveTitle.left(kCurveTitleLength);
    c->ValueLabel = nullptr;
    c->DashPhase = 0;
    AddValueLabel(*c, keepHeaderHeight);
    m_model.CurveList.push_back(std::move(c));
  }
  CurveObj* FindCurve(int id) const { return m_model.FindCurve(id); }
  // Drops every sample and comment; the curves keep their settings (a
  // print window draws one slice after another with the same track).
  // giveBackRoom: the samples' room goes too, where the next slice holds
  // far fewer.
  void ClearSamples(bool giveBackRoom = false) {
    Canvas.Release();
    m_model.ClearSamples(giveBackRoom);
  }
  // A print window's slice holds only the points near its rows, but a
  // hatching and a shading are bounded by lines to each whole curve's first
  // and last point: kept here from a slice that held every point, they
  // serve the slices after it (and survive ClearSamples).
  void KeepPrintEnds() {
    m_printEnds.clear();
    for (const auto& c : m_model.CurveList)
      if (!c->Points.empty())
        m_printEnds.push_back({c.get(), c->Points.front(), c->Points.back()});
      else
        m_printEnds.push_back({c.get(), {}, {}, false});
  }
  void DropPrintEnds() { m_printEnds.clear(); }

  // Rebuilds the back buffer when a rebuild flag asks for it; paintEvent
  // runs it before copying. The print variant keeps print rules from then on.
  void Paint() { Repaint(false); }
  // A paint's rebuild: the rows the paint shows next stay in place with
  // those in view, for it would unpack them again at once.
  void PaintShowing(const QRect& rows) {
    m_paintShows = rows;
    Repaint(false);
    m_paintShows = QRect();
  }
  void Print_rePaint() { Repaint(true); }
  // One curve redrawn on the picture with rows from its positions (scale)
  // or columns from its values (curve scale).
  void RedrawGraph_ScaleChanged(CurveObj* curve, int penWidth, TColor penColor, int penStyle,
                                bool drawWrap) {
    RedrawOnBuffer(curve, penWidth, penColor, penStyle, drawWrap, true);
  }
  void RedrawGraph_CurveScalechanged(CurveObj* curve, int penWidth, TColor penColor,
                                     int penStyle, bool drawWrap) {
    RedrawOnBuffer(curve, penWidth, penColor, penStyle, drawWrap, false);
  }

  static int GetIndexofPoint_byYposition(int y, const std::vector<point_struct>& points) {
    return trackcommon::GetIndexofPoint_byYposition(y, points);
  }

  // The data: curves, points, comments, the track's axis and arithmetic.
  const Model& Data() const { return m_model; }
  Model& Data() { return m_model; }
  const std::vector<std::unique_ptr<CurveObj>>& CurveList() const { return m_model.CurveList; }
  const std::vector<message_struct>& CommentList() const { return m_model.CommentList; }

protected:
  // Whether curve c has points, and its first and last one (on the rows of
  // the picture), as the whole curve has them.
  bool HasPoints(const CurveObj& c) const {
    const PrintEnds* e = EndsOf(c);
    return e ? e->any : !c.Points.empty();
  }
  point_struct FirstPoint(const CurveObj& c) const { return EndPoint(c, true); }
  point_struct LastPoint(const CurveObj& c) const { return EndPoint(c, false); }

  // The first label of the values panel, the read-out, and the shapes,
  // made with the first curve.
  void MakeFirstCurveLayout() {
    if (!m_ReadOutLabel)
      m_ReadOutLabel = NewReadOutLabel();
    if (m_readOutAlign)
      m_ReadOutLabel->setAlignment(m_readOutAlign);
    MakeFirstLabelLayout(m_ReadOutLabel);
  }
  virtual void Repaint(bool print) = 0;
  virtual void RedrawOnBuffer(CurveObj* curve, int penWidth, TColor penColor, int penStyle,
                              bool drawWrap, bool fromAxis) = 0;
  // The point of curve c the read-out shows at row y: its first at or
  // below the row; null when none is.
  static const point_struct* PointFrom(const CurveObj& c, int y) {
    for (const point_struct& p : c.Points)
      if (p.Y >= y)
        return &p;
    return nullptr;
  }
  // The read-out of the time or depth under the mouse, hidden until the
  // mouse is over the track.
  QLabel* NewReadOutLabel() {
    auto* label = new QLabel(this);
    label->setProperty("Tag", 5);
    label->hide();
    return label;
  }
  // A track's end: its labels leave the screen and its lists go; a failure
  // is logged under method, never thrown out of a destructor.
  void ReleaseTrack(QLabel* readOut, const char* method) noexcept {
    try {
      HideLabels(readOut);
      m_model.CurveList.clear();
      m_model.CommentList.clear();
    } catch (...) {
      LogFailure(method);
    }
  }
  // The labels live in the values panel, which deletes them; they only
  // leave the screen with the track.
  void HideLabels(QLabel* first) {
    Canvas.Release();
    for (auto& c : m_model.CurveList)
      if (c->ValueLabel)
        c->ValueLabel->hide();
    if (first)
      first->hide();
  }

  Model m_model;
  // The time or depth under the mouse, at the top of the values panel.
  QPointer<QLabel> m_ReadOutLabel;

private:
  const char* m_endName;
  Qt::Alignment m_readOutAlign;
  struct PrintEnds {
    const CurveObj* curve = nullptr;
    point_struct first, last;
    bool any = true;
  };
  const PrintEnds* EndsOf(const CurveObj& c) const {
    for (const PrintEnds& e : m_printEnds)
      if (e.curve == &c)
        return &e;
    return nullptr;
  }
  point_struct EndPoint(const CurveObj& c, bool first) const {
    const PrintEnds* e = EndsOf(c);
    if (!e)
      return first ? c.Points.front() : c.Points.back();
    point_struct p = first ? e->first : e->last;
    p.Y = m_model.RowOf(p.Position);
    return p;
  }
  std::vector<PrintEnds> m_printEnds;

  trackmodel::TTrackGeometry& Geometry() override { return m_model; }
  trackcommon::CurveSettings* FindSettings(int id) override { return FindCurve(id); }
  std::vector<trackcommon::CurveSettings*> AllSettings() override {
    std::vector<trackcommon::CurveSettings*> all;
    for (auto& c : m_model.CurveList)
      all.push_back(c.get());
    return all;
  }
};
