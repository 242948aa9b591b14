#!/usr/bin/env bash
# The terminal frontend in real pixels in an xterm wider than its largest sixel image: `xterm -ti
# vt340` of 184 x 60 cells (1104 x 780 pixels) under Xvfb keeps its default limit of 1000 x 1000
# pixels a sixel image, which halvo asks for (XTSMGRAPHICS): the picture, scaled to the window as
# the window frontend scales it and then within that limit, shows the ring, its palette moves,
# every pixel away from an attribute's edge shows its attribute's colour (against halvo-capture's
# PNG), and a key ends the run with status 0, nothing on standard error, the trace written and the
# terminal's settings as they were.
# Usage: terminal_graphics_wide.sh BUILD_DIR
set -u
terminal_screen=1280x900
# shellcheck source=support/terminal_picture.sh
source "$(dirname "$0")/support/terminal_picture.sh"

terminal_setup "${1:?usage: terminal_graphics_wide.sh BUILD_DIR}" xterm
terminal_script --scaling sharp
start_xterm "$work" "$work/run.sh" 184x60 || die "xterm did not run the script"
terminal_checks xterm "$work/stderr"
finish "ok: sixel picture in a 1104-pixel xterm, within its largest image, ended with 0 and the terminal restored"
