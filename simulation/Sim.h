// The simulation window: sliders and click panels that feed the PLC's simulation mode
// with simulated levels, temperatures, pressures and switch states, kept in step with
// what the PLC holds by a timer that runs for the whole life of the station.
#pragma once

#include <QWidget>
#include <array>
#include <cstdint>

#include "simulation/SimBlocks.h"

class QLabel;
class QTimer;
class ClickPanel;
class SelectionSlider;
class TemperatureChart;

class TSimForm : public QWidget {
    Q_OBJECT
  public:
    explicit TSimForm(QWidget* parent = nullptr);

    // Event handlers.
    void FormActivate();
    void SetTrackBars();
    void TrackBarWTChange();     // a level slider moved: writes R620..R623
    void TrackBarBH2O2Change();  // a temperature or pressure slider moved: writes R600..R605
    void SetFlag(int32_t address);
    void Timer1Timer();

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
    QTimer* Timer1;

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
    void writeBlock(const std::array<SelectionSlider*, N>& sliders, int32_t start);
    template <size_t N>
    void colourPanels(const std::array<ClickPanel*, N>& panels, const char* flags);

    std::array<SelectionSlider*, sim::kLevelBlockCount> levelSliders_{};
    std::array<SelectionSlider*, sim::kAnalogBlockCount> analogSliders_{};
    // While the tick sets slider positions, their change notifications write nothing:
    // only the operator's moves are written to the PLC.
    bool applyingPlcValues_ = false;
    // The one flag a panel click reads, with room for the library's terminating NUL.
    char flagBuffer_[sim::kSingleFlag + 1] = {};
};
