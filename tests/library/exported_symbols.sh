#!/usr/bin/env bash
# liborvanel exports the public API alone: every dynamic symbol it defines is a C function named
# orvanel_..., or C++ in the namespace orvanel or its orvanel::sgtin96 (<orvanel/sgtin96.hpp>; not
# the other inner namespaces, which are the codec's own); and its SONAME is liborvanel.so.2.
set -euo pipefail
library=$1
soname=$(objdump -p "$library" | awk '$1 == "SONAME" { print $2 }')
[ "$soname" = liborvanel.so.2 ] || { echo "SONAME is '$soname', not liborvanel.so.2"; exit 1; }
symbols=$(nm -D --defined-only "$library" | awk '{ print $3 }' | c++filt)
count=$(printf '%s\n' "$symbols" | grep -c .)
[ "$count" -gt 20 ] || { echo "only $count symbols exported"; exit 1; }
outside=$(printf '%s\n' "$symbols" |
  grep -Ev '^(orvanel_[a-z_]+|orvanel::(sgtin96::)?[A-Za-z0-9=<>!]+[[(:].*|orvanel::operator==\(.*)$' |
  grep -Ev '^orvanel::(tds|cli|epc96|ui|window)::' || true)
inner=$(printf '%s\n' "$symbols" | grep -E '^orvanel::(tds|cli|epc96|ui|window)::' || true)
if [ -n "$outside$inner" ]; then
  echo "exported outside the public API:"
  printf '%s\n' "$outside" "$inner" | grep . | head -20
  exit 1
fi
echo "$count symbols, all of the public API"
