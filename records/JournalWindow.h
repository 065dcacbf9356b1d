// The journal window: the record's events, newest first, with filters, search and export.
#pragma once

#include <QDateTime>
#include <QWidget>

#include "records/Queries.h"

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QTableView;
class QTimer;

namespace records {

class JournalModel;
class Recorder;

QStringList JournalKindChoices();
QStringList JournalRangeChoices();
// The filter the window's controls stand for.
JournalFilter MakeJournalFilter(int kindChoice, int rangeChoice, const QDateTime& from,
                                const QDateTime& to, const QString& search, int64_t nowMs);

class JournalWindow : public QWidget {
    Q_OBJECT
  public:
    explicit JournalWindow(Recorder* recorder, QWidget* parent = nullptr);
    void refresh();
    // Writes the matching rows to fileName off the window's thread and waits, the window
    // going on meanwhile; false, with the reason in the status line, when it could not.
    bool exportCsv(const QString& fileName);
    // Starts the export; the outcome shows in the window (a message when it failed).
    void startExport(const QString& fileName);
    JournalModel* model() const { return model_; }
    QTableView* table() const { return table_; }
    // The line below the table: the count, a query under way, an export, or an error.
    QString statusLine() const;

  signals:
    void exportFinished(bool ok, const QString& why);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void applyFilter();
    void exportClicked();
    void showCount();
    void newEventsWritten();

    Recorder* recorder_;
    JournalModel* model_;
    QComboBox* kind_;
    QComboBox* range_;
    QDateTimeEdit* from_;
    QDateTimeEdit* to_;
    QLineEdit* search_;
    QTableView* table_;
    QLabel* count_;
    QLabel* path_;
    QTimer* typing_;
    bool exporting_ = false;
};

}  // namespace records
