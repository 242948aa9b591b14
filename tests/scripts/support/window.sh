# shellcheck shell=bash
# What the scripts that run halvo in a window share. Sourcing it sources support/checks.sh
# and support/display.sh (whose functions start the X server).
#
#   window_setup BUILD_DIR TOOL...
#                     sets build and halvo; dies unless halvo is built there and every TOOL
#                     (and Xvfb, xdotool, python3) is installed
#   run               the halvo process the script started last; set it with `run=$!` and
#                     empty it once waited for. One still running at the end is ended
#   wait_end WHAT SECONDS [START]
#                     waits up to SECONDS for run to end and sets status to its exit status,
#                     and took to the seconds since START (a time from `date +%s.%N`, now when
#                     not given); dies when it still runs then, saying it still runs after WHAT
#   failure_details   what die shows: halvo's standard error ($work/stderr, where the scripts
#                     send it) without the timing lines
#   window_checks SUBCOMMAND ARGUMENT...
#                     the checks of the window's pictures in support/window_checks.py (its
#                     top says what each subcommand does)
# In a sanitizer build, the system libraries under SDL keep a few one-time allocations to the
# end (D-Bus, Xlib): they are suppressed in LSAN_OPTIONS; halvo's own leaks are still reported.

# shellcheck source=display.sh
source "$(dirname "${BASH_SOURCE[0]}")/display.sh"

run=""
at_exit 'if [[ -n "$run" ]]; then kill "$run"; wait "$run"; fi'

printf 'leak:libdbus-1.so\nleak:libX11.so\n' >"$work/leaks.supp"
export LSAN_OPTIONS="suppressions=$work/leaks.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

failure_details() {
  if [[ -f "$work/stderr" ]]; then
    echo "--- halvo's standard error:"
    # The timing lines left out, but not the pointer's moves: they say what ended a run.
    grep -v '^halvo-perf: draw' "$work/stderr" | head -20
  fi
}

window_setup() {
  build=$1
  shift
  halvo="$build/halvo"
  need Xvfb xdotool python3 "$@"
  [[ -x "$halvo" ]] || die "no halvo executable in $build"
}

wait_end() {
  local what=$1 seconds=$2 start=${3:-$(date +%s.%N)} _
  for _ in $(seq $((seconds * 100))); do
    kill -0 "$run" 2>/dev/null || break
    sleep 0.01
  done
  took=$(awk -v from="$start" -v to="$(date +%s.%N)" 'BEGIN { printf "%.2f", to - from }')
  kill -0 "$run" 2>/dev/null && die "halvo still runs $seconds seconds after $what"
  status=0
  wait "$run" || status=$?
  run=""
}

window_checks() { python3 "$(dirname "${BASH_SOURCE[0]}")/window_checks.py" "$@"; }
