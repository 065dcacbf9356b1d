// The About window's picture as stored in the program: JPEG data, drawn and encoded
// during the build.
#pragma once

#include <QByteArray>

namespace about {

// The JPEG bytes of the picture (empty if the resource is missing).
QByteArray AboutPictureJpeg();

}  // namespace about
