# What the shell tests that start real launchers share, sourced by them: one
# generous limit for every wait (a fresh build under the sanitizers on a loaded
# two-core machine is slow to show its window), and an end at once for what they
# started: SDL turns a plain kill into a close, which a launcher with a tray
# answers by hiding, not by ending. The caller defines fail().
limit=120

# The launchers must run on the test's own session bus (ctest starts the test
# under dbus-run-session): a launcher that finds no bus has the D-Bus library
# start one from a fork of it, taken while its worker threads run.
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || { echo "FAIL: no session bus of the test's own (run it under dbus-run-session)"; exit 1; }

# Fails unless the process whose id is given, once it runs the program named
# second, sees the test's session bus. The address it sees is only what the test
# gave it: the bus is told by the daemon that answers there, which reports its
# own process id, and must be the one this test's dbus-run-session started with
# the tests' settings (support/session_bus.conf).
expect_own_bus() {
    program=$(readlink -f "$2")
    until_ok "the launcher did not start" test "$(readlink "/proc/$1/exe")" = "$program"
    seen=$(tr '\0' '\n' <"/proc/$1/environ" 2>/dev/null | sed -n 's/^DBUS_SESSION_BUS_ADDRESS=//p')
    [ -n "$seen" ] || fail "the launcher sees no session bus"
    daemon=$(dbus-send --bus="$seen" --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.DBus 2>/dev/null |
        sed -n 's/^ *uint32 //p')
    { [ -n "$daemon" ] && runs_under "$(parent_of "$daemon")" &&
        tr '\0' '\n' <"/proc/$daemon/cmdline" | grep -q 'support/session_bus.conf$'; } ||
        fail "the launcher sees the session bus '$seen', whose daemon (process ${daemon:-none}) is not the test's own"
}

parent_of() { sed 's/.*) . \([0-9]*\).*/\1/' "/proc/$1/stat" 2>/dev/null; }

# Whether this shell runs under the process whose id is given.
runs_under() {
    above=$$
    while [ -n "$above" ] && [ "$above" -gt 1 ]; do
        [ "$above" != "$1" ] || return 0
        above=$(parent_of "$above")
    done
    return 1
}

# Ends the processes whose ids are given, at once, and reaps them.
stop_now() {
    for pid in "$@"; do
        [ -n "$pid" ] || continue
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
}

# Waits until the command succeeds, at most $limit seconds; fails with WHAT, or
# at once when the process whose id is in $watched (if any) has ended.
until_ok() {
    what=$1
    shift
    tries=0
    until "$@" >/dev/null 2>&1; do
        [ -z "${watched:-}" ] || kill -0 "$watched" 2>/dev/null || fail "$what: the launcher ended"
        tries=$((tries + 1))
        [ "$tries" -lt $((limit * 10)) ] || fail "$what"
        sleep 0.1
    done
}
