/*
 * Turns TColor values, red in the low byte, into Qt colours and back; both conversions to Qt go
 * through ColorToRGB, which replaces system colours by fixed table values.
 */
#include "platform/Color.h"

namespace platform {

namespace {
// RGB values (0xRRGGBB) of the system colours by index.
constexpr uint32_t kSystemRgb[31] = {
    0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
    0x000000, 0x000000, 0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x3399FF, 0xFFFFFF, 0xF0F0F0,
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
    0xFFFFE1, 0x000000, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x3399FF, 0xF0F0F0};

// Swaps red and blue: 0x99B4D1 becomes 0xD1B499.
constexpr TColor FromRgb(uint32_t rgb) {
  return static_cast<TColor>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
}
} // namespace

bool IsSystemColor(TColor c) {
  const uint32_t u = static_cast<uint32_t>(c);
  return (u & 0xFF000000u) == 0xFF000000u || (u & 0xFF000000u) == 0x80000000u;
}

TColor ColorToRGB(TColor c) {
  if (c == clNone || c == clDefault)
    return clWhite;
  if (IsSystemColor(c)) {
    const uint32_t idx = static_cast<uint32_t>(c) & 0xFF;
    // 0x8000000D has index 13, 0x3399FF in the table, and gives 0xFF9933; an index past 30 gives
    // black.
    return idx < 31 ? FromRgb(kSystemRgb[idx]) : clBlack;
  }
  return c & 0x00FFFFFF;
}

QColor TColorToQColor(TColor c) {
  const TColor v = ColorToRGB(c);
  return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

// Alpha is dropped, and a system colour comes back as plain RGB.
TColor QColorToTColor(const QColor& c) {
  return static_cast<TColor>((c.blue() << 16) | (c.green() << 8) | c.red());
}

uint32_t TColorToQRgb(TColor c) { return TColorToQColor(c).rgb(); }

} // namespace platform
