/*
 * A signal handler writes one byte to one end of a Unix socket pair. A QSocketNotifier on the
 * other end reads it in the window thread and closes the window.
 */
#include "app/StopSignals.h"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QWidget>

namespace {

// -1 means the pair is not made yet; later calls reuse it.
int g_stopSocket[2] = {-1, -1};

extern "C" void OnStopSignal(int) {
    const char byte = 1;
    // Only an async-signal-safe call here; a full socket means a close is on its way anyway.
    [[maybe_unused]] const ssize_t written = ::write(g_stopSocket[0], &byte, 1);
}

}  // namespace

void CloseOnStopSignals(QWidget& window) {
    // If socketpair fails, no handler is installed and the signals keep their default action.
    if (g_stopSocket[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_stopSocket) != 0) return;
    auto* notifier = new QSocketNotifier(g_stopSocket[1], QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
        char byte = 0;
        [[maybe_unused]] const ssize_t got = ::read(g_stopSocket[1], &byte, 1);
        window.close();
    });
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // Calls interrupted by these signals resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) ::sigaction(signal, &action, nullptr);
}
