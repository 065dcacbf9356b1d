#include "records/TrendsWindow.h"

#include <QAtomicInt>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QDateTimeEdit>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QListWidget>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValueAxis>
#include <QWheelEvent>
#include <cmath>

#include "records/Csv.h"
#include "records/Recorder.h"
#include "skid/SkidMap.h"

namespace records {

namespace {

constexpr int kBuckets = 1200;

QString NewConnection() {
    static QAtomicInt counter;
    return QString("toravel-trends-%1").arg(counter.fetchAndAddRelaxed(1));
}

const QColor kColours[] = {QColor(0xC0, 0x00, 0x00), QColor(0x00, 0x60, 0xC0),
                           QColor(0x00, 0x90, 0x30), QColor(0xA0, 0x60, 0x00),
                           QColor(0x70, 0x00, 0xA0), QColor(0x00, 0x90, 0x90)};

}  // namespace

// The chart with the mouse: the wheel zooms the time axis around the cursor, dragging pans,
// a double click goes back to the chosen range; moving reports the time under the cursor.
class TrendView : public QChartView {
  public:
    TrendView(QChart* chart, QWidget* parent, std::function<void(int64_t)> hover,
              std::function<void()> reset)
        : QChartView(chart, parent), hover_(std::move(hover)), reset_(std::move(reset)) {
        setRenderHint(QPainter::Antialiasing);
        setMouseTracking(true);
    }

  protected:
    void wheelEvent(QWheelEvent* event) override {
        const double factor = event->angleDelta().y() > 0 ? 1.25 : 0.8;
        const QRectF area = chart()->plotArea();
        const double x = event->position().x();
        QRectF zoomed = area;
        zoomed.setWidth(area.width() / factor);
        zoomed.moveLeft(x - (x - area.left()) / factor);
        chart()->zoomIn(QRectF(zoomed.left(), area.top(), zoomed.width(), area.height()));
        event->accept();
    }
    void mousePressEvent(QMouseEvent* event) override {
        last_ = event->position();
        dragging_ = event->button() == Qt::LeftButton;
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (dragging_) {
            chart()->scroll(last_.x() - event->position().x(), 0);
            last_ = event->position();
        }
        const QPointF value = chart()->mapToValue(event->position());
        if (hover_) hover_(static_cast<int64_t>(value.x()));
    }
    void mouseReleaseEvent(QMouseEvent*) override { dragging_ = false; }
    void mouseDoubleClickEvent(QMouseEvent*) override {
        if (reset_) reset_();
    }

