"""The wine servers of a test run: a prefix's server is stopped only if it is the
run's own, that is if it carries the run's mark (MAROVELA_TEST_RUN) in its
environment right before it is stopped. A server of another run, or of the
developer's, on the same prefix is left running.

Before a run uses a prefix, a server there that an ended run left (it carries
that run's mark, and that run's script has gone, or for a mark made otherwise,
no process of that run but the server and the Windows programs on it is still
alive) is stopped, with everything else that run left running with its mark; a
server of a run still going, or one without a mark (the developer's), is left
running, and the run stops at once with a sentence that says what to do, instead
of failing after its Windows suite when the prefix's server is found not to be
its own.

Usage: wine_servers.py [--before-run] PREFIX [--wineserver PROGRAM]
Stops the prefix's server if it is the run's and waits for it to end; with
--before-run, stops it if an ended run left it. Exit status: 0 when no server of
another's is left on the prefix (none ran there, or the run's, or the ended
run's, was stopped), 1 when one is (named on standard error, with what to do
before the run), 2 when the run exported no mark."""

import argparse
import os
import subprocess
import sys
from pathlib import Path

from processes import describe, first_argument, stat_fields

MARK = "MAROVELA_TEST_RUN"
# How long stopping one wine server may take before the caller goes on without it.
WINESERVER_TIMEOUT = 60


def environment_value(pid, name):
    """The value of one variable in the environment the process was started with."""
    try:
        environment = Path(f"/proc/{pid}/environ").read_bytes()
    except OSError:
        # Another user's process, or one that has just gone.
        return None
    prefix = name.encode() + b"="
    for entry in environment.split(b"\0"):
        if entry.startswith(prefix):
            return entry[len(prefix):].decode(errors="replace")
    return None


def is_wine_server(pid):
    """wineserver64 or wineserver32, behind the wineserver command."""
    try:
        return Path(f"/proc/{pid}/comm").read_text().strip().startswith("wineserver")
    except OSError:
        return False


def prefix_of(pid):
    """The prefix a wine server serves: it runs with the environment of the wine
    process that started it."""
    prefix = environment_value(pid, "WINEPREFIX")
    if prefix:
        return prefix
    home = environment_value(pid, "HOME")
    return f"{home}/.wine" if home else None


def same_prefix(first, second):
    return os.path.realpath(first) == os.path.realpath(second)


def servers_of(prefix):
    """The wine servers running for the prefix."""
    return [int(entry.name) for entry in Path("/proc").iterdir()
            if entry.name.isdigit() and is_wine_server(entry.name)
            and (found := prefix_of(entry.name)) and same_prefix(found, prefix)]


def stop_if_marked(prefix, mark, wineserver):
    """Stops the prefix's wine server, with every program on it, if each server
    running for the prefix carries the mark now; returns the servers of others
    found there (left running), or [] when it stopped the run's or found none."""
    servers = servers_of(prefix)
    others = [pid for pid in servers if environment_value(pid, MARK) != mark]
    if others or not servers:
        return others
    environment = dict(os.environ, WINEPREFIX=prefix)
    for option in ("-k", "-w"):
        try:
            subprocess.run([wineserver, option], env=environment, stderr=subprocess.DEVNULL,
                           timeout=WINESERVER_TIMEOUT)
        except subprocess.TimeoutExpired:
            break
    return []


def run_script(mark):
    """The process of the test script that made the mark, if it still runs:
    scripts/test puts its own process id first in its mark, and carries no mark
    in its own environment, having exported it only once started."""
    script = mark.split("-", 1)[0]
    if not script.isdigit() or (fields := stat_fields(script)) is None or fields[0] == "Z":
        return None
    try:
        command = Path(f"/proc/{script}/cmdline").read_bytes().decode(errors="replace")
    except OSError:
        return None
    return int(script) if "scripts/test" in command else None


