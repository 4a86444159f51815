#!/bin/sh
# The leftover check against stand-ins: a process of the run left running makes
# it fail, naming that process, and it ends it; a process of another run and the
# shells the check runs under are not counted; a process that ends while the
# check waits its grace period is not counted either.
# Usage: leftovers_test.sh LEFTOVERS_PY
set -u
check=$1
work=$(mktemp -d)
stray= other= late=
finish() {
    for pid in $stray $other $late; do kill -KILL "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap finish EXIT
fail() { echo "FAIL: $*"; cat "$work/out" 2>/dev/null; exit 1; }

# Copies of sleep under names of their own, so that the check's report names them.
for name in stray-standin other-run-standin late-standin; do
    cp "$(command -v sleep)" "$work/$name"
done
# This test's own run, apart from the run that may be running this test.
export MAROVELA_TEST_RUN="leftovers-test-$$-$(date +%s%N)"

"$work/stray-standin" 600 &
stray=$!
MAROVELA_TEST_RUN=another-run "$work/other-run-standin" 600 &
other=$!

# The check runs below a shell of this run (which it must not count), with no
# grace, since the stray never ends by itself.
sh -c 'python3 -B "$1" --grace 0 >"$2"; echo "status $?" >>"$2"' check "$check" "$work/out"
grep -q "^status 1$" "$work/out" || fail "a stray process of the run did not fail the check"
grep -q "^  $stray stray-standin " "$work/out" || fail "the check did not name the stray process"
if grep -q "other-run-standin\|^  [0-9]* sh " "$work/out"; then fail "the check counted a process that isn't a leftover"; fi
gone() { ! kill -0 "$1" 2>/dev/null || grep -q '^State:.*Z' "/proc/$1/status"; }
tries=0
until gone "$stray"; do
    tries=$((tries + 1))
    [ "$tries" -lt 600 ] || fail "the check did not end the stray process"
    sleep 0.1
done
kill -0 "$other" 2>/dev/null || fail "the check ended another run's process"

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
