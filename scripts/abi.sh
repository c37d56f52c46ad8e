#!/usr/bin/env bash
# liborvanel's ABI against the one recorded in abi/liborvanel.abi (libabigail's XML, written by
# abidw from the public headers' view of the library).
#   check LIBRARY   abidiff: any change fails; one that is more than additions says that the
#                   SONAME must change before the record may be renewed
#   record LIBRARY  writes the record anew (make abi); refused for a change that is more than
#                   additions (a symbol removed, a type or function changed) while the SONAME
#                   stays the one recorded
# abidiff's exit status is a bit field: 4, the ABI changed; 8, a symbol went (its manual, "Return
# values"). A type that changes size sets 4 alone, so its summary says what changed.
set -euo pipefail
mode=$1
library=$2
here=$(cd "$(dirname "$0")/.." && pwd)
record=$here/abi/liborvanel.abi
headers=$here/include/orvanel

soname() { sed -n "s/^<abi-corpus [^>]*soname='\([^']*\)'.*/\1/p" "$1" | head -1; }

diff_status=0
[ -f "$record" ] || [ "$mode" != record ] || record=/dev/null
report=$(abidiff --exported-interfaces-only --no-show-locs "$record" "$library" 2>&1) ||
  diff_status=$?
# More than additions: a status of 8, or a summary that counts something removed or changed.
breaks() {
  ((diff_status & 8)) || grep -qE '(^|[^0-9])[1-9][0-9]* (Removed|Changed)' <<<"$report"
}

case "$mode" in
  check)
    if [ "$diff_status" -eq 0 ]; then
      echo "the ABI of $(soname "$record") is the one recorded"
      exit 0
    fi
    echo "$report"
    if breaks; then
      echo "liborvanel's ABI changed incompatibly: give the library a new SOVERSION" \
        "(codec/CMakeLists.txt), then renew the record with 'make abi'" >&2
    else
      echo "liborvanel's ABI changed compatibly: renew the record with 'make abi'" >&2
    fi
    exit 1
    ;;
  record)
    written=$(mktemp)
    trap 'rm -f "$written"' EXIT
    # Paths of this checkout are left out, so that the record is the same wherever it is made.
    abidw --headers-dir "$headers" --drop-private-types --exported-interfaces-only \
      --no-show-locs --no-corpus-path --no-comp-dir-path "$library" |
      sed "s|path='$here/|path='|" >"$written"
    if [ "$diff_status" -ne 0 ] && [ -f "$here/abi/liborvanel.abi" ] && breaks &&
      [ "$(soname "$written")" = "$(soname "$record")" ]; then
      echo "$report"
      echo "refused: the ABI changed incompatibly and the SONAME is still $(soname "$record")" >&2
      exit 1
    fi
    chmod 644 "$written"
    name=$(soname "$written")
    mv "$written" "$here/abi/liborvanel.abi"
    echo "recorded the ABI of $name in abi/liborvanel.abi"
    ;;
  *)
    echo "usage: $0 check|record LIBRARY" >&2
    exit 2
    ;;
esac
