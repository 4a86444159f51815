"""The Windows program at rest under wine, in wine's virtual desktop (where a
window can be minimised): with the pointer resting inside its window, and then
minimised by its own caption button, it uses under 2 % of a core. The use is the
processor time its process consumed over 8 s, read from /proc: a loaded machine
gives the program less time, never more, so the test doesn't depend on how fast
the machine answers.

Usage: windows_idle.py LAUNCHER_EXE MIRROR APPS_FOLDER"""

import os
import subprocess
import time
from pathlib import Path

from drive import Session, check, run, wait_for
from wine import WINE, boot_prefix, stop_wine

LIMIT_PERCENT = 2.0
MEASURE_SECONDS = 8.0
# Hover fades and the first frames after a move or a minimise end well within this.
SETTLE_SECONDS = 3.0


def launcher_process(name):
    """The process whose command line starts with the launcher's program: wine
    gives each Windows process the Windows command line (the desktop's explorer
    names the program too, but later on its line)."""
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            first = (entry / "cmdline").read_bytes().split(b"\0")[0].decode(errors="replace")
        except OSError:
            continue
        if first.replace("\\", "/").lower().endswith(name.lower()):
            return int(entry.name)
    return None


def cpu_seconds(pid):
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def use_percent(pid, what):
    time.sleep(SETTLE_SECONDS)
    before, start = cpu_seconds(pid), time.monotonic()
    time.sleep(MEASURE_SECONDS)
    used = cpu_seconds(pid) - before
    percent = used / (time.monotonic() - start) * 100
    print(f"{what}: {used:.3f} s of processor time in {MEASURE_SECONDS:.0f} s ({percent:.2f} % of a core)")
    return percent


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
        boot_prefix(session)
        launcher = session.start_command([WINE, "explorer", "/desktop=marovela-idle,1280x800", launcher_exe])
        # The feed's first answer drawn: the start's own work is done.
        launcher.wait_item("Install", "Button", timeout=180)
        pid = wait_for("the launcher's process", lambda: launcher_process(Path(launcher_exe).name), timeout=30)

        # The pointer rests over the window's background, below the list.
        subprocess.run(["xdotool", "mousemove", "--window", launcher.window, "--sync", "560", "700"], check=True)
        inside = use_percent(pid, "the pointer resting inside the window")

        launcher.click("Minimize")
        wait_for("the window to be minimised", lambda: minimised(launcher.window), timeout=30)
        at_rest_minimised = use_percent(pid, "minimised")

        check(inside < LIMIT_PERCENT, f"with the pointer resting inside, {inside:.2f} % of a core")
        check(at_rest_minimised < LIMIT_PERCENT, f"minimised, {at_rest_minimised:.2f} % of a core")
        ok = True
        print("Windows program at rest: under 2 % of a core")
    finally:
        stop_wine(session)
        session.finish(ok)
    return 0 if ok else 1


if __name__ == "__main__":
    run(main)
