#!/bin/sh
# Longer fuzzing campaigns over every libFuzzer target of a build.
#   campaign.sh BUILD_DIR [SECONDS]
# Runs each target that vantrel_add_fuzzer made in BUILD_DIR (the sanitizer
# build with VANTREL_FUZZ=ON, targets built) for SECONDS (default 600), all
# at once, each with a fresh random seed. Each target keeps its corpus in
# BUILD_DIR/fuzz-campaign/<target>/corpus, so campaigns build on one another;
# its log is BUILD_DIR/fuzz-campaign/<target>/log. Fails when any target has
# a finding, whose bytes are printed in hex.
set -u
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: $0 BUILD_DIR [SECONDS]" >&2
    exit 2
fi
build=$(cd "$1" && pwd) || exit 2
seconds=${2:-600}
runner=$(dirname "$0")/run_fuzzer.sh

pids="" names=""
for target in "$build"/fuzz-targets/*.target; do
    [ -f "$target" ] || continue
    { read -r fuzzer; read -r corpus; read -r options; } <"$target"
    name=$(basename "$target" .target)
    if [ ! -x "$fuzzer" ]; then
        echo "$name: not built, skipped"
        continue
    fi
    seed=$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')
    work=$build/fuzz-campaign/$name
    mkdir -p "$work"
    echo "$name: seed $seed, $seconds s, log $work/log"
    # $options is a list of flags: split on purpose.
    # shellcheck disable=SC2086
    sh "$runner" --keep "$fuzzer" "$corpus" "$work" -seed="$seed" -max_total_time="$seconds" \
        -timeout=1 -print_final_stats=1 $options >"$work/log" 2>&1 &
    pids="$pids $!" names="$names $name"
done
if [ -z "$pids" ]; then
    echo "no fuzz targets in $build (configure with VANTREL_FUZZ=ON and build them)" >&2
    exit 2
fi

failed=0
set -- $names
for pid in $pids; do
    name=$1
    shift
    if wait "$pid"; then
        echo "$name: no finding, $(ls "$build/fuzz-campaign/$name/corpus" | wc -l) inputs in its corpus"
    else
        failed=1
        echo "$name: FINDING"
        sed -n '/^=== finding/,$p' "$build/fuzz-campaign/$name/log"
    fi
done
exit "$failed"
