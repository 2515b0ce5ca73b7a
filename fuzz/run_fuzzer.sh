#!/bin/sh
# Runs a libFuzzer executable on a scratch copy of its seed corpus.
#   run_fuzzer.sh [--keep] FUZZER CORPUS WORKDIR [libFuzzer flags...]
# The copy is made afresh in WORKDIR/corpus, so that a fixed seed gives the
# same run each time; with --keep, the inputs found by earlier runs stay.
# On a finding (crash, leak, timeout, out of memory) it prints each input that
# libFuzzer saved, in hex, and fails.
set -u
keep=0
if [ "${1-}" = "--keep" ]; then
    keep=1
    shift
fi
fuzzer=$1 corpus=$2 work=$3
shift 3

[ "$keep" -eq 1 ] || rm -rf "$work/corpus"
rm -rf "$work/findings"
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
