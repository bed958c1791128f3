#!/usr/bin/env bash
# Prints the menu program's --print output for a fixed set of selections and menu kinds, in an empty
# home and in a lived-in one, each under a header line. The output names no temporary path, so two
# builds can be compared byte for byte:
#   bench/menu-selections.sh OLD/veltrip-extension OLD/veltrip-bench-lived-in-home > before.txt
#   bench/menu-selections.sh NEW/veltrip-extension NEW/veltrip-bench-lived-in-home > after.txt
#   cmp before.txt after.txt
set -euo pipefail

extension="${1:?give the path of veltrip-extension}"
seeder="${2:?give the path of veltrip-bench-lived-in-home}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
files="$work/files"
mkdir -p "$files/Folder A" "$files/Folder B" "$files/Folder A/inner"
for name in notes.txt photo.jpg drawing.PNG archive.zip README .hidden "two words.md"; do
  : >"$files/$name"
done
ln -s "$files/Folder B" "$files/link to B"

use_home() {
  export HOME="$work/$1" XDG_DATA_HOME="$work/$1/.local/share" XDG_CONFIG_HOME="$work/$1/.config"
  export XDG_RUNTIME_DIR="$work/$1/run" QT_QPA_PLATFORM=offscreen
  mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
}

# One case: a label, then the menu program's arguments after --print.
show() {
  local label="$1"
  shift
  printf '=== %s\n' "$label"
  "$extension" --print "$@" || printf '(exit %s)\n' "$?"
}

cases() {
  show "one file" --kind items --target "$files" -- "$files/notes.txt"
  show "one image" --kind items --target "$files" -- "$files/photo.jpg"
  show "two images" --kind items --target "$files" -- "$files/photo.jpg" "$files/drawing.PNG"
  show "one zip" --kind items --target "$files" -- "$files/archive.zip"
  show "no extension" --kind items --target "$files" -- "$files/README"
  show "hidden file" --kind items --target "$files" -- "$files/.hidden"
  show "two folders" --kind items --target "$files" -- "$files/Folder A" "$files/Folder B"
  show "folder and link" --kind items --target "$files" -- "$files/Folder A" "$files/link to B"
  show "one folder" --kind items --target "$files" -- "$files/Folder A"
  show "mixed four" --kind items --target "$files" -- "$files/notes.txt" "$files/photo.jpg" \
    "$files/archive.zip" "$files/Folder A"
  show "items without target" --kind items -- "$files/two words.md"
  show "missing file" --kind items --target "$files" -- "$files/gone.txt"
  show "container" --kind container --target "$files"
  show "container with selection" --kind container --target "$files" -- "$files/Folder A" "$files/Folder B"
  show "sidebar" --kind sidebar --target "$files/Folder A"
  show "toolbar" --kind toolbar --target "$files"
  show "toolbar with selection" --kind toolbar --target "$files" -- "$files/notes.txt"
  show "container missing target" --kind container --target "$files/gone"
  show "default kind with paths" -- "$files/notes.txt"
  show "default kind with target" --target "$files"
}

use_home empty
printf '##### empty home\n'
cases
use_home lived-in
"$seeder" "$work/lived-in/data"
printf '##### lived-in home\n'
cases
