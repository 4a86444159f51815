"""What a screen reader gets of the Windows program under wine, read from another
process as a screen reader reads it: a small client (uia_client.exe, built with
the Windows tests) started in the same wine desktop walks the window's tree
through the system's node calls and prints each element. Against the demo mirror,
with the keyboard alone: the window holds the three areas; the arrows bring the
keyboard to the card's Install, and the tree says so; Enter opens the install
dialog, a window of its own whose Install holds the keyboard; Enter there starts
a slow download, shown as one progress bar that keeps its AutomationId across
reads a second apart. Then, in a window of 900 x 560, Settings opened by the
keyboard (Ctrl+Shift+Tab back to the top bar and its button): Down held for
three seconds from Language walks the sheet's controls in order, never back,
and ends on Done.
In the same window, back in the app list: PageDown, twice, leaves the keyboard
on a control of the list that shows whole, or past the list's last control
shows the list's end; and Escape with Up sent at once to
the details sheet opened from "Learn more" closes the sheet and moves the
keyboard up from "Learn more", as Up there does with no sheet in between.
Where the list ends in cells that hold no control: with the keyboard on a card
and the list wheeled to its end, Down never takes the keyboard up (to the
announcement's Dismiss above the list, say); and End from the list's top shows
its end, the last cells on screen where the wheel put them. Last, in a window
of 755 x 661 zoomed to 236 % (about 320 x 280 points), where the settings
sheet's body is shorter than a control: Space on Language, which shows as a
strip, opens its drop-down within two presses. Then at 259 % in 800 x 560, where
the settings lie in one column: Left from "Light" goes to "Dark" beside it;
Tab onto the E-mail field takes what is typed next ("Send me a code" turns
enabled); and in the card list PageUp after two PageDowns leaves the keyboard
on a control shown whole.

Wine 8's node calls give a client no element's rectangle, so where a control
lies is taken from the launcher's item log (the rectangle of every control
drawn, in the window's coordinates), matched to the tree's controls in order.
Nor do they read a pattern's property, a check box's state among them: Space is
therefore tried on a drop-down, whose list shows in the tree as a window.
A key that may change nothing the client sees is known to have been handled
from the item log's frame numbers (see press).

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
PANE, WINDOW, BUTTON, COMBO_BOX, EDIT, PROGRESS_BAR = 50033, 50032, 50000, 50003, 50004, 50012
# The item log's role of each control type the tree reports.
ITEM_ROLES = {50020: "Label", 50005: "Link", BUTTON: "Button", PROGRESS_BAR: "ProgressIndicator", 50006: "Image",
              50002: "CheckBox", COMBO_BOX: "ComboBox", EDIT: "TextField", 50007: "Selectable"}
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

    def list_controls(self):
        """The main area's elements that lie in the app list: those after the
        toolbar's search field, which ends the part above the list."""
        main = [e for e in self.elements if e["area"] and e["area"]["name"] == "Main area"]
        search = next((i for i, e in enumerate(main) if e["type"] == EDIT and e["name"] == "Search apps"), None)
        return main[search + 1:] if search is not None else []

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


def keys_until(session, client, launcher, tree, done, name, tries, what):
    """Presses a key (`name`, or the key it gives for the tree) and reads the
    tree once the keyboard moved, until `done` holds of the tree; returns that
    tree, or fails saying the keys never reached `what`."""
    for _ in range(tries):
        if done(tree):
            return tree
        before = tree.focused()
        pressed = name(tree) if callable(name) else name
        key(launcher.window, pressed)
        tree = wait_tree(session, client, f"{pressed} to move the keyboard", lambda t: t.focused() != before,
                         timeout=60)
    if done(tree):
        return tree
    raise Failure(f"the keys never brought the keyboard to {what}:\n{tree}")


def settings_focused(tree):
    """The focused control when it lies in the open Settings sheet."""
    focused = tree.focused()
    return focused if (focused and focused["area"] and focused["area"]["type"] == WINDOW
                       and focused["area"]["name"] == "Settings") else None


def settings_button(tree):
    focused = tree.focused()
    return focused if focused and focused["name"] == "Settings" and focused["type"] == BUTTON else None


def in_top_bar(tree):
    focused = tree.focused()
    return focused if focused and focused["area"] and focused["area"]["name"] == "Top bar" else None


