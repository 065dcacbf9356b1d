#include "simulation/TemperatureChart.h"

#include <QGraphicsLayout>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include "config/Fonts.h"

namespace {

constexpr int kFirstHour = 0;
constexpr int kLastHour = 23;
constexpr int kHourTicks = kLastHour - kFirstHour + 1;  // one tick per hour
constexpr int kMinDegrees = 0;
constexpr int kMaxDegrees = 100;
constexpr int kDegreeMinorTicks = 4;
// The unused tank-content axis on the right keeps its design range.
constexpr int kContentAxisMin = 924;
constexpr int kContentAxisMax = 1024;
// Whole numbers with the locale's thousands separators: with localised numbers the chart
// formats only "%.<digits><type>" through the locale.
constexpr int kLabelPixels = 11;
// Small enough for the 24 hour labels to stand side by side under the narrow plot.
constexpr int kHourLabelPixels = 9;
constexpr const char* kWholeNumberFormat = "%.0f";

QValueAxis* MakeAxis(double min, double max, const QString& title) {
    auto* axis = new QValueAxis;
    axis->setRange(min, max);
    axis->setTitleText(title);
    axis->setLabelFormat(kWholeNumberFormat);
    axis->setTitleFont(config::PixelFont("Tahoma", 11));
    axis->setLabelsFont(config::PixelFont("Tahoma", kLabelPixels));
    return axis;
}

QLineSeries* MakeSeries(QChart* chart, const QColor& colour, QValueAxis* x, QValueAxis* y) {
    auto* series = new QLineSeries;
    series->setPen(QPen(colour, 1));
    series->setPointsVisible(false);
    chart->addSeries(series);  // the chart owns the series
    series->attachAxis(x);
    series->attachAxis(y);
    return series;
}

}  // namespace

TemperatureChart::TemperatureChart(QWidget* parent) : QChartView(parent) {
    auto* chart = new QChart;
    setChart(chart);  // the view owns the chart
    chart->setTitle("Temperature tanks: Reaction(red), H2O2(blue), FA(green)");
    chart->setTitleFont(config::PixelFont("Tahoma", 11));
    chart->legend()->hide();
    chart->setLocalizeNumbers(true);
    chart->setBackgroundRoundness(0);
    chart->setBackgroundBrush(palette().color(QPalette::Base));
    chart->setPlotAreaBackgroundVisible(false);
    chart->setMargins(QMargins(0, 0, 4, 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);

    bottom_ = MakeAxis(kFirstHour, kLastHour, "Hour of day");
    bottom_->setTickCount(kHourTicks);
    bottom_->setLabelsFont(config::PixelFont("Tahoma", kHourLabelPixels));
    // The chart's own spacing rule would cut "10".."23" to dots although they fit.
    bottom_->setTruncateLabels(false);
    left_ = MakeAxis(kMinDegrees, kMaxDegrees, "Degree C");
    left_->setMinorTickCount(kDegreeMinorTicks);
    top_ = MakeAxis(kFirstHour, kLastHour, QString());
    right_ = MakeAxis(kContentAxisMin, kContentAxisMax, "Content tanks (%)");
    chart->addAxis(bottom_, Qt::AlignBottom);
    chart->addAxis(left_, Qt::AlignLeft);
    chart->addAxis(top_, Qt::AlignTop);
    chart->addAxis(right_, Qt::AlignRight);
    top_->setVisible(false);
    right_->setVisible(false);

    Series1 = MakeSeries(chart, QColor(0xFF, 0x00, 0x00), bottom_, left_);
    Series2 = MakeSeries(chart, QColor(0x00, 0x00, 0xFF), bottom_, left_);
    Series3 = MakeSeries(chart, QColor(0x00, 0x80, 0x00), bottom_, left_);

    setRenderHint(QPainter::Antialiasing, false);
    setFrameStyle(QFrame::NoFrame);
}
