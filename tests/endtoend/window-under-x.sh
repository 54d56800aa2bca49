#!/bin/sh
# Runs the built application on an X display (started by with-x-server.sh around this script) under a
# window manager and checks, from the application's own report of where its controls are,
# that the editor window is whole on screen at several sizes: the window inside the screen,
# every control of the bar inside the window and reachable by a click, the Export… button
# opening the export sheet inside the screen, keys 1 to 6 each showing their tool's card inside
# the window, the save-look popover and the backdrop palette inside the screen (Escape there
# closing only the palette), a toast after Space, and Settings
# whole on the screen.
#   window-under-x.sh PELMORA PROBE WORK_FOLDER [SCALE]
set -u
pelmora=$1
probe=$2
work=$3
scale=${4:-1}

tools=$(cd "$(dirname "$0")/../../tools" && pwd)
. "$(dirname "$0")/common.sh"
prepare_run
start_window_manager
export QT_SCALE_FACTOR=$scale PELMORA_WIDGET_REPORT="$work/report.txt"

"$probe" fixture "$work/shot.png" || fail "could not write the test shot"
"$pelmora" "$work/shot.png" >"$work/pelmora.log" 2>&1 &
pid=$!
wid=$(first_window) || fail "no window appeared"
shows_shot() { "$probe" grab "$wid" "$work/window.png" && "$probe" shows-shot "$work/window.png"; }
eventually shows_shot || fail "the window never showed the shot (see $work/window.png)"

# The editor window's line: "window X Y W H HIT QWidget#editorWindow|TITLE".
editor_rect() { awk '$1 == "window" && index($7, "QWidget#editorWindow|") == 1 { print $2, $3, $4, $5 }' "$work/seen.txt"; }
screen_rect() { awk '$1 == "screen" { print $2, $3, $4, $5 }' "$work/seen.txt"; }

# Each check below is polled whole until it holds: a window the window manager has not framed
# and placed yet is reported where it is not going to stay. Each sets $why when it fails.
why=""

