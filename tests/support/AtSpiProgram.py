# SPDX-License-Identifier: GPL-3.0-or-later
"""The real program as a screen reader meets it on the accessibility bus: started, found by name,
its events kept, driven by keys and clicks from outside. Needs Debian's pyatspi and xdotool."""

import subprocess
import time

import pyatspi
from gi.repository import GLib


class Event:
    def __init__(self, event):
        self.type = event.type
        self.detail1 = event.detail1
        try:
            self.role = event.source.getRoleName()
            self.name = event.source.name
        except Exception:
            self.role, self.name = "", ""

    def __repr__(self):
        return f"{self.type} {self.detail1} [{self.role}] {self.name!r}"


EVENTS = ["object:state-changed:focused", "object:property-change:accessible-name",
          "window:activate", "window:deactivate"]


class Program:
    def __init__(self, command, log):
        self.events = []
        pyatspi.Registry.registerEventListener(self._keep, *EVENTS)
        self.process = subprocess.Popen(command, stdout=log, stderr=subprocess.STDOUT)
        self.app = self.wait_for(self._find_app, 30, "the program on the accessibility bus")

    def _keep(self, event):
        self.events.append(Event(event))

    def _find_app(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app and app.get_process_id() == self.process.pid:
                return app
        return None

    def pump(self, seconds):
        """Lets the bus's events in for a while."""
        context = GLib.MainContext.default()
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            while context.iteration(False):
                pass
            time.sleep(0.02)

    def wait_for(self, found, seconds, what):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if self.process.poll() is not None:
                raise SystemExit(f"FAIL: the program ended with {self.process.returncode} "
                                 f"while waiting for {what}")
            result = found()
            if result:
                return result
            self.pump(0.1)
        raise SystemExit(f"FAIL: no {what} after {seconds} s")

    def window(self, name):
        return self.wait_for(lambda: next((w for w in self.app if w and w.name == name and
                                           w.getState().contains(pyatspi.STATE_SHOWING)), None),
                             20, f"window {name!r}")

    def key(self, *keys):
        subprocess.run(["xdotool", "key", *keys], check=True)

    def click(self, obj, window="Меркат"):
        """A left click in the middle of an object of the named window. It is sent to the window:
        a click through the X server's test extension would race a screen reader's own handling
        of the mouse."""
        x, y, w, h = obj.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid",
                                str(self.process.pid), "--name", f"^{window}$"],
                               capture_output=True, text=True).stdout.split()
        if not found:
            raise SystemExit(f"FAIL: no window {window!r} to click in")
        subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2),
                        "click", "--window", found[0], "1"], check=True)

    def end(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(10)


def descendants(obj, skip_roles=("table", "list")):
    """Every object under one, depth first; a table's cells and a list's items are left out."""
    for child in obj:
        if child is None:
            continue
        yield child
        if child.getRoleName() not in skip_roles:
            yield from descendants(child, skip_roles)


def showing(obj):
    return obj.getState().contains(pyatspi.STATE_SHOWING)


def find(root, role, name):
    for obj in descendants(root):
        if obj.getRoleName() == role and obj.name == name:
            return obj
    raise SystemExit(f"FAIL: no {role} {name!r}")
