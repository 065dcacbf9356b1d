#include "resources/about/AboutPicture.h"

#include <QFile>

namespace about {

QByteArray AboutPictureJpeg() {
    QFile file(":/about/about.jpg");
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

}  // namespace about
