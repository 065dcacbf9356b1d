#!/usr/bin/env python3
"""The station as a screen reader finds it: the real program on an X server with the
accessibility bus, read and worked through AT-SPI (pyatspi), as Orca does.

    station_on_bus.py TOOL CASE

TOOL is the station's program; CASE one of the cases below. Exits 0 when the case holds,
1 when it does not, 77 (skipped) with the reason when a tool it needs is missing.
"""

import os
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Desktop, MissingTool, wait_for  # noqa: E402

SKIPPED = 77

# What the operator hears of each value of the picture: its name and unit.
VALUES = [
    ("Water temperature in reaction tank", "\u00b0C"),
    ("H2O2 temperature in storage tank", "\u00b0C"),
    ("FA temperature in storage tank", "\u00b0C"),
    ("Pressure water supply", "Bar"),
    ("Pressure H2O2 in storage tank", "Bar"),
    ("Pressure FA in storage tank", "Bar"),
    ("Redox untreated", "mV"),
    ("Redox treated (-1500 - 1500)", "mV"),
    ("Sewage flow", "m3/h"),
    ("Sewage flow", "%"),
    ("Level of the H2O2 in storage tank", "% level"),
    ("level of the FA in storage tank", "% level"),
    ("Value dosing pump FA", "mL"),
    ("Value dosing pump H2O2", "mL"),
    ("Setpoint dosing pump H2O2", "%"),
    ("Setpoint dosing pump FA", "%"),
    ("Setpoint transfer pump H2O2", "%"),
    ("Setpoint transfer pump FA", "%"),
]

# Every menu and its items, as the menu bar shows them.
MENUS = {
    "Connection": ["On-line", "Off-line", "Connection settings..."],
    "View": ["Size", "100 %", "125 %", "150 %", "200 %"],
    "About": ["Info", "Resourses and I/O"],
    "Records": ["Journal", "Trends", "Keep logged data..."],
}
COMMANDS = ["Exit", "Settings"]  # items of the menu bar itself


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def walk(node, depth=0):
    if node is None or depth > 30:
        return
    yield node
    for i in range(node.childCount):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        yield from walk(child, depth + 1)


def find(node, role=None, name=None, prefix=None):
    for n in walk(node):
        try:
            if role and n.getRoleName() != role:
                continue
            if name is not None and n.name != name:
                continue
            if prefix is not None and not (n.name or "").startswith(prefix):
                continue
            return n
        except Exception:
            continue
    return None


def find_all(node, role):
    return [n for n in walk(node) if n.getRoleName() == role]


def press(node, action="Press", opens_modal=False):
    """Runs an action. One that opens a modal dialog answers only when the dialog closes,
    so its answer is not waited for."""
    actions = node.queryAction()
    names = [actions.getName(i) for i in range(actions.nActions)]
    check(action in names, "%r offers %s, not %s" % (node.name, names, action))
    if not opens_modal:
        actions.doAction(names.index(action))
        return
    import pyatspi
    from gi.repository import GLib
    pyatspi.setTimeout(500, 15000)
    try:
        actions.doAction(names.index(action))
    except GLib.GError:
        pass
    finally:
        pyatspi.setTimeout(25000, 15000)


def states(node):
    import pyatspi
    return {pyatspi.stateToString(s) for s in node.getState().getStates()}


class Station:
    """The station's program, with a home of its own, on the desktop's bus."""

    def __init__(self, desk, program, registry=None):
        self.desk = desk
        self.program = program
        self.registry = registry or {}
        self.home = None
        self.process = None

    def __enter__(self):
        self.home = tempfile.mkdtemp(prefix="toravel-home-")
        config = os.path.join(self.home, ".config")
        for key, text in self.registry.items():
            path = os.path.join(config, "Toravel", "Registry", key + ".ini")
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        env = self.desk.environment()
        env.update(HOME=self.home, XDG_CONFIG_HOME=config,
                   XDG_DATA_HOME=os.path.join(self.home, ".local", "share"),
                   QT_QPA_PLATFORM="xcb", LC_ALL="C.UTF-8")
        self.log = open(os.path.join(self.home, "station.log"), "w+")
        self.process = subprocess.Popen([self.program], env=env, stdout=self.log,
                                        stderr=subprocess.STDOUT, start_new_session=True)
        import pyatspi
        self.pyatspi = pyatspi
        desktop = pyatspi.Registry.getDesktop(0)

        def application():
            check(self.process.poll() is None, "the station ended at start-up")
            for i in range(desktop.childCount):
                app = desktop.getChildAtIndex(i)
                if app is not None and app.name == "Toravel" and app.childCount:
                    return app
            return None

        self.app = wait_for(application, 60, "the station on the accessibility bus")
        self.main = wait_for(lambda: find(self.app, "frame", prefix="Skid Morvandel"), 30,
                             "the main window")
        return self

    def window(self, name, timeout=20):
        return wait_for(lambda: self._window(name), timeout, "the window %r" % name)

    def _window(self, name):
        for i in range(self.app.childCount):
            w = self.app.getChildAtIndex(i)
            if w is not None and w.name == name and "showing" in states(w):
                return w
        return None

    def output(self):
        self.log.flush()
        self.log.seek(0)
        return self.log.read()

    def __exit__(self, *exc):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        if exc[0] is not None:
            sys.stderr.write("---- station output ----\n" + self.output())
        self.log.close()
        shutil.rmtree(self.home, ignore_errors=True)
        return False


