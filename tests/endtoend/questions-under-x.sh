#!/bin/sh
# Runs the built application on an X display (started by with-x-server.sh around this script) and
# checks what a launch answers and what stirs: an unknown option is reported without a
# display, and a launch that would start says in one line that there is none (or, for a
# platform plugin that is not there, Qt's reason); a name holding control characters comes
# out quoted on its one line; a damaged PNG
# starts a first launch with the reason on stderr and the editor showing the failure toast;
# forwarded over the unsaved work of the running editor, it brings the toast again, asks
# nothing and leaves the stage, while the launch fails naming the file; an image forwarded
# over that work asks once, and Ctrl+Q pressed three times over that question asks nothing
# more.
#   questions-under-x.sh PELMORA PROBE WORK_FOLDER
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
cp "$work/shot.png" "$work/other.png"
head -c 300 "$work/shot.png" >"$work/damaged.png"
damaged_reason="pelmora: $work/damaged.png: not an image Pelmora can read (PNG, JPEG, TIFF, HEIC, GIF, BMP or WebP)"

# An unknown option, with no display at all: the hint, status 2.
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout "$patience" "$pelmora" --bogus >"$work/bogus.log" 2>&1
status=$?
[ "$status" -eq 2 ] || fail "an unknown option without a display gave status $status (see $work/bogus.log)"
grep -q "Unknown option: --bogus (pelmora --help lists the options)" "$work/bogus.log" ||
    fail "an unknown option without a display did not point to --help (see $work/bogus.log)"

# Launches that would start, with no display at all: one line on stderr and a plain failure,
# never an abort; $1 names the launch.
without_display() {
    what=$1
    shift
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout "$patience" "$pelmora" "$@" >/dev/null 2>"$work/nodisplay.log"
    status=$?
    [ "$status" -ge 1 ] && [ "$status" -lt 124 ] ||
        fail "$what without a display gave status $status (see $work/nodisplay.log)"
    [ "$(wc -l <"$work/nodisplay.log")" -eq 1 ] || fail "$what without a display said more than one line:
$(cat "$work/nodisplay.log")"
    grep -q "^pelmora: no display could be opened: neither DISPLAY nor WAYLAND_DISPLAY is set$" "$work/nodisplay.log" ||
        fail "$what without a display did not say so (see $work/nodisplay.log)"
}
without_display "a launch with a file" "$work/shot.png"
without_display "a plain launch"
without_display "a beautify" --beautify

# A platform that cannot start for another reason than a display says so in Qt's words, in
# one line, with no display variable and with one set: $1 is what env is handed for the
# display, $2 names the case.
platform_fails() {
    setting=$1
    what=$2
    env -u WAYLAND_DISPLAY $setting QT_QPA_PLATFORM=bogus timeout "$patience" "$pelmora" >/dev/null 2>"$work/platform.log"
    status=$?
    [ "$status" -ge 1 ] && [ "$status" -lt 124 ] ||
        fail "an unknown platform $what gave status $status (see $work/platform.log)"
    [ "$(wc -l <"$work/platform.log")" -eq 1 ] || fail "an unknown platform $what said more than one line:
$(cat "$work/platform.log")"
    grep -q '^pelmora: Could not find the Qt platform plugin "bogus"' "$work/platform.log" &&
        ! grep -q "no display" "$work/platform.log" ||
        fail "an unknown platform $what was not told as such (see $work/platform.log)"
}
platform_fails "-u DISPLAY" "without a display variable"
platform_fails "DISPLAY=$DISPLAY" "with the display set"

# A display that is set but has no server behind it is named.
env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:987 timeout "$patience" "$pelmora" >/dev/null 2>"$work/platform.log"
[ "$(cat "$work/platform.log")" = "pelmora: no display could be opened: could not connect to display :987" ] ||
    fail "a display without a server was not named (see $work/platform.log)"

