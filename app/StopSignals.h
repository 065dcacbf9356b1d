// The station closes as the operator's Exit does when the system asks it to stop: SIGTERM
// (shut-down, log-out, systemctl stop), SIGHUP (its terminal went away) and SIGINT (Ctrl+C
// in a terminal). The window's close then says so to the record ("Station closed", the
// trends break there) and the record writes out what it holds, so a shut-down leaves no
// bridge across the time the station was away.
#pragma once

class QWidget;

// Closes the window when one of the stop signals arrives; the signal handler itself only
// writes one byte to a socket the window thread listens to.
void CloseOnStopSignals(QWidget& window);
