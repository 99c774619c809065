#!/usr/bin/python3
"""Reads the running game as a screen reader does, over the desktop's accessibility bus (AT-SPI), and checks what
it is told: the table's columns, the stock, the counter and the remark line, and the focus following the keyboard
cursor. Prints the tree it read. Exit status 0 when everything is as expected.

Usage: atspi_read.py PID, the program's process id. Every wait ends on what it waits for, or when the program has
ended; the test's timeout in CTest is the only bound of time."""
import os
import subprocess
import sys
import time

import pyatspi


class Ended(Exception):
    pass


def wait_for(found, pid, what):
    """Asks found() again until it gives something other than None, and returns that; raises Ended when the program
    ends first."""
    while True:
        hit = found()
        if hit is not None:
            return hit
        try:
            os.kill(pid, 0)
        except ProcessLookupError:
            raise Ended(f"the program ended before {what}")
        time.sleep(0.2)


def find_app(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name and app.name.lower() == name:
            return app
    return None


def active_frame(app):
    """The program's window once it is the active one, which the keys reach."""
    try:
        for i in range(app.childCount):
            frame = app.getChildAtIndex(i)
            if frame is not None and frame.getState().contains(pyatspi.STATE_ACTIVE):
                return frame
    except Exception:  # a window that went away while it was read
        return None
    return None


def walk(acc, depth, out):
    try:
        role = acc.getRoleName()
        name = acc.name
        states = acc.getState()
    except Exception:  # an object that went away while it was read
        return
    focused = " [focused]" if states.contains(pyatspi.STATE_FOCUSED) else ""
    out.append("  " * depth + f"{role}: {name}{focused}")
    for i in range(min(acc.childCount, 120)):
        child = acc.getChildAtIndex(i)
        if child is not None:
            walk(child, depth + 1, out)


def find_named(acc, name, depth=0):
    if depth > 12 or acc is None:
        return None
    try:
        if acc.name == name:
            return acc
        for i in range(acc.childCount):
            hit = find_named(acc.getChildAtIndex(i), name, depth + 1)
            if hit is not None:
                return hit
    except Exception:
        return None
    return None


def events(app, pid):
    """Plays a little by keys and checks the events a screen reader relies on: the words of each press shown by a
    notification, a taken run's cards selected and given up, and the cards a deal brings into every column."""
    from gi.repository import GLib

    seen = []

    def note(event):
        try:
            name = event.source.name
            role = event.source.getRoleName()
        except Exception:  # an object that went away meanwhile
            name, role = "", ""
        seen.append((event.type, event.detail1, role, name))

    kinds = ["object:state-changed:selected", "object:children-changed", "object:state-changed:showing"]
    for kind in kinds:
        pyatspi.Registry.registerEventListener(note, kind)

    def after(keys, what, found):
        """Sends the keys, then runs the event loop until found(events since) holds."""
        start = len(seen)
        subprocess.run(["xdotool", "key", "--delay", "100", *keys], check=True)

        def check():
            GLib.MainContext.default().iteration(False)
            return True if found(seen[start:]) else None

        wait_for(check, pid, what)
        return seen[start:]

    def said(words):
        return lambda evs: any(t.startswith("object:state-changed:showing") and d == 1 and w == words
                               for t, d, _, w in evs)

    faults = []
    # The stock asks for a game: number 17, typed into the dialog's field.
    subprocess.run(["xdotool", "key", "Return"], check=True)
    wait_for(lambda: find_named(app, "Spielnummer"), pid, "the game-number field showed")
    subprocess.run(["xdotool", "key", "ctrl+a"], check=True)
    subprocess.run(["xdotool", "type", "17"], check=True)
    after(["Return"], "game 17 was told dealt", said("Spiel 17, noch 54 Karten im Stapel"))
    evs = after(["1", "Return"], "a run was told taken",
                lambda evs: any(t.endswith("showing") and w.endswith(" genommen") for t, _, _, w in evs)
                and any(t.endswith(":selected") and d == 1 and r == "list item" for t, d, r, _ in evs))
    evs = after(["Escape"], "giving up was told",
                lambda evs: said("Auswahl aufgehoben")(evs)
                and any(t.endswith(":selected") and d == 0 and r == "list item" for t, d, r, _ in evs))
    evs = after(["Left"], "the stock was reached", lambda evs: True)
    evs = after(["Return"], "the deal was told", said("Nachgelegt, noch 44 Karten"))
    added = {w for t, _, r, w in evs if t.startswith("object:children-changed:add")}
    columns = {f"Spalte {c}" for c in range(1, 11)}
    if not columns <= added:
        faults.append(f"a deal told no new cards to the columns {sorted(columns - added)}")
    for kind in kinds:
        pyatspi.Registry.deregisterEventListener(note, kind)
    print(f"{len(seen)} events seen while playing")
    return faults


def main():
    pid = int(sys.argv[1])
    try:
        return read(pid)
    except Ended as e:
        print(e, file=sys.stderr)
        return 1


def read(pid):
    app = wait_for(lambda: find_app("tarmelune"), pid, "it showed up on the accessibility bus")
    faults = []
    # The table appears once the window is mapped; the keys reach it once it is the active window.
    wait_for(lambda: find_named(app, "Spalte 1, leer"), pid, "its table showed")
    wait_for(lambda: active_frame(app), pid, "its window was active")
    for name in ["Spalte 1, leer", "Spalte 10, leer", "Kartenstapel, neues Spiel", "Züge: 0",
                 "Abgelegte Familien: 0"]:
        if find_named(app, name) is None:
            faults.append(f"no object named {name!r}")
    # The cursor's place gets the focus: column 3 by its digit, then the stock by Left from column 1.
    for keys, name in [(["3"], "Spalte 3, leer"), (["1", "Left"], "Kartenstapel, neues Spiel")]:
        subprocess.run(["xdotool", "key", "--delay", "100", *keys], check=True)

        def focused():
            target = find_named(app, name)
            return target if target is not None and target.getState().contains(pyatspi.STATE_FOCUSED) else None

        wait_for(focused, pid, f"{name!r} was focused after the keys {' '.join(keys)}")
    tree = []
    walk(app, 0, tree)
    print("\n".join(tree))
    faults += events(app, pid)
    for f in faults:
        print("FAULT: " + f, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
