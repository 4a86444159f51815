"""The Windows program at rest under wine, in wine's virtual desktop (where a
window can be minimised): with the pointer resting inside its window, and then
minimised by its own caption button, it uses under 2 % of a core, and minimised
it wakes less than once a second (it has no work then but the rare timed check,
and a wake costs a loaded machine far more than the idle one). The use is the
processor time its process consumed over 8 s, read from /proc: a loaded machine
gives the program less time, never more, so the test doesn't depend on how fast
the machine answers. Minimised, the 8 s span one of the program's settings save
points (every 30 s), at which a program at rest has nothing new to write: a
fresh home has no settings file, so the first save point writes it, and the
measure is placed around a later one by the time that file shows; the file must
come out of the measure as it went in, neither replaced nor written nor with
another text. Each measure also says what ran: the frames the window drew
(the item log's frame number), the wakes per second, and, when a measure is over
the limit, the busiest threads of the process with their names, processor time
and wakes, so that one failing run shows where the time went.

Usage: windows_idle.py LAUNCHER_EXE MIRROR APPS_FOLDER"""

import os
import subprocess
import time
from pathlib import Path

from drive import Session, check, descendants, run, wait_for
from wine import WINE, boot_prefix, stop_wine

LIMIT_PERCENT = 2.0
MINIMISED_WAKES_LIMIT = 1.0  # a second, over all the process's threads
MEASURE_SECONDS = 8.0
# Hover fades and the first frames after a move or a minimise end well within this.
SETTLE_SECONDS = 3.0
# The program's settings save points: one every 30 s, each counted from the last.
SAVE_POINT_SECONDS = 30.0
# How long after its time a save point may come on a loaded machine; the measure
# goes on that long after it.
SAVE_POINT_SLACK = 2.0


def launcher_process(name):
    """The process below this test whose command line starts with the launcher's
    program: wine gives each Windows process the Windows command line (the
    desktop's explorer names the program too, but later on its line). Only the
    test's own processes count: another run's launcher may be at work on the same
    machine, and its use is not this one's."""
    for pid in descendants():
        try:
            first = Path(f"/proc/{pid}/cmdline").read_bytes().split(b"\0")[0].decode(errors="replace")
        except OSError:
            continue
        if first.replace("\\", "/").lower().endswith(name.lower()):
            return pid
    return None


def cpu_seconds(stat_path):
    fields = Path(stat_path).read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def threads(pid):
    """Each thread of the process as {thread id: (name, processor seconds,
    wakes)}; a wake is a voluntary switch, a sleep that something ended. Wine
    names a thread after the Windows name given it, where it knows one."""
    out = {}
    for task in Path(f"/proc/{pid}/task").iterdir():
        try:
            name = (task / "comm").read_text().strip()
            used = cpu_seconds(task / "stat")
            status = (task / "status").read_text()
        except (OSError, IndexError, ValueError):
            continue  # the thread ended meanwhile
        wakes = next((int(line.split()[1]) for line in status.splitlines()
                      if line.startswith("voluntary_ctxt_switches:")), 0)
        out[int(task.name)] = (name, used, wakes)
    return out


def last_frame(launcher):
    """The number of the last frame the window drew and logged, or 0."""
    return max((item.frame for item in launcher.items()), default=0)


def first_save_point(store_file):
    """When, on the test's clock, the program first wrote its settings file: the
    file's time, which the kernel set by the wall clock, is taken over to the
    test's own by the two clocks' difference now."""
    written = wait_for("the program's first settings save point", lambda: store_file.exists() and store_file,
                       timeout=SAVE_POINT_SECONDS * 3).stat().st_mtime
    return time.monotonic() - (time.time() - written)


def around_save_point(first):
    """Where a measure that starts once settled is placed: given the test's time
    then, the start of a MEASURE_SECONDS measure that ends SAVE_POINT_SLACK after
    one of the save points that follow the first (at `first`), the soonest that
    leaves room for it, and that save point's time. The first one's time is its
    file's, which its write puts a little after the time the next save point is
    counted from: the measure's seconds before the save point cover that."""
    def start(settled):
        point = first + SAVE_POINT_SECONDS
        while point - (MEASURE_SECONDS - SAVE_POINT_SLACK) < settled:
            point += SAVE_POINT_SECONDS
        return point - (MEASURE_SECONDS - SAVE_POINT_SLACK), point
    return start


def file_look(path):
    """What a file is now: which file (an atomic write puts a new one in its
    place), when it was last written, and its bytes; None when there is none."""
    try:
        status = path.stat()
        return {"file": (status.st_dev, status.st_ino), "written": status.st_mtime_ns, "text": path.read_bytes()}
    except OSError:
        return None


