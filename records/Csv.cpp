#include "records/Csv.h"

#include <QDateTime>

namespace records {

QChar CsvSeparator(const QLocale& locale) {
    return locale.decimalPoint() == QLatin1String(",") ? QChar(';') : QChar(',');
}

QString CsvLine(const QStringList& fields, QChar separator) {
    QStringList out;
    for (const QString& field : fields) {
        if (field.contains(separator) || field.contains('"') || field.contains('\n') ||
            field.contains('\r')) {
            QString quoted = field;
            quoted.replace("\"", "\"\"");
            out << "\"" + quoted + "\"";
        } else {
            out << field;
        }
    }
    return out.join(separator) + "\r\n";
}

QString IsoLocalTime(int64_t utcMs) {
    return QDateTime::fromMSecsSinceEpoch(utcMs)
        .toOffsetFromUtc(QDateTime::fromMSecsSinceEpoch(utcMs).offsetFromUtc())
        .toString(Qt::ISODateWithMs);
}

QString CsvNumber(int32_t value, int divisor, const QLocale& locale) {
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
    QString text = CsvLine({"Time", "Kind", "Text", "Details"}, sep);
    for (const StoredEvent& row : rows)
        text += CsvLine({IsoLocalTime(row.event.utcMs), KindName(row.event.kind), row.event.text,
                         row.event.details},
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

}  // namespace records
