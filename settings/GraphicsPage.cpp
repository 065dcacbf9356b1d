// The Graphics page: the maximum values of five chart axes, kept in the user's registry,
// beside five fixed minimum values.
#include <QLabel>

#include "config/Fonts.h"
#include "settings/ChartScales.h"
#include "settings/Instellingen.h"
#include "settings/PageStyle.h"
#include "settings/SpinBox.h"

namespace {

// Page pixel layout: row i sits at kFirstRowTop + i * kRowPitch, so the fifth row (i = 4) is at 86
// + 128 = 214.
constexpr int kBlockTop = 48;
constexpr int kFirstRowTop = 86;
constexpr int kRowPitch = 32;
// AddRow tells the two blocks apart only by comparing blockX with kLeftBlockX, so the left block
// is the maxima and any other x is named a minimum.
constexpr int kLeftBlockX = 24;
constexpr int kRightBlockX = 336;

// One row: right-aligned label, spin box, unit label.
SpinBox* AddRow(QWidget* page, const settings::ChartScale& scale, int blockX, int row,
                int32_t minimum, int32_t maximum) {
    const int y = kFirstRowTop + row * kRowPitch;
    QLabel* label = settings::Caption(page, scale.label, blockX, y + 3, 100);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The range comes from the caller, so the same row can be a live maximum editor or a 0..0
    // placeholder; step and width come from the table row.
    auto* box = new SpinBox(minimum, maximum, scale.step, scale.maxChars, page);
    box->setToolTip(scale.hint);
    // Gives, for example, "Temperature: axis maximum" in the left block and "Temperature: axis
    // minimum" in the right one.
    box->setAccessibleName(
        QString("%1 axis %2").arg(scale.label, blockX == kLeftBlockX ? "maximum" : "minimum"));
    // Label 100 wide at blockX, box from blockX + 106 to blockX + 178, unit label at blockX + 184.
    box->setGeometry(blockX + 106, y, 72, 21);
    settings::Caption(page, scale.unit, blockX + 184, y + 3, 70);
    return box;
}

}  // namespace

void TInstelForm::buildGraphicsPage() {
    QWidget* page = TabSheet7;
    settings::PageHeading(page, "Settings graphics", 4);
    const QFont blockFont = config::PixelFont("MS Sans Serif", 16, true);
    QLabel* maxHeading =
        settings::Caption(page, "Axes maximum values:", kLeftBlockX, kBlockTop, 280);
    QLabel* minHeading =
        settings::Caption(page, "Axes minnimum values:", kRightBlockX, kBlockTop, 280);
    for (QLabel* heading : {maxHeading, minHeading}) {
        heading->setFont(blockFont);
        heading->setFixedHeight(22);
    }

    const auto& scales = settings::ChartScales();
    // These tables let one loop fill the named members; their order must match ChartScales,
    // because scaleBoxes and the registry load and store use that same order.
    SpinBox** maxBoxes[settings::kScaleCount] = {&EditScaleMaxTemp, &EditScaleMaxSew,
                                                 &EditScaleMaxRed, &EditScaleMaxPrs, &SpinEditFlow};
    SpinBox** minBoxes[settings::kScaleCount] = {&SpinEdit1, &SpinEdit2, &SpinEdit3, &SpinEdit4,
                                                 &SpinEdit5};
    const char* maxNames[] = {"EditScaleMaxTemp", "EditScaleMaxSew", "EditScaleMaxRed",
                              "EditScaleMaxPrs", "SpinEditFlow"};
    for (int i = 0; i < settings::kScaleCount; ++i) {
        const settings::ChartScale& scale = scales[static_cast<size_t>(i)];
        *maxBoxes[i] = AddRow(page, scale, kLeftBlockX, i, scale.minimum, scale.maximum);
        (*maxBoxes[i])->setObjectName(maxNames[i]);
        // The minimum boxes have no range, always show 0 and are never stored.
        *minBoxes[i] = AddRow(page, scale, kRightBlockX, i, 0, 0);
        (*minBoxes[i])->setObjectName(QString("SpinEdit%1").arg(i + 1));
        (*minBoxes[i])->setEnabled(false);
    }
}
