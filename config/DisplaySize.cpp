/*
 * Keeps the per-user display size and turns it into the toolkit's scale factor variable.
 * ApplyStoredDisplaySize records the size in effect. For any size but 100 it also saves whether
 * the variable was set and its value, so that UndoAppliedDisplaySize can put it back. The restart
 * flag is only stored here.
 */
#include "config/DisplaySize.h"

#include <algorithm>

#include "config/RegistryIni.h"

namespace config {

namespace {
constexpr const char* kSection = "View";
constexpr const char* kValue = "Size";
constexpr const char* kScaleVariable = "QT_SCALE_FACTOR";

int g_inEffect = 100;
// The scale factor variable as the station found it: whether it was set, and its value.
bool g_applied = false;
bool g_hadScaleFactor = false;
QByteArray g_foundScaleFactor;
bool g_restartRequested = false;
}  // namespace

int DisplaySizeFromText(const QString& text) {
    bool ok = false;
    const int percent = text.trimmed().toInt(&ok);
    // Only the listed sizes pass, so "110", "abc" or an empty text give 100.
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
    // Passing the number through DisplaySizeFromText stores 100 for any size outside the list.
    toravel.writeString(kSection, kValue,
                        QString::number(DisplaySizeFromText(QString::number(percent))));
}

QByteArray ScaleFactorFor(int percent, const QByteArray& already) {
    bool ok = false;
    double base = already.toDouble(&ok);
    // A missing, unparsable or non-positive factor counts as 1. For example, "1.5" already set and
    // a size of 150 give 1.5 * 150 / 100 = "2.25".
    if (!ok || base <= 0) base = 1;
    return QByteArray::number(base * DisplaySizeFromText(QString::number(percent)) / 100.0);
}

void ApplyStoredDisplaySize() {
    const int percent = StoredDisplaySize();
    g_inEffect = percent;
    // At 100 the variable is left alone and nothing is recorded, so an undo does nothing.
    if (percent == 100) return;
    g_applied = true;
    g_hadScaleFactor = qEnvironmentVariableIsSet(kScaleVariable);
    g_foundScaleFactor = qgetenv(kScaleVariable);
    qputenv(kScaleVariable, ScaleFactorFor(percent, g_foundScaleFactor));
}

int DisplaySizeInEffect() {
    return g_inEffect;
}

void UndoAppliedDisplaySize() {
    if (!g_applied) return;
    if (g_hadScaleFactor)
        qputenv(kScaleVariable, g_foundScaleFactor);
    else
        qunsetenv(kScaleVariable);
    g_applied = false;
}

void RequestRestart(bool requested) {
    g_restartRequested = requested;
}

bool RestartRequested() {
    return g_restartRequested;
}

}  // namespace config
