#!/usr/bin/env bash
# Prints the menu program's --print output for a fixed set of selections and menu kinds, in an empty
# home and in a lived-in one, each under a header line; then, in the lived-in home, what choosing an
# item of each kind does: the log lines and the queued command (its id and time masked). The output
# names no temporary path, so two builds can be compared byte for byte:
#   bench/menu-selections.sh OLD/veltrip-extension OLD/veltrip-bench-lived-in-home > before.txt
#   bench/menu-selections.sh NEW/veltrip-extension NEW/veltrip-bench-lived-in-home > after.txt
#   cmp before.txt after.txt
set -euo pipefail

extension="${1:?give the path of veltrip-extension}"
seeder="${2:?give the path of veltrip-bench-lived-in-home}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# A copy without the app beside it: choosing an item queues its command and starts nothing.
mkdir -p "$work/bin"
cp "$extension" "$work/bin/veltrip-extension"
extension="$work/bin/veltrip-extension"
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

# One choice: a label, the item's path of titles, then the menu program's arguments after it.
choose() {
  local label="$1" item="$2"
  shift 2
  printf '=== choose %s: %s\n' "$label" "$item"
  "$extension" --verbose --choose "$item" "$@" 2>&1 | sed "s|$work|WORK|g" || true
  local queue="$XDG_DATA_HOME/veltrip/queue"
  if [ -d "$queue" ]; then
    for file in "$queue"/*.json; do
      [ -e "$file" ] || continue
      sed -e "s|$work|WORK|g" -e 's/"id":"[^"]*"/"id":ID/' -e 's/"createdAt":[0-9.e+-]*/"createdAt":TIME/' "$file"
      printf '\n'
      rm -f "$file"
    done
  fi
}

one=(--kind items --target "$files" -- "$files/notes.txt")
two=(--kind items --target "$files" -- "$files/notes.txt" "$files/two words.md")
printf '##### choices in the lived-in home\n'
choose "favourite" "Veltrip/Move to/Work 00" "${one[@]}"
choose "recent" "Veltrip/Copy to/Drop 1" "${one[@]}"
choose "chosen folder" "Veltrip/Copy to/Choose Folder…" "${two[@]}"
choose "repeat" "Veltrip/Copy to “Project 02” Again" "${one[@]}"
choose "show shelf" "Show Shelf" "${one[@]}"
choose "history" "Veltrip/Undo & Activity History…" "${one[@]}"
choose "settings" "Veltrip/Settings…" --kind container --target "$files"
choose "shelf set" "Veltrip/Shelf/Reopen Shelf Set/Set 1 (200)" "${one[@]}"
choose "move shelf" "Veltrip/Shelf/Move Shelf Here" "${one[@]}"
choose "copy shelf" "Veltrip/Shelf/Copy Shelf Here" --kind container --target "$files"
choose "save folder" "Veltrip/Shelf/Save Current Folder as Destination" "${one[@]}"
choose "add items" "Veltrip/Shelf/Add to Shelf" "${two[@]}"
choose "add folder" "Veltrip/Shelf/Add to Shelf" --kind sidebar --target "$files/Folder A"
choose "add toolbar" "Shelf/Add to Shelf" --kind toolbar --target "$files" -- "$files/notes.txt"
choose "batch rename" "Veltrip/Batch Rename…" "${two[@]}"
choose "rename" "Veltrip/Rename…" "${one[@]}"
choose "copy image" "Veltrip/Copy as Image" --kind items --target "$files" -- "$files/photo.jpg"
choose "image tools" "Veltrip/Resize or Convert Images…" --kind items -- "$files/photo.jpg" "$files/drawing.PNG"
choose "tags" "Veltrip/Edit Tags…" "${two[@]}"
choose "compress" "Veltrip/Compress" "${two[@]}"
choose "extract" "Veltrip/Extract…" --kind items --target "$files" -- "$files/archive.zip"
choose "select items" "Veltrip/Select Matching…" "${one[@]}"
choose "select folder" "Veltrip/Select Matching…" --kind container --target "$files" -- "$files/Folder A"
choose "compare two" "Veltrip/Compare These 2 Folders…" --kind items -- "$files/Folder A" "$files/Folder B"
choose "compare folder" "Veltrip/Compare Folders…" --kind sidebar --target "$files/Folder A"
choose "duplicates" "Veltrip/Find Duplicates…" "${one[@]}"
choose "tidy" "Veltrip/Tidy This Folder…" --kind container --target "$files"
choose "quick move" "Veltrip/Recents & Presets/Drop 0/Move Here" "${one[@]}"
choose "quick copy" "Veltrip/Recents & Presets/Drop 7/Copy Here" "${two[@]}"
choose "quick set" "Veltrip/Recents & Presets/Set 4" --kind container --target "$files"
choose "quick rename" "Veltrip/Recents & Presets/Numbered" "${two[@]}"
choose "quick sync" "Veltrip/Recents & Presets/Music" --kind container --target "$files"
choose "trash" "Veltrip/Move to Trash" "${two[@]}"
choose "delete" "Veltrip/Delete Immediately…" "${one[@]}"
choose "desktop" "Veltrip/Copy to Desktop" "${two[@]}"
choose "reference" "Veltrip/Copy Path & Details/Copy as Markdown Link" "${two[@]}"
choose "folder reference" "Veltrip/Copy Path & Details/Copy Path" --kind container --target "$files"
choose "terminal" "Veltrip/Open In/Open in Terminal" "${one[@]}"
choose "editor" "Veltrip/Open In/Open in Editor" --kind container --target "$files/Folder A"
choose "cd" "Veltrip/Open In/Copy “cd” Command" "${one[@]}"
choose "missing item" "Veltrip/Open In/Open in iTerm" "${one[@]}"
