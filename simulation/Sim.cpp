#include "simulation/Sim.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>

#include "config/Accessible.h"
#include "config/Fonts.h"
#include "config/Palette.h"
#include "plc/Connect.h"
#include "plc/PlcSession.h"
#include "plc/TickPlan.h"
#include "simulation/ClickPanel.h"
#include "simulation/SelectionSlider.h"
#include "simulation/SimText.h"
#include "simulation/TemperatureChart.h"

namespace {

// Window layout in pixels: a top band with the two cards' panels left and right of the
// level and storage pressure sliders, a bottom band with the water pressure and
// temperature sliders beside the chart.
constexpr int kClientWidth = 623;
constexpr int kTopBandHeight = 177;
constexpr int kBottomBandHeight = 218;
constexpr int kPanelWidth = 129;
constexpr int kPanelHeight = 16;
constexpr int kPanelPitch = 18;
constexpr int kPanelGroupGap = 8;
constexpr int kMargin = 8;
constexpr int kHeadingTop = 4;
constexpr int kHeadingHeight = 16;
constexpr int kFirstPanelTop = 24;
constexpr int kSliderWidth = 161;
constexpr int kSliderHeight = 33;
constexpr int kLabelHeight = 14;
constexpr int kSliderAreaLeft = 144;
constexpr int kSliderAreaWidth = 335;
constexpr int kSliderColumn1 = 6;
constexpr int kSliderColumn2 = 168;
constexpr int kSliderRowTop = 22;
constexpr int kSliderRowPitch = 52;
constexpr int kStripWidth = 176;
constexpr int kStripRowTop = 4;
constexpr int kStripRowPitch = 53;
constexpr int kStripSliderLeft = 7;
constexpr int kCard3Left = kClientWidth - kMargin - kPanelWidth;

// Sliders: start positions, tick spacing and the marked working band; their ranges are
// those of their registers' points.
constexpr int kLevelTick = 10;
constexpr int kLevelStart = 50;
constexpr int kLevelBandLow = 10;
constexpr int kLevelBandHigh = 90;
constexpr int kTempTick = 100;
constexpr int kTempBandStart = 200;
constexpr int kTempBandEnd = 100;
constexpr int kWaterPressureTick = 10;
constexpr int kWaterPressureStart = 24;
constexpr int kWaterPressureBandStart = 90;
constexpr int kWaterPressureBandEnd = 10;
constexpr int kStoragePressureTick = 100;
constexpr int kStoragePressureStart = 500;
constexpr int kStoragePressureBandLow = 100;
constexpr int kStoragePressureBandHigh = 900;
constexpr int kReactionTempStart = 280;
constexpr int kH2O2TempStart = 240;
constexpr int kFATempStart = 345;
constexpr int kLineStep = 1;
constexpr int kPageStep = 2;

namespace points = skid::points;

const QColor kBackground(0xEC, 0xF5, 0xFF);

// Each card's panels stand in two groups, the second four a little apart.
constexpr int kPanelsPerGroup = 4;
int PanelTop(int index) {
    return kFirstPanelTop + index * kPanelPitch + (index >= kPanelsPerGroup ? kPanelGroupGap : 0);
}

QLabel* AddText(QWidget* parent, const QString& text, int x, int y, int width) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(x, y, width, kHeadingHeight);
    return label;
}

QFrame* AddArea(QWidget* parent, int x, int y, int width, int height) {
    auto* area = new QFrame(parent);
    area->setFrameStyle(QFrame::Panel | QFrame::Raised);
    area->setGeometry(x, y, width, height);
    return area;
}

}  // namespace

TSimForm::TSimForm(plc::PlcSession& session, QWidget* parent)
    : QWidget(parent, Qt::Window), session_(session) {
    a11y::InstallFactory();
    setObjectName("SimForm");
    setWindowTitle("Simulatie SKID");
    setFont(config::PixelFont("Tahoma", 11));
    config::FillBackground(this, kBackground);
    resize(kClientWidth, kTopBandHeight + kBottomBandHeight);

    auto* top = new QWidget(this);
    top->setGeometry(0, 0, kClientWidth, kTopBandHeight);
    buildTopBand(top);
    auto* bottom = new QWidget(this);
    bottom->setGeometry(0, kTopBandHeight, kClientWidth, kBottomBandHeight);
    buildBottomBand(bottom);

    // addSlider put each slider in its block's write at its register's place.
    SetTrackBars();
    // Connected only now, so that the start positions write nothing.
    for (SelectionSlider* s : levelSliders_)
        connect(s, &QSlider::valueChanged, this, &TSimForm::TrackBarWTChange);
    for (SelectionSlider* s : analogSliders_)
        connect(s, &QSlider::valueChanged, this, &TSimForm::TrackBarBH2O2Change);

    // The window reads with every tick of the session for the life of the station, shown
    // or not.
    session_.setSimulationWindow(true);
    connect(&session_, &plc::PlcSession::tickReady, this, &TSimForm::Timer1Timer);
    connect(&session_, &plc::PlcSession::statusChanged, this, &TSimForm::refreshEnabled);
    refreshEnabled();
}

