#!/usr/bin/env bash
# Runs the browser end-to-end tests on the built page: installs the pinned playwright-core with
# npm ci when it is missing or out of date, finds Chromium (HALVO_CHROMIUM, else chromium on
# PATH) and drives it. Usage: run.sh WEB_DIR BUILD_DIR
set -euo pipefail

web=${1:?usage: run.sh WEB_DIR BUILD_DIR}
build=${2:?usage: run.sh WEB_DIR BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
for tool in node npm; do
  command -v "$tool" >/dev/null || fail "the browser tests need $tool: run make test (scripts/deps.sh installs it)"
done
[[ -f "$web/index.html" && -f "$web/halvo.js" && -f "$web/halvo.wasm" ]] || fail "no built page in $web: run make web"
[[ -x "$build/halvo-capture" ]] || fail "no halvo-capture in $build: run make build"
chromium=${HALVO_CHROMIUM:-$(command -v chromium || true)}
[[ -n "$chromium" && -x "$chromium" ]] ||
  fail "no Chromium to drive: install the Debian package chromium, or set HALVO_CHROMIUM to one"

"$here/install.sh"
HALVO_CHROMIUM=$chromium node "$here/e2e.mjs" "$web" "$build/halvo-capture"
