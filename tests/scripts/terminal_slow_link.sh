#!/usr/bin/env bash
# The terminal frontend over a slow link: halvo draws sixel on a pseudo-terminal whose other end
# is read at 1 MB/s (as a remote session over a slow line would drain it), the picture keeps
# coming, and a key typed while it animates ends the run with status 0 within a second: the
# steps written never queue up ahead of the keys.
# Usage: terminal_slow_link.sh BUILD_DIR
set -u
build=${1:?usage: terminal_slow_link.sh BUILD_DIR}
halvo=$(realpath "$build/halvo")
# shellcheck source=support/checks.sh
source "$(dirname "$0")/support/checks.sh"
need python3
scratch_folder

python3 "$(dirname "$0")/support/slow_link.py" "$halvo" "$work"
status=$?
if [[ -s "$work/stderr" ]]; then
  echo "halvo's standard error:"
  cat "$work/stderr"
fi
exit $status
