#!/usr/bin/env bash
# The halvo-capture executable end to end: its refusals (one line, status 2, no file written),
# and the gallery script, which must write every picture and the animation, the same twice and
# the same as the committed gallery.
set -uo pipefail
build=${1:?usage: capture_gallery.sh BUILD_DIR}
capture="$build/halvo-capture"
here=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=support/checks.sh
source "$(dirname "$0")/support/checks.sh"
scratch_folder

expect 0 '^Usage: halvo-capture' -- "$capture" --help
expect 2 "^halvo-capture: unknown option '--fast'; see halvo-capture --help$" -- "$capture" --fast
expect 2 "^halvo-capture: --adapter: unknown adapter 'svga'" -- "$capture" --adapter svga --png "$work/a.png"
printf '1 key x\n2 wiggle\n' >"$work/events.txt"
expect 2 "^halvo-capture: $work/events.txt:2: expected 'T key CHAR\|ESC\|SPACE\|ENTER'" -- \
  "$capture" --input "$work/events.txt" --png "$work/a.png"
expect 2 "^halvo-capture: cannot write $work/none/a.gif" -- \
  "$capture" --start-time 0 --png "$work/a.png" --gif "$work/none/a.gif"
[[ -e $work/a.png ]] && fail "a refused run left $work/a.png"
# The program's own status comes through: 124 for a run stopped at its limit.
printf '0.5 move 1 0\n' >"$work/still.txt"
expect 124 'was stopped \(status 124\)' -- "$capture" --start-time 0 --input "$work/still.txt" --limit 2 --trace "$work/still.jsonl"

# The gallery, twice: every file present, a PNG or GIF by its signature, the same bytes.
for run in one two; do
  if ! bash "$here/tools/gallery.sh" "$build" "$work/$run" >/dev/null; then
    fail "tools/gallery.sh failed"
  fi
done
for adapter in vga mcga ega ega64 cga egamono hercules mda; do
  [[ $(head -c 8 "$work/one/$adapter.png" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] ||
    fail "gallery: $adapter.png is not a PNG"
done
[[ $(head -c 6 "$work/one/vga.gif") == GIF89a ]] || fail "gallery: vga.gif is not a GIF"
[[ $(ls "$work/one" | wc -l) -eq 17 ]] || fail "gallery: $(ls "$work/one" | wc -l) files, wanted 17"
diff -r "$work/one" "$work/two" >/dev/null || fail "gallery: two runs wrote different files"
# The committed gallery is the golden picture of every adapter, drawn through the capture path:
# any change to what the program draws shows here. After a deliberate change, run make gallery.
for file in "$work"/one/*; do
  cmp -s "$file" "$here/docs/gallery/$(basename "$file")" ||
    fail "gallery: $(basename "$file") differs from docs/gallery; run make gallery if the change is meant"
done

finish "halvo-capture end to end and the gallery: all checks passed"
