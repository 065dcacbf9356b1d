// Build step: draws the application icon as SVG and as PNG in the given sizes.
//   toravel_icon_gen <out-dir> <size>...   writes <out-dir>/toravel.svg and toravel-<size>.png
#include <QFile>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

#include "resources/icon/IconDrawing.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <out-dir> <size>...\n", argv[0]);
        return 2;
    }
    QGuiApplication app(argc, argv);
    const QString dir = QString::fromLocal8Bit(argv[1]);
    QFile svg(dir + "/toravel.svg");
    const QByteArray text = art::IconSvg();
    if (!svg.open(QIODevice::WriteOnly | QIODevice::Truncate) || svg.write(text) != text.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(svg.fileName()));
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        const QString png = QString("%1/toravel-%2.png").arg(dir).arg(size);
        if (size < 8 || !art::RenderIcon(size).save(png, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(png));
            return 1;
        }
    }
    return 0;
}