def open_settings(session, client, launcher):
    """Ctrl+Shift+Tab back to the top bar, Shift+Tab there to the settings
    button, and Enter open the sheet; returns the tree once a control of the
    sheet holds the keyboard. (Each read of the tree takes seconds under wine:
    the areas' key saves the reads of a Shift+Tab through the main area.)"""
    tree = keys_until(session, client, launcher, read_tree(session, client), in_top_bar, "ctrl+shift+Tab", 3,
                      "the top bar")
    keys_until(session, client, launcher, tree, settings_button, "shift+Tab", 10, "the settings button")
    key(launcher.window, "Return")
    return wait_tree(session, client, "the Settings sheet with a control focused", settings_focused)


def open_settings_on_language(session, client, launcher):
    """The sheet opened, Home brings the keyboard to its first control, Language;
    returns the tree then."""
    open_settings(session, client, launcher)
    key(launcher.window, "Home")
    return wait_tree(session, client, "Home to bring the keyboard to Language", on_language)


def on_language(tree):
    focused = settings_focused(tree)
    return focused if focused and focused["name"] == "Language" and focused["type"] == COMBO_BOX else None


def hold_down_through_settings(session, client, launcher):
    """In a small window, the keyboard back from the card to the settings button
    and Enter open the sheet; Home takes the keyboard to Language; Down held for three
    seconds (the X server repeats it, as a keyboard does) must move from control
    to control in the sheet's order, never back, and end on Done with the ring in
    view.

    Backwards, because the toast that shows for a few seconds as the install ends
    lies after the status bar in Tab's round: Tab onto it just before it goes
    gives the keyboard back to the status bar, where a test waiting for the
    keyboard to move would wait in vain. From the card back to the top bar the
    round meets no toast."""
    subprocess.run(["xdotool", "windowsize", "--sync", launcher.window, "900", "560"], check=True)
    tree = open_settings_on_language(session, client, launcher)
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


def describe(element, place=None):
    """A control as a failure names it: its kind, name, identity, whether it is
    off screen, and where the item log has it."""
    if element is None:
        return "nothing"
    where = f" at {place}" if place else ""
    return (f"{ITEM_ROLES.get(element['type'], element['type'])} {element['name']!r} id={element['automation_id']}"
            f"{' off screen' if element.get('offscreen') else ''}{where}")


class Places:
    """Where the launcher's last logged frame drew the app list's controls and
    what of the list shows: the list lies below the toolbar (whose last control
    is the search field) and above the status bar."""

    def __init__(self, launcher, tree):
        items = launcher.items()
        search = next((i for i, item in enumerate(items)
                       if item.role == "TextField" and item.label == "Search apps"), None)
        status = [e["name"] for e in tree.elements if e["area"] and e["area"]["name"] == "Status bar"]
        self.view = None
        self.rects = {}
        if search is None or not status:
            return
        # The log holds the top bar's and the status bar's items before the main area's.
        row = items[search].rect
        above = [item.rect[3] for item in items[:search + 1] if item.rect[1] < row[3] and item.rect[3] > row[1]]
        below = [item.rect[1] for item in items[:search] if item.label in status]
        if not below:
            return
        self.view = (max(above), min(below))
        # Each control of the list with the logged item of its kind and label,
        # both in drawing order.
        rest = items[search + 1:]
        for element in tree.list_controls():
            at = next((i for i, item in enumerate(rest)
                       if item.role == ITEM_ROLES.get(element["type"]) and item.label == element["name"]), None)
            if at is None:
                break
            self.rects[element["automation_id"]] = rest[at].rect
            rest = rest[at + 1:]

    def rect(self, element):
        return self.rects.get(element["automation_id"]) if element else None

    def shows_whole(self, element):
        rect = self.rect(element)
        return bool(self.view and rect and self.view[0] <= rect[1] and rect[3] <= self.view[1])

    def __str__(self):
        return f"the list shows y {self.view[0]:.0f} to {self.view[1]:.0f}" if self.view else "the list's view unknown"


def read_focus(session, client, launcher, last):
    """Reads the tree, where the list's controls lie and the focused control,
    keeping them in `last` for a failure to name."""
    tree = read_tree(session, client)
    places = Places(launcher, tree)
    focused = tree.focused()
    last.update(tree=tree, places=places, focused=focused)
    return tree, places, focused


