#!/bin/sh
# What a run does, before its Windows suite, about the wine server it finds on the
# build folder's prefix (wine_servers.py --before-run), against stand-ins: a
# server an ended run left is stopped, with the Windows programs on it, however
# many of them still carry that run's mark; a server of a run still going (a
# process of it that is neither a wine server nor a Windows program lives, or its
# script does) and a server without a mark (the developer's) are left running,
# and the check fails at once, naming the server and saying what to do; the run's
# own server and an empty prefix pass. A run whose script was killed has ended,
# whatever it left running with its mark, and the desktop holder of its Windows
# suite (wine_servers_desktop.sh) ends with the script.
# Usage: wine_servers_test.sh WINE_SERVERS_PY
set -u
check=$1
work=$(mktemp -d)
started=
finish() {
    for pid in $started; do
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    rm -rf "$work"
}
trap finish EXIT
fail() { echo "FAIL: $*"; cat "$work/out" 2>/dev/null; exit 1; }
gone() { ! kill -0 "$1" 2>/dev/null || grep -q '^State:.*Z' "/proc/$1/status"; }

# Copies of sleep under names of their own. A test script's stand-in lies under
# "scripts/test", as the run's script does, whose process id starts its mark.
mkdir "$work/scripts"
for name in wineserver64 service-standin left-standin.exe ctest-standin feed-standin scripts/test; do
    cp "$(command -v sleep)" "$work/$name"
done
# This test's own run, apart from the run that may be running this test.
export MAROVELA_TEST_RUN="wine-servers-test-$$-$(date +%s%N)"
# The wine server program's stand-in stops a prefix's server as the real one
# does: everything on that server ends.
printf '%s\n' '#!/bin/sh' 'echo "$1 $WINEPREFIX" >>"${0%/*}/stopped"' \
    '[ "$1" != -k ] || kill -KILL $(cat "$WINEPREFIX/processes")' >"$work/wineserver-tool"
chmod +x "$work/wineserver-tool"

# Starts a stand-in in the background with this mark ("-" for none) and, where
# given, on this prefix; its id is left in $last.
start() {
    start_mark=$1 start_prefix=$2
    shift 2
    if [ "$start_mark" = - ]; then
        env -u MAROVELA_TEST_RUN ${start_prefix:+WINEPREFIX="$start_prefix"} "$@" &
    else
        env MAROVELA_TEST_RUN="$start_mark" ${start_prefix:+WINEPREFIX="$start_prefix"} "$@" &
    fi
    last=$!
    started="$started $last"
}

# Each case: the mark of the prefix's server, what else of that run still lives,
# and the check's status, whether it stops the server and what its report says.
# A server's boot services and a Windows program left on it carry its run's mark
# but are no sign of that run going on.
while IFS='|' read -r case owner others status stopped says; do
    prefix="$work/prefix-$(echo "$case" | tr -c 'a-z0-9\n' '-')"
    mkdir "$prefix"
    rm -f "$work/stopped"
    [ "$owner" = own ] && owner=$MAROVELA_TEST_RUN
    server= on_server=
    case "$owner" in
    none) ;;
    *)
        start "$owner" "$prefix" "$work/wineserver64" 600
        server=$last
        ;;
    esac
    for other in $others; do
        case "$other" in
        windows-programs)
            start "$owner" "$prefix" python3 -c 'import os, sys; os.execv(sys.argv[1], sys.argv[2:])' \
                "$work/service-standin" 'C:\windows\system32\services.exe' 600
            on_server="$on_server $last"
            # Only once it runs the service's program does it look like one.
            tries=0
            until grep -qx service-standin "/proc/$last/comm" 2>/dev/null; do
                tries=$((tries + 1))
                [ "$tries" -lt 600 ] || fail "$case: the service's stand-in never started"
                sleep 0.05
            done
            start "$owner" "$prefix" "$work/left-standin.exe" 600
            on_server="$on_server $last"
            ;;
        ctest) start "$owner" "" "$work/ctest-standin" 600 ;;
        esac
    done
    echo "$server $on_server" >"$prefix/processes"
    python3 -B "$check" --before-run "$prefix" --wineserver "$work/wineserver-tool" >"$work/out" 2>&1
    ended=$?
    [ "$ended" = "$status" ] || fail "$case: wine_servers.py --before-run ended with $ended, not $status"
    if [ "$stopped" = yes ]; then
        grep -q "^-k $prefix$" "$work/stopped" 2>/dev/null || fail "$case: the server was not stopped"
        for pid in $server $on_server; do
            gone "$pid" || fail "$case: $pid still runs after its server was stopped"
        done
    else
        [ ! -e "$work/stopped" ] || fail "$case: the prefix's server was stopped"
        [ -z "$server" ] || kill -0 "$server" 2>/dev/null || fail "$case: the server ended"
    fi
    [ -z "$says" ] || grep -q "$says" "$work/out" || fail "$case: the report does not say \"$says\""
    [ -z "$server" ] || [ "$status" = 0 ] || grep -q "wine server $server of $prefix" "$work/out" ||
        fail "$case: the report does not name the server"
    # Stop what the case started, for the next case's checks.
    for pid in $started; do kill -KILL "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
    started=
