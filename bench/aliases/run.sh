#!/usr/bin/env bash
# Alias cost: FLOPVER creation runs over 24,000 long names sharing their
# first characters (every one listed under an alias) against 24,000 plain
# 8.3 names of the same sizes (goal: the long names at most 3x the plain).
# A directory of n entries is named in O(n log n), so the two stay close.
# Usage: bench/aliases/run.sh [build dir] [work dir] [count]
# Each timing is the best of $ZK_BENCH_REPEAT runs (default 5); the two
# kinds run in turn in every round.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../../build}" && pwd)"
work="${2:-${TMPDIR:-/tmp}/zk-bench-aliases}"
count="${3:-24000}"
repeat="${ZK_BENCH_REPEAT:-5}"
flopver="$build/bin/flopver"
[ -x "$flopver" ] || { echo "no $flopver: build the flopver target first" >&2; exit 2; }

mkdir -p "$work"
make_files() {  # make_files <dir> <format>: $count files of 100 to 400 bytes
  local dir="$1" format="$2"
  [ -f "$dir/.made-$count" ] && return
  rm -rf "$dir" && mkdir -p "$dir"
  python3 - "$dir" "$count" "$format" <<'PY'
import os, random, sys
d, n, fmt = sys.argv[1], int(sys.argv[2]), sys.argv[3]
r = random.Random(n)
for i in range(n):
    with open(os.path.join(d, fmt % i), "wb") as f:
        f.write(r.randbytes(100 + r.randrange(300)))
PY
  touch "$dir/.made-$count"
}
make_files "$work/long" "longname_%05d.txt"
make_files "$work/plain" "F%07d.DAT"

# wall <dir>: the wall time (s) of one creation run over <dir>.
wall() {
  local start end
  rm -f "$1/DISKFILE.CHK"
  start=$EPOCHREALTIME
  ZKMEDIA_DRIVE_A="$1" "$flopver" a: -q <<<BENCH >"$work/out.txt" 2>&1 || true
  end=$EPOCHREALTIME
  grep -q '^Done!$' "$work/out.txt" || { echo "the run over $1 did not end with Done!" >&2; exit 1; }
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }'
}
long=() plain=()
for _ in $(seq "$repeat"); do
  long+=("$(wall "$work/long")")
  plain+=("$(wall "$work/plain")")
done
records=$(grep -c '^FILE: LON~' "$work/long/DISKFILE.CHK" || true)
[ "$records" -eq "$count" ] || { echo "$records of $count long names recorded" >&2; exit 1; }
min() { printf '%s\n' "$@" | sort -g | head -n1; }
t_long=$(min "${long[@]}")
t_plain=$(min "${plain[@]}")
printf '%-44s %8.3f s\n' "flopver a: -q, $count long names" "$t_long" "flopver a: -q, $count plain names" "$t_plain"
awk -v l="$t_long" -v p="$t_plain" 'BEGIN { printf "long names / plain names                      %.2f  (goal <= 3)\n", l / p }'
