# What the end-to-end scripts share; sourced with $work set to the run's work folder.

fail() {
    echo "end-to-end: $*" >&2
    [ -f "$work/pelmora.log" ] && cat "$work/pelmora.log" >&2
    [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null
    exit 1
}

# Runs a launch of $pelmora that must fail and say why on stderr: $1 names it in the failure,
# $2 is what it must say. It is allowed a minute: a loaded machine slows both it and a running
# application it hands over to.
refused() {
    what=$1
    why=$2
    shift 2
    timeout 60 "$pelmora" "$@" >"$work/refused.log" 2>&1
    status=$?
    [ "$status" -eq 124 ] && fail "$what did not end within a minute"
    [ "$status" -eq 0 ] && fail "$what reported success"
    [ "$status" -ge 128 ] && fail "$what died of signal $((status - 128))"
    grep -qF -- "$why" "$work/refused.log" || fail "$what did not say \"$why\" (see $work/refused.log)"
}

# Runs a launch of $pelmora that must succeed, allowing it a minute as refused does; $1 names
# it in the failure.
succeeds() {
    what=$1
    shift
    timeout 60 "$pelmora" "$@" >"$work/launch.log" 2>&1
    status=$?
    [ "$status" -eq 124 ] && fail "$what did not end within a minute"
    [ "$status" -eq 0 ] || fail "$what failed with status $status: $(cat "$work/launch.log")"
}

# Polls a command twice a second for up to $1 seconds.
within() {
    limit=$(($1 * 2))
    shift
    i=0
    until "$@"; do
        i=$((i + 1))
        [ "$i" -ge "$limit" ] && return 1
        sleep 0.5
    done
}

# A fresh work folder that holds the run's preferences, saved looks and runtime folder (its
# own, so a run never hands over to another run's instance); the application on X.
prepare_run() {
    rm -rf "$work"
    mkdir -p "$work/config" "$work/data" "$work/home/Desktop"
    mkdir -m 700 "$work/runtime"
    export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime"
    export QT_QPA_PLATFORM=xcb
    # Under the address sanitizer, the leak check at exit leaves out the system libraries' own.
    export LSAN_OPTIONS="suppressions=$tools/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
}

# Runs a command twice a second until it succeeds, for up to $1 seconds of wall time, however
# long the command itself takes.
within_seconds() {
    # Its own deadline: the command may call within_seconds too.
    local deadline
    deadline=$(($(date +%s) + $1))
    shift
    until "$@"; do
        [ "$(date +%s)" -ge "$deadline" ] && return 1
        sleep 0.5
    done
}

# A fresh copy in $work/seen.txt of the report of windows and controls that the application
# writes four times a second to $PELMORA_WIDGET_REPORT (here $work/report.txt).
fresh_report() {
    rm -f "$work/report.txt"
    within_seconds 60 test -s "$work/report.txt" || fail "the application wrote no widget report"
    cp "$work/report.txt" "$work/seen.txt"
}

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
start_window_manager() {
    command -v openbox >/dev/null || fail "openbox is not installed (tools/install-deps installs it)"
    openbox >/dev/null 2>&1 &
    wm=$!
    trap 'kill "$wm" 2>/dev/null' EXIT
    sleep 1
}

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

# Presses Ctrl+Q and expects the application ($pid) to end with status 0.
quit_cleanly() {
    xdotool key --clearmodifiers ctrl+q
    i=0
    while kill -0 "$pid" 2>/dev/null; do
        i=$((i + 1))
        [ "$i" -ge 120 ] && fail "Ctrl+Q did not quit"
        sleep 0.5
    done
    wait "$pid"
    status=$?
    [ "$status" -eq 0 ] || fail "exit status $status"
}

# Sends SIGTERM and expects the application ($pid) to end within a minute.
terminate() {
    kill -TERM "$pid"
    i=0
    while kill -0 "$pid" 2>/dev/null; do
        i=$((i + 1))
        [ "$i" -ge 120 ] && fail "the application did not end within a minute of SIGTERM"
        sleep 0.5
    done
}

# Whether the application ($pid) has an inotify watch on the folder $1 now: its watch lists
# the folder's inode (in hex) in /proc.
watching() {
    inode=$(stat -c %i "$1" 2>/dev/null) || return 1
    grep -qs "^inotify .* ino:$(printf '%x' "$inode") " /proc/"$pid"/fdinfo/*
}
