// The trends window: a line chart of the chosen process values over a time range, live
// while the station records, with zoom, pan, the value under the cursor and exports.
#pragma once

#include <QSqlDatabase>
#include <QWidget>
#include <vector>

#include "records/TrendChannels.h"

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QListWidget;
class QChart;
class QDateTimeAxis;
class QValueAxis;

namespace records {

class Recorder;
class TrendView;

class TrendsWindow : public QWidget {
    Q_OBJECT
  public:
    explicit TrendsWindow(Recorder* recorder, QWidget* parent = nullptr);
    ~TrendsWindow() override;

    // Shows [fromMs, toMs) of the chosen channels (index 0..21).
    void showRange(int64_t fromMs, int64_t toMs);
    void setChannels(const std::vector<int>& indexes);
    void setRangeChoice(int index);
    bool exportCsv(const QString& fileName);
    bool exportPng(const QString& fileName);
    // What is drawn: the pieces of each chosen channel.
    const std::vector<std::vector<TrendPoint>>& lines() const { return lines_; }
    QString valueText(int64_t t) const;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void reload();
    void redraw();
    void presetChanged();
    std::vector<int> chosen() const;
    bool openRecord();

    Recorder* recorder_;
    QString connection_;
    QSqlDatabase db_;
    QComboBox* range_;
    QDateTimeEdit* from_;
    QDateTimeEdit* to_;
    QListWidget* channels_;
    QChart* chart_;
    QDateTimeAxis* axisX_;
    QValueAxis* axisY_;
    TrendView* view_;
    QLabel* cursor_;
    std::vector<TrendChannel> all_;
    std::vector<int> shown_;
    std::vector<std::vector<TrendPoint>> lines_;
    int64_t fromMs_ = 0, toMs_ = 0;
    bool following_ = true;  // the range ends now and moves on with new data
    int64_t lastLiveMs_ = 0;
};

}  // namespace records
