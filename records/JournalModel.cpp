#include "records/JournalModel.h"

#include <QAtomicInt>
#include <QColor>
#include <QDateTime>

namespace records {

namespace {
QString NewConnection() {
    static QAtomicInt counter;
    return QString("toravel-journal-%1").arg(counter.fetchAndAddRelaxed(1));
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

QString JournalTime(int64_t utcMs) {
    return QDateTime::fromMSecsSinceEpoch(utcMs).toString("yyyy-MM-dd HH:mm:ss");
}

JournalModel::JournalModel(QObject* parent)
    : QAbstractTableModel(parent), connection_(NewConnection()) {}

JournalModel::~JournalModel() {
    db_.close();
    db_ = QSqlDatabase();
    if (QSqlDatabase::contains(connection_)) QSqlDatabase::removeDatabase(connection_);
}

void JournalModel::setRecord(const QString& path) {
    if (db_.isValid() && db_.databaseName() == path && db_.isOpen()) return;
    db_ = OpenReader(path, connection_);
    reload();
}

void JournalModel::setFilter(const JournalFilter& filter) {
    filter_ = filter;
    reload();
}

void JournalModel::reload() {
    beginResetModel();
    rows_.clear();
    total_ = 0;
    if (db_.isOpen()) {
        total_ = JournalCount(db_, filter_);
        rows_ = JournalPage(db_, filter_, 0, kPage);
    }
    endResetModel();
}

void JournalModel::fetchAll() {
    while (canFetchMore(QModelIndex())) fetchMore(QModelIndex());
}

int JournalModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int JournalModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 4;
}

QVariant JournalModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return QVariant();
    const Event& e = rows_[static_cast<size_t>(index.row())].event;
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
        }
    }
    if (role == Qt::BackgroundRole) {
        const QColor colour = JournalRowColour(e.kind);
        if (colour.isValid()) return colour;
    }
    return QVariant();
}

QVariant JournalModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QVariant();
    const char* names[] = {"Time", "Kind", "Event", "Details"};
    return section >= 0 && section < 4 ? QString(names[section]) : QVariant();
}

bool JournalModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && static_cast<int>(rows_.size()) < total_;
}

void JournalModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) return;
    std::vector<StoredEvent> more =
        JournalPage(db_, filter_, static_cast<int>(rows_.size()), kPage);
    if (more.empty()) {
        total_ = static_cast<int>(rows_.size());
        return;
    }
    const int first = static_cast<int>(rows_.size());
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(more.size()) - 1);
    rows_.insert(rows_.end(), more.begin(), more.end());
    endInsertRows();
}

}  // namespace records