def list_focused(tree):
    focused = tree.focused()
    return focused if focused and any(e is focused for e in tree.list_controls()) else None


def arrow_to_list(session, client, launcher):
    """Ctrl+Tab round the areas to the main area, then Down until the keyboard is
    on a control of the app list."""
    tree = read_tree(session, client)
    in_main = lambda t: t.focused() and t.focused()["area"] and t.focused()["area"]["name"] == "Main area"
    return keys_until(session, client, launcher, tree, list_focused, lambda t: "Down" if in_main(t) else "ctrl+Tab",
                      15, "the app list")


def page_down_in_list(session, client, launcher, found):
    """In the small window the list shows a few rows: PageDown, twice, scrolls it
    and leaves the keyboard on a control of the list that shows whole, never on
    a strip at the list's edge nor on nothing; or, past the list's last control,
    scrolls on by a page towards the list's end, whose cells hold no control,
    and leaves the keyboard resting on that last control, out of view (the
    client sees no control with the keyboard then)."""
    tree = arrow_to_list(session, client, launcher)
    start = list_focused(tree)
    was_past = False
    for press in ("first", "second"):
        before = Places(launcher, tree)
        before_end = ListEnd(launcher, tree)
        key(launcher.window, "Next")
        seen = []
        last = {}

        def landed():
            tree, places, focused = read_focus(session, client, launcher, last)
            if not seen or seen[-1][0] != (focused or {}).get("automation_id"):
                seen.append(((focused or {}).get("automation_id"), describe(focused, places.rect(focused))))
            # The list has scrolled once its controls lie elsewhere than before the key.
            scrolled = bool(places.rects and places.rects != before.rects)
            # Past the last control: the list's end came nearer, or shows, with
            # no control of the list in view and the keyboard resting on the last.
            end = ListEnd(launcher, tree)
            last_control = next((e for e in reversed(tree.list_controls()) if e["focusable"]), None)
            rests = focused is None or (last_control is not None
                                        and focused["automation_id"] == last_control["automation_id"])
            nearer = (end.offset is not None and before_end.offset is not None
                      and end.offset < before_end.offset - 1)
            none_shows = not any(e["focusable"] and not e["offscreen"] for e in tree.list_controls())
            past = rests and none_shows and (nearer or (was_past and end.shows()))
            last.update(scrolled=scrolled, past=past, end=end, last_control=last_control)
            return past or (focused is not None and scrolled and list_focused(tree) and not focused["offscreen"]
                            and places.shows_whole(focused))

        try:
            wait_for(f"the {press} PageDown to leave the keyboard on a control that shows whole, or the list at its "
                     f"end", landed, timeout=60, step=0.2)
        except Failure:
            focused, places = last.get("focused"), last.get("places")
            kind = ("nothing" if focused is None
                    else "a control outside the list" if not list_focused(last["tree"])
                    else "a control of a list that did not scroll" if not last.get("scrolled")
                    else "a control off screen" if focused["offscreen"]
                    else "a strip at the list's edge")
            raise Failure(f"after the {press} PageDown from {describe(start)} the keyboard is on {kind}: "
                          f"{describe(focused, places and places.rect(focused))}; {places}; {last.get('end')}; the "
                          f"keyboard went {' -> '.join(d for _, d in seen)}\n{last.get('tree')}") from None
        tree = last["tree"]
        was_past = last["past"]
        if was_past:
            print(f"PageDown ({press}) in the list at 900 x 560 scrolled past its last control, "
                  f"{describe(last['last_control'])}, towards its end: {last['end']}")
        else:
            print(f"PageDown ({press}) in the list at 900 x 560: the keyboard on "
                  f"{describe(last['focused'], last['places'].rect(last['focused']))}, {last['places']}")
        start = last["focused"] or last["last_control"]


def card_learn_more(tree):
    focused = list_focused(tree)
    return focused if focused and focused["name"] == "Learn more" and focused["type"] == BUTTON else None


def sheets(tree):
    return [a for a in tree.areas() if a["type"] == WINDOW]


