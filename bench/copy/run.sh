#!/bin/sh
# Compares the toolkit stand-in's copy with `cp -r` on the same tree: many
# small files in subdirectories and a few large ones. Prints the median of
# several runs of each and their ratio (goal: at most 1.2), for the copy as
# it runs (worker threads as the machine has processors) and with
# ZKMEDIA_COPY_THREADS=0 (the program's own thread alone). New DOS
# directories get upper-case names, so the copy lands in STF. The third
# argument picks the part of the tree: all of it, only the small files or
# only the large ones (hard links into the same tree).
#
#   bench/copy/run.sh [work dir] [runs] [all|small|big]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=${1:-${TMPDIR:-/tmp}/zk-copy-bench}
runs=${2:-5}
part=${3:-all}
build="$work/build"

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" >/dev/null

src="$work/src"
src=$("$here/make_tree.sh" "$src" "$part")
inf="$work/copy.inf"
"$build/copy_bench" --inf "$src" "$inf"
files=$(find "$src" -type f | wc -l)
bytes=$(du -sbl "$src" | cut -f1)

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
now() { date +%s.%N; }

cp_times=""
stf_times=""
one_times=""
n=0
while [ $n -lt "$runs" ]; do
  rm -rf "$work/cp" "$work/STF"
  sync
  t0=$(now); cp -r "$src" "$work/cp"; t1=$(now)
  cp_times="$cp_times $(echo "$t1 - $t0" | bc)"
  rm -rf "$work/cp"
  sync
  t0=$(now); "$build/copy_bench" "$src" "$work/STF" "$inf" >/dev/null; t1=$(now)
  stf_times="$stf_times $(echo "$t1 - $t0" | bc)"
  diff -r "$src" "$work/STF" >/dev/null || { echo "copy differs" >&2; exit 1; }
  rm -rf "$work/STF"
  sync
  t0=$(now); ZKMEDIA_COPY_THREADS=0 "$build/copy_bench" "$src" "$work/STF" "$inf" >/dev/null; t1=$(now)
  one_times="$one_times $(echo "$t1 - $t0" | bc)"
  diff -r "$src" "$work/STF" >/dev/null || { echo "copy differs" >&2; exit 1; }
  n=$((n + 1))
done
cp_med=$(for t in $cp_times; do echo "$t"; done | median)
stf_med=$(for t in $stf_times; do echo "$t"; done | median)
one_med=$(for t in $one_times; do echo "$t"; done | median)
echo "tree: $files files, $bytes bytes; $runs runs each; $(nproc) processors"
echo "cp -r:                    median $cp_med s  ($cp_times )"
echo "toolkit copy:             median $stf_med s  ($stf_times )"
echo "toolkit copy, no threads: median $one_med s  ($one_times )"
echo "ratio: $(echo "scale=3; $stf_med / $cp_med" | bc)  (no threads: $(echo "scale=3; $one_med / $cp_med" | bc))"
rm -rf "$work/STF"
rm -f "$inf"
[ "$part" = all ] || rm -rf "$src"
