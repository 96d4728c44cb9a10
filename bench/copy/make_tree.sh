#!/bin/sh
# Makes the benchmarks' source tree in DIR unless it is there: 2,000 small
# files (4 KB to 64 KB) in 20 directories and six 32 MB files, all random.
# The copy benchmark and the FAT image benchmark copy the same tree.
#
#   bench/copy/make_tree.sh DIR
set -eu
src=$1
[ -d "$src" ] && exit 0
mkdir -p "$src.part"
d=0
while [ $d -lt 20 ]; do
  mkdir -p "$src.part/DIR$d"
  f=0
  while [ $f -lt 100 ]; do
    head -c $(( (f % 16 + 1) * 4096 + f )) /dev/urandom > "$src.part/DIR$d/F$f.DAT"
    f=$((f + 1))
  done
  d=$((d + 1))
done
i=0
while [ $i -lt 6 ]; do
  head -c 33554432 /dev/urandom > "$src.part/BIG$i.BIN"
  i=$((i + 1))
done
mv "$src.part" "$src"
