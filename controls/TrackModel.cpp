#include "controls/TrackModel.h"

#include "controls/TrackDrawing.h"

#include <cmath>
#include <limits>

using trackdraw::TruncPixel;

namespace trackmodel {

int GetIntFromFloat(float v, int& scale) {
  if (!(v > 0))
    return 0;
  v = trackcommon::ScaleToWhole(v, scale);
  if (!(v < 2147483520.0f))
    return std::numeric_limits<int>::max();
  return static_cast<int>(v);
}

float GetLogarithmicOf(float value, float min, float max) {
  return TLogFraction(min, max)(value);
}

void TLogScale::Set(bool logarithmic, float min, float max) {
  Logarithmic = logarithmic;
  LogMinInt = GetIntFromFloat(min, LogMinScale);
  LogMaxInt = GetIntFromFloat(max, LogMaxScale);
}

// ---------------------------------------------------------------- time track

TTimeTrackModel::TColumnMap TTimeTrackModel::ColumnMapOf(const trackcommon::CurveSettings& c) const {
  const double w = Width;
  const double k = (c.max == c.min) ? c.min : w / (double(c.max) - c.min);
  // A linear track takes no logarithms, whatever its log scale holds.
  const TLogFraction logOf =
      Log.Logarithmic ? TLogFraction(Log.Min(), Log.Max()) : TLogFraction(0, 0);
  return {Log.Logarithmic, c.IsReversed, logOf, w, k, c.min, Xz(), UnzoomedWidth()};
}

int64_t TTimeTrackModel::TimeOfRow(int row) const {
  const float zoom = Zoom > 0 ? Zoom : 1.0f;
  return int64_t(TruncPixel((int64_t(row) + RowOrigin) / zoom)) * Ts() + TopTime();
}

void TTimeTrackModel::DropHidden() {
  const int64_t top = TopTime();
  for (auto& c : CurveList) {
    auto& P = c->Points;
    // Points are in arrival order, which for line curves is time order;
    // histograms and text curves may hold older times later on, so count
    // only the leading run that is wholly before the start.
    size_t n = 0;
    while (n < P.size() && P[n].Time < top)
      ++n;
    if (n > 0 && c->CurveType == 0)
      --n;  // the last earlier point carries the line into the picture
    if (n == 0)
      continue;
    P.erase(P.begin(), P.begin() + static_cast<std::ptrdiff_t>(n));
    if (c->WrapPoints.size() >= n)
      c->WrapPoints.erase(c->WrapPoints.begin(),
                          c->WrapPoints.begin() + static_cast<std::ptrdiff_t>(n));
    if (c->Texts.size() >= n)
      c->Texts.erase(c->Texts.begin(), c->Texts.begin() + static_cast<std::ptrdiff_t>(n));
    // A move-on past a long history keeps a small part of what the lists
    // had room for: the room goes back (the touched pages of a large list
    // stay resident otherwise). A move-on of the picture's oldest quarter
    // keeps most of it, and its room stays for the rows still to come.
    auto giveBack = [](auto& list) {
      if (list.capacity() > 4 * list.size() + 1024)
        list.shrink_to_fit();
    };
    giveBack(P);
    giveBack(c->WrapPoints);
    giveBack(c->Texts);
  }
  std::erase_if(CommentList, [&](const message_struct& m) { return m.Time < top; });
}

size_t TTimeTrackModel::HeldBytes() const {
  size_t bytes = CommentList.capacity() * sizeof(message_struct);
  for (const auto& c : CurveList) {
    bytes += sizeof(CurveObj) + c->Points.capacity() * sizeof(point_struct) +
             c->WrapPoints.capacity() * sizeof(wrap_struct) +
             c->Texts.capacity() * sizeof(QString);
    for (const QString& t : c->Texts)
      bytes += static_cast<size_t>(t.capacity()) * sizeof(QChar);
  }
  return bytes;
}

namespace {
// Empties v; room for far more than a print window's slice holds (after a
// slice that held a whole curve) goes back, and all of it where asked.
template <class V>
void Empty(V& v, bool giveBackRoom) {
  if (giveBackRoom || v.capacity() > (size_t(1) << 16))
    V().swap(v);
  else
    v.clear();
}
} // namespace

void TTimeTrackModel::ClearSamples(bool giveBackRoom) {
  for (auto& c : CurveList) {
    Empty(c->Points, giveBackRoom);
    Empty(c->WrapPoints, giveBackRoom);
    Empty(c->Texts, giveBackRoom);
    c->DashPhase = 0;
  }
  CommentList.clear();
  LastPosition = 0;
}

// ---------------------------------------------------------------- depth track

void TDepthTrackModel::ClearSamples(bool giveBackRoom) {
  for (auto& c : CurveList) {
    Empty(c->Points, giveBackRoom);
    Empty(c->WrapPoints, giveBackRoom);
    c->DashPhase = 0;
  }
  CommentList.clear();
  MaxPosition = 0;
}

bool TDepthTrackModel::ScaleUsable() const { return DepthScale > 0 && std::isfinite(DepthScale); }

float TDepthTrackModel::EffectiveXZoom() const {
  return XZoom > 0 && std::isfinite(XZoom) ? XZoom : 1.0f;
}

int TDepthTrackModel::DrawnX(int x) const { return TruncPixel(x * EffectiveXZoom() + 0.5); }

int TDepthTrackModel::RowOf(float position) const {
  // No rows without a usable scale: the samples are kept for a later one.
  if (!ScaleUsable())
    return 0;
  return TruncPixel(position * Zoom / DepthScale + 0.5) - RowOrigin;
}

int TDepthTrackModel::ColumnOf(const trackcommon::CurveSettings& c, float value) const {
  const int W = Width;
  const float xz = EffectiveXZoom();
  int x;
  if (Log.Logarithmic) {
    x = TruncPixel(GetLogarithmicOf(value, Log.Min(), Log.Max()) * W / xz + 0.5);
  } else {
    const float k = c.max != c.min ? W / (c.max - c.min) : c.min;
    x = TruncPixel((value - c.min) * k / xz + 0.5);
  }
  if (c.IsReversed)
    x = W - x;
  return x;
}

} // namespace trackmodel
