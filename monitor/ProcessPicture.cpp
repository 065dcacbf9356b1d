#include "monitor/ProcessPicture.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QPalette>
#include <QPixmap>
#include <QProgressBar>
#include <algorithm>
#include <vector>

#include "config/Accessible.h"
#include "config/Fonts.h"
#include "config/Palette.h"
#include "monitor/ClipVariant.h"
#include "monitor/PictureDecode.h"
#include "monitor/PictureWidgets.h"
#include "resources/picture/ProcessDrawing.h"

using namespace picture;

namespace {

QFont Font(bool bold = false, int pixels = 11) {
    return config::PixelFont("MS Sans Serif", pixels, bold);
}

constexpr int kRightMargin = 4;

// The drawing's lines (pipes, walls, instruments) against its pale background, in panel
// coordinates: no text is set over them.
class DrawingLines {
  public:
    DrawingLines() : art_(QImage(":/picture/Skid.bmp").convertToFormat(QImage::Format_RGB32)) {}
    // The first column from `from` towards `to` (either way) where a line crosses the rows
    // `rows`; `to` when none does.
    int firstLine(int from, int to, const QRect& rows) const {
        const int step = to >= from ? 1 : -1;
        for (int x = from; x != to; x += step)
            for (int y = rows.top(); y <= rows.bottom(); ++y)
                if (ink(x, y)) return x;
        return to;
    }

  private:
    bool ink(int x, int y) const {
        const QPoint p(x - kImageArea.x, y - kImageArea.y);
        return art_.rect().contains(p) && qGray(art_.pixel(p)) < 200;
    }
    QImage art_;
};

// The skid drawing's lines, decoded once for every caption and value label that asks.
const DrawingLines& Lines() {
    static const DrawingLines lines;
    return lines;
}

// The rows a label's text covers, from the top of the label.
QRect TextRows(const QFont& font, const QString& text, int top) {
    const QFontMetrics fm(font);
    return fm.tightBoundingRect(text).translated(0, top + fm.ascent());
}

// A caption from `left` that ends before `right` (by default the panel's right edge, less
// a margin): one that would reach it ("H2O2 temp. storage tank rise to fast", or with the
// wider stand-in face "LP water supply system") is set narrower.
QLabel* Caption(QWidget* parent, const QString& text, int left, int top, bool bold, int pixels = 11,
                int right = kPanelWidth - kRightMargin) {
    const DrawingLines& lines = Lines();
    auto* label = new QLabel(text, parent);
    label->setFont(Font(bold, pixels));
    label->move(left, top);
    label->adjustSize();
    // Nor over a line of the drawing to its right ("Reaction tank:" before the supply pipe).
    const int line = lines.firstLine(left, right, TextRows(label->font(), text, top));
    const int room = std::min(right, line - 2) - left;
    if (label->width() > room) {
        label->setFont(config::FittingFont(label->font(), text, room));
        label->adjustSize();
    }
    return label;
}

// Where an indicator's caption must end: before the next indicator to its right on its
// line, else at the panel's margin.
int IndicatorCaptionEnd(int indicator) {
    const IndicatorSpec& self = kIndicators[size_t(indicator)];
    int end = kPanelWidth - kRightMargin;
    for (const IndicatorSpec& other : kIndicators)
        if (other.left > self.left && std::abs(other.top - self.top) < kIndicatorHeight)
            end = std::min(end, other.left - 3);
    return end;
}

// Liquid colours of the level bars, as on the drawing's pipes.
const char* BarColour(Bar b) {
    switch (b) {
        case kBarW:
            return "#4A8FE0";
        case kBarH:
        case kBarH2:
            return "#38B8A8";
        default:
            return "#E8A038";
    }
}

QColor ButtonFace() {
    return QPalette().color(QPalette::Button);
}

// The status texts are set 16 pixels high; the longest of them would run into the alarm
// indicators beside the label, so a text that does not fit is narrowed to the label's
// width instead.
QFont StatusFont(const QString& text, int width) {
    return config::FittingFont(Font(true, 16), text, width);
}

}  // namespace

// The drawing is a resource of this library; a static library needs it registered.
static void InitPictureResource() {
    Q_INIT_RESOURCE(picture);
}

