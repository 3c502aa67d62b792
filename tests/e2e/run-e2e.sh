#!/usr/bin/env bash
# End-to-end tests of the real Vexa.exe under Wine and an X server: the program
# is started beside an exchange file, keys are typed into its window, and the
# files it leaves are compared with what the host must find.
#
#   run-e2e.sh VEXA_EXE [VEXA_CLI_EXE]
#
# With VEXA_CLI_EXE the window's reply to the bundled sample selection is also
# compared with the command-line tool's. VEXA_E2E_SHOTS=DIR keeps a screenshot
# of the window there. VEXA_E2E_SELECTION and VEXA_E2E_REPLY name another
# exchange file and its reply for the Enter and Esc cases (default: the small
# selection of tests/data/e2e); VEXA_E2E_CASES="enter escape" runs only the
# cases named. Uses $DISPLAY when set, else starts its own Xvfb. Exits
# 77 (skipped) when wine, xdotool or an X server is missing; 0 when every case
# passed.
set -uo pipefail

exe=${1:?usage: run-e2e.sh VEXA_EXE [VEXA_CLI_EXE]}
cli=${2:-}
shots=${VEXA_E2E_SHOTS:-}
here=$(cd "$(dirname "$0")" && pwd)
data="$here/../data/e2e"
sample="$here/../../examples/JWC_TEMP.TXT"
title="Vexa - Morvane"
defaults=$'\xEF\xBB\xBF50\r\n50\r\n0\r\n'
selection=${VEXA_E2E_SELECTION:-$data/JWC_TEMP.TXT}
reply=${VEXA_E2E_REPLY:-$data/reply.txt}
cases=${VEXA_E2E_CASES:+ $VEXA_E2E_CASES }

skip() { echo "SKIP: $*"; exit 77; }
command -v wine >/dev/null 2>&1 || skip "wine is not installed"
command -v xdotool >/dev/null 2>&1 || skip "xdotool is not installed"
[ -f "$exe" ] || { echo "FAIL: no program at $exe"; exit 1; }
exe=$(realpath "$exe")
if [ -n "$cli" ]; then cli=$(realpath "$cli"); fi

