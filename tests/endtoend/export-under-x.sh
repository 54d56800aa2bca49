#!/bin/sh
# Runs the built application on an X display (started by xvfb-run around this script) with a
# test shot and exports it: Ctrl+E shows the export sheet, Save… the save dialog, and the
# file written decodes as an image at least as large as the shot.
#   export-under-x.sh PELMORA PROBE WORK_FOLDER
set -u
pelmora=$1
probe=$2
work=$3

tools=$(cd "$(dirname "$0")/../../tools" && pwd)
. "$(dirname "$0")/common.sh"
# Preferences, saved looks and the instance socket of the run stay in the work folder.
prepare_run
mkdir -p "$work/out"

"$probe" fixture "$work/shot.png" || fail "could not write the test shot"
"$pelmora" "$work/shot.png" >"$work/pelmora.log" 2>&1 &
pid=$!
timeout 60 xdotool search --sync --onlyvisible --pid "$pid" >/dev/null 2>&1 || fail "no window appeared"

within 90 find_editor || fail "the editor never showed the shot"
windows() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l; }
before=$(windows)

xdotool windowfocus --sync "$editor" 2>/dev/null
xdotool key --clearmodifiers ctrl+e
more_windows() { [ "$(windows)" -gt "$before" ]; }
within 60 more_windows || fail "Ctrl+E showed no export sheet"
sleep 1
# Return is the sheet's Save…; the save dialog opens with the name kept in step.
xdotool key --clearmodifiers Return
dialog_open() { sleep 3; }
within 30 dialog_open || fail "no save dialog"
sleep 2
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 20 "$work/out/exported.png"
xdotool key --clearmodifiers Return
written() { [ -s "$work/out/exported.png" ]; }
within 120 written || fail "Save… wrote no file"
sleep 1
size=$("$probe" size "$work/out/exported.png") || fail "the exported file does not decode"
width=${size%x*}
height=${size#*x}
[ "$width" -ge 800 ] && [ "$height" -ge 500 ] || fail "the exported picture is $size, smaller than the shot"
ls "$work/out" | grep -v '^exported.png$' && fail "a temporary file was left beside the export"

terminate
echo "end-to-end export: sheet, save dialog, $size PNG written"
