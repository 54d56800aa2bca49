#!/bin/sh
# Runs the built application on an X display (started by xvfb-run around this script) under a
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

check_whole() {
    what=$1
    echo "end-to-end: checking the window $what" >&2
    fresh_report
    set -- $(awk '$1 == "screen" { print $2, $3, $4, $5 }' "$work/seen.txt")
    sx=$1 sy=$2 sw=$3 sh=$4
    set -- $(editor_rect)
    [ $# -eq 4 ] || fail "$what: no editor window in the report"
    ex=$1 ey=$2 ew=$3 eh=$4
    [ "$ex" -ge "$sx" ] && [ "$ey" -ge "$sy" ] && [ $((ex + ew)) -le $((sx + sw)) ] && [ $((ey + eh)) -le $((sy + sh)) ] \
        || fail "$what: the editor window ($ex,$ey ${ew}x$eh) is not inside the screen ($sx,$sy ${sw}x$sh)"
    [ "$(count bar pelmora::)" -ge 8 ] || fail "$what: the bar shows fewer than 8 controls"
    bad=$(outside bar "" "$ex" "$ey" "$ew" "$eh")
    [ -z "$bad" ] || fail "$what: controls of the bar outside the window or covered:
$bad"
    grep -q '^bar .*|Export' "$work/seen.txt" || fail "$what: no Export… button in the bar"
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
    timeout 5 xdotool windowactivate --sync "$wid" 2>/dev/null || true
    xdotool key --clearmodifiers "$@"
}

check_tools_and_sheet() {
    what=$1
    echo "end-to-end: tool cards and the export sheet $what" >&2
    for key in 1 2 3 4 5 6; do
        press "$key"
        card_shown() { fresh_report; [ "$(count bar pelmora::ToolPanel)" -ge 1 ]; }
        eventually card_shown || fail "$what: key $key showed no tool card"
        sleep 0.5   # the card settles into its size
        fresh_report
        bad=$(outside bar "" "$ex" "$ey" "$ew" "$eh")
        [ -z "$bad" ] || fail "$what: key $key: a card or control outside the window or covered:
$bad"
    done
    press Escape
    sleep 0.4
    fresh_report
    click_bar Export
    sheet_shown() {
        fresh_report
        [ "$(count window pelmora::ExportSheet)" -ge 1 ] || [ "$(count widget pelmora::ExportSheet)" -ge 1 ]
    }
    eventually sheet_shown || fail "$what: a click on Export… showed no export sheet"
    set -- $(awk '$1 == "screen" { print $2, $3, $4, $5 }' "$work/seen.txt")
    bad=$(outside window pelmora::ExportSheet "$@" ; outside widget pelmora::ExportSheet "$@")
    [ -z "$bad" ] || fail "$what: the export sheet is not inside the screen: $bad"
    xdotool key --clearmodifiers Escape
    sheet_gone() { fresh_report; [ "$(count window pelmora::ExportSheet)" -eq 0 ] && [ "$(count widget pelmora::ExportSheet)" -eq 0 ]; }
    eventually sheet_gone || fail "$what: Escape left the export sheet open"
}

# The bar at each size the window can take on this screen; the cards and the sheet at the
# narrowest, where they are tightest, and as the window opens at scale 2.
if [ "$scale" = 1 ]; then
    sizes="1600x1000 980x660 720x520"
else
    sizes="opened"
fi
for size in $sizes; do
    if [ "$size" != opened ]; then
        timeout 10 xdotool windowsize --sync "$wid" "${size%x*}" "${size#*x}" 2>/dev/null || true
        sleep 1
    fi
    check_whole "at $size"
done
check_tools_and_sheet "at $size"

# The save-look form opens in a popover that stays on the screen and takes the keyboard.
press 1
sleep 0.5
press ctrl+l
popover_shown() { fresh_report; [ "$(count window pelmora::platform::Popover)" -ge 1 ] || [ "$(count bar pelmora::platform::Popover)" -ge 1 ] || [ "$(count widget pelmora::platform::Popover)" -ge 1 ]; }
eventually popover_shown || fail "Ctrl+L showed no save-look popover"
set -- $(awk '$1 == "screen" { print $2, $3, $4, $5 }' "$work/seen.txt")
bad=$(outside window pelmora::platform::Popover "$@"; outside widget pelmora::platform::Popover "$@"; outside bar pelmora::platform::Popover "$@")
[ -z "$bad" ] || fail "the save-look popover is not inside the screen: $bad"
xdotool key --clearmodifiers Escape
sleep 0.3
press Escape
sleep 0.5

# The palette of every backdrop lies inside the screen, scrolling what does not fit, and while
# it is open Escape closes only it, not the colour tool's card.
press 5
card_shown() { fresh_report; [ "$(count bar pelmora::ToolPanel)" -ge 1 ]; }
eventually card_shown || fail "key 5 showed no colour card"
sleep 0.5
fresh_report
click_bar "All backdrops"
eventually popover_shown || fail "the palette button showed no popover"
set -- $(awk '$1 == "screen" { print $2, $3, $4, $5 }' "$work/seen.txt")
sx=$1 sy=$2 sw=$3 sh=$4
# The popover's window carries a shadow margin around its body that may hang off the screen.
margin=$((14 * scale))
bad=$(outside window pelmora::platform::Popover $((sx - margin)) $((sy - margin)) $((sw + 2 * margin)) $((sh + 2 * margin));
      outside widget pelmora::platform::Popover "$sx" "$sy" "$sw" "$sh")
[ -z "$bad" ] || fail "the backdrop palette is not inside the screen: $bad"
"$probe" grab 0 "$work/palette.png" 2>/dev/null || true
xdotool key --clearmodifiers Escape
palette_gone() { fresh_report; [ "$(count window pelmora::platform::Popover)" -eq 0 ] && [ "$(count bar pelmora::platform::Popover)" -eq 0 ]; }
eventually palette_gone || fail "Escape left the backdrop palette open"
[ "$(count bar pelmora::ToolPanel)" -ge 1 ] || fail "Escape over the backdrop palette closed the colour card too"
press Escape
sleep 0.5

# Space steps to another look and says so in a toast, inside the editor window. The report
# lists every toast that came up, so one that has come and gone by the next look still counts.
fresh_report
toasts_before=$(count shown pelmora::ToastView)
press space
toast_shown() { fresh_report; [ "$(count shown pelmora::ToastView)" -gt "$toasts_before" ]; }
eventually toast_shown || fail "Space showed no toast"
set -- $(editor_rect)
bad=$(awk -v skip="$toasts_before" -v X="$1" -v Y="$2" -v W="$3" -v H="$4" '
    $1 == "shown" && index($7, "pelmora::ToastView|") == 1 && ++n > skip &&
    ($2 < X || $3 < Y || $2 + $4 > X + W || $3 + $5 > Y + H)' "$work/seen.txt")
[ -z "$bad" ] || fail "the toast after Space came up outside the editor window: $bad"

# Settings opens whole on the screen, title bar included, however short the screen is.
press ctrl+comma
settings_shown() { fresh_report; [ "$(count window pelmora::SettingsView)" -ge 1 ]; }
eventually settings_shown || fail "Ctrl+, showed no settings window"
set -- $(awk '$1 == "screen" { print $2, $3, $4, $5 }' "$work/seen.txt")
bad=$(outside window pelmora::SettingsView "$1" $(($2 + 10)) "$3" $(($4 - 10)))
[ -z "$bad" ] || fail "the settings window is not inside the screen below its title bar: $bad"

terminate
echo "end-to-end: the editor window is whole at $sizes (scale $scale)"
