#!/usr/bin/env bash
# The installed programs work from wherever the prefix is: installed at one
# place, moved to another, run with a clean environment from a directory
# outside the source and build trees, and nothing in them names those trees.
#   installed_prefix_test.sh BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
version=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/zkmedia-install.XXXXXX")
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/first" --strip >/dev/null
mv "$work/first" "$work/moved"
prefix=$work/moved
mkdir "$work/elsewhere"
cd "$work/elsewhere"
clean=(env -i PATH=/usr/bin:/bin HOME="$work/elsewhere")

fail() { echo "FAIL: $*"; exit 1; }
programs=(_tev_stf _tev_stf_novx flopver zkdisk rcview)
for program in "${programs[@]}"; do
  binary=$prefix/bin/$program
  [ -x "$binary" ] || fail "$program is not installed"
  if readelf -d "$binary" | grep -qE 'RPATH|RUNPATH'; then
    fail "$program has a run path: $(readelf -d "$binary" | grep -E 'RPATH|RUNPATH')"
  fi
  got=$("${clean[@]}" "$binary" --version)
  [ "$got" = "$program (zkmedia) $version" ] || fail "$program --version says '$got'"
done
for tree in "$build" "$source"; do
  if grep -rlF -- "$tree" "$prefix" >/dev/null; then
    fail "installed files name $tree: $(grep -rlF -- "$tree" "$prefix" | head -3)"
  fi
done
for tool in rc test_info_options; do
  [ ! -e "$prefix/bin/$tool" ] || fail "the build's own $tool is installed"
done
media=$prefix/share/zkmedia/media
for item in zelkon novx novx.iso responses/zelkon_unattended.rsp zelkon-disks/DISK1.IMG zelkon-disks/DISK2.IMG \
            zelkon-disks/DISK3.IMG; do
  [ -e "$media/$item" ] || fail "$item is not installed"
done
[ -z "$(find "$media" -type f -perm /222)" ] || fail "installed media are writable: $(find "$media" -type f -perm /222 | head -3)"
for doc in README.md copyright changelog.gz; do
  [ -f "$prefix/share/doc/zkmedia/$doc" ] || fail "share/doc/zkmedia/$doc is missing"
done
for page in man1/flopver.1.gz man1/zkdisk.1.gz man1/rcview.1.gz man1/_tev_stf.1.gz man1/_tev_stf_novx.1.gz \
            man5/zkmedia-inf.5.gz man5/zkmedia-responses.5.gz man5/diskfile.chk.5.gz man7/zkmedia.7.gz; do
  [ -e "$prefix/share/man/$page" ] || fail "$page is not installed"
done

# FLOPVER records and then compares a copy of an installed diskette image.
cp "$media/zelkon-disks/DISK1.IMG" disk1.img
chmod u+w disk1.img
out=$(echo "ZELKON DISK 1" | "${clean[@]}" ZKMEDIA_DRIVE_A=disk1.img "$prefix/bin/flopver" a: -q) ||
  fail "the creation run ended with $?: $out"
grep -q "Creating DISKFILE.CHK on drive a:" <<<"$out" || fail "no creation run: $out"
out=$("${clean[@]}" ZKMEDIA_DRIVE_A=disk1.img "$prefix/bin/flopver" a: -q) || fail "the comparison run ended with $?: $out"
grep -q 'Diskette should be labeled: "ZELKON DISK 1"' <<<"$out" || fail "no comparison run: $out"
"${clean[@]}" "$prefix/bin/zkdisk" check disk1.img >/dev/null || fail "zkdisk finds the image damaged"

# The unattended install from the installed response file and media.
mkdir -p pc/WINDOWS
status=0
"${clean[@]}" ZKMEDIA_UI=script ZKMEDIA_RESPONSES="$media/responses/zelkon_unattended.rsp" ZKMEDIA_DRIVE_C=pc \
  ZKMEDIA_DRIVE_A="$media/zelkon" "$prefix/bin/_tev_stf" 'A:\' 2>transcript.txt || status=$?
[ "$status" = 0 ] || fail "the unattended install ended with $status: $(tail -5 transcript.txt)"
[ -f pc/ZELKON/ZKWIN.EXE ] || fail "the unattended install left no C:\\ZELKON\\ZKWIN.EXE: $(ls -R pc)"
grep -q '^end status=0' transcript.txt || fail "the transcript does not end with status 0"
echo "the moved prefix works"
