"""What a screen reader gets of the Windows program under wine, read from another
process as a screen reader reads it: a small client (uia_client.exe, built with
the Windows tests) started in the same wine desktop walks the window's tree
through the system's node calls and prints each element. Against the demo mirror,
with the keyboard alone: the window holds the three areas; the arrows bring the
keyboard to the card's Install, and the tree says so; Enter opens the install
dialog, a window of its own whose Install holds the keyboard; Enter there starts
a slow download, shown as one progress bar that keeps its AutomationId across
reads a second apart. Then, in a window of 900 x 560, Settings opened by the
keyboard (Shift+Tab back to its button): Down held for three seconds from
Language walks the sheet's controls in order, never back, and ends on Done.

A client that finds no launcher window fails the test. Without wine or xdotool
the test is skipped, unless CI is set, when it fails.

Usage: windows_access.py LAUNCHER_EXE MIRROR APPS_FOLDER UIA_CLIENT_EXE"""

import json
import os
import queue
import shutil
import subprocess
import threading
import time

from drive import Failure, Session, check, run, wait_for
from wine import WINE, boot_prefix, stop_wine

TITLE = "Marovela Launcher"
PANE, WINDOW, BUTTON, COMBO_BOX, PROGRESS_BAR = 50033, 50032, 50000, 50003, 50012
AREAS = ["Top bar", "Main area", "Status bar"]
# Slow enough that the download lasts through several reads of the tree.
RATE = 96 * 1024
PADDING_MIB = 4


class Tree:
    """One read of the window's tree: each element with the area it lies in."""

    def __init__(self, lines):
        self.elements = []
        area = None
        for line in lines:
            element = json.loads(line)
            if element["depth"] == 1:
                area = element
            element["area"] = area if element["depth"] >= 2 else None
            self.elements.append(element)

    def areas(self):
        return [e for e in self.elements if e["depth"] == 1]

    def focused(self):
        return next((e for e in self.elements if e["focused"] and e["depth"] >= 2), None)

    def of_type(self, control_type):
        return [e for e in self.elements if e["type"] == control_type]

    def __str__(self):
        return "\n".join("  " * e["depth"] + f"{e['type']} {e['name']!r} id={e['automation_id']}"
                         + (" focused" if e["focused"] else "") for e in self.elements)


class Client:
    """The client in its own process, kept running: each read asks it for the tree
    as the window shows it now (a wine process is slow to start). A read that gets
    no answer within READ_SECONDS fails the test: a client stuck in a call into
    the launcher would otherwise hold the run for good."""

    READ_SECONDS = 120

    def __init__(self, session, program):
        self.errors_path = session.root / "uia_client.err"
        self.errors = open(self.errors_path, "w")
        self.process = subprocess.Popen([WINE, program, TITLE, "60", "serve"], env=session.env, text=True,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self.errors)
        # The lines the client prints, read as they come, None at its end.
        self.lines = queue.Queue()
        threading.Thread(target=self._read_lines, daemon=True).start()
        self.first = True

    def _read_lines(self):
        for line in self.process.stdout:
            self.lines.put(line)
        self.lines.put(None)

    def read(self):
        if not self.first:
            self.process.stdin.write("read\n")
            self.process.stdin.flush()
        self.first = False
        lines = []
        until = time.monotonic() + self.READ_SECONDS
        while True:
            try:
                line = self.lines.get(timeout=max(0.0, until - time.monotonic()))
            except queue.Empty:
                # What the client said of itself (that it holds no provider of the
                # window, say) tells why in the same failing run.
                said = self.errors_path.read_text(errors="replace").strip()
                raise Failure(f"the client gave no answer in {self.READ_SECONDS} s "
                              f"({len(lines)} elements read of this tree)"
                              + (f"; it said: {said}" if said else "")) from None
            if line is None:
                self.process.wait(30)
                if self.process.returncode == 2:
                    raise Failure("the client found no launcher window")
                raise Failure(f"the client ended with {self.process.returncode}")
            if line.strip() == ".":
                break
            if line.startswith("{"):
                lines.append(line)
        tree = Tree(lines)
        if not tree.elements:
            raise Failure("the client read no element of the launcher's window")
        return tree

    def close(self):
        if self.process.poll() is None:
            try:
                self.process.stdin.close()
                self.process.wait(30)
            except (OSError, subprocess.TimeoutExpired):
                self.process.kill()
                self.process.wait()
        self.errors.close()


