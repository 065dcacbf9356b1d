// The journal's rows as a table model that loads pages on demand, so a year of events
// opens as fast as a day. Every query runs on the model's reading thread: a search over ten
// years never holds up the window, and a newer filter replaces one not yet run.
#pragma once

#include <QAbstractTableModel>
#include <QTimeZone>

#include "records/Queries.h"

namespace records {

class RecordReader;

class JournalModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    static constexpr int kPage = 500;
    explicit JournalModel(QObject* parent = nullptr);
    ~JournalModel() override;

    // Reads from the record at path (read-only, a connection of the reading thread's own).
    void setRecord(const QString& path);
    const QString& record() const { return path_; }
    void setFilter(const JournalFilter& filter);
    // Loads the first page again (another record, or the filter's times moved on).
    void reload();
    // New events were written: they are added above the rows shown, which stay as they are.
    void addNewEvents();
    int matching() const { return total_; }
    const std::vector<StoredEvent>& loaded() const { return rows_; }
    // Why the record could not be read, empty when it could.
    const QString& error() const { return error_; }
    // Writes every matching row as CSV to fileName on the reading thread; done(ok, why) on
    // the window's thread, progress(rows so far, of total) meanwhile.
    void exportCsv(const QString& fileName, std::function<void(int, int)> progress,
                   std::function<void(bool, QString)> done);
    // Waits until every query asked so far is done and shown (tests).
    void sync();
    bool loading() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

  signals:
    // The first page of a filter has been shown (count and rows new).
    void firstPageShown();
    // This many new rows were put above the others.
    void rowsAddedAbove(int count);

  private:
    RecordReader* reader_;
    QString path_;
    JournalFilter filter_;
    std::vector<StoredEvent> rows_;
    int total_ = 0;
    int64_t newestId_ = 0;
    uint64_t generation_ = 0;
    bool fetching_ = false;
    QString error_;
};

// The colour a row is shown in: alarms raised red, cleared green, faults of the record
// amber; invalid for the others.
QColor JournalRowColour(EventKind kind);
// A time shown in the journal: local, "yyyy-MM-dd HH:mm:ss"; where the local time repeats
// (the hour the clocks go back) with its offset from UTC, "2026-10-25 02:00:49 +01:00".
QString JournalTime(int64_t utcMs, const QTimeZone& zone = QTimeZone::systemTimeZone());

}  // namespace records
