#pragma once
// The lithology column of a printed page: each depth interval a band, each
// rock share of the interval its part of the band's width in the rock's
// tiled pattern, shares side by side from the left with a thin black line
// between them. Drawn at printer resolution into BackBuffer only; it is
// never shown on the screen.
#include "platform/Color.h"

#include <QHash>
#include <QImage>
#include <QString>
#include <QWidget>
#include <vector>

class TPrintGraphicLithologyControl : public QWidget {
  Q_OBJECT
public:
  struct Interval_Entry {
    int id = 0;
    int TopPixel = 0;
    int BottomPixel = 0;
    int StartDepth = 0;  // below the top depth
    int EndDepth = 0;
    int FilledPercent = 0;
  };
  struct Lithology_Struct {
    int id = 0;  // of its interval
    int code = 0;
    int percent = 0;
    QString path;
  };

  // A back buffer of the whole column stops here (width x 4 bytes a row);
  // a page window has no such limit, the column's own rows none at all.
  static constexpr int kMaxHeight = 65536;

  explicit TPrintGraphicLithologyControl(QWidget* owner = nullptr);
  ~TPrintGraphicLithologyControl() override;

  // The folder the print patterns are looked up in, and the bitmap of a
  // piece: the plain file name of path inside that folder when it exists
  // there, else Unknown.bmp of the folder.
  static QString PatternFolder();
  static QString PatternFileFor(const QString& path);

  void InitilaizeControl(float pixelFactor, float scale, int width, int height, int topDepth);
  void SetupControlsColors_Fonts(int backColour);
  int AddInterval(int id, int startDepth, int endDepth);
  void AddLithology(int intervalId, int code, int percent, const QString& path);
  void DrawLithology(int intervalId, int topPixel, int bottomPixel, int filledPercent,
                     int percent, const QString& path, int code);
  void RePaint_Print();
  void ClearLithologyForChangeScale();
  void ClearAllLithology() {}

  // Depth (absolute) to row on the column.
  int PixelOf(int depth) const;

  // From now on BackBuffer holds only the column's rows [firstRow,
  // firstRow + rows) (a printed page's slice); the next RePaint_Print with
  // RedrawPending draws them. Rows() stays the whole column's height.
  void SetWindow(int firstRow, int rows);
  int Rows() const { return m_rows; }

  bool Initialised = false;
  float Scale = 0;
  float PixelFactor = 0;
  TColor BackColour = 0;
  int TopDepth = 0;
  bool RedrawPending = false;
  std::vector<Interval_Entry> Intervals;
  std::vector<Lithology_Struct> Pieces;
  QImage BackBuffer;
  // The own canvas before initialisation (what a paint shows then).
  QImage Surface;

private:
  void SizeBuffer(int width, int height);
  int m_rows = 0;         // the whole column's rows
  int m_windowTop = 0;    // column row of BackBuffer's row 0
  int m_windowRows = -1;  // BackBuffer's rows in a window; -1: the whole column
  // The pattern of a file, loaded once; null when it cannot be read (logged
  // once per file).
  const QImage& Pattern(const QString& file);
  QHash<QString, QImage> m_patterns;
};
