#pragma once
// The data of a log track without its widget: the curves with their points,
// the comments, the row and column arithmetic and the log scale. The track
// widgets draw from it; the screen window, the print job writer and the
// tests read it, and can build one without any widget.
#include "controls/TrackCommon.h"
#include "controls/TrackDrawing.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace trackmodel {

// Integer part of v after multiplying it by ten until it reaches 1 (at most
// nine times), scale the multiplier; 0 with scale untouched where v is not
// above zero; saturates at the largest int.
int GetIntFromFloat(float v, int& scale);

// Fraction of the way from min to max on a log scale; 0 where the scale or
// the value has no logarithm.
float GetLogarithmicOf(float value, float min, float max);

// The same with the scale's logarithms taken once, for many values.
struct TLogFraction {
  bool Usable = false;
  float LogMin = 0, Span = 1;
  TLogFraction(float min, float max) {
    if (!(min > 0) || !(max > 0))
      return;
    LogMin = std::log10(min);
    Span = std::log10(max) - LogMin;
    Usable = Span != 0 && std::isfinite(Span);
  }
  float operator()(float value) const {
    return Usable && value > 0 ? (std::log10(value) - LogMin) / Span : 0;
  }
};

// The track-wide value range of a logarithmic track, each end kept as an
// integer with its power-of-ten multiplier.
struct TLogScale {
  bool Logarithmic = false;
  int LogMinInt = 0, LogMinScale = 0, LogMaxInt = 0, LogMaxScale = 0;

  void Set(bool logarithmic, float min, float max);
  float Min() const { return static_cast<float>(LogMinInt) / (LogMinScale == 0 ? 1 : LogMinScale); }
  float Max() const { return static_cast<float>(LogMaxInt) / (LogMaxScale == 0 ? 1 : LogMaxScale); }
};

// What both tracks' arithmetic needs of the picture: its width in pixels,
// the vertical zoom and the log scale.
struct TTrackGeometry {
  int Width = 0;
  float Zoom = 1.0f;
  TLogScale Log;
  // The row of the whole track that the picture's row 0 shows: a printed
  // page holds a slice of a track far taller than any picture.
  int RowOrigin = 0;
};

// One point of a wrap-around trace; the sample's value, position and time
// are those of the curve point with the same index.
struct wrap_struct {
  int X = 0;  // column before horizontal zoom, left of the track
  int Y = 0;  // row
};

// ---------------------------------------------------------------- time track

class TTimeTrackModel : public TTrackGeometry {
public:
  // 32 bytes: histogram curves use BarSpan, text curves LabelPosition; the
  // label texts of text curves are kept beside the points (Texts).
  struct point_struct {
    int X = 0;  // column before horizontal zoom
    int Y = 0;  // row; a histogram bar of this point ends here too
    float Value = 0;
    int Position = 0;  // seconds from StartTime
    int64_t Time = 0;  // wall-clock epoch seconds
    union {
      int BarSpan = 0;    // histogram: position span merged into the bar
      int LabelPosition;  // text curve: position of the last drawn label
    };
  };

  struct message_struct {
    int Position = 0;
    QString Text;
    int X = 0;
    int Y = 0;
    int64_t Time = 0;
  };

  struct CurveObj : trackcommon::CurveSettings {
    std::vector<point_struct> Points;
    std::vector<wrap_struct> WrapPoints;  // line curves, one per point
    std::vector<QString> Texts;           // text curves, one per point
  };

  std::vector<std::unique_ptr<CurveObj>> CurveList;
  std::vector<message_struct> CommentList;
  int LastPosition = 0;
  int TimeScale = 0;
  using Scale = int;  // seconds a row
  void SetScale(Scale seconds) { TimeScale = seconds; }
  int XZoom = 1;
  int64_t StartTime = 0;
  int64_t EndTime = 0;
  // Seconds after StartTime that the picture no longer shows: a track at
  // its height limit drops its oldest rows, and row 0 then lies this much
  // after StartTime. Positions keep counting from StartTime.
  int64_t HiddenSeconds = 0;

