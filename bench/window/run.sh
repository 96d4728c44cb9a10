#!/usr/bin/env bash
# Window front end benchmark: the time from the setup program's start to
# its first dialog (ASKPATH) drawn and presented in the window, under a
# private Xvfb (800x600, the window at scale 1). The program writes the
# moment of its first present to the file ZKMEDIA_FIRST_DIALOG_LOG names;
# each run is then ended. Goal: a median under 200 ms.
# Usage: bench/window/run.sh [build dir] [runs]
# Prints each run's time and the median of $runs (default 11).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../../build}" && pwd)"
runs="${2:-11}"
program="$build/bin/_tev_stf"
media="$build/media/zelkon"
[ -x "$program" ] || { echo "no $program: build the project first" >&2; exit 2; }
[ -d "$media" ] || { echo "no $media: build the media target first" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "Xvfb is missing (Debian: xvfb)" >&2; exit 2; }

work="$(mktemp -d "${TMPDIR:-/tmp}/zk-bench-window.XXXXXX")"
xvfb=""
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A display number nobody uses: Xvfb says which it took.
exec 3> "$work/displayfd"
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 200); do [ -s "$work/displayfd" ] && break; sleep 0.02; done
display=":$(head -n1 "$work/displayfd")"
[ "$display" != ":" ] || { echo "Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }

mkdir -p "$work/c/WINDOWS"
times=()
for i in $(seq "$runs"); do
  log="$work/first-$i"
  start=$EPOCHREALTIME
  DISPLAY="$display" ZKMEDIA_UI=window ZKMEDIA_FIRST_DIALOG_LOG="$log" \
    ZKMEDIA_DRIVE_C="$work/c" ZKMEDIA_DRIVE_A="$media" "$program" 'A:\' </dev/null >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 500); do [ -s "$log" ] && break; sleep 0.005; done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  [ -s "$log" ] || { echo "run $i: no dialog was shown within 2.5 s" >&2; exit 1; }
  ms=$(awk -v s="$start" -v e="$(cat "$log")" 'BEGIN { printf "%.1f", (e / 1e9 - s) * 1000 }')
  printf 'run %2d: %7.1f ms\n' "$i" "$ms"
  times+=("$ms")
done
median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
echo "first dialog presented, median of $runs: $median ms (goal: under 200 ms)"
