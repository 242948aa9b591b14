#!/usr/bin/env bash
# Installing Halvo: cmake --install into a temporary prefix puts exactly the expected files there;
# the installed programs run, the manual pages render without warnings, the desktop entry and the
# metainfo validate, the notes' links lead to installed files, the icons have their sizes, the
# bash completion completes from the table of options (a file name with spaces whole), the window
# carries the icon, make uninstall leaves the prefix empty, and make install and uninstall take a
# PREFIX and a DESTDIR with spaces. Usage: install.sh BUILD_DIR
set -uo pipefail
build=$(realpath "${1:?usage: install.sh BUILD_DIR}")
source_dir=$(realpath "$(dirname "$0")/../..")
# shellcheck source=support/window.sh
source "$(dirname "$0")/support/window.sh"
# shellcheck source=support/installed.sh
source "$(dirname "$0")/support/installed.sh"
need man desktop-file-validate file xmllint python3 Xvfb xdotool xprop
prefix="$work/prefix"

out=$(cmake --install "$build" --prefix "$prefix" 2>&1) || die "cmake --install failed: $out"
diff <(printf '%s\n' "${installed_files[@]}" | sort) <(cd "$prefix" && find . ! -type d | sed 's|^\./||' | sort) >"$work/diff" ||
  fail "the installed files differ from the expected ones (< expected, > installed): $(cat "$work/diff")"

