/*
 * When a restart is flagged, it clears the flag, puts back the display size applied at start and
 * starts the program with the caller's starter, or detached when none is given.
 */
#include "app/Restart.h"

#include <QProcess>

#include "config/DisplaySize.h"

namespace {

bool StartDetached(const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
}

}  // namespace

bool RestartIfRequested(const QString& program, const QStringList& arguments, StartProgram start) {
    if (!config::RestartRequested()) return false;
    config::RequestRestart(false);
    config::UndoAppliedDisplaySize();
    return (start ? start : StartDetached)(program, arguments);
}
