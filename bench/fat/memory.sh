#!/bin/sh
# Peak memory of listing a whole 2 GB FAT16 image: formats it with zkdisk
# (sparse), fills it with a nested tree of small files (10 directories of
# 10 subdirectories of 40 files) and a few large files, then takes the
# maximum resident set of `zkdisk ls IMAGE -r` (every directory) from
# /usr/bin/time, and of flopver recording a check file over the image as a
# diskette in A: (every file read, DISKFILE.CHK written into the image).
# Goal: under 32 MiB each.
#
#   bench/fat/memory.sh [work dir]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
work=${1:-${TMPDIR:-/tmp}/zk-fat-memory}
(cd "$repo" && cmake --preset default >/dev/null && cmake --build --preset default --target zkdisk flopver >/dev/null)
zkdisk="$repo/build/bin/zkdisk"
flopver="$repo/build/bin/flopver"

tree="$work/tree"
image="$work/big.img"
rm -rf "$tree"
mkdir -p "$tree"
a=0
while [ $a -lt 10 ]; do
  b=0
  while [ $b -lt 10 ]; do
    mkdir -p "$tree/A$a/B$b"
    f=0
    while [ $f -lt 40 ]; do
      printf '%s %s %s\n' $a $b $f > "$tree/A$a/B$b/F$f.TXT"
      f=$((f + 1))
    done
    b=$((b + 1))
  done
  a=$((a + 1))
done
i=0
while [ $i -lt 4 ]; do
  head -c 268435456 /dev/urandom > "$tree/A$i/LARGE$i.BIN"
  i=$((i + 1))
done
"$zkdisk" format "$image" 2047M
"$zkdisk" put "$image" "$tree"
"$zkdisk" check "$image" >/dev/null
entries=$("$zkdisk" ls "$image" -r | grep -c .)
/usr/bin/time -f "%M" -o "$work/rss" "$zkdisk" ls "$image" -r >/dev/null
kib=$(cat "$work/rss")
# The label is asked on the console; the run records DISKFILE.CHK.
printf 'BENCH IMAGE\n' | ZKMEDIA_DRIVE_A="$image" /usr/bin/time -f "%M" -o "$work/rss" "$flopver" a: >"$work/flopver.out"
"$zkdisk" ls "$image" | grep -q DISKFILE.CHK || { echo "flopver wrote no DISKFILE.CHK" >&2; exit 1; }
# Partitioned (an MBR), which fsck.fat does not read: zkdisk checks it.
"$zkdisk" check "$image" >/dev/null || { echo "zkdisk check finds the image damaged" >&2; exit 1; }
checked=$(cat "$work/rss")
echo "image: $(du -b --apparent-size "$image" | cut -f1) bytes ($(du -k "$image" | cut -f1) KiB on disk), $entries lines listed"
echo "zkdisk ls -r:       peak resident $kib KiB ($(echo "scale=1; $kib / 1024" | bc) MiB; goal under 32 MiB)"
echo "flopver a: (check): peak resident $checked KiB ($(echo "scale=1; $checked / 1024" | bc) MiB; goal under 32 MiB)"
[ "$kib" -lt 32768 ] && [ "$checked" -lt 32768 ] || { echo "over the goal" >&2; exit 1; }
rm -rf "$tree" "$image" "$work/rss" "$work/flopver.out"
