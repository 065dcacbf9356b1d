// The animation clip of the process picture: a RIFF AVI file whose video frames are stills
// of valves, pumps and control switches. The whole clip is read and decoded once; every
// length and offset in the file is checked against the bytes that are really there, so a
// damaged clip is refused instead of read beyond its end.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <optional>
#include <vector>

namespace picture {

class AviClip {
  public:
    // Reads and decodes a clip; nothing when the file is missing, truncated or malformed.
    static std::optional<AviClip> Open(const QString& path);
    static std::optional<AviClip> Parse(const QByteArray& bytes);

    int frameCount() const { return static_cast<int>(frames_.size()); }
    QSize frameSize() const { return size_; }
    // Frame `number`, counted from 1, as a 32-bit image; a null image beyond the last frame.
    QImage frame(int number) const;

  private:
    AviClip() = default;
    QSize size_;
    std::vector<QImage> frames_;
};

}  // namespace picture
