#!/usr/bin/env bash
# The Debian package: made by cpack, named zkmedia_<version>_<arch>.deb,
# unpacked with dpkg-deb, judged by lintian (no error). Skipped (77) when
# dpkg-deb or lintian is missing; scripts/install-deps installs both.
#   debian_package_test.sh BUILD_DIR VERSION
set -euo pipefail
build=$(cd "$1" && pwd)
version=$2
for tool in dpkg-deb dpkg-shlibdeps lintian; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (scripts/install-deps installs it)"
    exit 77
  fi
done
work=$(mktemp -d "${TMPDIR:-/tmp}/zkmedia-package.XXXXXX")
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >cpack.log 2>&1) ||
  fail "cpack failed: $(tail -20 "$work/cpack.log")"
deb=$work/out/zkmedia_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $(basename "$deb"): $(ls "$work/out")"

dpkg-deb -x "$deb" "$work/root"
root=$work/root
[ -f "$root/usr/share/doc/zkmedia/copyright" ] || fail "no /usr/share/doc/zkmedia/copyright"
grep -q '^License: Expat' "$root/usr/share/doc/zkmedia/copyright" || fail "the copyright file names no licence"
[ -L "$root/usr/share/man/man1/_tev_stf_novx.1.gz" ] || fail "_tev_stf_novx's page is no link"
gzip -t "$root/usr/share/man/man1/flopver.1.gz" || fail "the pages are not gzipped"
for binary in "$root"/usr/bin/*; do
  if readelf -S "$binary" | grep -qE '\.symtab|\.debug_'; then fail "$(basename "$binary") is not stripped"; fi
done
depends=$(dpkg-deb -f "$deb" Depends)
for needed in fonts-dejavu-core libc6 libsdl2 libncursesw6; do
  grep -q "$needed" <<<"$depends" || fail "Depends lacks $needed: $depends"
done

echo "$(basename "$deb"): $(du -k "$deb" | cut -f1) KiB; Depends: $depends"
status=0
lintian --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian.txt" 2>&1 || status=$?
cat "$work/lintian.txt"
[ "$status" = 0 ] || fail "lintian reports errors"
echo "lintian reports no error"
