#pragma once
// Pixel checks on back buffers and widget grabs.
#include "platform/Color.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <cstdint>

namespace pixels {

// Number of pixels of exactly rgb (alpha ignored) within rect (whole image
// when rect is null).
int Count(const QImage& image, uint32_t rgb, QRect rect = QRect());
// Bounding box of the pixels of rgb; null when there are none.
QRect BoundingBox(const QImage& image, uint32_t rgb);
uint32_t At(const QImage& image, int x, int y);
// Whether two pictures of one size and format show the same colour at every
// pixel, as QImage's == says, but fast for indexed pictures too (the ==
// looks up both colours of every pixel there): rows of equal bytes under
// one colour table are equal, and only the rows that differ are compared
// colour by colour.
bool SamePicture(const QImage& a, const QImage& b);
// Saves image as a PNG test artefact for people to look at.
void SaveArtefact(const QImage& image, const QString& name);
// The colour as the pixels of a grab hold it (no alpha).
inline uint32_t Rgb(TColor c) { return platform::TColorToQRgb(c) & 0xFFFFFFu; }

} // namespace pixels
