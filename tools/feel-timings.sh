#!/bin/sh
# Times, end to end, what a user of the built application feels, by reading its windows'
# pixels on an X display:
#   arrival by launch   `pelmora FILE` handed to the running editor -> the stage changed
#   arrival by folder   a new screenshot written into the watched folder -> the stage changed
#   sheet               Ctrl+E -> the export sheet shows ("opened"), then how long after that
#                       its size line changed as the file size arrived ("drawn"): first at
#                       1x; then a click on 2x -> the line for 2x fully shown (its numbers'
#                       roll included); then opened again, at 2x
#   tilt                a drag by hand of many pointer moves: each move -> the stage changed,
#                       the next move once the stage is still again; median and worst
# The shot is stretched to 2880 x 1800 (a 2x capture of a 1440 x 900 screen); a second shot,
# its colours inverted, is the one handed over. The editor window is 1600 x 1000 on a
# 1920 x 1200 screen, which is started when no display is set. All figures are milliseconds
# on a steady clock, printed with the processor count and the load, which they depend on.
#
#   tools/feel-timings.sh [-c CPUS] [-m MOVES] PELMORA PROBE SHOT WORK_FOLDER
#     PELMORA  the built application (a release build: build/pelmora)
#     PROBE    the window probe built beside it (build/pelmora_window_probe)
#     SHOT     any screenshot, e.g. a web page captured at scale 2
#     -c CPUS  runs the application on those processors only (taskset -c CPUS, e.g. 0,1);
#              the probe and the X server stay unpinned
#     -m MOVES pointer moves of the drag (default 60)
# Needs xvfb-run and xdotool (tools/install-deps installs them) and taskset.
set -u

cpus=""
moves=60
while getopts c:m: option; do
    case $option in
    c) cpus=$OPTARG ;;
    m) moves=$OPTARG ;;
    *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
