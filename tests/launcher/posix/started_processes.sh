# What the shell tests that start real launchers share, sourced by them: one
# generous limit for every wait (a fresh build under the sanitizers on a loaded
# two-core machine is slow to show its window), and an end at once for what they
# started: SDL turns a plain kill into a close, which a launcher with a tray
# answers by hiding, not by ending. The caller defines fail().
limit=120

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