def escape_and_up_from_details(session, client, launcher, found):
    """Enter on the card's "Learn more" opens the details sheet; Escape and Up
    sent at once close it and then move the keyboard up from "Learn more", to
    the control that Up reaches from there with no sheet in between (read first,
    so the test names no control of the card). The wheel and Home first bring
    the main area and the list back to their top, where the card lies, and the
    keyboard to the first control in view there."""
    # The card's controls change while the automatic update downloads: the
    # control above Learn more must be the same before and after the sheet.
    wait_tree(session, client, "the update's download to end", lambda t: not t.of_type(PROGRESS_BAR), timeout=180)
    tree = list_top(session, client, launcher)
    tree = keys_until(session, client, launcher, tree, card_learn_more, "Down", 15, "the card's Learn more")
    learn_more = card_learn_more(tree)
    key(launcher.window, "Up")
    tree = wait_tree(session, client, "Up to move the keyboard from Learn more",
                     lambda t: t.focused() and t.focused()["automation_id"] != learn_more["automation_id"])
    above = tree.focused()
    key(launcher.window, "Down")
    tree = wait_tree(session, client, "Down to bring the keyboard back to Learn more", card_learn_more)
    check(card_learn_more(tree)["automation_id"] == learn_more["automation_id"],
          f"Down from {describe(above)} went to another Learn more:\n{tree}")

    open_before = {a["automation_id"] for a in sheets(tree)}
    key(launcher.window, "Return")
    tree = wait_tree(session, client, "the details sheet to open",
                     lambda t: [a for a in sheets(t) if a["automation_id"] not in open_before])
    sheet = next(a for a in sheets(tree) if a["automation_id"] not in open_before)
    print(f"Enter on Learn more opened the sheet {sheet['name']!r}")

    subprocess.run(["xdotool", "windowfocus", "--sync", launcher.window], check=True)
    subprocess.run(["xdotool", "key", "--delay", "0", "Escape", "Up"], check=True)
    seen = []
    last = {}

    def closed_and_up():
        tree = read_tree(session, client)
        focused = tree.focused()
        last.update(tree=tree, focused=focused)
        if not seen or seen[-1][0] != (focused or {}).get("automation_id"):
            seen.append(((focused or {}).get("automation_id"), describe(focused)))
        gone = all(a["automation_id"] != sheet["automation_id"] for a in tree.areas())
        return gone and focused and focused["automation_id"] == above["automation_id"]

    try:
        wait_for("the sheet to close and the keyboard to go up from Learn more", closed_and_up, timeout=60, step=0.2)
        # It stays there: the sheet's close gives the keyboard back no later.
        for _ in range(3):
            check(closed_and_up(), "the keyboard moved on from the control above Learn more")
    except Failure:
        focused = last.get("focused")
        still = any(a["automation_id"] == sheet["automation_id"] for a in last["tree"].areas())
        where = ("the sheet is still open" if still
                 else "the Up was lost" if focused and focused["automation_id"] == learn_more["automation_id"]
                 else "nothing holds the keyboard" if focused is None else "the keyboard went elsewhere")
        raise Failure(f"Escape and Up at once from the details sheet: {where}; the keyboard is on {describe(focused)}, "
                      f"not on {describe(above)}, which Up reaches from Learn more with no sheet; it went "
                      f"{' -> '.join(d for _, d in seen)}\n{last['tree']}") from None
    print(f"Escape and Up at once closed the sheet and moved the keyboard from Learn more to {describe(above)}")


def logged_frame(launcher):
    """The number of the last frame the launcher logged (0 before the first)."""
    items = launcher.items()
    return items[0].frame if items else 0


def settle(launcher):
    """Waits until the launcher has stopped drawing: three looks at its item log
    half a second apart find the same frame. The window draws only while input
    or a change waits, so this is when what was sent to it has been handled."""
    seen = []

    def quiet():
        seen.append(logged_frame(launcher))
        return len(seen) >= 3 and seen[-1] == seen[-2] == seen[-3]

    wait_for("the launcher to stop drawing", quiet, timeout=90, step=0.5)


def press(launcher, *names):
    """Presses the keys, then Shift alone, and returns once the launcher has
    handled them all, whether or not a key changed anything the client can see.
    The launcher, at rest first, takes one press or release per frame, in order,
    and draws a frame more after the last; so once the frame 2 x (keys + 1) + 1
    after the last one logged before the keys has been logged, the frames that
    handled the keys and the one after each have been drawn and their tree
    published (the frame going on as the keys came counts among them). Shift,
    pressed last, does nothing in the window."""
    subprocess.run(["xdotool", "windowfocus", "--sync", launcher.window], check=True)
    settle(launcher)
    before = logged_frame(launcher)
    subprocess.run(["xdotool", "key", *names, "shift"], check=True)
    after = before + 2 * (len(names) + 1) + 1
    wait_for(f"the launcher to draw the frames that handle {' '.join(names)}",
             lambda: logged_frame(launcher) >= after, timeout=60, step=0.1)


