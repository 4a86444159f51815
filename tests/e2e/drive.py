"""The end-to-end tests' hands: a demo mirror, a launcher with a home and a
session bus of its own, the launcher's item log (every drawn item's role,
rectangle and label, written by the program when MAROVELA_ITEM_LOG is set),
clicks through the X server with xdotool, and the files the launcher keeps.

Every process a test starts ends with the test: each launcher runs in a process
group of its own, and the harness adopts what a launcher's children leave
orphaned (it is their subreaper), so that closing the session can end and reap
them all, also after a failure. A test that ctest stops at its time limit is
killed at once, with no chance to close: the leftover check at the end of
scripts/test names and ends what it left."""

import ctypes
import json
import re
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import traceback
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "support"))
from processes import kill_if, stat_fields

ROLES = ["Label", "Link", "Button", "ProgressIndicator", "Image", "CheckBox", "ComboBox", "TextField", "Selectable"]
APP_ID = "marovela-piano"
SINGLE_INSTANCE_PORT = "47413"
# How long a start may take to show its window: a fresh build under the
# sanitizers on a loaded two-core machine is slow to draw its first frame.
WINDOW_TIMEOUT = 120
# The test session bus's settings: no services that it would start on demand.
BUS_CONFIG = Path(__file__).resolve().parent.parent / "support" / "session_bus.conf"
PR_SET_CHILD_SUBREAPER = 36


class Failure(Exception):
    pass


class CloseFailure(Failure):
    """A failure to close a session: raised from a test's finally, it comes on
    top of the test's own failure, if any, which it carries as its context."""


def become_subreaper():
    """Makes this process the one that adopts its descendants' orphans, such as a
    program a launcher started detached, instead of the system's first process;
    without this a double fork would carry such a process out of the test's
    reach. Fails where the kernel has no subreapers (before Linux 3.4)."""
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        raise Failure(f"couldn't become the subreaper of the test's processes: {os.strerror(ctypes.get_errno())}")


def descendants():
    """The ids of the processes below this one, its own children first."""
    children = {}
    for entry in Path("/proc").iterdir():
        fields = stat_fields(entry.name) if entry.name.isdigit() else None
        if fields:
            children.setdefault(fields[1], []).append(int(entry.name))
    found, pending = [], [os.getpid()]
    while pending:
        below = children.get(pending.pop(0), [])
        found.extend(below)
        pending.extend(below)
    return found


def process_name(pid):
    try:
        return Path(f"/proc/{pid}/cmdline").read_bytes().replace(b"\0", b" ").decode(errors="replace").strip()
    except OSError:
        return "?"


def is_below_this_process(pid):
    me, seen = os.getpid(), set()
    while pid > 1 and pid not in seen:
        seen.add(pid)
        fields = stat_fields(pid)
        if not fields:
            return False
        pid = fields[1]
        if pid == me:
            return True
    return False


def end_descendants():
    """Ends every process still below this one and reaps those that were its
    children or became them; returns what was ended, by id and command line. A
    process listed below this one may have ended, and its id gone to another
    process, by the time it is signalled, so each is signalled only if it is
    still below this one then."""
    ended = []
    for _ in range(50):
        left = descendants()
        # A zombie is no longer running: reaping it is all that is left to do.
        running = [pid for pid in left if not _is_zombie(pid)]
        if not left:
            break
        for pid in running:
            name = process_name(pid)
            if kill_if(pid, is_below_this_process):
                ended.append(f"{pid} {name}")
        _reap_children(block=bool(running))
    return ended


def report_left_behind():
    for process in end_descendants():
        print(f"ended a process the test left behind: {process}")


def _is_zombie(pid):
    fields = stat_fields(pid)
    return not fields or fields[0] == "Z"


def _reap_children(block):
    """Reaps this process's ended children; with block, waits a little for those
    just sent a kill."""
    end = time.monotonic() + (5 if block else 0)
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            if time.monotonic() > end:
                return
            time.sleep(0.02)


def environment_of(pid):
    """The environment a running process was started with."""
    try:
        raw = Path(f"/proc/{pid}/environ").read_bytes()
    except OSError as error:
        raise Failure(f"couldn't read the environment of process {pid}: {error}")
    pairs = (entry.split(b"=", 1) for entry in raw.split(b"\0") if b"=" in entry)
    return {key.decode(errors="replace"): value.decode(errors="replace") for key, value in pairs}


