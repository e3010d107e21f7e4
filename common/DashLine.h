#pragma once
// Styled lines thicker than one pixel, drawn as a row of pen dots switched
// by a small on/off pattern; the pattern phase can run on across segments.
#include "platform/Canvas.h"

#include <cmath>

// The on/off pattern of a pen style (0 solid, 1 dash, 2 dot, 3 dash-dot,
// 4 dash-dot-dot; any other solid).
struct DashPattern {
  const unsigned char* bits;
  int length;
};
DashPattern GetDashPattern(int style);

// Walks the dots of a line: calls dot(x, y) for every painted pixel and
// returns the phase after the line. The end point is never painted.
template <class DotFn>
float WalkDashLine(int style, float phase, float x1, float y1, float x2, float y2, int penWidth,
                   DotFn&& dot) {
  if (penWidth < 1)
    penWidth = 1;
  const float dx = std::fabs(x2 - x1), dy = std::fabs(y2 - y1);
  const bool yMajor = dy > dx;
  float sMaj = yMajor ? y1 : x1, sMin = yMajor ? x1 : y1;
  float eMaj = yMajor ? y2 : x2, eMin = yMajor ? x2 : y2;
  if (sMaj > eMaj) {
    std::swap(sMaj, eMaj);
    std::swap(sMin, eMin);
  }
  const float majorLength = eMaj - sMaj;
  const float minorLength = std::fabs(eMin - sMin);
  float error = majorLength * 0.5f;
  int minor = static_cast<int>(sMin);
  const int minorStep = sMin >= eMin ? -1 : 1;
  const DashPattern pat = GetDashPattern(style);
  const float advance = 1.0f / static_cast<float>(penWidth);
  const int endMajor = static_cast<int>(eMaj);
  for (int p = static_cast<int>(sMaj); p < endMajor; ++p) {
    int idx = static_cast<int>(phase);
    if (idx < 0 || idx >= pat.length)
      idx = 0;
    if (pat.bits[idx]) {
      if (yMajor)
        dot(minor, p);
      else
        dot(p, minor);
    }
    phase += advance;
    if (phase >= static_cast<float>(pat.length))
      phase = 0;
    error -= minorLength;
    if (error < 0) {
      minor += minorStep;
      error += majorLength;
    }
  }
  return phase;
}

// Draws in the canvas's pen colour and width (a width of 0 or less draws as
// 1) and sets the pen style to solid; the caller's phase is advanced.
void DrawDashLine(platform::TCanvas& canvas, int style, float* phase, float x1, float y1, float x2,
                  float y2);
// The same from a given phase, leaving the caller's phase alone.
void DrawDashLineFromPhase(platform::TCanvas& canvas, int style, float x1, float y1, float x2,
                           float y2, float phase);
