// Waiting for an export a record window carries out on its reading thread, with the window's
// events going on meanwhile: for callers that ask for a file and then read it.
#pragma once

#include <QEventLoop>
#include <QObject>
#include <QString>

namespace records {

// Starts the export with start() and returns once the window's exportFinished(ok, why)
// came: whether the file was written.
template <class Window, class Start>
bool WaitForExport(Window* window, Start start) {
    bool written = false;
    QEventLoop wait;
    QObject::connect(window, &Window::exportFinished, &wait, [&](bool ok, const QString&) {
        written = ok;
        wait.quit();
    });
    start();
    wait.exec();
    return written;
}

}  // namespace records
