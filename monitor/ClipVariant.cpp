/*
 * Picks between a clip and its double-size neighbour: DoubleSizeClipPath builds the neighbour's
 * name, and LoadClipFrames opens both through AviClip::Open, taking the neighbour's frames at
 * ratio 2 when it matches.
 */
#include "monitor/ClipVariant.h"

#include <algorithm>

#include "monitor/AviClip.h"

namespace picture {

namespace {

std::vector<QImage> FramesOf(const AviClip& clip, qreal ratio) {
    std::vector<QImage> frames;
    for (int n = 1; n <= clip.frameCount(); ++n) {
        QImage frame = clip.frame(n);
        // The ratio makes a double-size frame draw at the clip's own logical size.
        frame.setDevicePixelRatio(ratio);
        frames.push_back(frame);
    }
    return frames;
}

}  // namespace

QString DoubleSizeClipPath(const QString& clipPath) {
    // Either separator counts, and a dot in a folder name is ignored: "C:\Skid.d\Skid6" has no
    // extension and becomes "C:\Skid.d\Skid6@2x".
    const qsizetype folderEnd = std::max(clipPath.lastIndexOf('/'), clipPath.lastIndexOf('\\'));
    const qsizetype dot = clipPath.lastIndexOf('.');
    if (dot > folderEnd + 1) return clipPath.left(dot) + "@2x" + clipPath.mid(dot);
    return clipPath + "@2x";
}

std::optional<std::vector<QImage>> LoadClipFrames(const QString& clipPath, qreal ratio) {
    const std::optional<AviClip> clip = AviClip::Open(clipPath);
    if (!clip) return std::nullopt;
    // At a ratio of 1 or less the double-size clip is not opened at all.
    if (ratio > 1) {
        const std::optional<AviClip> doubled = AviClip::Open(DoubleSizeClipPath(clipPath));
        if (doubled && doubled->frameCount() == clip->frameCount() &&
            doubled->frameSize() == clip->frameSize() * 2)
            return FramesOf(*doubled, 2);
    }
    return FramesOf(*clip, 1);
}

}  // namespace picture