TSimForm::~TSimForm() {
    session_.setSimulationWindow(false);
}

void TSimForm::buildTopBand(QWidget* band) {
    AddText(band, "Kaart 1 (80-87)", kMargin, kHeadingTop, kPanelWidth);
    // Card 1: F610..F617 in flag order.
    constexpr auto card1 = skid::PointsIn<skid::blocks::Card1>();
    for (int i = 0; i < sim::kCard1FlagCount; ++i)
        Card1Panels[i] = addPanel(band, kMargin, PanelTop(i), *card1[i]);

    QFrame* area = AddArea(band, kSliderAreaLeft, 0, kSliderAreaWidth, kTopBandHeight);
    AddText(area, "Simulatie Kaart 2 (96-103 en 119) ", kMargin, kHeadingTop,
            kSliderAreaWidth - 2 * kMargin);
    auto row = [](int i) { return kSliderRowTop + i * kSliderRowPitch; };
    constexpr SliderLook level{kLevelStart, kLevelTick, kLevelBandLow, kLevelBandHigh};
    constexpr SliderLook storage{kStoragePressureStart, kStoragePressureTick,
                                 kStoragePressureBandLow, kStoragePressureBandHigh};
    TrackBarWT = addSlider(area, LabelWT, kSliderColumn1, row(0), kSliderWidth,
                           points::SimWaterTankLevel, level);
    TrackBarSH2O2 = addSlider(area, LabelSH2O2, kSliderColumn1, row(1), kSliderWidth,
                              points::SimH2o2Pressure, storage);
    TrackBarSFA = addSlider(area, LabelSFA, kSliderColumn1, row(2), kSliderWidth,
                            points::SimFaPressure, storage);
    TrackBarR = addSlider(area, LabelR, kSliderColumn2, row(0), kSliderWidth,
                          points::SimReactionLevel, level);
    TrackBarBH2O2 = addSlider(area, LabelBH2O2, kSliderColumn2, row(1), kSliderWidth,
                              points::SimH2o2BufferLevel, level);
    TrackBarBFA = addSlider(area, LabelBFA, kSliderColumn2, row(2), kSliderWidth,
                            points::SimFaBufferLevel, level);

    AddText(band, "Kaart 3 (112-118)", kCard3Left, kHeadingTop, kPanelWidth);
    // Card 3: F630..F636 in flag order.
    constexpr auto card3 = skid::PointsIn<skid::blocks::SimCard3>();
    for (int i = 0; i < sim::kCard3PanelCount; ++i)
        Card3Panels[i] = addPanel(band, kCard3Left, PanelTop(i), *card3[i]);
}

void TSimForm::buildBottomBand(QWidget* band) {
    QFrame* strip = AddArea(band, 0, 0, kStripWidth, kBottomBandHeight);
    auto row = [](int i) { return kStripRowTop + i * kStripRowPitch; };
    constexpr SliderLook water{kWaterPressureStart, kWaterPressureTick, kWaterPressureBandStart,
                               kWaterPressureBandEnd};
    TrackBarWPS = addSlider(strip, LabelWPS, kStripSliderLeft, row(0), kSliderWidth,
                            points::SimWaterPressure, water);
    TrackBarTempRT = addSlider(strip, LabelTempRT, kStripSliderLeft, row(1), kSliderWidth,
                               points::SimReactionTemp,
                               {kReactionTempStart, kTempTick, kTempBandStart, kTempBandEnd});
    TrackBarTempH2O2 =
        addSlider(strip, LabelTempH2O2, kStripSliderLeft, row(2), kSliderWidth, points::SimH2o2Temp,
                  {kH2O2TempStart, kTempTick, kTempBandStart, kTempBandEnd});
    TrackBarTempFA =
        addSlider(strip, LabelTempFA, kStripSliderLeft, row(3), kSliderWidth, points::SimFaTemp,
                  {kFATempStart, kTempTick, kTempBandStart, kTempBandEnd});

    Chart1 = new TemperatureChart(band);
    // A fixed picture: Tab passes it by.
    Chart1->setFocusPolicy(Qt::NoFocus);
    Chart1->setAccessibleName("Temperature tanks");
    Chart1->setGeometry(kStripWidth, 0, kClientWidth - kStripWidth, kBottomBandHeight);
}