def wheel_list(launcher, places, down, until):
    """Turns the wheel over the middle of the app list (as `places` has it),
    down or up, a few notches at a time, until `until` holds of the item log's
    items, given those before the last notches too (None at first). Each notch
    costs the launcher a frame, so the wheel turns no further than it must.
    The pointer goes a point off first: --sync, which keeps a notch from going
    out before the window has seen the pointer arrive, waits some fifteen
    seconds for a motion that never comes where the pointer already is."""
    x0, _, x1, _ = places.rects[next(iter(places.rects))]
    x, y = int((x0 + x1) / 2), int((places.view[0] + places.view[1]) / 2)
    previous, items = None, launcher.items()
    for _ in range(12):
        if until(items, previous):
            return
        subprocess.run(["xdotool", "mousemove", "--window", launcher.window, str(x), str(y + 1),
                        "mousemove", "--window", launcher.window, "--sync", str(x), str(y),
                        "click", "--repeat", "6", "--delay", "20", "5" if down else "4"], check=True)
        settle(launcher)
        previous, items = items, launcher.items()
    raise Failure(f"72 notches of the wheel {'down' if down else 'up'} never got the list where the test needs "
                  f"it: {places}")


class ListEnd:
    """Where the app list's last element (a cell that holds no control) lies in
    a read: whether the client says it is off screen, and how far below the
    list's top edge the item log draws it."""

    def __init__(self, launcher, tree):
        self.tree = tree
        self.places = Places(launcher, tree)
        controls = tree.list_controls()
        self.last = controls[-1] if controls else None
        rect = self.places.rect(self.last)
        self.offset = rect[1] - self.places.view[0] if rect and self.places.view else None

    def complete(self):
        """The item log has every element of the list the client read."""
        return len(self.places.rects) == len(self.tree.list_controls())

    def shows(self):
        """The last element shows whole and the client has it on screen."""
        return bool(self.last and not self.last["offscreen"] and self.places.shows_whole(self.last))

    def __str__(self):
        if self.last is None:
            return "the list holds nothing"
        return (f"the list's last element {describe(self.last, self.places.rect(self.last))} "
                f"{'shows' if self.shows() else 'does not show whole'}; {self.places}")


def list_top(session, client, launcher):
    """The wheel turns the list and the main area back to their top, Home takes
    the keyboard to the top of its area, and Down brings it to the list's first
    control, a card's. (The wheel first, because an arrow starts from what
    shows: with only the list's last cells in view, Down from the toolbar would
    find nothing to go to.)"""
    # At the top the list no longer moves.
    wheel_list(launcher, Places(launcher, read_tree(session, client)), False,
               lambda items, previous: previous is not None
               and [i.rect for i in items] == [i.rect for i in previous])
    press(launcher, "Home")
    tree = arrow_to_list(session, client, launcher)
    check(not ListEnd(launcher, tree).shows(), f"the list's end shows with the list at its top; the window is too "
                                               f"tall for this test:\n{tree}")
    return tree


