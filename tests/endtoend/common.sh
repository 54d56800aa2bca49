# What the end-to-end scripts share; sourced with $work set to the run's work folder.

# How many seconds any one wait lasts before it counts as a fault: for a window, a picture, a
# launch's or the application's end. A sanitized application on a loaded machine takes many
# times what it takes on a quiet one, and a wait that is answered ends at once, so only a fault
# waits it out. PELMORA_E2E_PATIENCE sets it (300 unless set).
patience=${PELMORA_E2E_PATIENCE:-300}
case $patience in
    '' | *[!0-9]* | 0*)
        echo "end-to-end: PELMORA_E2E_PATIENCE is \"$patience\", not a number of seconds" >&2
        exit 2
        ;;
esac

fail() {
    echo "end-to-end: $*" >&2
    # Once only: a wait in a command substitution that failed has shown it already.
    if [ -f "$work/pelmora.log" ] && [ ! -e "$work/log-shown" ]; then
        symbolized "$work/pelmora.log" >&2
        : >"$work/log-shown"
    fi
    [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null
    exit 1
}

# Prints the log $1 with the function and source line added to every frame of a sanitizer's
# report: the launches report frames as module and offset only (see prepare_run).
symbolized() {
    sed -n 's/.*(\(\/[^()+ ]*\)+\(0x[0-9a-f]*\)).*/\1 \2/p' "$1" | sort -u >"$work/frames.txt"
    for module in $(cut -d ' ' -f 1 "$work/frames.txt" | uniq); do
        awk -v module="$module" '$1 == module { print $2 }' "$work/frames.txt" >"$work/offsets.txt"
        # Two lines an address: the function, then the file and line.
        xargs addr2line -f -C -e "$module" <"$work/offsets.txt" 2>/dev/null | paste - - |
            paste "$work/offsets.txt" - | sed "s|^|$module+|"
    done >"$work/names.txt"
    awk -F '\t' 'names { name[$1] = $2 " " $3; next }
        match($0, /\(\/[^()+ ]+\+0x[0-9a-f]+\)/) {
            frame = substr($0, RSTART + 1, RLENGTH - 2)
            if (frame in name) $0 = $0 " " name[frame]
        }
        { print }' names=1 "$work/names.txt" names=0 "$1"
}

# Runs a launch of $pelmora that must fail and say why on stderr: $1 names it in the failure,
# $2 is what it must say. It is allowed the patience: a loaded machine slows both it and a
# running application it hands over to.
refused() {
    what=$1
    why=$2
    shift 2
    timeout "$patience" "$pelmora" "$@" >"$work/refused.log" 2>&1
    status=$?
    [ "$status" -eq 124 ] && fail "$what did not end within $patience seconds"
    [ "$status" -eq 0 ] && fail "$what reported success"
    [ "$status" -ge 128 ] && fail "$what died of signal $((status - 128))"
    grep -qF -- "$why" "$work/refused.log" || fail "$what did not say \"$why\" (see $work/refused.log)"
}

# Runs a launch of $pelmora that must succeed, allowing it the patience as refused does; $1
# names it in the failure.
succeeds() {
    what=$1
    shift
    timeout "$patience" "$pelmora" "$@" >"$work/launch.log" 2>&1
    status=$?
    [ "$status" -eq 124 ] && fail "$what did not end within $patience seconds"
    [ "$status" -eq 0 ] || fail "$what failed with status $status: $(symbolized "$work/launch.log")"
}

# Runs a command twice a second until it succeeds, for up to the patience in wall time however
# long the command itself takes. Once the application ($pid, when set) has ended, the command
# has one more go: what it waits for can come no later, so when that fails too the test fails
# at once, saying how the application ended, with its log.
eventually() {
    # Its own deadline: the command may wait too.
    local deadline
    deadline=$(($(date +%s) + patience))
    until "$@"; do
        if [ -n "${pid:-}" ] && application_ended; then
            "$@" && return 0
            how_application_ended
            fail "the application has ended${ended_how:+ $ended_how} while the test waited for: $*"
        fi
        [ "$(date +%s)" -ge "$deadline" ] && return 1
        sleep 0.5
    done
}

# Forms of eventually for callers that name a number of seconds ($1): what a quiet machine
# needs at most. A loaded one needs more, so these wait the patience all the same.
within() {
    shift
    eventually "$@"
}
within_seconds() {
    shift
    eventually "$@"
}

# A fresh work folder that holds the run's preferences, saved looks and runtime folder (its
# own, so a run never hands over to another run's instance); the application on X.
prepare_run() {
    rm -rf "$work"
    mkdir -p "$work/config" "$work/data" "$work/home/Desktop"
    mkdir -m 700 "$work/runtime"
    export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime"
    export QT_QPA_PLATFORM=xcb
    # Under the address sanitizer, the leak check at exit leaves out the system libraries' own,
    # matched by module name. Frames stay module and offset: naming them would read the
    # application's debug information at every exit, for a leak that is suppressed anyway;
    # fail names them when it shows a report.
    export LSAN_OPTIONS="suppressions=$tools/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
    export ASAN_OPTIONS="symbolize=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
}

# A fresh copy in $work/seen.txt of the report of windows and controls that the application
# writes four times a second to $PELMORA_WIDGET_REPORT (here $work/report.txt).
fresh_report() {
    rm -f "$work/report.txt"
    eventually test -s "$work/report.txt" || fail "the application wrote no widget report"
    cp "$work/report.txt" "$work/seen.txt"
}

# The report as it stands now, copied to $work/seen.txt; fails while there is none yet.
report_seen() { cp "$work/report.txt" "$work/seen.txt" 2>/dev/null; }

# How many toasts whose text holds $1 have come up by now ("" counts every toast): the report
# lists every one since the start, so none is missed however briefly it stayed.
toasts_shown() {
    report_seen || { echo 0; return; }
    awk -v text="pelmora::ToastView|$1" '$1 == "shown" && index($0, text)' "$work/seen.txt" | wc -l
}
# Whether more than $1 toasts whose text holds $2 have come up.
more_toasts_than() { [ "$(toasts_shown "$2")" -gt "$1" ]; }

# Every line of $work/seen.txt of kind $1 (and with a class starting with $2, if given, as
# count takes it) lies inside the rectangle X Y W H ($3..$6) and answers clicks; prints the
# lines that do not.
outside() {
    awk -v kind="$1" -v cls="$2" -v X="$3" -v Y="$4" -v W="$5" -v H="$6" '
        $1 == kind {
            if (cls != "" && index($7, cls) != 1) next
            # A toast without an action lets clicks through to what lies under it, and the
            # report cannot tell it from one with an action: a toast keeps to the bounds only.
            clickable = index($7, "pelmora::ToastView|") != 1
            if ($2 < X || $3 < Y || $2 + $4 > X + W || $3 + $5 > Y + H || (clickable && $6 != 1)) print
        }' "$work/seen.txt"
}
# How many lines of $work/seen.txt are of kind $1 with a class starting with $2.
count() { awk -v kind="$1" -v cls="$2" '$1 == kind && index($7, cls) == 1' "$work/seen.txt" | wc -l; }

# A plain window manager, as most X desktops have: it frames, places and focuses windows.
# Returns once it manages the screen, so no window of the test is mapped before it.
start_window_manager() {
    command -v openbox >/dev/null || fail "openbox is not installed (tools/install-deps installs it)"
    command -v xprop >/dev/null || fail "xprop is not installed (tools/install-deps installs it)"
    openbox >/dev/null 2>&1 &
    wm=$!
    trap 'kill "$wm" 2>/dev/null' EXIT
    eventually window_manager_runs || fail "the window manager did not start"
}
# Whether a window manager runs, as it announces itself: the root window names a check window
# that names itself. Fails the test when openbox has ended.
window_manager_runs() {
    kill -0 "$wm" 2>/dev/null || fail "openbox ended as it started"
    check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.* # \(0x[0-9a-f]*\)$/\1/p')
    [ -n "$check" ] && xprop -id "$check" _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q " # $check\$"
}

# Prints the first visible window of the application ($pid) once it has one, for up to the
# patience; fails early when the application ends, and when the window has gone again.
first_window() {
    eventually application_has_window || return 1
    shown=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)
    [ -n "$shown" ] && echo "$shown"
}
application_has_window() { [ -n "$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null)" ]; }

