#!/bin/sh
# Runs the built application with no file on an X display without a tray (started by
# with-x-server.sh around this script): of two launches at once one stays and the other hands over to it, the
# menu-bar window shows as a small window, its "Open Editor" row opens the editor, a second
# launch brings the menu-bar window back, its Settings row opens the settings window, and
# Ctrl+Q quits cleanly.
#   menubar-under-x.sh PELMORA WORK_FOLDER
set -u
pelmora=$1
work=$2

tools=$(cd "$(dirname "$0")/../../tools" && pwd)
. "$(dirname "$0")/common.sh"

# The visible windows of the application, one id a line.
visible() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null; }
# Polls until exactly one window is visible, other than $1 when given, and prints it; the
# patience at most.
one_window() {
    eventually only_window "${1:-}" || return 1
    echo "$found"
}
only_window() {
    found=$(visible)
    [ -n "$found" ] && [ "$(echo "$found" | wc -l)" -eq 1 ] && [ "$found" != "$1" ]
}
window_width() { xdotool getwindowgeometry "$1" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p'; }

prepare_run

# Two launches at the same instant: exactly one stays.
"$pelmora" >"$work/pelmora.log" 2>&1 &
first=$!
"$pelmora" >"$work/twin.log" 2>&1 &
second=$!
one_ended() { ! kill -0 "$first" 2>/dev/null || ! kill -0 "$second" 2>/dev/null; }
eventually one_ended || { kill "$first" "$second"; fail "both of two launches at once kept running"; }
if kill -0 "$first" 2>/dev/null; then pid=$first ended=$second; else pid=$second ended=$first; fi
# It handed over, however long the other took to start.
wait "$ended" || fail "of two launches at once, the one that ended did not hand over"
[ "$pid" = "$first" ] || mv "$work/twin.log" "$work/pelmora.log"

# The one that stayed keeps running and shows the menu-bar window.
menu=$(one_window) || {
    kill -0 "$pid" 2>/dev/null || fail "no launch kept running"
    fail "the menu-bar window did not appear alone"
}
width=$(window_width "$menu")
[ "$width" = 290 ] || fail "the menu-bar window is ${width:-no} pixels wide, not 290"

# The "Open Editor" row: below the 70-high header, a divider and the group's top padding.
xdotool windowfocus --sync "$menu" 2>/dev/null
xdotool mousemove --window "$menu" 120 92 click 1
editor=$(one_window "$menu") || fail "Open Editor did not leave the editor as the one window"

# A second launch hands over and brings the menu-bar window back.
succeeds "the second launch"
menu_shown() { visible | grep -qx "$menu"; }
eventually menu_shown || fail "a second launch did not bring the menu-bar window back"

# Its Settings row (Ctrl+,) opens the 520 wide settings window; Ctrl+W closes it again.
xdotool windowfocus --sync "$menu" 2>/dev/null
xdotool key --clearmodifiers ctrl+comma
settings=""
find_settings() {
    for wid in $(visible); do
        # A string: a window gone since the search has no width.
        [ "$(window_width "$wid")" = 520 ] && settings=$wid && return 0
    done
    return 1
}
eventually find_settings || fail "Ctrl+, in the menu-bar window opened no settings window"
xdotool windowfocus --sync "$settings" 2>/dev/null
xdotool key --clearmodifiers ctrl+w
settings_closed() { ! visible | grep -qx "$settings"; }
eventually settings_closed || fail "Ctrl+W did not close the settings window"

xdotool windowfocus --sync "$editor" 2>/dev/null
quit_cleanly
echo "end-to-end: menu-bar window shown, editor and settings opened from it, brought back, quit cleanly"
