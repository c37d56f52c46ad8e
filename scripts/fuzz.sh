#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/CMakeLists.txt and gives each an equal
# share of BUDGET seconds (default 240) over its seed corpus in fuzz/corpus/,
# with its dictionary fuzz/TARGET.dict and the libFuzzer flags of
# fuzz/TARGET.flags where there are such files. New inputs go to a
# scratch folder only; a crash leaves its input as build/fuzz/TARGET-crash-*.
set -euo pipefail
cd "$(dirname "$0")/.."
budget=${1:-240}
test -f build/fuzz/build.ninja || cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
targets=()
for binary in build/fuzz/fuzz/fuzz_*; do
  [ -x "$binary" ] && [ -f "$binary" ] && targets+=("$(basename "$binary")")
done
[ ${#targets[@]} -gt 0 ] || { echo "fuzz: no targets built" >&2; exit 1; }
share=$((budget / ${#targets[@]}))
[ "$share" -ge 1 ] || share=1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for target in "${targets[@]}"; do
  mkdir -p "$scratch/$target"
  corpus=()
  [ -d "fuzz/corpus/$target" ] && corpus=("fuzz/corpus/$target")
  dict=()
  [ -f "fuzz/$target.dict" ] && dict=("-dict=fuzz/$target.dict")
  flags=()
  [ -f "fuzz/$target.flags" ] && read -r -a flags <"fuzz/$target.flags"
  echo "fuzz: $target for ${share}s"
  log="$scratch/$target.log"
  if ! "build/fuzz/fuzz/$target" -max_total_time="$share" -print_final_stats=1 "${dict[@]}" "${flags[@]}" \
       -artifact_prefix="build/fuzz/$target-" "$scratch/$target" "${corpus[@]}" >"$log" 2>&1; then
    tail -n 40 "$log"
    exit 1
  fi
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec)' "$log" | sed 's/^/  /'
done
