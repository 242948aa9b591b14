#!/usr/bin/env bash
# Installs the Debian packages Halvo needs for a task, or says how to.
#   scripts/deps.sh run       build and run the programs (make run, make install)
#   scripts/deps.sh package   that, and build the Debian packages (make deb)
#   scripts/deps.sh web       build the browser page (make web), and nothing else
#   scripts/deps.sh test      all of it, and the test and benchmark tools (make test, make bench)
# With --list after the task it prints the task's packages, one a line, and installs nothing.
set -euo pipefail

# Building and running: the compiler and build tools, the libraries, the console fonts (read at
# build time and compiled into the programs).
run_packages=(
  cmake g++ make ninja-build pkg-config
  libsdl2-dev libx11-dev libpng-dev libgif-dev zlib1g-dev
  console-setup-linux
)

# Making the .debs with dpkg-buildpackage: the tools Debian takes for granted in a build, and
# debhelper. The rest of debian/control's Build-Depends are among the run packages.
package_packages=(
  build-essential dpkg-dev debhelper
)

# The browser build: emscripten (which brings Node.js), the build tools, and the console fonts
# the page has compiled in; python3 serves the page (make web-serve).
web_packages=(
  cmake make ninja-build console-setup-linux
  emscripten python3
)

# Testing and measuring. Add a tool a test needs here, one package or a group a line.
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool x11-apps x11-utils tmux python3
  time  # GNU time: the peak memory of a capture, however short its run
  openbox  # the window end-to-end test with a window manager
  x11-xserver-utils  # xrefresh: the window redraws test exposes the window
  xscreensaver libxml2-utils  # the screensaver test's daemon, and xmllint for its settings file
  man-db desktop-file-utils appstream file lintian
  emscripten chromium  # the browser build (make web) and its tests
  clang-14 libfuzzer-14-dev  # the fuzz targets
  clang-format-14 clang-tidy-14  # make lint, which make test runs
  xterm  # the terminal frontend's sixel pictures (-ti vt340)
  mlterm  # its sixel pictures in another terminal, which answers the reset of its registers
  kitty libgl1-mesa-dri libegl1  # its kitty graphics, kitty drawing with Mesa's software renderer
  weston  # the window under Wayland: headless (no seat) and nested on Xvfb
)
# The browser tests' npm packages need npm; a machine with its own Node.js and npm keeps them
# (Debian's npm conflicts with them).
command -v npm >/dev/null || test_packages+=(nodejs npm)

task=${1:-test}
case $task in
  run) packages=("${run_packages[@]}") ;;
  package) packages=("${run_packages[@]}" "${package_packages[@]}") ;;
  web) packages=("${web_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${package_packages[@]}" "${web_packages[@]}" "${test_packages[@]}") ;;
  *)
    echo "deps.sh: unknown task '$task'; valid tasks are run, package, web, test" >&2
    exit 2
    ;;
esac
if [[ ${2:-} == --list ]]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -eq 0 ]]; then
  echo "Installing the missing Debian packages: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}" >/dev/null
else
  echo "Halvo needs these Debian packages, which are not installed: ${missing[*]}" >&2
  echo "Install them with:" >&2
  echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  echo "then run make again." >&2
  exit 1
fi
