#!/bin/sh
# Runs with-x-server.sh with a stand-in for Xvfb first on the PATH that misbehaves on its first
# start, or on every start: it names a display whose server refuses clients (a cookie of its
# own), or a display it does not serve, and ends or stays, or names its display and stops
# answering. The runner must hand its command a display that answers it, or fail without
# running the command, saying why with the server's log, within about one patience a server;
# and print the server's log when the command fails.
#   refusing-x-server.sh WORK_FOLDER
set -u
work=$1

runner="$(dirname "$0")/with-x-server.sh"
. "$(dirname "$0")/common.sh"
rm -rf "$work"
mkdir -p "$work/bin"
REAL_XVFB=$(command -v Xvfb) || fail "Xvfb is not installed (tools/install-deps installs it)"
export REAL_XVFB

cat >"$work/bin/Xvfb" <<'EOF'
#!/bin/sh
# Misbehaves as $STAND_IN says on the first start, or on every one ("always ..."); runs the
# real server otherwise. Starts are counted in $STAND_IN_STATE.
starts=$(($(cat "$STAND_IN_STATE/starts" 2>/dev/null || echo 0) + 1))
echo "$starts" >"$STAND_IN_STATE/starts"
if [ "$starts" -eq 1 ] || [ "${STAND_IN%% *}" = always ]; then
    case $STAND_IN in
        refuses | "always refuses")
            # The real server with an authority of its own: it refuses a client with any other.
            other="$STAND_IN_STATE/other-authority-$starts"
            XAUTHORITY=$other xauth -q add :0 . 00112233445566778899aabbccddeeff 2>/dev/null
            previous=""
            for arg; do
                shift
                [ "$previous" = -auth ] && arg=$other
                set -- "$@" "$arg"
                previous=$arg
            done
            ;;
        "names a display it does not serve and ends")
            echo 65000 >&3
            exit 1
            ;;
        "names a display it does not serve and stays")
            echo 65000 >&3
            exec 3>&- sleep infinity
            ;;
        "always stops")
            # The real server, stopped once it listens and before its display is named: it
            # takes a client's connection and never answers. Noted for the cleanup.
            echo "$$" >>"$STAND_IN_STATE/stopped"
            named="$STAND_IN_STATE/named-$starts"
            mkfifo "$named"
            server=$$
            (read -r number <"$named" && kill -STOP "$server" && echo "$number" >&3) &
            echo "stand-in: this server stops once it listens" >&2
            exec "$REAL_XVFB" "$@" 3>"$named"
            ;;
    esac
fi
exec "$REAL_XVFB" "$@"
EOF
chmod +x "$work/bin/Xvfb"

# Servers the stand-in stopped, should the runner leave them: they end on a signal only once
# they run again.
cleanup() {
    for stopped in $(cat "$work"/*/stopped 2>/dev/null); do
        kill "$stopped" 2>/dev/null && kill -CONT "$stopped" 2>/dev/null
    done
}
trap cleanup EXIT

# Runs the runner with the stand-in behaving as $behaviour, in a folder of its own ($case),
# on the command given or else one that notes it ran and, when the display answers it, that
# it was answered, with a patience of $runner_patience (this test's unless set) and for up to
# $limit seconds when set. Sets $status; the runner's stderr goes to $case/said.txt.
run() {
    case=$work/$(echo "$behaviour" | tr ' ' '-')
    mkdir -p "$case"
    [ $# -gt 0 ] || set -- sh -c ': >"$0/ran" && xdpyinfo >/dev/null && : >"$0/answered"' "$case"
    PATH="$work/bin:$PATH" STAND_IN=$behaviour STAND_IN_STATE=$case PELMORA_E2E_PATIENCE=${runner_patience:-$patience} \
        timeout -k 10 "${limit:-0}" sh "$runner" 640x480x24 "$@" >/dev/null 2>"$case/said.txt"
    status=$?
}
# Fails, showing what the runner said, when the text $1 is not among it.
said() {
    grep -qF -- "$1" "$case/said.txt" ||
        fail "with a server that $behaviour, the runner did not say \"$1\":
$(cat "$case/said.txt")"
}

# A first server that misbehaves: the command runs on the next one, which answers it, and the
# runner says what the first did (after the colon).
while IFS=: read -r behaviour why; do
    run
    [ "$status" -eq 0 ] && [ -e "$case/answered" ] ||
        fail "with a first server that $behaviour, the command was not answered (status $status):
$(cat "$case/said.txt")"
    starts=$(cat "$case/starts" 2>/dev/null)
    [ "$starts" = 2 ] || fail "with a first server that $behaviour, ${starts:-no} servers were started, not 2"
    said "$why"
done <<'EOF'
refuses:refused a client of ours 10 times
names a display it does not serve and ends:Xvfb ended after naming display :65000
names a display it does not serve and stays:display :65000, named by Xvfb, refused a client of ours 10 times
EOF
# The refusing server's log names the client it refused.
behaviour=refuses
case=$work/refuses
said "rejected from local host"

# When every server refuses, the command does not run, and the runner says so with the logs.
behaviour="always refuses"
run
[ "$status" -eq 1 ] || fail "with servers that all refuse, the runner gave status $status"
[ -e "$case/ran" ] && fail "with servers that all refuse, the command ran"
said "none of 3 servers took a client; the command did not run"
said "rejected from local host"
# The later servers passed over the displays the earlier ones held, which their logs leave out.
grep -q "server already running" "$case/said.txt" &&
    fail "the runner printed the lines of the displays a server passed over:
$(cat "$case/said.txt")"

# When every server stops once it has named its display, each is given one patience, and the
# runner says so with its log: three servers take about three patiences, a few seconds each
# here; it is allowed a minute more for starting them on a loaded machine.
behaviour="always stops"
runner_patience=5
limit=$((3 * runner_patience + 60))
run
[ "$status" -eq 124 ] || [ "$status" -eq 137 ] &&
    fail "with servers that stop once they name their display, the runner did not give up within $limit seconds:
$(cat "$case/said.txt")"
runner_patience=""
limit=""
[ "$status" -eq 1 ] || fail "with servers that stop once they name their display, the runner gave status $status"
[ -e "$case/ran" ] && fail "with servers that stop once they name their display, the command ran"
said "did not answer a client of ours within 5 seconds"
said "none of 3 servers took a client; the command did not run"
said "stand-in: this server stops once it listens"
grep -q "refused" "$case/said.txt" &&
    fail "with servers that stop once they name their display, the runner told of a refusal:
$(cat "$case/said.txt")"

# The display keeps what a client set on it once its last client has gone: a server that
# reset then would drop a client connecting meanwhile, as the command's first one may be
# when the runner's own has just left.
behaviour=behaves
run sh -c 'xprop -root -f PELMORA_KEPT 8s -set PELMORA_KEPT kept && xprop -root PELMORA_KEPT | grep -q "\"kept\""'
[ "$status" -eq 0 ] || fail "the display forgot what its last client set once that client had gone (status $status):
$(cat "$case/said.txt")"

# A command that fails on a display that answered it: its status is the runner's, and the
# server's log is printed.
run sh -c 'exit 3'
[ "$status" -eq 3 ] || fail "a command that failed with status 3 gave the runner's status $status"
said "the command failed with status 3; the log of the X server on display :"
echo "end-to-end: the runner handed on only displays that answered it, and said why with the servers' logs"
