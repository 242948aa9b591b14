#!/usr/bin/env bash
# The window frontend end to end under a virtual X server: the ring appears in its colours and
# its palette moves; a key, a pointer move into another cell and closing the window each end the
# run with exit status 0 within a second, and SIGTERM with 143; every mode fills its 4:3 frame
# with pixels of even size, and whole multiples with black bars on request; the title says when
# the program waits for a key; Alt+Enter lays out for the size the window gets; the window, its
# screenshot and halvo-capture's PNG show each colour alike, and a screenshot is 4:3 with square
# pixels. With openbox and without a window manager, Alt+Enter and a window move under the
# resting pointer end nothing, and an absolute warp into another cell ends the run.
# Usage: window_e2e.sh BUILD_DIR
set -euo pipefail

# shellcheck source=support/window.sh
source "$(dirname "$0")/support/window.sh"
window_setup "${1:?usage: window_e2e.sh BUILD_DIR}" xwd xprop openbox
start_display 1280x1024x24

# Starts halvo in the window; sets $run to its process and $window to its window.
start_halvo() {
  : >"$work/stderr"
  rm -rf "$work/traces"
  mkdir -p "$work/traces" "$work/home"
  # The instant pace: these checks look at the finished picture and its animation, which the
  # period's pace would only show after seconds of painting.
  HOME="$work/home" XDG_CONFIG_HOME= HALVO_FRONTEND=window HALVO_PERF=1 HALVO_PACE="${HALVO_PACE:-instant}" \
    HALVO_TRACE="$work/traces/trace.jsonl" "$halvo" 2>"$work/stderr" &
  run=$!
  window=$(timeout 10 xdotool search --sync --pid "$run" --name '^Halvo' | head -n1) || die "no window named Halvo appeared"
  [[ -n "$window" ]] || die "no window named Halvo appeared"
}

# Waits until the picture is painted and the palette has moved a few times: graphics draws
# counted in the window's timing lines.
wait_for_animation() {
  for _ in $(seq 200); do
    kill -0 "$run" 2>/dev/null || die "halvo ended before its animation"
    local graphics
    graphics=$(grep -cE '^halvo-perf: draw [0-9]+ at [0-9.]+ mode [1-9]' "$work/stderr" || true)
    (( graphics >= 5 )) && return 0
    sleep 0.05
  done
  die "the animation did not start within 10 seconds (graphics draws: $(grep -cE 'mode [1-9]' "$work/stderr" || true))"
}

# Waits up to five seconds for halvo to end and checks its exit status (0 unless given) and the
# trace: whole (unless given none: the run was ended by a signal's default action, which leaves
# no trace and no temporary).
expect_exit() {
  local what=$1 want=${2:-0} trace=${3:-whole}
  # Generous: on a loaded machine the end's writes (the trace synced to disk) take their time.
  wait_end "$what" 5
  (( status == want )) || die "halvo ended with status $status after $what, wanted $want"
  local left
  left=$(ls -A "$work/traces")
  if [[ "$trace" == none ]]; then
    [[ -z "$left" ]] ||
      die "after $what the trace's folder holds '${left//$'\n'/ }', wanted nothing"
    echo "ok: $what ends the process with status $want, no temporary left"
    return
  fi
  # The trace is whole and alone in its folder: no temporary left beside it.
  [[ "$left" == "trace.jsonl" ]] || die "after $what the trace's folder holds '${left//$'\n'/ }', wanted trace.jsonl alone"
  grep -q '"event":"exit"' "$work/traces/trace.jsonl" || die "after $what the trace has no exit event"
  echo "ok: $what ends the run with status $want, the trace kept whole"
}

# Dies unless halvo still runs: WHAT ended it.
still_runs() {
  kill -0 "$run" 2>/dev/null && return 0
  wait_end "$1" 0
  die "$1 ended the run (status $status)"
}

# The window's place on the screen: X Y WIDTH HEIGHT.
window_area() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  echo "$X $Y $WIDTH $HEIGHT"
}

# Takes a screenshot of the root window into $work/NAME.xwd; prints the distinct non-black
# colours in the window's area, whose pixels go to $work/NAME.area for comparison.
screenshot() {
  local name=$1
  xwd -root -silent >"$work/$name.xwd"
  # shellcheck disable=SC2046
  window_checks colours "$work/$name.xwd" "$work/$name.area" $(window_area)
}

# 1. The ring in its colours, the palette moving, and a key ending the run.
start_halvo
wait_for_animation
colours=$(screenshot first)
(( colours >= 4 )) || die "the window shows $colours non-black colours; the ring should show several"
echo "ok: the window shows the ring in $colours colours"
sleep 0.3
screenshot second >/dev/null
if cmp -s "$work/first.area" "$work/second.area"; then
  die "two screenshots 0.3 seconds apart are the same: the palette does not move"