# Whether keys typed now go to a window of the application ($pid).
application_has_keyboard() { [ "$(xdotool getwindowfocus getwindowpid 2>/dev/null)" = "$pid" ]; }

# Finds the window of the application ($pid) that shows the test shot and sets $editor to it.
editor=""
find_editor() {
    for wid in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
        if "$probe" grab "$wid" "$work/window.png" && "$probe" shows-shot "$work/window.png"; then
            editor=$wid
            return 0
        fi
    done
    return 1
}

# Whether the process $1 runs. One that has ended but is not yet collected by its parent
# counts as ended: a command substitution's shell cannot collect the application its parent
# started, so kill -0 would find it for as long as the substitution waits.
process_runs() {
    state=$(sed -n 's/.*) \(.\).*/\1/p' "/proc/$1/stat" 2>/dev/null)
    [ -n "$state" ] && [ "$state" != Z ] && [ "$state" != X ]
}

# Whether the application ($pid) has ended.
application_ended() { ! process_runs "$pid"; }

# Sets $ended_how to how the application ($pid), which has ended, ended ("with exit status N",
# "on signal N"), or to nothing when this shell cannot tell: a command substitution cannot
# collect a status its parent shell has collected. A variable, not output, for the same reason.
how_application_ended() {
    ended_how=""
    if [ -r "/proc/$pid/stat" ]; then
        # Not yet collected: the kernel keeps the status as wait reports it (the 52nd field).
        ended=$(sed 's/.*) //' "/proc/$pid/stat" | cut -d ' ' -f 50)
        case $ended in '' | *[!0-9]*) return ;; esac
        if [ $((ended & 127)) -eq 0 ]; then
            ended_how="with exit status $((ended >> 8))"
        else
            ended_how="on signal $((ended & 127))"
        fi
        return
    fi
    wait "$pid"
    ended=$?
    if [ "$ended" -gt 128 ]; then
        ended_how="on signal $((ended - 128))"
    elif [ "$ended" -ne 127 ]; then
        ended_how="with exit status $ended"
    fi
}

