#!/bin/sh
# Runs the built application on an X display (started by with-x-server.sh around this script) with a
# window manager and checks that files handed to it bring a minimised editor forward: a
# damaged PNG maps the editor again, on top, with the failure toast in it (the report lists a
# toast only once its window is no longer minimised); an image over unsaved work maps it again
# with the unsaved-work question standing over it (transient for it) on top.
#   come-forward-under-x.sh PELMORA PROBE WORK_FOLDER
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

all_toasts_shown() { toasts_shown ""; }
reports() { report_seen && [ "$(count "$1" "$2")" -gt 0 ]; }

# The X window id $1 as the window manager's lists write it.
hex() { printf '0x%x' "$1"; }
# Whether the editor is minimised: unmapped and hidden, as the window manager marks it.
minimised() {
    xwininfo -id "$editor" | grep -q 'Map State: IsUnMapped' &&
        xprop -id "$editor" _NET_WM_STATE | grep -q _NET_WM_STATE_HIDDEN
}
# Whether the editor is on screen: mapped and no longer hidden.
restored() {
    xwininfo -id "$editor" | grep -q 'Map State: IsViewable' &&
        ! xprop -id "$editor" _NET_WM_STATE | grep -q _NET_WM_STATE_HIDDEN
}
# The managed windows from the top of the stack down, one a line.
stacking_from_top() {
    xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //' | tr ',' '\n' | tr -d ' ' | tac
}
on_top() { [ "$(stacking_from_top | head -n 1)" = "$(hex "$1")" ]; }
editor_forward() { restored && on_top "$editor"; }
# Sets $question to a mapped window of the application that stands over the editor.
question=""
find_question() {
    for wid in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
        [ "$wid" = "$editor" ] && continue
        if xprop -id "$wid" WM_TRANSIENT_FOR 2>/dev/null | grep -q "# $(hex "$editor")\$"; then
            question=$wid
            return 0
        fi
    done
    return 1
}
# The question on top and the editor, mapped, right under it.
question_over_editor() {
    find_question && restored || return 1
    [ "$(stacking_from_top | head -n 2 | tr '\n' ' ')" = "$(hex "$question") $(hex "$editor") " ]
}
# What the X server and the window manager say of the editor and the stack, for a failure.
record_state() {
    { xwininfo -id "$editor"; xprop -id "$editor"; xprop -root _NET_CLIENT_LIST_STACKING _NET_ACTIVE_WINDOW; } \
        >"$work/state.txt" 2>&1
}
minimise_editor() {
    xdotool windowminimize "$editor"
    eventually minimised || {
        record_state
        fail "the editor did not minimise (see $work/state.txt)"
    }
}

"$pelmora" "$work/shot.png" >"$work/pelmora.log" 2>&1 &
pid=$!
eventually find_editor || fail "the editor never showed the shot"

# Unsaved work: the looks chosen with 1, then Space for the next look.
timeout "$patience" xdotool windowactivate --sync "$editor" 2>/dev/null
xdotool key --clearmodifiers 1
eventually reports bar pelmora::ToolPanel || fail "1 did not open the looks (see $work/seen.txt)"
earlier=$(all_toasts_shown)
xdotool key --clearmodifiers space
eventually more_toasts_than "$earlier" "" || fail "Space did not choose the next look (see $work/seen.txt)"

# A damaged PNG handed over: the editor comes back from the taskbar, on top, with the toast.
minimise_editor
earlier=$(toasts_shown "Could not read that image")
refused "a forwarded damaged PNG" "not an image Pelmora can read" "$work/damaged.png"
eventually more_toasts_than "$earlier" "Could not read that image" ||
    fail "a forwarded damaged PNG showed no failure toast (see $work/seen.txt)"
eventually editor_forward || {
    record_state
    fail "a forwarded damaged PNG left the editor minimised or under another window (see $work/state.txt)"
}
# The screen as it stands, to look at after a run.
"$probe" grab-screen 0 0 1600 1000 "$work/toast-screen.png"

# An image handed over the unsaved work: the editor comes back and the question stands over it.
minimise_editor
succeeds "a forwarded open of another image" "$work/other.png"
eventually question_over_editor || {
    record_state
    fail "the question over the unsaved work did not stand over the restored editor (see $work/state.txt)"
}
"$probe" grab-screen 0 0 1600 1000 "$work/question-screen.png"

# Cancel closes the question and leaves the editor in front.
timeout "$patience" xdotool windowactivate --sync "$question" 2>/dev/null
xdotool key --clearmodifiers Escape
question_gone() { ! xwininfo -id "$question" 2>/dev/null | grep -q 'Map State: IsViewable'; }
eventually question_gone || fail "the question stayed after Escape"
eventually editor_forward || fail "the editor was not in front once the question was answered"
terminate
echo "end-to-end come forward: a minimised editor came back on top for a damaged PNG's toast and under the unsaved-work question"
