#!/bin/sh
# Runs the built application on an X display (started by xvfb-run around this script) with a
# test shot: waits for its window, checks the picture shows the shot, tilts it by hand with
# the pointer, and quits with Ctrl+Q expecting a clean exit.
#   editor-under-x.sh PELMORA PROBE WORK_FOLDER
set -u
pelmora=$1
probe=$2
work=$3

fail() {
    echo "end-to-end: $*" >&2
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
mkdir -p "$work/config" "$work/data" "$work/home"
# A runtime folder of its own, so a run never hands over to another run's instance.
mkdir -m 700 "$work/runtime"
# Preferences and saved looks of the run stay in the work folder.
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime"
export QT_QPA_PLATFORM=xcb
# Under the address sanitizer, the leak check at exit leaves out the system libraries' own.
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")/../../tools" && pwd)/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

"$probe" fixture "$work/shot.png" || fail "could not write the test shot"
"$pelmora" "$work/shot.png" >"$work/pelmora.log" 2>&1 &
pid=$!

wid=$(timeout 60 xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)
[ -n "$wid" ] || fail "no window appeared"

shows_shot() { "$probe" grab "$wid" "$work/window.png" && "$probe" shows-shot "$work/window.png"; }
within 90 shows_shot || fail "the window never showed the shot (see $work/window.png)"

# A click on the shot starts a tilt by hand; pointer motion then tilts it.
xdotool windowfocus --sync "$wid" 2>/dev/null
xdotool mousemove --window "$wid" 490 290 click 1
sleep 0.5
"$probe" grab "$wid" "$work/before-tilt.png" || fail "could not grab the window"
for step in 1 2 3 4 5 6; do
    xdotool mousemove_relative -- 25 12
    sleep 0.1
done
tilted() { "$probe" grab "$wid" "$work/tilted.png" && "$probe" differ "$work/before-tilt.png" "$work/tilted.png"; }
within 60 tilted || fail "moving the pointer did not tilt the shot"

# A click ends the tilt; the pointer then moves freely and tilts nothing.
xdotool click 1
settled() {
    "$probe" grab "$wid" "$work/released.png"
    sleep 1
    "$probe" grab "$wid" "$work/released-again.png"
    ! "$probe" differ "$work/released.png" "$work/released-again.png"
}
within 60 settled || fail "the picture kept changing after the tilt ended"
xdotool mousemove_relative -- 60 40
sleep 1.5
"$probe" grab "$wid" "$work/after-release.png"
"$probe" differ "$work/released-again.png" "$work/after-release.png" && fail "the pointer still tilted after the tilt ended"

# The kept angle is unsaved work: a copy covers it, so quitting asks nothing and waits for
# the copy to reach the clipboard.
xdotool windowfocus --sync "$wid" 2>/dev/null
xdotool key --clearmodifiers ctrl+c
xdotool key --clearmodifiers ctrl+q
i=0
while kill -0 "$pid" 2>/dev/null; do
    i=$((i + 1))
    [ "$i" -ge 120 ] && fail "Ctrl+Q did not quit"
    sleep 0.5
done
wait "$pid"
status=$?
[ "$status" -eq 0 ] || { cat "$work/pelmora.log" >&2; fail "exit status $status"; }
echo "end-to-end: shot shown, tilted by hand, quit cleanly"
