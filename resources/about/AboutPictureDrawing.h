// The About picture: the product name over a schematic of the dosing skid (storage and
// buffer tanks, pumps, water tank, reaction tank and the sewage line), with a quiet band
// low in the picture where the window writes its version line.
#pragma once

#include <QImage>

namespace about {

inline constexpr int kPictureWidth = 433;
inline constexpr int kPictureHeight = 553;

// kPictureWidth x kPictureHeight pixels times `scale`: scale 2 draws the same picture
// with twice as many pixels each way, for an About window shown at 200 %.
QImage DrawAboutPicture(int scale = 1);

}  // namespace about