# Presses Ctrl+Q and expects the application ($pid) to end with status 0: a report of the
# sanitizers at exit, a leak too, fails the test.
quit_cleanly() {
    xdotool key --clearmodifiers ctrl+q
    eventually application_ended || fail "Ctrl+Q did not quit within $patience seconds"
    wait "$pid"
    status=$?
    [ "$status" -eq 0 ] || fail "exit status $status"
}

# Sends SIGTERM and expects the application ($pid) to end with status 0, as quit_cleanly does.
terminate() {
    kill -TERM "$pid"
    eventually application_ended || fail "the application did not end within $patience seconds of SIGTERM"
    wait "$pid"
    status=$?
    [ "$status" -eq 0 ] || fail "the application ended with status $status after SIGTERM"
}

# Whether the shot on the stage of the window $1 lies where it lay in a picture, kept as $2,
# taken two seconds before. The stage draws a change quickly first and sharper once it has
# settled, which a loaded machine may take long over: where the shot lies is compared, not
# every pixel.
shot_at_rest() {
    "$probe" grab "$1" "$2" || return 1
    sleep 2
    "$probe" grab "$1" "$work/still.png" || return 1
    same_shot_place "$2" "$work/still.png"
}
# Whether the shot's red band lies in the same place in the pictures $1 and $2; a picture
# without the shot has it nowhere.
same_shot_place() {
    "$probe" shot-moved "$1" "$2" 2>/dev/null
    [ $? -eq 1 ]
}

# Unsaved work on the editor ($editor): Space chooses the next look. The stage at rest before
# is kept in $work/opened.png and after in $work/edited.png.
edit_with_next_look() {
    timeout "$patience" xdotool windowactivate --sync "$editor" 2>/dev/null
    eventually shot_at_rest "$editor" "$work/opened.png" || fail "the stage never came to rest (see $work/opened.png)"
    earlier=$(toasts_shown "")
    xdotool key --clearmodifiers space
    eventually more_toasts_than "$earlier" "" || fail "Space did not choose the next look (see $work/seen.txt)"
    eventually next_look_at_rest || fail "the next look never showed on the stage (see $work/edited.png)"
}
next_look_at_rest() {
    shot_at_rest "$editor" "$work/edited.png" && "$probe" stage-differs "$work/opened.png" "$work/edited.png"
}

# A screenshot tool writes the picture $1 into the watched folder: the Desktop, since no
# pictures folder is set up in a run.
screenshot_taken() { cp "$1" "$work/home/Desktop/Screenshot from $(date '+%Y-%m-%d %H-%M-%S').png"; }
# Whether $1 landings wait for the stage now, as the report has it.
landings_wait() { report_seen && grep -qx "waiting $1" "$work/seen.txt"; }

# Whether the application ($pid) has an inotify watch on the folder $1 now: its watch lists
# the folder's inode (in hex) in /proc.
watching() {
    inode=$(stat -c %i "$1" 2>/dev/null) || return 1
    grep -qs "^inotify .* ino:$(printf '%x' "$inode") " /proc/"$pid"/fdinfo/*
}
