#include "config/DisplaySize.h"

#include <algorithm>

#include "config/RegistryIni.h"

namespace config {

namespace {
constexpr const char* kSection = "View";
constexpr const char* kValue = "Size";
}  // namespace

int DisplaySizeFromText(const QString& text) {
    bool ok = false;
    const int percent = text.trimmed().toInt(&ok);
    if (ok && std::find(kDisplaySizes.begin(), kDisplaySizes.end(), percent) != kDisplaySizes.end())
        return percent;
    return 100;
}

int StoredDisplaySize() {
    RegistryIni toravel(kToravelKey);
    return DisplaySizeFromText(toravel.readStringOr(kSection, kValue, "100"));
}

void StoreDisplaySize(int percent) {
    RegistryIni toravel(kToravelKey);
    toravel.writeString(kSection, kValue,
                        QString::number(DisplaySizeFromText(QString::number(percent))));
}

QByteArray ScaleFactorFor(int percent, const QByteArray& already) {
    bool ok = false;
    double base = already.toDouble(&ok);
    if (!ok || base <= 0) base = 1;
    return QByteArray::number(base * DisplaySizeFromText(QString::number(percent)) / 100.0);
}

void ApplyStoredDisplaySize() {
    const int percent = StoredDisplaySize();
    if (percent == 100) return;
    qputenv("QT_SCALE_FACTOR", ScaleFactorFor(percent, qgetenv("QT_SCALE_FACTOR")));
}

}  // namespace config