def menu_item(station, menu, item):
    bar = find(station.main, "menu bar")
    check(bar is not None, "no menu bar")
    top = find(bar, "menu item", name=menu)
    check(top is not None, "no menu %r" % menu)
    if item is None:
        return top
    found = find(top, "menu item", name=item)
    check(found is not None, "menu %r has no item %r" % (menu, item))
    return found


def values_read(station, online):
    """The value labels' names when each says what it should; None while one does not."""
    number = r"-?\d+([.,]\d+)?"
    heard = []
    names = [n.name or "" for n in find_all(station.main, "label")]
    for (caption, unit) in VALUES:
        pattern = re.escape(caption) + ": " + (number + " " + re.escape(unit) if online
                                               else "no value")
        labels = [name for name in names if re.fullmatch(pattern, name)]
        if not labels:
            return None
        heard.append(labels[0])
    return heard


# ---- The cases --------------------------------------------------------------------------

def case_menus(desk, program):
    """Every menu item is on the bus with its name, and pressing it does what it says."""
    with Station(desk, program) as st:
        for menu, items in MENUS.items():
            for item in items:
                node = menu_item(st, menu, item)
                check(node.queryAction().nActions > 0, "%s > %s cannot be pressed" % (menu, item))
        for command in COMMANDS:
            menu_item(st, command, None)

        # Windows open from the menus.
        for menu, item, title in [(None, "Settings", "Settings "), ("About", "Info", "Info"),
                                  ("About", "Resourses and I/O", "InfoResForm"),
                                  ("Records", "Journal", "Journal"),
                                  ("Records", "Trends", "Trends")]:
            node = menu_item(st, menu, item) if menu else menu_item(st, item, None)
            press(node)
            st.window(title)

        # Dialogs open, and close again by their own buttons on the bus.
        for menu, item, button in [("Connection", "Connection settings...", "Cancel"),
                                   ("Records", "Keep logged data...", "Cancel")]:
            press(menu_item(st, menu, item), opens_modal=True)
            dialog = wait_for(lambda: find(st.app, "dialog"), 20, "the dialog of " + item)
            cancel = wait_for(lambda: find(dialog, "push button", name=button), 10, button)
            press(cancel)
            wait_for(lambda: find(st.app, "dialog") is None, 20, "the dialog to close")

        # On-line and Off-line: the values come, and go again.
        press(menu_item(st, "Connection", "On-line"))
        wait_for(lambda: values_read(st, True), 30, "the values on-line")
        press(menu_item(st, "Connection", "Off-line"))
        wait_for(lambda: values_read(st, False), 30, "the values off-line")

        press(menu_item(st, "Exit", None))
        code = wait_for(lambda: st.process.poll() is not None, 30, "the station to end")
        check(code is True or st.process.returncode == 0,
              "Exit ended the station with %s" % st.process.returncode)


def case_values(desk, program):
    """Every live value is heard with its unit on-line and as "no value" off-line; the
    bus is not flooded with value events it cannot carry."""
    with Station(desk, program) as st:
        heard = wait_for(lambda: values_read(st, False), 30, "the values off-line")
        check(len(heard) == len(VALUES), "off-line: %s" % heard)
        press(menu_item(st, "Connection", "On-line"))
        heard = wait_for(lambda: values_read(st, True), 30, "the values on-line")
        print("\n".join(heard))
        # Equipment and alarms in words.
        for prefix, words in [("Heater: ", ("on", "off")), ("Water pump: ", ("running", "stopped")),
                              ("Emergency stop: ", ("alarm", "no alarm")),
                              ("ALARM: ", ("alarm", "no alarm"))]:
            node = find(st.main, prefix=prefix)
            check(node is not None, "no element named %r..." % prefix)
            check(node.name[len(prefix):] in words, "%r" % node.name)
        output = st.output()
        check("ValueChanged event and no ValueInterface" not in output,
              "the toolkit dropped value events: " + output[:500])


