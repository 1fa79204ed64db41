#!/bin/sh
# Runs a test program where a screen reader could listen: a virtual display
# of its own (Qt offers accessibility only on a real platform), a private
# session bus, and on it the accessibility bus, started before the program
# so that Qt's bridge finds it at once. Its sockets go to a runtime folder of
# the run's own, so tests running side by side never share one.
set -eu
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime"
export QT_QPA_PLATFORM=xcb
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
# xvfb-run -a looks for a free display from the number given; starting that
# search at a number of this run's own keeps two runs that start together
# from taking the same one.
xvfb-run -a -n $(( $$ % 900 + 100 )) dbus-run-session -- sh -c '
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null
    exec "$@"' sh "$@"