def read_tree(session, client):
    """The tree as the client in its own process reads it now."""
    return client.read()


def wait_tree(session, client, what, condition, timeout=90):
    """Reads the tree until `condition` holds of it; prints the last read on failure."""
    last = {}

    def read():
        last["tree"] = read_tree(session, client)
        return last["tree"] if condition(last["tree"]) else None

    try:
        return wait_for(what, read, timeout=timeout, step=0.2)
    except Failure:
        print(f"the tree last read:\n{last.get('tree')}")
        raise


def key(window, name):
    subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)
    subprocess.run(["xdotool", "key", name], check=True)


def settings_focused(tree):
    """The focused control when it lies in the open Settings sheet."""
    focused = tree.focused()
    return focused if (focused and focused["area"] and focused["area"]["type"] == WINDOW
                       and focused["area"]["name"] == "Settings") else None


def hold_down_through_settings(session, client, launcher):
    """In a small window, Shift+Tab back from the card to the settings button and
    Enter open the sheet; Home takes the keyboard to Language; Down held for three
    seconds (the X server repeats it, as a keyboard does) must move from control
    to control in the sheet's order, never back, and end on Done with the ring in
    view.

    Backwards, because the toast that shows for a few seconds as the install ends
    lies after the status bar in Tab's round: Tab onto it just before it goes
    gives the keyboard back to the status bar, where a test waiting for the
    keyboard to move would wait in vain. From the card back to the top bar the
    round meets no toast."""
    subprocess.run(["xdotool", "windowsize", "--sync", launcher.window, "900", "560"], check=True)
    tree = read_tree(session, client)
    for _ in range(40):
        focused = tree.focused()
        if focused and focused["name"] == "Settings" and focused["type"] == BUTTON:
            break
        key(launcher.window, "shift+Tab")
        tree = wait_tree(session, client, "Shift+Tab to move", lambda t: t.focused() != focused, timeout=60)
    else:
        raise Failure(f"Shift+Tab never reached the settings button:\n{tree}")
    key(launcher.window, "Return")
    wait_tree(session, client, "the Settings sheet with a control focused", settings_focused)
    key(launcher.window, "Home")
    tree = wait_tree(session, client, "Home to bring the keyboard to Language",
                     lambda t: (settings_focused(t) or {}).get("name") == "Language"
                     and settings_focused(t)["type"] == COMBO_BOX)
    order = [e["automation_id"] for e in tree.elements if e["area"] is settings_focused(tree)["area"]]

    subprocess.run(["xdotool", "windowfocus", "--sync", launcher.window], check=True)
    subprocess.run(["xdotool", "keydown", "Down"], check=True)
    seen = []
    try:
        until = time.monotonic() + 3
        while time.monotonic() < until:
            focused = settings_focused(read_tree(session, client))
            if focused:
                seen.append(focused)
    finally:
        subprocess.run(["xdotool", "keyup", "Down"], check=True)
    tree = read_tree(session, client)
    last = settings_focused(tree)
    names = " -> ".join(e["name"] for i, e in enumerate(seen) if i == 0 or e != seen[i - 1])
    places = [order.index(e["automation_id"]) for e in seen if e["automation_id"] in order]
    check(all(a <= b for a, b in zip(places, places[1:])), f"the held Down moved back: {names}")
    check(last and last["name"] == "Done" and last["type"] == BUTTON,
          f"the held Down ended on {last and last['name']!r}, not Done: {names}\n{tree}")
    check(not last.get("offscreen"), f"Done holds the keyboard off screen:\n{tree}")
    print(f"Down held 3 s in Settings at 900 x 560: {names} -> Done")


def card_install(tree):
    focused = tree.focused()
    return focused if (focused and focused["name"] == "Install" and focused["type"] == BUTTON
                       and focused["area"]["name"] == "Main area") else None


