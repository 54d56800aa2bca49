#!/bin/sh
# Runs the built application on an X display (started by with-x-server.sh around this script, whose
# screen size it takes) under a window manager and checks, from the application's own report
# of where its windows and controls are and the X server's word on the window manager's
# frames, that each window a user opens is whole on the screen: the window and its title bar
# inside the screen's free area, and every button of its button row inside the window and
# reachable by a click. The menu-bar window, the settings
# window and the feedback window are opened from the menu-bar window; the export sheet over
# shots of real size, wide and tall.
#   whole-windows-under-x.sh PELMORA PROBE WORK_FOLDER SCALE
set -u
pelmora=$1
probe=$2
work=$3
scale=$4

tools=$(cd "$(dirname "$0")/../../tools" && pwd)
. "$(dirname "$0")/common.sh"
prepare_run
start_window_manager
export QT_SCALE_FACTOR=$scale PELMORA_WIDGET_REPORT="$work/report.txt"

shots="2880x1800 1200x2400 6000x800 800x6000"
"$probe" fixture "$work/bands.png" || fail "could not write the test shot"
for size in $shots; do
    "$probe" shot "$work/bands.png" "$work/shot-$size.png" "${size%x*}" "${size#*x}" || fail "could not write the $size shot"
done

# The lines of the first window whose class and title start with $1 ("QDialog|Export"): its
# window and frame lines and the lines of its controls, which follow them; into $work/block.txt.
window_block() {
    awk -v cls="$1" '
        $1 == "window" {
            name = $7; for (i = 8; i <= NF; i++) name = name " " $i
            inside = index(name, cls) == 1 && !done
            if (inside) done = 1
        }
        inside' "$work/seen.txt" >"$work/block.txt"
    [ -s "$work/block.txt" ]
}
# The rectangle "X Y W H" of the block's first line of kind $1.
rect_of() { awk -v kind="$1" '$1 == kind { print $2, $3, $4, $5; exit }' "$work/block.txt"; }
# The window manager's frame, as "X Y W H" from the X server, around the application's window
# at X Y W H ($1..$4, in device pixels as the report has them).
frame_of() {
    for xid in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
        # shellcheck disable=SC2046
        set -- "$@" $("$probe" frame "$xid" 2>/dev/null)
        if [ $# -eq 12 ] && near "$5" "$1" && near "$6" "$2" && near "$7" "$3" && near "$8" "$4"; then
            echo "$9 ${10} ${11} ${12}"
            return 0
        fi
        set -- "$1" "$2" "$3" "$4"
    done
    return 1
}
# Whether two lengths in device pixels differ by no more than rounding at scale 2 does.
near() { [ $(($1 - $2)) -ge -2 ] && [ $(($1 - $2)) -le 2 ]; }
# Whether rectangle $1..$4 lies inside rectangle $5..$8.
inside() { [ "$1" -ge "$5" ] && [ "$2" -ge "$6" ] && [ $(($1 + $3)) -le $(($5 + $7)) ] && [ $(($2 + $4)) -le $(($6 + $8)) ]; }
# The middle of the block's control labelled $1 (a prefix), as "X Y".
middle_of() {
    awk -v label="$1" '$1 == "widget" { rest = $7; for (i = 8; i <= NF; i++) rest = rest " " $i
        split(rest, parts, "|"); if (index(parts[2], label) == 1) { print $2 + int($4 / 2), $3 + int($5 / 2); exit } }' \
        "$work/block.txt"
}

