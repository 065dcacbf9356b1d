/*
 * Chooses the folder and file names of the SQLite records: the configured data folder or the
 * user's data folder, one file per skid, a fallback file while no skid is known, and a separate
 * name per PLC.
 */
#include "records/DataFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace records {

QString RecordFolder(const QString& dataDir) {
    if (!dataDir.isEmpty()) {
        const QFileInfo info(QDir::fromNativeSeparators(dataDir));
        // A missing or read-only DataDir falls back to the per-user location.
        if (info.isDir() && info.isWritable()) return QDir::cleanPath(info.absoluteFilePath());
    }
    const QString own = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(own);
    return own;
}

QString RecordPath(const QString& folder, int skid) {
    return QDir(folder).filePath(QString("Toravel-skid%1.db").arg(skid));
}

QString LatestRecord(const QString& folder) {
    const QFileInfoList files =
        QDir(folder).entryInfoList({"Toravel-*.db"}, QDir::Files, QDir::Time);
    return files.isEmpty() ? QString() : files.first().absoluteFilePath();
}

QString RecordWithoutSkid(const QString& folder) {
    const QString latest = LatestRecord(folder);
    return latest.isEmpty() ? QDir(folder).filePath("Toravel-station.db") : latest;
}

QString ApartPath(const QString& path, const QString& plc) {
    QString name;
    for (const QChar c : plc) name += c.isLetterOrNumber() || c == '.' || c == ' ' ? c : QChar('-');
    QString base = path;
    if (base.endsWith(".db")) base.chop(3);
    return base + " (" + name.simplified() + ").db";
}

}  // namespace records
