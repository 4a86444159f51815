"""Finds the processes a test run left running, names them, ends them and fails.

A run marks itself by exporting MAROVELA_TEST_RUN with a value of its own; every
process it starts (launchers, mirrors, session buses, X servers, wine servers)
inherits the mark, and /proc shows each process's environment as it was
started. Processes of other runs on the same machine carry another value, and
the developer's own carry none, so only this run's are counted. This check and
the processes it runs under (the run's script) are not leftovers.

The wine servers the run started stay up until this check on purpose, with the
services their prefix's boot started. The check first names the Windows
programs still running on them, other than those services, then stops those
servers (each by its own prefix, never by a prefix this check was given in its
environment, and only if the prefix's server still carries the run's mark right
then), and only then looks for the rest. A process is signalled only if
it still carries the run's mark right before the signal.

Processes that end within the grace period (an X server that was just asked to
stop) are not counted.

Usage: leftovers.py [--grace SECONDS] [--wineserver PROGRAM]
Exit status: 0 when nothing of the run is left, 1 when something was (named on
standard output and ended), 2 when the run exported no mark."""

import argparse
import os
import sys
import time
from pathlib import Path

from processes import describe, first_argument, kill_if, stat_fields
from wine_servers import MARK, environment_value, is_wine_server, prefix_of, stop_if_marked

# The programs a wine prefix's boot and its desktop start, which run as long as
# the prefix's server does.
WINE_SERVICES = {f"c:\\windows\\system32\\{name}.exe"
                 for name in ("services", "winedevice", "plugplay", "svchost", "rpcss", "explorer")}


def ancestors():
    """This process and the ones it runs under, up to the system's first."""
    found, pid = set(), os.getpid()
    while pid > 0 and pid not in found:
        found.add(pid)
        fields = stat_fields(pid)
        pid = fields[1] if fields else 0
    return found


def mark_of(pid):
    return environment_value(pid, MARK)


def is_left_windows_program(pid):
    """Whether the process runs a Windows program that is not one of its wine
    server's services: wine gives a Windows process the Windows path of its
    program as its first argument."""
    program = first_argument(pid).lower()
    return program.endswith(".exe") and program not in WINE_SERVICES


def wine_prefixes(pids):
    """The prefixes of the wine servers among the processes."""
    return sorted({prefix for pid in pids if is_wine_server(pid) and (prefix := prefix_of(pid))})


def stop_wine_servers(prefixes, mark, wineserver):
    """Stops the server of each prefix, if it still carries the run's mark then."""
    for prefix in prefixes:
        stop_if_marked(prefix, mark, wineserver)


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


def end_if_still_marked(pids, mark):
    """Kills each process that still carries the mark when it is signalled."""
    for pid in pids:
        kill_if(pid, lambda candidate: mark_of(candidate) == mark)


def wait_out(find, grace):
    """What find() still returns once the grace period is over, or sooner once
    it returns nothing."""
    end = time.monotonic() + grace
    left = find()
    if left and grace > 0:
        print(f"leftovers: waiting up to {grace:g} s for {', '.join(describe(pid) for pid in left)}", flush=True)
    while left and time.monotonic() < end:
        time.sleep(0.2)
        left = find()
    return left


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--grace", type=float, default=15.0,
                        help="seconds to wait for processes that are already ending")
    parser.add_argument("--wineserver", default="/usr/lib/wine/wineserver",
                        help="the wine server program that stops the run's wine servers")
    options = parser.parse_args()
    mark = os.environ.get(MARK)
    if not mark:
        print(f"leftovers: {MARK} is not set, so this run's processes can't be told from others")
        return 2
    exempt = ancestors()
    # Stopping a wine server ends the Windows programs on it: name those first.
    programs = wait_out(lambda: [pid for pid in left_running(mark, exempt) if is_left_windows_program(pid)],
                        options.grace)
    named = [describe(pid) for pid in programs]
    stop_wine_servers(wine_prefixes(left_running(mark, exempt)), mark, options.wineserver)
    left = wait_out(lambda: left_running(mark, exempt), options.grace)
    named += [describe(pid) for pid in left if pid not in programs]
    if not named:
        return 0
    print("leftovers: processes this run started are still running:")
    for process in named:
        print(f"  {process}")
    end_if_still_marked(left, mark)
    print("leftovers: ended them")
    return 1


if __name__ == "__main__":
    sys.exit(main())
