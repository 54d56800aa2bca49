#!/bin/sh
# Runs the built application on a bare X display (started by with-x-server.sh around this script) with
# no window manager, as kiosks and minimal sessions have: Ctrl+O in the editor opens the file
# panel, which shows the Export… button plain while it is in front; after Escape cancels it,
# the editor has the keyboard again (key 1 opens the Looks card) and its Export… button is
# whole in the accent fill.
#   dialog-without-wm-under-x.sh PELMORA PROBE WORK_FOLDER
set -u
pelmora=$1
probe=$2
work=$3

tools=$(cd "$(dirname "$0")/../../tools" && pwd)
. "$(dirname "$0")/common.sh"
prepare_run
export PELMORA_WIDGET_REPORT="$work/report.txt"

"$probe" fixture "$work/shot.png" || fail "could not write the test shot"
"$pelmora" "$work/shot.png" >"$work/pelmora.log" 2>&1 &
pid=$!
editor=$(first_window) || fail "no window appeared"
shows_shot() { "$probe" grab "$editor" "$work/window.png" && "$probe" shows-shot "$work/window.png"; }
eventually shows_shot || fail "the editor never showed the shot (see $work/window.png)"

visible_windows() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l; }
# The Export… button's rectangle on the screen: "X Y W H".
export_rect() { awk '$1 == "bar" && index($0, "|Export") { print $2, $3, $4, $5; exit }' "$work/seen.txt"; }
# The accent's share, in percent, of each quarter of the Export… button in the screen picture $1.
quarters() {
    set -- "$1" $(export_rect)
    [ $# -eq 5 ] || return 1
    hw=$(($4 / 2)) hh=$(($5 / 2))
    for corner in "$2 $3" "$(($2 + hw)) $3" "$2 $(($3 + hh))" "$(($2 + hw)) $(($3 + hh))"; do
        "$probe" accent-share "$1" $corner "$hw" "$hh" || return 1
    done
}
# Whether the Export… button, in a picture of the screen taken now into $2, is drawn $1: plain
# (under a tenth of each quarter in the accent) or whole (each quarter at least 40 %).
export_button_is() {
    "$probe" grab 0 "$2" || return 1
    shares=$(quarters "$2") || return 1
    [ "$(echo $shares | wc -w)" -eq 4 ] || return 1
    for share in $shares; do
        case $1 in
            plain) [ "$share" -lt 10 ] ;;
            whole) [ "$share" -ge 40 ] ;;
        esac || return 1
    done
}

# Without a window manager nobody focuses a window but the application itself.
xdotool windowfocus --sync "$editor" 2>/dev/null
fresh_report
[ "$(export_rect | wc -w)" -eq 4 ] || fail "no Export… button in the report"
xdotool key --clearmodifiers ctrl+o
dialog_shown() { [ "$(visible_windows)" -ge 2 ]; }
eventually dialog_shown || fail "Ctrl+O opened no file panel"
eventually export_button_is plain "$work/dialog.png" ||
    fail "the Export… button kept its accent fill behind the file panel (see $work/dialog.png)"

xdotool key --clearmodifiers Escape
dialog_gone() { [ "$(visible_windows)" -eq 1 ]; }
eventually dialog_gone || fail "Escape left the file panel open"
editor_has_keyboard() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$editor" ]; }
eventually editor_has_keyboard || fail "after the file panel closed, the editor never took the keyboard back"

# The editor's own key, typed to whatever has the keyboard now.
xdotool key --clearmodifiers 1
card_shown() { fresh_report; grep -q '^bar .*pelmora::ToolPanel' "$work/seen.txt"; }
eventually card_shown || fail "after the file panel closed, key 1 reached no editor (no Looks card)"

eventually export_button_is whole "$work/after.png" ||
    fail "the Export… button is not whole in its accent fill (see $work/after.png)"

terminate
echo "end-to-end: without a window manager the editor took the keyboard back after the file panel and repainted whole"
