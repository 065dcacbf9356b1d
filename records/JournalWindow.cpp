/*
 * Builds the journal window: filter controls over a table of the model's rows, with a status line
 * below. A change of kind, range or dates, or a pause in typing, goes through applyFilter, which
 * turns the controls into a filter with MakeJournalFilter and hands it to the model; the model's
 * signals then update the status line. The first load happens when the window is shown, and while
 * it is visible each batch the recorder writes either adds rows on top or reloads. An export takes
 * over the status line until it finishes.
 */
#include "records/JournalWindow.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "records/ExportWait.h"
#include "records/JournalModel.h"
#include "records/Recorder.h"

namespace records {

// The order matters: MakeJournalFilter reads these indexes, 0 meaning no kind term.
QStringList JournalKindChoices() {
    return {"All kinds", "Alarms",     "Connection",   "PLC commands",
            "Settings",  "Simulation", "Alarm resets", "Recording"};
}

// Index 4, "From - to", is the one that enables the date editors and that newEventsWritten tests
// for.
QStringList JournalRangeChoices() {
    return {"All times", "Last hour", "Last 24 hours", "Last 7 days", "From - to"};
}

// Only "From - to" sets an end; the other ranges are measured back from nowMs. Example: "Last 24
// hours" with nowMs 100,000,000 sets fromMs to 13,600,000 and leaves toMs unset.
JournalFilter MakeJournalFilter(int kindChoice, int rangeChoice, const QDateTime& from,
                                const QDateTime& to, const QString& search, int64_t nowMs) {
    JournalFilter filter;
    switch (kindChoice) {
        case 1:
            filter.kinds = {EventKind::AlarmRaised, EventKind::AlarmCleared};
            break;
        case 2:
            filter.kinds = {EventKind::Connection};
            break;
        case 3:
            filter.kinds = {EventKind::Command};
            break;
        case 4:
            filter.kinds = {EventKind::Settings};
            break;
        case 5:
            filter.kinds = {EventKind::Simulation};
            break;
        case 6:
            filter.kinds = {EventKind::AlarmReset};
            break;
        case 7:
            filter.kinds = {EventKind::Recording};
            break;
        // Choice 0, or any index not listed, leaves kinds empty, which matches every kind.
        default:
            break;
    }
    constexpr int64_t kHour = 3'600'000;
    switch (rangeChoice) {
        case 1:
            filter.fromMs = nowMs - kHour;
            break;
        case 2:
            filter.fromMs = nowMs - 24 * kHour;
            break;
        case 3:
            filter.fromMs = nowMs - 7 * 24 * kHour;
            break;
        case 4:
            filter.fromMs = from.toMSecsSinceEpoch();
            filter.toMs = to.toMSecsSinceEpoch();
            break;
        default:
            break;
    }
    // Trimmed so spaces typed around a word do not become part of the pattern.
    filter.search = search.trimmed();
    return filter;
}

JournalWindow::JournalWindow(Recorder* recorder, QWidget* parent)
    : QWidget(parent, Qt::Window), recorder_(recorder) {
    setObjectName("JournalForm");
    setWindowTitle("Journal");
    resize(820, 520);
    // A child of the window, so the model and its reader are deleted with it.
    model_ = new JournalModel(this);

    kind_ = new QComboBox(this);
    kind_->addItems(JournalKindChoices());
    range_ = new QComboBox(this);
    range_->addItems(JournalRangeChoices());
    // The editors start a day back and an hour ahead, disabled until "From - to" is chosen. They,
    // and the combo boxes, get their values before any signal is connected, so building the window
    // runs no query.
    from_ = new QDateTimeEdit(QDateTime::currentDateTime().addDays(-1), this);
    to_ = new QDateTimeEdit(QDateTime::currentDateTime().addSecs(3600), this);
    for (QDateTimeEdit* edit : {from_, to_}) {
        edit->setDisplayFormat("yyyy-MM-dd HH:mm");
        edit->setCalendarPopup(true);
        edit->setEnabled(false);
    }
    search_ = new QLineEdit(this);
    search_->setPlaceholderText("Search");
    search_->setClearButtonEnabled(true);
    search_->setAccessibleName("Search events");
    from_->setAccessibleName("From");
    to_->setAccessibleName("To");
    auto* exportButton = new QPushButton("Export CSV...", this);

    auto* filters = new QHBoxLayout;
    filters->addWidget(kind_);
    filters->addWidget(range_);
    filters->addWidget(from_);
    filters->addWidget(new QLabel("-", this));
    filters->addWidget(to_);
    filters->addWidget(search_, 1);
    filters->addWidget(exportButton);

    table_ = new QTableView(this);
    table_->setModel(model_);
    table_->setAccessibleName("Events");
    // One Tab stop: the arrow keys walk the cells, Tab goes on to the next control.
    table_->setTabKeyNavigation(false);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setAlternatingRowColors(false);
    table_->verticalHeader()->hide();
    // Every row is 20 pixels high, which the scroll correction below relies on when scrolling by
    // pixels.
    table_->verticalHeader()->setDefaultSectionSize(20);
    table_->horizontalHeader()->setStretchLastSection(true);
    // Columns 0 to 4 get fixed widths; the last one, PLC, stretches to fill the rest.
    table_->setColumnWidth(0, 140);
    table_->setColumnWidth(1, 90);
    table_->setColumnWidth(2, 190);
    table_->setColumnWidth(3, 170);
    table_->setColumnWidth(4, 90);

    count_ = new QLabel(this);
    path_ = new QLabel(this);
    path_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* footer = new QHBoxLayout;
    footer->addWidget(count_);
    footer->addStretch(1);
    footer->addWidget(path_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(table_, 1);
    layout->addLayout(footer);

    auto changed = [this] { applyFilter(); };
    // A search runs once typing pauses; each keystroke only restarts this timer.
    typing_ = new QTimer(this);
    typing_->setSingleShot(true);
    typing_->setInterval(150);
    connect(typing_, &QTimer::timeout, this, changed);
    connect(model_, &JournalModel::firstPageShown, this, &JournalWindow::showCount);
    connect(model_, &JournalModel::rowsAddedAbove, this, [this](int count) {
        // The operator reading further down keeps his place and his selection: the view
        // moves with the rows he looks at. At the top, the newest events come into view.
        QScrollBar* bar = table_->verticalScrollBar();
        // Example: scrolling by pixels at 400 when 3 rows arrive moves the bar to 460; scrolling
        // by items moves it from 20 to 23. A bar at 0 stays at 0.
        if (bar->value() > 0)
            bar->setValue(bar->value() +
                          (table_->verticalScrollMode() == QAbstractItemView::ScrollPerItem
                               ? count
                               : count * table_->verticalHeader()->defaultSectionSize()));
        showCount();
    });
    connect(kind_, &QComboBox::currentIndexChanged, this, changed);
    connect(range_, &QComboBox::currentIndexChanged, this, [this](int index) {
        from_->setEnabled(index == 4);
        to_->setEnabled(index == 4);
        applyFilter();
    });
    connect(from_, &QDateTimeEdit::dateTimeChanged, this, changed);
    connect(to_, &QDateTimeEdit::dateTimeChanged, this, changed);
    // The query runs from the timeout connected above, once 150 ms pass without a keystroke.
    connect(search_, &QLineEdit::textChanged, typing_, qOverload<>(&QTimer::start));
    connect(exportButton, &QPushButton::clicked, this, &JournalWindow::exportClicked);
    // Live: new events appear as the recorder commits them.
    if (recorder_)
        connect(recorder_, &Recorder::eventsWritten, this, &JournalWindow::newEventsWritten);
}

void JournalWindow::newEventsWritten() {
    // A hidden window ignores new events; showEvent reads the record again when it is shown.
    if (!isVisible()) return;
    const QString path = recorder_ ? recorder_->databasePath() : QString();
    // Another record (the first skid named), or a range that ends now: read anew. Else only
    // the new events are added above what is shown.
    if (path != model_->record() || range_->currentIndex() == 4) return refresh();
    model_->addNewEvents();
}

void JournalWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Each show reads the record anew, so events written while the window was hidden appear.
    refresh();
}

void JournalWindow::refresh() {
    const QString path = recorder_ ? recorder_->databasePath() : QString();
    path_->setText(path.isEmpty() ? QString("No record yet") : "Record: " + path);
    // With no path yet the model keeps whatever record it had; the filter is applied all the same.
    if (!path.isEmpty()) model_->setRecord(path);
    applyFilter();
}

void JournalWindow::applyFilter() {
    // Stops a pending search so the same text is not applied a second time after another control
    // already applied it.
    typing_->stop();
    model_->setFilter(MakeJournalFilter(kind_->currentIndex(), range_->currentIndex(),
                                        from_->dateTime(), to_->dateTime(), search_->text(),
                                        QDateTime::currentMSecsSinceEpoch()));
    // During an export the status line keeps showing its progress.
    if (!exporting_) count_->setText("Reading the record...");
}

void JournalWindow::showCount() {
    // Counts arriving during an export are not shown; the export's done callback calls this again
    // when it ends.
    if (exporting_) return;
    if (!model_->error().isEmpty())
        count_->setText("The record cannot be read: " + model_->error());
    else
        count_->setText(QString("%1 events").arg(model_->matching()));
}

QString JournalWindow::statusLine() const {
    return count_->text();
}

void JournalWindow::startExport(const QString& fileName) {
    // Set before the export starts so a first page arriving meanwhile cannot overwrite the status
    // line.
    exporting_ = true;
    count_->setText("Exporting...");
    model_->exportCsv(
        fileName,
        [this](int done, int total) {
            count_->setText(QString("Exporting: %1 of %2 events").arg(done).arg(total));
        },
        [this, fileName](bool ok, const QString& why) {
            exporting_ = false;
            showCount();
            // The failure text replaces the count just shown, so the status line holds the reason.
            if (!ok) count_->setText(QString("Export to %1 failed: %2").arg(fileName, why));
            // Emitted last, once the status line is final.
            emit exportFinished(ok, why);
        });
}

bool JournalWindow::exportCsv(const QString& fileName) {
    return WaitForExport(this, [&] { startExport(fileName); });
}

void JournalWindow::exportClicked() {
    const QString name =
        QFileDialog::getSaveFileName(this, "Export journal", "journal.csv", "CSV files (*.csv)");
    // An empty name means the dialog was cancelled.
    if (name.isEmpty()) return;
    // Connected before the export starts and single-shot, so each click raises at most one
    // warning, for its own export, and the connections do not pile up.
    connect(
        this, &JournalWindow::exportFinished, this,
        [this, name](bool ok, const QString& why) {
            if (!ok)
                QMessageBox::warning(
                    this, "Export journal",
                    QString("The journal could not be written to\n%1\n\n%2").arg(name, why));
        },
        Qt::SingleShotConnection);
    startExport(name);
}

}  // namespace records