ProcessPicture::ProcessPicture(QWidget* parent) : QWidget(parent) {
    InitPictureResource();
    setObjectName("Panel1");
    setFixedSize(kPanelWidth, kPanelHeight);
    config::FillBackground(this, QColor(QRgb(kPanelColor)));
    setFont(Font());

    buildDrawing();
    buildBars();
    buildPanels();
    buildAnimations();
    buildLabels();
    alarmNotice_ = new a11y::Notice(this);
    alarmNotice_->setObjectName("AlarmNotice");
    showDesignLook();
}

void ProcessPicture::buildDrawing() {
    auto* image = new QLabel(this);
    image->setObjectName("Image2");
    image->setGeometry(kImageArea.x, kImageArea.y, kImageArea.w, kImageArea.h);
    image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Drawn larger (a desktop scale factor or a chosen size), the drawing is rendered anew
    // at that size rather than the bitmap enlarged.
    const qreal scale = qApp->devicePixelRatio();
    image->setPixmap(scale > 1 ? QPixmap::fromImage(art::DrawSkid(scale))
                               : QPixmap(":/picture/Skid.bmp"));
}

void ProcessPicture::buildLabels() {
    std::vector<QRect> captions;
    for (const CaptionSpec& c : kCaptions)
        captions.push_back(Caption(this, c.text, c.left, c.top, c.bold, c.pixelSize)->geometry());

    for (int i = 0; i < kValueLabelCount; ++i) {
        const ValueLabelSpec& entry = kValueLabels[i];
        const skid::Point& point = *entry.point;
        auto* label = new PictureValueLabel(entry.name, point.unit, entry.left + kValueRightEdge,
                                            entry.top, this);
        label->setAccessibleName(ValueLabelName(i));
        QLabel* unit =
            Caption(this, QString::fromUtf8(point.unit), entry.unitLeft, entry.top, true);
        unit->setObjectName(QString(entry.name) + "Unit");
        if (entry.hover != kNoHover) {
            label->setToolTip(QString::fromUtf8(point.name));
            if (entry.hover == kHoverOnValueAndUnit)
                unit->setToolTip(QString::fromUtf8(point.name));
        }
        values_[i] = label;
        captions.push_back(unit->geometry());
    }
    // A value grows to the left up to the caption before it on its line, not over it.
    for (int i = 0; i < kValueLabelCount; ++i) {
        const int right = kValueLabels[i].left + kValueRightEdge;
        int limit = 0;
        for (const QRect& c : captions)
            if (std::abs(c.top() - kValueLabels[i].top) <= 3 && c.left() < right - 1 &&
                c.right() < right)
                limit = std::max(limit, c.right() + 3);
        // Nor over a line of the drawing to its left (a tank's wall).
        const DrawingLines& lines = Lines();
        const QRect rows = TextRows(values_[i]->font(), "-0123456789", kValueLabels[i].top);
        limit = std::max(limit, lines.firstLine(right - 1, limit, rows) + 2);
        values_[i]->setLeftLimit(limit);
    }

    for (int i = 1; i < kIndicatorCount; ++i) {
        const IndicatorSpec& entry = kIndicators[i];
        Caption(this, entry.point->name, entry.left + kIndicatorCaptionGap, entry.top, false, 11,
                IndicatorCaptionEnd(i));
    }

    status_ = new PictureText("Label2Status", nullptr, this);
    status_->setAccessibleName("Status skid");
    status_->setFont(Font(true, 16));
    QPalette pal = status_->palette();
    pal.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0xFF));
    status_->setPalette(pal);
    status_->setGeometry(kStatusLabel.x, kStatusLabel.y, kStatusLabel.w, kStatusLabel.h);
}

void ProcessPicture::buildBars() {
    for (int b = 0; b < kBarCount; ++b) {
        auto* bar = new QProgressBar(this);
        bar->setObjectName(kBars[b].name);
        bar->setAccessibleName(BarName(Bar(b)));
        const Rect& r = kBars[b].rect;
        bar->setGeometry(r.x, r.y, r.w, r.h);
        bar->setOrientation(Qt::Vertical);
        bar->setRange(0, 100);
        bar->setTextVisible(false);
        bar->setStyleSheet(QString("QProgressBar { border: none; background: #FFFFFF; }"
                                   "QProgressBar::chunk { background: %1; }")
                               .arg(BarColour(Bar(b))));
        bars_[b] = bar;
    }
}

