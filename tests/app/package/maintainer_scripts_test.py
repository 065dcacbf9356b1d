#!/usr/bin/env python3
"""The Debian package's maintainer scripts and Depends, without installing the package on
this machine: the scripts run against a root of their own (DPKG_ROOT), as dpkg runs them,
through the life of an installation an administrator enabled the service in.

    maintainer_scripts_test.py SOURCE_DIR BUILD_DIR

Exits 0 when all holds, 1 when not, 77 (skipped) without deb-systemd-helper.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

UNIT = "toravel-plc.service"
WANTS_LINK = "etc/systemd/system/multi-user.target.wants/" + UNIT
MASK_LINK = "etc/systemd/system/" + UNIT
STATE = "var/lib/systemd/deb-systemd-helper-enabled/" + UNIT + ".dsh-also"

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAILED: " + message)


class Root:
    def __init__(self, source):
        self.source = source
        self.path = tempfile.mkdtemp(prefix="toravel-dpkg-root-")

    def exists(self, relative):
        return os.path.lexists(os.path.join(self.path, relative))

    def install_files(self):
        unit_dir = os.path.join(self.path, "lib/systemd/system")
        os.makedirs(unit_dir, exist_ok=True)
        with open(os.path.join(self.source, "packaging", UNIT + ".in")) as f:
            unit = f.read().replace("@TORAVEL_PLC_PATH@", "/usr/bin/toravel-plc") \
                           .replace("@TORAVEL_PLC_DEFAULTS@", "/etc/default/toravel-plc")
        with open(os.path.join(unit_dir, UNIT), "w") as f:
            f.write(unit)
        os.makedirs(os.path.join(self.path, "var/lib/private/toravel-plc"), exist_ok=True)

    def remove_files(self):
        os.remove(os.path.join(self.path, "lib/systemd/system", UNIT))

    def run(self, script, *args):
        env = dict(os.environ, DPKG_ROOT=self.path, DPKG_MAINTSCRIPT_PACKAGE="toravel",
                   DPKG_MAINTSCRIPT_NAME=script)
        result = subprocess.run(
            ["sh", os.path.join(self.source, "packaging", "debian", script)] + list(args),
            env=env, capture_output=True, text=True)
        check(result.returncode == 0, "%s %s: exit %d: %s" % (script, " ".join(args),
                                                                result.returncode, result.stderr))

    def enable(self):
        """What "systemctl enable toravel-plc" does to the root."""
        link = os.path.join(self.path, WANTS_LINK)
        os.makedirs(os.path.dirname(link), exist_ok=True)
        os.symlink("/lib/systemd/system/" + UNIT, link)

    def left(self):
        found = []
        for folder, _, files in os.walk(os.path.join(self.path, "etc")):
            found += [os.path.relpath(os.path.join(folder, f), self.path) for f in files]
        for folder, dirs, files in os.walk(os.path.join(self.path, "var")):
            found += [os.path.relpath(os.path.join(folder, f), self.path)
                      for f in files + dirs if "toravel" in f]
        return sorted(found)


def life_of_an_installation(source):
    root = Root(source)
    try:
        root.install_files()
        root.run("postinst", "configure")
        check(not root.exists(WANTS_LINK), "a new installation enabled the service")
        check(root.exists(STATE), "postinst did not record the unit")

        root.enable()  # the README's systemctl enable
        # An upgrade: the old prerm, the new files, the new postinst with the old version.
        root.run("prerm", "upgrade", "1.0.0")
        root.run("postinst", "configure", "1.0.0")
        check(root.exists(WANTS_LINK), "an upgrade disabled the enabled service")

        root.run("prerm", "remove")
        root.remove_files()
        root.run("postrm", "remove")
        check(not root.exists(WANTS_LINK) or root.exists(MASK_LINK),
              "removed, the enabled link points to a unit that is gone and is not masked")
        check(root.exists("var/lib/private/toravel-plc"), "removal dropped the settings")

        root.run("postrm", "purge")
        check(root.left() == [], "a purge left %s" % root.left())

        # Installed again after the purge: not enabled, nothing of the old left in the way.
        root.install_files()
        root.run("postinst", "configure")
        check(not root.exists(WANTS_LINK) and not root.exists(MASK_LINK),
              "installed again after a purge, the service is enabled or masked")
    finally:
        shutil.rmtree(root.path, ignore_errors=True)


def depends(build):
    """The package's Depends as CPack will write them: the fonts the layout was made for,
    which no program links, must be among them."""
    with open(os.path.join(build, "CPackConfig.cmake")) as f:
        config = f.read()
    found = re.search(r'set\(CPACK_DEBIAN_PACKAGE_DEPENDS "([^"]*)"\)', config)
    names = [d.strip().split()[0] for d in found.group(1).split(",")] if found else []
    for needed in ("fonts-liberation2", "libqt6sql6-sqlite"):
        check(needed in names, "Depends %s lack %s" % (names, needed))


def main():
    source, build = sys.argv[1], sys.argv[2]
    if not shutil.which("deb-systemd-helper"):
        print("SKIPPED: deb-systemd-helper is missing (package init-system-helpers)")
        return 77
    life_of_an_installation(source)
    depends(build)
    print("FAILED" if failures else "ok: maintainer scripts and Depends")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
