# The desktop holder of a test run's Windows suite, sourced by scripts/test: a
# console program on the prefix's wine server that waits for a key, fed by a
# pipe from a sleep that never writes. The sleep gets the parent-death signal
# (setpriv --pdeathsig) of the shell that sourced this, so it ends with that
# shell however the shell ends, killed too; the holder then reads the pipe's end
# and ends with it. So nothing of a killed run goes on holding the desktop and
# carrying the run's mark.

desktop_holder= desktop_feed=

# Starts COMMAND... in the background with the pipe as its standard input.
start_desktop_holder() {
  exec 9< <(exec setpriv --pdeathsig KILL sleep infinity)
  desktop_feed=$!
  "$@" <&9 >/dev/null 2>&1 &
  desktop_holder=$!
  exec 9<&-
}

# Ends the holder and its feed, if started, and waits for the holder.
end_desktop_holder() {
  [ -z "$desktop_holder" ] || { kill "$desktop_holder" "$desktop_feed" 2>/dev/null; wait "$desktop_holder" 2>/dev/null; } || true
  desktop_holder= desktop_feed=
}
