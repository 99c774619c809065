#!/usr/bin/python3
"""Reads the running game as a screen reader does, over the desktop's accessibility bus (AT-SPI), and checks what
it is told: the table's columns, the stock, the counter and the remark line, and the focus following the keyboard
cursor. Prints the tree it read. Exit status 0 when everything is as expected."""
import subprocess
import sys
import time

import pyatspi


def find_app(name, seconds=30):
    end = time.time() + seconds
    while time.time() < end:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name and app.name.lower() == name:
                return app
        time.sleep(0.2)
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


def main():
    app = find_app("tarmelune")
    if app is None:
        print("the program never showed up on the accessibility bus", file=sys.stderr)
        return 1
    faults = []
    # The table appears once the window is mapped.
    end = time.time() + 20
    column = None
    while column is None and time.time() < end:
        column = find_named(app, "Spalte 1, leer")
        time.sleep(0.2)
    for name in ["Spalte 1, leer", "Spalte 10, leer", "Kartenstapel, neues Spiel", "Züge: 0",
                 "Abgelegte Familien: 0"]:
        if find_named(app, name) is None:
            faults.append(f"no object named {name!r}")
    # The cursor's place gets the focus: column 3 by its digit, then the stock by Left from column 1.
    for keys, name in [(["3"], "Spalte 3, leer"), (["1", "Left"], "Kartenstapel, neues Spiel")]:
        subprocess.run(["xdotool", "key", "--delay", "100", *keys], check=True)
        target = None
        end = time.time() + 10
        while time.time() < end:
            target = find_named(app, name)
            if target is not None and target.getState().contains(pyatspi.STATE_FOCUSED):
                break
            time.sleep(0.2)
        if target is None or not target.getState().contains(pyatspi.STATE_FOCUSED):
            faults.append(f"{name!r} is not focused after the keys {' '.join(keys)}")
    tree = []
    walk(app, 0, tree)
    print("\n".join(tree))
    for f in faults:
        print("FAULT: " + f, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
