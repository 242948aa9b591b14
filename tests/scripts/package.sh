#!/usr/bin/env bash
# The Debian packages: make deb builds them with dpkg-buildpackage from debian/, twice, from two
# copies of the sources at different paths, and the two sets of .debs are identical byte for
# byte; lintian finds nothing at error or warning level in the .changes (the source and every
# .deb); scripts/deps.sh installs every Build-Depends; the control files name the section, the
# libraries' packages and the console fonts; the packages hold exactly the installed files (the
# manual pages compressed, the copyright and changelog added), hardened programs without the
# build's paths; and the programs, extracted with dpkg -x, run. Usage: package.sh BUILD_DIR
set -uo pipefail
build=$(realpath "${1:?usage: package.sh BUILD_DIR}")
source_dir=$(realpath "$(dirname "$0")/../..")
# shellcheck source=support/checks.sh
source "$(dirname "$0")/support/checks.sh"
# shellcheck source=support/installed.sh
source "$(dirname "$0")/support/installed.sh"
need dpkg-buildpackage dpkg-parsechangelog dpkg-deb dpkg lintian file readelf cmp xmllint python3
scratch_folder

# What a fresh machine is given for make deb: every Build-Depends (debhelper-compat comes with
# debhelper), and build-essential, which dpkg-buildpackage takes for granted.
given=$(bash "$source_dir/scripts/deps.sh" package --list)
build_depends=$(sed -n '/^Build-Depends:/,/^[^ ]/{/^ /p}' "$source_dir/debian/control" |
  sed 's/^ *//; s/[ ,(].*//; s/^debhelper-compat$/debhelper/')
[[ -n $build_depends ]] || fail "found no Build-Depends in debian/control"
for package in $build_depends build-essential; do
  grep -qx "$package" <<<"$given" || fail "scripts/deps.sh package does not install $package"
done

# Two builds at once, each with every core, at paths of different lengths.
jobs=$(nproc)
for copy in first second-build; do
  mkdir -p "$work/$copy.debs"
  make --no-print-directory -C "$source_dir" deb DEB_BUILD="$work/$copy" DEB_DIR="$work/$copy.debs" \
    JOBS="$jobs" >"$work/$copy.log" 2>&1 &
done
built=0
for run in $(jobs -p); do wait "$run" && built=$((built + 1)); done
if [[ $built -ne 2 ]]; then
  for copy in first second-build; do
    fail "make deb in $copy: $(tail -15 "$work/$copy.log")"
  done
  die "make deb did not build both copies"
fi

version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
[[ $("$build/halvo" --version) == "halvo $version" ]] ||
  fail "debian/changelog is at $version, the build at $("$build/halvo" --version)"
released=$(date -u -d "$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Date)" +%F)
grep -q "<release version=\"$version\" date=\"$released\"" "$build/org.halvo.halvo.metainfo.xml" ||
  fail "the metainfo's release is not $version of $released, as in debian/changelog"
