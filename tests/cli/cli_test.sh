#!/usr/bin/env bash
# One case of the vexa-cli tests: cli_test.sh CLI CASE TESTS_DIR.
set -u
cli=$1
case_name=$2
tests=$3
data=$tests/data/reader
expected=$tests/cli/expected
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# run EXPECTED_STATUS ARGS...: runs the tool, output in $work/out, $work/err.
run() {
  local want=$1
  shift
  "$cli" "$@" >"$work/out" 2>"$work/err"
  local got=$?
  [ "$got" -eq "$want" ] || fail "vexa-cli $* exited $got, expected $want; stderr: $(cat "$work/err")"
}

same() {  # same FILE EXPECTED_FILE
  cmp -s "$1" "$2" || { diff <(tr ',' '\n' <"$2") <(tr ',' '\n' <"$1") | head -20 >&2; fail "$1 differs from $2"; }
}

counts() {  # counts T Q C O G: the expected --counts output
  printf 'triangles %s\nquadrilaterals %s\ncircles %s\nrings1 %s\nrings2 %s\n' "$@"
}

names() {  # names FOLDER: the names in it, sorted, each followed by a space
  find "$1" -mindepth 1 -maxdepth 1 -printf '%f\n' | sort | tr '\n' ' '
}

one_line_message() {
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "expected one line on stderr: $(cat "$work/err")"
  grep -q '^vexa-cli: ' "$work/err" || fail "message without the program name: $(cat "$work/err")"
  [ ! -s "$work/out" ] || fail "usage error wrote to stdout"
}