# Whether the editor window is inside the screen with every control of its bar inside it and
# reachable; sets ex ey ew eh to the window's rectangle.
whole() {
    fresh_report
    set -- $(screen_rect)
    [ $# -eq 4 ] || { why="no screen in the report (see $work/seen.txt)"; return 1; }
    sx=$1 sy=$2 sw=$3 sh=$4
    set -- $(editor_rect)
    [ $# -eq 4 ] || { why="no editor window in the report (see $work/seen.txt)"; return 1; }
    ex=$1 ey=$2 ew=$3 eh=$4
    [ "$ex" -ge "$sx" ] && [ "$ey" -ge "$sy" ] && [ $((ex + ew)) -le $((sx + sw)) ] && [ $((ey + eh)) -le $((sy + sh)) ] ||
        { why="the editor window ($ex,$ey ${ew}x$eh) is not inside the screen ($sx,$sy ${sw}x$sh)"; return 1; }
    [ "$(count bar pelmora::)" -ge 8 ] || { why="the bar shows fewer than 8 controls"; return 1; }
    bad=$(outside bar "" "$ex" "$ey" "$ew" "$eh")
    [ -z "$bad" ] || { why="controls of the bar outside the window or covered:
$bad"; return 1; }
    grep -q '^bar .*|Export' "$work/seen.txt" || { why="no Export… button in the bar"; return 1; }
}
check_whole() {
    what=$1
    echo "end-to-end: checking the window $what" >&2
    eventually whole || fail "$what: $why"
}

# Clicks the middle of the first bar control whose label starts with $1.
click_bar() {
    set -- $(awk -v label="$1" '$1 == "bar" { rest = $7; for (i = 8; i <= NF; i++) rest = rest " " $i
        split(rest, parts, "|"); if (index(parts[2], label) == 1) { print $2 + int($4 / 2), $3 + int($5 / 2); exit } }' \
        "$work/seen.txt")
    [ $# -eq 2 ] || fail "no bar control labelled $1"
    xdotool mousemove "$1" "$2" click 1
}

# Keys go to the application's focused window (a sheet over the editor takes them first).
press() {
    xdotool windowactivate "$wid" 2>/dev/null
    eventually application_has_keyboard || fail "the application never took the keyboard"
    xdotool key --clearmodifiers "$@"
}

# The tool cards' lines; a card has settled into its size once two reports in a row agree.
cards() { awk '$1 == "bar" && index($7, "pelmora::ToolPanel") == 1' "$work/seen.txt"; }
card_settled() {
    fresh_report
    earlier=$(cards)
    [ -n "$earlier" ] || return 1
    fresh_report
    [ "$(cards)" = "$earlier" ]
}
no_card() { fresh_report; [ -z "$(cards)" ]; }
# Whether the card shown has settled, and it and every control of the bar lie inside the window
# and are reachable.
card_whole() {
    card_settled || { why="no tool card at rest"; return 1; }
    bad=$(outside bar "" "$ex" "$ey" "$ew" "$eh")
    [ -z "$bad" ] || { why="a card or control outside the window or covered:
$bad"; return 1; }
}
# Whether a window or widget of class $1 is shown inside the screen and reachable.
shown_inside_screen() {
    fresh_report
    [ "$(count window "$1")" -ge 1 ] || [ "$(count widget "$1")" -ge 1 ] || [ "$(count bar "$1")" -ge 1 ] ||
        { why="none shown"; return 1; }
    set -- "$1" $(screen_rect)
    [ $# -eq 5 ] || { why="no screen in the report (see $work/seen.txt)"; return 1; }
    bad=$(outside window "$@"; outside widget "$@"; outside bar "$@")
    [ -z "$bad" ] || { why="not inside the screen: $bad"; return 1; }
}
none_shown() { fresh_report; [ "$(count window "$1")" -eq 0 ] && [ "$(count widget "$1")" -eq 0 ] && [ "$(count bar "$1")" -eq 0 ]; }

check_tools_and_sheet() {
    what=$1
    echo "end-to-end: tool cards and the export sheet $what" >&2
    for key in 1 2 3 4 5 6; do
        press "$key"
        eventually card_whole || fail "$what: key $key: $why"
    done
    press Escape
    eventually no_card || fail "$what: Escape left the tool card open"
    click_bar Export
    eventually shown_inside_screen pelmora::ExportSheet || fail "$what: the export sheet after a click on Export…: $why"
    xdotool key --clearmodifiers Escape
    eventually none_shown pelmora::ExportSheet || fail "$what: Escape left the export sheet open"
}

# The bar at each size the window can take on this screen; the cards and the sheet at the
# narrowest, where they are tightest, and as the window opens at scale 2.
if [ "$scale" = 1 ]; then
    sizes="1600x1000 980x660 720x520"
else
    sizes="opened"
fi
sized() { fresh_report; [ "$(editor_rect | cut -d ' ' -f 3-)" = "${size%x*} ${size#*x}" ]; }
for size in $sizes; do
    if [ "$size" != opened ]; then
        xdotool windowsize "$wid" "${size%x*}" "${size#*x}" 2>/dev/null
        eventually sized || fail "the editor window did not take the size $size (see $work/seen.txt)"
    fi
    check_whole "at $size"
done
check_tools_and_sheet "at $size"

# The save-look form opens in a popover that stays on the screen and takes the keyboard.
press 1
eventually card_settled || fail "key 1 showed no looks card"
press ctrl+l
eventually shown_inside_screen pelmora::platform::Popover || fail "the save-look popover after Ctrl+L: $why"
xdotool key --clearmodifiers Escape
eventually none_shown pelmora::platform::Popover || fail "Escape left the save-look popover open"
press Escape
eventually no_card || fail "Escape left the looks card open"

# The palette of every backdrop lies inside the screen, scrolling what does not fit, and while
# it is open Escape closes only it, not the colour tool's card.
press 5
eventually card_settled || fail "key 5 showed no colour card"
click_bar "All backdrops"
# The popover's window carries a shadow margin around its body that may hang off the screen.
margin=$((14 * scale))
palette_inside() {
    fresh_report
    [ "$(count window pelmora::platform::Popover)" -ge 1 ] || [ "$(count widget pelmora::platform::Popover)" -ge 1 ] ||
        [ "$(count bar pelmora::platform::Popover)" -ge 1 ] || { why="the palette button showed no popover"; return 1; }
    set -- $(screen_rect)
    [ $# -eq 4 ] || { why="no screen in the report (see $work/seen.txt)"; return 1; }
    sx=$1 sy=$2 sw=$3 sh=$4
    bad=$(outside window pelmora::platform::Popover $((sx - margin)) $((sy - margin)) $((sw + 2 * margin)) $((sh + 2 * margin))
          outside widget pelmora::platform::Popover "$sx" "$sy" "$sw" "$sh")
    [ -z "$bad" ] || { why="the backdrop palette is not inside the screen: $bad"; return 1; }
}
eventually palette_inside || fail "$why"
"$probe" grab 0 "$work/palette.png" 2>/dev/null || true
xdotool key --clearmodifiers Escape
palette_gone() { fresh_report; [ "$(count window pelmora::platform::Popover)" -eq 0 ] && [ "$(count bar pelmora::platform::Popover)" -eq 0 ]; }
eventually palette_gone || fail "Escape left the backdrop palette open"
[ "$(count bar pelmora::ToolPanel)" -ge 1 ] || fail "Escape over the backdrop palette closed the colour card too"
press Escape
eventually no_card || fail "Escape left the colour card open"

# Space steps to another look and says so in a toast, inside the editor window. The report
# lists every toast that came up, so one that has come and gone by the next look still counts.
fresh_report
toasts_before=$(count shown pelmora::ToastView)
press space
toast_inside() {
    fresh_report
    [ "$(count shown pelmora::ToastView)" -gt "$toasts_before" ] || { why="Space showed no toast"; return 1; }
    set -- $(editor_rect)
    [ $# -eq 4 ] || { why="no editor window in the report (see $work/seen.txt)"; return 1; }
    bad=$(awk -v skip="$toasts_before" -v X="$1" -v Y="$2" -v W="$3" -v H="$4" '
        $1 == "shown" && index($7, "pelmora::ToastView|") == 1 && ++n > skip &&
        ($2 < X || $3 < Y || $2 + $4 > X + W || $3 + $5 > Y + H)' "$work/seen.txt")
    [ -z "$bad" ] || { why="the toast after Space came up outside the editor window: $bad"; return 1; }
}
eventually toast_inside || fail "$why"

# Settings opens whole on the screen, title bar included, however short the screen is.
press ctrl+comma
settings_inside() {
    fresh_report
    [ "$(count window pelmora::SettingsView)" -ge 1 ] || { why="Ctrl+, showed no settings window"; return 1; }
    set -- $(screen_rect)
    [ $# -eq 4 ] || { why="no screen in the report (see $work/seen.txt)"; return 1; }
    bad=$(outside window pelmora::SettingsView "$1" $(($2 + 10)) "$3" $(($4 - 10)))
    [ -z "$bad" ] || { why="the settings window is not inside the screen below its title bar: $bad"; return 1; }
}
eventually settings_inside || fail "$why"

terminate
echo "end-to-end: the editor window is whole at $sizes (scale $scale)"
