#!/usr/bin/env bash
# Whole-process timings of vexa-cli tracing a million solids (the grid of
# bench_tracer, written as an exchange file of about 60 MB) with each set of
# trace options, beside `wc -w` on the same file: the median of RUNS runs of
# each, in seconds, and the reply's size.
#
#   bench/time-trace-options.sh [BUILD_DIR [RUNS]]    (default build/default, 5)
set -euo pipefail
build=${1:-build/default}
runs=${2:-5}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
file=$dir/solids.txt
VEXA_BENCH_SOLIDS_FILE=$file "$build/bench/bench_tracer"
echo "exchange file: $(wc -c <"$file") bytes, $(wc -l <"$file") lines"

seconds() {  # seconds COMMAND...: wall time of one run
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  awk -v n=$((end - start)) 'BEGIN { printf "%.3f\n", n / 1e9 }'
}

median() {  # median LABEL COMMAND...
  local label=$1 times=()
  shift
  for _ in $(seq 1 "$runs"); do times+=("$(seconds "$@")"); done
  printf '%-32s %s s   (runs: %s)\n' "$label" \
    "$(printf '%s\n' "${times[@]}" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')" \
    "${times[*]}"
}

median "wc -w" wc -w "$file"
for options in "" "--diagonals" "--merge-overlaps" "--outline" "--polylines" \
               "--outline --polylines" "--merge-overlaps --polylines"; do
  # shellcheck disable=SC2086
  median "vexa-cli ${options:-(default)}" "$build/cli/vexa-cli" $options --output "$dir/reply.txt" "$file"
  echo "    reply: $(wc -l <"$dir/reply.txt") records"
done