fi
echo "ok: the palette moves"
kill -0 "$run" 2>/dev/null || die "halvo ended although nobody touched it (the window appeared under the pointer)"
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key --window "$window" x 2>/dev/null || xdotool key x
expect_exit "a key"

# 2. A pointer move into another 8 x 8 cell.
start_halvo
wait_for_animation
read -r wx wy ww wh <<<"$(window_area)"
xdotool mousemove $((wx + ww / 2)) $((wy + wh / 2))
sleep 0.2
still_runs "the pointer's arrival in the window"
# The window moves under the still pointer, twice: the pointer's place in the window changes,
# the pointer itself does not move.
xdotool windowmove "$window" $((wx + 40)) $((wy + 30))
sleep 0.2
xdotool windowmove "$window" $((wx - 30)) $((wy - 20))
sleep 0.3
kill -0 "$run" 2>/dev/null || die "moving the window under a still pointer ended the run"
echo "ok: moving the window under a still pointer does not end the run"
for _ in 1 2 3; do
  xdotool mousemove_relative -- 12 9
  sleep 0.05
done
expect_exit "a pointer move into another cell"

# 2b. With openbox and without a window manager, the pointer resting over the window: Alt+Enter
# there and back keeps the run going (SDL warps the pointer as it switches, which is no move of
# the user's), and so does a move of the window under it; the pointer put into another cell by
# a program (an absolute warp, which makes no relative motion) ends it.
for wm in none openbox; do
  if [[ $wm == openbox ]]; then start_window_manager; fi
  xdotool mousemove 0 0  # off the window that opens next
  start_halvo
  wait_for_animation
  read -r wx wy ww wh <<<"$(window_area)"
  xdotool mousemove $((wx + ww / 2)) $((wy + wh / 2))
  sleep 0.3
  still_runs "the pointer's arrival over the window ($wm)"
  for state in "full screen" "a window again"; do
    xdotool key --window "$window" alt+Return 2>/dev/null || xdotool key alt+Return
    sleep 0.8
    still_runs "Alt+Enter to $state with the pointer over the window ($wm)"
  done
  echo "ok: Alt+Enter there and back with the pointer over the window ($wm) keeps the run going"
  xdotool windowmove "$window" $((wx + 40)) $((wy + 30))
  sleep 0.5
  still_runs "moving the window under a still pointer ($wm)"
  echo "ok: moving the window under a still pointer ($wm) keeps the run going"
  if [[ $wm == none ]]; then
    xdotool mousemove 300 300
    expect_exit "an absolute warp (xdotool mousemove 300 300) into another cell ($wm)"
  else
    xdotool mousemove --window "$window" 100 100
    expect_exit "a warp into the window's place 100,100 (another cell, $wm)"
    stop_window_manager
  fi
done

# 3. Closing the window, as a window manager asks: WM_DELETE_WINDOW.
start_halvo
wait_for_animation
window_checks close "$window"
expect_exit "closing the window"


# Waits up to 5 seconds for the title to match PATTERN while WHAT.
title_within() {
  local pattern=$1 what=$2 title=""
  for _ in $(seq 100); do
    title=$(xdotool getwindowname "$window" 2>/dev/null || true)
    grep -qE "$pattern" <<<"$title" && return 0
    kill -0 "$run" 2>/dev/null || die "halvo ended while $what"
    sleep 0.05
  done
  die "the title is '$title' while $what, wanted it to match '$pattern'"
}

# 4. Every mode fills the largest 4:3 frame of the window at any size with pixels of even size:
# 320 x 200 (mcga) and 640 x 350 (ega) at two sizes each; and once, mcga at whole multiples
# with black bars (--scaling integer). The window's timing lines report its layout; the pixels
# grabbed from the screen are checked against the picture that Ctrl+F5 saved.
place_of_last_draw() {
  grep -E '^halvo-perf: draw .* place ' "$work/stderr" | tail -n1 | sed -E 's/.* place ([0-9]+ [0-9]+ [0-9]+ [0-9]+) source ([0-9]+ [0-9]+).*/\1 \2/'
}

# Saves the shown picture with Ctrl+F5; prints the PNG's path.
save_picture() {
  mkdir -p "$work/home/shots" "$work/home/.config"
  printf 'XDG_PICTURES_DIR="$HOME/shots"\n' >"$work/home/.config/user-dirs.dirs"
  rm -f "$work/home/shots/"*
  xdotool key --window "$window" ctrl+F5 2>/dev/null || true
  # The file appears whole, under its name, before the title says so.
  local shot=""
  for _ in $(seq 100); do
    shot=$(ls "$work/home/shots" 2>/dev/null | head -n1)
    [[ -n "$shot" ]] && break
    sleep 0.05
  done
  [[ "$shot" =~ ^halvo-[0-9]{4}-[0-9]{2}-[0-9]{2}-[0-9]{6}\.png$ ]] ||
    die "Ctrl+F5 wrote no screenshot named halvo-DATE-TIME.png into the pictures folder (found '$shot')"
  echo "$work/home/shots/$shot"
}

