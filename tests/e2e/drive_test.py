"""The harness's report of a failing test whose session also fails to close: the
test's own failure comes first, then the close's, and the test still fails.
Each case runs a small test of its own in a child process, through the harness's
run(), with a session over a stand-in mirror whose stop fails where the case
says.

Usage: drive_test.py"""

import subprocess
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

OWN = "the card never showed"


def child(case, folder):
    """A test in the harness's hands: the body and the close fail as the case says."""
    from drive import Failure, Session, run

    mirror = Path(folder) / "mirror"
    mirror.write_text("#!/bin/sh\necho http://127.0.0.1:9/feed.json\nexec sleep 600\n")
    mirror.chmod(0o755)

    def main(*_):
        session = Session("unused", None, str(mirror), folder)
        if case.endswith("close fails"):
            stop = session.mirror.stop

            def failing_stop():
                stop()
                raise OSError("the mirror's log is gone")
            session.mirror.stop = failing_stop
        ok = False
        try:
            if case.startswith("failure"):
                raise Failure(OWN)
            if case.startswith("error"):
                {}["missing key"]
            ok = True
        finally:
            session.finish(ok)
        return 0

    run(main)


# The case, the lines the report must hold in this order, and what it must not hold.
CASES = [
    ("failure, close fails", [f"FAIL: {OWN}", "FAIL: closing the session: stopping the mirror: OSError"], []),
    ("error, close fails", ["FAIL: Traceback", "KeyError: 'missing key'",
                            "FAIL: closing the session: stopping the mirror: OSError"], []),
    ("failure, close works", [f"FAIL: {OWN}"], ["closing the session"]),
    ("passes, close fails", ["FAIL: closing the session: stopping the mirror: OSError"], [OWN, "Traceback"]),
]


def main():
    failed = []
    for case, expected, absent in CASES:
        with tempfile.TemporaryDirectory() as folder:
            done = subprocess.run([sys.executable, "-B", __file__, case, folder], capture_output=True, text=True,
                                  timeout=120)
        out = done.stdout + done.stderr
        place, problems = 0, []
        for line in expected:
            found = out.find(line, place)
            if found < 0:
                problems.append(f"{line!r} missing" + (" or out of order" if line in out else ""))
            else:
                place = found + len(line)
        problems += [f"{line!r} shown" for line in absent if line in out]
        if done.returncode != 1:
            problems.append(f"ended with {done.returncode}, not 1")
        if problems:
            failed.append(f"{case}: {'; '.join(problems)}\n--- its output:\n{out}---")
    for failure in failed:
        print(f"FAIL: {failure}")
    if not failed:
        print("the harness's failure reports: all cases passed")
    return 1 if failed else 0


if __name__ == "__main__":
    if len(sys.argv) == 3:
        child(*sys.argv[1:])
    else:
        sys.exit(main())
