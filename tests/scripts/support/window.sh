# What the scripts that run halvo in a window share; sourced once `work` names their scratch
# folder. A failure ends the script at once, with what halvo said on standard error ($work/stderr).
# shellcheck shell=bash

# In a sanitizer build, the system libraries under SDL keep a few one-time allocations to the
# end (D-Bus, Xlib); halvo's own leaks are still reported.
printf 'leak:libdbus-1.so\nleak:libX11.so\n' >"$work/leaks.supp"
export LSAN_OPTIONS="suppressions=$work/leaks.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

fail() {
  echo "FAIL: $*"
  if [[ -f "$work/stderr" ]]; then
    echo "--- halvo's standard error:"
    # The timing lines left out, but not the pointer's moves: they say what ended a run.
    grep -v '^halvo-perf: draw' "$work/stderr" | head -20
  fi
  exit 1
}
