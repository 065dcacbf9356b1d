#include "softplc/server/SerialLine.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "modbus/BaudRates.h"

namespace softplc::server {

namespace {

// B0 marks a rate with no entry here. It is the single table behind both the option check and the
// line setup.
speed_t SpeedOf(int baud) {
    switch (baud) {
        case 1200:
            return B1200;
        case 2400:
            return B2400;
        case 4800:
            return B4800;
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        case 115200:
            return B115200;
        case 230400:
            return B230400;
        default:
            return B0;
    }
}

}  // namespace

bool SerialBaudSupported(int baud) {
    // A rate must be a Modbus baud rate and also have a termios speed.
    return modbus::IsBaudRate(baud) && SpeedOf(baud) != B0;
}

// For example, 19200, 8, 'E' and 1 give "19200 8E1".
std::string SerialFraming(const SerialSettings& s) {
    return std::to_string(s.baud) + " " + std::to_string(s.dataBits) + s.parity +
           std::to_string(s.stopBits);
}

int OpenSerialLine(const SerialSettings& s, std::string* error) {
    // Reads errno, so errno must already describe the failure when this is called. It closes fd
    // when fd is open and always returns -1.
    auto failed = [&](const std::string& what, int fd) {
        if (error) *error = what + ": " + std::strerror(errno);
        if (fd >= 0) ::close(fd);
        return -1;
    };
    // O_NOCTTY keeps the line from becoming the controlling terminal.
    const int fd = ::open(s.device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return failed("cannot open " + s.device, -1);
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) return failed(s.device + " is not a serial line", fd);
    ::cfmakeraw(&tio);
    // Clears size, parity, stop bits and hardware flow control before setting them from the
    // settings.
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    tio.c_cflag |= CLOCAL | CREAD | (s.dataBits == 7 ? CS7 : CS8);
    if (s.parity != 'N') tio.c_cflag |= PARENB;
    if (s.parity == 'O') tio.c_cflag |= PARODD;
    if (s.stopBits == 2) tio.c_cflag |= CSTOPB;
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    // With both set to 0, a read returns at once with 0 when nothing waits, and the server's read
    // loop takes 0 as "nothing more".
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    const speed_t speed = SpeedOf(s.baud);
    if (speed == B0) {
        // Set by hand so the error text gives a reason; no call has failed at this point.
        errno = EINVAL;
        return failed("unsupported baud rate " + std::to_string(s.baud), fd);
    }
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
        // A pseudo-terminal carries no parity and, once set up, refuses a setup asking
        // for it; the bytes still pass unchanged, so it is served without.
        tio.c_cflag &= ~static_cast<tcflag_t>(PARENB | PARODD);
        // The retry without parity happens only if parity was asked for. With 'N' the first
        // failure is final.
        if (s.parity == 'N' || ::tcsetattr(fd, TCSANOW, &tio) != 0)
            return failed("cannot set up " + s.device, fd);
    }
    ::tcflush(fd, TCIOFLUSH);
    // Bytes left over from before the open were discarded by the flush above, so the first frame
    // read starts clean.
    return fd;
}

}  // namespace softplc::server
