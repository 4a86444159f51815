"""The wine servers of a test run: a prefix's server is stopped only if it is the
run's own, that is if it carries the run's mark (MAROVELA_TEST_RUN) in its
environment right before it is stopped. A server of another run, or of the
developer's, on the same prefix is left running.

Usage: wine_servers.py PREFIX [--wineserver PROGRAM]
Stops the prefix's server if it is the run's and waits for it to end. Exit
status: 0 when no server of another's is left on the prefix (none ran there, or
the run's was stopped), 1 when one is (named on standard error), 2 when the run
exported no mark."""

import argparse
import os
import subprocess
import sys
from pathlib import Path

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


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("prefix")
    parser.add_argument("--wineserver", default="/usr/lib/wine/wineserver",
                        help="the wine server program that stops the prefix's server")
    options = parser.parse_args()
    mark = os.environ.get(MARK)
    if not mark:
        print(f"wine_servers: {MARK} is not set, so this run's wine servers can't be told from others",
              file=sys.stderr)
        return 2
    others = stop_if_marked(options.prefix, mark, options.wineserver)
    for pid in others:
        print(f"wine_servers: the wine server {pid} of {options.prefix} is not this run's; left it running",
              file=sys.stderr)
    return 1 if others else 0


if __name__ == "__main__":
    sys.exit(main())
