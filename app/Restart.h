// Starting the station again after it has shut down, so that a size chosen in View > Size
// takes effect.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// What starts the program: its path and its arguments. The default starts a detached
// process; tests give their own.
using StartProgram = std::function<bool(const QString& program, const QStringList& arguments)>;

// After the event loop has ended and the windows are gone: when a restart was requested,
// puts the toolkit's scale factor back as the station found it (the new station applies
// the stored size itself) and starts the program again with the same arguments. True
// when it was started.
bool RestartIfRequested(const QString& program, const QStringList& arguments,
                        StartProgram start = {});
