"""The end-to-end tests' wine: a prefix of the session's own, booted before the
launcher starts, and Windows paths for the launcher's environment."""

import subprocess

from drive import wait_for

WINE = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver"


def windows_path(path):
    return "Z:" + str(path).replace("/", "\\")


def boot_prefix(session):
    """Makes the session's wine prefix, points the session's launcher at it and at
    the item log, and returns the prefix's local application data folder."""
    prefix = session.root / "wineprefix"
    session.env.update(WINEPREFIX=str(prefix), WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=",
                       MAROVELA_ITEM_LOG=windows_path(session.home / "items.txt"),
                       MAROVELA_DEMO_OPENED=windows_path(session.opened_marker))
    prefix.mkdir()
    # On a busy machine wineboot now and then gives up on a prefix it is still
    # making (seen once as status 53); its server is stopped and it goes again.
    for _ in range(3):
        boot = subprocess.run([WINE, "wineboot", "--init"], env=session.env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, timeout=300)
        if boot.returncode == 0:
            break
        subprocess.run([WINESERVER, "-k"], env=session.env, stderr=subprocess.DEVNULL)
        subprocess.run([WINESERVER, "-w"], env=session.env, stderr=subprocess.DEVNULL, timeout=60)
    else:
        raise subprocess.CalledProcessError(boot.returncode, boot.args)
    users = prefix / "drive_c" / "users"
    local = wait_for("the prefix's user folder",
                     lambda: next((p for p in users.glob("*/AppData/Local") if p.parent.parent.name != "Public"),
                                  None), timeout=60)
    session.data = local / "Marovela Launcher"
    return local


def stop_wine(session):
    """Stops the session's wine server with every program on it, and waits for it
    to end, so that closing the session finds nothing of it left to kill."""
    subprocess.run([WINESERVER, "-k"], env=session.env, stderr=subprocess.DEVNULL)
    try:
        subprocess.run([WINESERVER, "-w"], env=session.env, stderr=subprocess.DEVNULL, timeout=60)
    except subprocess.TimeoutExpired:
        # The session's close ends what is still below the test.
        pass