SelectionSlider* TSimForm::addSlider(QWidget* area, QLabel*& label, int x, int y, int width,
                                     const skid::Point& point, const SliderLook& look) {
    label = new QLabel(area);
    // The stand-in for the narrow Windows face runs wider; a slightly condensed face keeps
    // the longest label ("Storage H2O2 tank druk: 10Bar") clear of its neighbour's.
    QFont condensed = label->font();
    condensed.setStretch(90);
    label->setFont(condensed);
    label->setGeometry(x, y, width - 2, kLabelHeight);
    auto* slider = new SelectionSlider(area);
    slider->setGeometry(x, y + kLabelHeight, width, kSliderHeight);
    slider->setRange(point.minimum, point.maximum);
    slider->setValue(look.initial);
    slider->setTickPosition(QSlider::TicksAbove);
    slider->setTickInterval(look.tick);
    slider->setSingleStep(kLineStep);
    slider->setPageStep(kPageStep);
    slider->setSelection(look.selStart, look.selEnd);
    slider->setToolTip(QString("R%1").arg(point.address));
    slider->setProperty("hint", slider->toolTip());
    slider->setAccessibleName(QString::fromUtf8(point.name));
    // A move writes the slider's whole block; the slider's value goes to its register.
    const skid::Block& levels = skid::blocks::SimLevels;
    const skid::Block& values = skid::blocks::SimValues;
    if (levels.holds(point.address))
        levelSliders_[static_cast<size_t>(point.address - levels.first)] = slider;
    else if (values.holds(point.address))
        analogSliders_[static_cast<size_t>(point.address - values.first)] = slider;
    return slider;
}

ClickPanel* TSimForm::addPanel(QWidget* area, int x, int y, const skid::Point& point) {
    const int32_t flag = point.address;
    auto* panel = new ClickPanel(QString::fromUtf8(point.name), sim::PanelHint(point), area);
    panel->setProperty("hint", panel->toolTip());
    panel->setObjectName(QString("P%1").arg(flag));
    panel->setGeometry(x, y, kPanelWidth, kPanelHeight);
    connect(panel, &ClickPanel::clicked, this, [this, flag]() { SetFlag(flag); });
    return panel;
}

ClickPanel* TSimForm::panelFor(int32_t flag) const {
    if (flag >= sim::kCard1FlagStart && flag < sim::kCard1FlagStart + sim::kCard1FlagCount)
        return Card1Panels[flag - sim::kCard1FlagStart];
    if (flag >= sim::kCard3FlagStart && flag < sim::kCard3FlagStart + sim::kCard3PanelCount)
        return Card3Panels[flag - sim::kCard3FlagStart];
    return nullptr;
}

bool TSimForm::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) FormActivate();
    return QWidget::event(e);
}

void TSimForm::FormActivate() {
    SetTrackBars();
}

// A slider's label shows its whole text: with the wider stand-in face a long one
// ("Storage H2O2 tank druk: 0.36Bar") is set narrower or smaller rather than cut.
void ShowFitting(QLabel* label, const QString& text) {
    QFont condensed = label->parentWidget()->font();
    condensed.setStretch(90);
    label->setFont(config::FittingFont(condensed, text, label->contentsRect().width()));
    label->setText(text);
}

void TSimForm::SetTrackBars() {
    ShowFitting(LabelWT, sim::WaterTankLevelText(TrackBarWT->value()));
    ShowFitting(LabelBH2O2, sim::BufferH2O2LevelText(TrackBarBH2O2->value()));
    ShowFitting(LabelBFA, sim::BufferFALevelText(TrackBarBFA->value()));
    ShowFitting(LabelR, sim::ReactorLevelText(TrackBarR->value()));
    ShowFitting(LabelSH2O2, sim::StorageH2O2PressureText(TrackBarSH2O2->value()));
    ShowFitting(LabelSFA, sim::StorageFAPressureText(TrackBarSFA->value()));
    ShowFitting(LabelWPS, sim::WaterSupplyPressureText(TrackBarWPS->value()));
    ShowFitting(LabelTempRT, sim::ReactionTankTempText(TrackBarTempRT->value()));
    ShowFitting(LabelTempH2O2, sim::H2O2TankTempText(TrackBarTempH2O2->value()));
    ShowFitting(LabelTempFA, sim::FATankTempText(TrackBarTempFA->value()));
}

template <size_t N>
void TSimForm::writeBlock(const std::array<SelectionSlider*, N>& sliders,
                          const skid::Block& block) {
    std::vector<int32_t> values(N);
    for (size_t i = 0; i < N; ++i) values[i] = sliders[i]->value();
    // A lost write shows at the next tick, which moves the slider back.
    session_.writeRegisters(block, std::move(values));
}

