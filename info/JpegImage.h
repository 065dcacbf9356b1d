// Decodes a JPEG picture with the IJG library. Damaged or cut-off data gives an empty
// image: a bad picture file must never take the station down.
#pragma once

#include <QByteArray>
#include <QImage>

namespace info {

// Largest picture accepted, in pixels per side; anything larger counts as damaged.
inline constexpr int kMaxJpegSide = 8192;

QImage DecodeJpeg(const QByteArray& data);

}  // namespace info
