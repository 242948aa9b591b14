#!/usr/bin/env bash
# The halvo executable: --help and --version answer; a bad option or HALVO_ variable is refused
# with one clear line and status 2, before anything runs. (The table of every option and its
# refusal is tests/host/kit/settings_test.cpp; this checks the executable reads it the same way.)
set -uo pipefail
build=${1:?usage: halvo_arguments.sh BUILD_DIR}
halvo="$build/halvo"
# shellcheck source=support/checks.sh
source "$(dirname "$0")/support/checks.sh"

# expect_said STATUS PATTERN -- COMMAND...: as expect, with PATTERN matched against all that
# COMMAND said on one line (--help's lines joined by spaces).
expect_said() {
  local want=$1 pattern=$2
  shift 3
  local out status
  out=$("$@" 2>&1 </dev/null)
  status=$?
  if [[ $status -ne $want ]] || ! tr "\n" " " <<<"$out" | grep -qE "$pattern"; then
    fail "$* gave status $status (wanted $want) and said: $out"
  fi
}

expect_said 0 '^Usage: halvo \[options\].*--adapter NAME.*--scaling NAME.*What ends the animation: any key' -- "$halvo" --help
[[ $("$halvo" --help | tail -n2 | head -n1) == "What ends the animation: any key"* ]] ||
  fail "halvo --help does not end with what ends the animation"
expect_said 0 '^halvo [0-9]+\.[0-9]+\.[0-9]+ ?$' -- "$halvo" --version
expect_said 2 "^halvo: unknown option '--fast'; see halvo --help" -- "$halvo" --fast
expect_said 2 "^halvo: unexpected argument 'extra'; every setting is an option" -- "$halvo" --adapter ega extra
expect_said 2 "^halvo: --adapter: unknown adapter ''; valid values are vga, mcga" -- "$halvo" --adapter ""
expect_said 2 "^halvo: HALVO_ADAPTER: unknown adapter 'svga'; did you mean vga[?] valid values are vga, mcga" -- env HALVO_ADAPTER=svga "$halvo"
expect_said 2 "^halvo: HALVO_TEXT_ROWS: '50' text rows cannot be shown on the ega adapter; valid values are 25, 43" -- \
  env HALVO_TEXT_ROWS=50 "$halvo" --adapter ega
expect_said 2 "^halvo: --scaling: unknown scaling 'big'; valid values are sharp, integer" -- "$halvo" --scaling big
expect_said 2 "^halvo: --fullscreen takes no value" -- "$halvo" --fullscreen=yes
# An option wins over its variable: the bad variable is not looked at, and the run goes on to
# the frontend, which finds no terminal here.
expect_said 1 "the terminal frontend needs a terminal.*--frontend window" -- env HALVO_ADAPTER=svga "$halvo" --adapter ega --frontend terminal
expect_said 1 "the terminal frontend needs a terminal" -- env HALVO_FRONTEND=terminal "$halvo"
# Without a display or a terminal there is nothing to show the picture on: say how to get one.
expect_said 1 'cannot open a window.*reachable X display.*--frontend terminal' -- \
  env -u WAYLAND_DISPLAY DISPLAY=:4095 "$halvo" --frontend window
expect_said 1 'no display to show the picture on.*halvo-capture' -- env -u DISPLAY -u WAYLAND_DISPLAY "$halvo"

# A refused setting leaves no trace file behind: nothing ran.
trace=$(mktemp -d)/trace.jsonl
expect_said 2 'HALVO_ADAPTER' -- env HALVO_ADAPTER=x HALVO_TRACE="$trace" "$halvo"
expect_said 2 "memory: '0'" -- "$halvo" --trace "$trace" --memory 0
[[ -e $trace ]] && fail "a refused run wrote $trace"

# What cannot be written tells it in the status: --help and --version into a full device end
# with 1 and the cause; a trace into a fifo nobody reads is refused before the run, with 2.
for option in --help --version; do
  out=$("$halvo" "$option" 2>&1 >/dev/full)
  status=$?
  if [[ $status -ne 1 || $out != "halvo: cannot write to standard output: no space left on the device" ]]; then
    fail "halvo $option >/dev/full ended with $status and said: $out"
  fi
done
mkfifo "${trace%/*}/unread"
expect_said 2 "^halvo: cannot write ${trace%/*}/unread: no program is reading from it; start the reader first" -- \
  "$halvo" --frontend terminal --trace "${trace%/*}/unread"
rm -rf "${trace%/*}"

finish "halvo arguments and settings: all checks passed"
