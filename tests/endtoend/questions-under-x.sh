#!/bin/sh
# Runs the built application on an X display (started by xvfb-run around this script) and
# checks what a launch answers before anything stirs: an unknown option is reported without a
# display; a file that is no image ends a first launch with the reason, and a forwarded one
# too, without a question over the unsaved work of the running editor; an image forwarded
# over it asks once, and Ctrl+Q pressed three times over that question asks nothing more.
#   questions-under-x.sh PELMORA PROBE WORK_FOLDER
set -u
pelmora=$1
probe=$2
work=$3

tools=$(cd "$(dirname "$0")/../../tools" && pwd)
. "$(dirname "$0")/common.sh"
prepare_run
start_window_manager

"$probe" fixture "$work/shot.png" || fail "could not write the test shot"
cp "$work/shot.png" "$work/other.png"
echo "not an image" >"$work/text-not-an-image.png"

# An unknown option, with no display at all: the hint, status 2.
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 60 "$pelmora" --bogus >"$work/bogus.log" 2>&1
status=$?
[ "$status" -eq 2 ] || fail "an unknown option without a display gave status $status (see $work/bogus.log)"
grep -q "Unknown option: --bogus (pelmora --help lists the options)" "$work/bogus.log" ||
    fail "an unknown option without a display did not point to --help (see $work/bogus.log)"

refused "a first launch with a text file named .png" "$work/text-not-an-image.png"

"$pelmora" "$work/shot.png" >"$work/pelmora.log" 2>&1 &
pid=$!
within 90 find_editor || fail "the editor never showed the shot"

# Unsaved work: a look chosen with 1, then Space twice.
xdotool windowfocus --sync "$editor" 2>/dev/null
xdotool key --clearmodifiers 1
sleep 0.5
xdotool key --clearmodifiers space
sleep 0.5
xdotool key --clearmodifiers space
sleep 1

windows() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l; }
before=$(windows)

# A forwarded file that is no image is refused by the launch that asked; the running one
# neither asks nor shows anything.
refused "a forwarded open of a text file named .png" "$work/text-not-an-image.png"
sleep 3
[ "$(windows)" -eq "$before" ] || fail "a forwarded file that is no image put up $(($(windows) - before)) windows"

# An image forwarded over the unsaved work asks; Ctrl+Q pressed three times over that
# question asks nothing more.
succeeds "a forwarded open of another image" "$work/other.png"
asked() { [ "$(windows)" -gt "$before" ]; }
within 30 asked || fail "no question came up over the unsaved work"
for press in 1 2 3; do
    xdotool key --clearmodifiers ctrl+q
    sleep 0.5
done
sleep 3
[ "$(windows)" -eq $((before + 1)) ] ||
    fail "$(($(windows) - before)) windows over the unsaved work after Ctrl+Q three times, not the one question"
kill -0 "$pid" 2>/dev/null || fail "the application ended under its question"

# Cancel keeps the work; the question goes and nothing else is left asking.
xdotool key --clearmodifiers Escape
answered() { [ "$(windows)" -eq "$before" ]; }
within 30 answered || fail "$(($(windows) - before)) windows still up after the question was answered"
terminate
echo "end-to-end questions: unknown option without a display, files that are no image refused first and forwarded, one question under Ctrl+Q"
