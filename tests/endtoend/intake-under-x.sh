#!/bin/sh
# Runs the built application on an X display (started by xvfb-run around this script) and
# hands it screenshots from outside: a new screenshot in the watched folder opens in the
# editor; later launches forward their requests to the running one and exit at once.
#   intake-under-x.sh PELMORA PROBE WORK_FOLDER
set -u
pelmora=$1
probe=$2
work=$3

tools=$(cd "$(dirname "$0")/../../tools" && pwd)
. "$(dirname "$0")/common.sh"
# Preferences, saved looks and the instance socket of the run stay in the work folder.
prepare_run

"$probe" fixture "$work/shot.png" || fail "could not write the test shot"
"$pelmora" >"$work/pelmora.log" 2>&1 &
pid=$!
timeout 60 xdotool search --sync --onlyvisible --pid "$pid" >/dev/null 2>&1 || fail "no window appeared"

# Any of the application's windows showing the shot.
some_window_shows_shot() {
    for wid in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
        "$probe" grab "$wid" "$work/window.png" && "$probe" shows-shot "$work/window.png" && return 0
    done
    return 1
}
some_window_shows_shot && fail "a window showed the shot before it was taken"

# A screenshot tool writes its file into the watched folder (the Desktop: no pictures folder
# is set up here), named for the moment it was taken.
cp "$work/shot.png" "$work/home/Desktop/Screenshot from $(date '+%Y-%m-%d %H-%M-%S').png"
within 60 some_window_shows_shot || fail "the new screenshot never reached the editor"

# A second plain launch hands over to the running one and exits at once.
timeout 20 "$pelmora" >"$work/second.log" 2>&1 || fail "a second launch did not exit cleanly"
kill -0 "$pid" 2>/dev/null || fail "the running instance went away"

# Beautify requests are forwarded; one without a readable image says why and fails.
timeout 20 "$pelmora" --beautify "$work/shot.png" >"$work/beautify.log" 2>&1 || fail "a forwarded beautify failed"
echo "not an image" >"$work/note.txt"
if timeout 20 "$pelmora" --beautify "$work/note.txt" >"$work/refused.log" 2>&1; then
    fail "beautifying a text file reported success"
fi
grep -q "couldn't read an image" "$work/refused.log" || fail "the refusal did not say why (see $work/refused.log)"

terminate
echo "end-to-end intake: screenshot watched into the editor, launches forwarded"
