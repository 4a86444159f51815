#!/bin/sh
# The leftover check against stand-ins: a process of the run left running makes
# it fail, naming that process, and it ends it; a process of another run and the
# shells the check runs under are not counted; a Windows program left on one of
# the run's wine servers is named before the check stops that server, the
# server's own services are not, and the wine server of another run, on the
# prefix exported as WINEPREFIX to the check, is never stopped; a prefix's server
# is stopped on its own (wine_servers.py, as the run stops the build folder's)
# only if it is the run's, never if it is another run's or the developer's own
# (which carries no mark); a listed process whose
# mark is gone, or another run's, by the time it would be signalled is left
# alone; a process that ends while the check waits its grace period is not
# counted.
# Usage: leftovers_test.sh LEFTOVERS_PY
set -u
check=$1
servers_check="$(dirname "$check")/wine_servers.py"
work=$(mktemp -d)
stray= other= late= run_server= left_program= service= caller_server= developer_server= changer=
finish() {
    for pid in $stray $other $late $run_server $left_program $service $caller_server $developer_server $changer; do
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    rm -rf "$work"
}
trap finish EXIT
fail() { echo "FAIL: $*"; cat "$work/out" 2>/dev/null; exit 1; }
gone() { ! kill -0 "$1" 2>/dev/null || grep -q '^State:.*Z' "/proc/$1/status"; }

# Copies of sleep under names of their own, so that the check's report names them.
for name in stray-standin other-run-standin late-standin wineserver64 left-standin.exe service-standin \
    reused-standin; do
    cp "$(command -v sleep)" "$work/$name"
done
# This test's own run, apart from the run that may be running this test.
export MAROVELA_TEST_RUN="leftovers-test-$$-$(date +%s%N)"

"$work/stray-standin" 600 &
stray=$!
MAROVELA_TEST_RUN=another-run "$work/other-run-standin" 600 &
other=$!

# A wine server of the run's own prefix, with a Windows program left on it and a
# service of the prefix's boot (wine gives a Windows process its program's
# Windows path as its first argument), and a server of another run on the
# caller's own prefix.
mkdir "$work/run-prefix" "$work/caller-prefix"
WINEPREFIX="$work/run-prefix" "$work/wineserver64" 600 &
run_server=$!
WINEPREFIX="$work/run-prefix" "$work/left-standin.exe" 600 &
left_program=$!
WINEPREFIX="$work/run-prefix" python3 -c 'import os, sys; os.execv(sys.argv[1], sys.argv[2:])' \
    "$work/service-standin" 'C:\windows\system32\services.exe' 600 &
service=$!
echo "$run_server $left_program $service" >"$work/run-prefix/processes"
MAROVELA_TEST_RUN=another-run WINEPREFIX="$work/caller-prefix" "$work/wineserver64" 600 &
caller_server=$!
echo "$caller_server" >"$work/caller-prefix/processes"
# The wine server program's stand-in stops a prefix's server as the real one
# does: everything on that server ends.
printf '%s\n' '#!/bin/sh' 'echo "$1 $WINEPREFIX" >>"${0%/*}/stopped"' \
    '[ "$1" != -k ] || kill -KILL $(cat "$WINEPREFIX/processes")' >"$work/wineserver-tool"
chmod +x "$work/wineserver-tool"

# The check runs below a shell of this run (which it must not count), with no
# grace, since the stray never ends by itself, and with the caller's prefix in
# its environment.
WINEPREFIX="$work/caller-prefix" sh -c \
    'python3 -B "$1" --grace 0 --wineserver "$3" >"$2"; echo "status $?" >>"$2"' check "$check" "$work/out" \
    "$work/wineserver-tool"
grep -q "^status 1$" "$work/out" || fail "a stray process of the run did not fail the check"
grep -q "^  $stray stray-standin " "$work/out" || fail "the check did not name the stray process"
grep -q "^  $left_program left-standin.ex" "$work/out" ||
    fail "the check did not name the Windows program left on the run's wine server"
if grep -q "other-run-standin\|^  [0-9]* sh \|services.exe\|^  [0-9]* wineserver64 " "$work/out"; then
    fail "the check counted a process that isn't a leftover"
fi
grep -q "^-k $work/run-prefix$" "$work/stopped" 2>/dev/null || fail "the check did not stop the run's wine server"
if grep -q "caller-prefix" "$work/stopped"; then fail "the check stopped the wine server of another run"; fi
kill -0 "$caller_server" 2>/dev/null || fail "the check ended the wine server of another run"
tries=0
until gone "$stray"; do
    tries=$((tries + 1))
    [ "$tries" -lt 600 ] || fail "the check did not end the stray process"
    sleep 0.1
done
kill -0 "$other" 2>/dev/null || fail "the check ended another run's process"
for pid in $run_server $left_program $service; do wait "$pid" 2>/dev/null; done
run_server= left_program= service=