# Resizes the window to W x H, waits for its draw and checks its layout and pixels against the
# picture PNG: "sharp" (the largest 4:3 frame, centred) or "integer" (whole multiples, centred).
# The pixels: each attribute in one colour where an output pixel lies in one source pixel, the
# mix by area where it crosses two, even blocks, black round the picture (window_checks layout).
check_layout() {
  local adapter=$1 want_w=$2 want_h=$3 png=$4 scaling=$5
  # All of it on the screen (1280 x 1024), where xwd can see it.
  xdotool windowmove "$window" 0 0
  xdotool windowsize "$window" "$want_w" "$want_h"
  sleep 0.5
  read -r wx wy ww wh <<<"$(window_area)"
  read -r px py pw ph sw sh <<<"$(place_of_last_draw)"
  if [[ "$scaling" == sharp ]]; then
    # The largest 4:3 frame in the window, centred.
    fh=$(( wh < ww * 3 / 4 ? wh : ww * 3 / 4 ))
    fw=$(( (fh * 4 + 1) / 3 < ww ? (fh * 4 + 1) / 3 : ww ))
    [[ "$pw $ph" == "$fw $fh" ]] || die "$adapter in a ${ww}x${wh} window: the picture is ${pw}x${ph}, wanted the 4:3 frame ${fw}x${fh}"
  fi
  [[ "$px $py" == "$(( (ww - pw) / 2 )) $(( (wh - ph) / 2 ))" ]] || die "$adapter: the picture at $px,$py is not centred in ${ww}x${wh}"
  xwd -root -silent >"$work/even.xwd"
  local found
  found=$(window_checks layout "$work/even.xwd" "$png" "$scaling" "$wx" "$wy" "$ww" "$wh" "$px" "$py" "$pw" "$ph") ||
    die "$adapter ($scaling) in a ${ww}x${wh} window: $found"
  echo "ok: $adapter ($scaling) in a ${ww}x${wh} window: $found, black round it"
}

# The picture of ADAPTER's ring as halvo-capture saves it, attributes and all, in
# $work/capture-ADAPTER.png with its trace beside it: the ring is drawn alike in every run, so
# its attributes are those a window shows (in the colours of the moment).
capture_of() {
  local adapter=$1
  [[ -f "$work/capture-$adapter.png" ]] && return 0
  "$build/halvo-capture" --adapter "$adapter" --start-time 43200 --seconds 2 \
    --png "$work/capture-$adapter.png" --trace "$work/capture-$adapter.jsonl" \
    2>"$work/capture.err" || die "halvo-capture failed: $(cat "$work/capture.err")"
}

for adapter in mcga ega cga; do
  HALVO_ADAPTER=$adapter start_halvo
  wait_for_animation
  # Ctrl+F5 writes the shown picture into the pictures folder and says so in the title.
  png=$(save_picture)
  title_within "screenshot saved to $work/home/shots/" "the screenshot is saved"
  capture_of "$adapter"
  found=$(window_checks screenshot "$png" "$work/capture-$adapter.png") ||
    die "the $adapter screenshot: $found"
  echo "ok: Ctrl+F5 saved ${png##*/}, $found, and the title says where"
  sizes=("700 500" "1100 900")
  [[ $adapter == cga ]] && sizes=("1100 900")
  for size in "${sizes[@]}"; do
    # shellcheck disable=SC2086
    check_layout "$adapter" $size "$work/capture-$adapter.png" sharp
  done
  kill -TERM "$run"
  expect_exit "SIGTERM" 143
done
HALVO_ADAPTER=mcga HALVO_SCALING=integer start_halvo
wait_for_animation
check_layout mcga 1100 900 "$work/capture-mcga.png" integer
kill -TERM "$run"
expect_exit "SIGTERM" 143

# 5. While the program waits for nothing but a key (each out-of-memory screen), the title says
# so; the animation's title does not. 4000 bytes hold the tiles only after two lowerings.
HALVO_MEMORY=4000 start_halvo
for screen in first second; do
  title_within '^Halvo — vga, text — press a key$' "the $screen out-of-memory screen waits for a key"
  echo "ok: the title says 'press a key' while the $screen out-of-memory screen waits"
  xdotool key --window "$window" space 2>/dev/null || xdotool key space
  sleep 0.2
done
wait_for_animation
title_within '^Halvo — vga, mode 12$' "the animation runs"
echo "ok: the animation's title is '$(xdotool getwindowname "$window")'"
kill -TERM "$run"
expect_exit "SIGTERM" 143

