// The simulation window: sliders and click panels that feed the PLC's simulation mode
// with simulated levels, temperatures, pressures and switch states, kept in step with
// what the PLC holds by a timer that runs for the whole life of the station.
#pragma once

#include <QWidget>
#include <array>
#include <cstdint>

#include "plc/SessionTypes.h"
#include "simulation/SimBlocks.h"

class QLabel;
class ClickPanel;
class SelectionSlider;
class TemperatureChart;
namespace plc {
class PlcSession;
}

class TSimForm : public QWidget {
    Q_OBJECT
  public:
    explicit TSimForm(plc::PlcSession& session, QWidget* parent = nullptr);
    ~TSimForm() override;

    // Event handlers.
    void FormActivate();
    void SetTrackBars();
    void TrackBarWTChange();     // a level slider moved: writes R620..R623
    void TrackBarBH2O2Change();  // a temperature or pressure slider moved: writes R600..R605
    void SetFlag(int32_t address);
    // Applies the simulation window's blocks of one tick.
    void Timer1Timer(const plc::TickPtr& tick);

    // Level sliders, written with R620..R623.
    SelectionSlider* TrackBarWT;
    SelectionSlider* TrackBarBH2O2;
    SelectionSlider* TrackBarBFA;
    SelectionSlider* TrackBarR;
    // Temperature and pressure sliders, written with R600..R605.
    SelectionSlider* TrackBarTempRT;
    SelectionSlider* TrackBarTempH2O2;
    SelectionSlider* TrackBarTempFA;
    SelectionSlider* TrackBarWPS;
    SelectionSlider* TrackBarSH2O2;
    SelectionSlider* TrackBarSFA;

    QLabel* LabelWT;
    QLabel* LabelBH2O2;
    QLabel* LabelBFA;
    QLabel* LabelR;
    QLabel* LabelTempRT;
    QLabel* LabelTempH2O2;
    QLabel* LabelTempFA;
    QLabel* LabelWPS;
    QLabel* LabelSH2O2;
    QLabel* LabelSFA;

    // Card 1 switches F610..F617 and card 3 switches F630..F636, in flag order.
    std::array<ClickPanel*, sim::kCard1FlagCount> Card1Panels{};
    std::array<ClickPanel*, sim::kCard3PanelCount> Card3Panels{};
    ClickPanel* panelFor(int32_t flag) const;

    TemperatureChart* Chart1;

  protected:
    bool event(QEvent* event) override;

  private:
    // A slider's start position, tick spacing and marked working band.
    struct SliderLook {
        int initial, tick, selStart, selEnd;
    };
    // A slider for a register of the simulated level or value block: its range and names
    // come from the register's point, its place in the block's write from its address.
    SelectionSlider* addSlider(QWidget* area, QLabel*& label, int x, int y, int width,
                               const skid::Point& point, const SliderLook& look);
    // A panel that toggles a card input: caption and hover text from the input's point.
    ClickPanel* addPanel(QWidget* area, int x, int y, const skid::Point& point);
    void buildTopBand(QWidget* band);
    void buildBottomBand(QWidget* band);

    // Sets a block's sliders to the values read (clamped), except a slider the operator
    // holds; true if any slider moved.
    template <size_t N>
    bool applyBlock(const std::array<SelectionSlider*, N>& sliders, const int32_t* values);
    template <size_t N>
    void writeBlock(const std::array<SelectionSlider*, N>& sliders, const skid::Block& block);
    template <size_t N>
    void colourPanels(const std::array<ClickPanel*, N>& panels, const char* flags);

    // What the window knows of one of its blocks: the connection and the result of its last
    // read. Only a block whose last read worked, over the open connection, may be written:
    // the sliders then hold what the PLC holds.
    struct BlockState {
        uint64_t lastRead = 0;  // connection of the last read, good or not
        LinkResult lastResult = LINK_ERR_NOT_OPEN;
    };
    enum BlockIndex { kLevels, kAnalog, kCard1, kCard3, kBlockCount };
    // Why a block may not be written now; empty when it may.
    QString whyNotLive(BlockIndex block) const;
    bool blockLive(BlockIndex block) const { return whyNotLive(block).isEmpty(); }
    // Enables what may be written and says why the rest may not.
    void refreshEnabled();
    void noteRead(BlockIndex block, const plc::BlockRead& read, uint64_t connection);

    plc::PlcSession& session_;
    std::array<BlockState, kBlockCount> blocks_{};
    std::array<SelectionSlider*, sim::kLevelBlockCount> levelSliders_{};
    std::array<SelectionSlider*, sim::kAnalogBlockCount> analogSliders_{};
    // While the tick sets slider positions, their change notifications write nothing:
    // only the operator's moves are written to the PLC.
    bool applyingPlcValues_ = false;
};