  private:
    std::function<void(int64_t)> hover_;
    std::function<void()> reset_;
    QPointF last_;
    bool dragging_ = false;
};

TrendsWindow::TrendsWindow(Recorder* recorder, QWidget* parent)
    : QWidget(parent, Qt::Window),
      recorder_(recorder),
      connection_(NewConnection()),
      all_(TrendChannels()) {
    setObjectName("TrendsForm");
    setWindowTitle("Trends");
    resize(900, 560);

    range_ = new QComboBox(this);
    range_->addItems(TrendRangeNames());
    range_->setCurrentIndex(1);
    from_ = new QDateTimeEdit(QDateTime::currentDateTime().addSecs(-3600), this);
    to_ = new QDateTimeEdit(QDateTime::currentDateTime(), this);
    for (QDateTimeEdit* edit : {from_, to_}) {
        edit->setDisplayFormat("yyyy-MM-dd HH:mm");
        edit->setCalendarPopup(true);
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
    for (const TrendChannel& c : all_) {
        auto* item = new QListWidgetItem(
            c.unit.isEmpty() ? c.name : QString("%1 (%2)").arg(c.name, c.unit), channels_);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setCheckState(c.index == 0 || c.index == 6 || c.index == 7 ? Qt::Checked
                                                                         : Qt::Unchecked);
        item->setToolTip(item->text());
    }

    chart_ = new QChart;
    chart_->legend()->setAlignment(Qt::AlignBottom);
    axisX_ = new QDateTimeAxis(chart_);
    axisX_->setFormat("dd-MM HH:mm");
    axisX_->setTickCount(7);
    axisY_ = new QValueAxis(chart_);
    chart_->addAxis(axisX_, Qt::AlignBottom);
    chart_->addAxis(axisY_, Qt::AlignLeft);
    view_ = new TrendView(
        chart_, this, [this](int64_t t) { cursor_->setText(valueText(t)); },
        [this] {
            chart_->zoomReset();
            redraw();
        });
    view_->setAccessibleName("Trend chart");
    cursor_ = new QLabel(this);

    auto* middle = new QHBoxLayout;
    middle->addWidget(channels_);
    middle->addWidget(view_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    layout->addWidget(cursor_);

    connect(range_, &QComboBox::currentIndexChanged, this, &TrendsWindow::presetChanged);
    connect(from_, &QDateTimeEdit::dateTimeChanged, this, &TrendsWindow::presetChanged);
    connect(to_, &QDateTimeEdit::dateTimeChanged, this, &TrendsWindow::presetChanged);
    connect(channels_, &QListWidget::itemChanged, this, [this] { reload(); });
    connect(csv, &QPushButton::clicked, this, [this] {
        const QString name = QFileDialog::getSaveFileName(this, "Export trend data", "trend.csv",
                                                          "CSV files (*.csv)");
        if (!name.isEmpty()) exportCsv(name);
    });
    connect(png, &QPushButton::clicked, this, [this] {
        const QString name =
            QFileDialog::getSaveFileName(this, "Save chart", "trend.png", "PNG images (*.png)");
        if (!name.isEmpty()) exportPng(name);
    });
    // Live scrolling: a range that ends now moves on as the recorder commits new rows.
    if (recorder_)
        connect(recorder_, &Recorder::written, this, [this] {
            // Not while the operator has zoomed in, and no more often than a bucket of the
            // range fills: a week's trend is not read again every second.
            const int64_t now = QDateTime::currentMSecsSinceEpoch();
            const int64_t every = std::max<int64_t>(1000, (toMs_ - fromMs_) / kBuckets);
            if (isVisible() && following_ && !chart_->isZoomed() && now - lastLiveMs_ >= every) {
                lastLiveMs_ = now;
                presetChanged();
            }
        });
}

TrendsWindow::~TrendsWindow() {
    db_.close();
    db_ = QSqlDatabase();
    if (QSqlDatabase::contains(connection_)) QSqlDatabase::removeDatabase(connection_);
}

void TrendsWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    presetChanged();
}

bool TrendsWindow::openRecord() {
    const QString path = recorder_ ? recorder_->databasePath() : QString();
    if (path.isEmpty()) return false;
    if (!db_.isOpen() || db_.databaseName() != path) db_ = OpenReader(path, connection_);
    return db_.isOpen();
}

void TrendsWindow::setRangeChoice(int index) {
    range_->setCurrentIndex(index);
}

void TrendsWindow::presetChanged() {
    const int choice = range_->currentIndex();
    const bool custom = TrendRangeMs(choice) == 0;
    from_->setEnabled(custom);
    to_->setEnabled(custom);
    following_ = !custom;
    if (custom) {
        showRange(from_->dateTime().toMSecsSinceEpoch(), to_->dateTime().toMSecsSinceEpoch());
    } else {
        const int64_t now = QDateTime::currentMSecsSinceEpoch();
        showRange(now - TrendRangeMs(choice), now);
    }
}

void TrendsWindow::setChannels(const std::vector<int>& indexes) {
    const QSignalBlocker block(channels_);
    for (int i = 0; i < channels_->count(); ++i)
        channels_->item(i)->setCheckState(
            std::find(indexes.begin(), indexes.end(), i) != indexes.end() ? Qt::Checked
                                                                          : Qt::Unchecked);
    reload();
}

std::vector<int> TrendsWindow::chosen() const {
    std::vector<int> out;
    for (int i = 0; i < channels_->count(); ++i)
        if (channels_->item(i)->checkState() == Qt::Checked) out.push_back(i);
    return out;
}

void TrendsWindow::showRange(int64_t fromMs, int64_t toMs) {
    fromMs_ = fromMs;
    toMs_ = std::max(toMs, fromMs + 1000);
    const QSignalBlocker blockFrom(from_), blockTo(to_);
    from_->setDateTime(QDateTime::fromMSecsSinceEpoch(fromMs_));
    to_->setDateTime(QDateTime::fromMSecsSinceEpoch(toMs_));
    reload();
}

void TrendsWindow::reload() {
    shown_ = chosen();
    lines_.clear();
    if (openRecord()) lines_ = TrendSeries(db_, fromMs_, toMs_, shown_, kBuckets);
    lines_.resize(shown_.size());
    redraw();
}

void TrendsWindow::redraw() {
    chart_->removeAllSeries();
    double low = 0, high = 1;
    bool any = false;
    for (size_t s = 0; s < shown_.size(); ++s) {
        const TrendChannel& c = all_[static_cast<size_t>(shown_[s])];
        const QColor colour = kColours[s % std::size(kColours)];
        const auto pieces = TrendPieces(lines_[s], c.divisor);
        bool first = true;
        // A gap starts a new series of the same colour: the line is never drawn across it.
        for (const auto& piece : pieces) {
            auto* series = new QLineSeries(chart_);
            series->setName(c.unit.isEmpty() ? c.name : QString("%1 (%2)").arg(c.name, c.unit));
            series->setPen(QPen(colour, 1.5));
            series->replace(QList<QPointF>(piece.begin(), piece.end()));
            for (const QPointF& p : piece) {
                low = any ? std::min(low, p.y()) : p.y();
                high = any ? std::max(high, p.y()) : p.y();
                any = true;
            }
            chart_->addSeries(series);
            series->attachAxis(axisX_);
            series->attachAxis(axisY_);
            if (!first)
                for (QLegendMarker* marker : chart_->legend()->markers(series))
                    marker->setVisible(false);
            first = false;
        }
    }
    if (high - low < 1e-9) high = low + 1;
    const double margin = (high - low) * 0.05;
    axisY_->setRange(low - margin, high + margin);
    axisY_->applyNiceNumbers();
    axisX_->setRange(QDateTime::fromMSecsSinceEpoch(fromMs_),
                     QDateTime::fromMSecsSinceEpoch(toMs_));
    axisX_->setFormat(toMs_ - fromMs_ > 2 * 86'400'000LL ? "dd-MM HH:mm" : "HH:mm");
}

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

bool TrendsWindow::exportCsv(const QString& fileName) {
    if (!openRecord()) return false;
    std::vector<TrendColumn> columns;
    for (int index : shown_) {
        const TrendChannel& c = all_[static_cast<size_t>(index)];
        columns.push_back(
            {index, c.unit.isEmpty() ? c.name : QString("%1 (%2)").arg(c.name, c.unit), c.divisor});
    }
    // The shown part of the time axis, after zoom and pan.
    const int64_t from = axisX_->min().toMSecsSinceEpoch(), to = axisX_->max().toMSecsSinceEpoch();
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return file.write(SamplesCsv(TrendSamples(db_, from, to), columns, QLocale())) >= 0;
}

bool TrendsWindow::exportPng(const QString& fileName) {
    return view_->grab().save(fileName, "PNG");
}

}  // namespace records
