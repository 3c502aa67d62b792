#!/usr/bin/env bash
# The library as an SDK: the build is installed into an empty folder
# (cmake --install, component sdk), the example external command is built from
# the installed copy of examples/client against the installed CMake package
# only, and runs on the bundled sample: its reply must equal the golden one.
#
#   check-sdk-client.sh BUILD_DIR GOLDEN_REPLY [TOOLCHAIN_FILE EMULATOR]
#
# The compiler, and for a native build the flags (sanitizers), come from
# VEXA_SDK_CXX, VEXA_SDK_CXX_FLAGS and VEXA_SDK_LINKER_FLAGS.
set -uo pipefail
build=$(realpath "$1") golden=$(realpath "$2") toolchain=${3:-} emulator=${4:-}
here=$(cd "$(dirname "$0")" && pwd)
sample=$here/../../examples/JWC_TEMP.TXT

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
run() {  # run LOG COMMAND...: the command's output is shown only when it fails
  local log=$1
  shift
  "$@" >"$work/$log" 2>&1 || { cat "$work/$log"; echo "FAIL: $*"; exit 1; }
}

run install.log cmake --install "$build" --prefix "$work/prefix" --component sdk
[ -f "$work/prefix/examples/client/CMakeLists.txt" ] || { echo "FAIL: no examples/client installed"; exit 1; }

config=(-S "$work/prefix/examples/client" -B "$work/client" -DCMAKE_BUILD_TYPE=Release
        -DCMAKE_PREFIX_PATH="$work/prefix")
if [ -n "$toolchain" ]; then
  config+=(-DCMAKE_TOOLCHAIN_FILE="$toolchain")
else
  config+=(-DCMAKE_CXX_COMPILER="${VEXA_SDK_CXX:-c++}"
           -DCMAKE_CXX_FLAGS="${VEXA_SDK_CXX_FLAGS:-}"
           -DCMAKE_EXE_LINKER_FLAGS="${VEXA_SDK_LINKER_FLAGS:-}")
fi
run configure.log cmake "${config[@]}"
run build.log cmake --build "$work/client"

program=$(find "$work/client" -maxdepth 1 -name 'vexa-frame*' -type f | head -n1)
[ -n "$program" ] || { echo "FAIL: vexa-frame was not built"; exit 1; }
mkdir "$work/run"
cp "$sample" "$work/run/JWC_TEMP.TXT"
(cd "$work/run" && WINEDEBUG=-all ${emulator:+"$emulator"} "$program" JWC_TEMP.TXT) ||
  { echo "FAIL: vexa-frame exited with $?"; exit 1; }
if ! cmp -s "$work/run/JWC_TEMP.TXT" "$golden"; then
  echo "FAIL: the reply of vexa-frame differs from $(basename "$golden")"
  diff <(tr -d '\r' <"$golden") <(tr -d '\r' <"$work/run/JWC_TEMP.TXT") | head -n 20
  exit 1
fi
echo "ok: vexa-frame built against the installed package, reply as expected"
