#!/usr/bin/env bash
# The browser frontend's costs in headless Chromium (see web_perf.mjs): builds nothing, measures
# the page that make web wrote. Usage: bench/web_perf.sh [WEB_DIR] [SECONDS] [RUNS] [QUERY]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
web=${1:-build-web}
[[ -f "$web/index.html" ]] || { echo "web_perf: no built page in $web: run make web"; exit 1; }
chromium=${HALVO_CHROMIUM:-$(command -v chromium || true)}
[[ -n "$chromium" ]] || { echo "web_perf: no Chromium: install the Debian package chromium or set HALVO_CHROMIUM"; exit 1; }
"$here/../tests/web/install.sh"
HALVO_CHROMIUM=$chromium node "$here/web_perf.mjs" "$web" "${2:-10}" "${3:-3}" "${4:-}"
