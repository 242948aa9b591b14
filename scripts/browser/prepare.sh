# shellcheck shell=bash
# What the browser tests and the browser benchmark need before they drive the page; sourced by
# tests/web/run.sh and bench/web_perf.sh. Chromium itself is the system's: nothing is downloaded
# for it.

browser_folder=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# Prints the Chromium to drive: HALVO_CHROMIUM when set, else chromium on PATH. Says what to do
# on standard error and returns 1 when there is none.
find_chromium() {
  local chosen=${HALVO_CHROMIUM:-$(command -v chromium || true)}
  if [[ -z "$chosen" || ! -x "$chosen" ]]; then
    echo "no Chromium to drive: install the Debian package chromium (scripts/deps.sh test does)," \
         "or set HALVO_CHROMIUM to a Chromium executable" >&2
    return 1
  fi
  echo "$chosen"
}

# Installs the npm packages of scripts/browser exactly as package-lock.json pins them (npm ci),
# unless they are there as pinned already.
install_browser_packages() {
  local installed="$browser_folder/node_modules/.package-lock.json"
  [[ -f "$installed" && "$installed" -nt "$browser_folder/package-lock.json" ]] && return 0
  echo "Installing the browser driver's npm packages (npm ci in scripts/browser)"
  PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --prefix "$browser_folder" --no-audit --no-fund \
    --loglevel=error
}

# All of it: node and npm present, the packages installed, HALVO_CHROMIUM exported for
# page.mjs. Says what is missing on standard error and returns 1 when something is.
prepare_browser() {
  local tool
  for tool in node npm; do
    if ! command -v "$tool" >/dev/null; then
      echo "driving the browser needs $tool: run make test (scripts/deps.sh installs it)" >&2
      return 1
    fi
  done
  install_browser_packages || return 1
  HALVO_CHROMIUM=$(find_chromium) || return 1
  export HALVO_CHROMIUM
}
