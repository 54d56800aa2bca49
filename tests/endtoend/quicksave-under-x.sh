#!/bin/sh
# Runs the built application on an X display (started by with-x-server.sh around this script) on an
# account whose only folder is the Desktop, so screenshots are watched for where quick saves
# go: a screenshot arrives, Ctrl+S saves the finished image beside it, and the stage keeps
# the screenshot rather than taking the saved file for a new one.
#   quicksave-under-x.sh PELMORA PROBE WORK_FOLDER
set -u
pelmora=$1
probe=$2
work=$3

tools=$(cd "$(dirname "$0")/../../tools" && pwd)
. "$(dirname "$0")/common.sh"
# Preferences, saved looks and the instance socket of the run stay in the work folder.
prepare_run
desktop="$work/home/Desktop"
export PELMORA_WIDGET_REPORT="$work/report.txt"

"$probe" fixture "$work/shot.png" || fail "could not write the test shot"
"$pelmora" >"$work/pelmora.log" 2>&1 &
pid=$!
first_window >/dev/null || fail "no window appeared"

cp "$work/shot.png" "$desktop/Screenshot from $(date '+%Y-%m-%d %H-%M-%S').png"
eventually find_editor || fail "the new screenshot never reached the editor"

# The stage at rest. Hints come and go over the bar; a busy machine may take a while over the
# first renders.
eventually shot_at_rest "$editor" "$work/before.png" || fail "the stage never came to rest (see $work/before.png)"

fresh_report
toasts_before=$(count shown pelmora::ToastView)
xdotool windowfocus --sync "$editor" 2>/dev/null
xdotool key --clearmodifiers ctrl+s
saved() { ls "$desktop" | grep -q "(Pelmora .*)\.png$"; }
eventually saved || fail "Ctrl+S wrote nothing to the Desktop"

# The save's toast has come up and gone, and any that replaced it: the watcher judges the
# saved file as it lands, long before.
toasts_over() {
    fresh_report
    [ "$(count shown pelmora::ToastView)" -gt "$toasts_before" ] &&
        [ "$(count widget pelmora::ToastView)" -eq 0 ] && [ "$(count bar pelmora::ToastView)" -eq 0 ]
}
eventually toasts_over || fail "the quick save's toast never came and went (see $work/seen.txt)"
kill -0 "$pid" 2>/dev/null || fail "the application went away"
"$probe" grab "$editor" "$work/after.png" || fail "could not grab the editor"
"$probe" shot-moved "$work/before.png" "$work/after.png" &&
    fail "the quick save came back as a new screenshot (see $work/before.png and $work/after.png)"
"$probe" shows-shot "$work/after.png" || fail "the editor no longer shows the shot"

terminate
echo "end-to-end quick save: saved beside the watched screenshots, stage kept"
