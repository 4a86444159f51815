"""The launcher's whole job on Linux, through its window, against the demo
mirror: the piano app is listed from the feed, Install downloads it with visible
progress and installs it, Open starts the installed program, a later check finds
the newer release and Update installs it, Uninstall removes it; installed.json
and the disk are checked after each step, and the program ends with 0. The
sound-bank job that follows each install and update of the piano app finds no
bank release for a mirror's feed: it asks nobody and shows no toast.

Usage: whole_job.py LAUNCHER INSTANCE_PEER MIRROR APPS_FOLDER [SCREENS_FOLDER]
With a screens folder, a screenshot of each step is taken there."""

import time

from drive import APP_ID, Failure, Session, check, run, wait_for


def expect_installed(session, version):
    record = wait_for(f"installed.json to record {version}",
                      lambda: (r := session.record()) and r.get("version") == version and r, timeout=30)
    program = session.app_folder() / f"{APP_ID}.exe"
    check(record["path"] == str(program), f"the record names {record['path']}, not {program}")
    check(program.is_file(), f"{program} is missing")
    check(session.program_version() == version, f"{program} is the {session.program_version()} build, not {version}")
    recorded = sorted(record.get("files", []))
    on_disk = sorted(str(p) for p in session.app_folder().rglob("*") if p.is_file())
    check(recorded == on_disk, f"recorded files {recorded} differ from the disk's {on_disk}")
    check(not list((session.cache / "staging").glob("*")) if (session.cache / "staging").exists() else True,
          "a staging folder was left behind")


def expect_no_bank_toast(launcher, session, seconds=12):
    """The sound-bank job runs right after the install's outcome; any toast of it
    (an error, or banks installed) would show within these seconds."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        toast = next((item for item in launcher.items() if "sound banks" in item.label), None)
        if toast:
            session.shoot("bank-toast")
            raise Failure(f"the sound-bank job spoke up after the install: {toast}")
        time.sleep(0.1)
    banks = session.app_folder() / "Sons"
    check(not banks.exists(), f"{banks} appeared, though the mirror publishes no sound banks")
    asked = [line for line in session.mirror.requests() if "sound-banks" in line or "bank-list" in line]
    check(not asked, f"the mirror was asked for sound banks: {asked}")


def update_state(launcher, session):
    """Where the update to 1.1.0 stands as the window and the record show it now:
    downloading, recorded as installed, offered, or not begun (None)."""
    if launcher.find("Downloading", prefix=True):
        return "downloading"
    if (session.record() or {}).get("version") == "1.1.0":
        return "recorded"
    if launcher.find("Update", "Button", prefix=True):
        return "offered"
    return None


def main(launcher_program, peer, mirror, apps, screens=None):
    session = Session(launcher_program, peer, mirror, apps, screens=screens)
    ok = False
    try:
        launcher = session.start()
        # The check: the feed's app and its announcement.
        launcher.wait_item("Install", "Button", timeout=90)
        launcher.wait_item("Welcome to the demo mirror", prefix=True, timeout=30)
        check(session.record() is None, "something is recorded before the first install")
        session.shoot("checked")

        # Install, with progress on the card while the download runs.
        launcher.click("Install", prefix=True)
        launcher.wait_item("Install folder", "TextField", timeout=30)
        session.shoot("install-folder")
        launcher.click("Install")
        launcher.wait_item("Downloading", prefix=True, timeout=30)
        check(launcher.find("", "ProgressIndicator", prefix=True), "no progress bar while downloading")
        session.shoot("installing")
        launcher.wait_item("Open", "Button", timeout=120)
        expect_installed(session, "1.0.0")
        check(session.downloads() == [], f"the installed package was not cleared away: {session.downloads()}")
        expect_no_bank_toast(launcher, session)
        session.shoot("installed")

        # Open starts the recorded program. A Linux host cannot run the Windows
        # build (the portable engine keeps no execute permission, and the system
        # knows no such program format), so there the launcher must report that
        # the system refused to start exactly that file.
        launcher.click("Open")
        outcome = wait_for("Open's outcome", lambda: (session.opened_marker.exists() and "started") or
                           (launcher.find("Couldn't open Marovela Piano", prefix=True) and "refused"), timeout=30)
        if outcome == "refused":
            text = launcher.find("Couldn't open Marovela Piano", prefix=True).label
            check("(os error 13)" in text or "(os error 8)" in text, f"Open failed for another reason: {text}")
        session.shoot("opened")

        # The newer release: the mirror offers it once 1.0.0 was downloaded; the
        # launcher asks the feed at most once a minute.
        check(any(line.startswith("published 1.1.0") for line in session.mirror.requests()),
              "the mirror did not publish the newer release")
        feed_asks = lambda: sum(1 for line in session.mirror.requests() if line.startswith("GET /feed.json"))
        asked = feed_asks()
        # The launcher updates on its own when automatic updates are on (the
        # default); otherwise the card offers Update. Only an update that had run
        # before the test first looked showed its download unseen: after that the
        # test looks far more often than the padded release takes to download.
        state = update_state(launcher, session)
        if state == "recorded":
            print("the update had already run when the test first looked for it")
        else:
            deadline, clicked = time.monotonic() + 150, None
            while state is None:
                if time.monotonic() > deadline:
                    raise Failure("no update was offered")
                if feed_asks() == asked and (clicked is None or time.monotonic() - clicked >= 5):
                    launcher.click("Check for updates", prefix=True)
                    clicked = time.monotonic()
                time.sleep(0.1)
                state = update_state(launcher, session)
            check(state != "recorded", "the update ran without showing Downloading")
            if state == "offered":
                session.shoot("update-offered")
                launcher.click("Update", "Button", prefix=True)
                launcher.wait_item("Downloading", prefix=True, timeout=30)
        session.shoot("updating")
        wait_for("the update to finish", lambda: session.record() and session.record().get("version") == "1.1.0",
                 timeout=120)
        launcher.wait_item("Open", "Button", timeout=60)
        expect_installed(session, "1.1.0")
        check(session.downloads() == [], f"the installed package was not cleared away: {session.downloads()}")
        expect_no_bank_toast(launcher, session)
        session.shoot("updated")

        # Uninstall, through the card's menu and the confirmation.
        uninstall(launcher, session)
        wait_for("the record to go", lambda: session.record() is None, timeout=60)
        launcher.wait_item("Install", "Button", timeout=60)
        check(not (session.app_folder() / f"{APP_ID}.exe").exists(), "the program is still on the disk")
        check(not any(p.is_file() for p in session.app_folder().rglob("*")) if session.app_folder().exists() else True,
              "files of the app are still on the disk")
        session.shoot("uninstalled")

        code = launcher.quit_for_newer_copy()
        check(code == 0, f"the launcher ended with {code}")
        ok = True
        print("whole job: checked, installed with progress and no sound-bank toast, opened, updated, uninstalled, "
              "quit with 0")
    finally:
        session.finish(ok)
    return 0 if ok else 1


def uninstall(launcher, session):
    launcher.click("…")
    launcher.click("Uninstall…", role=None)
    session.shoot("uninstall-asked")
    launcher.click("Uninstall", "Button")


if __name__ == "__main__":
    run(main)
