#!/usr/bin/env bash
# Reads the version resource of a built Windows program with the cross
# binutils and checks each string Explorer shows under the file's properties.
#
#   check-version-resource.sh WINDRES EXE ORIGINAL_FILENAME DESCRIPTION VERSION
set -uo pipefail
windres=$1 exe=$2 file=$3 description=$4 version=$5

rc=$("$windres" -J coff -O rc -i "$exe" 2>&1) || { echo "FAIL: windres cannot read $exe: $rc"; exit 1; }
failed=0
expect() {  # expect LINE: one line of the decompiled resource, spaces trimmed
  if ! grep -qxF -- "$1" <<<"$(sed 's/^[[:space:]]*//; s/[[:space:]]*$//' <<<"$rc")"; then
    echo "FAIL: $exe lacks: $1"
    failed=1
  fi
}
IFS=. read -r major minor patch <<<"$version"
expect "FILEVERSION $major, $minor, $patch, 0"
expect "PRODUCTVERSION $major, $minor, $patch, 0"
expect "VALUE \"CompanyName\", \"Morvane\""
expect "VALUE \"FileDescription\", \"$description\""
expect "VALUE \"FileVersion\", \"$version\""
expect "VALUE \"LegalCopyright\", \"Copyright (C) 2026 Morvane\""
expect "VALUE \"OriginalFilename\", \"$file\""
expect "VALUE \"ProductName\", \"Vexa\""
expect "VALUE \"ProductVersion\", \"$version\""
expect "VALUE \"Translation\", 0x409, 1200"
# Vexa.exe keeps its icon and manifest beside the version; the manifest names
# the same version.
if [ "$file" = Vexa.exe ]; then
  expect "1 14 /* RT_GROUP_ICON */"
  grep -qF "name=\"\"Morvane.Vexa\"\" version=\"\"$version.0\"\"" <<<"$rc" ||
    { echo "FAIL: the manifest of $exe does not carry version $version.0"; failed=1; }
fi
[ "$failed" -eq 0 ] && echo "ok: $file $version"
exit "$failed"
