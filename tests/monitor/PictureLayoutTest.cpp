// The picture as the operator sees it: every live element lies on its part of the drawing,
// and no text runs over a line of the drawing, another text or an element.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QProgressBar>

#include "config/Fonts.h"
#include "monitor/PictureWidgets.h"
#include "monitor/ProcessPicture.h"
#include "resources/picture/PictureLayout.h"
#include "resources/picture/ProcessDrawing.h"

namespace {

using picture::kImageArea;
using picture::Rect;

QImage Drawing() {
    return QImage(":/picture/Skid.bmp").convertToFormat(QImage::Format_RGB32);
}

// Lines of the drawing (pipes, walls, instruments) against its pale background.
bool Ink(const QImage& art, int panelX, int panelY) {
    const QPoint p(panelX - kImageArea.x, panelY - kImageArea.y);
    return art.rect().contains(p) && qGray(art.pixel(p)) < 200;
}

// The pixels a label's text covers, in panel coordinates.
QRect TextInk(const QLabel* label) {
    const QFontMetrics fm(label->font());
    const QRect box = label->contentsRect().translated(label->pos());
    const int left = (label->alignment() & Qt::AlignRight)
                         ? box.right() + 1 - fm.horizontalAdvance(label->text())
                         : box.left();
    const int baseline = (label->alignment() & Qt::AlignTop)
                             ? box.top() + fm.ascent()
                             : box.top() + (box.height() - fm.height()) / 2 + fm.ascent();
    return fm.tightBoundingRect(label->text()).translated(left, baseline);
}

// The picture with the widest texts each element can plausibly show.
void DriveWide(ProcessPicture& pic) {
    // The dosing counters run to -70000 and 100000 mL, wider than the room after "Flow:".
    int32_t r100[22] = {1000, -105, 999,  105,    1000,   1000, -1500, -1500, 9999,
                        1000, 1000, 1000, -70000, 100000, 1000, 1000,  1000,  1000};
    pic.updateValues(r100);
    pic.updateStatus("0010000000000000000000");  // "Dosing pumps runs manual", the longest
}

void ExpectTextsClear() {
    ProcessPicture pic;
    DriveWide(pic);
    const QImage art = Drawing();
    ASSERT_FALSE(art.isNull());

    std::vector<std::pair<QString, QRect>> texts;
    std::vector<std::pair<QString, QRect>> solid;  // panels and bars hide what lies under them
    for (QWidget* w : pic.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w->objectName() == "Image2") continue;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (!label->text().isEmpty()) texts.emplace_back(label->text(), TextInk(label));
        } else if (!qobject_cast<picture::PictureAnimation*>(w)) {
            solid.emplace_back(w->objectName(), w->geometry());
        }
    }
    ASSERT_GT(texts.size(), 60u);
    for (size_t i = 0; i < texts.size(); ++i) {
        const auto& [text, r] = texts[i];
        SCOPED_TRACE(text.toStdString());
        EXPECT_TRUE(QRect(0, 0, picture::kPanelWidth, picture::kPanelHeight).contains(r));
        EXPECT_LT(r.right(), picture::kPanelWidth - 3) << "touches the window's edge";
        int ink = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) ink += Ink(art, x, y);
        EXPECT_EQ(ink, 0) << "text over the drawing's lines";
        for (size_t j = i + 1; j < texts.size(); ++j)
            EXPECT_FALSE(r.intersects(texts[j].second))
                << "runs into " << texts[j].first.toStdString();
        for (const auto& [name, box] : solid)
            EXPECT_FALSE(r.intersects(box)) << "runs into " << name.toStdString();
    }
}

TEST(PictureLayout, TextsStayClearOfLinesAndOfEachOther) {
    ExpectTextsClear();
}

