#pragma once
// The lithology column of a depth window: depth intervals, each filled left
// to right with its rock shares painted in the rocks' pattern bitmaps.
#include "controls/TrackCommon.h"
#include "platform/Canvas.h"
#include "platform/Color.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;

class TLithologyControl : public trackcommon::TTrackControl {
  Q_OBJECT
public:
  struct Lithology_Struct;
  struct Interval_Struct {
    int id = 0;
    int TopPixel = 0;
    int BottomPixel = 0;
    int StartDepth = 0;
    int EndDepth = 0;
    int UsedPercent = 0;
    QList<Lithology_Struct*> Pieces;
  };
  struct Lithology_Struct {
    int IntervalID = 0;
    int LithologyNo = 0;
    int Percentage = 0;
    QString PicturePath;
    QString LithologyName;
  };

  explicit TLithologyControl(QWidget* owner = nullptr);
  ~TLithologyControl() override;

  float Scale = 0;
  int TopDepth = 0;
  bool ScaleChanged = false;
  bool Initialized = false;
  TColor BackColor = 0;
  TColor HoverBackColor = 0;
  platform::TFont* HoverFont = nullptr;  // borrowed from the owner
  QList<Interval_Struct*> Intervals;
  QList<Lithology_Struct*> Lithologies;
  int LastIntervalID = -1;
  int LastLithologyNo = -1;
  QPointer<QLabel> HoverLabel;
  QString HoverText;
  QImage BackBuffer;

  // Height the column never grows beyond, whatever its intervals say.
  static constexpr int kMaxHeight = 65536;
  // The folder the patterns are taken from.
  static QString PatternFolder();
  // The bitmap a share is painted with: the plain file name of picturePath
  // inside the pattern folder when it exists there, else Unknown.bmp.
  static QString PatternFileFor(const QString& picturePath);

  void InitilaizeControl(float scale, int width, int height, int topDepth);
  void SetupControlsColors_Fonts(int backColor, int hoverBackColor, platform::TFont* hoverFont);
  int AddInterval(int fromDepth, int toDepth);
  void AddLithology(int intervalId, int percentage, const QString& picturePath,
                    const QString& lithologyName);
  void DrawLithology(int intervalId, int topPixel, int bottomPixel, int usedPercent,
                     int percentage, const QString& picturePath, const QString& lithologyName,
                     int lithologyNo);
  void ClearAllLithology();
  void ClearLithologyForChangeScale();
  void Paint();
  void ShowValues(int x, int y, int scrollPos);
  void HideValues();
  void LithologyMouseHover(QObject*, Qt::KeyboardModifiers, int, int) {}
  void LithologyMouseLeave(QObject*) {}

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  int PixelOf(int relativeDepth) const;
  void FillBuffer(TColor c);
  void DeleteRecords();
  bool m_paintIdle = true;
  TColor m_lastFill = 0;
};
