#!/bin/sh
# The whole Linux program with a tray host on its session bus (a stand-in), under
# the X server of xvfb-run: the window opens and its icon registers with the
# host; closing the window hides it to the tray and the process lives on; a left
# click on the icon shows it again; Quit in the icon's menu ends it with 0. A
# start with --hidden stays in the tray until the icon is clicked.
# Usage: tray_cycle.sh LAUNCHER TRAY_HOST_STANDIN (inside dbus-run-session)
set -u
launcher=$1
standin=$2
home=$(mktemp -d)
export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache"
. "$(dirname "$0")/started_processes.sh"
fail() {
    echo "FAIL: $*"
    tail -30 "$home/launcher.err" 2>/dev/null
    stop_now "${app:-}" "${host:-}"
    rm -rf "$home"
    exit 1
}
visible() { xdotool search --onlyvisible --name '^Marovela Launcher$'; }
hidden() { ! visible; }
registered() { [ -s "$home/registered" ]; }
host_on_bus() {
    gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.NameHasOwner org.kde.StatusNotifierWatcher | grep -q true
}
click_icon() {
    gdbus call --session --dest "$1" --object-path /StatusNotifierItem \
        --method org.kde.StatusNotifierItem.Activate 0 0 >/dev/null || fail "the icon did not take the click"
}
# Row 6 of the menu: Show, Check for Updates, -, website, -, Quit.
click_quit() {
    gdbus call --session --dest "$1" --object-path /MenuBar \
        --method com.canonical.dbusmenu.Event 6 clicked '<0>' 0 >/dev/null || fail "the menu did not take the click"
}
ended_with_0() {
    watched=
    wait "$app"
    code=$?
    app=
    [ "$code" = 0 ] || fail "$1 ended the program with $code"
}

"$standin" serve "$home/registered" &
host=$!
until_ok "the stand-in tray host did not start" host_on_bus

"$launcher" 2>"$home/launcher.err" &
app=$!
watched=$app
until_ok "the window did not appear" visible
until_ok "the icon did not register with the tray host" registered
service=$(head -1 "$home/registered")
window=$(visible | head -1)

"$standin" close "$window"
until_ok "closing the window did not hide it to the tray" hidden
sleep 0.5
kill -0 "$app" 2>/dev/null || fail "closing the window ended the program although a tray exists"

click_icon "$service"
until_ok "a click on the icon did not show the window" visible

click_quit "$service"
ended_with_0 "Quit from the tray menu"

: >"$home/registered"
"$launcher" --hidden 2>"$home/launcher.err" &
app=$!
watched=$app
until_ok "the hidden start's icon did not register" registered
sleep 1
hidden || fail "a hidden start with a tray showed its window"
click_icon "$(head -1 "$home/registered")"
until_ok "a click on the icon did not show the hidden start's window" visible
click_quit "$(head -1 "$home/registered")"
ended_with_0 "Quit after a hidden start"

stop_now "$host"
rm -rf "$home"
echo "tray cycle: all checks passed"
