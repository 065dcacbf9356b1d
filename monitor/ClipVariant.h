// Which clip the picture's animations take their stills from. Shown larger than drawn (a
// device pixel ratio above 1), the picture takes the clip drawn at twice the size that
// lies beside the clip ("Skid6@2x.avi" beside "Skid6.avi"), so valves, pumps and switches
// stay sharp. That clip serves only when it opens and holds as many frames as the clip,
// each exactly twice its size; otherwise the clip's own frames are shown enlarged.
#pragma once

#include <QImage>
#include <QString>
#include <optional>
#include <vector>

namespace picture {

// "C:\Skid\Skid6.avi" -> "C:\Skid\Skid6@2x.avi".
QString DoubleSizeClipPath(const QString& clipPath);

// The stills for a picture shown at `ratio` device pixels per pixel: those of the
// double-size clip, marked as drawn at ratio 2, or those of the clip itself. Nothing when
// the clip itself cannot be opened.
std::optional<std::vector<QImage>> LoadClipFrames(const QString& clipPath, qreal ratio);

}  // namespace picture