void ProcessPicture::buildAnimations() {
    for (int a = 0; a < kAnimCount; ++a) {
        auto* anim = new PictureAnimation(kAnims[a].name, Anim(a), this);
        const Rect& r = kAnims[a].rect;
        anim->setGeometry(r.x, r.y, r.w, r.h);
        anims_[a] = anim;
    }
}

void ProcessPicture::buildPanels() {
    for (int e = 0; e < kEquipmentCount; ++e) {
        auto* panel = new PicturePanel(kEquipment[e].name, this);
        const Rect& r = kEquipment[e].rect;
        panel->setGeometry(r.x, r.y, r.w, r.h);
        panel->describe(EquipmentName(Equipment(e)),
                        [e](const QColor& c) { return EquipmentState(Equipment(e), c); });
        equipment_[e] = panel;
    }
    equipment_[kCooler]->setCaption("Cooler", Qt::black);
    for (int s = 0; s < kLevelSwitchCount; ++s) {
        auto* panel = new PicturePanel(kLevelSwitches[s].name, this);
        const Rect& r = kLevelSwitches[s].rect;
        panel->setGeometry(r.x, r.y, r.w, r.h);
        panel->describe(LevelSwitchName(LevelSwitch(s)), LevelSwitchState);
        levelSwitches_[s] = panel;
    }
    for (int i = 0; i < kIndicatorCount; ++i) {
        auto* panel = new PicturePanel(kIndicators[i].name, this);
        panel->setGeometry(kIndicators[i].left, kIndicators[i].top, kIndicatorWidth,
                           kIndicatorHeight);
        panel->describe(IndicatorName(i), [i](const QColor& c) { return IndicatorState(i, c); });
        indicators_[i] = panel;
    }
    PicturePanel* alarm = indicators_[0];
    alarm->setGeometry(kAlarmLight.x, kAlarmLight.y, kAlarmLight.w, kAlarmLight.h);
    alarm->setCaption(kIndicators[0].point->name, QColor(0xFF, 0xFF, 0x00));
    alarm->setCursor(Qt::PointingHandCursor);
    alarm->makePushButton("Hold to reset the alarms");
    connect(alarm, &PicturePanel::pressed, this, &ProcessPicture::alarmPressed);
    connect(alarm, &PicturePanel::released, this, &ProcessPicture::alarmReleased);
}

void ProcessPicture::showDesignLook() {
    for (PictureValueLabel* label : values_) label->setValueText(kNoValueText);
    for (QProgressBar* bar : bars_) bar->setValue(kBarDesignPosition);
    for (PicturePanel* panel : equipment_) panel->setColor(kGray);
    for (PicturePanel* panel : levelSwitches_) panel->setColor(ButtonFace());
    for (PicturePanel* panel : indicators_) panel->setColor(kSilver);
    status_->setShownText(kStatusDesignText);
}

QWidget* ProcessPicture::alarmLight() const {
    return indicators_[0];
}

QLabel* ProcessPicture::valueLabel(int index) const {
    return values_[size_t(index)];
}

bool ProcessPicture::loadClip(const QString& path) {
    // Drawn larger, like the drawing, the stills come from the clip drawn at that size.
    const std::optional<std::vector<QImage>> frames =
        LoadClipFrames(path, qApp->devicePixelRatio());
    FrameSheet sheet;
    if (frames) sheet = MakeFrameSheet(*frames);
    for (PictureAnimation* anim : anims_) {
        anim->setSheet(sheet);
        anim->showFrame(1);
    }
    return frames.has_value();
}

void ProcessPicture::setAnimations(Anim first, Anim last, int frame) {
    for (int a = first; a <= last; ++a) anims_[a]->showFrame(frame);
}

void ProcessPicture::updateValues(const int32_t* r100) {
    const ValueLook look = DecodeValues(r100, QLocale());
    for (int i = 0; i < kValueLabelCount; ++i) values_[i]->setValueText(look.texts[i]);
    bars_[kBarH]->setValue(look.barH);
    bars_[kBarF]->setValue(look.barF);
}

