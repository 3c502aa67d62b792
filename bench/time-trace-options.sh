#!/usr/bin/env bash
# Whole-process timings of vexa-cli tracing a million solids (the grid of
# bench_tracer, written as an exchange file of about 60 MB) with each set of
# trace options, beside `wc -w` on the same file: the median of RUNS runs of
# each, wall time and processor time (user + system, which a busy machine
# disturbs less), in seconds, and the reply's size. Needs /usr/bin/time.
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

middle() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

median() {  # median LABEL COMMAND...
  local label=$1 wall=() cpu=() w u s
  shift
  for _ in $(seq 1 "$runs"); do
    read -r w u s < <(/usr/bin/time -f '%e %U %S' "$@" 2>&1 >/dev/null | tail -n 1)
    wall+=("$w")
    cpu+=("$(awk -v u="$u" -v s="$s" 'BEGIN { printf "%.2f", u + s }')")
  done
  printf '%-38s wall %6s s  cpu %6s s   (cpu of each run: %s)\n' "$label" \
    "$(printf '%s\n' "${wall[@]}" | middle)" "$(printf '%s\n' "${cpu[@]}" | middle)" "${cpu[*]}"
}

median "wc -w" wc -w "$file"
for options in "" "--diagonals" "--merge-overlaps" "--outline" "--polylines" \
               "--outline --polylines" "--merge-overlaps --polylines"; do
  # shellcheck disable=SC2086
  median "vexa-cli ${options:-(default)}" "$build/cli/vexa-cli" $options --output "$dir/reply.txt" "$file"
  echo "    reply: $(wc -l <"$dir/reply.txt") records"
done
