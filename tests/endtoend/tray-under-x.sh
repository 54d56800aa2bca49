#!/bin/sh
# Runs the built application with its icon in a stand-in XEmbed tray on an X display (started
# by with-x-server.sh around this script, on a session bus of its own): the icon is drawn in the
# tray's foreground, and in a restarted tray's, first as it comes and then as it changes.
#   tray-under-x.sh PELMORA PROBE WORK_FOLDER
set -u
pelmora=$1
probe=$2
work=$3

tools=$(cd "$(dirname "$0")/../../tools" && pwd)
. "$(dirname "$0")/common.sh"

prepare_run
"$probe" icon "$pelmora" >"$work/pelmora.log" 2>&1 || fail "the tray icon did not follow the tray's colours"
echo "end-to-end: the tray icon followed the tray's colours, and a restarted tray's"
