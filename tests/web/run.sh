#!/usr/bin/env bash
# Runs the browser end-to-end tests on the built page: prepares the browser driver
# (scripts/browser: the pinned playwright-core, the system's Chromium) and drives it.
# Usage: run.sh WEB_DIR BUILD_DIR
set -euo pipefail

web=${1:?usage: run.sh WEB_DIR BUILD_DIR}
build=${2:?usage: run.sh WEB_DIR BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=scripts/browser/prepare.sh
source "$here/../../scripts/browser/prepare.sh"

# shellcheck source=tests/scripts/support/checks.sh
source "$here/../scripts/support/checks.sh"
[[ -f "$web/index.html" && -f "$web/halvo.js" && -f "$web/halvo.wasm" ]] || die "no built page in $web: run make web"
[[ -x "$build/halvo-capture" ]] || die "no halvo-capture in $build: run make build"
prepare_browser || die "the browser cannot be driven (the line above says why)"

node "$here/e2e.mjs" "$web" "$build/halvo-capture"
