#!/bin/sh
# Runs the built application with a test shot on an X display (started by with-x-server.sh
# around this script): Ctrl+, in the editor opens the 520 wide settings window, Ctrl+Q there quits
# cleanly.
#   keys-under-x.sh PELMORA PROBE WORK_FOLDER
set -u
pelmora=$1
probe=$2
work=$3

tools=$(cd "$(dirname "$0")/../../tools" && pwd)
. "$(dirname "$0")/common.sh"
prepare_run

visible() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null; }
window_width() { xdotool getwindowgeometry "$1" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p'; }

"$probe" fixture "$work/shot.png" || fail "could not write the test shot"
"$pelmora" "$work/shot.png" >"$work/pelmora.log" 2>&1 &
pid=$!

editor=$(first_window) || fail "no window appeared"
shows_shot() { "$probe" grab "$editor" "$work/window.png" && "$probe" shows-shot "$work/window.png"; }
eventually shows_shot || fail "the editor never showed the shot (see $work/window.png)"

xdotool windowfocus --sync "$editor" 2>/dev/null
xdotool key --clearmodifiers ctrl+comma
settings=""
find_settings() {
    for wid in $(visible); do
        # A string: a window gone since the search has no width.
        [ "$wid" != "$editor" ] && [ "$(window_width "$wid")" = 520 ] && settings=$wid && return 0
    done
    return 1
}
eventually find_settings || fail "Ctrl+, in the editor opened no settings window"

xdotool windowfocus --sync "$settings" 2>/dev/null
quit_cleanly
echo "end-to-end: Ctrl+, in the editor opened the settings, Ctrl+Q there quit cleanly"
