#!/bin/sh
# Runs the built application on an X display (started by with-x-server.sh around this script) with a
# window manager: a shot opened and edited, the export sheet up over it, and a new screenshot
# written into the watched folder meanwhile. Nothing replaces the stage under the sheet:
# Save… writes the edited shot at the size the sheet's size line gives, "Exported …" comes up
# over the edited shot, and only once it has gone does the new screenshot land, its Undo
# offer on screen over the editor; Undo brings the edited shot back.
# Toasts last ten times their lifetime here, so that pressing the offer's Undo never races
# its six seconds on a loaded machine.
#   sheet-holds-stage-under-x.sh PELMORA PROBE WORK_FOLDER
set -u
pelmora=$1
probe=$2
work=$3

tools=$(cd "$(dirname "$0")/../../tools" && pwd)
. "$(dirname "$0")/common.sh"
prepare_run
start_window_manager
export PELMORA_WIDGET_REPORT="$work/report.txt"
export PELMORA_TOAST_LIFETIME_SCALE=10
out="$work/out"
mkdir -p "$out"
replaced="New screenshot replaced the one you were editing"

"$probe" fixture "$work/shot.png" || fail "could not write the test shot"
# The newcomer: smaller, its colours inverted, so it holds none of the shot's red.
"$probe" shot "$work/shot.png" "$work/newcomer.png" 579 405 inverted || fail "could not write the new screenshot"
"$pelmora" "$work/shot.png" >"$work/pelmora.log" 2>&1 &
pid=$!
eventually find_editor || fail "the editor never showed the shot"

focus_is() { [ "$(xdotool getwindowfocus getwindowname 2>/dev/null)" = "$1" ]; }
edit_with_next_look

# The sheet, and its size line ("W × H px") as the report gives it.
xdotool key --clearmodifiers ctrl+e
eventually focus_is Export || fail "Ctrl+E showed no export sheet"
size_line() {
    report_seen || return 1
    sed -n 's/^widget .* pelmora::SheetText|\([0-9]*\) × \([0-9]*\) px$/\1x\2/p' "$work/seen.txt" | head -n 1
}
has_size_line() { [ -n "$(size_line)" ]; }
eventually has_size_line || fail "the sheet shows no size line (see $work/seen.txt)"
sheet_size=$(size_line)

# A screenshot comes into the watched folder; it waits for the stage while the sheet is up.
screenshot_taken "$work/newcomer.png"
eventually landings_wait 1 || fail "the new screenshot did not wait for the sheet (see $work/seen.txt)"
[ "$(toasts_shown "$replaced")" -eq 0 ] || fail "the new screenshot replaced the stage under the sheet"
focus_is Export || fail "the sheet lost the keyboard to the new screenshot"

# The offer of the way back to the edits that comes up once the sheet has closed and the
# export's answer has gone, over the editor: where it is on screen ("X Y W H"), from one
# look at the report.
offer() {
    awk -v text="pelmora::ToastView|$replaced" '($1 == "widget" || $1 == "bar") && index($0, text) { print $2, $3, $4, $5 }' \
        "$work/seen.txt" | head -n 1
}
offered() { report_seen && [ -n "$(offer)" ] && ! grep -q '^window .*|Export$' "$work/seen.txt"; }
# The order in which the toasts holding $1 and $2 first came up: "$1 $2" when $1 came first.
came_up_in_order() {
    awk -v first="pelmora::ToastView|$1" -v second="pelmora::ToastView|$2" '
        $1 == "shown" && index($0, first) && !a { a = NR }
        $1 == "shown" && index($0, second) && !b { b = NR }
        END { exit !(a && b && a < b) }' "$work/seen.txt"
}

# Save… (Return), then the file's name in the save dialog.
xdotool key --clearmodifiers Return
eventually focus_is "Save As" || fail "Save… showed no save dialog"
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 20 "$out/edited.png"
xdotool key --clearmodifiers Return

# The export's answer comes up first, over the edited shot: the new screenshot still waits.
# A report written after the picture that still has it waiting proves the picture was taken
# before it landed.
exported() { [ "$(toasts_shown "Exported edited.png")" -ge 1 ]; }
eventually exported || fail "Save… showed no \"Exported edited.png\" (see $work/seen.txt)"
"$probe" grab "$editor" "$work/answered.png" || fail "could not grab the editor"
fresh_report
if grep -qx 'waiting 1' "$work/seen.txt"; then
    "$probe" shows-shot "$work/answered.png" ||
        fail "the edited shot was not on the stage under the export's answer (see $work/answered.png)"
fi

# The offer: what was on the stage with it is looked at in a picture taken while it was up,
# between a look at the report that found it and a later one that finds it still; the place
# of its Undo, the button at its right end, is taken from that later look and pressed at once.
press_undo_when_offered() {
    offered || return 1
    "$probe" grab "$editor" "$work/offered.png" || fail "could not grab the editor"
    fresh_report
    [ -n "$(offer)" ] ||
        fail "the Undo offer went before it could be pressed, though it lasts a minute here (see $work/seen.txt)"
    set -- $(offer)
    [ $# -eq 4 ] || fail "the report gives the Undo offer no place: \"$(offer)\" (see $work/seen.txt)"
    xdotool mousemove $(($1 + $3 - 35)) $(($2 + ($4 - 2) / 2)) click 1
}
eventually press_undo_when_offered ||
    fail "no Undo offer came up over the editor after the sheet and the export's answer (see $work/seen.txt)"
"$probe" shows-shot "$work/offered.png" && fail "the new screenshot was not on the stage with its offer (see $work/offered.png)"
report_seen || fail "the application's report is gone"
[ "$(toasts_shown "$replaced")" -eq 1 ] || fail "the Undo offer came up $(toasts_shown "$replaced") times"
came_up_in_order "Exported edited.png" "$replaced" ||
    fail "the Undo offer did not come after \"Exported edited.png\" (see $work/seen.txt)"
undone() { shot_at_rest "$editor" "$work/undone.png" && same_shot_place "$work/edited.png" "$work/undone.png"; }
eventually undone || fail "Undo did not bring the edited shot back (see $work/undone.png and $work/seen.txt)"

# The file Save… wrote: the edited shot, at the sheet's size line.
written() { [ -s "$out/edited.png" ] && "$probe" size "$out/edited.png" >/dev/null 2>&1; }
eventually written || fail "Save… wrote no edited.png"
file_size=$("$probe" size "$out/edited.png")
echo "end-to-end sheet holds the stage: the written file is $file_size px, the sheet's size line said $sheet_size px"
[ "$file_size" = "$sheet_size" ] || fail "the written file is $file_size px, the sheet's size line said $sheet_size px"
"$probe" shows-shot "$out/edited.png" || fail "the written file does not show the edited shot"

terminate
echo "end-to-end sheet holds the stage: Save… wrote the edited shot at the sheet's size; the new screenshot landed after, and Undo brought the edits back"