done <<EOF
an ended run's server|ended-run-$$||0|yes|left running by a test run that has ended
an ended run's server with windows programs on it|ended-run-$$|windows-programs|0|yes|
a going run's server|going-run-$$|windows-programs ctest|1|no|still going .*ctest-standin.*let that run end
the developer's server, without a mark|-||1|no|started outside a test run; stop it (WINEPREFIX=.* -k)
the run's own server|own||0|no|
no server|none||0|no|
EOF

# A run whose script still runs between its steps: the script carries no mark
# itself, but puts its process id first in it. Killed, it leaves a process with
# its mark running (as its ctest does, with the tests it was running), which is
# no sign of the run going on, and which the next run's check ends.
prefix="$work/prefix-script"
mkdir "$prefix"
rm -f "$work/stopped"
start - "" "$work/scripts/test" 600
script=$last
start "$script-going" "$prefix" "$work/wineserver64" 600
server=$last
start "$script-going" "" "$work/feed-standin" 600
feed=$last
echo "$server" >"$prefix/processes"
python3 -B "$check" --before-run "$prefix" --wineserver "$work/wineserver-tool" >"$work/out" 2>&1
[ "$?" = 1 ] || fail "a server of a run whose script still runs did not stop the check"
grep -q "still going ($script " "$work/out" || fail "the report does not name the run's script"
[ ! -e "$work/stopped" ] || fail "the server of a run whose script still runs was stopped"
kill -KILL "$script"
wait "$script" 2>/dev/null
python3 -B "$check" --before-run "$prefix" --wineserver "$work/wineserver-tool" >"$work/out" 2>&1
[ "$?" = 0 ] || fail "once the run's script was killed, the check did not go on"
grep -q "^-k $prefix$" "$work/stopped" 2>/dev/null || fail "once the run's script was killed, its server was not stopped"
gone "$feed" || fail "what the killed run left running with its mark was not ended"
grep -q "ended $feed feed-standin" "$work/out" || fail "the report does not name what the killed run left running"

# A run killed in its Windows suite: a script like the run's starts a stand-in
# server and the desktop holder as the run does (the holder's stand-in reads its
# input to the end, as the console program waiting for a key does), and waits.
# Killed, it takes the holder's feed and the holder with it, and the next run's
# check goes on.
prefix="$work/prefix-killed"
mkdir "$prefix"
rm -f "$work/stopped"
cp "$(command -v cat)" "$work/holder-standin"
mkdir "$work/killed"
cat >"$work/killed/scripts-test" <<SCRIPT
#!/bin/bash
export MAROVELA_TEST_RUN="\$\$-killed"
source "${check%/*}/wine_servers_desktop.sh"
WINEPREFIX="$prefix" "$work/wineserver64" 600 &
echo \$! >"$prefix/processes"
start_desktop_holder "$work/holder-standin"
echo "\$desktop_feed \$desktop_holder" >"$work/killed/holder"
while :; do sleep 0.2; done
SCRIPT
mkdir -p "$work/killed/scripts"
mv "$work/killed/scripts-test" "$work/killed/scripts/test"
bash "$work/killed/scripts/test" &
script=$!
started="$started $script"
tries=0
until [ -s "$work/killed/holder" ] && [ -s "$prefix/processes" ]; do
    tries=$((tries + 1))
    [ "$tries" -lt 600 ] || fail "the killed run's script never started its holder"
    sleep 0.05
done
holder_pids=$(cat "$work/killed/holder")
started="$started $holder_pids $(cat "$prefix/processes")"
kill -KILL "$script"
wait "$script" 2>/dev/null
for pid in $holder_pids; do
    tries=0
    until gone "$pid"; do
        tries=$((tries + 1))
        [ "$tries" -lt 600 ] || fail "the desktop holder's $(cat "/proc/$pid/comm") $pid outlived the killed script"
        sleep 0.05
    done
done
python3 -B "$check" --before-run "$prefix" --wineserver "$work/wineserver-tool" >"$work/out" 2>&1
[ "$?" = 0 ] || fail "after a run killed in its Windows suite, the next run's check did not go on"
grep -q "^-k $prefix$" "$work/stopped" 2>/dev/null || fail "the killed run's server was not stopped"

env -u MAROVELA_TEST_RUN python3 -B "$check" --before-run "$prefix" >"$work/out" 2>&1
[ "$?" = 2 ] || fail "the check ran without a mark to tell the run's servers by"
echo "wine servers before a run: all checks passed"
