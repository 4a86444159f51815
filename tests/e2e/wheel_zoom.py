"""Ctrl and the wheel on the whole Linux program: Ctrl held over the list, two
notches zoom the window; after Ctrl+A in the search field, released letter
first as hands do, a plain notch scrolls the list and zooms nothing.

The zoom is read off the item log: the settings button sits at the window's
right edge, which lies at the window's width divided by the zoom in the
toolkit's units. A notch's effect is awaited in the log, never timed.

Usage: wheel_zoom.py LAUNCHER INSTANCE_PEER MIRROR APPS_FOLDER"""

import subprocess

from drive import Session, check, run, wait_for

# Over the app cards, in window pixels at zoom 1.
OVER_LIST = ("560", "560")


def right_edge(launcher):
    settings = launcher.wait_item("Settings", "Button")
    return settings.rect[2]


def card_top(launcher):
    return launcher.wait_item("Marovela Piano", "Label").rect[1]


def xdotool(*arguments):
    subprocess.run(["xdotool", *arguments], check=True)


def main(launcher_program, peer, mirror, apps):
    session = Session(launcher_program, peer, mirror, apps)
    ok = False
    try:
        launcher = session.start()
        launcher.wait_item("Install", "Button", prefix=True, timeout=90)
        xdotool("windowfocus", "--sync", launcher.window)
        edge = right_edge(launcher)
        top = card_top(launcher)

        # Ctrl+A in the search field, A released before Ctrl; then a plain notch
        # down over the list.
        # The search field fills the right end of the "Check for updates" row,
        # 200 points wide and 20 from the edge; the item log doesn't name it.
        row = launcher.wait_item("Check for updates", "Button")
        field = (str(int(edge - 120)), str(int((row.rect[1] + row.rect[3]) / 2)))
        xdotool("mousemove", "--window", launcher.window, "--sync", *field, "click", "1")
        xdotool("keydown", "ctrl", "keydown", "a", "keyup", "a", "keyup", "ctrl")
        xdotool("mousemove", "--window", launcher.window, "--sync", *OVER_LIST, "click", "5")
        wait_for("the notch to scroll or zoom",
                 lambda: card_top(launcher) != top or right_edge(launcher) != edge, timeout=60)
        check(right_edge(launcher) == edge,
              f"a plain notch after Ctrl+A zoomed: the right edge went from {edge} to {right_edge(launcher)}")
        check(card_top(launcher) < top, "the plain notch didn't scroll the list down")

        # Ctrl held over the list: two notches up zoom in by about a fifth.
        xdotool("keydown", "ctrl", "click", "4", "click", "4", "keyup", "ctrl")
        zoomed = wait_for("Ctrl and the wheel to zoom", lambda: (e := right_edge(launcher)) < edge * 0.9 and e,
                          timeout=60)
        check(zoomed > edge * 0.75, f"two notches zoomed too far: the right edge went from {edge} to {zoomed}")
        ok = True
        return 0
    finally:
        session.finish(ok)


if __name__ == "__main__":
    run(main)
