#!/bin/sh
# Runs the built application on an X display (started by with-x-server.sh around this script) with a
# window manager: a shot opened and edited, Ctrl+W asks whether to save the changes, and a new
# screenshot is written into the watched folder while that question is up. It waits for the
# stage; after Discard Changes the editor closes, and the screenshot goes on as if it had come
# just after: the editor opens with it, offering nothing back.
#   close-question-under-x.sh PELMORA PROBE WORK_FOLDER
set -u
pelmora=$1
probe=$2
work=$3

tools=$(cd "$(dirname "$0")/../../tools" && pwd)
. "$(dirname "$0")/common.sh"
prepare_run
start_window_manager
export PELMORA_WIDGET_REPORT="$work/report.txt"

"$probe" fixture "$work/shot.png" || fail "could not write the test shot"
# The newcomer: the shot stretched tall, so that the stage shows it unlike the edited shot.
"$probe" shot "$work/shot.png" "$work/newcomer.png" 400 900 || fail "could not write the new screenshot"
"$pelmora" "$work/shot.png" >"$work/pelmora.log" 2>&1 &
pid=$!
eventually find_editor || fail "the editor never showed the shot"

edit_with_next_look

# Ctrl+W asks first.
xdotool key --clearmodifiers ctrl+w
asking() { report_seen && grep -q '^window .*QMessageBox' "$work/seen.txt"; }
eventually asking || fail "Ctrl+W over unsaved edits asked nothing (see $work/seen.txt)"

# A screenshot comes into the watched folder while the question is up; it waits for the stage.
screenshot_taken "$work/newcomer.png"
eventually landings_wait 1 || fail "the new screenshot did not wait for the question (see $work/seen.txt)"
asking || fail "the new screenshot took the question away (see $work/seen.txt)"

# Discard Changes: the question's button of that name, where the report puts it ("X Y W H").
discard_button() {
    awk '$1 == "widget" && index($0, "|Discard Changes") { print $2, $3, $4, $5 }' "$work/seen.txt" | head -n 1
}
set -- $(discard_button)
[ $# -eq 4 ] || fail "the question has no Discard Changes button in the report: \"$(discard_button)\" (see $work/seen.txt)"
xdotool mousemove $(($1 + $3 / 2)) $(($2 + $4 / 2)) click 1

# The question goes, and with it the editor of the edited shot: the window is hidden before
# the application writes its report again. Then the editor opens with the newcomer.
answered() { fresh_report && ! grep -q '^window .*QMessageBox' "$work/seen.txt"; }
eventually answered || fail "the question stayed up after Discard Changes (see $work/seen.txt)"
shows_newcomer() {
    find_editor && shot_at_rest "$editor" "$work/reopened.png" && ! same_shot_place "$work/edited.png" "$work/reopened.png"
}
eventually shows_newcomer ||
    fail "the editor did not open with the screenshot that came under the question (see $work/reopened.png and $work/seen.txt)"
landings_wait 0 || fail "a screenshot still waits for the stage (see $work/seen.txt)"
[ "$(awk '$1 == "shown" && /replaced|cleared/' "$work/seen.txt" | wc -l)" -eq 0 ] ||
    fail "the discarded edits were offered back (see $work/seen.txt)"

terminate
echo "end-to-end closing question: a screenshot that came under it waited, and after Discard Changes the editor opened with it"
