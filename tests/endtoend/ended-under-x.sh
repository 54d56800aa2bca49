#!/bin/sh
# Checks, on an X display (started by with-x-server.sh around this script), that each form of
# wait on the application ends once the application has ended, saying how it ended with its
# log, rather than after the patience. The application is started without the display's
# authority, so the display refuses it at once, as a server that refuses its first client
# does. Each wait runs in a shell of its own, started the application itself as a test
# does, with a patience no test waits out; it must end within this test's own.
#   ended-under-x.sh PELMORA WORK_FOLDER
set -u
pelmora=$1
work=$2

tools=$(cd "$(dirname "$0")/../../tools" && pwd)
. "$(dirname "$0")/common.sh"
prepare_run

# Runs the wait $1 (shell text) in a shell of its own ($waiter) on an application the display
# refused; what that shell said goes to $work/wait.log, and it ends as the wait does.
wait_on_refused_application() {
    rm -f "$work/log-shown"
    (
        patience=100000000
        XAUTHORITY="$work/no-authority" "$pelmora" >"$work/pelmora.log" 2>&1 &
        pid=$!
        eval "$1"
    ) >"$work/wait.log" 2>&1 &
    waiter=$!
}
waiter_ended() { ! process_runs "$waiter"; }

# Each wait, as the tests write it.
while read -r form; do
    wait_on_refused_application "$form"
    eventually waiter_ended || {
        kill "$waiter"
        fail "$form went on for $patience seconds after the application had ended"
    }
    wait "$waiter" && fail "$form succeeded on an application that had ended"
    grep -q "^end-to-end: the application has ended with exit status 1 while the test waited for: " "$work/wait.log" &&
        grep -q "^pelmora: no display could be opened: " "$work/wait.log" ||
        fail "$form did not say how the application ended, with its log:
$(cat "$work/wait.log")"
done <<'EOF'
wid=$(first_window) || fail "no window appeared"
first_window >/dev/null || fail "no window appeared"
eventually application_has_window || fail "the application showed no window"
within 10 application_has_window || fail "the application showed no window"
within_seconds 10 application_has_window || fail "the application showed no window"
fresh_report
EOF
echo "end-to-end: every wait on an application the display refused ended, saying so with its log"
