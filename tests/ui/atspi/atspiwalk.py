"""What the screen-reader test and the Press benchmark share: waiting on the GLib
loop, where AT-SPI events arrive, and walking an accessible tree."""

import time

from gi.repository import GLib

# Generous limits for a loaded machine; they only bound a wait for something
# that must happen, they are not speed goals.
PATIENCE = 60.0


def pump(until, patience=PATIENCE, step=0.02):
    """Runs the GLib loop until until() holds; False when patience runs out first."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + patience
    while not until():
        if time.monotonic() > deadline:
            return False
        while context.pending():
            context.iteration(False)
        time.sleep(step)
    return True


def walk(node):
    """node and everything under it, depth first."""
    yield node
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None:
            yield from walk(child)
