#include "info/Info.h"

#include <QGuiApplication>
#include <QLabel>
#include <algorithm>

#include "config/Accessible.h"
#include "config/Fonts.h"
#include "info/JpegImage.h"
#include "resources/about/AboutPicture.h"

namespace {

constexpr int kClientWidth = 426;
constexpr int kClientHeight = 549;
// The picture box is a little larger than the window; the picture keeps its own size
// and shows from its top-left corner.
constexpr int kImageWidth = 433;
constexpr int kImageHeight = 553;
constexpr int kVersionLeft = 16;
constexpr int kVersionTop = 432;
constexpr int kVersionWidth = 350;
constexpr int kVersionHeight = 33;
constexpr int kVersionPixels = 27;  // Tahoma 20 pt

}  // namespace

namespace info {

QImage AboutPicture(qreal ratio) {
    const QImage normal = DecodeJpeg(about::AboutPictureJpeg());
    if (ratio > 1) {
        QImage large = DecodeJpeg(about::AboutPictureJpeg(2));
        if (!normal.isNull() && large.size() == normal.size() * 2) {
            large.setDevicePixelRatio(2);
            return large;
        }
    }
    return normal;
}

}  // namespace info

TInfoForm::TInfoForm(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    a11y::InstallFactory();
    setObjectName("InfoForm");
    setWindowTitle("Info");
    setFixedSize(kClientWidth, kClientHeight);

    Image1 = new QLabel(this);
    Image1->setGeometry(0, 0, kImageWidth, kImageHeight);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setScaledContents(false);
    const QImage picture = info::AboutPicture(qApp->devicePixelRatio());
    if (!picture.isNull()) Image1->setPixmap(QPixmap::fromImage(picture));

    Label1 = new QLabel("Simulatie versie 1.0   14-2-09", this);
    Label1->setFont(config::PixelFont("Tahoma", kVersionPixels));
    Label1->setForegroundRole(QPalette::WindowText);
    // The window's one stop for the keyboard: a screen reader reads the version as the
    // window opens.
    Label1->setFocusPolicy(Qt::TabFocus);
    // Wide enough for the whole line where the stand-in font runs wider than Tahoma.
    Label1->setGeometry(kVersionLeft, kVersionTop,
                        std::max(kVersionWidth, Label1->sizeHint().width()), kVersionHeight);
}
