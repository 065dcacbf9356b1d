// CSV files of the journal's and the trends' shown rows: UTF-8 with a byte order mark (so
// spreadsheets pick the encoding), ISO 8601 local times with their UTC offset, numbers with
// the user's decimal separator. Where that separator is a comma the fields are separated
// by semicolons, else by commas.
#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <vector>

#include "records/Event.h"

namespace records {

QChar CsvSeparator(const QLocale& locale);
// One line, fields quoted where they hold the separator, a quote or a line break.
QString CsvLine(const QStringList& fields, QChar separator);
// "2027-01-15T10:00:00.250+01:00" in the PC's time zone.
QString IsoLocalTime(int64_t utcMs);
// Whether the wall-clock time at utcMs also stands for another moment in the zone (the
// hour the clocks go back).
bool LocalTimeRepeats(int64_t utcMs, const QTimeZone& zone);
// An offset from UTC in seconds as "+01:00".
QString OffsetText(int seconds);
// A register value divided by its scale, shortest form, the locale's separator.
QString CsvNumber(int32_t value, int divisor, const QLocale& locale);

struct StoredEvent {
    int64_t id = 0;
    Event event;
};
QByteArray EventsCsv(const std::vector<StoredEvent>& rows, const QLocale& locale);

// A trend column: register index 0..21 in R100..R121, its heading and scale.
struct TrendColumn {
    int index;
    QString heading;
    int divisor;
};
QByteArray SamplesCsv(const std::vector<Sample>& rows, const std::vector<TrendColumn>& columns,
                      const QLocale& locale);

// Writes data as the whole of fileName (a new file put in place when complete); empty when
// it worked, else why not, in plain words.
QString WriteWhole(const QString& fileName, const QByteArray& data);

}  // namespace records
