// Build step: draws the process picture's bitmap, its animation clip and the same clip at
// twice the size (for a picture shown at 200 %).
//   toravel_picture_gen <drawing.bmp> <clip.avi> <clip@2x.avi>
#include <QFile>
#include <QGuiApplication>
#include <cstdio>

#include "resources/picture/AviWriter.h"
#include "resources/picture/BmpWriter.h"
#include "resources/picture/ClipFrames.h"
#include "resources/picture/ProcessDrawing.h"

namespace {
bool Write(const char* path, const QByteArray& bytes) {
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", path);
        return false;
    }
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <drawing.bmp> <clip.avi> <clip@2x.avi>\n", argv[0]);
        return 2;
    }
    QGuiApplication app(argc, argv);
    if (!Write(argv[1], art::EncodeBmp24(art::DrawSkid()))) return 1;
    if (!Write(argv[2], art::EncodeAvi(art::DrawClipFrames(), art::AviEncoding::Raw8))) return 1;
    if (!Write(argv[3], art::EncodeAvi(art::DrawClipFrames(2), art::AviEncoding::Raw8))) return 1;
    return 0;
}
