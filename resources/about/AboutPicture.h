// The About window's picture as stored in the program: JPEG data, drawn and encoded
// during the build.
#pragma once

#include <QByteArray>

namespace about {

// The JPEG bytes of the picture (empty if the resource is missing); with `scale` 2 those
// of the same picture drawn at twice the size.
QByteArray AboutPictureJpeg(int scale = 1);

}  // namespace about
