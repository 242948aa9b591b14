#!/usr/bin/env bash
# The terminal frontend against terminals as they really are, on a fake terminal (a pty playing
# scripted answers, tests/scripts/support/fake_terminal.py): impossible, zero and overflowing
# sizes, a huge pty, late answers and none, a flood in answer to the queries, a reader that
# stops, a fast typist, a background start brought to the foreground. Each case ends with its
# status, a whole trace (its last line the exit), a peak memory under 64 MB, what it must draw
# (cells past a bound), no answer echoed as text, and the time from the end's request to the
# exit, printed (the failure threshold here is a hang check; speed belongs in bench/).
# Usage: terminal_hostile.sh BUILD_DIR
set -u
build=${1:?usage: terminal_hostile.sh BUILD_DIR}
halvo=$(realpath "$build/halvo")
# shellcheck source=support/checks.sh
source "$(dirname "$0")/support/checks.sh"
need python3
scratch_folder

python3 "$(dirname "$0")/support/hostile_terminals.py" "$halvo" "$work"