case $case_name in
  dump_all_records)
    run 0 --dump "$data/all_records.txt"
    same "$work/out" "$expected/all_records.jsonl"
    [ ! -s "$work/err" ] || fail "stderr: $(cat "$work/err")"
    ;;
  counts_all_records)
    run 0 --counts "$data/all_records.txt"
    same "$work/out" <(counts 2 1 1 1 1)
    ;;
  dump_cp932)
    run 0 --encoding cp932 --dump "$data/cp932.txt"
    same "$work/out" "$expected/cp932.jsonl"
    ;;
  counts_cp932)
    run 0 --counts --encoding=cp932 "$data/cp932.txt"
    same "$work/out" <(counts 1 1 0 0 0)
    ;;
  default_file)
    cp "$data/all_records.txt" "$work/JWC_TEMP.TXT"
    (cd "$work" && "$cli" --counts >out 2>err) || fail "exit $?"
    same "$work/out" <(counts 2 1 1 1 1)
    ;;
  help_and_version)
    run 0 --help
    grep -q -- '--replay-polylines' "$work/out" || fail "help without the jobs"
    for option in --diagonals --merge-overlaps --outline --colour-borders --join --polylines \
                  --source-layers; do
      grep -q -- "$option" "$work/out" || fail "help without $option"
    done
    run 0 --version
    grep -qx 'vexa-cli [0-9][0-9.]*' "$work/out" || fail "version: $(cat "$work/out")"
    ;;
  usage_errors)
    for args in "--bogus" "--dump --counts" "--replay --dump" "--replay=1,2,3" \
                "--replay=1,2,3,4,5,6,7,8,9" "--replay=1,2,3,4,5,6,7,x" "--replay=" \
                "--replay-polylines=1,,3,4,5,6,7,8" "--output" "--encoding" "a b" \
                "--dump --output x" "--diagonals --replay" "--outline --counts" \
                "--polylines=1" "--merge" "-x" "--help=1"; do
      # shellcheck disable=SC2086
      run 2 $args
      one_line_message
    done
    ;;
  replay | replay_polylines)
    job=--replay
    [ "$case_name" = replay_polylines ] && job=--replay-polylines
    cp "$data/all_records.txt" "$work/in.txt"
    run 0 "$job=-1,-1,-1,-1,-1,-1,-1,-1" --output "$work/reply.txt" "$work/in.txt"
    cmp -s "$data/all_records.txt" "$work/in.txt" || fail "the input changed"
    head -c 3 "$work/reply.txt" | cmp -s - <(printf '\xEF\xBB\xBF') || fail "a UTF-8 file gets a UTF-8 reply"
    run 0 --counts "$work/reply.txt"
    same "$work/out" <(counts 2 1 1 1 1)
    run 0 "$job=3,4,-1,-1,-1,-1,-1,-1" --output "$work/moved.txt" "$work/in.txt"
    run 0 --dump "$work/moved.txt"
    tail -n +2 "$work/out" | grep -v '"LGrp":3,"Lay":4' | grep -q . && fail "not every entity moved to 3/4"
    true
    ;;
  replay_in_place)
    cp "$data/all_records.txt" "$work/JWC_TEMP.TXT"
    (cd "$work" && "$cli" --replay) || fail "exit $?"
    cmp -s "$data/all_records.txt" "$work/JWC_TEMP.TXT" && fail "the file was not replaced"
    run 0 --counts "$work/JWC_TEMP.TXT"
    same "$work/out" <(counts 2 1 1 1 1)
    ;;
  trace | trace_diagonals)
    flag=
    [ "$case_name" = trace_diagonals ] && flag=--diagonals
    cp "$data/all_records.txt" "$work/in.txt"
    # shellcheck disable=SC2086
    run 0 $flag --output "$work/reply.txt" "$work/in.txt"
    run 0 --counts "$work/reply.txt"
    same "$work/out" <(counts 0 0 0 0 0)
    head -n 1 "$work/reply.txt" | cmp -s - <(printf '\xEF\xBB\xBFbz\r\n') || fail "the reply does not begin with bz"
    run 0 --dump "$work/reply.txt"
    grep -q '"EntLineN":0,' "$work/out" && fail "no outline lines"
    true
    ;;
  reply_not_written)
    run 1 --replay --output "$work/no/such/folder/reply.txt" "$data/all_records.txt"
    [ -s "$work/err" ] || fail "no message"
    run 1 --output "$work" "$data/all_records.txt"
    ;;
  file_size_limit)
    # A reply larger than the file-size limit (about 1.4 kB against 1 kB): the
    # write fails like any failed save (exit status 1, a message, the file of
    # that name deleted), the process is not killed by the signal, and no
    # temporary file is left in the folder.
    mkdir "$work/dir"
    cp "$tests/../examples/JWC_TEMP.TXT" "$work/dir/in.txt"
    (ulimit -f 1 && exec "$cli" "$work/dir/in.txt") >"$work/out" 2>"$work/err"
    got=$?
    [ "$got" -eq 1 ] || fail "exited $got under ulimit -f 1, expected 1; stderr: $(cat "$work/err")"
    [ -s "$work/err" ] || fail "no message"
    [ -z "$(ls -A "$work/dir")" ] || fail "files left behind: $(ls -A "$work/dir")"
    ;;
  output_stdout)
    # --output -: the reply on standard output, the very bytes the file gets,
    # for every writing job, in UTF-8 with its mark and in a code page; FILE
    # is read and left as it is.
    for page in utf8 cp932; do
      src=$data/all_records.txt
      encoding=()
      [ "$page" = cp932 ] && src=$data/cp932.txt encoding=(--encoding=cp932)
      cp "$src" "$work/in.txt"
      for job in "" --outline --replay "--replay-polylines=1,2,-1,-1,-1,-1,-1,-1"; do
        # shellcheck disable=SC2086
        run 0 $job "${encoding[@]}" --output "$work/reply.txt" "$work/in.txt"
        # shellcheck disable=SC2086
        run 0 $job "${encoding[@]}" --output - "$work/in.txt"
        same "$work/out" "$work/reply.txt"
        [ ! -s "$work/err" ] || fail "stderr: $(cat "$work/err")"
        cmp -s "$src" "$work/in.txt" || fail "the input changed"
      done
    done
    # The default FILE is read, not replaced.
    cp "$data/all_records.txt" "$work/JWC_TEMP.TXT"
    run 0 --replay --output "$work/reply.txt" "$work/JWC_TEMP.TXT"
    (cd "$work" && "$cli" --replay --output=- >stdout) || fail "exit $?"
    same "$work/stdout" "$work/reply.txt"
    cmp -s "$data/all_records.txt" "$work/JWC_TEMP.TXT" || fail "JWC_TEMP.TXT changed"
    # A FILE named - is a file: read with --output -, replaced without --output.
    cp "$data/all_records.txt" "$work/-"
    (cd "$work" && "$cli" --replay --output - - >stdout) || fail "exit $?"
    same "$work/stdout" "$work/reply.txt"
    (cd "$work" && "$cli" --replay -) || fail "exit $?"
    same "$work/-" "$work/reply.txt"
    # Standard output closed: the reply cannot be written.
    "$cli" --replay --output - "$work/in.txt" >&- 2>"$work/err"
    got=$?
    [ "$got" -eq 1 ] || fail "exited $got with standard output closed, expected 1"
    grep -q 'could not be written to standard output' "$work/err" ||
      fail "message: $(cat "$work/err")"
    ;;
  output_fifo)
    # A FIFO named as OUT is written in place, not replaced: its reader gets
    # the bytes the file gets. The replayed reply (about 140 kB) is larger
    # than a pipe holds, so the writer waits for the reader on the way.
    mkfifo "$work/fifo"
    {
      cat "$data/all_records.txt"
      for ((i = 0; i < 10000; ++i)); do printf 'ci %d 30 5\r\n' "$i"; done
    } >"$work/in.txt"
    for job in "" --replay; do
      # shellcheck disable=SC2086
      run 0 $job --output "$work/reply.txt" "$work/in.txt"
      timeout 120 cat "$work/fifo" >"$work/got" &
      reader=$!
      # shellcheck disable=SC2086
      run 0 $job --output "$work/fifo" "$work/in.txt"
      wait "$reader" || fail "the reader of the FIFO failed"
      [ -p "$work/fifo" ] || fail "the FIFO was replaced after vexa-cli $job"
      same "$work/got" "$work/reply.txt"
    done
    [ "$(stat -c %s "$work/reply.txt")" -gt 100000 ] || fail "the reply is too small to fill a pipe"
    [ "$(names "$work")" = "err fifo got in.txt out reply.txt " ] ||
      fail "files left: $(names "$work")"
    ;;
  output_device)
    # Character devices made for the test, like the system's null and full
    # ones. The reply goes into the device in place and the device stays; a
    # write it refuses is exit status 1 with a message, and the device is
    # neither deleted nor replaced.
    if ! mknod "$work/null" c 1 3 2>/dev/null || ! mknod "$work/full" c 1 7 2>/dev/null ||
       ! { : >"$work/null"; } 2>/dev/null; then
      echo "skip: character devices cannot be made or opened here (mknod needs root)"
      exit 77
    fi
    cp "$data/all_records.txt" "$work/in.txt"
    for job in "" --outline --replay --replay-polylines; do
      # shellcheck disable=SC2086
      run 0 $job --output "$work/null" "$work/in.txt"
      [ -c "$work/null" ] || fail "$work/null is no longer a character device after vexa-cli $job"
      # shellcheck disable=SC2086
      run 1 $job --output "$work/full" "$work/in.txt"
      [ -c "$work/full" ] || fail "$work/full is no longer a character device after vexa-cli $job"
      grep -q 'could not be written' "$work/err" || fail "message: $(cat "$work/err")"
    done
    cmp -s "$data/all_records.txt" "$work/in.txt" || fail "the input changed"
    [ "$(names "$work")" = "err full in.txt null out " ] || fail "files left: $(names "$work")"
    ;;
  missing_file)
    run 0 --counts "$work/missing.txt"
    same "$work/out" <(counts 0 0 0 0 0)
    grep -q 'could not be read' "$work/err" || fail "no note on stderr"
    ;;
  *)
    fail "unknown case $case_name"
    ;;
esac
echo "ok: $case_name"
