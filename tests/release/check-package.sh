#!/usr/bin/env bash
# The release packages of a Windows build, checked as a drafter gets them:
# cpack makes both ZIPs, the program's ZIP is unpacked into an empty folder, its
# list of files, the programs and the texts are checked, and the packaged
# Vexa.exe runs under Wine on the packaged sample (run-e2e.sh): Enter gives the
# golden reply, Esc leaves the file as it was.
#
#   check-package.sh BUILD_DIR VERSION [CPACK]
#
# Exits 77 (skipped) where run-e2e.sh skips, after the other checks passed.
set -uo pipefail
build=$(realpath "$1") version=$2 cpack=${3:-cpack}
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
name=Vexa-$version-win64

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

if ! (cd "$build" && "$cpack" --config CPackConfig.cmake -B "$work/out") >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  fail "cpack failed"
  exit 1
fi
for zip in "$name.zip" "$name-sdk.zip"; do
  [ -f "$work/out/$zip" ] || { ls "$work/out"; fail "no $zip"; exit 1; }
done

# The program's ZIP holds exactly these files, with no folder around them:
# Explorer's "Extract All" then puts them straight into the folder chosen.
top=$work/unpacked
mkdir "$top"
unzip -q "$work/out/$name.zip" -d "$top" || fail "unzip failed"
{
  printf '%s\n' Vexa.exe vexa-cli.exe README-ja.txt README-en.txt LICENSE.txt \
    examples/JWC_TEMP.TXT examples/JWC_TEMP_cp932.TXT
  for svg in "$src"/docs/*.svg; do
    [ -f "$svg" ] && echo "examples/$(basename "$svg")"
  done
} | LC_ALL=C sort >"$work/expected"
(cd "$top" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) >"$work/actual"
diff -u "$work/expected" "$work/actual" || fail "the files in $name.zip differ from the list above"

cmp -s "$top/Vexa.exe" "$build/app/Vexa.exe" || fail "the packaged Vexa.exe is not the built one"
cmp -s "$top/vexa-cli.exe" "$build/cli/vexa-cli.exe" || fail "the packaged vexa-cli.exe is not the built one"
for f in JWC_TEMP.TXT JWC_TEMP_cp932.TXT; do
  cmp -s "$top/examples/$f" "$src/examples/$f" || fail "examples/$f differs from the repository's"
done
for svg in "$src"/docs/*.svg; do
  [ -f "$svg" ] || continue
  cmp -s "$top/examples/$(basename "$svg")" "$svg" || fail "examples/$(basename "$svg") differs from docs/"
done

# Texts for Notepad: UTF-8 with a byte order mark, every line ending in CR LF,
# otherwise the repository's text with the version filled in.
for pair in README-ja.txt:packaging/README-ja.txt README-en.txt:packaging/README-en.txt \
            LICENSE.txt:LICENSE; do
  packaged=$top/${pair%%:*} source=$src/${pair#*:}
  [ "$(head -c 3 "$packaged" | od -An -tx1 | tr -d ' ')" = efbbbf ] ||
    fail "${pair%%:*} does not begin with the UTF-8 byte order mark"
  [ "$(tail -c 2 "$packaged" | od -An -tx1 | tr -d ' ')" = 0d0a ] ||
    fail "${pair%%:*} does not end with CR LF"
  if tail -c +4 "$packaged" | tr -d '\r' | cmp -s - <(sed "s/@PROJECT_VERSION@/$version/g" "$source"); then
    lines=$(grep -c '' "$source")
    [ "$(grep -c $'\r$' "$packaged")" -eq "$lines" ] || fail "${pair%%:*} has a line end other than CR LF"
  else
    fail "${pair%%:*} is not ${pair#*:} with CR LF line ends"
  fi
done
grep -q "Vexa $version" "$top/README-ja.txt" || fail "README-ja.txt does not name version $version"

# The SDK's ZIP: headers, libraries, the CMake package and the example.
unzip -Z1 "$work/out/$name-sdk.zip" >"$work/sdk"
for f in include/vexa/JwwGaibu.h lib/libjwwgaibu.a lib/libmyfunc.a lib/libvexa_platform.a \
         lib/cmake/Vexa/VexaConfig.cmake lib/cmake/Vexa/VexaConfigVersion.cmake \
         lib/cmake/Vexa/VexaTargets.cmake examples/client/main.cpp LICENSE.txt; do
  grep -qxF "$f" "$work/sdk" || fail "$name-sdk.zip lacks $f"
done

[ "$failed" -eq 0 ] || exit 1
echo "ok: the contents of $name.zip and $name-sdk.zip"

# The packaged programs under Wine.
if command -v wine >/dev/null 2>&1; then
  out=$(cd "$top" && WINEDEBUG=-all wine vexa-cli.exe --version 2>/dev/null | tr -d '\r')
  [ "$out" = "vexa-cli $version" ] || { fail "vexa-cli.exe --version says '$out'"; exit 1; }
fi
VEXA_E2E_SELECTION=$top/examples/JWC_TEMP.TXT \
VEXA_E2E_REPLY=$src/tests/data/tracer/sample_reply.txt \
VEXA_E2E_CASES="enter escape" \
  bash "$src/tests/e2e/run-e2e.sh" "$top/Vexa.exe"