void ProcessPicture::updateEquipment(const char* f670) {
    const EquipmentLook look = DecodeEquipment(f670);
    equipment_[kHeater]->setColor(look.heater);
    equipment_[kAgitator]->setColor(look.agitator);
    equipment_[kCooler]->setColor(look.cooler);
    for (int a = kPompW; a <= kKlep2; ++a) anims_[a]->showFrame(look.frames[a]);
}

void ProcessPicture::updateControlSwitches(const char* f610) {
    const std::array<int, 4> frames = DecodeControlSwitches(f610);
    for (int i = 0; i < 4; ++i) anims_[kProces + i]->showFrame(frames[i]);
}

void ProcessPicture::updateLevelSwitches(const char* f620, bool simActive) {
    const LevelSwitchLook look = DecodeLevelSwitches(f620, simActive);
    for (int s = 0; s < kLevelSwitchCount; ++s)
        if (s != kRtankHHL) levelSwitches_[s]->setColor(look.panels[s]);
    if (look.bars) {
        bars_[kBarW]->setValue((*look.bars)[0]);
        bars_[kBarH2]->setValue((*look.bars)[1]);
        bars_[kBarF2]->setValue((*look.bars)[2]);
    }
}

void ProcessPicture::updateSimulatedLevels(const int32_t* r620) {
    const std::array<int, 3> bars = DecodeSimulatedLevels(r620);
    bars_[kBarW]->setValue(bars[0]);
    bars_[kBarH2]->setValue(bars[1]);
    bars_[kBarF2]->setValue(bars[2]);
}

void ProcessPicture::updateHighHigh(const char* f630) {
    levelSwitches_[kRtankHHL]->setColor(DecodeHighHigh(f630));
}

void ProcessPicture::updateStatus(const char* f100) {
    const StatusLook look = DecodeStatus(f100);
    if (look.text) {
        status_->setFont(StatusFont(*look.text, kStatusLabel.w));
        status_->setShownText(*look.text);
    }
    std::array<ElementState, kIndicatorCount> before, after;
    for (int i = 0; i < kIndicatorCount; ++i) {
        before[size_t(i)] = indicators_[i]->state();
        indicators_[i]->setColor(look.indicators[i]);
        after[size_t(i)] = indicators_[i]->state();
    }
    const QString raised = RaisedAlarmsText(before, after);
    if (!raised.isEmpty()) alarmNotice_->announce(raised);
}

// Each block's elements in their off-line look: what a block shows while it was not read.
void ProcessPicture::showValuesOffline() {
    for (PictureValueLabel* label : values_) label->setValueText(kNoValueText);
    bars_[kBarH]->setValue(0);
    bars_[kBarF]->setValue(0);
}

void ProcessPicture::showEquipmentOffline() {
    for (PicturePanel* panel : equipment_) panel->setColor(kGray);
    setAnimations(kRinse, kKlep2, kValveOffline);
    setAnimations(kPompW, kPompF2, kPumpOffline);
}

void ProcessPicture::showControlSwitchesOffline() {
    setAnimations(kProces, kDPa, kSwitchOffline);
}

void ProcessPicture::showLevelSwitchesOffline(bool simActive) {
    for (int s = 0; s < kLevelSwitchCount; ++s)
        if (s != kRtankHHL) levelSwitches_[s]->setColor(kGray);
    if (!simActive) showSimulatedLevelsOffline();
}

void ProcessPicture::showSimulatedLevelsOffline() {
    bars_[kBarW]->setValue(0);
    bars_[kBarH2]->setValue(0);
    bars_[kBarF2]->setValue(0);
}

void ProcessPicture::showHighHighOffline() {
    levelSwitches_[kRtankHHL]->setColor(kGray);
}

void ProcessPicture::showStatusOffline() {
    status_->setShownText(QString());
    for (PicturePanel* panel : indicators_) panel->setColor(kSilver);
}

void ProcessPicture::showOfflineLook() {
    showValuesOffline();
    showEquipmentOffline();
    showControlSwitchesOffline();
    showLevelSwitchesOffline(false);
    showHighHighOffline();
    showStatusOffline();
}

void ProcessPicture::showPlcStopped() {
    status_->setFont(StatusFont(kPlcStoppedText, kStatusLabel.w));
    status_->setShownText(kPlcStoppedText);
}

void ProcessPicture::clearPlcStopped() {
    status_->setShownText(QString());
}
