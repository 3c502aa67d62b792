#!/usr/bin/env bash
# Compares the replies of two builds of vexa-cli, byte for byte: every file of
# the fuzz corpora, the samples, and (with --big) the 1000 x 1000 grid and the
# million mixed solids of bench_tracer, each with every set of trace options
# below (and those of VEXA_EXTRA_OPTION_SETS),
# and the replay, polyline replay and dump jobs. Prints one line per file and
# job with the sha256 sum of each build's output (the first 16 digits) and
# "same" or "DIFFERS"; the exit status is 1 when any output differs.
#
#   bench/compare-replies.sh OLD_VEXA_CLI NEW_VEXA_CLI [--big BENCH_TRACER] [--table]
#
# With --table only the big files' lines are printed, as a Markdown table.
set -uo pipefail
old=$1 new=$2
shift 2
big="" table=0
while [ $# -gt 0 ]; do
  case $1 in
    --big) big=$2; shift 2 ;;
    --table) table=1; shift ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
  esac
done
here=$(cd "$(dirname "$0")/.." && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

option_sets=("" "--diagonals" "--merge-overlaps" "--outline" "--polylines"
             "--outline --polylines" "--merge-overlaps --polylines" "--diagonals --polylines"
             "--colour-borders" "--join" "--outline --join")
# More sets, separated by semicolons: VEXA_EXTRA_OPTION_SETS="--join --polylines;--diagonals --merge-overlaps".
IFS=';' read -r -a extra <<<"${VEXA_EXTRA_OPTION_SETS:-}"
for o in "${extra[@]}"; do [ -n "$o" ] && option_sets+=("$o"); done
jobs=("--replay" "--replay-polylines" "--dump")

fail=0
# run CLI OUT ARGS... FILE: the job's output (the reply, or what it prints).
run() {
  local cli=$1 out=$2
  shift 2
  local file=${*: -1}
  cp "$file" "$dir/in.txt"
  local args=("${@:1:$#-1}")
  case " ${args[*]} " in
    *" --dump "*) "$cli" "${args[@]}" "$dir/in.txt" >"$out" 2>/dev/null ;;
    *) "$cli" "${args[@]}" --output "$out" "$dir/in.txt" >/dev/null 2>&1 ;;
  esac
  echo "exit $?" >>"$out"
}

compare() {  # compare LABEL FILE ARGS...
  local label=$1 file=$2
  shift 2
  # shellcheck disable=SC2068
  run "$old" "$dir/a" $@ "$file"
  # shellcheck disable=SC2068
  run "$new" "$dir/b" $@ "$file"
  local a b verdict=same
  a=$(sha256sum <"$dir/a" | cut -c1-16)
  b=$(sha256sum <"$dir/b" | cut -c1-16)
  [ "$a" = "$b" ] || { verdict=DIFFERS; fail=1; }
  if [ "$table" = 1 ]; then
    printf '| %s | %s | %s | %s | %s |\n' "$label" "${*:-(plain)}" "$a" "$b" "$verdict"
  else
    printf '%-32s %-34s %s %s %s\n' "$label" "${*:-(plain)}" "$a" "$b" "$verdict"
  fi
}

each_job() {  # each_job LABEL FILE
  for o in "${option_sets[@]}"; do compare "$1" "$2" $o; done
  for j in "${jobs[@]}"; do compare "$1" "$2" "$j"; done
}

if [ "$table" = 0 ]; then
  for f in "$here"/fuzz/corpus/*/* "$here"/examples/JWC_TEMP*.TXT "$here"/tests/data/tracer/*.txt; do
    [ -f "$f" ] && each_job "$(basename "$(dirname "$f")")/$(basename "$f")" "$f"
  done
fi
if [ -n "$big" ]; then
  "$here/bench/make-grid.sh" 1000 "$dir/grid.txt"
  VEXA_BENCH_SOLIDS_FILE=$dir/mixed.txt "$big" --benchmark_filter=none >/dev/null 2>&1 ||
    VEXA_BENCH_SOLIDS_FILE=$dir/mixed.txt "$big" >/dev/null 2>&1
  [ "$table" = 1 ] && { echo "| file | job | before | after | |"; echo "|---|---|---|---|---|"; }
  each_job "grid 1000x1000" "$dir/grid.txt"
  each_job "a million mixed solids" "$dir/mixed.txt"
fi
exit $fail
