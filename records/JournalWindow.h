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
    bool exportCsv(const QString& fileName);
    JournalModel* model() const { return model_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void applyFilter();
    void exportClicked();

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
};

}  // namespace records
