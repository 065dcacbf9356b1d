// Build step: draws the About picture and stores it as a JPEG file, and once more at twice
// the size.
//   toravel_about_artwork <output.jpg> <output@2x.jpg>
#include <QGuiApplication>
#include <cstdio>

#include "resources/about/AboutPictureDrawing.h"
#include "resources/about/JpegEncode.h"

namespace {
constexpr int kQuality = 90;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <output.jpg> <output@2x.jpg>\n", argv[0]);
        return 2;
    }
    // Text needs the font database; no display is needed to draw into an image.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    for (int scale : {1, 2}) {
        const char* path = argv[scale];
        if (!about::WriteJpeg(about::DrawAboutPicture(scale), QString::fromLocal8Bit(path),
                              kQuality)) {
            std::fprintf(stderr, "cannot write %s\n", path);
            return 1;
        }
    }
    return 0;
}
