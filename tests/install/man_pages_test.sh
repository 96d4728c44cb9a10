#!/usr/bin/env bash
# Every manual page renders with no warning from man (groff -ww), and every
# option a program's --help lists is named in its page.
#   man_pages_test.sh BUILD_DIR
set -euo pipefail
build=$1
pages=("$build"/man/*.[157])
[ -e "${pages[0]}" ] || { echo "no manual pages in $build/man"; exit 1; }
fail=0
for page in "${pages[@]}"; do
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null || true)
  if [ -n "$warnings" ]; then
    echo "$(basename "$page"): $warnings"
    fail=1
  fi
done

# The options of a --help text: words that begin with - or --, and FLOPVER's
# spellings with a slash.
options_of() {
  grep -oE '(^|[][ |(,])(--?[A-Za-z][A-Za-z0-9-]*|/[A-Za-z]\b)' | sed -E 's/^[][ |(,]//' | sort -u
}
for program in _tev_stf _tev_stf_novx flopver zkdisk rcview; do
  page=$build/man/$program.1
  [ "$program" = _tev_stf_novx ] && page=$build/man/_tev_stf.1
  # Wide enough that no option is broken across lines; bold and underline dropped.
  text=$(MANWIDTH=1000 man -l "$page" 2>/dev/null | col -b)
  listed=$("$build/bin/$program" --help | options_of)
  [ -n "$listed" ] || { echo "$program --help lists no option"; fail=1; }
  for option in $listed; do
    if ! grep -qF -- "$option" <<<"$text"; then
      echo "$program: $option is in --help but not in $(basename "$page")"
      fail=1
    fi
  done
done
[ "$fail" = 0 ] && echo "every page renders cleanly and names its program's options"
exit "$fail"
