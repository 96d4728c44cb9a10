#!/usr/bin/env bash
# FLOPVER benchmarks, side by side with md5sum and rhash:
#   1. a creation run over one 512 MiB file against `md5sum` and
#      `rhash --crc32 --md5` on the same file (goal: at most 1.10x md5sum,
#      and faster than rhash);
#   2. comparison runs over 2,000 and 20,000 small files (goal: the larger
#      at most 12x the smaller, peak resident memory under 16 MiB).
# Usage: bench/flopver/run.sh [build dir] [work dir]
# Each timing is the best of $ZK_BENCH_REPEAT runs (default 5), warm cache;
# the big file's three programs run in turn, and the ratios of each round
# are shown too.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../../build}" && pwd)"
work="${2:-${TMPDIR:-/tmp}/zk-bench-flopver}"
repeat="${ZK_BENCH_REPEAT:-5}"
flopver="$build/bin/flopver"
[ -x "$flopver" ] || { echo "no $flopver: build the flopver target first" >&2; exit 2; }
command -v rhash >/dev/null || { echo "rhash is missing (scripts/install-deps installs it)" >&2; exit 2; }

mkdir -p "$work"
make_small() {  # make_small <dir> <count>: files of 200 to 1,400 bytes
  local dir="$1" count="$2"
  [ -f "$dir/.made-$count" ] && return
  rm -rf "$dir" && mkdir -p "$dir"
  python3 - "$dir" "$count" <<'PY'
import os, random, sys
d, n = sys.argv[1], int(sys.argv[2])
r = random.Random(n)
for i in range(n):
    with open(os.path.join(d, "F%07d.DAT" % i), "wb") as f:
        f.write(r.randbytes(200 + r.randrange(1200)))
PY
  touch "$dir/.made-$count"
}
if [ ! -f "$work/big/BIG.BIN" ]; then
  mkdir -p "$work/big"
  head -c $((512 * 1024 * 1024)) /dev/urandom > "$work/big/BIG.BIN"
fi
make_small "$work/small2k" 2000
make_small "$work/small20k" 20000

# best <label> <command...>: the best wall time (s, to the microsecond)
# and the peak RSS (KiB, from /usr/bin/time) of that best run.
best() {
  local label="$1" t m bt="" bm="" start end
  shift
  for _ in $(seq "$repeat"); do
    start=$EPOCHREALTIME
    /usr/bin/time -f "%M" -o "$work/time.out" "$@" </dev/null >/dev/null 2>"$work/err.out" || true
    end=$EPOCHREALTIME
    t=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }')
    read -r m < "$work/time.out"
    if [ -z "$bt" ] || awk "BEGIN{exit !($t < $bt)}"; then bt=$t; bm=$m; fi
  done
  printf '%-34s %8.3f s %9d KiB\n' "$label" "$bt" "$bm" >&2
  echo "$bt $bm"
}

# wall <command...>: the wall time of one run (s, to the microsecond).
wall() {
  local start end
  start=$EPOCHREALTIME
  "$@" >/dev/null 2>"$work/err.out" || true
  end=$EPOCHREALTIME
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }'
}
creation() {  # one creation run over the big file, label typed on stdin
  ZKMEDIA_DRIVE_A="$work/big" "$flopver" a: <<<BENCH
}
# The three run in turn in every round, so that a change in the machine's
# load touches them alike; best and median over the rounds.
cat "$work/big/BIG.BIN" > /dev/null
echo "== one 512 MiB file ($repeat rounds side by side)" >&2
flop=() md5=() rh=()
for _ in $(seq "$repeat"); do
  rm -f "$work/big/DISKFILE.CHK"
  flop+=("$(wall creation)")
  md5+=("$(wall md5sum "$work/big/BIG.BIN")")
  rh+=("$(wall rhash --crc32 --md5 "$work/big/BIG.BIN")")
done
rm -f "$work/big/DISKFILE.CHK"
# stats <values...>: "best median"
stats() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.6f %.6f\n", v[1], m }'; }
read -r t_flop m_flop < <(stats "${flop[@]}")
read -r t_md5 m_md5 < <(stats "${md5[@]}")
read -r t_rhash m_rhash < <(stats "${rh[@]}")
printf '%-34s best %8.3f s  median %8.3f s\n' "flopver a: (creation run)" "$t_flop" "$m_flop" \
  "md5sum" "$t_md5" "$m_md5" "rhash --crc32 --md5" "$t_rhash" "$m_rhash" >&2
# Ratios of the runs of one round, then their best and median.
read -r r_md5 rm_md5 < <(stats $(for i in "${!flop[@]}"; do awk -v f="${flop[$i]}" -v m="${md5[$i]}" 'BEGIN { print f / m }'; done))
read -r r_rh rm_rh < <(stats $(for i in "${!flop[@]}"; do awk -v f="${flop[$i]}" -v r="${rh[$i]}" 'BEGIN { print f / r }'; done))

echo "== comparison runs over small files (best of $repeat)" >&2
for n in 2k 20k; do
  rm -f "$work/small$n/DISKFILE.CHK"
  echo BENCH | ZKMEDIA_DRIVE_A="$work/small$n" "$flopver" a: -q >/dev/null
done
read -r t_2k m_2k < <(best "flopver a: -q, 2,000 files" env ZKMEDIA_DRIVE_A="$work/small2k" "$flopver" a: -q)
read -r t_20k m_20k < <(best "flopver a: -q, 20,000 files" env ZKMEDIA_DRIVE_A="$work/small20k" "$flopver" a: -q)
if ! ZKMEDIA_DRIVE_A="$work/small20k" "$flopver" a: -q | grep -q '^Done!$'; then
  echo "the comparison run over 20,000 files did not pass" >&2
  exit 1
fi

echo "== ratios"
awk -v f="$t_flop" -v m="$t_md5" -v r="$t_rhash" -v a="$t_2k" -v b="$t_20k" -v rss="$m_20k" \
    -v rm1="$r_md5" -v rm2="$rm_md5" -v rr1="$r_rh" -v rr2="$rm_rh" 'BEGIN {
  printf "creation run / md5sum            %.3f  (goal <= 1.10; per round best %.3f, median %.3f)\n", f / m, rm1, rm2
  printf "creation run / rhash crc32+md5   %.3f  (goal < 1; per round best %.3f, median %.3f)\n", f / r, rr1, rr2
  printf "20,000 files / 2,000 files       %.2f  (goal <= 12)\n", b / a
  printf "peak RSS, 20,000 files           %.1f MiB  (goal < 16)\n", rss / 1024
}'
