"""A desktop for one test: an X server (Xvfb), a session bus and the accessibility bus with
its registry, as a screen reader finds them on a real desktop. Everything is started by
process id and ended the same way; nothing waits a fixed time, each step waits for its
condition (the display number written, the bus address printed, the bus name owned).

    with Desktop() as desk:
        env = desk.environment()      # DISPLAY, DBUS_SESSION_BUS_ADDRESS, ...
        ...

Missing tools raise MissingTool, which the tests turn into a skip that says what is missing.
"""

import os
import shutil
import signal
import subprocess
import tempfile
import time

LIBEXEC = ("/usr/libexec", "/usr/lib/at-spi2-core", "/usr/lib/at-spi2")


class MissingTool(Exception):
    pass


def _find_libexec(name):
    for folder in LIBEXEC:
        path = os.path.join(folder, name)
        if os.access(path, os.X_OK):
            return path
    raise MissingTool(name + " (package at-spi2-core)")


def _need(program, package):
    path = shutil.which(program)
    if not path:
        raise MissingTool("%s (package %s)" % (program, package))
    return path


def wait_for(condition, timeout, what):
    """Polls `condition` until it returns a true value, which it returns; fails after
    `timeout` seconds with `what` in the message."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TimeoutError("gave up waiting for " + what)
        time.sleep(0.02)


def _read_line(fd, timeout, what):
    """Reads one line a child writes to the pipe `fd` (its display number, its address)."""
    data = b""
    deadline = time.monotonic() + timeout
    os.set_blocking(fd, False)
    while not data.endswith(b"\n"):
        try:
            chunk = os.read(fd, 512)
            if not chunk:
                raise RuntimeError(what + ": the program ended before it answered")
            data += chunk
        except BlockingIOError:
            if time.monotonic() > deadline:
                raise TimeoutError("gave up waiting for " + what)
            time.sleep(0.01)
    return data.decode().strip()


class Desktop:
    def __init__(self, width=1280, height=1024):
        self.size = (width, height)
        self.processes = []
        self.folder = None
        self.display = None
        self.session_bus = None

    def __enter__(self):
        xvfb = _need("Xvfb", "xvfb")
        dbus_daemon = _need("dbus-daemon", "dbus-daemon")
        launcher = _find_libexec("at-spi-bus-launcher")
        _find_libexec("at-spi2-registryd")
        try:
            import dbus  # noqa: F401
        except ImportError:
            raise MissingTool("python3 dbus module (package python3-dbus)")
        self.folder = tempfile.mkdtemp(prefix="toravel-desktop-")
        try:
            self._start(xvfb, dbus_daemon, launcher)
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def _spawn(self, argv, **kwargs):
        process = subprocess.Popen(argv, start_new_session=True, **kwargs)
        self.processes.append(process)
        return process

    def _start(self, xvfb, dbus_daemon, launcher):
        # The X server: -displayfd picks a free display and writes its number when ready.
        read, write = os.pipe()
        self._spawn([xvfb, "-displayfd", str(write), "-screen", "0",
                     "%dx%dx24" % self.size, "-nolisten", "tcp", "-noreset"],
                    pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        self.display = ":" + _read_line(read, 30, "the X server's display number")
        os.close(read)

        # The session bus, on a socket in our own folder.
        read, write = os.pipe()
        self._spawn([dbus_daemon, "--session", "--nofork", "--nopidfile",
                     "--address=unix:dir=" + self.folder, "--print-address=%d" % write],
                    pass_fds=(write,), stdout=subprocess.DEVNULL)
        os.close(write)
        self.session_bus = _read_line(read, 30, "the session bus address")
        os.close(read)

        # The accessibility bus: the launcher owns org.a11y.Bus on the session bus and
        # starts the bus the toolkits and screen readers meet on; the registry is started
        # there on demand.
        env = self.environment()
        self._spawn([launcher, "--launch-immediately"], env=env,
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        import dbus
        bus = dbus.bus.BusConnection(self.session_bus)
        wait_for(lambda: bus.name_has_owner("org.a11y.Bus"), 30, "the accessibility bus")
        a11y = bus.get_object("org.a11y.Bus", "/org/a11y/bus")
        # What a screen reader says when it starts: the toolkits expose their trees.
        a11y.Set("org.a11y.Status", "ScreenReaderEnabled", dbus.Boolean(True),
                 dbus_interface="org.freedesktop.DBus.Properties")
        self.a11y_bus = str(a11y.GetAddress(dbus_interface="org.a11y.Bus"))
        bus.close()

    def environment(self, base=None):
        env = dict(os.environ if base is None else base)
        for name in ("WAYLAND_DISPLAY", "AT_SPI_BUS_ADDRESS", "QT_QPA_PLATFORM",
                     "QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "QT_ACCESSIBILITY",
                     "NO_AT_BRIDGE", "XAUTHORITY"):
            env.pop(name, None)
        env["DISPLAY"] = self.display
        env["DBUS_SESSION_BUS_ADDRESS"] = self.session_bus
        env["XDG_RUNTIME_DIR"] = self.folder
        return env

    def use_here(self):
        """Points this process (the screen reader's side) at the desktop."""
        os.environ.update({k: v for k, v in self.environment().items()
                           if k in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR")})
        os.environ.pop("AT_SPI_BUS_ADDRESS", None)

    def __exit__(self, *exc):
        for process in reversed(self.processes):
            if process.poll() is None:
                try:
                    os.killpg(process.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
        for process in reversed(self.processes):
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()
        self.processes = []
        if self.folder:
            shutil.rmtree(self.folder, ignore_errors=True)
            self.folder = None
        return False
