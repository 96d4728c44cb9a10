#!/usr/bin/env bash
# FLOPVER over a CD image of about 600 MB against md5sum over the same
# files on the host disk (goal: at most 1.10x md5sum), warm cache.
#
# A creation run writes DISKFILE.CHK onto its drive, which a CD cannot
# take; so the check file is recorded by a creation run on the host tree,
# the ISO is made from that tree (genisoimage, level 1), and what is timed
# is a comparison run over the ISO: it reads every file and computes the
# same CRC-32 and digest a creation run does.
# Usage: bench/iso/run.sh [build dir] [work dir]
# The data (random, made here at run time) stays in the work dir for the
# next run. Median of $ZK_BENCH_REPEAT rounds (default 5), flopver and
# md5sum in turn in each round.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../../build}" && pwd)"
work="${2:-${TMPDIR:-/tmp}/zk-bench-iso}"
repeat="${ZK_BENCH_REPEAT:-5}"
flopver="$build/bin/flopver"
[ -x "$flopver" ] || { echo "no $flopver: build the flopver target first" >&2; exit 2; }
command -v genisoimage >/dev/null || { echo "genisoimage is missing (scripts/install-deps installs it)" >&2; exit 2; }

tree="$work/tree" iso="$work/cd.iso"
mkdir -p "$work"
if [ ! -f "$work/.made" ]; then
  rm -rf "$tree" "$iso" && mkdir -p "$tree" "$work/c"
  # flopver checks the files of the root: twelve of 48 MiB and a few small.
  for i in $(seq -w 1 12); do head -c $((48 * 1024 * 1024)) /dev/urandom > "$tree/PART$i.CAB"; done
  for i in 1 2 3; do head -c $((1000 * i)) /dev/urandom > "$tree/README$i.TXT"; done
  echo BENCH CD | ZKMEDIA_DRIVE_A="$tree" ZKMEDIA_DRIVE_C="$work/c" "$flopver" a: -q >/dev/null
  genisoimage -quiet -iso-level 1 -V BENCHCD -o "$iso" "$tree"
  touch "$work/.made"
fi
files=("$tree"/PART*.CAB "$tree"/README*.TXT)
if ! ZKMEDIA_DRIVE_A="$iso" ZKMEDIA_DRIVE_C="$work/c" "$flopver" a: -q | grep -q '^Done!$'; then
  echo "the comparison run over the CD did not pass" >&2
  exit 1
fi

wall() {  # wall <command...>: the wall time of one run (s)
  local start end
  start=$EPOCHREALTIME
  "$@" >/dev/null 2>"$work/err.out" </dev/null || true
  end=$EPOCHREALTIME
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }'
}
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { printf "%.6f\n", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
comparison() { ZKMEDIA_DRIVE_A="$iso" ZKMEDIA_DRIVE_C="$work/c" "$flopver" a: -q; }

cat "$iso" "${files[@]}" > /dev/null  # warm cache
size=$(stat -c %s "$iso")
echo "== CD image of $((size / 1000000)) MB, ${#files[@]} files ($repeat rounds side by side)"
flop=() md5=() ratio=()
for _ in $(seq "$repeat"); do
  f=$(wall comparison)
  m=$(wall md5sum "${files[@]}")
  flop+=("$f") md5+=("$m")
  ratio+=("$(awk -v f="$f" -v m="$m" 'BEGIN { print f / m }')")
done
t_flop=$(median "${flop[@]}") t_md5=$(median "${md5[@]}") r=$(median "${ratio[@]}")
printf '%-40s median %8.3f s\n' "flopver a: -q over the ISO (comparison)" "$t_flop" "md5sum over the host files" "$t_md5"
awk -v f="$t_flop" -v m="$t_md5" -v r="$r" 'BEGIN {
  printf "flopver over the CD / md5sum         %.3f  (goal <= 1.10; median of the rounds'"'"' ratios %.3f)\n", f / m, r }'
