#!/bin/sh
# Makes the benchmarks' source tree in DIR unless it is there: 2,000 small
# files (4 KB to 64 KB) in 20 directories and six 32 MB files, all random.
# The copy benchmark and the FAT image benchmark copy the same tree. PART
# picks what is copied: all of it, only the small files or only the large
# ones (hard links into the tree, in DIR.small or DIR.big). Prints the
# directory to copy.
#
#   bench/copy/make_tree.sh DIR [all|small|big]
set -eu
src=$1
part=${2:-all}
case $part in
  all | small | big) ;;
  *) echo "part: all, small or big" >&2; exit 2 ;;
esac
if [ ! -d "$src" ]; then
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
fi
if [ "$part" != all ]; then
  rm -rf "$src.$part"
  mkdir -p "$src.$part"
  if [ "$part" = small ]; then
    for d in "$src"/DIR*; do cp -rl "$d" "$src.$part/"; done
  else
    ln "$src"/BIG*.BIN "$src.$part/"
  fi
  src="$src.$part"
fi
echo "$src"
