#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each for SECONDS (default 60) over its
# seed corpus in fuzz/corpus/, writing new inputs to a scratch folder only.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
test -f build/fuzz/build.ninja || cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for target in fuzz_text_to_int fuzz_hex_bits fuzz_decoder fuzz_encoder fuzz_tds fuzz_schemes fuzz_encode_decode; do
  mkdir -p "$scratch/$target"
  echo "fuzz: $target for ${seconds}s"
  log="$scratch/$target.log"
  dict=()
  if test -f "fuzz/$target.dict"; then dict=(-dict="fuzz/$target.dict"); fi
  if ! build/fuzz/fuzz/$target "${dict[@]}" -max_total_time="$seconds" -print_final_stats=1 \
       -artifact_prefix="build/fuzz/$target-" "$scratch/$target" "fuzz/corpus/$target" >"$log" 2>&1; then
    tail -n 40 "$log"
    exit 1
  fi
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec)' "$log" | sed 's/^/  /'
done