# 6. Alt+Enter without a window manager: the window may keep its size or take the screen's;
# either way the picture is laid out for the size the window has, there and back (SDL takes
# the window for the screen's size, which it does not get here).
start_halvo
wait_for_animation
for state in "full screen" "a window again"; do
  xdotool key --window "$window" alt+Return 2>/dev/null || xdotool key alt+Return
  sleep 0.6
  read -r _ _ ww wh <<<"$(window_area)"
  read -r px py pw ph _ _ <<<"$(place_of_last_draw)"
  fh=$(( wh < ww * 3 / 4 ? wh : ww * 3 / 4 ))
  fw=$(( (fh * 4 + 1) / 3 < ww ? (fh * 4 + 1) / 3 : ww ))
  [[ "$pw $ph $px $py" == "$fw $fh $(( (ww - fw) / 2 )) $(( (wh - fh) / 2 ))" ]] ||
    die "after Alt+Enter to $state the ${ww}x${wh} window shows the picture ${pw}x${ph} at $px,$py, wanted ${fw}x${fh} at $(( (ww - fw) / 2 )),$(( (wh - fh) / 2 ))"
  echo "ok: after Alt+Enter to $state the picture fills the 4:3 frame ${fw}x${fh} of the ${ww}x${wh} window"
done
kill -0 "$run" 2>/dev/null || die "Alt+Enter ended the run"
kill -TERM "$run"
expect_exit "SIGTERM" 143

# 7. The window destroyed by another client, and its client killed (as xkill does): as a close.
for how in windowclose windowkill; do
  start_halvo
  wait_for_animation
  xdotool "$how" "$window"
  expect_exit "xdotool $how"
done

# 8. The signals that end a run do what they do in the terminal: a request to stop (SIGTERM,
# SIGHUP, SIGUSR1, SIGUSR2) ends the run with 128 + its number and the trace whole; a timer
# (SIGALRM) removes the trace's temporary and ends the process as the signal would (the shell
# reports 128 + n too).
for signal in TERM HUP USR1 USR2 ALRM; do
  start_halvo
  wait_for_animation
  kill -"$signal" "$run"
  case $signal in
    ALRM) expect_exit "SIG$signal" $((128 + $(kill -l "$signal"))) none ;;
    *) expect_exit "SIG$signal" $((128 + $(kill -l "$signal"))) ;;
  esac
done
# SIGQUIT, which this shell leaves ignored for a job it starts in the background, stays ignored.
start_halvo
wait_for_animation
ignored=$(awk '/^SigIgn:/ {print $2}' "/proc/$run/status")
(( (0x$ignored >> ($(kill -l QUIT) - 1)) & 1 )) ||
  die "SIGQUIT is not ignored in halvo (SigIgn $ignored): its shell did not leave it so, or halvo took it over"
kill -QUIT "$run"
sleep 0.5
kill -0 "$run" 2>/dev/null || die "SIGQUIT, ignored by the shell that started halvo, ended the run"
kill -TERM "$run"
expect_exit "SIGTERM after an ignored SIGQUIT" 143

# 9. The colours shown are the colours saved: the window's pixels (mode 12, one window pixel a
# picture pixel), its Ctrl+F5 screenshot and halvo-capture's PNG each turn every 6-bit DAC level
# into the same 8-bit value (the attributes are halvo-capture's, whose picture of the ring is
# the same in every run). The palette moves on between the screenshot and the screen grab,
# and halvo-capture's run is another one, so each is matched against the palettes its run's
# trace went through: the one palette that explains all its colours (one 6-bit level, one 8-bit
# value) says what it made of each level. The window's pixels and the screenshot's must each
# show every attribute in one colour.
capture_of vga
HALVO_SCALING=integer start_halvo
wait_for_animation
xdotool windowmove "$window" 0 0
xdotool windowsize "$window" 1100 900
sleep 0.5
read -r wx wy _ _ <<<"$(window_area)"
read -r px py pw ph sw sh <<<"$(place_of_last_draw)"
[[ "$pw $ph $sw $sh" == "640 480 640 480" ]] || die "vga in a 1100x900 window shows ${sw}x${sh} in ${pw}x${ph}, wanted mode 12 at one window pixel a picture pixel"
shot=$(save_picture)
xwd -root -silent >"$work/match.xwd"
kill -TERM "$run"
expect_exit "SIGTERM" 143
found=$(window_checks palettes "$work/match.xwd" "$shot" "$work/traces/trace.jsonl" "$work/capture-vga.png" \
  "$work/capture-vga.jsonl" "$wx" "$wy" "$px" "$py") || die "the window's colours against its screenshot and halvo-capture's PNG: $found"
echo "ok: the window, its screenshot and halvo-capture's PNG show each DAC level alike: $found"

echo "window end-to-end: all checks passed"
