#!/bin/sh
# The whole Linux program as a user starts it, under the X server that xvfb-run
# gives it: a start shows its window, a second start hands over to it and ends
# with 0, a newer copy asks it to make way and it ends with 0, and a start without
# a display ends with 1 after logging why.
# Usage: whole_program.sh LAUNCHER INSTANCE_PEER
set -u
launcher=$1
peer=$2
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache"
. "$(dirname "$0")/started_processes.sh"
fail() { echo "FAIL: $*"; tail -30 "$home/first.err" 2>/dev/null; stop_now "${first:-}" "${newer:-}"; exit 1; }

"$launcher" 2>"$home/first.err" &
first=$!
expect_own_bus "$first" "$launcher"
watched=$first
until_ok "the window did not appear" xdotool search --onlyvisible --name '^Marovela Launcher$'
watched=
grep -q 'log file' "$home/first.err" || fail "the first start did not announce its log file"

"$launcher" 2>"$home/second.err"
code=$?
[ "$code" = 0 ] || fail "the second start ended with $code"
kill -0 "$first" 2>/dev/null || fail "the first copy ended when the second started"
if grep -q 'log file' "$home/second.err"; then fail "the second start touched the log file"; fi
[ "$(grep -c 'Marovela Launcher 0.7.5, log file' "$(find "$home" -name marovela-launcher.log | head -1)")" = 1 ] ||
    fail "the log file does not hold exactly the first start's record"

# The launcher reads a greeting for one second from its accept: a newer copy
# that this loaded machine held for longer between its connection and its hello
# is closed unanswered and runs without listening ("unlistened" in its report).
# Only that start is repeated; the launcher must make way for one of them.
first_gone() { ! kill -0 "$first" 2>/dev/null; }
one_gone() { first_gone || ! kill -0 "$newer" 2>/dev/null; }
for attempt in 1 2 3 4 5; do
    : >"$home/peer.txt"
    "$peer" 99.0.0 47413 "$home/peer.txt" &
    newer=$!
    until_ok "the newer copy neither ended nor made the first one end" one_gone
    first_gone && break
    wait "$newer"
    newer=
    grep -qx unlistened "$home/peer.txt" || fail "the newer copy ended with '$(cat "$home/peer.txt")' before the first"
done
first_gone || fail "the first copy never made way for a newer one"
wait "$first"
code=$?
first=
stop_now "$newer"
newer=
[ "$code" = 0 ] || fail "the first copy made way for a newer one with $code"

env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 "$launcher" 2>"$home/headless.err"
code=$?
[ "$code" = 1 ] || fail "a start without a display ended with $code"
grep -q "couldn't start the windowing system" "$home/headless.err" || fail "the display failure was not logged"
echo "whole program: all checks passed"
