"""Finds the processes a test run left running, names them, ends them and fails.

A run marks itself by exporting MAROVELA_TEST_RUN with a value of its own; every
process it starts (launchers, mirrors, session buses, X servers, wine servers)
inherits the mark, and /proc shows each process's environment as it was
started. Processes of other runs on the same machine carry another value, and
the developer's own carry none, so only this run's are counted. This check and
the processes it runs under (the run's script) are not leftovers.

Processes that end within the grace period (an X server that was just asked to
stop) are not counted.

Usage: leftovers.py [--grace SECONDS]
Exit status: 0 when nothing of the run is left, 1 when something was (named on
standard output and ended), 2 when the run exported no mark."""

import argparse
import os
import signal
import sys
import time
from pathlib import Path

MARK = "MAROVELA_TEST_RUN"


def stat_fields(pid):
    """The process's state and parent id, or None once it has gone."""
    try:
        stat = Path(f"/proc/{pid}/stat").read_text()
    except OSError:
        return None
    # The command name in brackets may hold spaces and brackets of its own.
    state, parent = stat[stat.rindex(")") + 2:].split()[:2]
    return state, int(parent)


def ancestors():
    """This process and the ones it runs under, up to the system's first."""
    found, pid = set(), os.getpid()
    while pid > 0 and pid not in found:
        found.add(pid)
        fields = stat_fields(pid)
        pid = fields[1] if fields else 0
    return found


def mark_of(pid):
    try:
        environment = Path(f"/proc/{pid}/environ").read_bytes()
    except OSError:
        # Another user's process, or one that has just gone.
        return None
    prefix = MARK.encode() + b"="
    for entry in environment.split(b"\0"):
        if entry.startswith(prefix):
            return entry[len(prefix):].decode(errors="replace")
    return None


def describe(pid):
    try:
        name = Path(f"/proc/{pid}/comm").read_text().strip()
        command = Path(f"/proc/{pid}/cmdline").read_bytes().replace(b"\0", b" ").decode(errors="replace").strip()
    except OSError:
        return f"{pid} (gone)"
    return f"{pid} {name} ({command})"


def left_running(mark, exempt):
    found = []
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        pid = int(entry.name)
        if pid in exempt or mark_of(pid) != mark:
            continue
        fields = stat_fields(pid)
        # A zombie has ended; only its parent's wait is missing.
        if fields and fields[0] != "Z":
            found.append(pid)
    return sorted(found)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--grace", type=float, default=15.0,
                        help="seconds to wait for processes that are already ending")
    options = parser.parse_args()
    mark = os.environ.get(MARK)
    if not mark:
        print(f"leftovers: {MARK} is not set, so this run's processes can't be told from others")
        return 2
    exempt = ancestors()
    end = time.monotonic() + options.grace
    left = left_running(mark, exempt)
    if left and options.grace > 0:
        print(f"leftovers: waiting up to {options.grace:g} s for {', '.join(describe(pid) for pid in left)}",
              flush=True)
    while left and time.monotonic() < end:
        time.sleep(0.2)
        left = left_running(mark, exempt)
    if not left:
        return 0
    print("leftovers: processes this run started are still running:")
    for pid in left:
        print(f"  {describe(pid)}")
    for pid in left:
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    print("leftovers: ended them")
    return 1


if __name__ == "__main__":
    sys.exit(main())