def bus_daemon(address):
    """The process id of the bus daemon that answers at this address, as the
    daemon itself reports it, or None when no bus answers there."""
    answer = subprocess.run(["dbus-send", f"--bus={address}", "--print-reply", "--dest=org.freedesktop.DBus",
                             "/org/freedesktop/DBus", "org.freedesktop.DBus.GetConnectionUnixProcessID",
                             "string:org.freedesktop.DBus"], capture_output=True, text=True, timeout=60)
    found = re.search(r"uint32 (\d+)", answer.stdout)
    return int(found.group(1)) if found else None


class SessionBus:
    """A D-Bus session bus of the test's own, listening in the test's folder, so
    that no launcher finds the bus of the user running the test, and none, finding
    no bus at all, has the D-Bus library start one for it: that start forks the
    launcher while its worker threads run. A wine program under an X display
    without a bus has one started the same way."""

    def __init__(self, folder):
        self.process = subprocess.Popen(
            ["dbus-daemon", f"--config-file={BUS_CONFIG}", "--nofork", "--print-address",
             f"--address=unix:dir={folder}"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.address = self.process.stdout.readline().strip()
        if not self.address:
            self.process.wait(30)
            raise Failure(f"the test's session bus didn't start: dbus-daemon ended with {self.process.returncode}")

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(30)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.process.stdout.close()


def port_is_free():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
        try:
            probe.bind(("127.0.0.1", int(SINGLE_INSTANCE_PORT)))
            return True
        except OSError:
            return False


class Item:
    def __init__(self, line):
        frame, role, x0, y0, x1, y1, label = line.split("\t", 6)
        self.frame = int(frame)
        self.role = ROLES[int(role)]
        self.rect = (float(x0), float(y0), float(x1), float(y1))
        self.label = label

    def centre(self):
        x0, y0, x1, y1 = self.rect
        return int((x0 + x1) / 2), int((y0 + y1) / 2)

    def __repr__(self):
        return f"{self.role} {self.label!r} {self.rect}"


def wait_for(what, check, timeout=30.0, step=0.05):
    """Calls check until it returns something true; fails after timeout seconds."""
    end = time.monotonic() + timeout
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() > end:
            raise Failure(f"timed out waiting for {what}")
        time.sleep(step)


class Mirror:
    def __init__(self, program, apps, work, rate, padding_mib):
        self.log_path = Path(work) / "mirror.log"
        self.log = open(self.log_path, "w")
        self.process = subprocess.Popen(
            [program, "--apps", apps, "--work", str(work), "--rate", str(rate), "--padding", str(padding_mib)],
            stdout=self.log, stderr=subprocess.STDOUT)
        self.url = wait_for("the mirror's address", self._first_line, timeout=30)

    def _first_line(self):
        if self.process.poll() is not None:
            raise Failure(f"the mirror ended with {self.process.returncode}: {self.log_path.read_text()}")
        lines = self.log_path.read_text().splitlines()
        return lines[0] if lines and lines[0].startswith("http://") else None

    def requests(self):
        return self.log_path.read_text().splitlines()[1:]

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.log.close()


class Launcher:
    """One run of the launcher program in the session's home."""

    def __init__(self, session, command):
        self.session = session
        self.items_path = session.home / "items.txt"
        if self.items_path.exists():
            self.items_path.unlink()
        self.stderr = open(session.home / f"launcher-{session.runs}.err", "w")
        session.runs += 1
        # A group of its own lets the session end the launcher with whatever
        # children it has started.
        self.process = subprocess.Popen(command, env=session.env, stderr=self.stderr, stdout=subprocess.DEVNULL,
                                        process_group=0)
        session.launchers.append(self)
        self._expect_own_bus()
        # The window is there once its first frame has been drawn and logged.
        wait_for("the launcher's first frame in its item log", self._first_frame, timeout=WINDOW_TIMEOUT, step=0.1)
        self.window = wait_for("the launcher's window", self._find_window, timeout=WINDOW_TIMEOUT, step=0.1)

    def _expect_own_bus(self):
        """The launcher must see the test's own session bus: with none, the D-Bus
        library would start one for it from a fork of the running launcher. The
        bus is told by the daemon that answers at the address the launcher sees,
        not by that address, which is only what the test gave it."""
        # Popen may return while the new program is still being set up, before
        # the kernel shows its environment.
        def started():
            if self.process.poll() is not None:
                raise Failure(f"the launcher ended at once with {self.process.returncode}")
            return environment_of(self.process.pid)
        seen = wait_for("the launcher's environment", started, timeout=30, step=0.01).get("DBUS_SESSION_BUS_ADDRESS")
        check(seen, "the launcher sees no session bus")
        daemon, own = bus_daemon(seen), self.session.bus.process.pid
        check(daemon == own, f"the launcher sees the session bus {seen!r}, whose daemon is process {daemon}, "
                             f"not the test's own (process {own})")

    def _first_frame(self):
        if self.process.poll() is not None:
            raise Failure(f"the launcher ended early with {self.process.returncode}")
        return self.items_path.exists()

    def _find_window(self):
        if self.process.poll() is not None:
            raise Failure(f"the launcher ended early with {self.process.returncode}")
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Marovela Launcher$"],
                               capture_output=True, text=True)
        ids = found.stdout.split()
        return ids[0] if ids else None

    def items(self):
        try:
            text = self.items_path.read_text(encoding="utf-8")
        except FileNotFoundError:
            return []
        return [Item(line) for line in text.splitlines() if line.count("\t") >= 6]

    def find(self, label, role=None, prefix=False):
        """The last item drawn with that label: a dialog's over the view's below it."""
        found = None
        for item in self.items():
            matches = item.label.startswith(label) if prefix else item.label == label
            if matches and (role is None or item.role == role):
                found = item
        return found

    def wait_item(self, label, role=None, prefix=False, timeout=60.0):
        def check():
            if self.process.poll() is not None:
                raise Failure(f"the launcher ended with {self.process.returncode} while waiting for {label!r}")
            return self.find(label, role, prefix)
        try:
            return wait_for(f"{role or 'item'} {label!r}", check, timeout)
        except Failure:
            print("items on screen:", *self.items(), sep="\n  ")
            raise

    def click(self, label, role="Button", prefix=False, timeout=60.0):
        """Clicks the item as a quick hand does: press and release with no time
        between, then the pointer moves away so that no tooltip covers the next
        view. The item is taken from the last frame the window logged."""
        item = self.wait_item(label, role, prefix, timeout)
        x, y = item.centre()
        subprocess.run(["xdotool", "mousemove", "--window", self.window, "--sync", str(x), str(y),
                        "mousedown", "1", "mouseup", "1",
                        "mousemove", "--window", self.window, "--sync", "1", "1"], check=True)
        return item

    def start_install(self, card_button="Install", started=None, timeout=90):
        """The card's install button, then the install folder's question with its
        Install when it is asked; returns once the download has started (or
        `started` holds)."""
        started = started or (lambda: self.find("Downloading", prefix=True) or self.find("Open", "Button"))
        asked = lambda: self.find("Install folder", "TextField")
        self.click(card_button, prefix=True, timeout=timeout)
        # A download that resumes goes on without the question.
        wait_for("the install folder's question", lambda: asked() or started(), timeout=30)
        if started():
            return
        self.click("Install")
        wait_for("the install to start", started, timeout=30)

    def quit_for_newer_copy(self):
        """Ends the launcher as a newer copy's start would; returns its exit code."""
        peer = subprocess.Popen([self.session.instance_peer, "99.0.0", SINGLE_INSTANCE_PORT,
                                 str(self.session.home / "peer.txt")])
        try:
            return self.process.wait(60)
        finally:
            peer.kill()
            peer.wait()
            self.stderr.close()

    def kill(self):
        """Ends the launcher at once, with every process of its group. Until the
        launcher is reaped its id, and so its group's, can't go to another
        process; once it is, what it left in its group is below the test (its
        subreaper) and ends with the rest the test left."""
        try:
            if self.process.returncode is None:
                os.killpg(self.process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        finally:
            # Popen signals only a launcher it has not reaped yet.
            self.process.kill()
            self.process.wait(30)
            self.stderr.close()


class Session:
    """A home of its own, a mirror, and the launcher's data and cache folders."""

    def __init__(self, launcher, instance_peer, mirror, apps, rate=768 * 1024, padding_mib=3, screens=None):
        become_subreaper()
        self.root = Path(tempfile.mkdtemp(prefix="marovela-e2e-"))
        self.home = self.root / "home"
        self.home.mkdir()
        self.launcher_program = launcher
        self.instance_peer = instance_peer
        self.runs = 0
        self.launchers = []  # every run started, so that a failed test leaves none behind
        self.shots = 0
        self.screens = Path(screens) if screens else None
        self.bus = SessionBus(self.root)
        try:
            self.mirror = Mirror(mirror, apps, self.root, rate, padding_mib)
        except BaseException:
            self.bus.stop()
            end_descendants()
            raise
        self.opened_marker = self.root / "opened.txt"
        self.env = dict(os.environ,
                        HOME=str(self.home), XDG_CONFIG_HOME=str(self.home / "config"),
                        XDG_DATA_HOME=str(self.home / "data"), XDG_CACHE_HOME=str(self.home / "cache"),
                        MAROVELA_LAUNCHER_FEED_URL=self.mirror.url,
                        MAROVELA_ITEM_LOG=str(self.home / "items.txt"),
                        MAROVELA_DEMO_OPENED=str(self.opened_marker),
                        DBUS_SESSION_BUS_ADDRESS=self.bus.address,
                        ASAN_OPTIONS="detect_leaks=0")
        self.data = self.home / "data" / "Marovela Launcher"

    @property
    def cache(self):
        # The data and the cache folder are one ("Marovela Launcher" in the local
        # application data, XDG_DATA_HOME here).
        return self.data

    def start(self, arguments=()):
        return self.start_command([self.launcher_program, *arguments])

    def start_command(self, command):
        # A copy already running on this machine (the single-instance port is
        # fixed) would take this start over; wait for it to go.
        wait_for("the single-instance port to be free (is another launcher running?)", port_is_free, timeout=180,
                 step=1)
        return Launcher(self, command)

    def installed(self):
        """The installed-apps records as the launcher keeps them, or None without the file."""
        path = self.data / "installed.json"
        if not path.exists():
            return None
        return json.loads(path.read_text(encoding="utf-8"))

    def record(self):
        records = self.installed()
        if not records:
            return None
        apps = records.get("apps", records)
        return apps.get(APP_ID) if isinstance(apps, dict) else None

    def app_folder(self):
        return self.data / "apps" / APP_ID

    def program_version(self):
        """The product version in the installed program's version resource, if any."""
        program = self.app_folder() / f"{APP_ID}.exe"
        if not program.is_file():
            return None
        text = program.read_bytes().decode("utf-16-le", "ignore")
        found = re.search(r"ProductVersion\x00*(\d+\.\d+\.\d+)", text)
        return found.group(1) if found else None

    def downloads(self):
        folder = self.cache / "downloads"
        return sorted(p.name for p in folder.iterdir()) if folder.exists() else []

    def shoot(self, name):
        """A screenshot of the whole screen into the screens folder, when one is set."""
        if not self.screens:
            return
        self.screens.mkdir(parents=True, exist_ok=True)
        self.shots += 1
        time.sleep(0.4)
        subprocess.run(["import", "-window", "root", str(self.screens / f"{self.shots:02d}-{name}.png")], check=True)

    def close(self, keep=False):
        """Ends everything the session started. Each step is taken even when one
        before it failed, so that one failure leaves nothing else running; the
        failures are raised together at the end."""
        failures = []

        def attempt(what, step):
            try:
                step()
            except Exception as error:
                failures.append(f"{what}: {error!r}")

        # A test that failed half-way leaves its launcher running, which would
        # hold the single-instance port against the next test. A launcher that
        # ended may have left children in its group.
        for launcher in self.launchers:
            attempt(f"ending launcher {launcher.process.pid}", launcher.kill)
        attempt("stopping the mirror", self.mirror.stop)
        attempt("stopping the session bus", self.bus.stop)
        # What is still below the test now was started by a launcher and outlived
        # its group (a detached program, or one that made a session of its own).
        attempt("ending what the test left behind", report_left_behind)
        if not keep:
            shutil.rmtree(self.root, ignore_errors=True)
        if failures:
            raise CloseFailure("closing the session: " + "; ".join(failures))

    def finish(self, ok):
        """Closes the session; after a failure it prints what the mirror was asked
        and keeps the session's folder for a look."""
        if not ok:
            print(f"mirror requests: {self.mirror.requests()}")
            print(f"kept for a look: {self.root}")
        self.close(keep=not ok)


def check(condition, message):
    if not condition:
        raise Failure(message)


def report(error):
    if isinstance(error, Failure):
        print(f"FAIL: {error}")
    else:
        print("FAIL:", "".join(traceback.format_exception(error)).rstrip())


def run(main):
    """Runs a test's main with the command line's arguments and exits with its
    status; a Failure ends the test with 1. A session that failed to close while
    the test was failing names the test's own failure first, then its own."""
    try:
        sys.exit(main(*sys.argv[1:]))
    except Failure as failure:
        hidden = failure.__context__ if isinstance(failure, CloseFailure) else None
        if hidden is not None and not isinstance(hidden, SystemExit):
            report(hidden)
        report(failure)
        sys.exit(1)
