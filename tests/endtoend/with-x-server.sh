#!/bin/sh
# Runs a command on a virtual X server of its own and ends the server after it:
#   with-x-server.sh WIDTHxHEIGHTxDEPTH COMMAND [ARGUMENT…]
# The server picks a free display number itself and names it once it listens (-displayfd).
# xvfb-run -a picks the number from the lock files in /tmp before the server starts, so tests
# started side by side can pick the same one; after ten such clashes it runs the command on a
# display that is someone else's, or no one's.
# A display named is handed on only once a client of this script, with the command's display
# and authority, has been answered there: a server can name a display and then refuse its
# clients, or end. Such a server is left running until the end, so that the next one started
# names another display; after three, the script gives up.
# The command's exit status is this script's; 1 when no server took a client. The log of each
# server that refused and, when the command fails, of the one it ran on is printed.
set -u
screen=$1
shift

folder=$(mktemp -d "${TMPDIR:-/tmp}/pelmora-x.XXXXXX") || exit 1
servers=""
finish() {
    for server in $servers; do
        kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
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

# Starts a server; sets $server, its log $log and $number, the display it names. Fails, with
# the log printed, when it names none within the patience.
started=0
start_server() {
    started=$((started + 1))
    log="$folder/server-$started.log"
    rm -f "$folder/display"
    mkfifo "$folder/display" || exit 1
    # The audit trail names each client the server refuses, with its process.
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -auth "$XAUTHORITY" -audit 2 \
        3>"$folder/display" >"$log" 2>&1 &
    server=$!
    servers="$servers $server"
    # Written once the server listens; the end of the pipe without a number when it failed.
    number=$(timeout "$patience" head -n 1 <"$folder/display")
    case $number in
        '' | *[!0-9]*)
            echo "with-x-server: Xvfb named no display:" >&2
            server_log "$log" >&2
            return 1
            ;;
    esac
}

# Whether a client of ours, on the command's display and with its authority, is answered by
# the server. A refusal comes at once and says why; it is tried again twice a second, ten
# times at most, while the server runs. Each try waits up to the patience for an answer.
takes_a_client() {
    refusals=0
    until DISPLAY=":$number" timeout "$patience" xdpyinfo >/dev/null 2>"$folder/client.log"; do
        refusals=$((refusals + 1))
        if ! process_runs "$server"; then
            echo "with-x-server: Xvfb ended after naming display :$number:" >&2
            return 1
        fi
        if [ "$refusals" -ge 10 ]; then
            echo "with-x-server: display :$number, named by Xvfb, refused a client of ours $refusals times:" >&2
            return 1
        fi
        sleep 0.5
    done
}

# A server that takes a client, or why the one started did not.
serving_server() {
    start_server || return 1
    takes_a_client && return 0
    { sed 's/^/  /' "$folder/client.log"; server_log "$log"; } >&2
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
    said=$(server_log "$log")
    echo "with-x-server: the command failed with status $status; the log of the X server on display :$number:" >&2
    echo "${said:-  (empty)}" >&2
fi
exit "$status"
