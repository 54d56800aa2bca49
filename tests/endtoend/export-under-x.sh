#!/bin/sh
# Runs the built application on an X display (started by with-x-server.sh around this script) with a
# test shot and exports it as JPEG, the format the last export used: Ctrl+E shows the export
# sheet, Save… the save dialog. A name typed with ".png" writes JPEG bytes under ".jpg"; when
# a file of that name exists the application asks first: Cancel leads back to the save dialog
# and keeps the file, Replace replaces it. A folder of that name is never offered for
# replacement: the application says so and the save dialog comes back.
#   export-under-x.sh PELMORA PROBE WORK_FOLDER
set -u
pelmora=$1
probe=$2
work=$3

tools=$(cd "$(dirname "$0")/../../tools" && pwd)
. "$(dirname "$0")/common.sh"
# Preferences, saved looks and the instance socket of the run stay in the work folder.
prepare_run
start_window_manager
# Which buttons an alert has, to tell the replace question from the word about a folder.
export PELMORA_WIDGET_REPORT="$work/report.txt"
out="$work/out"
mkdir -p "$out" "$XDG_CONFIG_HOME/pelmora"
printf '{"exportFormat": "jpeg"}\n' >"$XDG_CONFIG_HOME/pelmora/defaults.json"

"$probe" fixture "$work/shot.png" || fail "could not write the test shot"
"$pelmora" "$work/shot.png" >"$work/pelmora.log" 2>&1 &
pid=$!
first_window >/dev/null || fail "no window appeared"
eventually find_editor || fail "the editor never showed the shot"

focus_is() { [ "$(xdotool getwindowfocus getwindowname 2>/dev/null)" = "$1" ]; }
# The replace question: a window of the application's name over the editor, the editor's own
# name being the same.
question_has_focus() {
    focused=$(xdotool getwindowfocus 2>/dev/null) || return 1
    [ "$focused" != "$editor" ] && [ "$(xdotool getwindowname "$focused" 2>/dev/null)" = Pelmora ]
}
is_jpeg() { [ "$(od -An -tx1 -N3 "$1" 2>/dev/null | tr -d ' \n')" = ffd8ff ]; }
holds() { [ "$(cat "$1" 2>/dev/null)" = "$2" ]; }
# Types a name into the save dialog's name field and accepts it.
enter_name() {
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 20 "$1"
    xdotool key --clearmodifiers Return
}
# Ctrl+E, then Return (the sheet's Save…), then the name $1 in the save dialog.
export_as() {
    xdotool windowfocus --sync "$editor" 2>/dev/null
    eventually focus_is Pelmora || fail "the editor never took the keyboard back"
    xdotool key --clearmodifiers ctrl+e
    eventually focus_is Export || fail "Ctrl+E showed no export sheet"
    xdotool key --clearmodifiers Return
    eventually focus_is "Save As" || fail "Save… showed no save dialog"
    enter_name "$1"
}

# With JPEG chosen, a name typed with ".png" writes JPEG bytes under ".jpg".
export_as "$out/check.png"
written() { [ -s "$out/check.jpg" ]; }
eventually written || fail "Save… wrote no check.jpg"
is_jpeg "$out/check.jpg" || fail "check.jpg does not hold JPEG bytes"
[ -e "$out/check.png" ] && fail "a file was written under the typed check.png"
size=$("$probe" size "$out/check.jpg") || fail "the exported file does not decode"
width=${size%x*}
height=${size#*x}
[ "$width" -ge 800 ] && [ "$height" -ge 500 ] || fail "the exported picture is $size, smaller than the shot"
[ "$(ls "$out")" = check.jpg ] || fail "more than check.jpg in the folder: $(ls "$out")"

# The same name again over a check.jpg that exists: asked about; Cancel keeps it and leads
# back to the save dialog, where another name is written.
printf 'kept' >"$out/check.jpg"
export_as "$out/check.png"
eventually question_has_focus || fail "no question before replacing check.jpg"
xdotool key --clearmodifiers Escape
eventually focus_is "Save As" || fail "keeping check.jpg did not lead back to the save dialog"
enter_name "$out/other.png"
other_written() { [ -s "$out/other.jpg" ]; }
eventually other_written || fail "the save dialog shown again wrote no other.jpg"
is_jpeg "$out/other.jpg" || fail "other.jpg does not hold JPEG bytes"
holds "$out/check.jpg" kept || fail "check.jpg was replaced although the question was cancelled"

# And Replace (Return would cancel; Tab moves to Replace) replaces it.
export_as "$out/check.png"
eventually question_has_focus || fail "no question before replacing check.jpg"
xdotool key --clearmodifiers Tab
xdotool key --clearmodifiers space
replaced() { is_jpeg "$out/check.jpg"; }
eventually replaced || fail "Replace left check.jpg as it was"
[ "$(ls "$out" | tr '\n' ' ')" = "check.jpg other.jpg " ] || fail "unexpected files in the folder: $(ls "$out")"

# With a folder named shots.jpg, shots.png is told about with one OK, never asked about;
# Return leads back to the save dialog, where another name is written.
mkdir "$out/shots.jpg"
export_as "$out/shots.png"
eventually question_has_focus || fail "nothing was said about the folder shots.jpg"
told_only() { grep -q ' QPushButton|OK$' "$work/report.txt" 2>/dev/null && ! grep -q '|Replace$' "$work/report.txt"; }
eventually told_only || fail "the folder shots.jpg was offered for replacement"
xdotool key --clearmodifiers Return
eventually focus_is "Save As" || fail "the folder shots.jpg did not lead back to the save dialog"
enter_name "$out/third.png"
third_written() { [ -s "$out/third.jpg" ]; }
eventually third_written || fail "the save dialog shown again wrote no third.jpg"
[ -d "$out/shots.jpg" ] || fail "the folder shots.jpg is gone"

terminate
echo "end-to-end export: JPEG written as check.jpg for check.png, a cancelled replace kept the file, Replace replaced it, a folder was told about"