def down_after_wheel_to_end(session, client, launcher, found):
    """The keyboard on a card's control, the wheel turns the list to its end,
    where its last cells hold no control and the card is out of view: Down then
    starts from the list's top edge and must not take the keyboard up, neither
    to a control above the list (the announcement's Dismiss, the toolbar) nor to
    one of the list scrolled out above it. Keeps where the wheel left the list's
    end in `found`, for End to be held to."""
    subprocess.run(["xdotool", "windowsize", "--sync", launcher.window, "900", "560"], check=True)
    tree = list_top(session, client, launcher)
    start = list_focused(tree)
    # The list's last element is the last item drawn with its kind and words.
    places, last = Places(launcher, tree), tree.list_controls()[-1]

    def end_shows(items, previous):
        item = next((i for i in reversed(items) if i.role == ITEM_ROLES.get(last["type"]) and i.label == last["name"]),
                    None)
        view = Places(launcher, tree).view
        return item and view and view[0] <= item.rect[1] and item.rect[3] <= view[1]

    wheel_list(launcher, places, True, end_shows)
    # A read whose every element of the list the item log has (a card's words
    # may change between the client's read and the log's).
    end = wait_for("the tree and the item log to agree on the list",
                   lambda: (e := ListEnd(launcher, read_tree(session, client))).complete() and e, timeout=60)
    check(end.shows(), f"the wheel brought the list's end into view, but the client has it off screen: {end}\n"
                       f"{end.tree}")
    found["wheeled"] = end
    # The pointer's wheel hides the ring, so the client sees no control with the
    # keyboard; the keyboard stays where it was, out of view above.
    held = end.tree.focused()
    check(held is None or held["automation_id"] == start["automation_id"],
          f"the wheel moved the keyboard from {describe(start)} to {describe(held)}:\n{end.tree}")
    print(f"the wheel turned the list to its end, the keyboard on {describe(start)} out of view: {end}")

    press(launcher, "Down")
    tree = read_tree(session, client)
    focused = tree.focused()
    # Where the control it went to lay before the key: Down starts from the
    # list's top edge, the card's control being out of view above it.
    was = end.places.rect(focused)
    below = (focused is None or focused["automation_id"] == start["automation_id"]
             or (focused["area"] and focused["area"]["name"] == "Status bar")
             or (list_focused(tree) is not None and was is not None and was[1] >= end.places.view[0] - 1))
    check(below, f"Down from {describe(start)}, out of view above the list's end, took the keyboard up to "
                 f"{describe(focused, was)}, above the list's top edge; before the key {end.places}\n{tree}")
    print(f"Down at the list's end left the keyboard on {describe(focused, Places(launcher, tree).rect(focused))}, "
          f"which lay {'at ' + str(was) if was else 'nowhere in the list'} before the key, not above the list's top edge")


def end_at_list_end(session, client, launcher, found):
    """With the keyboard in the list at its top, End scrolls the list to its
    end, where the wheel takes it: the last cells, which hold no control, show,
    as the client reads them (on screen) and as the item log draws them (at the
    same place as after the wheel, when the wheel got there)."""
    wheeled = found.get("wheeled")
    tree = list_top(session, client, launcher)
    start = list_focused(tree)
    press(launcher, "End")
    last = {}

    def at_end():
        last["end"] = end = ListEnd(launcher, read_tree(session, client))
        return end.shows() and (wheeled is None or abs(end.offset - wheeled.offset) <= 1)

    try:
        wait_for("End to scroll the list to its end", at_end, timeout=60, step=0.2)
    except Failure:
        end = last["end"]
        raise Failure(f"End from {describe(start)} left the keyboard on {describe(end.tree.focused())} and the list "
                      f"short of its end: {end}"
                      + (f"; the wheel showed the last element {wheeled.offset:.0f} below the list's top edge"
                         if wheeled else "") + f"\n{end.tree}") from None
    print(f"End scrolled the list to its end with the keyboard on {describe(last['end'].tree.focused())}: "
          f"{last['end']}")


def zoom_in(launcher, notches):
    """Ctrl and the wheel over the window: each notch up zooms in by a tenth."""
    subprocess.run(["xdotool", "mousemove", "--window", launcher.window, "--sync", "10", "60",
                    "keydown", "ctrl", "click", "--repeat", str(notches), "--delay", "20", "4", "keyup", "ctrl"],
                   check=True)


def zoom_reached(launcher, width, wanted, tolerance, notches):
    """The zoom the item log shows once it reaches the one wanted: the window's
    right edge lies 5 points right of the Close button's. The notches may land
    over several frames (a frame that bakes fonts for the new size comes
    between them), so the log is read until it shows the zoom wanted; a notch
    lost leaves it short, which the failure tells."""
    seen = {}

    def zoom():
        close = launcher.find("Close", "Button")
        if close:
            seen["zoom"] = width / (close.rect[2] + 5)
        return "zoom" in seen and abs(seen["zoom"] - wanted) < tolerance and seen["zoom"]

    try:
        return wait_for("the zoom", zoom, timeout=60)
    except Failure:
        raise Failure(f"{notches} zoomed to {seen.get('zoom', 0):.2f}, not {wanted:.2f}") from None


