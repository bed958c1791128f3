#!/usr/bin/env bash
# How long the menu program takes to work out a menu, next to the least any program run by the file
# manager must do: stat the selected paths. Each pair of commands runs in turn, RUNS times after a
# warm-up, and each run is timed by the shell's own microsecond clock around the command alone (no
# subshell on either side). Prints the median wall time of each side, their ratio and its goal:
#   - a selection of 1 file (goal: at most 3 times stat) and of 1,000 files;
#   - the same one file with a lived-in home (20 favourites, 8 recents, 5 Shelf sets of 200 paths,
#     presets) against the empty home (goal: at most 1.2 times).
#   bench/extension-print.sh /path/to/veltrip-extension /path/to/veltrip-bench-lived-in-home [RUNS]
set -euo pipefail

extension="${1:?give the path of veltrip-extension}"
seeder="${2:?give the path of veltrip-bench-lived-in-home}"
runs="${3:-41}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
mkdir -p "$work/files"

# Points HOME and the XDG folders at a home of its own, so nothing of the user's is read or touched.
use_home() {
  export HOME="$work/$1" XDG_DATA_HOME="$work/$1/.local/share" XDG_CONFIG_HOME="$work/$1/.config"
  export XDG_RUNTIME_DIR="$work/$1/run"
}
for home in empty lived-in; do
  use_home "$home"
  mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
done
"$seeder" "$work/lived-in/places"

for i in $(seq 1 1000); do
  case $((i % 4)) in
  0) name="photo-$i.jpg" ;; 1) name="notes-$i.txt" ;; 2) name="archive-$i.zip" ;; *) name="README-$i" ;;
  esac
  : >"$work/files/$name"
done
mapfile -t all < <(find "$work/files" -type f | sort)

# Microseconds of one run of "$@", its output discarded; the clock is read by the shell itself.
elapsed=0
time_once() {
  local start=$EPOCHREALTIME status=0
  "$@" >/dev/null 2>&1 || status=$?
  local end=$EPOCHREALTIME
  # A side that failed did not do what the other did: its time would mean nothing.
  if ((status != 0)); then
    echo "extension-print: $1 exited with status $status" >&2
    exit 1
  fi
  elapsed=$(((${end/./} - ${start/./})))
}

median() { printf '%s\n' "$@" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

# Times side A (the home named first, then its command) against side B the same way, A B A B…, and
# prints a row. A side's home is "-" when the command needs none.
compare() {
  local label="$1" goal="$2" home_a="$3" home_b="$4"
  shift 4
  local -a side_a side_b
  local target=side_a word
  for word in "$@"; do
    if [[ "$word" == "::" ]]; then
      target=side_b
      continue
    fi
    eval "$target+=(\"\$word\")"
  done
  local times_a=() times_b=() run
  for run in $(seq 0 "$runs"); do
    [[ "$home_a" != - ]] && use_home "$home_a"
    time_once "${side_a[@]}"
    ((run > 0)) && times_a+=("$elapsed")
    [[ "$home_b" != - ]] && use_home "$home_b"
    time_once "${side_b[@]}"
    ((run > 0)) && times_b+=("$elapsed")
  done
  local a b
  a=$(median "${times_a[@]}")
  b=$(median "${times_b[@]}")
  # A ratio over its goal is marked ABOVE, as the other benchmarks mark a miss; the machine's load
  # follows, to tell a quiet machine's figures from a busy one's.
  printf '%-34s %12s %12s %8s %8s%s  (%s)\n' "$label" "$a" "$b" \
    "$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.2f", a / b }')" "$goal" \
    "$(awk -v a="$a" -v b="$b" -v goal="${goal#≤ }" \
      'BEGIN { if (goal != "-" && sprintf("%.2f", a / b) + 0 > goal + 0) printf "  ABOVE" }')" \
    "$(load)"
}

# The load averages over 1, 5 and 15 minutes and the number of CPUs.
load() { printf 'load %s of %s CPUs' "$(cut -d' ' -f1-3 /proc/loadavg)" "$(nproc)"; }

printf '%-34s %12s %12s %8s %8s\n' "what" "menu (µs)" "ref (µs)" ratio goal
one=("${all[0]}")
compare "--print 1 file vs stat" "≤ 3" empty - \
  "$extension" --print --kind items --target "$work/files" -- "${one[@]}" :: stat --printf= -- "${one[@]}"
compare "--print 1,000 files vs stat" "-" empty - \
  "$extension" --print --kind items --target "$work/files" -- "${all[@]}" :: stat --printf= -- "${all[@]}"
compare "--print 1 file, lived-in vs empty" "≤ 1.2" lived-in empty \
  "$extension" --print --kind items --target "$work/files" -- "${one[@]}" :: \
  "$extension" --print --kind items --target "$work/files" -- "${one[@]}"
