/*
 * Builds the CSV exports of journal events and trend samples and writes them to disk. Each row
 * goes through CsvLine with the locale-chosen separator, times go through IsoLocalTime, and trend
 * values go through CsvNumber. Both exports are prefixed with the UTF-8 byte order mark before
 * WriteWhole replaces the target file as a whole. LocalTimeRepeats and OffsetText serve callers
 * that label ambiguous local times.
 */
#include "records/Csv.h"

#include <QDateTime>
#include <QSaveFile>
#include <cstdlib>

namespace records {

QChar CsvSeparator(const QLocale& locale) {
    // A comma decimal point, as in German, gives ";" so that "12,5" stays one field.
    return locale.decimalPoint() == QLatin1String(",") ? QChar(';') : QChar(',');
}

QString CsvLine(const QStringList& fields, QChar separator) {
    QStringList out;
    for (const QString& field : fields) {
        // A field is quoted only when needed, with inner quotes doubled: a"b becomes "a""b".
        if (field.contains(separator) || field.contains('"') || field.contains('\n') ||
            field.contains('\r')) {
            QString quoted = field;
            quoted.replace("\"", "\"\"");
            out << "\"" + quoted + "\"";
        } else {
            out << field;
        }
    }
    // Lines end in CRLF, including the last.
    return out.join(separator) + "\r\n";
}

QString IsoLocalTime(int64_t utcMs) {
    // The fixed offset of the local zone at that instant is attached, so the text carries "+01:00"
    // and not a zone name.
    return QDateTime::fromMSecsSinceEpoch(utcMs)
        .toOffsetFromUtc(QDateTime::fromMSecsSinceEpoch(utcMs).offsetFromUtc())
        .toString(Qt::ISODateWithMs);
}

bool LocalTimeRepeats(int64_t utcMs, const QTimeZone& zone) {
    const int offset = zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(utcMs, Qt::UTC));
    // The same wall-clock time under another offset the zone had within a day of it.
    for (const int64_t around : {utcMs - 86'400'000LL, utcMs + 86'400'000LL}) {
        const int other = zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(around, Qt::UTC));
        if (other == offset) continue;
        // With offset +7200 and other +3600 the twin lies 3600 s later; its local time equals the
        // original one when the zone there already uses the other offset.
        const int64_t twin = utcMs + (static_cast<int64_t>(offset) - other) * 1000;
        if (zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(twin, Qt::UTC)) == other) return true;
    }
    return false;
}

QString OffsetText(int seconds) {
    // The sign is taken apart from the magnitude, so -5400 gives "-01:30".
    const int minutes = std::abs(seconds) / 60;
    return QString("%1%2:%3")
        .arg(seconds < 0 ? '-' : '+')
        .arg(minutes / 60, 2, 10, QChar('0'))
        .arg(minutes % 60, 2, 10, QChar('0'));
}

QString CsvNumber(int32_t value, int divisor, const QLocale& locale) {
    // A divisor of 1 or less leaves the value unscaled; 1234 with divisor 10 gives 123.4, shown as
    // "123,4" in a comma locale.
    const double scaled = divisor > 1 ? static_cast<double>(value) / divisor : value;
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    return plain.toString(scaled, 'g', 15);
}

namespace {
QByteArray Utf8WithMark(const QString& text) {
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}
}  // namespace

QByteArray EventsCsv(const std::vector<StoredEvent>& rows, const QLocale& locale) {
    const QChar sep = CsvSeparator(locale);
    // Station and PLC come last: files of earlier versions keep their columns' places.
    QString text = CsvLine({"Time", "Kind", "Text", "Details", "Station", "PLC"}, sep);
    for (const StoredEvent& row : rows)
        text += CsvLine({IsoLocalTime(row.event.utcMs), KindName(row.event.kind), row.event.text,
                         row.event.details, row.event.station, row.event.plc},
                        sep);
    return Utf8WithMark(text);
}

QByteArray SamplesCsv(const std::vector<Sample>& rows, const std::vector<TrendColumn>& columns,
                      const QLocale& locale) {
    const QChar sep = CsvSeparator(locale);
    QStringList heading{"Time"};
    for (const TrendColumn& c : columns) heading << c.heading;
    QString text = CsvLine(heading, sep);
    for (const Sample& row : rows) {
        QStringList fields{IsoLocalTime(row.utcMs)};
        for (const TrendColumn& c : columns)
            fields << (row.values ? CsvNumber((*row.values)[static_cast<size_t>(c.index)],
                                              c.divisor, locale)
                                  : QString());
        text += CsvLine(fields, sep);
    }
    return Utf8WithMark(text);
}

QString WriteWhole(const QString& fileName, const QByteArray& data) {
    // QSaveFile writes elsewhere and puts the file in place only on commit, so a failure leaves an
    // existing file unchanged.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    // A short write counts as a failure.
    if (file.write(data) != data.size()) return file.errorString();
    if (!file.commit()) return file.errorString();
    return QString();
}

}  // namespace records
