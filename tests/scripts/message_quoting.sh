#!/usr/bin/env bash
# Every message that shows a name from outside shows it through the quoting, wherever it goes:
# standard error, a timing line, the window's title. One table of message sites, each fed a name
# whose escapes would set the terminal's title, clear the screen and colour the text if printed
# raw: halvo-capture's size warning, an output's folder that is not writable or on a read-only
# file system, SDL's own error text, a pictures folder that cannot take a screenshot (on standard
# error and in the title), and the screenshot's timing line and notice. The cases that need a
# user who may not write are run as nobody (with setpriv) when the test runs as root.
# Usage: message_quoting.sh BUILD_DIR
set -euo pipefail

# shellcheck source=support/window.sh
source "$(dirname "$0")/support/window.sh"
window_setup "$(realpath "${1:?usage: message_quoting.sh BUILD_DIR}")" setpriv unshare
capture="$build/halvo-capture"
[[ -x "$capture" ]] || die "no halvo-capture in $build"
chmod 755 "$work"  # nobody's runs reach their folders through it
# The cases leave folders that may not be written to: made writable again for their removal.
at_exit 'chmod -R u+w "$work"'

# A name that sets the terminal's title, clears the screen and turns the text red if shown raw,
# and how the quoting shows it.
evil=$'\e]0;PWNED\a\e[2J\e[31m'
shown='\x1b]0;PWNED\x07\x1b[2J\x1b[31m'

# Runs its command as a user who may not write where root may: nobody when this runs as root
# (set by `as_nobody`), the user itself otherwise.
as_nobody=()
skipped_nobody=""
if ((EUID == 0)); then
  if id nobody >/dev/null 2>&1 && setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups true 2>/dev/null; then
    as_nobody=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
  else
    skipped_nobody="no user nobody to run as (setpriv --reuid=nobody failed)"
  fi
fi

# expect_quoted CASE FILE PATTERN: FILE (what a message site wrote) says PATTERN (a fixed
# string), shows the name in its quoted form, and holds no raw escape or bell.
expect_quoted() {
  local name=$1 file=$2 pattern=$3
  grep -qF -- "$pattern" "$file" || die "$name: no '$pattern' in: $(cat -v "$file")"
  grep -qF -- "$shown" "$file" || die "$name: the name is not shown quoted: $(cat -v "$file")"
  if grep -q $'[\e\a]' "$file"; then die "$name: a raw escape reached the output: $(cat -v "$file")"; fi
  echo "ok: $name"
}

# The sites reached without a display. Each row: case, whether it needs a user who may not write
# (nobody) or a mount of its own (mount), the pattern, then the command.
mkdir -p "$work/ro$evil" "$work/mount$evil"
chmod 555 "$work/ro$evil"
mount_works=yes
unshare -rm true 2>/dev/null || mount_works=""
while IFS='|' read -r name needs pattern command; do
  [[ -n "$name" ]] || continue
  if [[ $needs == nobody && -n $skipped_nobody ]]; then
    echo "skipped: $name: $skipped_nobody"
    continue
  fi
  if [[ $needs == mount && -z $mount_works ]]; then
    echo "skipped: $name: no mount namespace can be made here (unshare -rm failed)"
    continue
  fi
  prefix=()
  [[ $needs == nobody ]] && prefix=("${as_nobody[@]}")
  status=0
  EVIL="$evil" WORK="$work" CAPTURE="$capture" HALVO="$halvo" \
    "${prefix[@]}" bash -c "$command" >/dev/null 2>"$work/$name.err" </dev/null || status=$?
  ((status != 0)) || die "$name: ended with status 0"
  expect_quoted "$name" "$work/$name.err" "$pattern"
done <<'EOF'
size warning|none|will write about|"$CAPTURE" --start-time 0 --memory 100 --seconds 200000 --trace "$WORK/t${EVIL}red.jsonl"
folder not writable|nobody|is not writable by you|"$CAPTURE" --png "$WORK/ro$EVIL/x.png"
folder read-only|mount|is on a read-only file system|exec unshare -rm bash -c 'mount -t tmpfs -o ro tmpfs "$WORK/mount$EVIL" && exec "$CAPTURE" --png "$WORK/mount$EVIL/x.png"'
SDL's error|none|cannot open a window|DISPLAY=:99999 SDL_VIDEODRIVER="${EVIL}wayland" exec "$HALVO" --frontend window
EOF

# The screenshot's sites, in a window: Ctrl+F5 with a pictures folder that cannot take it (its
# message on standard error and in the title), and with one that can (the timing line and the
# title's notice).
start_display 1024x768x24

# screenshot_case CASE SAID TITLE USER-PREFIX... -- ENV...: runs halvo in a window with ENV,
# presses Ctrl+F5 once the animation runs, waits for the title that says TITLE and ends the run;
# standard error says SAID.
screenshot_case() {
  local name=$1 said=$2 pattern=$3 title="" window=""
  shift 3
  local prefix=()
  while [[ $1 != -- ]]; do
    prefix+=("$1")
    shift
  done
  shift
  (cd / && exec env -u HOME "$@" HALVO_PERF=1 "${prefix[@]}" "$halvo" --frontend window) \
    2>"$work/$name.err" </dev/null &
  run=$!
  window=$(timeout 10 xdotool search --sync --pid "$run" --name '^Halvo' | head -n1) ||
    die "$name: no window named Halvo appeared"
  for _ in $(seq 200); do
    grep -qE '^halvo-perf: draw .* mode [1-9]' "$work/$name.err" && break
    sleep 0.05
  done
  xdotool key --window "$window" ctrl+F5 2>/dev/null || true
  for _ in $(seq 100); do
    title=$(xdotool getwindowname "$window" 2>/dev/null || true)
    [[ $title == *"$pattern"* ]] && break
    sleep 0.05
  done
  printf '%s\n' "$title" >"$work/$name.title"
  kill -TERM "$run"
  wait "$run" || true
  run=""
  grep -v '^halvo-perf: draw' "$work/$name.err" >"$work/$name.said" || true
  expect_quoted "$name on standard error" "$work/$name.said" "$said"
  expect_quoted "$name in the title" "$work/$name.title" "$pattern"
}

if [[ -n $skipped_nobody ]]; then
  echo "skipped: a pictures folder that cannot take a screenshot: $skipped_nobody"
else
  mkdir -p "$work/pictures$evil"
  chmod 555 "$work/pictures$evil"
  # Neither the pictures folder nor the working folder (/) takes the screenshot.
  screenshot_case "no screenshot" "halvo: no screenshot: " "no screenshot" "${as_nobody[@]}" -- \
    XDG_PICTURES_DIR="$work/pictures$evil"
fi
mkdir -p "$work/shots$evil"
screenshot_case "screenshot saved" "halvo-perf: screenshot $work/shots$shown/halvo-" \
  "screenshot saved to $work/shots$shown/halvo-" -- XDG_PICTURES_DIR="$work/shots$evil"

finish "Messages with names from outside: all checks passed"
