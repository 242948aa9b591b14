#!/usr/bin/env bash
# The terminal frontend in real pixels, in a real mlterm under Xvfb: halvo finds sixel by asking
# the terminal, the ring shows in many colours, its palette moves, every pure pixel in its
# attribute's colour (against halvo-capture's PNG), and a key ends the run with status 0,
# nothing on standard error, the trace written, the terminal's settings as they were, and the
# shell's next line empty: mlterm answers the reset of its colour registers at the end, and that
# answer is read before the terminal is given back rather than left as typed input.
# Usage: terminal_mlterm.sh BUILD_DIR
set -u
# shellcheck source=support/terminal_picture.sh
source "$(dirname "$0")/support/terminal_picture.sh"

terminal_setup "${1:?usage: terminal_mlterm.sh BUILD_DIR}" mlterm
terminal_script --terminal-graphics auto --scaling integer
start_mlterm "$work" "$work/run.sh" || die "mlterm did not run the script"
terminal_checks mlterm "$work/stderr" "$work/mlterm.log"
finish "ok: sixel picture in mlterm, palette moving, ended with 0, nothing left for the shell"
