#!/bin/sh
# Runs the built application on an X display (started by xvfb-run around this script) and
# hands it screenshots from outside: a new screenshot in the watched folder opens in the
# editor; later launches forward their requests to the running one and exit at once.
#   intake-under-x.sh PELMORA PROBE WORK_FOLDER
set -u
pelmora=$1
probe=$2
work=$3

fail() {
    echo "end-to-end intake: $*" >&2
    [ -f "$work/pelmora.log" ] && cat "$work/pelmora.log" >&2
    [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null
    exit 1
}

# Polls a command twice a second for up to $1 seconds.
within() {
    limit=$(($1 * 2))
    shift
    i=0
    until "$@"; do
        i=$((i + 1))
        [ "$i" -ge "$limit" ] && return 1
        sleep 0.5
    done
}

rm -rf "$work"
mkdir -p "$work/config" "$work/data" "$work/home/Desktop" "$work/runtime"
chmod 700 "$work/runtime"
# Preferences, saved looks and the instance socket of the run stay in the work folder.
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime"
export QT_QPA_PLATFORM=xcb
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")/../../tools" && pwd)/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

"$probe" fixture "$work/shot.png" || fail "could not write the test shot"
"$pelmora" >"$work/pelmora.log" 2>&1 &
pid=$!
timeout 60 xdotool search --sync --onlyvisible --pid "$pid" >/dev/null 2>&1 || fail "no window appeared"

# Any of the application's windows showing the shot.
some_window_shows_shot() {
    for wid in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
        "$probe" grab "$wid" "$work/window.png" && "$probe" shows-shot "$work/window.png" && return 0
    done
    return 1
}
some_window_shows_shot && fail "a window showed the shot before it was taken"

# A screenshot tool writes its file into the watched folder (the Desktop: no pictures folder
# is set up here), named for the moment it was taken.
cp "$work/shot.png" "$work/home/Desktop/Screenshot from $(date '+%Y-%m-%d %H-%M-%S').png"
within 60 some_window_shows_shot || fail "the new screenshot never reached the editor"

# A second plain launch hands over to the running one and exits at once.
timeout 20 "$pelmora" >"$work/second.log" 2>&1 || fail "a second launch did not exit cleanly"
kill -0 "$pid" 2>/dev/null || fail "the running instance went away"

# Beautify requests are forwarded; one without a readable image says why and fails.
timeout 20 "$pelmora" --beautify "$work/shot.png" >"$work/beautify.log" 2>&1 || fail "a forwarded beautify failed"
echo "not an image" >"$work/note.txt"
if timeout 20 "$pelmora" --beautify "$work/note.txt" >"$work/refused.log" 2>&1; then
    fail "beautifying a text file reported success"
fi
grep -q "couldn't read an image" "$work/refused.log" || fail "the refusal did not say why (see $work/refused.log)"

kill -TERM "$pid"
i=0
while kill -0 "$pid" 2>/dev/null; do
    i=$((i + 1))
    [ "$i" -ge 60 ] && fail "the application did not end after SIGTERM"
    sleep 0.5
done
echo "end-to-end intake: screenshot watched into the editor, launches forwarded"