void TSimForm::TrackBarWTChange() {
    if (applyingPlcValues_) return;
    // Only a block that holds what this PLC holds goes back to it, with the one value the
    // operator moved.
    if (blockLive(kLevels)) writeBlock(levelSliders_, skid::blocks::SimLevels);
    SetTrackBars();
}

void TSimForm::TrackBarBH2O2Change() {
    if (applyingPlcValues_) return;
    if (blockLive(kAnalog)) writeBlock(analogSliders_, skid::blocks::SimValues);
    SetTrackBars();
}

void TSimForm::SetFlag(int32_t address) {
    const BlockIndex block = skid::blocks::Card1.holds(address) ? kCard1 : kCard3;
    if (!blockLive(block)) return;
    // Setting RESET ALARM resets the alarms like the alarm light: the journal shows both.
    const std::string origin = address == skid::blocks::AlarmReset.first
                                   ? "F615 set by the simulation window's RESET ALARM"
                                   : "";
    session_.toggleFlag(address, origin);
}

QString TSimForm::whyNotLive(BlockIndex block) const {
    if (!session_.isOnline()) return "Off-line: nothing is written to the PLC";
    const BlockState& state = blocks_[block];
    if (state.lastRead != session_.connection()) return "Not read from the PLC yet";
    if (state.lastResult != LINK_OK) return ResultText(state.lastResult, "Read failed: ");
    return QString();
}

void TSimForm::refreshEnabled() {
    auto apply = [&](QWidget* w, BlockIndex block, const QString& hint) {
        const QString reason = whyNotLive(block);
        w->setEnabled(reason.isEmpty());
        w->setToolTip(reason.isEmpty() ? hint : hint + " - " + reason);
    };
    for (SelectionSlider* slider : levelSliders_)
        apply(slider, kLevels, slider->property("hint").toString());
    for (SelectionSlider* slider : analogSliders_)
        apply(slider, kAnalog, slider->property("hint").toString());
    for (ClickPanel* panel : Card1Panels) apply(panel, kCard1, panel->property("hint").toString());
    for (ClickPanel* panel : Card3Panels) apply(panel, kCard3, panel->property("hint").toString());
}

void TSimForm::noteRead(BlockIndex block, const plc::BlockRead& read, uint64_t connection) {
    BlockState& state = blocks_[block];
    state.lastResult = read.result;
    state.lastRead = connection;
}

template <size_t N>
bool TSimForm::applyBlock(const std::array<SelectionSlider*, N>& sliders, const int32_t* values) {
    bool moved = false;
    applyingPlcValues_ = true;
    for (size_t i = 0; i < N; ++i) {
        SelectionSlider* slider = sliders[i];
        if (slider->isSliderDown()) continue;  // the operator's hand wins over the PLC
        const int position = sim::ClampToSlider(values[i], slider->maximum());
        if (position == slider->value()) continue;
        slider->setValue(position);
        moved = true;
    }
    applyingPlcValues_ = false;
    return moved;
}

template <size_t N>
void TSimForm::colourPanels(const std::array<ClickPanel*, N>& panels, const char* flags) {
    for (size_t i = 0; i < N; ++i) panels[i]->setColour(sim::PanelColour(flags[i]));
}

void TSimForm::Timer1Timer(const plc::TickPtr& tick) {
    // While the channel is closed ticks read nothing and the window keeps what it shows.
    if (!tick || tick->state != plc::LinkState::Open || tick->simulationBlocks.empty()) {
        refreshEnabled();
        return;
    }
    // The sliders follow what the PLC holds. Nothing is written back: a block goes to the
    // PLC only when the operator moves one of its sliders, so a value the PLC changed
    // between two ticks is never reverted by an echo.
    for (const plc::BlockRead& read : tick->simulationBlocks) {
        if (plc::SameBlock(read.block, skid::blocks::SimLevels)) {
            noteRead(kLevels, read, tick->connection);
            if (read.ok() && applyBlock(levelSliders_, read.values())) SetTrackBars();
        } else if (plc::SameBlock(read.block, skid::blocks::SimValues)) {
            noteRead(kAnalog, read, tick->connection);
            if (read.ok() && applyBlock(analogSliders_, read.values())) SetTrackBars();
        } else if (plc::SameBlock(read.block, skid::blocks::Card1)) {
            noteRead(kCard1, read, tick->connection);
            if (read.ok()) colourPanels(Card1Panels, read.chars());
        } else if (plc::SameBlock(read.block, skid::blocks::SimCard3)) {
            noteRead(kCard3, read, tick->connection);
            // F637 travels along but has no panel here.
            if (read.ok()) colourPanels(Card3Panels, read.chars());
        }
    }
    refreshEnabled();
}
