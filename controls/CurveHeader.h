#pragma once
// The curve header above a time or depth track: one row per visible curve
// with a sample of its line, its title and unit, the scale ends and the
// quarter values. Passive: it draws what it was given when asked to paint.
#include "controls/TrackCommon.h"
#include "platform/Canvas.h"
#include "platform/Color.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>

class TGraphicControl1 : public trackcommon::TTrackControl {
  Q_OBJECT
public:
  struct line_struct {
    QString HeaderText;
    TColor Color = 0;
    float min = 0;
    float max = 0;
    int LineThickness = 1;
    int id = 0;
    bool HideCurve = false;
    QString Unit;
    bool AutomaticUnit = false;
    bool IsReversed = false;
    bool HideValues = false;
    bool HideQuarterValues = false;
    int Curve_Style = 0;
  };

  // One text of a header row as drawn: without the blanks that pad a value
  // on the left (they would paint over a neighbour), and the rectangle its
  // letters take.
  enum class LabelKind { Title, LeftEnd, RightEnd, LeftQuarter, RightQuarter };
  struct Label {
    LabelKind kind = LabelKind::Title;
    QString text;
    QRect rect;
  };
  enum class Drawing { Screen, Print, PrintWithTitles };

  // Where the parts of one header row go; computed without drawing so that
  // the layout can be checked on its own.
  struct RowLayout {
    int rowY = 0;
    int textY = 0;
    int titleX = 0;
    bool dashed = false;           // sample line through the dashed-line routine
    platform::TPenStyle penStyle = platform::psSolid;
    bool showEnds = false;
    QString leftText, rightText;   // scale ends as drawn (reversal applied)
    int leftX = 0, rightX = 0;
    bool showQuarters = false;
    QString label1, label3;        // texts of q1 and q3
    int x1 = 0, x3 = 0;            // left edges of the quarter positions
    int tick1 = 0, tick3 = 0;
    QString leftQuarter, rightQuarter;  // what is drawn at x1 and at x3
    QList<Label> labels;           // what is drawn of the texts (LayoutLines)
  };
  using TextWidthFn = std::function<int(const QString&)>;
  // Layout of one visible line at row number n (1 for the first visible).
  static RowLayout LayoutRow(const line_struct& line, int n, int width, bool logarithmic,
                             int fontSize, int curveSpace, const TextWidthFn& textWidth);
  // The rows of the visible lines with their labels placed so that none
  // overlaps another, of its own row or of a row above: the scale ends come
  // first, then the title, then the quarter values; a label that would
  // overlap one placed before it or leave the header's width is left out,
  // except the title, which is elided into the room left around its middle.
  static QList<RowLayout> LayoutLines(const QList<line_struct*>& lines, int width,
                                      bool logarithmic, int fontSize, int curveSpace,
                                      Drawing drawing, const TextWidthFn& textWidth,
                                      int textHeight);
  // The same with this header's lines, size and font.
  QList<RowLayout> Layout(bool print) const;
  // "%8.0f" for whole numbers, "%8.2f" otherwise, with the user's decimal
  // separator.
  static QString ValueText(float v);
  // q1 and q3 of a logarithmic scale; false where the scale has none
  // (minimum at or below 0, or not below the maximum).
  static bool LogQuarters(float min, float max, float* q1, float* q3);

  explicit TGraphicControl1(QWidget* owner = nullptr);
  ~TGraphicControl1() override;

  int GridSize = 20;
  QList<line_struct*> Lines;
  bool Logarithmic = false;
  TColor HeaderBrushColor = 0;
  QString HeaderFontName;
  int HeaderFontSize = 0;
  bool HeaderFontBold = false;
  bool PrintCurveTitles = false;
  int CurveSpace = 0;
  QImage BackBuffer;
  // The control's own surface as last painted.
  QImage Surface;

  void SetGridSize(int size) { GridSize = size; }
  void SetHeaderBrushColor(int brushColor, const QString& fontName, int fontSize, bool bold,
                           bool printCurveTitles);
  void SetLogarithmic(bool logarithmic) { Logarithmic = logarithmic; }
  void AddLine(int id, const QString& CurveTitle, int Color, float min, float max,
               int LineThickness, bool HideCurve, const QString& Unit, bool AutomaticUnit,
               bool IsReversed, bool HideValues, bool HideQuarterValues, int Curve_Style);
  void ReplaceLine(int id, const QString& CurveTitle, int Color, float min, float max,
                   int LineThickness, bool HideCurve, const QString& Unit, bool AutomaticUnit,
                   bool changeUnit, bool IsReversed, bool HideValues, bool HideQuarterValues,
                   int Curve_Style);
  void ClearAllCurves();
  static double GetLogarithmicOf(float value, float min, float max);

  void Paint();
  void RePaint_Print();
  void DrawGrid();
  void DrawGraphHeader();
  void DrawGraphHeaderPrint();

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  void DrawHeader(bool print);
  void SizeBackBuffer();
  // The canvases the grid and the header rows are drawn on.
  QList<platform::TCanvas*> Canvases();
  platform::TCanvas m_surfaceCanvas;
  platform::TCanvas m_bufferCanvas;
  bool m_paintIdle = true;
  bool m_bufferOnly = false;  // Paint draws the buffer and shares it
};
