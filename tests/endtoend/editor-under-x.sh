#!/bin/sh
# Runs the built application on an X display (started by with-x-server.sh around this script) with a
# test shot: waits for its window, checks the picture shows the shot and the bar below it with
# its Export button, tilts it by hand with the pointer, opens the feedback window offering the
# shot, and quits with Ctrl+Q expecting a clean exit.
#   editor-under-x.sh PELMORA PROBE WORK_FOLDER
set -u
pelmora=$1
probe=$2
work=$3

tools=$(cd "$(dirname "$0")/../../tools" && pwd)
. "$(dirname "$0")/common.sh"
prepare_run

"$probe" fixture "$work/shot.png" || fail "could not write the test shot"
"$pelmora" "$work/shot.png" >"$work/pelmora.log" 2>&1 &
pid=$!

wid=$(first_window) || fail "no window appeared"

shows_shot() { "$probe" grab "$wid" "$work/window.png" && "$probe" shows-shot "$work/window.png"; }
eventually shows_shot || fail "the window never showed the shot (see $work/window.png)"
shows_bar() { "$probe" grab "$wid" "$work/window.png" && "$probe" shows-bar "$work/window.png"; }
eventually shows_bar || fail "the editor bar with its Export button is not in the window (see $work/window.png)"

# A click on the shot starts a tilt by hand; pointer motion then tilts it.
xdotool windowfocus --sync "$wid" 2>/dev/null
xdotool mousemove --window "$wid" 490 290 click 1
sleep 0.5
"$probe" grab "$wid" "$work/before-tilt.png" || fail "could not grab the window"
# Six small moves of the pointer, down and to the right.
sweep() {
    for step in 1 2 3 4 5 6; do
        xdotool mousemove_relative -- 25 12
        sleep 0.1
    done
}
sweep
tilted() { "$probe" grab "$wid" "$work/tilted.png" && "$probe" shot-moved "$work/before-tilt.png" "$work/tilted.png" 2>/dev/null; }
eventually tilted || fail "moving the pointer did not tilt the shot"
eventually shot_at_rest "$wid" "$work/tilted.png" || fail "the shot kept turning after the pointer stopped (see $work/tilted.png)"

# A click ends the tilt; the pointer then moves freely, as far again, and tilts nothing.
xdotool click 1
eventually shot_at_rest "$wid" "$work/released.png" || fail "the shot kept turning after the tilt ended (see $work/released.png)"
sweep
eventually shot_at_rest "$wid" "$work/after-release.png" || fail "the shot kept turning after the pointer moved (see $work/after-release.png)"
"$probe" shot-moved "$work/released.png" "$work/after-release.png" &&
    fail "the pointer still tilted after the tilt ended (see $work/released.png and $work/after-release.png)"

# The title bar's Feedback button opens the feedback window offering the editor's shot: its
# "This shot" tile shows the shot (112 by 70 pixels, a third of it red) once it is rendered.
xdotool windowfocus --sync "$wid" 2>/dev/null
width=$(xdotool getwindowgeometry "$wid" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')
[ -n "$width" ] || fail "the editor window has no width in xdotool's words: $(xdotool getwindowgeometry "$wid" 2>&1)"
xdotool mousemove --window "$wid" $((width - 30)) 14 click 1
feedback=""
find_feedback() {
    for other in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
        [ "$other" = "$wid" ] && continue
        feedback=$other
        return 0
    done
    return 1
}
eventually find_feedback || fail "the Feedback button opened no window"
offers_shot() { "$probe" grab "$feedback" "$work/feedback.png" && "$probe" shows-shot "$work/feedback.png" 300; }
eventually offers_shot || fail "the feedback window does not offer the editor's shot (see $work/feedback.png)"
xdotool windowfocus --sync "$feedback" 2>/dev/null
xdotool key --clearmodifiers ctrl+w
feedback_closed() { ! xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -qx "$feedback"; }
eventually feedback_closed || fail "Ctrl+W did not close the feedback window"

# The kept angle is unsaved work: a copy covers it, so quitting asks nothing and waits for
# the copy to reach the clipboard.
xdotool windowfocus --sync "$wid" 2>/dev/null
xdotool key --clearmodifiers ctrl+c
quit_cleanly
echo "end-to-end: shot shown, tilted by hand, feedback offered the shot, quit cleanly"
