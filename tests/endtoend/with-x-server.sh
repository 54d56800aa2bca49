#!/bin/sh
# Runs a command on a virtual X server of its own and ends the server after it:
#   with-x-server.sh WIDTHxHEIGHTxDEPTH COMMAND [ARGUMENT…]
# The server picks a free display number itself and names it once it listens (-displayfd).
# xvfb-run -a picks the number from the lock files in /tmp before the server starts, so tests
# started side by side can pick the same one; after ten such clashes it runs the command on a
# display that is someone else's, or no one's.
# A display named is handed on only once a client of this script, with the command's display
# and authority, has been answered there: a server can name a display and then refuse its
# clients, stop answering or end. Each server is given one patience from its start for all
# of that. Such a server is left running until the end, so that the next one started names
# another display; after three, the script gives up.
# The command's exit status is this script's; 1 when no server took a client. The log of each
# server that took none and, when the command fails, of the one it ran on is printed.
set -u
screen=$1
shift

folder=$(mktemp -d "${TMPDIR:-/tmp}/pelmora-x.XXXXXX") || exit 1
servers=""
finish() {
    for server in $servers; do
        # A stopped server ends on the signal only once it runs again.
        kill "$server" 2>/dev/null && kill -CONT "$server" 2>/dev/null
        wait "$server" 2>/dev/null
    done
    rm -rf "$folder"
}
trap finish EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# The patience of every wait; no application runs here, so no wait stops for one.
work=$folder
. "$(dirname "$0")/common.sh"

# Only clients that know this cookie may connect. The server takes every cookie of its
# authority file. The one entry is for any display of any host (family "wild", no number):
# written once, before any server reads it, it holds for whatever display a server names, and
# a client finds it whatever the host is called by then. An entry for the host by name
# (xauth add :N) stops matching when the host is renamed, and the server then answers every
# client "Authorization required".
export XAUTHORITY="$folder/Xauthority"
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
protocol=$(printf MIT-MAGIC-COOKIE-1 | od -An -tx1 | tr -d ' \n')
: >"$XAUTHORITY"
echo "ffff 0000  0000  0012 $protocol 0010 $cookie" | xauth -q nmerge - ||
    { echo "with-x-server: xauth failed" >&2; exit 1; }

# The server's log $1 without the audit trail of the clients it let in, nor the lines of the
# display numbers it passed over as taken (it tries them in turn, and each taken one leaves a
# failed listener and "server already running"): its own words and the clients it refused,
# each with why.
server_log() {
    awk '/^AUDIT: .* client [0-9]+ (connected from|disconnected)/ { skip = 1; next }
        skip && /^ / { next }
        { skip = 0 }
        /^_XSERVTransMakeAllCOTSServerListeners: server already running$/ { held = ""; next }
        /^_XSERVTrans[A-Za-z]*CreateListener: / { held = held $0 "\n"; next }
        { printf "%s", held; held = ""; print }
        END { printf "%s", held }' "$1"
}
# The server's log $1 as server_log gives it, or that it is empty.
show_server_log() {
    said=$(server_log "$1")
    echo "${said:-  (empty)}"
}

# Starts a server; sets $server, its log $log, $number, the display it names, and $deadline,
# one patience after its start. Fails, with the log printed, when it names none by then.
started=0
start_server() {
    started=$((started + 1))
    log="$folder/server-$started.log"
    rm -f "$folder/display"
    mkfifo "$folder/display" || exit 1
    deadline=$(($(date +%s) + patience))
    # The audit trail names each client the server refuses, with its process. A server that
    # resets once its last client has gone drops a client that connected meanwhile, as the
    # command's first one may when ours has just left: this one never resets.
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -auth "$XAUTHORITY" -audit 2 -noreset \
        3>"$folder/display" >"$log" 2>&1 &
    server=$!
    servers="$servers $server"
    # Written once the server listens; the end of the pipe without a number when it failed.
    number=$(timeout "$patience" head -n 1 <"$folder/display")
    case $number in
        '' | *[!0-9]*)
            if process_runs "$server"; then
                echo "with-x-server: Xvfb named no display within $patience seconds; its log:" >&2
            else
                echo "with-x-server: Xvfb ended without naming a display; its log:" >&2
            fi
            show_server_log "$log" >&2
            return 1
            ;;
    esac
}

# Whether a client of ours, on the command's display and with its authority, is answered by
# the server before its deadline; says why not when it is not. A refusal comes at once and
# says why; it is tried again twice a second, ten times at most, while the server runs. A
# server that has stopped takes the connection and never answers: a try waits for what is
# left of the patience, no more.
takes_a_client() {
    refusals=0
    while :; do
        left=$((deadline - $(date +%s)))
        if [ "$left" -le 0 ]; then
            if [ "$refusals" -eq 0 ]; then
                echo "with-x-server: display :$number, named by Xvfb, did not answer a client of ours within $patience seconds" >&2
            else
                echo "with-x-server: display :$number, named by Xvfb, refused a client of ours $refusals times within $patience seconds:" >&2
            fi
            return 1
        fi
        DISPLAY=":$number" timeout "$left" xdpyinfo >/dev/null 2>"$folder/client.log" && return 0
        answer=$?
        if ! process_runs "$server"; then
            echo "with-x-server: Xvfb ended after naming display :$number" >&2
            return 1
        fi
        if [ "$answer" -eq 124 ]; then
            echo "with-x-server: display :$number, named by Xvfb, did not answer a client of ours within $patience seconds" >&2
            return 1
        fi
        refusals=$((refusals + 1))
        if [ "$refusals" -ge 10 ]; then
            echo "with-x-server: display :$number, named by Xvfb, refused a client of ours $refusals times:" >&2
            return 1
        fi
        sleep 0.5
    done
}

# A server that takes a client, or why the one started did not: what our client was told,
# and the server's log.
serving_server() {
    start_server || return 1
    takes_a_client && return 0
    sed 's/^/  /' "$folder/client.log" >&2
    echo "with-x-server: the log of the X server on display :$number:" >&2
    show_server_log "$log" >&2
    return 1
}

until serving_server; do
    if [ "$started" -ge 3 ]; then
        echo "with-x-server: none of $started servers took a client; the command did not run" >&2
        exit 1
    fi
done

DISPLAY=":$number" "$@"
status=$?
if [ "$status" -ne 0 ]; then
    echo "with-x-server: the command failed with status $status; the log of the X server on display :$number:" >&2
    show_server_log "$log" >&2
fi
exit "$status"
