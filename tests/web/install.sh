#!/usr/bin/env bash
# Installs the browser tests' npm packages exactly as package-lock.json pins them (npm ci), unless
# they are already there as pinned. Chromium itself is the system's: nothing is downloaded for it.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
installed="$here/node_modules/.package-lock.json"
if [[ -f "$installed" && "$installed" -nt "$here/package-lock.json" ]]; then
  exit 0
fi
echo "Installing the browser tests' npm packages (npm ci in tests/web)"
PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --prefix "$here" --no-audit --no-fund --loglevel=error
