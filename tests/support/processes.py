"""What the test harnesses read of other processes in /proc, and the one way they
end a process: only after checking, right before the signal, that it is still one
of theirs."""

import os
import signal
from pathlib import Path


def stat_fields(pid):
    """The process's state and parent id, or None once it has gone."""
    try:
        stat = Path(f"/proc/{pid}/stat").read_text()
    except OSError:
        return None
    # The command name in brackets may hold spaces and brackets of its own.
    state, parent = stat[stat.rindex(")") + 2:].split()[:2]
    return state, int(parent)


def first_argument(pid):
    """The first word of the process's command line, or "" once it has gone."""
    try:
        return Path(f"/proc/{pid}/cmdline").read_bytes().split(b"\0")[0].decode(errors="replace")
    except OSError:
        return ""


def describe(pid):
    """The process's id, name and command line, for a report."""
    try:
        name = Path(f"/proc/{pid}/comm").read_text().strip()
        command = Path(f"/proc/{pid}/cmdline").read_bytes().replace(b"\0", b" ").decode(errors="replace").strip()
    except OSError:
        return f"{pid} (gone)"
    return f"{pid} {name} ({command})"


def kill_if(pid, still_ours):
    """Kills the process with this id if still_ours(pid) holds right before the
    signal; returns whether it was signalled. A list of processes is old by the
    time it is acted on: one listed may have ended and its id gone to another
    process. The pidfd holds on to the process that has the id when it is opened,
    so the check reads that process in /proc, and if that one ends and its id is
    reused meanwhile, the signal finds the pidfd's process gone instead of
    reaching the newcomer."""
    try:
        descriptor = os.pidfd_open(pid)
    except ProcessLookupError:
        return False
    try:
        if not still_ours(pid):
            return False
        signal.pidfd_send_signal(descriptor, signal.SIGKILL)
        return True
    except ProcessLookupError:
        return False
    finally:
        os.close(descriptor)
