#!/bin/sh
# Runs a test program where a screen reader could listen: a virtual display
# of its own (Qt offers accessibility only on a real platform), a private
# session bus, and on it the accessibility bus, started before the program
# so that Qt's bridge finds it at once. Its sockets go to a runtime folder of
# the run's own, so tests running side by side never share one.
set -eu
runtime=$(mktemp -d)
export XDG_RUNTIME_DIR="$runtime"
export QT_QPA_PLATFORM=xcb
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
# The server picks a free display itself and says which once it takes
# connections: looking for a free number first and starting the server on it
# after (as xvfb-run -a does) lets two runs that start together race for one.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$runtime/display" 2>"$runtime/server.log" &
server=$!
trap 'kill "$server" 2>/dev/null; rm -rf "$runtime"' EXIT
tries=0
until grep -q . "$runtime/display" 2>/dev/null; do
    tries=$((tries + 1))
    if ! kill -0 "$server" 2>/dev/null || [ "$tries" -gt 300 ]; then
        echo "the virtual display did not start:" >&2
        cat "$runtime/server.log" >&2
        exit 1
    fi
    sleep 0.1
done
export DISPLAY=":$(head -n 1 "$runtime/display")"
dbus-run-session -- sh -c '
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null
    exec "$@"' sh "$@"
