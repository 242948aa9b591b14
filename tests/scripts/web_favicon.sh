#!/usr/bin/env bash
# The page's favicon (host/web/favicon.png, copied into the built page) is the program's own
# 32 x 32 icon as this build makes it: a change to the icon or its picture shows up here.
set -uo pipefail
build=${1:?usage: web_favicon.sh BUILD_DIR}
here=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=support/checks.sh
source "$(dirname "$0")/support/checks.sh"
made="$build/icons/halvo-32.png"
[[ -f $made ]] || die "$made is missing: build the icons first (make build)"
cmp -s "$made" "$here/host/web/favicon.png" ||
  die "host/web/favicon.png is not the build's $made; copy it there if the change is meant"
echo "web favicon: the page's favicon is the build's icon"