[ $# -eq 4 ] || { sed -n 's/^#   tools/usage: tools/p' "$0" >&2; exit 2; }

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1920x1200x24" sh "$0" ${cpus:+-c "$cpus"} -m "$moves" "$@"
fi

pelmora=$(realpath "$1")
probe=$(realpath "$2")
source_shot=$(realpath "$3")
work=$4
tools=$(cd "$(dirname "$0")" && pwd)
. "$tools/../tests/endtoend/common.sh"
prepare_run
pin=""
[ -n "$cpus" ] && pin="taskset -c $cpus"

"$probe" shot "$source_shot" "$work/shot.png" 2880 1800 || fail "could not write the shot"
"$probe" shot "$source_shot" "$work/other.png" 2880 1800 inverted || fail "could not write the second shot"
export PELMORA_WIDGET_REPORT="$work/report.txt"

echo "feel: nproc $(nproc), application on ${cpus:-every processor} ($($pin nproc) usable), load$(uptime | sed 's/.*load average//')"

# Starts the application on the shot and waits until its editor window shows it, still.
launch() {
    rm -f "$work/report.txt"
    $pin "$pelmora" "$work/shot.png" >"$work/pelmora.log" 2>&1 &
    pid=$!
    wid=$(timeout 60 xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)
    [ -n "$wid" ] || fail "no window appeared"
    timeout 10 xdotool windowsize --sync "$wid" 1600 1000 2>/dev/null || true
    shown() { [ -s "$work/report.txt" ] && grep -q '^window .*editorWindow' "$work/report.txt" && ! grep -q 'pelmora::DropPrompt' "$work/report.txt"; }
    within_seconds 60 shown || fail "the editor never showed the shot"
    set -- $(xdotool getwindowgeometry "$wid" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
    # The middle of the stage, above the bar.
    stage="$wid $(($1 / 2 - 200)) $((($2 - 110) / 2 - 125)) 400 250"
    centre="$(($1 / 2)) $((($2 - 110) / 2))"
    still
}

# Waits until the stage has not changed for a second.
still() {
    unchanged() {
        "$probe" grab "$wid" "$work/a.png"
        sleep 1
        "$probe" grab "$wid" "$work/b.png"
        ! "$probe" stage-differs "$work/a.png" "$work/b.png"
    }
    within_seconds 60 unchanged || fail "the stage never came to rest"
}

focus() { xdotool windowfocus --sync "$wid" 2>/dev/null; }

# ---- Where the sheet's lines are, from a first run ----
# The rectangle of the sheet's line whose text starts with $1.
line_of() {
    awk -v want="pelmora::SheetText|$1" '$1 == "widget" { rest = $7; for (i = 8; i <= NF; i++) rest = rest " " $i
        if (index(rest, want) == 1) { print $2, $3, $4, $5; exit } }' "$work/report.txt"
}
launch
focus
xdotool key --clearmodifiers ctrl+e
sheet_shown() { [ -n "$(line_of Scale)" ] && grep -q ' about ' "$work/report.txt"; }
within_seconds 60 sheet_shown || fail "the export sheet showed no file size"
title=$(line_of Export)
set -- $(line_of Scale)
# The scale's pills follow its label after a gap of 16; 2x is the second, about 40 wide.
two="$(($1 + $3 + 16 + 60)) $(($2 + $4 / 2))"
pixels_text() { awk '$1 == "widget" && / px$/ { sub(/.*\|/, ""); print; exit }' "$work/report.txt"; }
single=$(pixels_text)
xdotool mousemove $two click 1
doubled() { [ "$(pixels_text)" != "$single" ] && grep -q ' about ' "$work/report.txt"; }
within_seconds 60 doubled || fail "2x did not change the sheet's size line"
sleep 2
pixels=$(pixels_text)
set -- $(awk '$1 == "widget" && / px$/ { print $2, $3, $4, $5; exit }' "$work/report.txt")
sheet_row="$(awk '$1 == "widget" && index($7, "pelmora::ExportSheet|") == 1 { print $2 + 20; exit }' "$work/report.txt") $2 480 $4"
"$probe" grab-screen $title "$work/title.png" && "$probe" grab-screen $sheet_row "$work/row.png" ||
    fail "could not grab the sheet"
terminate

# ---- The measured run ----
launch
for round in 1 2 3; do
    ms=$("$probe" watch $stage 5000 $pin "$pelmora" "$work/other.png") || fail "the handed-over shot never reached the stage"
    echo "feel: arrival by launch $ms"
    still
    ms=$("$probe" watch $stage 5000 cp "$work/shot.png" "$HOME/Desktop/Screenshot from 2026-01-01 12-00-0$round.png") ||
        fail "the new screenshot never reached the stage"
    echo "feel: arrival by folder $ms"
    still
done

focus
times=$("$probe" opens-then-changes "$work/title.png" $title "$work/row.png" $sheet_row 10000 \
    xdotool key --clearmodifiers ctrl+e) || fail "the export sheet or its size line never showed"
echo "feel: sheet at 1x, first open: $times"
sleep 1
ms=$("$probe" like "$work/row.png" $sheet_row 10000 xdotool mousemove $two click 1) ||
    fail "the size line for 2x never showed"
echo "feel: sheet, 2x picked -> $pixels line shown $ms"
sleep 1
xdotool key --clearmodifiers Escape
sleep 1
focus
times=$("$probe" opens-then-changes "$work/title.png" $title "$work/row.png" $sheet_row 10000 \
    xdotool key --clearmodifiers ctrl+e) || fail "the export sheet or its size line never showed again"
echo "feel: sheet at 2x ($pixels), opened again: $times"
sleep 1
xdotool key --clearmodifiers Escape
sleep 1
still

focus
# A click on the picture starts a tilt by hand.
set -- $centre
xdotool mousemove --window "$wid" "$1" "$2" click 1
sleep 0.5
"$probe" drag $stage "$moves" 10 >"$work/drag.txt" || fail "the drag could not be timed"
echo "feel: tilt $(tail -n 1 "$work/drag.txt") over $moves moves (each move: $work/drag.txt)"
xdotool click 1
terminate
echo "feel: load$(uptime | sed 's/.*load average//') at the end"
