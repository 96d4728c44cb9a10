#!/usr/bin/env bash
# FLOPVER against the checksum tools, every goal's ratio in one run:
#   1. cost per file: creation and comparison runs (-q, into a file) over
#      20,000 and 100,000 small files (200 to 1,400 bytes) against
#      `find DIR -maxdepth 1 -type f ! -name DISKFILE.CHK -print0 | xargs -0 md5sum`
#      and `md5sum -c --quiet` of its output (goal: at most 1.0); at a
#      terminal (a pseudo-terminal from script(1), the output shown) the
#      comparison run over 20,000 files with its display against
#      `md5sum -c` printing its OK lines (goal: at most 1.2); a creation run
#      over 24,000 long names against md5sum;
#   2. every core on big media: a creation run over 616 MB (14 files of
#      36 MiB and 3,000 of 4 to 64 KiB) and a comparison run over a CD image
#      made of that tree against md5deep with its default threads and
#      md5sum over the host tree (goals: at most 1.0 of md5deep, at most
#      0.35 of md5sum); one 512 MiB file against md5sum (goal: at most 0.95);
#   3. memory: peak resident memory of creation and comparison runs over
#      100,000 files (goal: at most 16 MiB) and 24,000 long names (12 MiB).
# Usage: bench/flopver/peers.sh [build dir] [work dir] [goals...]
#   goals: any of 1 2 3 (default all). FLOPVER_BEFORE=<flopver binary> runs
#   that build too, in the same rounds, for "before" figures.
# Every round runs flopver (and the earlier build) and each peer in turn,
# warm cache; each figure is the median of $ZK_BENCH_ROUNDS rounds (default
# 9) of the ratio within a round. The machine's load (uptime) is printed
# beside each figure: on a shared machine the ratios move with it.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../../build}" && pwd)"
work="${2:-${TMPDIR:-/tmp}/zk-bench-peers}"
shift $(( $# > 2 ? 2 : $# )) || true
goals="${*:-1 2 3}"
rounds="${ZK_BENCH_ROUNDS:-9}"
flopver="$build/bin/flopver"
before="${FLOPVER_BEFORE:-}"
[ -x "$flopver" ] || { echo "no $flopver: build the flopver target first" >&2; exit 2; }
for tool in md5sum md5deep genisoimage script; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps installs it)" >&2; exit 2; }
done
mkdir -p "$work"

make_tree() {  # make_tree <dir> <kind>: small20k small100k long24k mixed big
  local dir="$1" kind="$2"
  [ -f "$dir/.made" ] && return
  rm -rf "$dir" && mkdir -p "$dir"
  python3 - "$dir" "$kind" <<'PY'
import os, random, sys
d, kind = sys.argv[1], sys.argv[2]
r = random.Random(kind)
def put(name, size):
    with open(os.path.join(d, name), "wb") as f:
        while size > 0:
            f.write(r.randbytes(min(size, 1 << 20)))
            size -= 1 << 20
if kind.startswith("small"):
    for i in range(int(kind[5:-1]) * 1000):
        put("F%07d.DAT" % i, 200 + r.randrange(1201))
elif kind == "long24k":
    for i in range(24000):
        put("longname_%05d.txt" % i, 200 + r.randrange(1201))
elif kind == "mixed":
    for i in range(14):
        put("BIG%02d.BIN" % i, 36 << 20)
    for i in range(3000):
        put("M%05d.DAT" % i, (4 << 10) + r.randrange(60 << 10))
elif kind == "big":
    put("BIG.BIN", 512 << 20)
PY
  touch "$dir/.made"
}

# elapsed <command...>: the wall time (s) of one run, output to $work/out.
elapsed() {
  local start end
  start=$EPOCHREALTIME
  "$@" >"$work/out" 2>&1 </dev/null || true
  end=$EPOCHREALTIME
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }'
}
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
load() { uptime | sed 's/.*load average: //'; }

# The runs, each one command line.
peer_list() { find "$1" -maxdepth 1 -type f ! -name DISKFILE.CHK ! -name .made -print0 | xargs -0 "${@:2}"; }
md5sum_make() { peer_list "$1" md5sum > "$work/list.md5"; }
md5sum_check() { md5sum -c --quiet "$work/list.md5"; }
md5deep_make() { peer_list "$1" md5deep > "$work/list.deep"; }
flop_create() {  # flop_create <binary> <dir> [args]: a fresh check file
  local binary="$1" dir="$2"
  shift 2
  rm -f "$dir/DISKFILE.CHK"
  echo BENCH | ZKMEDIA_DRIVE_A="$dir" "$binary" a: "$@" > "$work/flop.out"
}
flop_compare() {  # flop_compare <binary> <drive> [args]
  local binary="$1" drive="$2"
  shift 2
  ZKMEDIA_DRIVE_A="$drive" "$binary" a: "$@" > "$work/flop.out"
}
on_pty() { SHELL=/bin/bash script -qfec "$*" /dev/null > /dev/null; }

