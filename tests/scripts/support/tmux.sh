# A private tmux server for the terminal's end-to-end scripts, and their scratch folder; sourced
# by them as `source support/tmux.sh SOCKET`, SOCKET naming the server. Sets `work`; `tm` talks
# to the server; the script's exit ends the server and removes the folder.
# shellcheck shell=bash
socket=${1:?usage: source support/tmux.sh SOCKET}
work=$(mktemp -d)
tm() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() {
  tm kill-server >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
