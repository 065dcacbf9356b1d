/*
 * Keeps a newest-first window onto the record's events for a table view. Each query is posted to
 * the reader as a closure that reads the database and returns a second closure, which applies the
 * result to the model's rows. A generation counter, bumped by each reload, makes results of older
 * filters drop when they arrive, so reload, addNewEvents and fetchMore may overlap. reload
 * replaces all rows, addNewEvents puts rows on top from the newest id seen, and fetchMore appends
 * the next page at the bottom.
 */
#include "records/JournalModel.h"

#include <QColor>
#include <QDateTime>
#include <QLocale>
#include <QPointer>
#include <QSqlError>
#include <set>

#include "records/Csv.h"
#include "records/RecordReader.h"

namespace records {

namespace {

// One tag per kind of query posted to the reader, passed as the second argument of each post.
enum Kind { kFirstPage, kMore, kNew, kExport };

// Falls back to a fixed sentence when the driver reports no error, so the window never shows an
// empty reason.
QString ReadError(QSqlDatabase& db) {
    const QSqlError error = db.lastError();
    return error.isValid() ? error.text() : QString("the record cannot be opened");
}

}  // namespace

QColor JournalRowColour(EventKind kind) {
    switch (kind) {
        case EventKind::AlarmRaised:
            return QColor(0xFF, 0xC8, 0xC8);
        case EventKind::AlarmCleared:
            return QColor(0xD0, 0xF0, 0xD0);
        case EventKind::Recording:
            return QColor(0xFF, 0xE8, 0xB0);
        default:
            return QColor();
    }
}

// The offset is added only in the repeated hour, so two instants that read the same on the clock
// can still be told apart; elsewhere the text has no offset.
QString JournalTime(int64_t utcMs, const QTimeZone& zone) {
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(utcMs, zone);
    QString text = local.toString("yyyy-MM-dd HH:mm:ss");
    if (LocalTimeRepeats(utcMs, zone)) text += " " + OffsetText(local.offsetFromUtc());
    return text;
}

JournalModel::JournalModel(QObject* parent)
    : QAbstractTableModel(parent), reader_(new RecordReader(this)) {}

JournalModel::~JournalModel() {
    delete reader_;  // its thread ends before the rows its results go to
}

// An unchanged path does nothing; a different one reloads the first page at once.
void JournalModel::setRecord(const QString& path) {
    if (path == path_) return;
    path_ = path;
    reload();
}

// Always reloads, even when the new filter equals the old one.
void JournalModel::setFilter(const JournalFilter& filter) {
    filter_ = filter;
    reload();
}

void JournalModel::reload() {
    // Bumping the generation makes every result still in flight for the previous filter drop on
    // arrival, including a pending page from fetchMore or new rows from addNewEvents.
    const uint64_t generation = ++generation_;
    // That dropped page never reaches its own fetching_ reset, so it is cleared here; otherwise
    // fetchMore would stay blocked under the new filter.
    fetching_ = false;
    // Copied by value because the query closure reads it on the reading thread while filter_ may
    // be replaced meanwhile.
    const JournalFilter filter = filter_;
    reader_->post(path_, kFirstPage, [this, generation, filter](QSqlDatabase& db) {
        struct Result {
            int total = 0;
            int64_t newest = 0;
            std::vector<StoredEvent> rows;
            QString error;
        };
        // Held by shared pointer so the applying closure shares what the query closure filled in.
        auto result = std::make_shared<Result>();
        if (!db.isOpen()) {
            result->error = ReadError(db);
        } else {
            // A failed count sets the error and skips the page, leaving zero rows and the reason
            // for the window to show.
            result->total = JournalCount(db, filter, &result->error);
            if (result->error.isEmpty()) {
                result->rows = JournalPage(db, filter, 0, kPage);
                // The newest id at the time of the first page is where addNewEvents reads on from.
                result->newest = NewestEventId(db);
            }
        }
        return RecordReader::Apply([this, generation, result] {
            if (generation != generation_) return;  // a newer filter is on its way
            beginResetModel();
            rows_ = std::move(result->rows);
            total_ = result->total;
            newestId_ = result->newest;
            error_ = result->error;
            endResetModel();
            emit firstPageShown();
        });
    });
}

void JournalModel::addNewEvents() {
    if (reader_->busy()) {
        // A first page is on its way and holds them; a page on its way below is kept.
        return reload();
    }
    const uint64_t generation = generation_;
    const JournalFilter filter = filter_;
    // Example: with newestId_ at 1200, only matching rows with an id above 1200 are read.
    const int64_t since = newestId_;
    reader_->post(path_, kNew, [this, generation, filter, since](QSqlDatabase& db) {
        auto rows = std::make_shared<std::vector<StoredEvent>>();
        // Starts at since, so a closed database never moves newestId_ backwards.
        auto newest = std::make_shared<int64_t>(since);
        if (db.isOpen()) {
            *rows = JournalSince(db, filter, since);
            *newest = std::max(since, NewestEventId(db));
        }
        return RecordReader::Apply([this, generation, rows, newest] {
            if (generation != generation_) return;
            // Taken as the maximum because two of these queries may finish in either order.
            newestId_ = std::max(newestId_, *newest);
            if (rows->empty()) return;
            const int count = static_cast<int>(rows->size());
            // JournalSince returns newest first, so inserting the batch at row 0 keeps rows_
            // newest first.
            beginInsertRows(QModelIndex(), 0, count - 1);
            rows_.insert(rows_.begin(), rows->begin(), rows->end());
            // total_ grows with the insert so canFetchMore still compares loaded rows with all
            // matching rows.
            total_ += count;
            endInsertRows();
            emit rowsAddedAbove(count);
        });
    });
}

void JournalModel::exportCsv(const QString& fileName, std::function<void(int, int)> progress,
                             std::function<void(bool, QString)> done) {
    const JournalFilter filter = filter_;
    // A guarded pointer, because the export may outlive the model: progress is dropped once the
    // model is gone, while done is still called.
    QPointer<JournalModel> self(this);
    reader_->post(path_, kExport, [self, filter, fileName, progress, done](QSqlDatabase& db) {
        QString why;
        std::vector<StoredEvent> rows;
        if (!db.isOpen()) why = ReadError(db);
        // Counted once at the start; the loop then pages by offset until that many rows are
        // collected. Example: 12,000 reads pages of 5,000, 5,000 and 2,000, reporting 5,000,
        // 10,000 and 12,000 of 12,000.
        const int total = why.isEmpty() ? JournalCount(db, filter, &why) : 0;
        constexpr int kExportPage = 5000;
        while (why.isEmpty() && static_cast<int>(rows.size()) < total) {
            std::vector<StoredEvent> page =
                JournalPage(db, filter, static_cast<int>(rows.size()), kExportPage);
            // An empty page, as when rows were removed after the count, ends the loop instead of
            // asking for it again.
            if (page.empty()) break;
            rows.insert(rows.end(), std::make_move_iterator(page.begin()),
                        std::make_move_iterator(page.end()));
            const int so = static_cast<int>(rows.size());
            if (progress && self)
                QMetaObject::invokeMethod(self.data(), [self, progress, so, total] {
                    if (self) progress(so, total);
                });
        }
        // The file is written only when every read succeeded; the text WriteWhole returns becomes
        // the reason, empty meaning success.
        if (why.isEmpty()) why = WriteWhole(fileName, EventsCsv(rows, QLocale()));
        return RecordReader::Apply([done, why] {
            if (done) done(why.isEmpty(), why);
        });
    });
}

void JournalModel::sync() {
    reader_->sync();
    // A page asked for by the view while the first one came in.
    reader_->sync();
}

bool JournalModel::loading() const {
    return reader_->busy();
}

int JournalModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int JournalModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 6;
}