def case_alarm(desk, program):
    """An alarm raised is told as a notification a screen reader speaks."""
    import pyatspi
    from gi.repository import GLib
    told = []

    def heard(event):
        try:
            if event.source.getRoleName() == "notification" and event.detail1 == 1:
                told.append(event.source.name)
        except Exception:
            pass

    pyatspi.Registry.registerEventListener(heard, "object:state-changed:showing")
    context = GLib.MainContext.default()

    def pump(condition):
        while context.pending():
            context.iteration(False)
        return condition()

    registry = {"Software/Microsoft/ZUV": "[Skid]\nSim=1\n"}
    with Station(desk, program, registry) as st:
        press(menu_item(st, "Connection", "On-line"))
        wait_for(lambda: pump(lambda: values_read(st, True)), 30, "the values on-line")
        press(wait_for(lambda: find(st.main, "push button", name="Simulation window"), 10,
                       "the simulation window's button"))
        sim = st.window("Simulatie SKID")
        stop = wait_for(lambda: find(sim, "check box", name="NOODSTOP"), 20, "NOODSTOP")
        wait_for(lambda: "enabled" in states(stop), 20, "NOODSTOP to be read")
        told.clear()
        press(stop, "Toggle")
        wait_for(lambda: pump(lambda: "Emergency stop: alarm" in ", ".join(told)), 30,
                 "the emergency stop told (heard: %s)" % told)
        node = find(st.main, prefix="Emergency stop: ")
        check(node.name == "Emergency stop: alarm", node.name)
        check("checked" in states(stop), "NOODSTOP is not checked on the bus")
    pyatspi.Registry.deregisterEventListener(heard, "object:state-changed:showing")


def record_resets(home):
    folder = os.path.join(home, ".local", "share", "Toravel")
    count = 0
    for name in os.listdir(folder) if os.path.isdir(folder) else []:
        if name.endswith(".db"):
            with sqlite3.connect(os.path.join(folder, name)) as db:
                count += db.execute(
                    "SELECT COUNT(*) FROM events WHERE kind = 'alarm reset'").fetchone()[0]
    return count


def case_hold(desk, program):
    """Space held on the alarm light for 2.5 s, with the X server's key repeat, is one
    reset: one write of F615 and one journal line."""
    import pyatspi
    with Station(desk, program) as st:
        press(menu_item(st, "Connection", "On-line"))
        wait_for(lambda: values_read(st, True), 30, "the values on-line")
        # A click on the drawing makes the window the one the keyboard types into (there is
        # no window manager to do it); then the light takes the focus as Orca gives it.
        drawing = find(st.main, "image")
        x, y, w, h = drawing.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        pyatspi.Registry.generateMouseEvent(x + w // 2, y + 5, "b1c")
        wait_for(lambda: "active" in states(st.main), 10, "the main window to be active")
        light = find(st.main, "push button", prefix="ALARM")
        press(light, "SetFocus")
        wait_for(lambda: "focused" in states(light), 10, "the alarm light's focus")
        home = st.home
        space = 65  # the keycode of Space on the X server's default map
        pyatspi.Registry.generateKeyboardEvent(space, None, pyatspi.KEY_PRESS)
        time.sleep(2.5)  # the hold itself: the X server repeats the key meanwhile
        pyatspi.Registry.generateKeyboardEvent(space, None, pyatspi.KEY_RELEASE)
        # The record is written whole when the station closes.
        press(menu_item(st, "Exit", None))
        wait_for(lambda: st.process.poll() is not None, 30, "the station to end")
        resets = record_resets(home)
        check(resets == 1, "one hold gave %d resets" % resets)


CASES = {"menus": case_menus, "values": case_values, "alarm": case_alarm, "hold": case_hold}


def main():
    if len(sys.argv) != 3 or sys.argv[2] not in CASES:
        sys.stderr.write("usage: station_on_bus.py TOOL {%s}\n" % "|".join(CASES))
        return 2
    program, case = sys.argv[1], sys.argv[2]
    try:
        import pyatspi  # noqa: F401
        from gi.repository import GLib  # noqa: F401
    except ImportError:
        print("SKIPPED: python3-pyatspi is missing (./build.sh installs it)")
        return SKIPPED
    try:
        with Desktop() as desk:
            desk.use_here()
            CASES[case](desk, program)
    except MissingTool as missing:
        print("SKIPPED: missing %s (./build.sh installs it)" % missing)
        return SKIPPED
    except Failure as failure:
        print("FAILED: %s" % failure)
        return 1
    print("ok: %s" % case)
    return 0


if __name__ == "__main__":
    sys.exit(main())
