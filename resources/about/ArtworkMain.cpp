// Build step: draws the About picture and stores it as a JPEG file.
//   toravel_about_artwork <output.jpg>
#include <QGuiApplication>
#include <cstdio>

#include "resources/about/AboutPictureDrawing.h"
#include "resources/about/JpegEncode.h"

namespace {
constexpr int kQuality = 90;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.jpg>\n", argv[0]);
        return 2;
    }
    // Text needs the font database; no display is needed to draw into an image.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (!about::WriteJpeg(about::DrawAboutPicture(), QString::fromLocal8Bit(argv[1]), kQuality)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