# Whether the window $1 (class and title prefix) is whole on the screen and shows each control
# of its button row, a class prefix ($2) with the labels that must be among them (the rest of
# the arguments, one word each), inside it and reachable by a click; sets $why when it is not.
why=""
whole() {
    cls=$1
    row=$2
    shift 2
    labels="$*"
    fresh_report
    window_block "$cls" || { why="no window $cls in the report"; return 1; }
    screen=$(awk '$1 == "screen" { print $2, $3, $4, $5 }' "$work/seen.txt")
    window=$(rect_of window)
    # shellcheck disable=SC2086
    set -- $window $screen
    [ $# -eq 8 ] || { why="no window or screen line"; return 1; }
    wx=$1 wy=$2 ww=$3 wh=$4 sx=$5 sy=$6 sw=$7 sh=$8
    inside "$wx" "$wy" "$ww" "$wh" "$sx" "$sy" "$sw" "$sh" ||
        { why="the window ($window) is not inside the screen's free area ($screen)"; return 1; }
    frame=$(frame_of "$wx" "$wy" "$ww" "$wh") || { why="no X window at $window"; return 1; }
    # shellcheck disable=SC2086
    set -- $frame
    # The window manager has framed it, with a title bar above the window.
    [ "$2" -lt "$wy" ] || { why="no title bar above the window yet (frame $frame)"; return 1; }
    inside "$1" "$2" "$3" "$4" "$sx" "$sy" "$sw" "$sh" ||
        { why="the window with its title bar ($frame) is not inside the screen's free area ($screen)"; return 1; }
    buttons=$(awk -v cls="$row" '$1 == "widget" && index($7, cls) == 1' "$work/block.txt")
    [ -n "$buttons" ] || { why="no control $row in the window"; return 1; }
    bad=$(echo "$buttons" | awk -v X="$wx" -v Y="$wy" -v W="$ww" -v H="$wh" \
        '$2 < X || $3 < Y || $2 + $4 > X + W || $3 + $5 > Y + H || $6 != 1')
    [ -z "$bad" ] || { why="controls of the button row outside the window ($window) or covered:
$bad"; return 1; }
    for label in $labels; do
        echo "$buttons" | awk -v label="$label" '{ rest = $7; for (i = 8; i <= NF; i++) rest = rest " " $i
            split(rest, parts, "|"); if (index(parts[2], label) == 1) found = 1 } END { exit !found }' ||
            { why="no $label in the button row"; return 1; }
    done
    return 0
}
check() {
    what=$1
    shift
    echo "end-to-end: $what at scale $scale" >&2
    eventually whole "$@" || fail "$what: $why (see $work/seen.txt)"
    "$probe" grab 0 "$work/$(echo "$what" | tr ' ' '-').png" 2>/dev/null || true
}
# Clicks the middle of the control labelled $2 of the window $1.
click() {
    fresh_report
    window_block "$1" || fail "no window $1 to click in"
    set -- $(middle_of "$2")
    [ $# -eq 2 ] || fail "no control labelled $2 to click"
    xdotool mousemove "$1" "$2" click 1
}
gone() { fresh_report; ! window_block "$1"; }

# Without a tray the menu-bar window shows at launch; its rows open the other windows.
"$pelmora" >"$work/pelmora.log" 2>&1 &
pid=$!
menu="QWidget|Pelmora"
check "the menu-bar window" "$menu" pelmora::MenuRow Open Settings Send Quit
click "$menu" "Settings"
check "the settings window" "pelmora::SettingsView|" pelmora::SettingsTabButton General About
click "pelmora::SettingsView|" General
xdotool key --clearmodifiers ctrl+w
eventually gone "pelmora::SettingsView|" || fail "Ctrl+W left the settings window open"

# A second launch brings the menu-bar window back.
succeeds "a second launch"
menu_shown() { fresh_report; window_block "$menu"; }
eventually menu_shown || fail "a second launch did not bring the menu-bar window back"
click "$menu" "Send Feedback"
check "the feedback window" "QWidget|Send Feedback" pelmora::ProminentButton Cancel Send
click "QWidget|Send Feedback" Cancel
eventually gone "QWidget|Send Feedback" || fail "Cancel left the feedback window open"
terminate

# The export sheet over shots of real size, each in a launch of its own.
for size in $shots; do
    "$pelmora" "$work/shot-$size.png" >"$work/pelmora.log" 2>&1 &
    pid=$!
    eventually find_editor || fail "the editor never showed the $size shot"
    xdotool windowactivate "$editor" 2>/dev/null
    eventually application_has_keyboard || fail "the editor never took the keyboard"
    xdotool key --clearmodifiers ctrl+e
    check "the export sheet over a $size shot" "QDialog|Export" pelmora::ProminentButton Copy Cancel Save
    xdotool key --clearmodifiers Escape
    eventually gone "QDialog|Export" || fail "Escape left the export sheet open"
    terminate
done
echo "end-to-end: the menu-bar, settings and feedback windows and the export sheet are whole on the screen (scale $scale)"
