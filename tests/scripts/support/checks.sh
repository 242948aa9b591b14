# shellcheck shell=bash
# The base of every end-to-end script: how a check fails, the one clean-up at the end, and
# waiting. Source it first; it sets the script's only EXIT trap. (The files in this folder are
# sourced or run by the scripts above it, and are no tests of their own.)
#
#   fail MESSAGE...       records a failure ("FAIL: MESSAGE") and goes on; the script then ends
#                         with status 1, however it ends
#   die MESSAGE...        says "FAIL: MESSAGE", shows what the script's failure_details function
#                         prints (if it defines one, e.g. support/window.sh shows halvo's
#                         standard error) and ends the script at once with status 1
#   need TOOL...          dies unless every TOOL is a command here, naming the one missing
#   at_exit COMMAND       runs COMMAND (one string, evaluated) when the script ends, whatever
#                         ends it; the last one given runs first. A step that fails is passed over
#   scratch_folder        sets work to a new scratch folder, removed at the end (once: where
#                         work is set already, it keeps that one)
#   finish MESSAGE        ends the script: status 1 after any failure, else MESSAGE and status 0
#   expect STATUS PATTERN -- COMMAND...
#                         fails unless COMMAND ends with STATUS and says something matching
#                         PATTERN (and a refusal, status 2, in one line)
#   wait_for CONDITION SECONDS
#                         true once CONDITION (evaluated) holds, false after SECONDS
[[ -n ${_checks_sourced:-} ]] && return 0  # once, however many support files source it
_checks_sourced=1
failures=0
_at_exit=()

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

die() {
  # On standard error too, so that a die inside $(...) is seen.
  echo "FAIL: $*" >&2
  if declare -F failure_details >/dev/null; then failure_details >&2; fi
  exit 1
}

need() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null ||
      die "$(basename "$0") needs $tool, which is not installed: scripts/deps.sh test installs it (make test runs it)"
  done
}

at_exit() { _at_exit+=("$1"); }

# The EXIT trap: every clean-up step, newest first, then the status: 1 after any failure.
_finish_at_exit() {
  local status=$? i
  for ((i = ${#_at_exit[@]} - 1; i >= 0; i--)); do
    eval "${_at_exit[i]}" >/dev/null 2>&1 || true
  done
  ((status == 0 && failures > 0)) && status=1
  exit "$status"
}
trap _finish_at_exit EXIT

scratch_folder() {
  [[ -n ${work:-} ]] && return 0
  work=$(mktemp -d)
  at_exit "rm -rf $(printf %q "$work")"
}

finish() {
  if ((failures > 0)); then
    echo "$failures failure(s)"
    exit 1
  fi
  echo "$1"
  exit 0
}

expect() {
  local want=$1 pattern=$2
  shift 3
  local out status
  out=$(timeout 60 "$@" 2>&1 </dev/null)
  status=$?
  if [[ $status -ne $want ]] || ! grep -qE "$pattern" <<<"$out" || [[ $want -eq 2 && $(wc -l <<<"$out") -ne 1 ]]; then
    fail "$* gave status $status (wanted $want) and said: $out"
  fi
}

# By the clock: a check that takes a while itself, such as reading a screenshot, does not
# stretch the wait.
wait_for() {
  local condition=$1 deadline=$((SECONDS + $2))
  while true; do
    if eval "$condition"; then return 0; fi
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}
