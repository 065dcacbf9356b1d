#include "records/DataFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace records {

QString RecordFolder(const QString& dataDir) {
    if (!dataDir.isEmpty()) {
        const QFileInfo info(QDir::fromNativeSeparators(dataDir));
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
        QDir(folder).entryInfoList({"Toravel-skid*.db"}, QDir::Files, QDir::Time);
    return files.isEmpty() ? QString() : files.first().absoluteFilePath();
}

}  // namespace records
