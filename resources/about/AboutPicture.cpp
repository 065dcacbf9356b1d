/*
 * Reads the About picture's JPEG bytes from the program's resources, the double-size one for scale
 * 2.
 */
#include "resources/about/AboutPicture.h"

#include <QFile>

namespace about {

QByteArray AboutPictureJpeg(int scale) {
    QFile file(scale == 2 ? ":/about/about@2x.jpg" : ":/about/about.jpg");
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

}  // namespace about
