#!/usr/bin/env bash
# The window under Wayland, with weston. On weston's headless backend (which offers no seat,
# where SDL 2.26 crashes inside its start-up) halvo never dies in SDL's crash: the window asked
# for is refused with status 1 and a message naming the display and the crash, and the automatic
# choice runs in the terminal and says why after the run; with the pixman renderer too. On
# weston nested on Xvfb (a compositor with a seat) the window runs natively under Wayland.
# Usage: wayland.sh BUILD_DIR
set -uo pipefail

build=${1:?usage: wayland.sh BUILD_DIR}
halvo="$build/halvo"
for tool in weston Xvfb script; do
  command -v "$tool" >/dev/null ||
    { echo "FAIL: the Wayland test needs $tool, which is not installed: run make test (scripts/deps.sh installs it)"; exit 1; }
done
[[ -x $halvo ]] || { echo "FAIL: no halvo in $build"; exit 1; }

# shellcheck source=scripts/xvfb.sh
source "$(dirname "$0")/../../scripts/xvfb.sh"
# shellcheck source=support/checks.sh
source "$(dirname "$0")/support/checks.sh"
work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
weston_pid="" run=""
stop_weston() {
  if [[ -n $weston_pid ]]; then
    kill "$weston_pid" 2>/dev/null
    wait "$weston_pid" 2>/dev/null
  fi
  weston_pid=""
}
cleanup() {
  [[ -n $run ]] && kill -KILL "$run" 2>/dev/null
  stop_weston
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT

# start_weston NAME ARGS...: weston on the socket NAME with ARGS (its backend), waited for up to
# 10 seconds; returns 1 with its log when it does not start.
start_weston() {
  local name=$1
  shift
  weston --socket="$name" --idle-time=0 "$@" >"$work/weston-$name.log" 2>&1 &
  weston_pid=$!
  wait_for "[[ -S $XDG_RUNTIME_DIR/$name ]] || ! kill -0 $weston_pid 2>/dev/null" 10
  if [[ ! -S $XDG_RUNTIME_DIR/$name ]]; then
    echo "weston $* did not start:"
    tail -20 "$work/weston-$name.log"
    return 1
  fi
}

# 1. The headless backend, with its default renderer and with pixman.
for renderer in default pixman; do
  name="halvo-headless-$renderer"
  args=(--backend=headless-backend.so)
  [[ $renderer == pixman ]] && args+=(--use-pixman)
  start_weston "$name" "${args[@]}" || { fail "weston's headless backend ($renderer) did not start"; continue; }

  # The window asked for: refused with a message, not a crash.
  out=$(env -u DISPLAY WAYLAND_DISPLAY="$name" SDL_VIDEODRIVER=wayland timeout 30 "$halvo" --frontend window </dev/null 2>&1)
  status=$?
  ((status == 1)) || fail "a window under headless weston ($renderer) ended with status $status, wanted 1: $out"
  [[ $out == "halvo: cannot open a window: SDL's video driver crashes starting on the display WAYLAND_DISPLAY=$name ("*"), as SDL 2.26 does where the Wayland compositor offers no seat"* ]] ||
    fail "a window under headless weston ($renderer) did not say why: $out"

  # The automatic choice in a terminal: the run goes there and one line after it says why.
  rm -f "$work/trace.jsonl"
  : >"$work/stderr"
  env -u DISPLAY -u SDL_VIDEODRIVER WAYLAND_DISPLAY="$name" TERM=xterm script -qec \
    "$(printf '%q ' "$halvo" --trace "$work/trace.jsonl") 2>$(printf '%q' "$work/stderr")" \
    /dev/null </dev/null >"$work/terminal" &
  run=$!
  wait_for "! kill -0 $run 2>/dev/null" 30 || fail "the automatic choice under headless weston ($renderer) still runs after 30 s"
  wait "$run"
  run=""
  grep -q '"event":"exit","status":0' "$work/trace.jsonl" 2>/dev/null ||
    fail "the automatic choice under headless weston ($renderer) did not run in the terminal to its end"
  grep -qx "halvo: the picture was drawn in the terminal because no window could open: SDL's video driver crashes starting on the display WAYLAND_DISPLAY=$name .*" "$work/stderr" &&
    [[ $(wc -l <"$work/stderr") -eq 1 ]] ||
    fail "the automatic choice under headless weston ($renderer) did not say why in one line: $(cat "$work/stderr")"
  stop_weston
  echo "ok: under headless weston ($renderer) a window is refused with a message and the automatic choice runs in the terminal, saying why"
done

# 2. weston nested on Xvfb, with the seat of its X server: the window runs under Wayland.
if start_xvfb "$work" 1280x1024x24 && start_weston halvo-nested --backend=x11-backend.so --use-pixman; then
  rm -f "$work/trace.jsonl"
  env -u DISPLAY WAYLAND_DISPLAY=halvo-nested SDL_VIDEODRIVER=wayland HALVO_PERF=1 \
    "$halvo" --frontend window --trace "$work/trace.jsonl" </dev/null 2>"$work/stderr" &
  run=$!
  # The animation's draws, in a graphics mode, are the window's.
  wait_for "(( \$(grep -cE '^halvo-perf: draw .* mode [1-9]' '$work/stderr') >= 5 )) || ! kill -0 $run 2>/dev/null" 30
  if kill -0 "$run" 2>/dev/null; then
    kill -TERM "$run"
    wait "$run"
    status=$?
    run=""
    ((status == 143)) || fail "the window under nested weston ended with status $status on SIGTERM, wanted 143"
    grep -q '"event":"mode"' "$work/trace.jsonl" || fail "the window under nested weston left no mode in its trace"
    echo "ok: under weston nested on Xvfb the window runs under Wayland"
  else
    wait "$run"
    status=$?
    run=""
    fail "the window under nested weston ended with status $status before animating: $(head -5 "$work/stderr")"
  fi
else
  fail "weston nested on Xvfb did not start"
fi

[[ $failures -eq 0 ]] && echo "wayland: all checks passed"
exit $((failures > 0))
