#!/usr/bin/env bash
# A capture's memory does not grow with the run's length: on every adapter the peak resident
# size of a long run (an emulated day where that is quick) stays within twice a ten-second
# run's plus 4 MB, with the picture and a streamed trace as outputs.
#   capture_memory.sh BUILD_DIR [SECONDS]   (SECONDS: the long run on every adapter)
set -uo pipefail
build=${1:?usage: capture_memory.sh BUILD_DIR [SECONDS]}
capture="$build/halvo-capture"
# shellcheck source=support/checks.sh
source "$(dirname "$0")/support/checks.sh"
need /usr/bin/time
scratch_folder

# The streamed trace goes to a null device. As root it is a node of our own, so that a fault
# in the output rules could never replace the real /dev/null.
null=/dev/null
if [[ $(id -u) -eq 0 ]]; then
  null=$work/null
  mknod "$null" c 1 3 || die "mknod failed as root"
fi

# Emulated seconds of the long run. In the two-colour modes every palette step redraws the
# tiles, so an emulated day takes about two minutes there; an hour is already 65,000 steps,
# far past where a kept history would show.
long_run() {
  if [[ -n ${2:-} ]]; then echo "$2"; return; fi
  case $1 in
    egamono | hercules) echo 3600 ;;
    *) echo 86400 ;;
  esac
}

# Runs the capture and prints its exit status and peak resident size in KB: the high-water mark
# the kernel keeps for the process, which GNU time reads from wait4's ru_maxrss once the process
# has ended, so that no run is too short to be measured. The mark counts the forking process's
# own image before the exec as well: GNU time's is under 1.5 MB, and a capture's above 5 MB.
peak() {
  local status=0
  /usr/bin/time -f %M -o "$work/peak" "$@" </dev/null || status=$?
  echo "$status $(tail -n1 "$work/peak")"
}

# Runs the capture for 10 emulated seconds and for LONG with the same ARGS; both must end well,
# and the long run may need at most twice the short one's memory and 4 MB more.
flat() {  # flat LABEL LONG ARGS...
  local label=$1 long=$2
  shift 2
  local short_status short_kb long_status long_kb started took bound
  read -r short_status short_kb < <(peak "$capture" --start-time 0 --seconds 10 "$@")
  started=$EPOCHREALTIME
  read -r long_status long_kb < <(peak "$capture" --start-time 0 --seconds "$long" "$@")
  took=$(awk -v from="$started" -v to="$EPOCHREALTIME" 'BEGIN { printf "%.1f", to - from }')
  bound=$((2 * short_kb + 4096))
  echo "$label: ${long} emulated seconds peak ${long_kb} KB in ${took} s; 10 seconds peak ${short_kb} KB; bound ${bound} KB"
  [[ $short_status -eq 0 && $long_status -eq 0 ]] || fail "$label: the runs ended with $short_status and $long_status"
  [[ $short_kb -gt 0 && $long_kb -gt 0 ]] || fail "$label: the peak memory could not be read"
  [[ $long_kb -le $bound ]] || fail "$label: ${long_kb} KB after $long emulated seconds, over ${bound} KB"
}

for adapter in vga mcga ega ega64 cga egamono hercules mda; do
  outputs=(--png "$work/$adapter.png")
  # The trace of mcga (216 palette entries a step) streams at 20 GB a day: an hour shows it.
  [[ $adapter != mcga ]] && outputs+=(--trace "$null")
  flat "$adapter" "$(long_run "$adapter" "${2:-}")" --adapter "$adapter" "${outputs[@]}"
done

# The trace of mcga streams too: an hour of it (14 million palette events) in flat memory.
flat "mcga trace" 3600 --adapter mcga --trace "$null"

# The GIF is written as it goes: five minutes of animation need no more memory than ten seconds.
flat "vga gif" 300 --gif "$work/vga.gif"
echo "vga gif: $(stat -c %s "$work/vga.gif") bytes written for 300 emulated seconds"

finish "capture memory stays flat over long runs on every adapter"
