#!/usr/bin/env bash
# The browser frontend's costs in headless Chromium (see web_perf.mjs): builds nothing, measures
# the page that make web wrote. Usage: bench/web_perf.sh [WEB_DIR] [SECONDS] [RUNS] [QUERY]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=scripts/browser/prepare.sh
source "$here/../scripts/browser/prepare.sh"
web=${1:-build-web}
[[ -f "$web/index.html" ]] || { echo "web_perf: no built page in $web: run make web"; exit 1; }
prepare_browser || { echo "web_perf: the browser cannot be driven (the line above says why)"; exit 1; }
node "$here/web_perf.mjs" "$web" "${2:-10}" "${3:-3}" "${4:-}"
