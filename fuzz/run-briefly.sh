#!/usr/bin/env bash
# Runs every fuzzer of a build briefly on a copy of its corpus, so that the
# corpus in the tree is never changed: run-briefly.sh [BUILD_DIR] [SECONDS].
# A fuzzer fuzz/NAME.cpp (program fuzz_NAME) takes fuzz/corpus/NAME and, when
# present, the dictionary fuzz/NAME.dict and the options in fuzz/NAME.options
# (libFuzzer flags such as -max_len=200, one a line; # starts a comment).
# Fails on the first fuzzer that finds a fault.
set -euo pipefail
# Stop at the first report of undefined behaviour instead of printing it and going on.
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build/fuzz}
seconds=${2:-60}
found=0
for program in "$build"/fuzz/fuzz_*; do
  [ -x "$program" ] && [ -f "$program" ] || continue
  name=$(basename "$program")
  name=${name#fuzz_}
  # A fuzzer whose known faults are still open (fuzz/known-faults/NAME_*)
  # is held back here; its corpus still runs under ctest.
  if compgen -G "$here/known-faults/${name}_*" >/dev/null; then
    echo "== $name: held back, its known faults are open (fuzz/known-faults)"
    continue
  fi
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/corpus"
  if [ -d "$here/corpus/$name" ]; then cp -R "$here/corpus/$name/." "$work/corpus/"; fi
  args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1
        -artifact_prefix="$work/")
  if [ -f "$here/$name.dict" ]; then args+=(-dict="$here/$name.dict"); fi
  if [ -f "$here/$name.options" ]; then
    while read -r option; do
      option=${option%%#*}
      option=${option//[[:space:]]/}
      [ -n "$option" ] && args+=("$option")
    done <"$here/$name.options"
  fi
  echo "== $name: ${seconds}s on $(ls "$work/corpus" | wc -l) corpus files"
  if ! "$program" "${args[@]}" "$work/corpus" >"$work/log" 2>&1; then
    tail -n 40 "$work/log"
    echo "== $name found a fault; inputs kept in $work" >&2
    trap - EXIT
    exit 1
  fi
  grep -E '^(stat::number_of_executed_units|Done )' "$work/log" || true
  rm -rf "$work"
  trap - EXIT
  found=$((found + 1))
done
if [ "$found" -eq 0 ]; then
  echo "no fuzzers in $build/fuzz" >&2
  exit 1
fi
echo "$found fuzzer(s) ran without a fault"