  CurveObj* FindCurve(int id) const { return trackcommon::FindCurve(CurveList, id); }
  // Divisors as drawn: a time scale below 1 second per pixel counts as 1, a
  // horizontal zoom outside 1 to 1000 as its nearest end.
  int Ts() const { return TimeScale < 1 ? 1 : TimeScale; }
  int Xz() const { return std::clamp(XZoom, 1, 1000); }
  int UnzoomedWidth() const {
    const int xz = Xz();
    return xz == 1 ? Width : Width / xz;
  }
  // Row of a position and unzoomed column of a line value.
  int RowOf(int64_t position) const { return RowMap()(position); }
  int ColumnOf(const trackcommon::CurveSettings& curve, float value) const {
    return ColumnMapOf(curve)(value);
  }
  // The same arithmetic with what one sample shares with the next worked
  // out once: a run of samples is mapped at a few instructions a sample.
  struct TRowMap {
    int64_t Hidden;
    double Zoom, Ts;
    int Origin;
    int operator()(int64_t position) const {
      return trackdraw::TruncPixel(static_cast<double>(position - Hidden) * Zoom / Ts + 0.5) -
             Origin;
    }
  };
  TRowMap RowMap() const { return {HiddenSeconds, Zoom, double(Ts()), RowOrigin}; }
  struct TColumnMap {
    bool Logarithmic, Reversed;
    TLogFraction LogOf;
    double W, K, Min;
    int Xz, UnzoomedWidth;
    int operator()(float value) const {
      int x;
      if (Logarithmic) {
        x = trackdraw::TruncPixel(LogOf(value) * W / Xz);
      } else {
        // Dividing by a zoom of 1 changes nothing: the division is left out.
        const double scaled = (double(value) - Min) * K;
        x = trackdraw::TruncPixel((Xz == 1 ? scaled : scaled / Xz) + 0.5);
      }
      // Mirrored within the unzoomed width so that x * XZoom stays on the track.
      return Reversed ? UnzoomedWidth - x : x;
    }
  };
  TColumnMap ColumnMapOf(const trackcommon::CurveSettings& curve) const;
  // The time at a row.
  int64_t TimeOfRow(int row) const;
  // Time of row 0.
  int64_t TopTime() const { return StartTime + HiddenSeconds; }
  // Drops every point and comment older than row 0, keeping each line
  // curve's last earlier point so that its line still enters the picture.
  void DropHidden();
  // Bytes the curves and comments hold.
  size_t HeldBytes() const;
  // No samples and no comments; the curves stay. giveBackRoom: the room
  // the samples held goes back too, whatever its size.
  void ClearSamples(bool giveBackRoom = false);
};

// ---------------------------------------------------------------- depth track

class TDepthTrackModel : public TTrackGeometry {
public:
  struct point_struct {
    int X = 0;  // column before horizontal zoom
    int Y = 0;  // row
    float Value = 0;
    float Position = 0;  // depth units below TopDepth
    int BarSpan = 0;
  };

  struct message_struct {
    int Position = 0;
    QString Text;
    int X = 0;
    int Y = 0;
  };

  struct CurveObj : trackcommon::CurveSettings {
    std::vector<point_struct> Points;
    std::vector<wrap_struct> WrapPoints;
  };

  std::vector<std::unique_ptr<CurveObj>> CurveList;
  std::vector<message_struct> CommentList;
  float MaxPosition = 0;
  float DepthScale = 0;
  using Scale = float;  // depth a row
  void SetScale(Scale depth) { DepthScale = depth; }
  float XZoom = 1.0f;
  float TopDepth = 0;

  CurveObj* FindCurve(int id) const { return trackcommon::FindCurve(CurveList, id); }
  bool ScaleUsable() const;
  float EffectiveXZoom() const;
  // Column at which an unzoomed column is drawn.
  int DrawnX(int x) const;
  // Row of a depth offset (0 while DepthScale is unusable) and unzoomed
  // column of a value.
  int RowOf(float position) const;
  int ColumnOf(const trackcommon::CurveSettings& curve, float value) const;
  // No samples and no comments; the curves stay. giveBackRoom: the room
  // the samples held goes back too, whatever its size.
  void ClearSamples(bool giveBackRoom = false);
};

} // namespace trackmodel
