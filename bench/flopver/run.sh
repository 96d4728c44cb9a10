#!/usr/bin/env bash
# FLOPVER benchmarks, side by side with md5sum and rhash:
#   1. a creation run over one 512 MiB file against `md5sum` and
#      `rhash --crc32 --md5` on the same file (goal: at most 1.10x md5sum,
#      and faster than rhash);
#   2. comparison runs over 2,000 and 20,000 small files (goal: the larger
#      at most 12x the smaller, peak resident memory under 16 MiB).
# Usage: bench/flopver/run.sh [build dir] [work dir]
# Each timing is the best of $ZK_BENCH_REPEAT runs (default 5), warm cache.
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

cat "$work/big/BIG.BIN" > /dev/null
echo "== one 512 MiB file (best of $repeat)" >&2
creation() { rm -f "$work/big/DISKFILE.CHK"; echo BENCH | ZKMEDIA_DRIVE_A="$work/big" "$flopver" a: >/dev/null; }
export -f creation; export work flopver
read -r t_flop _ < <(best "flopver a: (creation run)" bash -c creation)
read -r t_md5 _ < <(best "md5sum" md5sum "$work/big/BIG.BIN")
read -r t_rhash _ < <(best "rhash --crc32 --md5" rhash --crc32 --md5 "$work/big/BIG.BIN")
rm -f "$work/big/DISKFILE.CHK"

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
awk -v f="$t_flop" -v m="$t_md5" -v r="$t_rhash" -v a="$t_2k" -v b="$t_20k" -v rss="$m_20k" 'BEGIN {
  printf "creation run / md5sum            %.3f  (goal <= 1.10)\n", f / m
  printf "creation run / rhash crc32+md5   %.3f  (goal < 1)\n", f / r
  printf "20,000 files / 2,000 files       %.2f  (goal <= 12)\n", b / a
  printf "peak RSS, 20,000 files           %.1f MiB  (goal < 16)\n", rss / 1024
}'
