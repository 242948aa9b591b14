#!/usr/bin/env bash
# The project's lint: every C++ file laid out as .clang-format says, and clang-tidy's checks
# (.clang-tidy) over every source file with the flags its build gives it, both in parallel.
# Exits 1 on any finding, 2 when it cannot run.
#   scripts/lint.sh [BUILD [FUZZ_BUILD]]
# BUILD (default build) and FUZZ_BUILD (default build-fuzz) are configured build folders: their
# compile_commands.json give each file its flags. The fuzz targets are compiled in the latter
# alone, and the browser frontend's own file by emscripten alone, whose flags em++ tells.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
fuzz_build=${2:-build-fuzz}
jobs=${JOBS:-$(nproc)}
clang_format=clang-format-14
clang_tidy=clang-tidy-14
# The one file only emscripten compiles: it needs the browser's headers.
web_only=host/web/web_host.cpp

for tool in "$clang_format" "$clang_tidy" em++ python3; do
  if ! command -v "$tool" >/dev/null; then
    echo "lint: $tool is missing (Debian: clang-format-14 clang-tidy-14 emscripten python3)" >&2
    exit 2
  fi
done
for folder in "$build" "$fuzz_build"; do
  if [[ ! -f $folder/compile_commands.json ]]; then
    echo "lint: no $folder/compile_commands.json; configure $folder first (make lint does)" >&2
    exit 2
  fi
done

# Every C++ file of the tree, committed or not, but none that a build wrote.
mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.hpp')
failed=0

report=$(mktemp -d)
trap 'rm -rf "$report"' EXIT
export clang_format clang_tidy report

# The layout of one file: how many places clang-format would change, if any, into the report.
format_one() {
  local said places
  if ! said=$("$clang_format" --dry-run "$1" 2>&1); then
    echo "clang-format could not read $1" >"$report/${1//\//_}.format"
    return
  fi
  places=$(grep -c 'warning: code should be clang-formatted' <<<"$said")
  if [[ $places -gt 0 ]]; then echo "$places $1" >"$report/${1//\//_}.format"; fi
}
export -f format_one

echo "lint: the layout of ${#files[@]} files"
printf '%s\0' "${files[@]}" | xargs -0 -P "$jobs" -I{} bash -c 'format_one "$1"' _ {}
if compgen -G "$report/*.format" >/dev/null; then
  echo "lint: places in each file that .clang-format lays out otherwise" \
    "($clang_format -i FILE lays one out):"
  cat "$report"/*.format | sort -k2
  failed=1
fi

# The tree's .cpp files that a compile database compiles, one a line, relative to the tree.
compiled_by() {
  python3 - "$1" <<'PY' | grep -xF -f <(printf '%s\n' "${files[@]}") || true
import json, os, sys
root = os.getcwd()
for path in sorted({os.path.relpath(os.path.join(e["directory"], e["file"]), root)
                    for e in json.load(open(sys.argv[1]))}):
    print(path)
PY
}
mapfile -t native < <(compiled_by "$build/compile_commands.json" | grep -vxF "$web_only" || true)
mapfile -t fuzz < <(compiled_by "$fuzz_build/compile_commands.json" | grep '^tests/fuzz/' || true)

# Each .cpp of the tree must be one of them: a file lint cannot compile is a file it cannot check.
unchecked=$(printf '%s\n' "${files[@]}" | grep '\.cpp$' |
  grep -vxF -f <(printf '%s\n' "${native[@]}" "${fuzz[@]}" "$web_only") || true)
if [[ -n $unchecked ]]; then
  echo "lint: no build compiles these, so clang-tidy cannot read them:" >&2
  echo "$unchecked" >&2
  failed=1
fi

# clang-tidy on one file (then its options, or -- and its flags): the findings go to the report,
# the counts of warnings it suppressed nowhere; a file it cannot compile is a finding too.
tidy_one() {
  local file=$1
  shift
  local out=$report/${file//\//_}.out
  if ! "$clang_tidy" --quiet "$file" "$@" >"$out" 2>/dev/null; then
    echo "$file:1:1: error: clang-tidy could not compile this file [lint-compile]" >>"$out"
  fi
}
export -f tidy_one

# clang-tidy on the files after the first argument, with the first's compile database, in parallel.
tidy_with() {
  local database=$1
  shift
  [[ $# -gt 0 ]] || return 0
  printf '%s\0' "$@" | xargs -0 -P "$jobs" -I{} bash -c 'tidy_one "$1" -p "$2"' _ {} "$database"
}

echo "lint: clang-tidy over $((${#native[@]} + ${#fuzz[@]} + 1)) translation units"
tidy_with "$build" "${native[@]}"
tidy_with "$fuzz_build" "${fuzz[@]}"
# The browser build's flags, with emscripten's library cache in the build folder.
read -r -a web_flags <<<"$(EM_CACHE=${EM_CACHE:-$PWD/$build/emscripten-cache} EM_FROZEN_CACHE='' \
  em++ --cflags)"
tidy_one "$web_only" -- "${web_flags[@]}" -std=c++20 -fexceptions -I. \
  -include host/web/library_compat.hpp

# Headers are read through the files that include them (the filter in .clang-tidy), so their
# findings come once per includer: each is shown and counted once.
findings=$(cat "$report"/*.out | grep -E '^[^ ].*:[0-9]+:[0-9]+: (warning|error): .*\]$' |
  sed -e "s|^$PWD/||" -e 's|^\./||' | sort -u || true)
if [[ -n $findings ]]; then
  echo "$findings"
  echo "lint: clang-tidy's findings by check:"
  sed -E 's/.*\[([^]]+)\]$/\1/' <<<"$findings" | sort | uniq -c | sort -rn
  failed=1
fi

if [[ $failed -ne 0 ]]; then
  echo "lint: FAILED" >&2
  exit 1
fi
echo "lint: clean"