// Only DejaVu Sans, wider than the faces the picture was laid out for, where these are not
// installed: the texts still stay clear.
TEST(PictureLayout, TextsStayClearWithTheFallbackFace) {
    const QStringList families = {"MS Sans Serif", "Tahoma", "Verdana", "Arial", "Segoe UI"};
    for (const QString& family : families) {
        QFont::removeSubstitutions(family);
        QFont::insertSubstitution(family, "DejaVu Sans");
    }
    QFontDatabase::removeAllApplicationFonts();  // forgets the faces matched before
    ASSERT_EQ(QFontInfo(config::PixelFont("MS Sans Serif", 11)).family(), "DejaVu Sans");
    ExpectTextsClear();
    for (const QString& family : families) QFont::removeSubstitutions(family);
    config::InstallFontSubstitutes();
    QFontDatabase::removeAllApplicationFonts();
}

// Each element on its part: bars inside tank walls, pumps and valves on their pipes, level
// switches against a tank wall, heater and agitator on the reaction tank's lid, the cooler
// on the tank's outlet.
TEST(PictureLayout, ElementsSitOnTheirPartsOfTheDrawing) {
    const QImage art = Drawing();
    ASSERT_FALSE(art.isNull());
    for (const auto& bar : picture::kBars) {
        SCOPED_TRACE(bar.name);
        const Rect& r = bar.rect;
        for (int y : {r.y + 2, r.centerY(), r.bottom() - 2}) {
            EXPECT_TRUE(Ink(art, r.x - 2, y)) << "left wall at " << y;
            EXPECT_TRUE(Ink(art, r.right() + 1, y)) << "right wall at " << y;
        }
        EXPECT_TRUE(Ink(art, r.centerX(), r.bottom() + 1)) << "bottom";
    }
    for (int a = picture::kPompW; a <= picture::kKlep2; ++a) {
        SCOPED_TRACE(picture::kAnims[a].name);
        const Rect& r = picture::kAnims[a].rect;
        const int y = a >= picture::kRinse ? picture::ValvePipeY(picture::Anim(a))
                                           : picture::PumpPipeY(picture::Anim(a));
        EXPECT_TRUE(Ink(art, r.x - 2, y)) << "pipe in";
        EXPECT_TRUE(Ink(art, r.right() + 1, y)) << "pipe out";
        EXPECT_TRUE(Ink(art, r.centerX(), y)) << "pipe through";
    }
    for (const auto& s : picture::kLevelSwitches) {
        SCOPED_TRACE(s.name);
        EXPECT_TRUE(Ink(art, s.rect.right(), s.rect.centerY()));
        EXPECT_TRUE(Ink(art, s.rect.right() + 2, s.rect.centerY()));
    }
    const Rect& heater = picture::kEquipment[picture::kHeater].rect;
    const Rect& agitator = picture::kEquipment[picture::kAgitator].rect;
    const Rect& cooler = picture::kEquipment[picture::kCooler].rect;
    for (int dx : {2, heater.w / 2, heater.w - 3})
        EXPECT_TRUE(Ink(art, heater.x + dx, heater.bottom() + 2)) << "heater on the lid";
    EXPECT_TRUE(Ink(art, agitator.centerX(), agitator.bottom() + 1)) << "agitator stand";
    EXPECT_TRUE(Ink(art, agitator.centerX(), 209)) << "agitator on the lid";
    EXPECT_TRUE(Ink(art, cooler.centerX(), cooler.y - 2)) << "outlet into the cooler";
    EXPECT_TRUE(Ink(art, cooler.centerX(), cooler.bottom() + 1)) << "outlet out of the cooler";
}

// Drawn larger, the drawing is rendered anew at that size: the same picture, with more
// pixels, not the bitmap enlarged.
TEST(PictureLayout, DrawingRenderedAtTwiceTheSizeIsTheSameDrawing) {
    const QImage plain = art::DrawSkid();
    const QImage big = art::DrawSkid(2);
    EXPECT_EQ(big.size(), QSize(2 * picture::kBitmapWidth, 2 * picture::kBitmapHeight));
    EXPECT_EQ(big.devicePixelRatio(), 2.0);
    const QImage back = big.scaled(plain.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    int differing = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x) {
            const QColor a = plain.pixelColor(x, y), b = back.pixelColor(x, y);
            if (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                    std::abs(a.blue() - b.blue()) >
                120)
                ++differing;
        }
    // Edges of thin lines differ after the round trip; the picture itself does not.
    EXPECT_LT(differing, plain.width() * plain.height() / 50);
}

}  // namespace