# The programs.
version=$("$prefix/games/halvo" --version) || fail "the installed halvo --version failed"
[[ $version =~ ^halvo\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "the installed halvo --version said: $version"
out=$(captures_a_picture "$prefix/bin/halvo-capture" "$work") || fail "$out"
out=$("$prefix/bin/halvo-capture" --adapter ega 2>&1)
status=$?
[[ $status -eq 2 && $out == *"nothing to write; give --png FILE, --gif FILE or --trace FILE"* ]] ||
  fail "halvo-capture without an output gave status $status and said: $out"

out=$(screensaver_is_installed "$prefix" games) || fail "$out"

# The manual pages: no warnings, and the sections a reader looks for.
for page in share/man/man6/halvo.6 share/man/man1/halvo-capture.1; do
  warnings=$(man --warnings -l "$prefix/$page" 2>&1 >/dev/null)
  [[ -z $warnings ]] || fail "man --warnings -l $page warned: $warnings"
  text=$(MANWIDTH=80 man -l "$prefix/$page" 2>/dev/null)
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS "EXIT STATUS" EXAMPLES; do
    grep -q "^$section" <<<"$text" || fail "$page has no $section section"
  done
done
grep -q "HALVO_SCALING" <(MANWIDTH=80 man -l "$prefix/share/man/man6/halvo.6" 2>/dev/null) ||
  fail "halvo.6 has no ENVIRONMENT entry for HALVO_SCALING"

# The desktop entry, which starts halvo where it was installed, and the metainfo.
out=$(desktop-file-validate "$prefix/share/applications/halvo.desktop" 2>&1) || fail "desktop-file-validate: $out"
command=$(sed -n 's/^Exec=//p' "$prefix/share/applications/halvo.desktop")
[[ $command == "$prefix/games/halvo" ]] || fail "the desktop entry runs '$command', not $prefix/games/halvo"
[[ $($command --version 2>&1) == "$version" ]] || fail "the desktop entry's command does not run halvo"
grep -qx 'Categories=Game;Amusement;' "$prefix/share/applications/halvo.desktop" || fail "the desktop entry is not in the Game category"
grep -qx 'Terminal=false' "$prefix/share/applications/halvo.desktop" || fail "the desktop entry asks for a terminal"
if command -v appstreamcli >/dev/null; then
  # As a packager runs it, network checks included: a screenshot address that does not answer
  # fails it.
  out=$(appstreamcli validate --pedantic "$prefix/share/metainfo/org.halvo.halvo.metainfo.xml" 2>&1) ||
    fail "appstreamcli validate --pedantic: $out"
  for element in '<project_license>MIT</project_license>' '<content_rating type="oars-1.1"'; do
    grep -qF "$element" "$prefix/share/metainfo/org.halvo.halvo.metainfo.xml" ||
      fail "the metainfo has no $element"
  done
  grep -q "<release version=\"${version#halvo }\"" "$prefix/share/metainfo/org.halvo.halvo.metainfo.xml" ||
    fail "the metainfo does not name release ${version#halvo }"
fi

# The notes: every link of the README and the fidelity notes leads to an installed file.
for notes in README.md docs/FIDELITY.md; do
  out=$(broken_links "$prefix/share/doc/halvo/$notes")
  [[ -z $out ]] || fail "$out"
done
grep -q '(docs/gallery/vga-x1.png)' "$prefix/share/doc/halvo/README.md" ||
  fail "the installed README does not show the VGA picture"
# The pictures the notes show are small; the animation (most of a megabyte) stays in the sources.
large=$(find "$prefix/share/doc" -type f -size +200k)
[[ -z $large ]] || fail "the installed notes hold files over 200 KB: $large"

# The icons: each of its size, with a transparent background round the ring.
for size in 16 32 48 64 128 256; do
  out=$(file -b "$prefix/share/icons/hicolor/${size}x${size}/apps/halvo.png")
  [[ $out == "PNG image data, $size x $size, 8-bit/color RGBA"* ]] || fail "the ${size}x${size} icon is: $out"
done

# The bash completion: the options and values of the shared table.
completes() {  # completes COMMAND WORDS... -- EXPECTED
  local command=$1 words=() expected
  shift
  while [[ $1 != -- ]]; do words+=("$1"); shift; done
  expected=$2
  got=$(bash -c '
    source "$1"; shift; function=$1; shift
    COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    "$function"; printf "%s " "${COMPREPLY[@]}"' _ \
    "$prefix/share/bash-completion/completions/$command" "_${command//-/_}" "$command" "${words[@]}")
  [[ ${got% } == "$expected" ]] || fail "completing '$command ${words[*]}' gave '${got% }', wanted '$expected'"
}
completes halvo --ad -- "--adapter"
completes halvo --adapter eg -- "ega ega64 egamono"
completes halvo --adapter = h -- "hercules"
completes halvo --sc -- "--scaling"
completes halvo --scaling "" -- "sharp integer"
completes halvo --frontend t -- "terminal"
completes halvo --f -- "--frontend --fullscreen"
completes halvo --text-rows "" -- "25 43 50"
completes halvo --memory "" -- ""
completes halvo-capture --s -- "--start-time --seconds --scale"
completes halvo-capture --f -- ""
completes halvo-capture --adapter m -- "mcga mda"
touch "$work/events.txt"
completes halvo-capture --input "$work/ev" -- "$work/events.txt"
# A file name with spaces (or a pattern's characters) is one completion, whole.
touch "$work/two words.txt" "$work/star*.txt"
for name in "two words.txt" "star*.txt"; do
  got=$(bash -c '
    source "$1"; COMP_WORDS=(halvo-capture --png "$2"); COMP_CWORD=2
    _halvo_capture; printf "%s\n" "${#COMPREPLY[@]}" "${COMPREPLY[@]}"' _ \
    "$prefix/share/bash-completion/completions/halvo-capture" "$work/${name:0:3}")
  [[ $got == "1"$'\n'"$work/$name" ]] || fail "completing a file named '$name' gave: $got"
done
# Every option --help names is completed, and nothing else.
for command in halvo halvo-capture; do
  [[ $command == halvo ]] && folder=games || folder=bin
  listed=$("$prefix/$folder/$command" --help | grep -oE '^  --[a-z-]+' | sed 's/^ *//' | sort | tr '\n' ' ')
  offered=$(bash -c 'source "$1"; COMP_WORDS=("$2" "--"); COMP_CWORD=1; "$3"; printf "%s\n" "${COMPREPLY[@]}"' _ \
    "$prefix/share/bash-completion/completions/$command" "$command" "_${command//-/_}" | sort | tr '\n' ' ')
  [[ $listed == "$offered" ]] || fail "$command --help lists '$listed' but the completion offers '$offered'"
done

# The window carries the icon, under a virtual X server.
start_display 1024x768x24
"$prefix/games/halvo" --frontend window </dev/null >/dev/null 2>"$work/stderr" &
run=$!
window=$(timeout 10 xdotool search --sync --pid "$run" --name "^Halvo$" | head -n1)
icon=$([[ -n $window ]] && xprop -id "$window" _NET_WM_ICON 2>&1 | head -n1)
kill "$run"
wait "$run"
run=""
stop_display
[[ $icon == *"Icon (64 x 64)"* ]] || fail "the installed halvo's window has no 64 x 64 icon: $icon $(head -5 "$work/stderr")"

# make uninstall takes away all that was installed, and the folders that held it.
if ! out=$(make --no-print-directory -C "$source_dir" uninstall BUILD="$build" PREFIX="$prefix" 2>&1); then
  fail "make uninstall failed: $out"
fi
left=$(cd "$prefix" && find . -mindepth 1)
[[ -z $left ]] || fail "make uninstall left in the prefix: $left"

# make install and make uninstall with spaces in PREFIX and DESTDIR (-o programs: the build is
# there, only the recipes are tried).
spaced="$work/p q" staged="$work/d q"
for destdir in "" "$staged"; do
  if ! out=$(DESTDIR=$destdir make --no-print-directory -C "$source_dir" -o programs install \
    BUILD="$build" PREFIX="$spaced" 2>&1); then
    fail "make install PREFIX='$spaced' DESTDIR='$destdir' failed: $(tail -3 <<<"$out")"
    continue
  fi
  [[ -x $destdir$spaced/games/halvo && -x $destdir$spaced/bin/halvo-capture ]] ||
    fail "make install PREFIX='$spaced' DESTDIR='$destdir' did not install the programs there"
  DESTDIR=$destdir make --no-print-directory -C "$source_dir" uninstall BUILD="$build" \
    PREFIX="$spaced" >/dev/null 2>&1 || fail "make uninstall PREFIX='$spaced' DESTDIR='$destdir' failed"
  left=$(cd "$destdir$spaced" && find . -mindepth 1)
  [[ -z $left ]] || fail "make uninstall PREFIX='$spaced' DESTDIR='$destdir' left: $left"
done

finish "install: all checks passed"
