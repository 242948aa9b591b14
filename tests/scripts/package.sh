#!/usr/bin/env bash
# The Debian package: make deb builds halvo_<version>_<arch>.deb (in a build folder of its own
# below BUILD_DIR, kept between runs), whose control file names the libraries' packages and the
# console fonts, a maintainer and a description, which holds exactly the installed files under
# /usr, and whose extracted programs run. Usage: package.sh BUILD_DIR
set -uo pipefail
build=$(realpath "${1:?usage: package.sh BUILD_DIR}")
source_dir=$(realpath "$(dirname "$0")/../..")
source "$(dirname "$0")/support/checks.sh"
source "$(dirname "$0")/support/installed.sh"
for tool in dpkg-deb dpkg file cpack; do
  command -v "$tool" >/dev/null || { echo "FAIL: the package test needs $tool: run make test (scripts/deps.sh installs it)"; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! make --no-print-directory -C "$source_dir" deb DEB_BUILD="$build/package-test" DEB_DIR="$work" JOBS=2 >"$work/make.log" 2>&1; then
  echo "FAIL: make deb failed:"
  tail -20 "$work/make.log"
  exit 1
fi

version=$("$build/halvo" --version | cut -d' ' -f2)
architecture=$(dpkg --print-architecture)
deb="$work/halvo_${version}_${architecture}.deb"
[[ -f $deb ]] || { echo "FAIL: make deb wrote no $(basename "$deb"): $(ls "$work")"; exit 1; }

info=$(dpkg-deb --info "$deb")
field() { sed -n "s/^ $1: //p" <<<"$info"; }
[[ $(field Package) == halvo ]] || fail "Package: $(field Package)"
[[ $(field Version) == "$version" ]] || fail "Version: $(field Version), wanted $version"
[[ $(field Architecture) == "$architecture" ]] || fail "Architecture: $(field Architecture)"
[[ $(field Section) == games ]] || fail "Section: $(field Section)"
[[ -n $(field Maintainer) ]] || fail "the package has no maintainer"
grep -q '^ Description: .\+' <<<"$info" || fail "the package has no description"
grep -q '^  Halvo re-creates' <<<"$info" || fail "the package has no long description"
depends=$(field Depends)
for package in console-setup-linux libsdl2-2.0-0 libpng16-16 libgif7 zlib1g libc6 libstdc++6; do
  [[ ", $depends," == *", $package"[\ ,]* ]] || fail "Depends lacks $package: $depends"
done

diff <(printf '%s\n' "${installed_files[@]/#/usr/}" | sort) \
  <(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' | sort) >"$work/diff" ||
  fail "the package's files differ from the installed ones (< expected, > in the package): $(cat "$work/diff")"

dpkg -x "$deb" "$work/root" || fail "dpkg -x failed"
[[ $("$work/root/usr/bin/halvo" --version) == "halvo $version" ]] || fail "the packaged halvo --version did not answer"
out=$(captures_a_picture "$work/root/usr/bin/halvo-capture" "$work") || fail "$out"
[[ $(file -b "$work/root/usr/bin/halvo") != *"not stripped"* ]] || fail "the packaged halvo is not stripped"

[[ $failures -eq 0 ]] && echo "package: all checks passed"
exit $((failures > 0))
