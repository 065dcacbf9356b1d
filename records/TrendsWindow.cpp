/*
 * Shows recorded register values as trend lines over a chosen or zoomed time range, and exports
 * them as CSV or PNG. Range changes from the combo box, the date edits, the wheel, a drag or live
 * scrolling all end in showRange. showRange calls reload, which has the RecordReader read and
 * split the lines off the window. A generation number lets only the newest read reach shown_,
 * lines_ and pieces_, and redraw then rebuilds the unit axes, the legend series and the time ticks
 * from those three. TrendView paints the lines and the cursor itself, from those members, each
 * time the chart repaints.
 */
#include "records/TrendsWindow.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPolygonF>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValueAxis>
#include <QWheelEvent>
#include <cmath>

#include "records/Csv.h"
#include "records/ExportWait.h"
#include "records/RecordReader.h"
#include "records/Recorder.h"
#include "skid/SkidMap.h"

namespace records {

namespace {

// The number of buckets each line is read in, and the divisor for the live refresh interval. A 1 h
// range refreshes at most every 3 s, and a 7-day range every 504 s.
constexpr int kBuckets = 1200;
// Passed to the reader with each request, so that line reads and exports are told apart.
enum Kind { kLines, kExport };

// A pen's colour is its position among the shown pens modulo six. The painted line, the legend
// series and the cursor text all use the same index, so a seventh pen repeats the first colour.
const QColor kColours[] = {QColor(0xC0, 0x00, 0x00), QColor(0x00, 0x60, 0xC0),
                           QColor(0x00, 0x90, 0x30), QColor(0xA0, 0x60, 0x00),
                           QColor(0x70, 0x00, 0xA0), QColor(0x00, 0x90, 0x90)};

// Used for the list entry, the legend and the CSV column header alike.
QString PenName(const TrendChannel& c) {
    return c.unit.isEmpty() ? c.name : QString("%1 (%2)").arg(c.name, c.unit);
}

}  // namespace

// The chart with the mouse: the wheel zooms the time axis around the cursor, dragging moves
// the range, a double click goes back to the chosen range; moving shows a cursor line with
// each pen's value. The lines are painted here, one path per pen with its gaps, instead of
// one chart series per piece: a week of a flaky link has thousands of pieces.
class TrendView : public QChartView {
  public:
    // Mouse tracking delivers move events without a button held, so the cursor line follows the
    // mouse.
    TrendView(QChart* chart, TrendsWindow* owner, std::function<void(int64_t)> hover)
        : QChartView(chart, owner), owner_(owner), hover_(std::move(hover)) {
        setRenderHint(QPainter::Antialiasing);
        setMouseTracking(true);
    }
    // Set by the window; receives the painter, the plot area and the cursor x when it lies inside
    // the plot.
    std::function<void(QPainter*, const QRectF&, std::optional<double>)> paintLines;

  protected:
    // Runs after the chart itself, so the lines lie on top of the axes and the grid. The clip
    // keeps lines beyond the axis range inside the plot, and save/restore keeps the clip and the
    // pens from reaching later painting.
    void drawForeground(QPainter* painter, const QRectF& rect) override {
        QChartView::drawForeground(painter, rect);
        if (!paintLines) return;
        painter->save();
        const QRectF plot = chart()->plotArea();
        painter->setClipRect(plot);
        std::optional<double> cursor;
        if (cursorX_ && *cursorX_ >= plot.left() && *cursorX_ <= plot.right()) cursor = cursorX_;
        paintLines(painter, plot, cursor);
        painter->restore();
    }
    // Wheeling up narrows the range to 0.8 of its span and wheeling down widens it by 1.25, both
    // about the time under the mouse.
    void wheelEvent(QWheelEvent* event) override {
        owner_->zoomAround(timeAt(event->position().x()),
                           event->angleDelta().y() > 0 ? 1 / 1.25 : 1.25);
        event->accept();
    }
    // Only a left press can start a drag; other buttons just record the press position.
    void mousePressEvent(QMouseEvent* event) override {
        pressX_ = event->position().x();
        dragging_ = event->button() == Qt::LeftButton;
    }
    // Each move updates the text below the chart and repaints, so the cursor line and the value
    // dots follow the mouse.
    void mouseMoveEvent(QMouseEvent* event) override {
        cursorX_ = event->position().x();
        if (hover_) hover_(timeAt(event->position().x()));
        viewport()->update();
    }
    void leaveEvent(QEvent* event) override {
        cursorX_.reset();
        viewport()->update();
        QChartView::leaveEvent(event);
    }
    // Moves of 2 px or less count as clicks. The shift is the time at the press minus the time at
    // the release, so dragging right shows earlier times. On a 1 h range, a drag over a tenth of
    // the plot moves it 6 min earlier.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (dragging_ && std::abs(event->position().x() - pressX_) > 2)
            owner_->moveBy(timeAt(pressX_) - timeAt(event->position().x()));
        dragging_ = false;
    }
    void mouseDoubleClickEvent(QMouseEvent*) override { owner_->backToChosenRange(); }

