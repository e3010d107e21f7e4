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

// The segments of one curve drawn one after another: plain ones go to the
// canvas in runs, drawn in one loop each; dashed ones (a wide patterned
// pen) one by one, their pattern running on in phase.
class TSegmentRun {
public:
  TSegmentRun(platform::TCanvas& canvas, bool dashed, int style, float* phase)
      : m_canvas(canvas), m_dashed(dashed), m_style(style), m_phase(phase) {}
  void MoveTo(int x, int y) {
    m_x = x;
    m_y = y;
  }
  void LineTo(int x, int y) {
    if (m_dashed) {
      DrawDashLine(m_canvas, m_style, m_phase, float(m_x), float(m_y), float(x), float(y));
    } else {
      if (m_inRun == 0)
        m_run[m_inRun++] = QPoint(m_x, m_y);
      m_run[m_inRun++] = QPoint(x, y);
      if (m_inRun == kRun)
        Flush();
    }
    m_x = x;
    m_y = y;
  }
  // Draws the run so far; the next one goes on from its last point.
  void Flush() {
    if (m_inRun > 1)
      m_canvas.LineRun(m_run, m_inRun);
    if (m_inRun > 0) {
      m_run[0] = m_run[m_inRun - 1];
      m_inRun = 1;
    }
  }

private:
  static constexpr size_t kRun = 1024;
  platform::TCanvas& m_canvas;
  bool m_dashed;
  int m_style;
  float* m_phase;
  QPoint m_run[kRun];
  size_t m_inRun = 0;
  int m_x = 0, m_y = 0;
};
