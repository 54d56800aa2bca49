#!/bin/sh
# Runs the built application on an X display (started by with-x-server.sh around this script) and
# takes its watched folder away while it runs: the Desktop, watched, is deleted; once the
# watcher has moved to the fallback folder the Desktop is made again and a screenshot saved
# into it at once, before the next look at the folder. That screenshot must still open in
# the editor when the watcher moves back.
#   watchfolder-under-x.sh PELMORA PROBE WORK_FOLDER
set -u
pelmora=$1
probe=$2
work=$3

tools=$(cd "$(dirname "$0")/../../tools" && pwd)
. "$(dirname "$0")/common.sh"
# A fresh home with a Desktop and no Screenshots folder: the Desktop is watched.
prepare_run

"$probe" fixture "$work/shot.png" || fail "could not write the test shot"

"$pelmora" >"$work/pelmora.log" 2>&1 &
pid=$!
first_window >/dev/null || fail "no window appeared"

# Any of the application's windows showing the shot.
some_window_shows_shot() {
    for wid in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
        "$probe" grab "$wid" "$work/window.png" && "$probe" shows-shot "$work/window.png" && return 0
    done
    return 1
}

# The watcher attaches right after start-up; then the folder goes. The folder is looked up
# every 5 seconds; once the watcher has moved to the fallback (the pictures folder, made for
# it) the Desktop comes back.
eventually watching "$work/home/Desktop" || fail "the watcher never watched the Desktop"
rm -rf "$work/home/Desktop"
eventually watching "$work/home/Pictures" || fail "the watcher never moved to the pictures folder"
mkdir "$work/home/Desktop"
cp "$work/shot.png" "$work/home/Desktop/Screenshot from $(date '+%Y-%m-%d %H-%M-%S').png"
eventually some_window_shows_shot || fail "the screenshot saved into the folder that came back never opened"

terminate
echo "end-to-end watched folder: a screenshot saved into the Desktop made again opens"
