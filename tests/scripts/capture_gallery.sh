#!/usr/bin/env bash
# The halvo-capture executable end to end: its refusals (one line, status 2, no file written),
# and the gallery script, which must write every picture and the animation, the same twice and
# the same as the committed gallery.
set -uo pipefail
build=${1:?usage: capture_gallery.sh BUILD_DIR}
capture="$build/halvo-capture"
here=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# shellcheck source=support/checks.sh
source "$(dirname "$0")/support/checks.sh"

expect 0 '^Usage: halvo-capture' -- "$capture" --help
expect 2 "^halvo-capture: unknown option '--fast'; see halvo-capture --help$" -- "$capture" --fast
expect 2 "^halvo-capture: --adapter: unknown adapter 'svga'" -- "$capture" --adapter svga --png "$scratch/a.png"
printf '1 key x\n2 wiggle\n' >"$scratch/events.txt"
expect 2 "^halvo-capture: $scratch/events.txt:2: expected 'T key CHAR\|ESC\|SPACE\|ENTER'" -- \
  "$capture" --input "$scratch/events.txt" --png "$scratch/a.png"
expect 2 "^halvo-capture: cannot write $scratch/none/a.gif" -- \
  "$capture" --start-time 0 --png "$scratch/a.png" --gif "$scratch/none/a.gif"
[[ -e $scratch/a.png ]] && fail "a refused run left $scratch/a.png"
# The program's own status comes through: 124 for a run stopped at its limit.
printf '0.5 move 1 0\n' >"$scratch/still.txt"
expect 124 'was stopped \(status 124\)' -- "$capture" --start-time 0 --input "$scratch/still.txt" --limit 2 --trace "$scratch/still.jsonl"

# The gallery, twice: every file present, a PNG or GIF by its signature, the same bytes.
for run in one two; do
  if ! bash "$here/tools/gallery.sh" "$build" "$scratch/$run" >/dev/null; then
    fail "tools/gallery.sh failed"
  fi
done
for adapter in vga mcga ega ega64 cga egamono hercules mda; do
  [[ $(head -c 8 "$scratch/one/$adapter.png" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] ||
    fail "gallery: $adapter.png is not a PNG"
done
[[ $(head -c 6 "$scratch/one/vga.gif") == GIF89a ]] || fail "gallery: vga.gif is not a GIF"
[[ $(ls "$scratch/one" | wc -l) -eq 17 ]] || fail "gallery: $(ls "$scratch/one" | wc -l) files, wanted 17"
diff -r "$scratch/one" "$scratch/two" >/dev/null || fail "gallery: two runs wrote different files"
# The committed gallery is the golden picture of every adapter, drawn through the capture path:
# any change to what the program draws shows here. After a deliberate change, run make gallery.
for file in "$scratch"/one/*; do
  cmp -s "$file" "$here/docs/gallery/$(basename "$file")" ||
    fail "gallery: $(basename "$file") differs from docs/gallery; run make gallery if the change is meant"
done

[[ $failures -eq 0 ]] && echo "halvo-capture end to end and the gallery: all checks passed"
exit $((failures > 0))