# One prefix's server stopped on its own, as the run stops the build folder's:
# only if the server there is the run's. The caller's prefix still has another
# run's server; the run's prefix gets a new one of the run's; the developer's
# prefix has a server the developer started, without a mark; a fourth prefix has
# none.
rm -f "$work/stopped"
WINEPREFIX="$work/run-prefix" "$work/wineserver64" 600 &
run_server=$!
echo "$run_server" >"$work/run-prefix/processes"
mkdir "$work/developer-prefix" "$work/empty-prefix"
env -u MAROVELA_TEST_RUN WINEPREFIX="$work/developer-prefix" "$work/wineserver64" 600 &
developer_server=$!
echo "$developer_server" >"$work/developer-prefix/processes"
while IFS='|' read -r case prefix status stopped named; do
    python3 -B "$servers_check" "$work/$prefix" --wineserver "$work/wineserver-tool" >"$work/out" 2>&1
    ended=$?
    [ "$ended" = "$status" ] || fail "$case: wine_servers.py ended with $ended, not $status"
    if [ "$stopped" = yes ]; then
        grep -q "^-k $work/$prefix$" "$work/stopped" 2>/dev/null || fail "$case: the server was not stopped"
    elif grep -q "$prefix" "$work/stopped" 2>/dev/null; then
        fail "$case: the prefix's server was stopped"
    fi
    [ -z "$named" ] || grep -q "wine server $named of" "$work/out" || fail "$case: the server wasn't named"
done <<EOF
another run's server|caller-prefix|1|no|$caller_server
the developer's server, without a mark|developer-prefix|1|no|$developer_server
the run's server|run-prefix|0|yes|
no server|empty-prefix|0|no|
EOF
kill -0 "$caller_server" 2>/dev/null || fail "wine_servers.py ended the wine server of another run"
kill -0 "$developer_server" 2>/dev/null || fail "wine_servers.py ended the developer's wine server"
gone "$run_server" || fail "wine_servers.py left the run's own wine server running"
wait "$run_server" 2>/dev/null
run_server=

# A process listed as the run's whose id, by the time it would be signalled,
# belongs to a program without the run's mark: one with no mark, or another
# run's. Here the listed process itself starts that program between the listing
# and the signal, which keeps its id.
mkfifo "$work/go"
cat >"$work/list_then_end.py" <<'EOF'
import os
import sys
import time
from pathlib import Path

sys.path.insert(0, sys.argv[1])
import leftovers

go, pid = sys.argv[2], int(sys.argv[3])
mark = os.environ["MAROVELA_TEST_RUN"]
if pid not in leftovers.left_running(mark, leftovers.ancestors()):
    sys.exit("the process was not listed as the run's")
with open(go, "w") as fifo:
    fifo.write("go\n")
# Once the new program's name shows, /proc shows its environment too.
while Path(f"/proc/{pid}/comm").read_text().strip() != "reused-standin":
    time.sleep(0.01)
leftovers.end_if_still_marked([pid], mark)
EOF
while IFS='|' read -r case change; do
    sh -c 'read line <"$1"; exec env $2 "$3" 600' changer "$work/go" "$change" "$work/reused-standin" &
    changer=$!
    python3 -B "$work/list_then_end.py" "$(dirname "$check")" "$work/go" "$changer" >"$work/out" 2>&1 ||
        fail "$case: listing and ending the process failed"
    # A kill sent by the check decides the process's end at once: a terminate
    # sent after it can't be what ended it.
    kill -TERM "$changer"
    wait "$changer" 2>/dev/null
    status=$?
    changer=
    [ "$status" = 143 ] || fail "$case: the check killed a process that no longer carried the run's mark ($status)"
done <<EOF
no mark|-u MAROVELA_TEST_RUN
another run's|MAROVELA_TEST_RUN=another-run
EOF

sh -c 'python3 -B "$1" --grace 0 >"$2"; echo "status $?" >>"$2"' check "$check" "$work/out"
grep -q "^status 0$" "$work/out" || fail "the check failed with nothing of the run left"

# A process that ends while the check waits its grace period is no leftover.
"$work/late-standin" 600 &
late=$!
python3 -B "$check" --grace 300 >"$work/out" &
checking=$!
# Once the check says it waits for the stand-in, ending the stand-in must let it pass.
tries=0
until grep -q "waiting .*late-standin" "$work/out"; do
    kill -0 "$checking" 2>/dev/null || fail "the check ended without waiting for a process of the run"
    tries=$((tries + 1))
    [ "$tries" -lt 1200 ] || fail "the check never said it was waiting"
    sleep 0.1
done
kill -KILL "$late"
wait "$late"
late=
wait "$checking"
status=$?
[ "$status" = 0 ] || fail "a process that ended in the grace period failed the check ($status)"

env -u MAROVELA_TEST_RUN python3 -B "$check" >"$work/out"
[ "$?" = 2 ] || fail "the check ran without a mark to tell the run's processes by"
echo "leftover check: all checks passed"
