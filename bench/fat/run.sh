#!/bin/sh
# Compares our copy of the copy benchmark's tree into a fresh FAT16 image
# with `mcopy -s` into an equal fresh image (same size, formatted the same
# by zkdisk). Each run formats both images anew, times the two copies,
# and checks both images with `fsck.fat -n`; the last run also reads both
# images back with mtools and compares them with the tree. Prints the median
# of the runs, the ratio (goal: at most 0.5) and, as the floor any copy
# pays, `cat` of the same bytes into a fresh file.
#
# Our copy ends by forcing the image to disk, as the drives do; mcopy does
# not, so it is timed both as it runs and followed by `sync FILE`. On tmpfs
# (a work dir under /dev/shm) that sync costs nothing.
#
# Modes (the fourth argument):
#   dos  the product's path: bench/copy's copy_bench, the toolkit stand-in's
#        copy over an INF naming every file, from a host-directory drive S:
#        into D: = the image (ZKMEDIA_DRIVE_D), directory D:\STF
#   put  `zkdisk put IMAGE TREE`, the engine alone
#
#   bench/fat/run.sh [work dir] [runs] [all|small|big] [dos|put]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
work=${1:-${TMPDIR:-/tmp}/zk-fat-bench}
runs=${2:-5}
part=${3:-all}
mode=${4:-dos}
size=512M

(cd "$repo" && cmake --preset default >/dev/null && cmake --build --preset default --target zkdisk >/dev/null)
zkdisk="$repo/build/bin/zkdisk"
bench="$work/build/copy_bench"
export MTOOLS_SKIP_CHECK=1

mkdir -p "$work"
src="$work/src"
src=$("$repo/bench/copy/make_tree.sh" "$src" "$part")
case $mode in
  put) ;;
  dos)
    cmake -S "$repo/bench/copy" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$work/build" >/dev/null
    "$bench" --inf "$src" "$work/copy.inf"
    ;;
  *) echo "mode: dos or put" >&2; exit 2 ;;
esac
files=$(find "$src" -type f | wc -l)
bytes=$(du -sbl "$src" | cut -f1)
ours="$work/ours.img"
theirs="$work/mcopy.img"
raw="$work/raw.bin"

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
now() { date +%s.%N; }
clean() {
  fsck.fat -n "$1" >"$work/fsck.out" 2>&1 || { echo "fsck.fat -n $1:" >&2; cat "$work/fsck.out" >&2; exit 1; }
}
our_copy() {
  case $mode in
    put) "$zkdisk" put "$ours" "$src" ;;
    dos) ZKMEDIA_DRIVE_D="$ours" "$bench" "$src" "$work/STF" "$work/copy.inf" >/dev/null ;;
  esac
}

our_times=""
mcopy_times=""
synced_times=""
cat_times=""
n=0
while [ $n -lt "$runs" ]; do
  rm -f "$raw"
  sync
  t0=$(now); find "$src" -type f -print0 | xargs -0 cat > "$raw"; t1=$(now)
  cat_times="$cat_times $(echo "$t1 - $t0" | bc)"
  rm -f "$raw"

  "$zkdisk" format "$ours" $size --whole
  sync
  t0=$(now); our_copy; t1=$(now)
  our_times="$our_times $(echo "$t1 - $t0" | bc)"
  clean "$ours"

  "$zkdisk" format "$theirs" $size --whole
  sync
  t0=$(now); mcopy -s -i "$theirs" "$src"/* ::/; t1=$(now)
  mcopy_times="$mcopy_times $(echo "$t1 - $t0" | bc)"
  clean "$theirs"

  "$zkdisk" format "$theirs" $size --whole
  sync
  t0=$(now); mcopy -s -i "$theirs" "$src"/* ::/; sync "$theirs"; t1=$(now)
  synced_times="$synced_times $(echo "$t1 - $t0" | bc)"
  clean "$theirs"
  n=$((n + 1))
done
# Both trees read back with mtools equal the source.
ours_root=::/
[ "$mode" = dos ] && ours_root=::/STF
for image in "$ours:$ours_root" "$theirs:::/"; do
  rm -rf "$work/back"
  mkdir -p "$work/back"
  mcopy -s -n -m -i "${image%%:*}" "${image#*:}/*" "$work/back/"
  diff -r "$src" "$work/back" >/dev/null || { echo "${image%%:*} differs from the tree" >&2; exit 1; }
done
rm -rf "$work/back"

our_med=$(for t in $our_times; do echo "$t"; done | median)
mcopy_med=$(for t in $mcopy_times; do echo "$t"; done | median)
synced_med=$(for t in $synced_times; do echo "$t"; done | median)
cat_med=$(for t in $cat_times; do echo "$t"; done | median)
echo "tree: $files files, $bytes bytes; $size images; $runs runs each; work dir $(df --output=fstype "$work" | tail -1)"
echo "ours ($mode):          median $our_med s  ($our_times )"
echo "mcopy -s:             median $mcopy_med s  ($mcopy_times )"
echo "mcopy -s, then sync:  median $synced_med s  ($synced_times )"
echo "cat of the bytes:     median $cat_med s  ($cat_times )"
echo "ratio: $(echo "scale=3; $our_med / $mcopy_med" | bc) to mcopy -s, $(echo "scale=3; $our_med / $synced_med" | bc) to mcopy -s then sync; floor $(echo "scale=3; $cat_med / $mcopy_med" | bc)"
echo "images clean (fsck.fat -n); both read back equal to the tree (mcopy -s, diff -r)"
rm -f "$ours" "$theirs" "$work/copy.inf"
[ "$part" = all ] || rm -rf "$src"
