/*
 * Finds the folder that holds the station's clip, and builds the clip's path from a folder. On
 * Windows the folder is fixed. Elsewhere three folders relative to the executable are tried in
 * order, and the first one that holds the clip is returned.
 */
#include "config/DataDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace config {

namespace {
constexpr const char* kClipName = "Skid6.avi";
}

QString DefaultCommonDir() {
#ifdef Q_OS_WIN
    return "C:\\Program Files\\Common Files\\Skid\\";
#else
    const QString appDir = QCoreApplication::applicationDirPath();
    const QStringList candidates = {
        appDir + "/../share/toravel",  // installed: <prefix>/bin/toravel
        appDir + "/../resources",      // build tree: <build>/app/toravel
        appDir + "/../../resources",   // build tree, deeper targets (tests, bench)
    };
    for (const QString& dir : candidates) {
        if (QFileInfo::exists(dir + "/" + kClipName))
            return QDir::cleanPath(QDir(dir).absolutePath()) + "/";
    }
    // When no candidate holds the clip, the installed location is returned anyway, made absolute,
    // cleaned and ending in "/".
    return QDir::cleanPath(QDir(candidates.front()).absolutePath()) + "/";
#endif
}

QString ClipPath(const QString& commonDir) {
    return commonDir + QDir::separator() + kClipName;
}

}  // namespace config