# A name that would clear the screen or forge a line comes out quoted on its one line.
refused "a launch with a name holding control characters" "pelmora: '$work/gone'\$'\\033''[2J'\$'\\n''pelmora: x.png': no such file" \
    "$work/gone$(printf '\033[2J\npelmora: x.png')"
# The sanitizers' summary may follow it.
[ "$(grep -c '^pelmora:' "$work/refused.log")" -eq 1 ] && ! grep -q "$(printf '\033')" "$work/refused.log" ||
    fail "a name holding control characters made more than one line or reached the terminal (see $work/refused.log)"

# Polls for up to the patience until more than $1 toasts saying $2 have come up, with the
# editor window on screen.
toast_came_up() { eventually toast_is_up "$@"; }
toast_is_up() { [ "$(toasts_shown "$2")" -gt "$1" ] && grep -q '^window .* QWidget#editorWindow|' "$work/seen.txt"; }
# Whether the application has put up a question (a message box) in the last few seconds.
asked_anything() {
    i=0
    while [ "$i" -lt 12 ]; do
        grep -q '^window .*QMessageBox' "$work/report.txt" 2>/dev/null && return 0
        sleep 0.25
        i=$((i + 1))
    done
    return 1
}

# A first launch with a damaged PNG says why and starts, showing the editor with the toast.
"$pelmora" "$work/damaged.png" >"$work/pelmora.log" 2>&1 &
pid=$!
toast_came_up 0 "Could not read that image" ||
    fail "a first launch with a damaged PNG did not show the editor with the failure toast (see $work/seen.txt)"
grep -qF "$damaged_reason" "$work/pelmora.log" || fail "a first launch with a damaged PNG did not say why"
asked_anything && fail "a first launch with a damaged PNG asked a question"
kill -0 "$pid" 2>/dev/null || fail "a first launch with a damaged PNG ended"

# With nothing on the stage, the shot forwarded now opens without a question.
succeeds "a forwarded open of the shot" "$work/shot.png"
eventually find_editor || fail "the editor never showed the shot"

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

# The damaged PNG forwarded over the unsaved work: the editor shows the failure toast and asks
# nothing, the stage keeps the shot, and the launch fails naming the file. The toast is looked
# for while the launch is still ending.
earlier=$(toasts_shown "Could not read that image")
timeout "$patience" "$pelmora" "$work/damaged.png" >"$work/forwarded.log" 2>&1 &
launch=$!
toast_came_up "$earlier" "Could not read that image" ||
    fail "a forwarded damaged PNG did not show the editor with the failure toast (see $work/seen.txt)"
wait "$launch"
status=$?
[ "$status" -eq 124 ] && fail "a forwarded open of a damaged PNG did not end within $patience seconds"
[ "$status" -ge 1 ] && [ "$status" -lt 124 ] ||
    fail "a forwarded open of a damaged PNG gave status $status (see $work/forwarded.log)"
grep -qF "$damaged_reason" "$work/forwarded.log" ||
    fail "a forwarded open of a damaged PNG did not name the file and why (see $work/forwarded.log)"
asked_anything && fail "a forwarded damaged PNG asked a question over the unsaved work"
[ "$(windows)" -eq "$before" ] || fail "a forwarded damaged PNG put up $(($(windows) - before)) windows"
"$probe" grab "$editor" "$work/window.png" && "$probe" shows-shot "$work/window.png" ||
    fail "a forwarded damaged PNG took the shot off the stage (see $work/window.png)"

# An image forwarded over the unsaved work asks; Ctrl+Q pressed three times over that
# question asks nothing more.
succeeds "a forwarded open of another image" "$work/other.png"
asked() { [ "$(windows)" -gt "$before" ]; }
eventually asked || fail "no question came up over the unsaved work"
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
eventually answered || fail "$(($(windows) - before)) windows still up after the question was answered"
terminate
echo "end-to-end questions: no display said in one line, a damaged PNG shown in a toast first and forwarded without a question, one question under Ctrl+Q"
