#!/usr/bin/env bash
# A capture's memory does not grow with the run's length: on every adapter the peak resident
# size of a long run (an emulated day where that is quick) stays within twice a ten-second
# run's plus 4 MB, with the picture and a streamed trace as outputs.
#   capture_memory.sh BUILD_DIR [SECONDS]   (SECONDS: the long run on every adapter)
set -uo pipefail
build=${1:?usage: capture_memory.sh BUILD_DIR [SECONDS]}
capture="$build/halvo-capture"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# shellcheck source=support/checks.sh
source "$(dirname "$0")/support/checks.sh"

# The streamed trace goes to a null device. As root it is a node of our own, so that a fault
# in the output rules could never replace the real /dev/null.
null=/dev/null
if [[ $(id -u) -eq 0 ]]; then
  null=$scratch/null
  mknod "$null" c 1 3 || { fail "mknod failed as root"; exit 1; }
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
# the kernel keeps for the process (VmHWM), read as it runs. (getrusage of a child would count
# the memory of the process that forked it, before the exec, as well.)
peak() {
  python3 - "$@" <<'EOF'
import os, subprocess, sys, time
child = subprocess.Popen(sys.argv[1:], stdin=subprocess.DEVNULL)
name = os.path.basename(sys.argv[1])[:15]
peak = 0
while True:
    done = child.poll() is not None
    try:
        with open(f"/proc/{child.pid}/status") as status:
            fields = dict(line.split(":", 1) for line in status if ":" in line)
        if fields.get("Name", "").strip() == name and "VmHWM" in fields:
            peak = max(peak, int(fields["VmHWM"].split()[0]))
    except OSError:
        pass
    if done:
        break
    time.sleep(0.001)
print(child.returncode, peak)
EOF
}

# Runs the capture for 10 emulated seconds and for LONG with the same ARGS; both must end well,
# and the long run may need at most twice the short one's memory and 4 MB more.
flat() {  # flat LABEL LONG ARGS...
  local label=$1 long=$2
  shift 2
  local short_status short_kb long_status long_kb started took bound
  read -r short_status short_kb < <(peak "$capture" --start-time 0 --seconds 10 "$@")
  started=$(date +%s.%N)
  read -r long_status long_kb < <(peak "$capture" --start-time 0 --seconds "$long" "$@")
  took=$(python3 -c "import sys; print(f'{float(sys.argv[2]) - float(sys.argv[1]):.1f}')" "$started" "$(date +%s.%N)")
  bound=$((2 * short_kb + 4096))
  echo "$label: ${long} emulated seconds peak ${long_kb} KB in ${took} s; 10 seconds peak ${short_kb} KB; bound ${bound} KB"
  [[ $short_status -eq 0 && $long_status -eq 0 ]] || fail "$label: the runs ended with $short_status and $long_status"
  [[ $short_kb -gt 0 && $long_kb -gt 0 ]] || fail "$label: the peak memory could not be read"
  [[ $long_kb -le $bound ]] || fail "$label: ${long_kb} KB after $long emulated seconds, over ${bound} KB"
}

for adapter in vga mcga ega ega64 cga egamono hercules mda; do
  outputs=(--png "$scratch/$adapter.png")
  # The trace of mcga (216 palette entries a step) streams at 20 GB a day: an hour shows it.
  [[ $adapter != mcga ]] && outputs+=(--trace "$null")
  flat "$adapter" "$(long_run "$adapter" "${2:-}")" --adapter "$adapter" "${outputs[@]}"
done

# The trace of mcga streams too: an hour of it (14 million palette events) in flat memory.
flat "mcga trace" 3600 --adapter mcga --trace "$null"

# The GIF is written as it goes: five minutes of animation need no more memory than ten seconds.
flat "vga gif" 300 --gif "$scratch/vga.gif"
echo "vga gif: $(stat -c %s "$scratch/vga.gif") bytes written for 300 emulated seconds"

[[ $failures -eq 0 ]] && echo "capture memory stays flat over long runs on every adapter"
exit $((failures > 0))
