"""A launcher killed in the middle of a download and in the middle of an install,
then started again: the download resumes from the bytes already on the disk
(the mirror sees a range request); after the kill during the install the app's
record is still there and the program on the disk is the old or the new release,
complete; after the restart installed.json names the release on the disk, the
stopped install's work folder is gone, and
the update brings the app to the new release.

Usage: kill_restart.py LAUNCHER INSTANCE_PEER MIRROR APPS_FOLDER"""

import re
import time
from pathlib import Path

from drive import APP_ID, Failure, Session, check, run, wait_for


def expect_truthful_record(session):
    """The record names the release whose program is on the disk, and every file it lists exists."""
    record = session.record()
    check(record is not None, "installed.json lost the app's record")
    on_disk = session.program_version()
    check(record["version"] == on_disk, f"installed.json says {record['version']}, the disk holds {on_disk}")
    missing = [f for f in record.get("files", []) if not Path(f).is_file()]
    check(not missing, f"recorded files are missing: {missing}")
    return record["version"]


def eventually(check_once, timeout=30.0, step=0.1):
    """Runs check_once until it passes (the start-up scan tidies up on its own
    thread, after the window shows); its last failure stands after timeout seconds."""
    end = time.monotonic() + timeout
    while True:
        try:
            return check_once()
        except Failure:
            if time.monotonic() > end:
                raise
            time.sleep(step)


def part_files(session):
    return [p for p in (session.cache / "downloads").glob("*.part")] if (session.cache / "downloads").exists() else []


def main(launcher_program, peer, mirror, apps):
    # Slow enough to be stopped in the middle: about 12 s for a download.
    session = Session(launcher_program, peer, mirror, apps, rate=384 * 1024, padding_mib=4)
    ok = False
    try:
        # 1. Killed while downloading.
        launcher = session.start()
        launcher.start_install(timeout=180)
        wait_for("half a download", lambda: [p for p in part_files(session) if p.stat().st_size > 1024 * 1024],
                 timeout=60)
        launcher.kill()
        kept = part_files(session)
        check(len(kept) == 1, f"expected one partial download, found {kept}")
        kept_size = kept[0].stat().st_size
        check(session.record() is None, "a killed download left a record")
        check(not (session.app_folder() / f"{APP_ID}.exe").exists(), "a killed download left a program")

        # 2. Started again: the download goes on from where it stopped.
        launcher = session.start()
        launcher.start_install("Resume download")
        launcher.wait_item("Open", "Button", timeout=120)
        ranges = [int(m.group(1)) for line in session.mirror.requests()
                  if (m := re.search(r"GET /files/marovela-piano-1\.0\.0\S* bytes=(\d+)-", line))]
        check(ranges and max(ranges) > 0, f"the download started over: {session.mirror.requests()}")
        check(max(ranges) <= kept_size, f"resumed at {max(ranges)}, beyond the {kept_size} bytes kept")
        wait_for("the 1.0.0 record", lambda: session.record() and session.record()["version"] == "1.0.0", timeout=30)
        check(expect_truthful_record(session) == "1.0.0", "1.0.0 is not installed")
        launcher.kill()

        # 3. Killed while installing the update: as soon as the card says so.
        # The update starts by itself (automatic updates are on by default) or
        # through the card's Update.
        launcher = session.start()
        wait_for("the update", lambda: launcher.find("Update", "Button", prefix=True) or
                 launcher.find("Downloading", prefix=True), timeout=90)
        if launcher.find("Update", "Button", prefix=True):
            launcher.click("Update", "Button", prefix=True)
        # The install begins with its work folder under "staging"; the kill
        # follows at once (the window may not even draw "Installing…" first).
        staging = session.cache / "staging"
        installing = lambda: (staging.is_dir() and any(staging.iterdir())) or launcher.find("Installing", prefix=True)
        wait_for("the install to begin", lambda: installing() or (session.record() or {}).get("version") == "1.1.0",
                 timeout=120, step=0.002)
        launcher.kill()
        after_kill = session.record()
        check(after_kill is not None, "installed.json lost the app's record")
        recorded, on_disk = after_kill["version"], session.program_version()
        print(f"killed during the install: installed.json says {recorded}, the disk holds {on_disk}")
        left = sorted(p.name for p in staging.iterdir()) if staging.is_dir() else []

        # 4. Started again: the start-up scan has made installed.json name the
        # release on the disk (a kill between placing the files and recording
        # them left the old record) and removed the stopped install's work folder;
        # an update still brings the app to the new release.
        launcher = session.start()
        update_button = lambda: (launcher.find("Update", "Button", prefix=True) or
                                 launcher.find("Retry update", "Button", prefix=True))
        wait_for("the card to settle", lambda: launcher.find("Open", "Button") or update_button(), timeout=90)
        version = eventually(lambda: expect_truthful_record(session))

        def work_folders_gone():
            still_there = [name for name in left if (staging / name).exists()]
            check(not still_there, f"the stopped install's work folder stayed: {still_there}")
        eventually(work_folders_gone)
        check(version in ("1.0.0", "1.1.0"), f"unexpected version {version}")
        if version == "1.0.0":
            wait_for("the update", lambda: update_button() or launcher.find("Downloading", prefix=True), timeout=90)
            if update_button():
                launcher.click(update_button().label)
            wait_for("the update", lambda: session.record() and session.record()["version"] == "1.1.0", timeout=120)
            launcher.wait_item("Open", "Button", timeout=60)
        check(expect_truthful_record(session) == "1.1.0", "1.1.0 is not installed at the end")
        code = launcher.quit_for_newer_copy()
        check(code == 0, f"the launcher ended with {code}")
        ok = True
        print(f"kill and restart: download resumed at {max(ranges)} of {kept_size} kept bytes; "
              f"after the kill during the install, installed.json said {recorded} and the disk held {on_disk}")
    finally:
        session.finish(ok)
    return 0 if ok else 1


if __name__ == "__main__":
    run(main)
