# The files an installation of Halvo holds, below its prefix (the demonstration among the games,
# the capture tool among the commands, the notes with the pictures the README links); sourced by
# the install and the package tests.
# shellcheck disable=SC2034  # used by the scripts that source it
installed_files=(
  bin/halvo-capture
  games/halvo
  libexec/xscreensaver/halvo
  share/applications/halvo.desktop
  share/bash-completion/completions/halvo
  share/bash-completion/completions/halvo-capture
  share/doc/halvo/LICENSE
  share/doc/halvo/README.md
  share/doc/halvo/docs/ARCHITECTURE.md
  share/doc/halvo/docs/FIDELITY.md
  share/doc/halvo/docs/gallery/cga-x2.png
  share/doc/halvo/docs/gallery/ega-x1.png
  share/doc/halvo/docs/gallery/ega64-x1.png
  share/doc/halvo/docs/gallery/egamono-x1.png
  share/doc/halvo/docs/gallery/hercules-x1.png
  share/doc/halvo/docs/gallery/mcga-x2.png
  share/doc/halvo/docs/gallery/mda-x1.png
  share/doc/halvo/docs/gallery/vga-x1.png
  share/icons/hicolor/128x128/apps/halvo.png
  share/icons/hicolor/16x16/apps/halvo.png
  share/icons/hicolor/256x256/apps/halvo.png
  share/icons/hicolor/32x32/apps/halvo.png
  share/icons/hicolor/48x48/apps/halvo.png
  share/icons/hicolor/64x64/apps/halvo.png
  share/man/man1/halvo-capture.1
  share/man/man6/halvo.6
  share/metainfo/org.halvo.halvo.metainfo.xml
  share/xscreensaver/config/halvo.xml
)

# Runs an installed halvo-capture once: the VGA picture at noon, which must be a 640 x 480 PNG.
# Prints what went wrong and returns 1 otherwise.
captures_a_picture() {  # captures_a_picture HALVO_CAPTURE FOLDER
  local capture=$1 folder=$2 out
  if ! out=$("$capture" --start-time 43200 --png "$folder/shot.png" 2>&1); then
    echo "$capture --png failed: $out"
    return 1
  fi
  out=$(file -b "$folder/shot.png")
  if [[ $out != "PNG image data, 640 x 480, "* ]]; then
    echo "$capture --png wrote no 640 x 480 PNG: $out"
    return 1
  fi
}

# Prints each relative link of a Markdown file (to a file, not to a heading or a web page) that
# leads to no file beside it; prints nothing when every one leads somewhere.
broken_links() {  # broken_links FILE.md
  local file=$1 target
  grep -oE '\]\([^)#]+\)' "$file" | sed 's/^](//; s/)$//' | grep -vE '^[a-z]+:' | sort -u |
    while read -r target; do
      [[ -f "$(dirname "$file")/$target" ]] || echo "$file links to $target, which is not there"
    done
}

# Checks an installation's screensaver below ROOT (a prefix, or an extracted package's usr): the
# link in xscreensaver's folder of hacks leads to the installed halvo, and halvo.xml parses
# (xmllint) and uses only the elements and attributes that xscreensaver's own config files use,
# with --root on its command as theirs have. Prints what went wrong and returns 1 otherwise.
screensaver_is_installed() {  # screensaver_is_installed ROOT GAMES_DIR
  local root=$1 games=$2 hack config out
  hack="$root/libexec/xscreensaver/halvo"
  config="$root/share/xscreensaver/config/halvo.xml"
  if [[ ! -L $hack || $(realpath "$hack") != $(realpath "$root/$games/halvo") ]]; then
    echo "libexec/xscreensaver/halvo does not lead to $games/halvo: $(ls -l "$hack" 2>&1)"
    return 1
  fi
  if ! out=$(xmllint --noout "$config" 2>&1); then
    echo "xmllint refuses halvo.xml: $out"
    return 1
  fi
  if ! out=$(python3 "$(dirname "${BASH_SOURCE[0]}")/screensaver_config.py" "$config" \
    /usr/share/xscreensaver/config); then
    echo "$out"
    return 1
  fi
}
