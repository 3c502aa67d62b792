#!/usr/bin/env bash
# Saving while another program holds the file open, under Wine: holdfile keeps
# the exchange file or the settings file open (as a virus scanner, an indexer or
# a sync client does for a moment) while vexa-cli.exe or Vexa.exe saves over it.
#
#   held-file.sh VEXA_EXE VEXA_CLI_EXE HOLDFILE_EXE
#
# VEXA_E2E_SHOTS=DIR keeps a screenshot of the message box shown when the reply
# cannot be saved (and links a Japanese font in the Wine prefix for it). Runs itself under xvfb-run when no display is set. Exits 77
# (skipped) when wine, xdotool or an X server is missing; 0 when every case
# passed.
set -uo pipefail

skip() { echo "SKIP: $*"; exit 77; }
command -v wine >/dev/null 2>&1 || skip "wine is not installed"
command -v xdotool >/dev/null 2>&1 || skip "xdotool is not installed"
if [ -z "${DISPLAY:-}" ]; then
  command -v xvfb-run >/dev/null 2>&1 || skip "no display and xvfb-run is not installed"
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi

usage="usage: held-file.sh VEXA_EXE VEXA_CLI_EXE HOLDFILE_EXE"
exe=$(realpath "${1:?$usage}")
cli=$(realpath "${2:?$usage}")
holdfile=$(realpath "${3:?$usage}")
shots=${VEXA_E2E_SHOTS:-}
here=$(cd "$(dirname "$0")" && pwd)
sample="$here/../../examples/JWC_TEMP.TXT"
golden="$here/../data/tracer/sample_reply.txt"
data="$here/../data/e2e"
title="Vexa - Morvane"
export WINEDEBUG=-all

# For a readable screenshot the Japanese text needs a font that has its glyphs:
# the prefix links Noto Sans CJK JP behind Tahoma, the font of the window and
# of the message box. Only done when a screenshot is asked for.
if [ -n "$shots" ]; then
  for face in Tahoma "Tahoma Bold"; do
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
      /v "$face" /t REG_MULTI_SZ /d 'NotoSansCJK-Regular.ttc,Noto Sans CJK JP' /f >/dev/null 2>&1
  done
fi

