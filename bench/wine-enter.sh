#!/bin/bash
# Time from Enter to the end of the program: the cross-built Vexa.exe under
# Wine on a large grid of quadrilateral solids, as a drafter meets it.
#
#   bench/wine-enter.sh [VEXA_EXE] [RUNS] [VEXA_CLI]
#
# VEXA_EXE defaults to build/windows/app/Vexa.exe, RUNS to 3. For each run the
# program starts in a fresh folder holding the grid (make-grid.sh, N x N with
# N = VEXA_GRID or 1000) as JWC_TEMP.TXT; once its window shows, Enter
# presses OK, and the time runs until the Wine process has ended. Printed per
# run: the seconds from start to window and from Enter to exit, and the CPU
# time the program used from Enter to exit (read from /proc every 20 ms, so it
# may miss the last few milliseconds; the steadier figure on a busy machine);
# then the medians. With VEXA_CLI (a Linux vexa-cli) the first reply is
# compared with vexa-cli's byte for byte. Uses $WINEPREFIX (prepare it once
# with wineboot) and starts Xvfb when no display is set.
#
# Wine hands a window with a frame to the X window manager, and when the
# program hides it (closing it after OK) waits up to 2 s for the window
# manager to confirm; a bare Xvfb has none, so every run would end 2 s late,
# which a drafter on Windows never sees. For the runs the prefix's X11 driver
# keeps its windows to itself (Managed = N); the setting is put back after.
set -eu

exe=$(realpath "${1:-build/windows/app/Vexa.exe}")
runs=${2:-3}
cli=${3:-}
n=${VEXA_GRID:-1000}
title="Vexa - Morvane"
for tool in wine xdotool; do
  command -v "$tool" >/dev/null 2>&1 || { echo "needs $tool" >&2; exit 2; }
done
[ -f "$exe" ] || { echo "no program at $exe" >&2; exit 2; }
export WINEDEBUG=-all

work=$(mktemp -d)
xvfb_pid=""
vexa_pid=""
managed_key='HKCU\Software\Wine\X11 Driver'
managed_was=""
cleanup() {
  [ -n "$vexa_pid" ] && kill "$vexa_pid" 2>/dev/null
  if [ "$managed_was" = none ]; then
    wine reg delete "$managed_key" /v Managed /f >/dev/null 2>&1
  elif [ -n "$managed_was" ]; then
    wine reg add "$managed_key" /v Managed /d "$managed_was" /f >/dev/null 2>&1
  fi
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
  for d in $(seq 151 199); do
    if [ ! -e "/tmp/.X$d-lock" ] && [ ! -e "/tmp/.X11-unix/X$d" ]; then break; fi
  done
  Xvfb ":$d" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$d"
  for _ in $(seq 1 100); do
    xdotool getdisplaygeometry >/dev/null 2>&1 && break
    sleep 0.1
  done
fi

managed_was=$(wine reg query "$managed_key" /v Managed 2>/dev/null | tr -d '\r' |
  awk '$1 == "Managed" { print $3 }')
[ -n "$managed_was" ] || managed_was=none
wine reg add "$managed_key" /v Managed /d N /f >/dev/null 2>&1

"$(dirname "$0")/make-grid.sh" "$n" "$work/grid.txt"
now() { date +%s.%N; }
# CPU seconds (user + system) of a process so far.
cpu_of() { sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | awk '{ printf "%.2f\n", ($12 + $13) / 100 }'; }
# The Linux process of the program: the one running Vexa.exe in this prefix
# (without WINEPREFIX set, one whose environment names none or the default).
program_pid() {
  for p in $(pgrep -x 'Vexa.exe'); do
    prefix=$(tr '\0' '\n' < "/proc/$p/environ" 2>/dev/null | sed -n 's/^WINEPREFIX=//p')
    if [ "${prefix:-$HOME/.wine}" = "${WINEPREFIX:-$HOME/.wine}" ]; then
      echo "$p"
      return
    fi
  done
}

: > "$work/times"
: > "$work/cpus"
for run in $(seq 1 "$runs"); do
  dir="$work/run$run"
  mkdir -p "$dir"
  cp "$exe" "$dir/Vexa.exe"
  cp "$work/grid.txt" "$dir/JWC_TEMP.TXT"
  t0=$(now)
  (cd "$dir" && exec wine Vexa.exe) >/dev/null 2>&1 &
  vexa_pid=$!
  wid=$(timeout 300 xdotool search --sync --onlyvisible --name "^$title\$" 2>/dev/null | head -n1)
  [ -n "$wid" ] || { echo "no window within 300 s" >&2; exit 1; }
  t1=$(now)
  xdotool windowfocus --sync "$wid" 2>/dev/null || true
  sleep 1
  pid=$(program_pid)
  c0=$(cpu_of "$pid")
  c1=$c0
  t2=$(now)
  xdotool key Return
  while kill -0 "$vexa_pid" 2>/dev/null; do
    c=$(cpu_of "$pid")
    [ -n "$c" ] && c1=$c
    sleep 0.02
  done
  wait "$vexa_pid" || :
  t3=$(now)
  vexa_pid=""
  awk -v a="$t0" -v b="$t1" -v c="$t2" -v d="$t3" -v u="$c0" -v v="$c1" \
    'BEGIN { printf "run: window after %.2f s, Enter to exit %.2f s, CPU %.2f s\n", b - a, d - c, v - u }'
  awk -v c="$t2" -v d="$t3" 'BEGIN { printf "%.3f\n", d - c }' >> "$work/times"
  awk -v u="$c0" -v v="$c1" 'BEGIN { printf "%.2f\n", v - u }' >> "$work/cpus"
  if [ "$run" = 1 ] && [ -n "$cli" ]; then
    "$cli" --output "$work/cli.txt" "$work/grid.txt"
    if cmp -s "$dir/JWC_TEMP.TXT" "$work/cli.txt"; then echo "reply: same bytes as vexa-cli"; else echo "reply: DIFFERS from vexa-cli"; fi
  fi
  rm -rf "$dir"
done
median() { sort -g "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
echo "Enter to exit, median of $runs: $(median "$work/times") s, CPU $(median "$work/cpus") s"
