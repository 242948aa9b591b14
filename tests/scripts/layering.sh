#!/usr/bin/env bash
# No include climbs. The sources stand in levels, each using only its own and the ones below:
#   machine    screen/
#   program    state/ driver/ surface/ render/ mouse/ (driver/ on top: the rest of the program does not
#              include it; it calls them)
#   kit        host/kit/
#   frontends  host/window/ host/terminal/ host/web/ host/headless/ host/frontends.hpp
#   tools      host/main.cpp host/window_icon.hpp tools/
#   scripts    scripts/ (what tests and benchmarks share, e.g. the browser driver)
# Tests (tests/) and benchmarks (bench/) may use every level but not each other. C++ includes
# and the browser scripts' module imports are checked; every climb is printed with its file and
# line. The check first runs on a small tree of its own with known climbs, so that it is seen to
# find them. Usage: layering.sh [BUILD_DIR] (unused: the check reads the sources only)
set -euo pipefail
cd "$(dirname "$0")/../.."

# The level of a file below the root, or nothing for a file outside them all.
level_of() {
  case $1 in
    screen/*) echo machine ;;
    state/* | driver/* | surface/* | render/* | mouse/*) echo program ;;
    host/kit/*) echo kit ;;
    host/window/* | host/terminal/* | host/web/* | host/headless/* | host/frontends.hpp)
      echo frontends ;;
    host/main.cpp | host/window_icon.hpp | tools/*) echo tools ;;
    scripts/*) echo scripts ;;
    tests/*) echo tests ;;
    bench/*) echo bench ;;
  esac
}

rank_of() {
  case $1 in
    machine) echo 0 ;;
    program) echo 1 ;;
    kit) echo 2 ;;
    frontends) echo 3 ;;
    tools) echo 4 ;;
    scripts) echo 5 ;;
    tests | bench) echo 6 ;;
  esac
}

# Why FILE may not use TARGET (both below the root), or nothing when it may.
climb() {
  local file=$1 target=$2 from to
  from=$(level_of "$file")
  to=$(level_of "$target")
  [[ -n "$from" ]] || { echo "$file stands in no level: give it one in layering.sh"; return; }
  [[ -n "$to" ]] || { echo "$target stands in no level: give it one in layering.sh"; return; }
  if [[ $from == tests && $to == bench || $from == bench && $to == tests ]]; then
    echo "$from uses $target: tests and benchmarks keep apart"
  elif (( $(rank_of "$to") > $(rank_of "$from") )); then
    echo "$from uses $target of $to, a level above"
  elif [[ $from == program && $file != driver/* && $target == driver/* ]]; then
    echo "${file%%/*}/ uses $target: driver/ is the top of the program"
  fi
}

# The file a quoted include or a relative import names, below the root: beside the including
# file first, then from the root (the include folder of every build), then from tests/ (the
# tests' own include folder); nothing when there is none.
resolve() {
  local file=$1 name=$2 candidate
  local -a places=("$(dirname "$file")/$name")
  [[ $name == .* ]] || places+=("$name" "tests/$name")
  for candidate in "${places[@]}"; do
    if [[ -f "$candidate" ]]; then
      realpath -m --relative-to=. "$candidate"
      return
    fi
  done
}

# Prints every climbing include and import below the current folder as FILE:LINE: WHY.
climbs() {
  local file line name target why
  while IFS=: read -r file line name; do
    file=${file#./}
    target=$(resolve "$file" "$name")
    if [[ -z "$target" ]]; then
      echo "$file:$line: $name is not found beside it, at the root or in tests/"
      continue
    fi
    why=$(climb "$file" "$target")
    [[ -z "$why" ]] || echo "$file:$line: $why"
  done < <(
    {
      grep -rnE --include='*.cpp' --include='*.hpp' \
        '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' \
        screen driver surface render mouse host tools tests bench 2>/dev/null |
        sed -E 's/^([^:]*):([0-9]+):[^"]*"([^"]*)".*/\1:\2:\3/'
      grep -rnE --include='*.mjs' --include='*.js' --exclude-dir=node_modules \
        "^(import|\\}) .*from '\\.[^']*'" host tests bench scripts 2>/dev/null |
        sed -E "s/^([^:]*):([0-9]+):.* from '([^']*)'.*/\\1:\\2:\\3/"
    } | sort -t: -k1,1 -k2,2n
  )
}