architecture=$(dpkg --print-architecture)
changes="$work/first/halvo_${version}_${architecture}.changes"
[[ -f $changes ]] || die "make deb wrote no $(basename "$changes"): $(ls "$work/first")"
debs=$(cd "$work/first" && ls ./*.deb | sed 's|^\./||')
for package in halvo halvo-capture halvo-dbgsym halvo-capture-dbgsym; do
  grep -qx "${package}_${version}_${architecture}.deb" <<<"$debs" || fail "make deb built no $package: $debs"
done
delivered=$(ls "$work/first.debs")
[[ $delivered == "halvo-capture_${version}_${architecture}.deb"$'\n'"halvo_${version}_${architecture}.deb" ]] ||
  fail "make deb delivered to DEB_DIR: $delivered"

# Reproducible: the second build's .debs are the first's, byte for byte.
for deb in $debs; do
  if ! cmp -s "$work/first/$deb" "$work/second-build/$deb"; then
    differing=$(diff <(dpkg-deb -I "$work/first/$deb" md5sums 2>/dev/null) \
      <(dpkg-deb -I "$work/second-build/$deb" md5sums 2>/dev/null) | sed -n 's/^> [0-9a-f]* *//p')
    fail "the two builds' $deb differ (files whose contents differ: ${differing:-none, so the archive metadata})"
  fi
done

# Lintian, pedantic, has nothing to say at error or warning level; what it says below that is
# fixed or overridden in debian/, each override with its reason.
if ! out=$(lintian --pedantic --fail-on error,warning "$changes" 2>&1); then
  fail "lintian --pedantic --fail-on error,warning: $out"
fi

# The control files.
check_control() {  # check_control PACKAGE SECTION DEPENDS...
  local package=$1 section=$2 info depends
  shift 2
  info=$(dpkg-deb --info "$work/first/${package}_${version}_${architecture}.deb")
  field() { sed -n "s/^ $1: //p" <<<"$info"; }
  [[ $(field Package) == "$package" ]] || fail "$package: Package: $(field Package)"
  [[ $(field Version) == "$version" ]] || fail "$package: Version: $(field Version), wanted $version"
  [[ $(field Architecture) == "$architecture" ]] || fail "$package: Architecture: $(field Architecture)"
  [[ $(field Section) == "$section" ]] || fail "$package: Section: $(field Section), wanted $section"
  [[ $(field Maintainer) =~ ^.+\ \<.+@.+\>$ ]] || fail "$package: Maintainer: $(field Maintainer)"
  grep -q '^ Description: .\+' <<<"$info" || fail "$package has no description"
  grep -q '^  Halvo re-creates' <<<"$info" || fail "$package has no long description"
  depends=$(field Depends)
  for dependency in "$@"; do
    [[ ", $depends," == *", $dependency"[\ ,]* ]] || fail "$package: Depends lacks $dependency: $depends"
  done
  # The console fonts are compiled in: the package that installs them is no dependency.
  [[ $depends != *console-setup* ]] || fail "$package depends on the console fonts' package: $depends"
}
check_control halvo games libsdl2-2.0-0 libx11-6 libpng16-16 libc6 libstdc++6
check_control halvo-capture graphics libpng16-16 libgif7 libc6 libstdc++6

# The files: the installed ones, each in its package, the manual pages compressed, the licence
# as the copyright file, and each package's changelog and lintian overrides.
expected_files() {  # expected_files PACKAGE
  local file
  for file in "${installed_files[@]}"; do
    case $file in
      share/doc/halvo/LICENSE) continue ;;
      bin/* | */completions/halvo-capture | share/man/man1/*) [[ $1 == halvo-capture ]] || continue ;;
      *) [[ $1 == halvo ]] || continue ;;
    esac
    [[ $file == share/man/* ]] && file+=.gz
    echo "usr/$file"
  done
  printf '%s\n' "usr/share/doc/$1/copyright" "usr/share/doc/$1/changelog.gz" "usr/share/lintian/overrides/$1"
}
for package in halvo halvo-capture; do
  deb="$work/first/${package}_${version}_${architecture}.deb"
  diff <(expected_files "$package" | sort) \
    <(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' | sort) >"$work/diff" ||
    fail "$package's files differ from the expected ones (< expected, > in the package): $(cat "$work/diff")"
  dpkg -x "$deb" "$work/root" || fail "dpkg -x $package failed"
done
cmp -s "$work/root/usr/share/doc/halvo/copyright" "$source_dir/debian/copyright" ||
  fail "the package's copyright file is not debian/copyright"
for notes in README.md docs/FIDELITY.md; do
  out=$(broken_links "$work/root/usr/share/doc/halvo/$notes")
  [[ -z $out ]] || fail "$out"
done
grep -qx 'Exec=/usr/games/halvo' "$work/root/usr/share/applications/halvo.desktop" ||
  fail "the packaged desktop entry does not run /usr/games/halvo: $(grep Exec "$work/root/usr/share/applications/halvo.desktop")"

# The programs: stripped, hardened (position-independent, bound at start, stack protector,
# fortified calls), free of the build's paths, and they run.
for program in usr/games/halvo usr/bin/halvo-capture; do
  binary="$work/root/$program"
  [[ $(file -b "$binary") == *", stripped"* ]] || fail "$program is not stripped: $(file -b "$binary")"
  dynamic=$(readelf -d "$binary")
  grep -q 'FLAGS_1.*PIE' <<<"$dynamic" || fail "$program is not position-independent"
  grep -q 'FLAGS.*BIND_NOW' <<<"$dynamic" || fail "$program is not bound at start (-z now)"
  symbols=$(readelf --dyn-syms -W "$binary")
  grep -q '__stack_chk_fail' <<<"$symbols" || fail "$program has no stack protector"
  grep -qE '__[a-z]+_chk@' <<<"$symbols" || fail "$program calls no fortified function"
  # The console fonts are in the program, not looked for on the system.
  ! grep -qaF /usr/share/consolefonts "$binary" || fail "$program still reads the system's console fonts"
done
for copy in first second-build; do
  leaks=$(grep -rlF "$work/$copy" "$work/root")
  [[ -z $leaks ]] || fail "the packaged files hold the build's path $work/$copy: $leaks"
done
[[ $("$work/root/usr/games/halvo" --version) == "halvo $version" ]] || fail "the packaged halvo --version did not answer"
out=$(screensaver_is_installed "$work/root/usr" games) || fail "$out"
out=$(captures_a_picture "$work/root/usr/bin/halvo-capture" "$work") || fail "$out"

finish "package: all checks passed"
