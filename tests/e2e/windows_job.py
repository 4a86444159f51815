"""The Windows program's job under wine, against the demo mirror: Install puts
the portable app into the local application data (installed.json records it and
the program is on the disk), Open starts it and its window appears, Uninstall
while it runs is refused at once and keeps its files and record, a press on
Uninstall that another program's window interrupts by taking the focus does
nothing, and Uninstall after the app was closed removes it and its record.

Usage: windows_job.py LAUNCHER_EXE MIRROR APPS_FOLDER"""

import subprocess
import time

from drive import APP_ID, Session, check, run, wait_for
from wine import WINE, boot_prefix, stop_wine


def visible_windows(name_pattern):
    return subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name_pattern],
                          capture_output=True, text=True).stdout.split()


def last_frame(launcher):
    """The number of the last frame the launcher logged its items of."""
    items = launcher.items()
    return items[-1].frame if items else 0


def wait_quiet(launcher, what, quiet=1.0, timeout=120):
    """Waits until the launcher has drawn no frame for `quiet` seconds: it has
    handled all it was sent (every event it handles makes a pass that draws)."""
    seen = {"frame": last_frame(launcher), "since": time.monotonic()}

    def settled():
        frame = last_frame(launcher)
        if frame != seen["frame"]:
            seen.update(frame=frame, since=time.monotonic())
        return time.monotonic() - seen["since"] >= quiet

    wait_for(what, settled, timeout=timeout)


def interrupted_uninstall(session, launcher, app_folder):
    """Holds the uninstall dialog's Uninstall while a second program comes up and
    takes the focus, then lets go: the press was cancelled, so nothing is
    removed and the dialog stays open until Cancel closes it."""
    launcher.click("…")
    launcher.click("Uninstall…", role=None)
    held = launcher.wait_item("Uninstall", "Button")
    x, y = held.centre()
    subprocess.run(["xdotool", "mousemove", "--window", launcher.window, "--sync", str(x), str(y)], check=True)
    wait_quiet(launcher, "the launcher to settle with the pointer on Uninstall")
    before = last_frame(launcher)
    subprocess.run(["xdotool", "mousedown", "1"], check=True)
    wait_for("the launcher to draw the press", lambda: last_frame(launcher) > before, timeout=60)
    other = subprocess.Popen([WINE, "notepad"], env=session.env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    try:
        wait_for("the second program's window", lambda: visible_windows("Notepad"), timeout=120)
        wait_quiet(launcher, "the launcher to handle the loss of the focus")
        subprocess.run(["xdotool", "mouseup", "1"], check=True)
        wait_quiet(launcher, "the launcher to handle the release")
        check(launcher.find("Uninstall", "Button") is not None, "the interrupted press closed the uninstall dialog")
        subprocess.run([WINE, "taskkill", "/F", "/IM", "notepad.exe"], env=session.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=60)
        other.wait(60)
    finally:
        if other.poll() is None:
            other.kill()
            other.wait()
    wait_for("the second program's window to close", lambda: not visible_windows("Notepad"), timeout=60)
    launcher.click("Cancel")
    wait_for("the uninstall dialog to close", lambda: launcher.find("Uninstall", "Button") is None, timeout=30)
    # An uninstall under way would draw its progress until the app was gone.
    wait_quiet(launcher, "the launcher to settle after Cancel")
    check(launcher.find("Open", "Button") is not None, "the card no longer offers Open")
    check(session.record() is not None, "an interrupted press on Uninstall removed the record")
    check((app_folder / f"{APP_ID}.exe").is_file(), "an interrupted press on Uninstall removed the program")
    print("a press on Uninstall that another window interrupted did nothing")


def main(launcher_exe, mirror, apps):
    session = Session(launcher_exe, None, mirror, apps)
    ok = False
    try:
        boot_prefix(session)
        app_folder = session.app_folder()

        launcher = session.start_command([WINE, launcher_exe])
        launcher.wait_item("Install", "Button", timeout=180)
        launcher.start_install(timeout=180)
        launcher.wait_item("Open", "Button", timeout=180)
        record = wait_for("the record", session.record, timeout=30)
        check(record["version"] == "1.0.0", f"installed.json records {record['version']}")
        check(record["path"].lower().endswith(f"\\apps\\{APP_ID}\\{APP_ID}.exe"), f"the record names {record['path']}")
        check((app_folder / f"{APP_ID}.exe").is_file(), "the program is not on the disk")
        check((app_folder / "samples" / "grand-piano.bin").is_file(), "the samples are not on the disk")

        opened = lambda: session.opened_marker.exists() and "opened 1.0.0" in session.opened_marker.read_text()
        refused = lambda: launcher.find("Couldn't open", prefix=True)
        launcher.click("Open")
        wait_for("Open's outcome", lambda: opened() or refused(), timeout=60)
        check(not refused(), f"Open failed: {refused() and refused().label}")
        window = wait_for("the app's window", lambda: subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--name", "^Marovela Piano \\(demo\\) 1\\.0\\.0$"],
            capture_output=True, text=True).stdout.split(), timeout=60)
        print(f"the demo app's window is open: {window[0]}")
        # Uninstall while the app runs ends at once and keeps everything. Wine's
        # tasklist lists no processes, so the running check can't see the app and
        # the refusal comes from the system: the running program can't be deleted.
        launcher.click("…")
        launcher.click("Uninstall…", role=None)
        launcher.click("Uninstall", "Button")
        refusal = wait_for("the uninstall to be refused", lambda: next(
            (i for i in launcher.items() if "is running. Quit it, then try again." in i.label or "denied" in i.label),
            None), timeout=60)
        print(f"uninstall while the app runs: {refusal.label}")
        launcher.wait_item("Open", "Button", timeout=30)
        check(session.record() is not None, "a refused uninstall removed the record")
        check((app_folder / f"{APP_ID}.exe").is_file() and (app_folder / "samples" / "grand-piano.bin").is_file(),
              "a refused uninstall removed files")

        # The user closes the app before removing it.
        subprocess.run([WINE, "taskkill", "/F", "/IM", f"{APP_ID}.exe"], env=session.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=60)
        wait_for("the app's window to close", lambda: not subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--name", "^Marovela Piano \\(demo\\)"],
            capture_output=True, text=True).stdout.split(), timeout=30)

        interrupted_uninstall(session, launcher, app_folder)

        launcher.click("…")
        launcher.click("Uninstall…", role=None)
        launcher.click("Uninstall", "Button")
        wait_for("the record to go", lambda: session.record() is None, timeout=120)
        launcher.wait_item("Install", "Button", timeout=60)
        check(not (app_folder / f"{APP_ID}.exe").exists(), "the program is still on the disk")
        ok = True
        print("Windows job: installed, opened its window, uninstalled")
    finally:
        stop_wine(session)
        session.finish(ok)
    return 0 if ok else 1


if __name__ == "__main__":
    run(main)
