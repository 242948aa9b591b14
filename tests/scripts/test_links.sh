#!/usr/bin/env bash
# The layers in the build: the tests of the core, the kit and the tools are linked without SDL2
# and X11, and the configuration refuses one that would be. The refusal (cmake/layers.cmake) is
# first seen to fire on a small project of its own that links a stand-in SDL2 into a core test,
# and to stay quiet on one that does not; then the built test programs are read with ldd, the
# frontends' tests showing that it finds the libraries where they are.
# Usage: test_links.sh BUILD_DIR
set -uo pipefail
build=$(realpath "${1:?usage: test_links.sh BUILD_DIR}")
source_dir=$(realpath "$(dirname "$0")/../..")
source "$(dirname "$0")/support/checks.sh"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# A project of interface libraries only (no compiler needed): a core test on a kit that links
# `frontend`, which links SDL2 when $1 is "yes".
configure() {
  mkdir -p "$scratch/$1"
  cat >"$scratch/$1/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(layers NONE)
include($source_dir/cmake/layers.cmake)
add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
add_library(frontend INTERFACE)
if("$1" STREQUAL "yes")
  target_link_libraries(frontend INTERFACE PkgConfig::SDL2)
endif()
add_library(kit INTERFACE)
target_link_libraries(kit INTERFACE \$<LINK_ONLY:frontend>)
add_library(core_tests INTERFACE)
target_link_libraries(core_tests INTERFACE kit)
halvo_refuse_frontend_links(core_tests)
CMAKE
  cmake -S "$scratch/$1" -B "$scratch/$1/build" 2>&1
}

out=$(configure yes)
status=$?
[[ $status -ne 0 && $out == *"core_tests links PkgConfig::SDL2"* ]] ||
  fail "a core test linking SDL2 through two libraries was not refused (status $status): $out"
out=$(configure no) || fail "a core test without SDL2 was refused: $out"

for program in halvo_core_tests halvo_kit_tests halvo_tools_tests; do
  [[ -x $build/$program ]] || { fail "$build/$program is not built"; continue; }
  found=$(ldd "$build/$program" | grep -E 'libSDL2|libX11')
  [[ -z $found ]] || fail "$program links a frontend's library: $found"
done
# (ldd's output read whole: grep -q would stop reading, and pipefail count the broken pipe)
frontend=$(ldd "$build/halvo_frontend_tests")
[[ $frontend == *libSDL2* ]] ||
  fail "ldd finds no SDL2 in halvo_frontend_tests, which needs it: the check cannot see it"

((failures == 0)) && echo "the core's, the kit's and the tools' tests link no frontend library"
exit $((failures > 0))
