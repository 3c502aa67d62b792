#!/bin/sh
# Whole-process timings of vexa-cli on a large grid of quadrilateral solids,
# each job beside `wc -w` on the same file in the same run.
#
#   bench/grid-jobs.sh [VEXA_CLI] [RUNS]
#
# VEXA_CLI defaults to build/default/cli/vexa-cli, RUNS to 5. The script writes
# two exchange files to a temporary folder with make-grid.sh: a grid of N x N
# quadrilateral solids (N = 1000 by default, VEXA_GRID sets another) and one of
# 2N x 2N, four times as large. For every job it runs
# `wc -w` and the job in turn RUNS times and prints
#   - the job's time over the time of `wc -w` just before it, best and median;
#   - the median wall time and the median CPU time (user + system) of the job;
#   - the median system time, its median share of the CPU time, and the median
#     count of minor page faults (memory the kernel had to map in for the
#     job: the steadiest of these figures on a busy machine);
#   - the peak resident memory (maximum over the runs, from /usr/bin/time -v)
#     over the file's size.
# A line then compares the trace of the larger grid with that of the smaller,
# in wall and in CPU time (on a busy machine the CPU time is the steadier), and
# the trace options follow, on the smaller grid (and --source-layers on the
# same grid with its rows on 16 layers). With VEXA_QUICK=1 only the
# reading, the trace and the replay of the smaller grid are timed.
# Replies go to a file beside the grid, never over it.
set -eu

cli=${1:-build/default/cli/vexa-cli}
runs=${2:-5}
n=${VEXA_GRID:-1000}
[ -x "$cli" ] || { echo "no vexa-cli at $cli (build the default preset first)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 2; }

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# timed, median, best
. "$(dirname "$0")/timing.sh"

# job NAME FILE ARGS...: prints one row and leaves the median wall and CPU
# times in $dir/last.
job() {
  name=$1 file=$2
  shift 2
  : > "$dir/ratios"
  : > "$dir/times"
  : > "$dir/rss"
  : > "$dir/cpus"
  : > "$dir/sys"
  : > "$dir/share"
  : > "$dir/faults"
  i=0
  while [ "$i" -lt "$runs" ]; do
    w=$(timed wc -w "$file" | cut -d' ' -f1)
    set -- $(timed "$cli" "$@" "$file") "$@"
    t=$1 kib=$2 cpu=$3 sys=$4 share=$5 faults=$6
    shift 6
    echo "$t" >> "$dir/times"
    echo "$cpu" >> "$dir/cpus"
    echo "$sys" >> "$dir/sys"
    echo "$share" >> "$dir/share"
    echo "$faults" >> "$dir/faults"
    echo "$kib" >> "$dir/rss"
    awk -v t="$t" -v w="$w" 'BEGIN { if (w < 0.01) w = 0.01; printf "%.2f\n", t / w }' >> "$dir/ratios"
    i=$((i + 1))
  done
  size=$(wc -c < "$file")
  peak=$(sort -g "$dir/rss" | tail -n 1)
  med=$(median < "$dir/times")
  cpu=$(median < "$dir/cpus")
  echo "$med $cpu" > "$dir/last"
  printf '%-36s %5s-%-5sx  %6ss %6ss %6ss %3s%% %7s  %5d MiB  %4.1fx\n' "$name" \
    "$(best < "$dir/ratios")" "$(median < "$dir/ratios")" "$med" "$cpu" \
    "$(median < "$dir/sys")" "$(median < "$dir/share")" "$(median < "$dir/faults")" \
    $((peak / 1024)) "$(awk -v p="$peak" -v s="$size" 'BEGIN { print p * 1024 / s }')"
}

small=$dir/grid$n.txt
large=$dir/grid$((2 * n)).txt
here=$(dirname "$0")
"$here/make-grid.sh" "$n" "$small"
[ "${VEXA_QUICK:-0}" = 1 ] || "$here/make-grid.sh" $((2 * n)) "$large"
out=$dir/reply.txt

echo "vexa-cli: $cli, $runs runs; $n x $n grid $(($(wc -c < "$small") / 1000000)) MB" \
  "$([ -f "$large" ] && echo ", $((2 * n)) x $((2 * n)) grid $(($(wc -c < "$large") / 1000000)) MB")"
printf '%-36s %-13s %7s %7s %7s %4s %7s  %9s  %s\n' "job" "vs wc -w" "wall" "CPU" "system" "" \
  "faults" "peak" "peak/file"
job "read only (--counts)" "$small" --counts
job "trace" "$small" --output "$out"
t1=$(cat "$dir/last")
if [ "${VEXA_QUICK:-0}" = 1 ]; then
  job "replay (--replay)" "$small" --replay --output "$out"
  exit 0
fi
job "trace --diagonals" "$small" --diagonals --output "$out"
job "replay (--replay)" "$small" --replay --output "$out"
job "replay (--replay=-1,...,-1)" "$small" --replay=-1,-1,-1,-1,-1,-1,-1,-1 --output "$out"
job "trace, grid 4x larger" "$large" --output "$out"
t4=$(cat "$dir/last")
echo "$t4 $t1" | awk '{ printf "trace of the 4x grid / trace of the grid: %.2fx wall, %.2fx CPU\n", $1 / $3, $2 / $4 }'
for options in "--merge-overlaps" "--outline" "--polylines" "--outline --polylines" \
               "--merge-overlaps --polylines" "--diagonals --polylines" "--colour-borders" \
               "--outline --join" "--source-layers" "--outline --arrangement" \
               "--colour-borders --arrangement"; do
  # shellcheck disable=SC2086
  job "trace $options" "$small" $options --output "$out"
done
# The same grid with its rows in 16 bands, each on a layer of its own.
banded=$dir/grid$n-layers.txt
"$here/make-grid.sh" "$n" "$banded" 16
job "trace --source-layers, 16 layers" "$banded" --source-layers --output "$out"
rm -f "$banded"