def space_in_small_zoomed_settings(session, client, launcher, found):
    """A small window zoomed in, where the settings sheet's body is shorter than
    one of its controls: Tab brings the keyboard to Language, which shows as a
    strip of the body's height; Space must open its drop-down within two
    presses. Leaves the window zoomed, the drop-down open."""
    notches, width, height = 9, 755, 661
    subprocess.run(["xdotool", "windowsize", "--sync", launcher.window, str(width), str(height)], check=True)
    zoom_in(launcher, notches)
    # The window's right edge lies 5 points right of the Close button's.
    zoom = zoom_reached(launcher, width, 1.1 ** notches, 0.05, f"{notches} notches")
    tree = open_settings(session, client, launcher)
    # Tab, which goes round the sheet's controls, to Language.
    tree = keys_until(session, client, launcher, tree, on_language, "Tab", 40, "Language")
    language = launcher.find("Language", "ComboBox")
    print(f"Settings at {width / zoom:.0f} x {height / zoom:.0f} points ({zoom:.0%}), the keyboard on Language "
          f"at {language and language.rect}")
    before = {a["automation_id"] for a in tree.areas()}
    opened = lambda t: [a for a in t.areas() if a["automation_id"] not in before]
    for presses in (1, 2):
        press(launcher, "space")
        tree = read_tree(session, client)
        if opened(tree):
            break
    else:
        raise Failure(f"Space, twice, never opened the Language drop-down at {width / zoom:.0f} x "
                      f"{height / zoom:.0f} points: the keyboard is on {describe(tree.focused())}, the drop-down "
                      f"drawn at {launcher.find('Language', 'ComboBox')}\n{tree}")
    print(f"Space ({presses} press{'es' if presses > 1 else ''}) opened the Language drop-down: "
          f"{', '.join(a['name'] for a in opened(tree))}")


def settings_closed(tree):
    return not any(a["type"] == WINDOW and a["name"] == "Settings" for a in tree.areas())


def zoomed_to_259(session, client, launcher, found):
    """Escape closes what the last case left open; the window becomes 800 x 560
    and one notch more zooms it to 259 % (about 309 x 216 points), where the
    settings lay out in one column. Returns the tree then."""
    # Escape by key and a look at the tree, not press: a field being edited
    # blinks its caret, and the launcher never stops drawing then.
    for _ in range(4):
        if settings_closed(read_tree(session, client)):
            break
        key(launcher.window, "Escape")
        time.sleep(1)
    wait_tree(session, client, "the Settings sheet to close", settings_closed)
    width, height = 800, 560
    subprocess.run(["xdotool", "windowsize", "--sync", launcher.window, str(width), str(height)], check=True)
    if not found.get("zoomed"):
        zoom_in(launcher, 1)
        found["zoomed"] = True
    zoom = zoom_reached(launcher, width, 1.1 ** 10, 0.06, "ten notches")
    return read_tree(session, client)


def on_theme(name):
    def on(tree):
        focused = settings_focused(tree)
        return focused if focused and focused["name"] == name else None
    return on


def on_email(tree):
    focused = settings_focused(tree)
    return focused if focused and focused["name"] == "E-mail" and focused["type"] == EDIT else None


def left_from_light_in_one_column_settings(session, client, launcher, found):
    """At 259 % in 800 x 560 the settings lie in one column: Tab brings the
    keyboard to the theme's "Light", and Left moves it to "Dark" beside it, not
    past it to "Match system"."""
    zoomed_to_259(session, client, launcher, found)
    tree = open_settings(session, client, launcher)
    tree = keys_until(session, client, launcher, tree, on_theme("Light"), "Tab", 40, "Light")
    key(launcher.window, "Left")
    tree = wait_tree(session, client, "Left to move the keyboard from Light",
                     lambda t: t.focused() and not on_theme("Light")(t))
    focused = tree.focused()
    check(on_theme("Dark")(tree), f"Left from Light went to {describe(focused)}, not to Dark beside it\n{tree}")
    print("Left from Light in the one-column Settings at 259 % went to Dark")


