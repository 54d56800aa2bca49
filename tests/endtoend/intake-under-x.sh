#!/bin/sh
# Runs the built application on an X display (started by with-x-server.sh around this script) and
# hands it screenshots from outside: a first launch with no readable image says why and
# ends, and one whose lock file another program holds runs and says so; a new screenshot in the
# watched folder opens in the editor; later launches forward
# their requests to the running one, over things left at the lock's and socket's names, and
# exit at once, cut to what the running one takes; many opens over unsaved work ask one
# question; SIGTERM then ends the application at once.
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
echo "not an image" >"$work/note.txt"
head -c 300 "$work/shot.png" >"$work/truncated.png"

# As first launches, with nothing running: files with no image at all, and a beautify with no
# image that decodes, end the launch with the reason.
refused "a first launch with a text file" \
    "pelmora: $work/note.txt: not an image Pelmora can read (PNG, JPEG, TIFF, HEIC, GIF, BMP or WebP)" "$work/note.txt"
refused "a first launch with a missing file" "pelmora: $work/missing.png: no such file" "$work/missing.png"
refused "a first beautify of a truncated image" "pelmora: Pelmora couldn't read an image from that." \
    --beautify "$work/truncated.png"

# Another program's own lock on the lock file (a process's record lock, as lockf takes) is no
# running Pelmora: the launch runs without the guard and says so. Perl is part of every Debian.
perl -e 'use Fcntl qw(F_SETLK F_WRLCK SEEK_SET); $| = 1;
    open(my $file, ">>", $ARGV[0]) or die "open: $!";
    my $range = pack("s s x4 q q l x4", F_WRLCK, SEEK_SET, 0, 0, 0);
    fcntl($file, F_SETLK, $range) or die "lock: $!";
    print "locked\n"; sleep 600' "$XDG_RUNTIME_DIR/pelmora.lock" >"$work/locker.log" 2>&1 &
locker=$!
locked() { grep -qx locked "$work/locker.log"; }
eventually locked || fail "could not lock the lock file as another program would (see $work/locker.log)"
timeout "$patience" "$pelmora" --beautify "$work/note.txt" >"$work/alone.log" 2>&1
kill "$locker"
grep -q "Later launches will not find this one: Another program holds the lock file .*pelmora.lock" "$work/alone.log" ||
    fail "a launch whose lock file another program holds did not say so (see $work/alone.log)"
grep -qF "pelmora: Pelmora couldn't read an image from that." "$work/alone.log" ||
    fail "a launch whose lock file another program holds did not run (see $work/alone.log)"

# What another launch or a user left at the lock's and the socket's names never turns the
# single instance off.
rm -f "$work/runtime/pelmora.lock"
ln -s "$work/nowhere" "$work/runtime/pelmora.lock"
mkdir "$work/runtime/pelmora.socket"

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
some_window_shows_shot && fail "a window showed the shot before it was taken"

# A screenshot tool writes its file into the watched folder (the Desktop: no pictures folder
# is set up here), named for the moment it was taken.
cp "$work/shot.png" "$work/home/Desktop/Screenshot from $(date '+%Y-%m-%d %H-%M-%S').png"
eventually some_window_shows_shot || fail "the new screenshot never reached the editor"

# A second plain launch hands over to the running one and exits.
succeeds "a second plain launch"
kill -0 "$pid" 2>/dev/null || fail "the running instance went away"

# Beautify requests are forwarded: the first file that decodes is taken, and the launch
# succeeds only when one did; without one the launch says why and fails.
succeeds "a forwarded beautify" --beautify "$work/shot.png"
succeeds "a forwarded beautify of a broken image and then the shot" --beautify "$work/truncated.png" "$work/shot.png"
refused "a forwarded beautify of a text file" "pelmora: Pelmora couldn't read an image from that." \
    --beautify "$work/note.txt"
refused "a forwarded beautify of a truncated image" "pelmora: Pelmora couldn't read an image from that." \
    --beautify "$work/truncated.png"

# Requests over the message limits are cut to what the running one takes: 300 files of
# which only the last is an image, and an argument of 5,000 bytes.
mkdir "$work/many"
i=0
while [ "$i" -lt 299 ]; do
    echo "note $i" >"$work/many/note-$(printf '%03d' "$i").txt"
    i=$((i + 1))
done
cp "$work/shot.png" "$work/many/zz-shot.png"
succeeds "a forwarded beautify of 300 files" --beautify "$work"/many/*
long=$(printf '%5000s' "" | tr ' ' x)
succeeds "a forwarded beautify with a long argument" --beautify "$long" "$work/shot.png"

# Unsaved work: the shot tilted by hand in the editor.
editor=""
find_editor() {
    for wid in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
        "$probe" grab "$wid" "$work/window.png" && "$probe" shows-shot "$work/window.png" && editor=$wid && return 0
    done
    return 1
}
eventually find_editor || fail "the editor no longer shows the shot"
"$probe" grab "$editor" "$work/untilted.png" || fail "could not grab the editor"
xdotool windowfocus --sync "$editor" 2>/dev/null
xdotool mousemove --window "$editor" 490 290 click 1
for step in 1 2 3 4 5 6; do
    xdotool mousemove_relative -- 25 12
    sleep 0.1
done
xdotool click 1
# The opens come over a socket of their own, which the application may read before these
# pointer events: they wait until the stage shows the tilt at rest.
tilt_kept() {
    "$probe" grab "$editor" "$work/tilted.png" && "$probe" stage-differs "$work/untilted.png" "$work/tilted.png" ||
        return 1
    sleep 1
    "$probe" grab "$editor" "$work/tilted-again.png" && ! "$probe" stage-differs "$work/tilted.png" "$work/tilted-again.png"
}
eventually tilt_kept || fail "the pointer did not tilt the shot (see $work/tilted.png)"

# Many opens forwarded over it put up one question between them.
windows() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l; }
before=$(windows)
i=0
while [ "$i" -lt 12 ]; do
    succeeds "forwarded open $((i + 1)) of 12" "$work/shot.png"
    i=$((i + 1))
done
asked() { [ "$(windows)" -gt "$before" ]; }
eventually asked || fail "no question came up over the unsaved work"
sleep 3
[ "$(windows)" -eq $((before + 1)) ] || fail "$(($(windows) - before)) windows came up over the unsaved work, not one question"

# SIGTERM ends the application at once, question and all.
terminate
echo "end-to-end intake: first launches refused, screenshot watched into the editor, launches forwarded, one question, SIGTERM"