# The check's own tree: one allowed use and one climb for each rule.
fixture=$(mktemp -d)
trap 'rm -rf "$fixture"' EXIT
(
  cd "$fixture"
  mkdir -p screen driver surface mouse host/kit/picture host/window tools/capture tests/support tests/web \
    bench scripts/browser docs
  add() {  # add FILE LINES...: writes FILE with one line each
    local file=$1
    shift
    printf '%s\n' "$@" >"$file"
  }
  add screen/machine.hpp '#pragma once'
  add screen/machine.cpp '#include "screen/machine.hpp"' '#include "host/kit/picture/picture.hpp"'
  add driver/state.hpp '#include "screen/machine.hpp"'
  add driver/halvo.cpp '#include "driver/state.hpp"' '#include "surface/surface.hpp"'
  add surface/surface.hpp '#pragma once' '  #  include "driver/state.hpp"  // the state'
  add mouse/mouse.cpp '#include <vector>' '#include "mouse.hpp"'
  add mouse/mouse.hpp '#include "screen/machine.hpp"'
  add host/kit/picture/picture.hpp '#include "screen/machine.hpp"' '#include "host/window/blit.hpp"'
  add host/window/blit.hpp '#include "host/kit/picture/picture.hpp"'
  add host/main.cpp '#include "host/window/blit.hpp"' '#include "tools/capture/run.hpp"'
  add tools/capture/run.hpp '#include "host/kit/picture/picture.hpp"'
  add tests/support/fixture.hpp '#include "host/main.cpp"'
  add tests/support/fixture_test.cpp '#include "support/fixture.hpp"' '#include "bench/timing.hpp"'
  add bench/timing.hpp '#include "driver/state.hpp"' '#include "tests/support/fixture.hpp"'
  add bench/perf.mjs "import fs from 'node:fs';" "import { open } from '../tests/web/page.mjs';" \
    "import {" "  close," "} from '../tests/web/page.mjs';"
  add tests/web/page.mjs "import { chromium } from 'playwright-core';"
  add tests/web/e2e.mjs "import { open } from './page.mjs';" \
    "import { x } from '../../scripts/browser/x.mjs';"
  add scripts/browser/x.mjs "import { open } from '../../tests/web/page.mjs';"
  add tools/capture/gone.cpp '#include "tools/capture/missing.hpp"' '#include "docs/notes.hpp"'
  add docs/notes.hpp '#pragma once'
)
expected="bench/perf.mjs:2: bench uses tests/web/page.mjs: tests and benchmarks keep apart
bench/perf.mjs:5: bench uses tests/web/page.mjs: tests and benchmarks keep apart
bench/timing.hpp:2: bench uses tests/support/fixture.hpp: tests and benchmarks keep apart
host/kit/picture/picture.hpp:2: kit uses host/window/blit.hpp of frontends, a level above
screen/machine.cpp:2: machine uses host/kit/picture/picture.hpp of kit, a level above
scripts/browser/x.mjs:1: scripts uses tests/web/page.mjs of tests, a level above
surface/surface.hpp:2: surface/ uses driver/state.hpp: driver/ is the top of the program
tests/support/fixture_test.cpp:2: tests uses bench/timing.hpp: tests and benchmarks keep apart
tools/capture/gone.cpp:1: tools/capture/missing.hpp is not found beside it, at the root or in tests/
tools/capture/gone.cpp:2: docs/notes.hpp stands in no level: give it one in layering.sh"
found=$(cd "$fixture" && climbs)
if [[ "$found" != "$expected" ]]; then
  echo "FAIL: the layering check is wrong on its own tree; it said:"
  echo "$found"
  echo "--- where it should have said:"
  echo "$expected"
  exit 1
fi

found=$(climbs)
if [[ -n "$found" ]]; then
  echo "FAIL: these includes climb (a file uses its own level and the levels below):"
  echo "$found"
  exit 1
fi
echo "no include climbs"
