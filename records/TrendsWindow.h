// The trends window: a chart of the chosen process values over a time range, live while the
// station records, with zoom and pan that read the record again at the range shown, a
// cursor line with each pen's value, an axis per unit, and exports. The record is read on
// the window's reading thread: the window never waits for it.
#pragma once

#include <QWidget>
#include <map>
#include <vector>

#include "records/TrendChannels.h"

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QListWidget;
class QChart;
class QCategoryAxis;
class QValueAxis;

namespace records {

class Recorder;
class RecordReader;
class TrendView;

class TrendsWindow : public QWidget {
    Q_OBJECT
  public:
    explicit TrendsWindow(Recorder* recorder, QWidget* parent = nullptr);
    ~TrendsWindow() override;

    // Shows [fromMs, toMs) of the chosen channels (index 0..21 of R100..R121).
    void showRange(int64_t fromMs, int64_t toMs);
    void setChannels(const std::vector<int>& indexes);
    void setRangeChoice(int index);
    // Writes the shown range's rows off the window's thread and waits, the window going on
    // meanwhile; false when it could not (the reason in the status line).
    bool exportCsv(const QString& fileName);
    // Starts writing the shown range's rows as the Export button does; exportFinished
    // follows (a message box too when ask is true and it failed).
    void startExport(const QString& fileName, bool ask);
    bool exportPng(const QString& fileName);
    // What is drawn: the pieces of each chosen channel.
    const std::vector<std::vector<TrendPoint>>& lines() const { return lines_; }
    QString valueText(int64_t t) const;
    // The range shown and the chosen channels.
    int64_t shownFrom() const { return fromMs_; }
    int64_t shownTo() const { return toMs_; }
    const std::vector<int>& shown() const { return shown_; }
    // The Y axis of a channel (one per unit), and the time axis's ticks.
    QValueAxis* axisFor(int index) const;
    QCategoryAxis* timeAxis() const { return axisX_; }
    QString statusLine() const;
    // Waits until the record has been read and drawn (tests, benchmarks).
    void sync();

    // The view's mouse: the wheel zooms around a time, a drag moves the range, a double
    // click goes back to the chosen range.
    void zoomAround(int64_t t, double factor);
    void moveBy(int64_t ms);
    void backToChosenRange();

  signals:
    void exportFinished(bool ok, const QString& why);
    // The record was read and drawn for the range shown.
    void drawn();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void reload();
    void redraw();
    void presetChanged();
    std::vector<int> chosen() const;
    QString recordPath() const;

    Recorder* recorder_;
    RecordReader* reader_;
    QComboBox* range_;
    QDateTimeEdit* from_;
    QDateTimeEdit* to_;
    QListWidget* channels_;
    QChart* chart_;
    QCategoryAxis* axisX_;
    std::map<QString, QValueAxis*> axesY_;  // by unit
    TrendView* view_;
    QLabel* cursor_;
    QLabel* status_;
    std::vector<TrendChannel> all_;
    std::vector<TrendChannel> listed_;  // the list's rows
    std::vector<int> shown_;
    std::vector<std::vector<TrendPoint>> lines_;
    // Each shown pen's unbroken pieces in its unit, made with the read: the axes and every
    // repaint (a cursor move is one) take them as they are.
    std::vector<std::vector<std::vector<QPointF>>> pieces_;
    int64_t fromMs_ = 0, toMs_ = 0;
    bool following_ = true;  // the range ends now and moves on with new data
    bool zoomed_ = false;    // the operator zoomed or moved away from the chosen range
    int64_t lastLiveMs_ = 0;
    uint64_t generation_ = 0;
};

}  // namespace records