def still_going(mark):
    """The processes that show the run with this mark still going. A run of
    scripts/test lasts as long as its script, whose process id starts the mark:
    once that is gone the run has ended, however it ended, whatever it left
    running with its mark (killed, the script ends nothing it started). For a
    mark made otherwise: each process that carries it but is neither a wine
    server nor a Windows program (wine gives a Windows process its program's
    Windows path as its first argument), such as ctest or a test harness."""
    if mark.split("-", 1)[0].isdigit():
        script = run_script(mark)
        return [] if script is None else [script]
    going = []
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit() or environment_value(entry.name, MARK) != mark:
            continue
        fields = stat_fields(entry.name)
        if fields is None or fields[0] == "Z":
            continue
        if is_wine_server(entry.name) or first_argument(entry.name).lower().endswith(".exe"):
            continue
        going.append(int(entry.name))
    return sorted(going)


def end_ended_run(mark, wineserver):
    """Ends what an ended run left running with its mark, as that run's own end
    would have: its wine servers, with the Windows programs on them, and then the
    rest, such as the ctest of a killed script and the tests it was running, which
    would go on using the prefix. Returns what the rest were, for a report."""
    from leftovers import ancestors, end_if_still_marked, left_running, stop_wine_servers, wine_prefixes
    exempt = ancestors()
    stop_wine_servers(wine_prefixes(left_running(mark, exempt)), mark, wineserver)
    left = left_running(mark, exempt)
    named = [describe(pid) for pid in left]
    end_if_still_marked(left, mark)
    return named


def clear_before_run(prefix, mark, wineserver):
    """Stops each server on the prefix that an ended run left; returns what to
    tell the developer about each server left running that isn't this run's."""
    problems = []
    for pid in servers_of(prefix):
        owner = environment_value(pid, MARK)
        if owner == mark:
            continue
        if owner is None:
            problems.append(f"the wine server {pid} of {prefix} was started outside a test run; stop it "
                            f"(WINEPREFIX={prefix} {wineserver} -k) or let it end, then run the tests again")
            continue
        going = still_going(owner)
        if going:
            problems.append(f"the wine server {pid} of {prefix} belongs to another test run, which is still "
                            f"going ({describe(going[0])}); let that run end, or stop it, then run the tests again")
            continue
        for process in end_ended_run(owner, wineserver):
            print(f"wine_servers: ended {process}, left running by a test run that has ended",
                  file=sys.stderr)
        # Stopped only if the prefix's server still carries the ended run's mark.
        if stop_if_marked(prefix, owner, wineserver) or pid in servers_of(prefix):
            problems.append(f"the wine server {pid} of {prefix}, left by a test run that has ended, did not stop; "
                            f"stop it (WINEPREFIX={prefix} {wineserver} -k), then run the tests again")
            continue
        print(f"wine_servers: stopped the wine server {pid} of {prefix}, left running by a test run that has ended",
              file=sys.stderr)
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("prefix")
    parser.add_argument("--before-run", action="store_true",
                        help="stop a server that an ended run left on the prefix, before this run uses it")
    parser.add_argument("--wineserver", default="/usr/lib/wine/wineserver",
                        help="the wine server program that stops the prefix's server")
    options = parser.parse_args()
    mark = os.environ.get(MARK)
    if not mark:
        print(f"wine_servers: {MARK} is not set, so this run's wine servers can't be told from others",
              file=sys.stderr)
        return 2
    if options.before_run:
        problems = clear_before_run(options.prefix, mark, options.wineserver)
        for problem in problems:
            print(f"wine_servers: {problem}", file=sys.stderr)
        return 1 if problems else 0
    others = stop_if_marked(options.prefix, mark, options.wineserver)
    for pid in others:
        print(f"wine_servers: the wine server {pid} of {options.prefix} is not this run's; left it running",
              file=sys.stderr)
    return 1 if others else 0


if __name__ == "__main__":
    sys.exit(main())