QVariant JournalModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return QVariant();
    const Event& e = rows_[static_cast<size_t>(index.row())].event;
    // The tooltip repeats the cell's text, so a cell cut off by its column width can be read in
    // full.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        switch (index.column()) {
            case 0:
                return JournalTime(e.utcMs);
            case 1:
                return KindName(e.kind);
            case 2:
                return e.text;
            case 3:
                return e.details;
            case 4:
                return e.station;
            case 5:
                return e.plc;
        }
    }
    if (role == Qt::BackgroundRole) {
        const QColor colour = JournalRowColour(e.kind);
        // Kinds without a colour fall through to an empty value, so the view keeps its default
        // background.
        if (colour.isValid()) return colour;
    }
    return QVariant();
}

QVariant JournalModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QVariant();
    const char* names[] = {"Time", "Kind", "Event", "Details", "Station", "PLC"};
    return section >= 0 && section < 6 ? QString(names[section]) : QVariant();
}

bool JournalModel::canFetchMore(const QModelIndex& parent) const {
    // Example: 500 of 1,800 matching rows loaded gives true; once all 1,800 are in, the view stops
    // asking.
    return !parent.isValid() && static_cast<int>(rows_.size()) < total_;
}

void JournalModel::fetchMore(const QModelIndex& parent) {
    // fetching_ keeps the view from posting a second request for the same offset while one is
    // pending.
    if (!canFetchMore(parent) || fetching_) return;
    fetching_ = true;
    const uint64_t generation = generation_;
    const JournalFilter filter = filter_;
    const int offset = static_cast<int>(rows_.size());
    reader_->post(path_, kMore, [this, generation, filter, offset](QSqlDatabase& db) {
        auto more = std::make_shared<std::vector<StoredEvent>>();
        if (db.isOpen()) *more = JournalPage(db, filter, offset, kPage);
        return RecordReader::Apply([this, generation, more] {
            if (generation != generation_) return;
            fetching_ = false;
            if (more->empty()) {
                // An empty page means fewer rows match than were counted, so total_ drops to what
                // is loaded and canFetchMore turns false.
                total_ = static_cast<int>(rows_.size());
                return;
            }
            // Rows added above meanwhile may have moved the page down: what is shown already
            // is not shown twice.
            std::set<int64_t> shown;
            // Example: 3 events put on top while offset 500 was pending make the page start 3 rows
            // earlier; those 3 rows already sit at the bottom of rows_ and are skipped. Only the
            // last 2 * kPage rows, 1,000 here, are searched.
            const size_t from = rows_.size() > 2 * kPage ? rows_.size() - 2 * kPage : 0;
            for (size_t i = from; i < rows_.size(); ++i) shown.insert(rows_[i].id);
            std::vector<StoredEvent> fresh;
            for (StoredEvent& row : *more)
                if (!shown.count(row.id)) fresh.push_back(std::move(row));
            if (fresh.empty()) return;
            const int first = static_cast<int>(rows_.size());
            beginInsertRows(QModelIndex(), first, first + static_cast<int>(fresh.size()) - 1);
            rows_.insert(rows_.end(), fresh.begin(), fresh.end());
            endInsertRows();
        });
    });
}

}  // namespace records