# compare <label> <goal> <flopver command> <peer command>: paired rounds;
# prints the medians and the median ratio of the rounds (and the earlier
# build's with FLOPVER_BEFORE: its command is the first with $flopver
# replaced).
compare() {
  local label="$1" goal="$2" mine="$3" peer="$4" t_mine=() t_peer=() t_before=() r=() rb=() l
  l=$(load)
  for _ in $(seq "$rounds"); do
    t_mine+=("$(elapsed bash -c "$mine")")
    t_peer+=("$(elapsed bash -c "$peer")")
    if [ -n "$before" ]; then t_before+=("$(elapsed bash -c "${mine//$flopver/$before}")"); fi
  done
  for i in "${!t_mine[@]}"; do
    r+=("$(awk -v a="${t_mine[$i]}" -v b="${t_peer[$i]}" 'BEGIN { print a / b }')")
    if [ -n "$before" ]; then rb+=("$(awk -v a="${t_before[$i]}" -v b="${t_peer[$i]}" 'BEGIN { print a / b }')"); fi
  done
  printf '%-52s %7.3f s  peer %7.3f s  ratio %5.2f (goal %s)' "$label" "$(median "${t_mine[@]}")" \
    "$(median "${t_peer[@]}")" "$(median "${r[@]}")" "$goal"
  if [ -n "$before" ]; then printf '  before %7.3f s ratio %5.2f' "$(median "${t_before[@]}")" "$(median "${rb[@]}")"; fi
  printf '  load %s\n' "$l"
}

# peak <label> <goal MiB> <dir> <create|compare>: peak resident memory
# (MiB) of one run of flopver (and of the earlier build).
peak_of() {  # peak_of <binary> <dir> <create|compare>: KiB
  [ "$3" = create ] && rm -f "$2/DISKFILE.CHK"
  echo BENCH | ZKMEDIA_DRIVE_A="$2" /usr/bin/time -f "%M" -o "$work/rss" "$1" a: -q >/dev/null 2>&1 || true
  tail -1 "$work/rss"
}
peak() {
  local label="$1" goal="$2" kib kb=""
  kib=$(peak_of "$flopver" "$3" "$4")
  [ -n "$before" ] && kb=$(peak_of "$before" "$3" "$4")
  printf '%-52s %7.1f MiB (goal <= %s MiB)' "$label" "$(awk -v k="$kib" 'BEGIN { print k / 1024 }')" "$goal"
  if [ -n "$kb" ]; then printf '  before %7.1f MiB' "$(awk -v k="$kb" 'BEGIN { print k / 1024 }')"; fi
  printf '  load %s\n' "$(load)"
}

export -f peer_list md5sum_make md5sum_check md5deep_make flop_create flop_compare on_pty
export work

echo "flopver: $flopver${before:+, before: $before}; $rounds rounds; $(nproc) processors"
for goal in $goals; do
  case "$goal" in
  1)
    echo "== goal 1: cost per file"
    for n in 20k 100k; do
      dir="$work/small$n"
      make_tree "$dir" "small$n"
      find "$dir" -type f -exec cat {} + > /dev/null
      compare "creation run, $n small files" "<= 1.0" "flop_create $flopver $dir -q" "md5sum_make $dir"
      flop_create "$flopver" "$dir" -q
      md5sum_make "$dir"
      compare "comparison run, $n small files" "<= 1.0" "flop_compare $flopver $dir -q" "md5sum_check"
    done
    dir="$work/small20k"
    md5sum_make "$dir"
    compare "comparison run at a terminal, 20k files" "<= 1.2" "on_pty flop_compare $flopver $dir" \
      "on_pty md5sum -c $work/list.md5"
    make_tree "$work/long24k" long24k
    compare "creation run, 24,000 long names" "<= 1.0" "flop_create $flopver $work/long24k -q" \
      "md5sum_make $work/long24k"
    ;;
  2)
    echo "== goal 2: every core on big media"
    dir="$work/mixed"
    make_tree "$dir" mixed
    find "$dir" -type f -exec cat {} + > /dev/null
    compare "creation run, 616 MB mixed, vs md5deep" "<= 1.0" "flop_create $flopver $dir -q" "md5deep_make $dir"
    compare "creation run, 616 MB mixed, vs md5sum" "<= 0.35" "flop_create $flopver $dir -q" "md5sum_make $dir"
    flop_create "$flopver" "$dir" -q
    if [ ! -f "$work/mixed.iso" ] || [ "$dir/DISKFILE.CHK" -nt "$work/mixed.iso" ]; then
      genisoimage -quiet -iso-level 1 -V BENCHCD -o "$work/mixed.iso" "$dir"
    fi
    cat "$work/mixed.iso" > /dev/null
    compare "comparison run, CD image of it, vs md5deep" "<= 1.0" "flop_compare $flopver $work/mixed.iso -q" \
      "md5deep_make $dir"
    compare "comparison run, CD image of it, vs md5sum" "<= 0.35" "flop_compare $flopver $work/mixed.iso -q" \
      "md5sum_make $dir"
    make_tree "$work/big" big
    cat "$work/big/BIG.BIN" > /dev/null
    compare "creation run, one 512 MiB file, vs md5sum" "<= 0.95" "flop_create $flopver $work/big -q" \
      "md5sum_make $work/big"
    ;;
  3)
    echo "== goal 3: memory"
    make_tree "$work/small100k" small100k
    make_tree "$work/long24k" long24k
    peak "peak memory, creation run, 100k files" 16 "$work/small100k" create
    peak "peak memory, comparison run, 100k files" 16 "$work/small100k" compare
    peak "peak memory, creation run, 24,000 long names" 12 "$work/long24k" create
    peak "peak memory, comparison run, 24,000 long names" 12 "$work/long24k" compare
    ;;
  esac
done
