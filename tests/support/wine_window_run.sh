#!/bin/sh
# Runs a Windows test program's window suites under wine, with a wine server and
# prefix of their own booted under this script's X display (ctest starts it under
# xvfb-run). A server that other test processes without a display share, or that
# was booted without one, makes no windows for a process that has a display
# ("couldn't create the window"); one of this run's own does. Wine under a
# display that finds no session bus has the D-Bus library start one for it
# (dbus-launch --autolaunch), so the run needs a bus of its own too (ctest starts
# it under dbus-run-session).
# Usage: wine_window_run.sh PREFIX WINE PROGRAM [ARGUMENT...]
set -eu
prefix=$1
wine=$2
shift 2
if [ -z "${DISPLAY:-}" ]; then
  echo "wine_window_run: no X display; run it under xvfb-run" >&2
  exit 1
fi
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  echo "wine_window_run: no session bus; run it under dbus-run-session" >&2
  exit 1
fi
export WINEPREFIX="$prefix" WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="mscoree,mshtml="
wineserver="$(dirname "$wine")/wineserver"
mkdir -p "$WINEPREFIX"
# The server ends with the run, and with it every process the boot started, so
# none of them keeps ctest's output open.
trap '"$wineserver" -k 2>/dev/null || true' EXIT
"$wineserver" -p
"$wine" wineboot --init >/dev/null 2>&1
"$wine" "$@"
