#!/usr/bin/env python3
"""How long a screen reader's "Press" on each "..." button keeps the reader waiting.

Run inside a private session bus with the accessibility bus and a virtual display
(bench_press_action does that). Starts the window program with its real file and
folder pickers, presses "Elegir archivo" and "Elegir carpeta" through their AT-SPI
action as a reader does, and times the call until it returns; the picker it opens
is then closed through its own "Cancelar". As a reference measured in the same
run, it times a call that only asks the same button a question (the name of its
action): the round trip that any call to the window costs. Goal: each press
returns in at most 50 ms.

Usage: press_action.py WINDOW_PROGRAM [ROUNDS]
"""

import os
import statistics
import subprocess
import sys
import tempfile
import time
import warnings

import pyatspi

# The screen-reader test's helpers.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "ui", "atspi"))
from atspiwalk import pump, walk  # noqa: E402

warnings.filterwarnings("ignore", category=DeprecationWarning)

APP_NAME = "velmora-window"
BUTTONS = ("Elegir archivo", "Elegir carpeta")


def find_app():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == APP_NAME and app.childCount > 0:
            return app
    return None


def windows(app):
    return [app.getChildAtIndex(i) for i in range(app.childCount)]


def cancel_button(window):
    for node in walk(window):
        if node.getRole() == pyatspi.ROLE_PUSH_BUTTON and node.name in ("Cancelar", "Cancel"):
            return node
    return None


def main():
    program = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    home = tempfile.mkdtemp()
    environment = dict(os.environ, XDG_CONFIG_HOME=os.path.join(home, "config"),
                       XDG_STATE_HOME=os.path.join(home, "state"), HOME=home)
    window = subprocess.Popen([program], env=environment)
    try:
        app = None

        def appeared():
            nonlocal app
            app = find_app()
            return app is not None

        if not pump(appeared):
            print("the window never appeared in the accessibility registry", file=sys.stderr)
            return 1
        main_window = windows(app)[0]
        buttons = {}
        for node in walk(main_window):
            if node.getRole() == pyatspi.ROLE_PUSH_BUTTON and node.name in BUTTONS:
                buttons[node.name] = node
        if sorted(buttons) != sorted(BUTTONS):
            print("buttons not found: %s" % sorted(buttons), file=sys.stderr)
            return 1

        press = {name: [] for name in BUTTONS}
        question = []
        for _ in range(rounds):
            for name in BUTTONS:
                action = buttons[name].queryAction()
                start = time.monotonic()
                action.getName(0)
                question.append((time.monotonic() - start) * 1000)

                start = time.monotonic()
                action.doAction(0)
                press[name].append((time.monotonic() - start) * 1000)

                # The picker opens after the call returned; close it as a reader's user would.
                picker = []

                def opened():
                    picker[:] = [w for w in windows(app) if w != main_window and cancel_button(w) is not None]
                    return bool(picker)

                if not pump(opened):
                    print("%s opened no picker" % name, file=sys.stderr)
                    return 1
                cancel_button(picker[0]).queryAction().doAction(0)
                if not pump(lambda: len(windows(app)) == 1):
                    print("the picker of %s did not close" % name, file=sys.stderr)
                    return 1

        reference = statistics.median(question)
        print("round trip of a question to the button (reference): median %.1f ms" % reference)
        for name in BUTTONS:
            times = press[name]
            print("Press on \"%s\": median %.1f ms, longest %.1f ms, %.1fx the round trip (goal <= 50 ms)"
                  % (name, statistics.median(times), max(times), statistics.median(times) / reference))
        return 0
    finally:
        window.terminate()
        window.wait()


if __name__ == "__main__":
    sys.exit(main())