def typing_after_tab_onto_email(session, client, launcher, found):
    """In the same Settings, Tab from "Light" onto the sign-in's E-mail field:
    what is typed next goes in, which the client sees as "Send me a code",
    disabled while the field is blank, turning enabled."""
    tree = read_tree(session, client)
    if settings_closed(tree):
        zoomed_to_259(session, client, launcher, found)
        tree = open_settings(session, client, launcher)
    tree = keys_until(session, client, launcher, tree, on_theme("Light"), "Tab", 40, "Light")
    tree = keys_until(session, client, launcher, tree, on_email, "Tab", 3, "the E-mail field")
    send = lambda t: next((e for e in t.elements if e["name"] == "Send me a code" and e["type"] == BUTTON), None)
    check(send(tree) and not send(tree)["enabled"], f"no disabled \"Send me a code\" under a blank E-mail\n{tree}")
    subprocess.run(["xdotool", "windowfocus", "--sync", launcher.window], check=True)
    subprocess.run(["xdotool", "type", "--delay", "60", "reader@example.org"], check=True)
    try:
        tree = wait_tree(session, client, "the typed address to enable \"Send me a code\"",
                         lambda t: send(t) and send(t)["enabled"], timeout=60)
    except Failure:
        raise Failure("what was typed after Tab onto the E-mail field never went in: \"Send me a code\" stays "
                      "disabled") from None
    check(on_email(tree), f"the keyboard left the E-mail field as it was typed into: {describe(tree.focused())}")
    print("typed after Tab onto the E-mail field at 259 %: the address went in")


def page_up_at_259_in_list(session, client, launcher, found):
    """At 259 % in 800 x 560, in the card list: PageDown twice, then PageUp, which
    leaves the keyboard on a control shown whole, never on a strip at the list's
    edge nor on one out of view."""
    zoomed_to_259(session, client, launcher, found)
    # Tab, not Down, into the list: at 259 % Down from the toolbar's "Check
    # for updates" does not reach the list yet (a fault the keyboard's walk
    # finds too).
    tree = read_tree(session, client)
    in_main = lambda t: t.focused() and t.focused()["area"] and t.focused()["area"]["name"] == "Main area"
    tree = keys_until(session, client, launcher, tree, list_focused, lambda t: "Tab" if in_main(t) else "ctrl+Tab",
                      20, "the app list")
    # The keys one by one, each once the keyboard settled from the one before
    # (the window may go on drawing as a toast fades, so that press's wait
    # for it to stop drawing never ends).
    for name in ("Next", "Next", "Prior"):
        key(launcher.window, name)
        time.sleep(2)
    last = {}

    def shown():
        tree, places, focused = read_focus(session, client, launcher, last)
        if focused is None or focused.get("offscreen"):
            return False
        return places.shows_whole(focused) if list_focused(tree) else True

    try:
        wait_for("PageUp to leave the keyboard on a control shown whole", shown, timeout=60, step=0.5)
    except Failure:
        raise Failure(f"PageUp at 259 % left the keyboard on {describe(last.get('focused'))} "
                      f"({last['places'].rect(last.get('focused')) if last.get('places') else None}); "
                      f"{last.get('places')}\n{last.get('tree')}") from None
    print(f"PageUp in the list at 259 %: the keyboard on {describe(last['focused'])}, shown whole")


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
    return keys_until(session, client, launcher, tree, card_install,
                      lambda t: "Left" if steps_back_to_install(t) else "Down", 15, "the card's Install")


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
        key(launcher.window, "Escape")
        wait_tree(session, client, "the Settings sheet to close", lambda t: not any(
            a["type"] == WINDOW and a["name"] == "Settings" for a in t.areas()))
        failures = []
        # What a case finds that a later one checks against.
        found = {}
        for case in (page_down_in_list, escape_and_up_from_details, down_after_wheel_to_end, end_at_list_end,
                     space_in_small_zoomed_settings, left_from_light_in_one_column_settings,
                     typing_after_tab_onto_email, page_up_at_259_in_list):
            try:
                case(session, client, launcher, found)
            except Failure as failure:
                print(f"FAIL: {failure}")
                failures.append(case.__name__)
        check(not failures, f"failed: {', '.join(failures)}")
        ok = True
        print("Windows access: a client in another process read the areas, the focus, the dialog, the progress, "
              "a held Down, PageDown in the list, Escape with Up from the details sheet, Down and End at the "
              "list's end, Space in a small zoomed Settings, and at 259 % Left from Light in the one-column Settings, "
              "typing after Tab onto the E-mail field and PageUp in the list")
    finally:
        if client:
            client.close()
        stop_wine(session)
        session.finish(ok)
    return 0 if ok else 1


if __name__ == "__main__":
    run(main)