  private:
    // Maps x linearly onto the shown range. Positions outside the plot extrapolate past its ends,
    // and a plot of zero width gives shownFrom().
    int64_t timeAt(double x) const {
        const QRectF plot = chart()->plotArea();
        const double share = plot.width() > 0 ? (x - plot.left()) / plot.width() : 0;
        return owner_->shownFrom() +
               static_cast<int64_t>(share *
                                    static_cast<double>(owner_->shownTo() - owner_->shownFrom()));
    }

    TrendsWindow* owner_;
    std::function<void(int64_t)> hover_;
    std::optional<double> cursorX_;
    double pressX_ = 0;
    bool dragging_ = false;
};

// all_ holds every channel, in index order, so all_[index] finds it. The rows of channels_ match
// listed_ one to one, in the same order.
TrendsWindow::TrendsWindow(Recorder* recorder, QWidget* parent)
    : QWidget(parent, Qt::Window),
      recorder_(recorder),
      reader_(new RecordReader(this)),
      all_(TrendChannels()),
      listed_(ListedTrendChannels()) {
    setObjectName("TrendsForm");
    setWindowTitle("Trends");
    resize(900, 560);

    range_ = new QComboBox(this);
    range_->addItems(TrendRangeNames());
    // Index 1 is "1 h", which matches the one-hour span the date edits start with.
    range_->setCurrentIndex(1);
    from_ = new QDateTimeEdit(QDateTime::currentDateTime().addSecs(-3600), this);
    to_ = new QDateTimeEdit(QDateTime::currentDateTime(), this);
    for (QDateTimeEdit* edit : {from_, to_}) {
        edit->setDisplayFormat("yyyy-MM-dd HH:mm");
        edit->setCalendarPopup(true);
        // The edits stay disabled until "Custom" is chosen; presetChanged enables them.
        edit->setEnabled(false);
    }
    from_->setAccessibleName("From");
    to_->setAccessibleName("To");
    auto* csv = new QPushButton("Export CSV...", this);
    auto* png = new QPushButton("Save PNG...", this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("Range:", this));
    top->addWidget(range_);
    top->addWidget(from_);
    top->addWidget(new QLabel("-", this));
    top->addWidget(to_);
    top->addStretch(1);
    top->addWidget(csv);
    top->addWidget(png);

    channels_ = new QListWidget(this);
    channels_->setFixedWidth(300);
    channels_->setAccessibleName("Channels");
    for (const TrendChannel& c : listed_) {
        auto* item = new QListWidgetItem(PenName(c), channels_);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        // Channels 0, 6 and 7 start checked; any other listed channel starts unchecked.
        item->setCheckState(c.index == 0 || c.index == 6 || c.index == 7 ? Qt::Checked
                                                                         : Qt::Unchecked);
        item->setToolTip(item->text());
    }

    chart_ = new QChart;
    chart_->legend()->setAlignment(Qt::AlignBottom);
    // Labels sit at their values, so each tick label marks its own instant instead of the space
    // between two ticks.
    axisX_ = new QCategoryAxis(chart_);
    axisX_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    chart_->addAxis(axisX_, Qt::AlignBottom);
    view_ = new TrendView(chart_, this, [this](int64_t t) { cursor_->setText(valueText(t)); });
    view_->paintLines = [this](QPainter* painter, const QRectF& plot,
                               std::optional<double> cursor) {
        // Before the first range both ends are 0, and nothing is painted.
        const double span = static_cast<double>(toMs_ - fromMs_);
        if (span <= 0) return;
        auto xOf = [&](int64_t t) {
            return plot.left() + static_cast<double>(t - fromMs_) / span * plot.width();
        };
        QStringList values;
        // The loop is bounded by both sizes, so a read that is still being applied never indexes
        // past lines_.
        for (size_t s = 0; s < shown_.size() && s < lines_.size(); ++s) {
            const TrendChannel& c = all_[static_cast<size_t>(shown_[s])];
            const QValueAxis* axis = axisFor(c.index);
            // A pen whose unit has no axis yet, or whose axis has no height, is neither drawn nor
            // given a cursor value.
            if (!axis || axis->max() <= axis->min()) continue;
            const double low = axis->min(), high = axis->max();
            auto yOf = [&](double v) {
                return plot.bottom() - (v - low) / (high - low) * plot.height();
            };
            // Each piece its own polyline, with a pen one pixel wide that the painter draws
            // without outlining it first: a week whose buckets each span the whole height
            // paints in milliseconds instead of a second.
            const QColor colour = kColours[s % std::size(kColours)];
            QPen pen(colour, 1);
            pen.setCosmetic(true);
            painter->setPen(pen);
            QPolygonF polyline;
            for (const auto& piece : pieces_[s]) {
                polyline.clear();
                for (const QPointF& p : piece)
                    polyline << QPointF(xOf(static_cast<int64_t>(p.x())), yOf(p.y()));
                // A lone sample becomes a one-pixel segment, so a single value between two gaps
                // still shows.
                if (polyline.size() == 1) polyline << polyline.front() + QPointF(1, 0);
                painter->drawPolyline(polyline);
            }
            if (cursor) {
                // The same linear mapping as TrendView::timeAt, from x back to a time.
                const int64_t t =
                    fromMs_ + static_cast<int64_t>((*cursor - plot.left()) / plot.width() * span);
                if (const std::optional<double> v = ValueAt(lines_[s], c.divisor, t)) {
                    painter->setBrush(colour);
                    painter->drawEllipse(QPointF(*cursor, yOf(*v)), 3, 3);
                    painter->setBrush(Qt::NoBrush);
                    values << QString("%1 %2").arg(QLocale().toString(*v, 'g', 6), c.unit);
                } else {
                    values << "-";
                }
            }
        }
        if (cursor) {
            painter->setPen(QPen(QColor(0x40, 0x40, 0x40), 1, Qt::DashLine));
            painter->drawLine(QPointF(*cursor, plot.top()), QPointF(*cursor, plot.bottom()));
            // Each pen's value beside the line, in its colour.
            const QFontMetrics metrics(painter->font());
            double y = plot.top() + metrics.height();
            for (int s = 0; s < values.size(); ++s) {
                const double width = metrics.horizontalAdvance(values[s]);
                // The text goes 6 px to the right of the line, or to its left when it would run
                // past the plot's right edge.
                const double x =
                    *cursor + 6 + width < plot.right() ? *cursor + 6 : *cursor - 6 - width;
                painter->setPen(kColours[static_cast<size_t>(s) % std::size(kColours)]);
                painter->drawText(QPointF(x, y), values[s]);
                y += metrics.height();
            }
        }
    };
    view_->setAccessibleName("Trend chart");
    cursor_ = new QLabel(this);
    status_ = new QLabel(this);

    auto* middle = new QHBoxLayout;
    middle->addWidget(channels_);
    middle->addWidget(view_, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(cursor_, 1);
    bottom->addWidget(status_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    layout->addLayout(bottom);

    // Edits to the date fields lead to presetChanged, which reads them only in custom mode.
    connect(range_, &QComboBox::currentIndexChanged, this, &TrendsWindow::presetChanged);
    connect(from_, &QDateTimeEdit::dateTimeChanged, this, &TrendsWindow::presetChanged);
    connect(to_, &QDateTimeEdit::dateTimeChanged, this, &TrendsWindow::presetChanged);
    // Checking or unchecking a channel reads the same range again with the new pen set.
    connect(channels_, &QListWidget::itemChanged, this, [this] { reload(); });
    connect(csv, &QPushButton::clicked, this, [this] {
        const QString name = QFileDialog::getSaveFileName(this, "Export trend data", "trend.csv",
                                                          "CSV files (*.csv)");
        // With ask set, a failure also brings up a message box.
        if (!name.isEmpty()) startExport(name, true);
    });
    connect(png, &QPushButton::clicked, this, [this] {
        const QString name =
            QFileDialog::getSaveFileName(this, "Save chart", "trend.png", "PNG images (*.png)");
        if (!name.isEmpty() && !exportPng(name))
            QMessageBox::warning(this, "Save chart",
                                 QString("The chart could not be saved as\n%1").arg(name));
    });
    // Live scrolling: a range that ends now moves on as the recorder commits new rows.
    if (recorder_)
        connect(recorder_, &Recorder::written, this, [this] {
            // Not while the operator has zoomed or moved, and no more often than a bucket of
            // the range fills: a week's trend is not read again every second.
            const int64_t now = QDateTime::currentMSecsSinceEpoch();
            // The wait between refreshes grows with the range, with 1 s at least.
            const int64_t every = std::max<int64_t>(1000, (toMs_ - fromMs_) / kBuckets);
            // Zooming or moving sets zoomed_, and presetChanged clears it, so a double click
            // resumes following.
            if (isVisible() && following_ && !zoomed_ && now - lastLiveMs_ >= every) {
                lastLiveMs_ = now;
                presetChanged();
            }
        });
}

TrendsWindow::~TrendsWindow() {
    // Deleting the reader here, in the body, ends its work before members such as lines_ and
    // pieces_ are destroyed. Qt removes a deleted child from its parent, so the reader is not
    // deleted a second time.
    delete reader_;  // its thread ends before the lines its results go to
}

// Live refreshes are skipped while the window is hidden, so each showing reads the current range
// afresh.
void TrendsWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    presetChanged();
}

QString TrendsWindow::recordPath() const {
    return recorder_ ? recorder_->databasePath() : QString();
}

void TrendsWindow::setRangeChoice(int index) {
    range_->setCurrentIndex(index);
}

// A range length of 0 means "Custom": the edits give the range, and live following stops. A preset
// shows a range ending now. Either way any zoom is dropped.
void TrendsWindow::presetChanged() {
    const int choice = range_->currentIndex();
    const bool custom = TrendRangeMs(choice) == 0;
    from_->setEnabled(custom);
    to_->setEnabled(custom);
    following_ = !custom;
    zoomed_ = false;
    if (custom) {
        showRange(from_->dateTime().toMSecsSinceEpoch(), to_->dateTime().toMSecsSinceEpoch());
    } else {
        const int64_t now = QDateTime::currentMSecsSinceEpoch();
        showRange(now - TrendRangeMs(choice), now);
    }
}

// The span never goes below 10 s. The share keeps t at the same place on the axis: on a 0..60 min
// range, t = 45 min with factor 0.8 gives 9..57 min, and t stays at 75 %.
void TrendsWindow::zoomAround(int64_t t, double factor) {
    // Read again at the zoomed range: a 20-minute zoom shows the 20 minutes' rows, not the
    // week's thinned line stretched.
    const int64_t span =
        std::max<int64_t>(10'000, static_cast<int64_t>((toMs_ - fromMs_) * factor));
    const double share =
        toMs_ > fromMs_ ? static_cast<double>(t - fromMs_) / (toMs_ - fromMs_) : 0.5;
    const int64_t from = t - static_cast<int64_t>(share * static_cast<double>(span));
    zoomed_ = true;
    showRange(from, from + span);
}

// Shifts both ends by the same amount; zoomed_ stops live scrolling from pulling the range back to
// now.
void TrendsWindow::moveBy(int64_t ms) {
    zoomed_ = true;
    showRange(fromMs_ + ms, toMs_ + ms);
}

void TrendsWindow::backToChosenRange() {
    presetChanged();
}

// Blocking the list's signals keeps each changed check from starting its own read; one reload
// follows at the end. Indexes that are not listed are ignored.
void TrendsWindow::setChannels(const std::vector<int>& indexes) {
    const QSignalBlocker block(channels_);
    for (int i = 0; i < channels_->count(); ++i)
        channels_->item(i)->setCheckState(
            std::find(indexes.begin(), indexes.end(), listed_[static_cast<size_t>(i)].index) !=
                    indexes.end()
                ? Qt::Checked
                : Qt::Unchecked);
    reload();
}

// The indexes come in list order, whatever order they were checked in.
std::vector<int> TrendsWindow::chosen() const {
    std::vector<int> out;
    for (int i = 0; i < channels_->count(); ++i)
        if (channels_->item(i)->checkState() == Qt::Checked)
            out.push_back(listed_[static_cast<size_t>(i)].index);
    return out;
}

// The range is at least 1 s long. Without the blockers, setting the edits would call
// presetChanged, which would reset the range and clear zoomed_.
void TrendsWindow::showRange(int64_t fromMs, int64_t toMs) {
    fromMs_ = fromMs;
    toMs_ = std::max(toMs, fromMs + 1000);
    const QSignalBlocker blockFrom(from_), blockTo(to_);
    from_->setDateTime(QDateTime::fromMSecsSinceEpoch(fromMs_));
    to_->setDateTime(QDateTime::fromMSecsSinceEpoch(toMs_));
    reload();
}

// Each call takes a new generation, and only the newest read's results are applied. The lines are
// resized to the number of shown pens, so the index s stays valid when the record cannot be opened
// or fewer lines come back.
void TrendsWindow::reload() {
    const std::vector<int> shown = chosen();
    const int64_t from = fromMs_, to = toMs_;
    const uint64_t generation = ++generation_;
    status_->setText("Reading the record...");
    reader_->post(recordPath(), kLines, [this, shown, from, to, generation](QSqlDatabase& db) {
        auto lines = std::make_shared<std::vector<std::vector<TrendPoint>>>();
        if (db.isOpen()) *lines = TrendSeries(db, from, to, shown, kBuckets);
        lines->resize(shown.size());
        auto pieces = std::make_shared<std::vector<std::vector<std::vector<QPointF>>>>();
        for (size_t s = 0; s < shown.size(); ++s)
            pieces->push_back(
                TrendPieces((*lines)[s], all_[static_cast<size_t>(shown[s])].divisor));
        // The read itself only fills the shared vectors; the window's members change only in this
        // callback, after the generation check.
        return RecordReader::Apply([this, shown, lines, pieces, generation] {
            if (generation != generation_) return;  // a newer range is on its way
            shown_ = shown;
            lines_ = std::move(*lines);
            pieces_ = std::move(*pieces);
            status_->clear();
            redraw();
            emit drawn();
        });
    });
}

// Pens that share a unit share one axis. Before the first redraw there are no axes, and this
// returns nullptr.
QValueAxis* TrendsWindow::axisFor(int index) const {
    const auto it = axesY_.find(all_[static_cast<size_t>(index)].unit);
    return it == axesY_.end() ? nullptr : it->second;
}

// Throws away the earlier series and value axes and builds new ones from shown_ and pieces_.
void TrendsWindow::redraw() {
    chart_->removeAllSeries();
    for (auto& [unit, axis] : axesY_) {
        chart_->removeAxis(axis);
        delete axis;
    }
    axesY_.clear();
    // Each unit its own axis and scale: a temperature beside millivolts is not a flat line.
    std::map<QString, std::pair<double, double>> ranges;
    for (size_t s = 0; s < shown_.size(); ++s) {
        const TrendChannel& c = all_[static_cast<size_t>(shown_[s])];
        auto [it, fresh] = ranges.try_emplace(c.unit, 0.0, 0.0);
        // The first pen of a unit starts the unit's range; later pens of the same unit only widen
        // it.
        bool any = !fresh;
        for (const auto& piece : pieces_[s])
            for (const QPointF& p : piece) {
                it->second.first = any ? std::min(it->second.first, p.y()) : p.y();
                it->second.second = any ? std::max(it->second.second, p.y()) : p.y();
                any = true;
            }
    }
    int side = 0;
    for (auto& [unit, range] : ranges) {
        auto* axis = new QValueAxis(chart_);
        double low = range.first, high = range.second;
        // A flat line gets a height of 1, and each end a 5 % margin. For example, 20..30 becomes
        // 19.5..30.5 before applyNiceNumbers rounds the ends.
        if (high - low < 1e-9) high = low + 1;
        const double margin = (high - low) * 0.05;
        axis->setRange(low - margin, high + margin);
        axis->applyNiceNumbers();
        axis->setTitleText(unit);
        // Axes alternate left and right in the map's order of unit names.
        chart_->addAxis(axis, side++ % 2 == 0 ? Qt::AlignLeft : Qt::AlignRight);
        axesY_[unit] = axis;
    }
    // One empty series per pen: its legend entry, in its colour, on its unit's axis; the
    // line itself is painted by the view.
    for (size_t s = 0; s < shown_.size(); ++s) {
        const TrendChannel& c = all_[static_cast<size_t>(shown_[s])];
        // The series stays empty: it gives the pen a legend entry, and TrendView paints the line.
        auto* series = new QLineSeries(chart_);
        series->setName(PenName(c));
        series->setPen(QPen(kColours[s % std::size(kColours)], 1.5));
        chart_->addSeries(series);
        series->attachAxis(axisX_);
        if (QValueAxis* axis = axisFor(c.index)) series->attachAxis(axis);
    }
    // Round times with the date, and the offset where the local time repeats.
    for (const QString& label : axisX_->categoriesLabels()) axisX_->remove(label);
    axisX_->setRange(static_cast<double>(fromMs_), static_cast<double>(toMs_));
    axisX_->setStartValue(static_cast<double>(fromMs_));
    // About seven ticks are asked for; TimeTicks may return up to twice that number.
    for (const TimeTick& tick : TimeTicks(fromMs_, toMs_, 7))
        axisX_->append(tick.label, static_cast<double>(tick.utcMs));
    view_->viewport()->update();
}

// The local time of t, then "R<address>: value unit" for each shown pen, to 15 significant digits.
// A gap or a time off the line shows "-" with no unit.
QString TrendsWindow::valueText(int64_t t) const {
    QStringList parts{QDateTime::fromMSecsSinceEpoch(t).toString("yyyy-MM-dd HH:mm:ss")};
    const QLocale locale;
    for (size_t s = 0; s < shown_.size() && s < lines_.size(); ++s) {
        const TrendChannel& c = all_[static_cast<size_t>(shown_[s])];
        const std::optional<double> v = ValueAt(lines_[s], c.divisor, t);
        parts << QString("R%1: %2%3")
                     .arg(skid::blocks::Values.first + c.index)
                     .arg(v ? locale.toString(*v, 'g', 15) : QString("-"))
                     .arg(c.unit.isEmpty() || !v ? QString() : " " + c.unit);
    }
    return parts.join("    ");
}

QString TrendsWindow::statusLine() const {
    return status_->text();
}

void TrendsWindow::sync() {
    reader_->sync();
}

// Columns come from shown_, the pens last drawn, not from the current checks. The range is the one
// currently shown.
void TrendsWindow::startExport(const QString& fileName, bool ask) {
    std::vector<TrendColumn> columns;
    for (int index : shown_) {
        const TrendChannel& c = all_[static_cast<size_t>(index)];
        columns.push_back({index, PenName(c), c.divisor});
    }
    const int64_t from = fromMs_, to = toMs_;
    status_->setText("Exporting: reading the record...");
    // A year of one-minute rows takes seconds to read and write: the status line says which
    // part the export is in. The reading thread ends before the window goes.
    auto say = [this](const QString& text) {
        // The status change is queued to this window's thread, since say is called from inside the
        // reader's work.
        QMetaObject::invokeMethod(this, [this, text] { status_->setText(text); });
    };
    reader_->post(
        recordPath(), kExport, [this, columns, from, to, fileName, ask, say](QSqlDatabase& db) {
            QString why;
            if (!db.isOpen()) {
                why = "the record cannot be opened";
            } else {
                // Reads every recorded row of the range, not the bucketed lines the chart shows.
                const std::vector<Sample> rows = TrendSamples(db, from, to);
                say(QString("Exporting: writing %1 rows to %2...")
                        .arg(QLocale().toString(static_cast<qulonglong>(rows.size())), fileName));
                why = WriteWhole(fileName, SamplesCsv(rows, columns, QLocale()));
            }
            // Success clears the status line. exportFinished is emitted whether or not the export
            // worked, with the reason on failure.
            return RecordReader::Apply([this, fileName, why, ask] {
                status_->setText(why.isEmpty()
                                     ? QString()
                                     : QString("Export to %1 failed: %2").arg(fileName, why));
                if (!why.isEmpty() && ask)
                    QMessageBox::warning(this, "Export trend data",
                                         QString("The trend data could not be written to\n%1\n\n%2")
                                             .arg(fileName, why));
                emit exportFinished(why.isEmpty(), why);
            });
        });
}

// Starts the export without a message box and returns what WaitForExport returns for it.
bool TrendsWindow::exportCsv(const QString& fileName) {
    return WaitForExport(this, [&] { startExport(fileName, false); });
}

bool TrendsWindow::exportPng(const QString& fileName) {
    // Saves the view as it is drawn now, lines and legend included.
    const bool ok = view_->grab().save(fileName, "PNG");
    status_->setText(ok ? QString() : QString("Saving %1 failed").arg(fileName));
    return ok;
}

}  // namespace records
