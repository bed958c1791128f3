#!/usr/bin/env bash
# How long the menu program takes to work out a menu, next to the least any program run by the file
# manager must do: stat the selected paths. Prints the median wall time of each and their ratio for a
# selection of 1 and of 1,000 files. A ratio, not a pass or fail: machines differ.
#   bench/extension-print.sh /path/to/veltrip-extension [RUNS]
set -euo pipefail

extension="${1:?give the path of veltrip-extension}"
runs="${2:-25}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# A home of its own, so the menu reads empty stored lists and nothing of the user's is touched.
export HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" XDG_CONFIG_HOME="$work/home/.config"
export XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=offscreen
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" "$work/files"
chmod 700 "$XDG_RUNTIME_DIR"

for i in $(seq 1 1000); do
  case $((i % 4)) in
  0) name="photo-$i.jpg" ;; 1) name="notes-$i.txt" ;; 2) name="archive-$i.zip" ;; *) name="README-$i" ;;
  esac
  : >"$work/files/$name"
done
mapfile -t all < <(find "$work/files" -type f | sort)

# Median of the wall times, in microseconds, of `runs` runs of the command.
median_us() {
  local times=() start end
  for _ in $(seq 1 "$runs"); do
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    times+=($(((end - start) / 1000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'
}

printf '%-10s %14s %14s %8s\n' selection "menu (µs)" "stat (µs)" ratio
for count in 1 1000; do
  paths=("${all[@]:0:$count}")
  menu=$(median_us "$extension" --print --kind items --target "$work/files" -- "${paths[@]}")
  reference=$(median_us stat --printf='' -- "${paths[@]}")
  printf '%-10s %14s %14s %8s\n' "$count" "$menu" "$reference" "$(awk -v a="$menu" -v b="$reference" 'BEGIN { printf "%.1f", a / b }')"
done
