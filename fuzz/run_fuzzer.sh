#!/bin/sh
# Runs a libFuzzer executable on a fresh scratch copy of its seed corpus.
#   run_fuzzer.sh FUZZER CORPUS WORKDIR [libFuzzer flags...]
# On a finding (crash, leak, timeout, out of memory) it prints each input that
# libFuzzer saved, in hex, and fails.
set -u
fuzzer=$1 corpus=$2 work=$3
shift 3

rm -rf "$work"
mkdir -p "$work/corpus" "$work/findings"
cp "$corpus"/* "$work/corpus/"

"$fuzzer" -artifact_prefix="$work/findings/" "$@" "$work/corpus"
status=$?

found=0
for f in "$work"/findings/*; do
    [ -f "$f" ] || continue
    found=1
    echo "=== finding: $(basename "$f") ($(wc -c <"$f") bytes)"
    od -A d -t x1 -v "$f"
done
if [ "$status" -ne 0 ] || [ "$found" -ne 0 ]; then
    echo "fuzzer failed (exit $status)"
    exit 1
fi
exit 0
