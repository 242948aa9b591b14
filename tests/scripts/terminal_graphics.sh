#!/usr/bin/env bash
# The terminal frontend in real pixels, in a real xterm: `xterm -ti vt340` under Xvfb runs
# `halvo --frontend terminal`, which finds sixel by asking the terminal; screenshots of the xterm
# window show the ring in many colours, the same shape in other colours a moment later (the
# palette moves), every pure pixel of it in its attribute's colour (the attributes from
# halvo-capture's PNG of the same picture), and a key ends the run with status 0, nothing on
# standard error, the trace written and the terminal's settings as they were.
# Usage: terminal_graphics.sh BUILD_DIR
set -u
# shellcheck source=support/terminal_picture.sh
source "$(dirname "$0")/support/terminal_picture.sh"

terminal_setup "${1:?usage: terminal_graphics.sh BUILD_DIR}" xterm
terminal_script --scaling integer
start_xterm "$work" "$work/run.sh" || die "xterm did not run the script"
terminal_checks xterm "$work/stderr"
finish "ok: sixel picture in xterm, palette moving, ended with 0 and the terminal restored"