work=$(mktemp -d)
xvfb_pid=""
vexa_pid=""
cleanup() {
  [ -n "$vexa_pid" ] && kill "$vexa_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
  command -v Xvfb >/dev/null 2>&1 || skip "no display and Xvfb is not installed"
  for n in $(seq 91 140); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
      display=":$n"
      break
    fi
  done
  [ -n "${display:-}" ] || skip "no free X display number"
  Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=$display
  for _ in $(seq 1 100); do
    xdotool getdisplaygeometry >/dev/null 2>&1 && break
    sleep 0.1
  done
  xdotool getdisplaygeometry >/dev/null 2>&1 || skip "Xvfb did not start"
fi
export WINEDEBUG=-all

passed=0
failed=0
fail() {
  echo "FAIL [$case_name]: $*"
  failed=$((failed + 1))
}

# Starts Vexa.exe in a fresh folder holding an exchange file (the small
# selection of tests/data/e2e unless SELECTION names another) and the given
# settings file, if any, with the switches in SWITCHES; waits for its window
# and gives it the focus. Sets $dir and $wid.
start() {
  case_name=$1
  dir="$work/$case_name"
  mkdir -p "$dir"
  cp "$exe" "$dir/Vexa.exe"
  cp "${SELECTION:-$selection}" "$dir/JWC_TEMP.TXT"
  if [ -n "${2:-}" ]; then printf '%s' "$2" >"$dir/Vexa.dat"; fi
  # shellcheck disable=SC2086
  (cd "$dir" && exec wine Vexa.exe ${SWITCHES:-}) >/dev/null 2>&1 &
  vexa_pid=$!
  wid=$(timeout 120 xdotool search --sync --onlyvisible --name "^$title\$" 2>/dev/null | head -n1)
  if [ -z "$wid" ]; then
    fail "no window titled '$title' within 120 s"
    kill "$vexa_pid" 2>/dev/null
    wait "$vexa_pid" 2>/dev/null
    vexa_pid=""
    return 1
  fi
  xdotool windowfocus --sync "$wid" 2>/dev/null || true
  sleep 1
  return 0
}

# Waits until the program has ended (at most 30 s).
finish() {
  for _ in $(seq 1 300); do
    kill -0 "$vexa_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$vexa_pid" 2>/dev/null; then
    fail "the program did not end after closing its window"
    kill "$vexa_pid" 2>/dev/null
  fi
  wait "$vexa_pid" 2>/dev/null
  vexa_pid=""
}

expect_file() {  # expect_file FILE EXPECTED_FILE WHAT
  if ! cmp -s "$1" "$2"; then
    fail "$3 differs from $(basename "$2")"
    od -c "$1" | head -n 20
    return 1
  fi
}

expect_bytes() {  # expect_bytes FILE BYTES WHAT
  if [ "$(od -An -tx1 "$1" 2>/dev/null)" != "$(printf '%s' "$2" | od -An -tx1)" ]; then
    fail "$3 is not as expected"
    od -c "$1" 2>/dev/null | head -n 20
    return 1
  fi
}

run_case() {
  if [ -n "$cases" ] && [[ $cases != *" ${1#case_} "* ]]; then return; fi
  local before=$failed
  "$@"
  if [ "$failed" -eq "$before" ]; then
    passed=$((passed + 1))
    echo "ok   [$case_name]"
  fi
}

# Enter presses OK: the reply replaces the exchange file, the settings keep
# the unmoved window and the option off.
case_enter() {
  start enter || return
  if [ -n "$shots" ]; then
    mkdir -p "$shots"
    import -window root "$shots/vexa-window.png" 2>/dev/null || true
  fi
  xdotool key Return
  finish
  expect_file "$dir/JWC_TEMP.TXT" "$reply" "the reply"
  expect_bytes "$dir/Vexa.dat" "$defaults" "the settings file"
}

# Esc presses Cancel: the exchange file stays as the host wrote it.
case_escape() {
  start escape || return
  xdotool key Escape
  finish
  expect_file "$dir/JWC_TEMP.TXT" "$selection" "the exchange file"
  expect_bytes "$dir/Vexa.dat" "$defaults" "the settings file"
}

# Space ticks the focused check box, Alt+Y presses OK: the reply has the
# diagonal, the settings remember the option and the saved position.
case_option() {
  start option $'\xEF\xBB\xBF120\r\n90\r\n0\r\n' || return
  xdotool key space
  sleep 0.5
  xdotool key alt+y
  finish
  expect_file "$dir/JWC_TEMP.TXT" "$data/reply-diagonals.txt" "the reply"
  expect_bytes "$dir/Vexa.dat" $'\xEF\xBB\xBF120\r\n90\r\n1\r\n' "the settings file"
}

# Alt+N presses Cancel, even with the option ticked in the settings.
case_alt_n() {
  start alt_n $'10\r\n20\r\ntrue\r\n' || return
  xdotool key alt+n
  finish
  expect_file "$dir/JWC_TEMP.TXT" "$data/JWC_TEMP.TXT" "the exchange file"
  expect_bytes "$dir/Vexa.dat" $'\xEF\xBB\xBF10\r\n20\r\n1\r\n' "the settings file"
}

# Alt+F4 closes the window as its close box does: like Cancel, and the
# settings are still saved.
case_alt_f4() {
  start alt_f4 || return
  xdotool key alt+F4
  finish
  expect_file "$dir/JWC_TEMP.TXT" "$data/JWC_TEMP.TXT" "the exchange file"
  expect_bytes "$dir/Vexa.dat" "$defaults" "the settings file"
}

# The bundled sample, OK: the window writes the same reply as the
# command-line tool.
case_sample() {
  SELECTION=$sample start sample || return
  xdotool key Return
  finish
  mkdir -p "$work/cli"
  cp "$sample" "$work/cli/JWC_TEMP.TXT"
  (cd "$work/cli" && wine "$cli" JWC_TEMP.TXT) >/dev/null 2>&1
  expect_file "$dir/JWC_TEMP.TXT" "$work/cli/JWC_TEMP.TXT" "the window's reply to the sample"
}

# The bundled sample with switches, OK: the window shows the options at its
# foot and writes the same reply as vexa-cli with the matching options.
# same_as_cli NAME SWITCHES CLI_OPTIONS
same_as_cli() {
  local name=$1 switches=$2 options=$3
  SELECTION=$sample SWITCHES=$switches start "$name" || return
  if [ -n "$shots" ]; then
    mkdir -p "$shots"
    import -window root "$shots/vexa-window-$name.png" 2>/dev/null || true
  fi
  xdotool key Return
  finish
  mkdir -p "$work/cli-$name"
  cp "$sample" "$work/cli-$name/JWC_TEMP.TXT"
  # shellcheck disable=SC2086
  (cd "$work/cli-$name" && wine "$cli" $options JWC_TEMP.TXT) >/dev/null 2>&1
  if cmp -s "$work/cli-$name/JWC_TEMP.TXT" "$sample"; then
    fail "vexa-cli $options wrote no reply"
    return
  fi
  expect_file "$dir/JWC_TEMP.TXT" "$work/cli-$name/JWC_TEMP.TXT" "the window's reply with $switches"
}

case_outline() { same_as_cli outline /outline --outline; }

# Each outline on its solid's layer: the sample's solids lie on two layers.
case_layers() {
  same_as_cli layers "/outline /join /LAYERS" "--outline --join --source-layers"
  grep -q '^ly2' "$dir/JWC_TEMP.TXT" || fail "no outline on the second layer of the sample"
}

run_case case_enter
run_case case_escape
run_case case_option
run_case case_alt_n
run_case case_alt_f4
if [ -n "$cli" ] && [ -f "$cli" ] && [ -f "$sample" ]; then
  run_case case_sample
  run_case case_outline
  run_case case_layers
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
