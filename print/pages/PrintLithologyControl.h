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

  // Growth stops here; the back buffer costs width x 4 bytes per row.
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
  // The pattern of a file, loaded once; null when it cannot be read (logged
  // once per file).
  const QImage& Pattern(const QString& file);
  QHash<QString, QImage> m_patterns;
};