def dialog_install(tree):
    focused = tree.focused()
    return focused if (focused and focused["name"] == "Install" and focused["type"] == BUTTON
                       and focused["area"]["type"] == WINDOW) else None


def steps_back_to_install(tree):
    """How many places before the focused control the card's Install lies in the
    tree, when it is that close (the same card's row); 0 otherwise."""
    focused = tree.focused()
    if not focused or not focused["area"] or focused["area"]["name"] != "Main area":
        return 0
    at = tree.elements.index(focused)
    for back in range(1, 4):
        e = tree.elements[at - back] if at - back >= 0 else None
        if e and e["name"] == "Install" and e["type"] == BUTTON and e["area"] is focused["area"]:
            return back
    return 0


def arrow_to_card_install(session, client, launcher):
    """Down moves from row to row of the main area; in the card's row it may land
    beside the Install, where Left reaches it."""
    tree = read_tree(session, client)
    for _ in range(15):
        if card_install(tree):
            return tree
        before = tree.focused()
        key(launcher.window, "Left" if steps_back_to_install(tree) else "Down")
        tree = wait_tree(session, client, "the keyboard to move", lambda t: t.focused() != before, timeout=60)
    raise Failure(f"the arrows never brought the keyboard to the card's Install:\n{tree}")


def tools_missing():
    return [tool for tool in (WINE, shutil.which("xdotool")) if not tool or not os.path.exists(tool)]


def main(launcher_exe, mirror, apps, client_program):
    if tools_missing() or not os.environ.get("DISPLAY"):
        if os.environ.get("CI"):
            raise Failure("wine, xdotool or an X display is missing")
        print("skipped: wine, xdotool or an X display is missing")
        return 0
    session = Session(launcher_exe, None, mirror, apps, rate=RATE, padding_mib=PADDING_MIB)
    ok = False
    client = None
    try:
        boot_prefix(session)
        launcher = session.start_command([WINE, launcher_exe])
        launcher.wait_item("Install", "Button", timeout=180)
        client = Client(session, client_program)

        tree = wait_tree(session, client, "the three areas",
                         lambda t: [a["name"] for a in t.areas()][:3] == AREAS)
        check(all(a["type"] == PANE for a in tree.areas()[:3]), f"the areas are no panes:\n{tree}")
        check(any(e["name"] == "Install" and e["type"] == BUTTON and e["area"]["name"] == "Main area"
                  for e in tree.elements), f"the card's Install is not in the main area:\n{tree}")
        print("three areas:", ", ".join(a["name"] for a in tree.areas()))

        tree = arrow_to_card_install(session, client, launcher)
        print(f"the arrows gave the card's Install the keyboard (AutomationId {card_install(tree)['automation_id']})")

        key(launcher.window, "Return")
        tree = wait_tree(session, client, "the install dialog with its Install focused", dialog_install)
        print(f"the install dialog is a window, {dialog_install(tree)['area']['name']!r}, its Install focused")

        key(launcher.window, "Return")
        bars = lambda t: t.of_type(PROGRESS_BAR)
        tree = wait_tree(session, client, "the download's progress bar", lambda t: len(bars(t)) >= 1, timeout=120)
        check(len(bars(tree)) == 1, f"{len(bars(tree))} progress bars:\n{tree}")
        first = bars(tree)[0]
        time.sleep(1)
        again = read_tree(session, client)
        check(session.record() is None, "the download ended before the second read; slow the mirror down")
        check(len(bars(again)) == 1, f"{len(bars(again))} progress bars a second later:\n{again}")
        check(bars(again)[0]["automation_id"] == first["automation_id"],
              f"the progress bar's AutomationId changed from {first['automation_id']} to "
              f"{bars(again)[0]['automation_id']} ({first['name']!r} -> {bars(again)[0]['name']!r})")
        print(f"one progress bar, AutomationId {first['automation_id']} across reads a second apart")

        hold_down_through_settings(session, client, launcher)
        ok = True
        print("Windows access: a client in another process read the areas, the focus, the dialog, the progress and a held Down")
    finally:
        if client:
            client.close()
        stop_wine(session)
        session.finish(ok)
    return 0 if ok else 1


if __name__ == "__main__":
    run(main)
