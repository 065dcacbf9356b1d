// The simulation window's temperature chart: a fixed frame of hour-of-day against degrees
// with one empty line per tank (reaction red, H2O2 blue, FA green).
#pragma once

#include <QtCharts/QChartView>

class QLineSeries;
class QValueAxis;

class TemperatureChart : public QChartView {
    Q_OBJECT
  public:
    explicit TemperatureChart(QWidget* parent = nullptr);

    QValueAxis* bottomAxis() const { return bottom_; }
    QValueAxis* leftAxis() const { return left_; }
    QValueAxis* topAxis() const { return top_; }
    QValueAxis* rightAxis() const { return right_; }

    QLineSeries* Series1 = nullptr;  // reaction tank, red
    QLineSeries* Series2 = nullptr;  // H2O2 tank, blue
    QLineSeries* Series3 = nullptr;  // FA tank, green

  private:
    QValueAxis* bottom_ = nullptr;
    QValueAxis* left_ = nullptr;
    QValueAxis* top_ = nullptr;
    QValueAxis* right_ = nullptr;
};
