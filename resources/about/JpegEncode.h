// Writes a picture as a baseline JPEG file with the IJG compressor.
#pragma once

#include <QImage>
#include <QString>

namespace about {

// True when the whole file was written.
bool WriteJpeg(const QImage& image, const QString& path, int quality);

}  // namespace about
