// The journal's rows as a table model that loads pages on demand, so a year of events
// opens as fast as a day.
#pragma once

#include <QAbstractTableModel>
#include <QSqlDatabase>

#include "records/Queries.h"

namespace records {

class JournalModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    static constexpr int kPage = 500;
    explicit JournalModel(QObject* parent = nullptr);
    ~JournalModel() override;

    // Reads from the record at path (read-only, a connection of its own).
    void setRecord(const QString& path);
    void setFilter(const JournalFilter& filter);
    // Reloads the first page (new events arrived).
    void reload();
    int matching() const { return total_; }
    const std::vector<StoredEvent>& loaded() const { return rows_; }
    // Loads every matching row (export of the shown rows).
    void fetchAll();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

  private:
    QString connection_;
    QSqlDatabase db_;
    JournalFilter filter_;
    std::vector<StoredEvent> rows_;
    int total_ = 0;
};

// The colour a row is shown in: alarms raised red, cleared green, faults of the record
// amber; invalid for the others.
QColor JournalRowColour(EventKind kind);
// A time shown in the journal: local, "yyyy-MM-dd HH:mm:ss".
QString JournalTime(int64_t utcMs);

}  // namespace records
