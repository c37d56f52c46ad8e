#!/bin/sh
# Writes what the command lines print for a fixed set of inputs and options into one folder, a
# file per run (standard output, standard error and exit status), so that a restructuring can be
# held to byte-for-byte the same behaviour: run it before and after, then `diff -r` the folders.
# Usage: scripts/pin_outputs.sh BUILD_DIR OUT_DIR [STREAMS_DIR]
# The streams are written into OUT_DIR/streams from the tests' own texts, or taken from
# STREAMS_DIR (an earlier run's OUT_DIR/streams), so that two runs read the same bytes whatever
# the tests became in between.
set -eu
build=$1
out=$2
given=${3:-}
epc=$build/cli/epc
sgtin96=$build/cli/sgtin96
here=$(dirname "$0")/..
mkdir -p "$out"
streams=$out/streams
mkdir -p "$streams"

if [ -n "$given" ]; then
  cp "$given"/* "$streams"/
else
  # The streams: SGTIN-96 hex (as a reader logs it), '+' and '++' EPCs in every form, and a mixed
  # stream of every input the fuzzers' seeds and the command line's tests hold, good and bad.
  "$epc" encode --scheme SGTIN-96 --count 3000 '(01)80614141123458(21)6789' -c 7 > "$streams/sgtin96"
  "$epc" encode --scheme SGTIN-96 --count 500 --filter 3 '(01)00037000302414(21)10' -c 10 \
    >> "$streams/sgtin96"
  head -n 200 "$streams/sgtin96" | tr A-F a-f >> "$streams/sgtin96"
  printf '%s\n' 3074257BF7194E4000001A8 3074257BF7194E4000001A85FF 307C257BF7194E4000001A85 \
    30FFFFFFFFFFFFFFFFFFFFFF 3000000000000000000000000 >> "$streams/sgtin96"
  grep -ohE '"[^"]{4,300}"' "$here"/tests/cli/*.cpp "$here"/tests/library/*.cpp \
    "$here"/tests/library/*.h "$here"/tests/codec/*.cpp 2>/dev/null |
    sed 's/^"//; s/"$//' | grep -E '^(urn:|\(|\{|https?:|[0-9A-Fa-f]{8,}$|[a-zA-Z]+=)' |
    LC_ALL=C sort -u > "$streams/mixed"
  for f in "$here"/fuzz/corpus/fuzz_any/*; do
    tr -d '\000\r' < "$f" | head -c 2000 | head -n 20
    echo
  done | grep -av '^$' | LC_ALL=C sort -u >> "$streams/mixed"
  grep -E '\+' "$streams/mixed" > "$streams/plus" || true
  for scheme in SGTIN+ SSCC+ SGLN+ GRAI+ GIAI+ GSRN+ GDTI+ SGCN+ CPI+ ITIP+ DSGTIN+ GSRNP+; do
    grep -E '^\(' "$streams/mixed" | "$epc" encode --scheme "$scheme" 2>/dev/null || true
    grep -E '^\(' "$streams/mixed" |
      "$epc" convert --to digital-link --dl-stem https://id.example.com -c 7 2>/dev/null |
      "$epc" encode --scheme "$scheme+" 2>/dev/null || true
  done | LC_ALL=C sort -u >> "$streams/plus"
fi

# One run: its name, then the command; standard input from the file named by $input.
run() {
  name=$1
  shift
  status=0
  "$@" < "$input" > "$out/$name.out" 2> "$out/$name.err" || status=$?
  echo "$status" > "$out/$name.status"
}

for stream in sgtin96 mixed plus; do
  input=$streams/$stream
  for format in tsv csv json; do
    run "$stream.decode.$format" "$epc" decode --format "$format"
  done
  run "$stream.decode.stem" "$epc" decode --dl-stem http://example.com:8080/a
  run "$stream.decode.cpl7" "$epc" decode -c 7
  run "$stream.decode.filter" "$epc" decode --filter 5
  for form in hex bits tag-uri pure-uri raw-uri element-string digital-link ai-json bare dl-hex \
    dl-base64; do
    run "$stream.convert.$form" "$epc" convert --to "$form"
    run "$stream.convert.$form.cpl" "$epc" convert --to "$form" -c 7
  done
  for scheme in SGTIN-96 SGTIN-198 SGTIN+ SSCC-96 GRAI-96 GIAI+ SGTIN++; do
    run "$stream.encode.$scheme" "$epc" encode --scheme "$scheme" --count 3 -c 7
    run "$stream.encode.$scheme.long" "$epc" encode --scheme "$scheme" --long --format json -c 7
  done
done
input=$streams/sgtin96
run sgtin96.sgtin96-decode "$sgtin96" decode
input=/dev/null
run help "$epc" --help
for command in decode encode convert gcp tid; do
  run "help.$command" "$epc" "$command" --help
done
run help.sgtin96 "$sgtin96" --help
