#!/usr/bin/env bash
# The manual pages and the README against the programs: the keys `halvo --help` names are the
# keys of the manual's KEYS section, every frontend halvo accepts (and every way the terminal
# draws pixels) is named in the manual's --frontend entry and the README's frontends, and both
# halvo-capture --help and its manual say which option gives the 4:3 picture to share.
#   docs_agree.sh BUILD_DIR
set -uo pipefail
build=$(realpath "${1:?usage: docs_agree.sh BUILD_DIR}")
source_dir=$(realpath "$(dirname "$0")/../..")
command -v man >/dev/null || { echo "FAIL: the docs test needs man: run make test (scripts/deps.sh installs it)"; exit 1; }
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

page() { MANWIDTH=200 man -l "$build/man/$1" 2>/dev/null; }
# The lines of a rendered manual page from the section heading $2 up to the next heading.
section() { awk -v name="$2" '/^[A-Z]/ { on = ($0 == name) } on' <<<"$1"; }
# The modified keys (Alt+Enter, Ctrl+F5) a text names, one a line, sorted.
keys_in() { grep -oE '\b(Alt|Ctrl|Shift)\+[A-Za-z0-9]+' | sort -u; }
# The valid values halvo names when it refuses a bad one, one a line.
valid_values() { "$build/halvo" "$1" not-a-value 2>&1 | sed -n 's/.*valid values are //p' | tr -d ' ' | tr , '\n'; }

help=$("$build/halvo" --help) || fail "halvo --help failed"
manual=$(page halvo.6)
[[ -n $manual ]] || fail "the manual page halvo.6 does not render"

# Keys: the same set both ways.
help_keys=$(keys_in <<<"$help")
manual_keys=$(section "$manual" KEYS | keys_in)
[[ -n $help_keys ]] || fail "halvo --help names no keys"
[[ $help_keys == "$manual_keys" ]] ||
  fail "the keys of halvo --help and of the manual's KEYS differ (< --help, > manual): $(diff <(echo "$help_keys") <(echo "$manual_keys") | grep '^[<>]' | tr '\n' ' ')"
for key in Ctrl+F5 Ctrl+Z Ctrl+C Alt+Enter; do
  grep -qxF "$key" <<<"$help_keys" || fail "halvo --help does not name $key"
done

# Frontends: each one halvo accepts, and each kind of terminal picture but the automatic choice,
# in the manual's --frontend entry; each frontend a bullet of the README's frontends.
frontends=$(valid_values --frontend)
graphics=$(valid_values --terminal-graphics | grep -vx auto)
[[ $frontends == *window* && $graphics == *sixel* ]] || fail "halvo names no frontends or graphics: $frontends / $graphics"
entry=$(section "$manual" OPTIONS | awk '/^ +--frontend/ { on = 1; print; next } on && /^ +--/ { exit } on')
readme=$(sed -n '/^## Frontends/,/^## /p' "$source_dir/README.md")
for frontend in $frontends; do
  grep -qw "$frontend" <<<"$entry" || fail "the manual's --frontend entry does not name $frontend: $entry"
  grep -qi "^- \*\*$frontend\*\*" <<<"$readme" || fail "the README's frontends have no $frontend"
done
for kind in $graphics; do
  [[ $kind == cells ]] && kind=half-block  # what cells draw by default
  grep -qw -- "$kind" <<<"$entry" || fail "the manual's --frontend entry does not say the terminal draws $kind"
  grep -qw -- "$kind" <<<"$readme" || fail "the README's terminal frontend does not name $kind"
done

# halvo-capture's PNG: the option that gives the 4:3 copy, in its help and its manual.
capture_help=$("$build/halvo-capture" --help | awk '/^  --png/ { on = 1; print; next } on && /^  --/ { exit } on')
grep -qF -- '--scale 1' <<<"$capture_help" || fail "halvo-capture --help's --png does not say --scale 1 gives the 4:3 picture: $capture_help"
capture_entry=$(section "$(page halvo-capture.1)" OPTIONS | awk '/^ +--png/ { on = 1; print; next } on && /^ +--/ { exit } on')
grep -qF -- '--scale 1' <<<"$capture_entry" || fail "halvo-capture(1)'s --png does not say --scale 1 gives the 4:3 picture: $capture_entry"

[[ $failures -eq 0 ]] && echo "docs agree: all checks passed"
exit $((failures > 0))
