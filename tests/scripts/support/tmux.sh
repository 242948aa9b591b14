# A private tmux server for the terminal's end-to-end scripts, and their scratch folder; sourced
# by them as `source support/tmux.sh SOCKET`, SOCKET naming the server, after support/checks.sh
# (sourced here too where it was not). Sets `work`; `tm` talks to the server; the script's end
# ends the server and removes the folder.
# shellcheck shell=bash
# shellcheck source=checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"
need tmux
socket=${1:?usage: source support/tmux.sh SOCKET}
scratch_folder
tm() { tmux -L "$socket" -f /dev/null "$@"; }
at_exit 'tm kill-server'