work=$(mktemp -d)
holder_pid=""
vexa_pid=""
cleanup() {
  [ -n "$vexa_pid" ] && kill "$vexa_pid" 2>/dev/null
  [ -n "$holder_pid" ] && kill "$holder_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

passed=0
failed=0
fail() {
  echo "FAIL [$case_name]: $*"
  failed=$((failed + 1))
}

# A fresh folder for the case, holding the exchange file FILE. Sets $dir.
prepare() {  # prepare CASE FILE
  case_name=$1
  dir="$work/$case_name"
  mkdir -p "$dir"
  cp "$2" "$dir/JWC_TEMP.TXT"
}

# Starts holdfile on NAME in $dir and waits until it holds the file.
hold() {  # hold [--after-temp] NAME SHARE MS
  local ready="$work/$case_name.ready"
  (cd "$dir" && exec wine "$holdfile" "$@" "..\\$case_name.ready") >"$work/holdfile.err" 2>&1 &
  holder_pid=$!
  for _ in $(seq 1 600); do
    [ -e "$ready" ] && return 0
    kill -0 "$holder_pid" 2>/dev/null || break
    sleep 0.1
  done
  fail "holdfile did not hold the file: $(cat "$work/holdfile.err")"
  return 1
}

# Lets holdfile close the file now, if it still holds it, and waits for it.
release() {
  rm -f "$work/$case_name.ready"
  wait "$holder_pid" 2>/dev/null
  holder_pid=""
}

holder_running() { kill -0 "$holder_pid" 2>/dev/null; }

# Runs vexa-cli.exe in $dir on JWC_TEMP.TXT; sets $status.
run_cli() {
  (cd "$dir" && exec wine "$cli" JWC_TEMP.TXT) >"$work/out" 2>"$work/err"
  status=$?
}

expect_file() {  # expect_file FILE EXPECTED_FILE WHAT
  if ! cmp -s "$1" "$2"; then
    fail "$3 differs from $(basename "$2")"
    od -c "$1" | head -n 20
  fi
}

expect_no_temp() {
  local left
  left=$(cd "$dir" && ls -A | grep -v -x -e JWC_TEMP.TXT -e Vexa.exe -e Vexa.dat)
  [ -z "$left" ] || fail "files left behind: $left"
}

run_case() {
  local before=$failed
  "$@"
  if [ "$failed" -eq "$before" ]; then
    passed=$((passed + 1))
    echo "ok   [$case_name]"
  fi
}

# Held for half a second from the moment the save begins, sharing only
# reading: writing in place is impossible, so the retried move is what wins.
case_retry() {
  prepare retry "$sample"
  hold --after-temp JWC_TEMP.TXT r 500 || return
  run_cli
  release
  [ "$status" -eq 0 ] || fail "vexa-cli exited $status: $(cat "$work/err")"
  expect_file "$dir/JWC_TEMP.TXT" "$golden" "the reply"
  expect_no_temp
}

# Held for ten seconds, sharing reading and writing: the reply is written into
# the file in place while it is still held.
case_in_place() {
  prepare in_place "$sample"
  hold JWC_TEMP.TXT rw 10000 || return
  run_cli
  holder_running || fail "the file was released before the save ended; nothing was tested"
  release
  [ "$status" -eq 0 ] || fail "vexa-cli exited $status: $(cat "$work/err")"
  expect_file "$dir/JWC_TEMP.TXT" "$golden" "the reply"
  expect_no_temp
}

# Held sharing reading only: the file can be neither replaced, written nor
# deleted. vexa-cli says so in one line, exits 1, and the file is unchanged.
case_read_only_share() {
  prepare read_only_share "$sample"
  hold JWC_TEMP.TXT r 10000 || return
  run_cli
  holder_running || fail "the file was released before the save ended; nothing was tested"
  release
  [ "$status" -eq 1 ] || fail "vexa-cli exited $status, expected 1"
  [ "$(wc -l <"$work/err")" -eq 1 ] && grep -q '^vexa-cli: the reply could not be written' "$work/err" ||
    fail "expected the one-line message, got: $(cat "$work/err")"
  expect_file "$dir/JWC_TEMP.TXT" "$sample" "the exchange file"
  expect_no_temp
}

# Starts Vexa.exe in $dir and waits for its window; sets $wid.
start_vexa() {
  cp "$exe" "$dir/Vexa.exe"
  (cd "$dir" && exec wine Vexa.exe) >/dev/null 2>&1 &
  vexa_pid=$!
  wid=$(timeout 120 xdotool search --sync --onlyvisible --name "^$title\$" 2>/dev/null | head -n1)
  if [ -z "$wid" ]; then
    fail "no window titled '$title' within 120 s"
    return 1
  fi
  xdotool windowfocus --sync "$wid" 2>/dev/null || true
  sleep 1
}

# Waits until Vexa.exe has ended (at most 30 s).
finish_vexa() {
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

# The settings file held, sharing reading and writing, by a program that may
# write it: the window still reads it (the option ticked), opens, and closes
# on Enter with the reply written and the settings written in place.
case_settings_held() {
  prepare settings_held "$data/JWC_TEMP.TXT"
  printf '\xEF\xBB\xBF120\r\n90\r\n1\r\n' >"$dir/Vexa.dat"
  hold Vexa.dat rw 60000 || return
  start_vexa || return
  xdotool key space  # unticks the option read from the held file
  sleep 0.5
  xdotool key Return
  finish_vexa
  holder_running || fail "the settings file was released before the window closed"
  release
  expect_file "$dir/JWC_TEMP.TXT" "$data/reply.txt" "the reply"
  printf '\xEF\xBB\xBF120\r\n90\r\n0\r\n' >"$work/settings.dat"
  expect_file "$dir/Vexa.dat" "$work/settings.dat" "the settings file"
  expect_no_temp
}

# The exchange file held sharing reading only: after OK the window says in a
# message box that the outlines could not be written; the file stays as the
# host wrote it.
case_message_box() {
  prepare message_box "$data/JWC_TEMP.TXT"
  hold JWC_TEMP.TXT r 60000 || return
  start_vexa || return
  xdotool key Return
  local box=""
  for _ in $(seq 1 200); do
    box=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | grep -v -x "$wid" | head -n1)
    [ -n "$box" ] && break
    sleep 0.1
  done
  if [ -z "$box" ]; then
    fail "no message box after OK"
  else
    sleep 1
    if [ -n "$shots" ]; then
      mkdir -p "$shots"
      import -window root "$shots/vexa-reply-not-saved.png" 2>/dev/null || true
    fi
    xdotool windowfocus --sync "$box" 2>/dev/null || true
    xdotool key Return
  fi
  finish_vexa
  release
  expect_file "$dir/JWC_TEMP.TXT" "$data/JWC_TEMP.TXT" "the exchange file"
  expect_no_temp
}

run_case case_retry
run_case case_in_place
run_case case_read_only_share
run_case case_settings_held
run_case case_message_box

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
