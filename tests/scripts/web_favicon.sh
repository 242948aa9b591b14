#!/usr/bin/env bash
# The page's favicon (host/web/favicon.png, copied into the built page) is the program's own
# 32 x 32 icon as this build makes it: a change to the icon or its picture shows up here.
set -uo pipefail
build=${1:?usage: web_favicon.sh BUILD_DIR}
here=$(cd "$(dirname "$0")/../.." && pwd)
made="$build/icons/halvo-32.png"
if [[ ! -f $made ]]; then
  echo "FAIL: $made is missing: build the icons first (make build)" >&2
  exit 1
fi
if ! cmp -s "$made" "$here/host/web/favicon.png"; then
  echo "FAIL: host/web/favicon.png is not the build's $made; copy it there if the change is meant" >&2
  exit 1
fi
echo "web favicon: the page's favicon is the build's icon"