def change_of(before, after):
    """How a file changed from one look to the next, or "" when it didn't."""
    if before == after:
        return ""
    if after is None:
        return "was removed"
    if before is None:
        return "appeared"
    changes = [what for what, key in (("was replaced", "file"), ("was written", "written"),
                                      ("got another text", "text")) if before[key] != after[key]]
    return " and ".join(changes)


def use(pid, launcher, what, wakes_limit=None, placed=None, watched=None):
    """The process's use of a core in percent, its wakes a second, and how the
    watched file changed over the measure ("" when it didn't, or when no file is
    watched), over MEASURE_SECONDS once settled, or from the time placed(settled)
    gives."""
    time.sleep(SETTLE_SECONDS)
    if placed:
        begin, point = placed(time.monotonic())
        time.sleep(max(0.0, begin - time.monotonic()))
        what += f" (a save point due {point - begin:.1f} s in)"
    file_before = file_look(watched) if watched else None
    before, before_threads, first_frame = cpu_seconds(f"/proc/{pid}/stat"), threads(pid), last_frame(launcher)
    start = time.monotonic()
    time.sleep(MEASURE_SECONDS)
    used = cpu_seconds(f"/proc/{pid}/stat") - before
    changed = change_of(file_before, file_look(watched)) if watched else ""
    after_threads, frames = threads(pid), last_frame(launcher) - first_frame
    elapsed = time.monotonic() - start
    percent = used / elapsed * 100
    ran = []
    for tid, (name, seconds, wakes) in after_threads.items():
        _, seconds_before, wakes_before = before_threads.get(tid, (name, 0.0, 0))
        ran.append((seconds - seconds_before, (wakes - wakes_before) / elapsed, tid, name))
    wakes = sum(r[1] for r in ran)
    print(f"{what}: {used:.3f} s of processor time in {MEASURE_SECONDS:.0f} s ({percent:.2f} % of a core); "
          f"{frames} frames drawn, {wakes:.1f} wakes a second in {len(ran)} threads"
          + (f"; the settings file {changed or 'stayed as it was'}" if watched else ""))
    if percent >= LIMIT_PERCENT or (wakes_limit is not None and wakes >= wakes_limit):
        print("  the busiest threads (processor seconds, wakes a second, thread id, name):")
        for seconds, thread_wakes, tid, name in sorted(ran, reverse=True)[:8]:
            print(f"  {seconds:7.3f} s {thread_wakes:7.1f}/s {tid:>8} {name}")
    return percent, wakes, changed


def minimised(window):
    """Wine keeps a minimised window's X window, as a small title far off the
    screen; the launcher's window is never smaller than 720 x 500."""
    found = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], capture_output=True, text=True)
    place = dict(line.split("=", 1) for line in found.stdout.split() if "=" in line)
    return int(place.get("WIDTH", "0")) < 400 and int(place.get("HEIGHT", "0")) < 400


def main(launcher_exe, mirror, apps):
    session = Session(launcher_exe, None, mirror, apps)
    ok = False
    try:
        store_file = boot_prefix(session).parent / "Roaming" / "com.wendamarovela.launcher" / "data" / \
            "window-state.txt"
        launcher = session.start_command([WINE, "explorer", "/desktop=marovela-idle,1280x800", launcher_exe])
        # The feed's first answer drawn: the start's own work is done.
        launcher.wait_item("Install", "Button", timeout=180)
        pid = wait_for("the launcher's process", lambda: launcher_process(Path(launcher_exe).name), timeout=30)

        # The pointer rests over the window's background, below the list.
        subprocess.run(["xdotool", "mousemove", "--window", launcher.window, "--sync", "560", "700"], check=True)
        inside, _, _ = use(pid, launcher, "the pointer resting inside the window")

        launcher.click("Minimize")
        wait_for("the window to be minimised", lambda: minimised(launcher.window), timeout=30)
        first = first_save_point(store_file)
        at_rest_minimised, minimised_wakes, store_changed = use(pid, launcher, "minimised", MINIMISED_WAKES_LIMIT,
                                                                around_save_point(first), store_file)

        check(inside < LIMIT_PERCENT, f"with the pointer resting inside, {inside:.2f} % of a core")
        check(at_rest_minimised < LIMIT_PERCENT, f"minimised, {at_rest_minimised:.2f} % of a core")
        # A write at rest wakes the program too: the file says why first.
        check(not store_changed, f"minimised, across a save point, the settings file {store_changed}, "
                                 "though the program had nothing new to write")
        check(minimised_wakes < MINIMISED_WAKES_LIMIT, f"minimised, {minimised_wakes:.1f} wakes a second")
        ok = True
        print("Windows program at rest: under 2 % of a core, and its settings file left as it was")
    finally:
        stop_wine(session)
        session.finish(ok)
    return 0 if ok else 1


if __name__ == "__main__":
    run(main)
