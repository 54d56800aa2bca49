#!/bin/sh
# Runs a command on a virtual X server of its own and ends the server after it:
#   with-x-server.sh WIDTHxHEIGHTxDEPTH COMMAND [ARGUMENT…]
# The server picks a free display number itself and names it once it takes connections
# (-displayfd). xvfb-run -a picks the number from the lock files in /tmp before the server
# starts, so tests started side by side can pick the same one; after ten such clashes it
# runs the command on a display that is someone else's, or no one's.
# The command's exit status is this script's; 1 when the server did not start.
set -u
screen=$1
shift

folder=$(mktemp -d "${TMPDIR:-/tmp}/pelmora-x.XXXXXX") || exit 1
server=""
finish() {
    [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
    rm -rf "$folder"
}
trap finish EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# Only clients that know this cookie may connect. The server takes every cookie of its
# authority file, whatever display an entry names; clients look for their display's entry,
# added once the number is known.
export XAUTHORITY="$folder/Xauthority"
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
xauth -q add :0 . "$cookie" 2>/dev/null || { echo "with-x-server: xauth failed" >&2; exit 1; }

mkfifo "$folder/display"
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -auth "$XAUTHORITY" \
    3>"$folder/display" >"$folder/server.log" 2>&1 &
server=$!
# Written once the server listens; the end of the pipe without a number when it failed.
number=""
read -r number <"$folder/display"
case $number in
    '' | *[!0-9]*)
        echo "with-x-server: Xvfb did not start:" >&2
        cat "$folder/server.log" >&2
        exit 1
        ;;
esac
xauth -q add ":$number" . "$cookie" || { echo "with-x-server: xauth failed" >&2; exit 1; }

DISPLAY=":$number" "$@"
