#!/bin/sh
# Timings of the outline of overlapping solids, beside `wc -w` on the same
# file in the same run, and beside two peers that unite the same squares:
#
#   bench/overlap-jobs.sh [VEXA_CLI] [RUNS]
#
# VEXA_CLI defaults to build/default/cli/vexa-cli, RUNS to 3. The file is an
# N x N grid of squares of side 3 at a step of 2.5 (make-overlap-grid.sh;
# N = 1000 by default, VEXA_GRID sets another), each overlapping its 8
# neighbours. The peers are the bench programs union_clipper and union_geos
# (bench/peers, built when their libraries are found), looked for beside
# vexa-cli's build in bench/peers; VEXA_PEERS names those to run (default
# "clipper geos"). A peer makes the squares in memory and times the union
# alone: no file is read and no reply written.
#
# Then the same for random squares (make-random-squares.sh): 10^5 unit squares
# at random centres and angles, about two layers deep on average (VEXA_SQUARES
# sets another number, 0 leaves them out); VEXA_SQUARES_BIG=1 adds 10^6 of
# them (99 MB), timed VEXA_BIG_RUNS times (default 1) with the peers
# VEXA_BIG_PEERS (default VEXA_PEERS), since a peer may take many minutes
# there. The peers read the squares from the same file (union_PEER --file),
# before their clock starts, and time the union alone as for the grid. A line
# gives vexa-cli's median time at 10^6 over that at 10^5.
#
# For every job it runs `wc -w` and the job in turn RUNS times and prints
#   - the job's time over the time of `wc -w` just before it, best and median;
#   - the median time: the whole process for vexa-cli, the union alone for a
#     peer (its own count); then the median CPU time of the process;
#   - the peak resident memory (maximum over the runs, from /usr/bin/time -v)
#     and that over the file's size.
# Lines then compare vexa-cli's whole job with each peer's union. Each file
# is also traced with --arrangement, the outline engine under way.
set -eu

cli=${1:-build/default/cli/vexa-cli}
runs=${2:-3}
n=${VEXA_GRID:-1000}
peers=${VEXA_PEERS:-clipper geos}
[ -x "$cli" ] || { echo "no vexa-cli at $cli (build the default preset first)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 2; }
peerdir=$(dirname "$cli")/../bench/peers

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# timed (the standard output to $dir/out), median, best
. "$(dirname "$0")/timing.sh"

# job NAME OWN COMMAND...: prints one row and leaves the median time in
# $dir/last. With OWN=own the time is the first line the command prints
# (a peer's union alone), otherwise the process's wall time.
job() {
  name=$1 own=$2
  shift 2
  : > "$dir/ratios"
  : > "$dir/times"
  : > "$dir/rss"
  : > "$dir/cpus"
  i=0
  while [ "$i" -lt "$runs" ]; do
    w=$(timed wc -w "$file" | cut -d' ' -f1)
    echo "$w" >> "$dir/wc"
    set -- $(timed "$@") "$@"
    t=$1 kib=$2 cpu=$3
    shift 6
    [ "$own" = own ] && t=$(head -n 1 "$dir/out")
    echo "$t" >> "$dir/times"
    echo "$cpu" >> "$dir/cpus"
    echo "$kib" >> "$dir/rss"
    awk -v t="$t" -v w="$w" 'BEGIN { if (w < 0.01) w = 0.01; printf "%.2f\n", t / w }' >> "$dir/ratios"
    i=$((i + 1))
  done
  size=$(wc -c < "$file")
  peak=$(sort -g "$dir/rss" | tail -n 1)
  med=$(median < "$dir/times")
  echo "$med" > "$dir/last"
  printf '%-30s %-15s %7ss %7ss  %5d MiB  %4.1fx\n' "$name" \
    "$(best < "$dir/ratios")-$(median < "$dir/ratios")x" "$med" "$(median < "$dir/cpus")" $((peak / 1024)) \
    "$(awk -v p="$peak" -v s="$size" 'BEGIN { print p * 1024 / s }')"
  if [ "$own" = own ]; then sed -n '2p' "$dir/out" | sed 's/^/    result: /'; fi
}

# outline_and_peers PEERS PEER_ARGS...: vexa-cli --outline on $file, then each
# peer's union of the same squares (the peer given PEER_ARGS) and the ratio of
# the two; leaves vexa-cli's median time in $dir/cli_time.
outline_and_peers() {
  these=$1
  shift
  job "vexa-cli --outline" wall "$cli" --outline --output "$out" "$file"
  cli_time=$(cat "$dir/last")
  echo "$cli_time" > "$dir/cli_time"
  echo "    result: $(grep -c . "$out") reply lines"
  job "vexa-cli --outline --arrangement" wall "$cli" --outline --arrangement --output "$out" "$file"
  echo "    result: $(grep -c . "$out") reply lines"
  for peer in $these; do
    program=$peerdir/union_$peer
    if [ ! -x "$program" ]; then
      echo "union_$peer: not built (its library was not found)"
      continue
    fi
    job "$peer union alone" own "$program" "$@"
    echo "$cli_time $(cat "$dir/last")" |
      awk -v p="$peer" '{ printf "    vexa-cli --outline, the whole job, over the %s union: %.2fx\n", p, $1 / $2 }'
  done
  echo "wc -w median: $(median < "$dir/wc")s"
  rm -f "$file"
}

file=$dir/overlap$n.txt
"$(dirname "$0")/make-overlap-grid.sh" "$n" "$file"
out=$dir/reply.txt
: > "$dir/wc"

echo "vexa-cli: $cli, $runs runs; $n x $n overlapping squares, $(($(wc -c < "$file") / 1000000)) MB"
printf '%-30s %-15s %8s %8s  %9s  %s\n' "job" "vs wc -w" "time" "CPU" "peak" "peak/file"
outline_and_peers "$peers" "$n"

# squares COUNT PEERS: the random squares' rows, leaving vexa-cli's median
# time in $dir/cli_time.
squares() {
  nsq=$1 these=$2
  file=$dir/random$nsq.txt
  "$(dirname "$0")/make-random-squares.sh" "$nsq" "$file"
  : > "$dir/wc"
  echo
  echo "$nsq random unit squares, about two layers deep, $runs runs, $(($(wc -c < "$file") / 1000000)) MB"
  printf '%-30s %-15s %8s %8s  %9s  %s\n' "job" "vs wc -w" "time" "CPU" "peak" "peak/file"
  outline_and_peers "$these" --file "$file"
}

count=${VEXA_SQUARES:-100000}
if [ "$count" -gt 0 ]; then
  squares "$count" "$peers"
  small=$(cat "$dir/cli_time")
  if [ "${VEXA_SQUARES_BIG:-0}" = 1 ]; then
    runs=${VEXA_BIG_RUNS:-1}
    squares 1000000 "${VEXA_BIG_PEERS-$peers}"
    echo "$(cat "$dir/cli_time") $small" |
      awk -v c="$count" '{ printf "vexa-cli --outline at 1000000 squares over %s: %.2fx the time\n", c, $1 / $2 }'
  fi
fi
