#!/bin/sh
# Writes an exchange file of N unit squares at random centres and angles:
#   bench/make-random-squares.sh N OUT [SEED]
# The header of make-grid.sh, then one "sl" record of eight coordinates per
# square, its corners counter-clockwise: side 1, the centre uniform in a
# square region of side sqrt(N / 2) from (0, 0), so that the squares cover the
# region about two layers deep on average, the angle uniform in [0, pi/2).
# Coordinates have 10 significant digits (about 100 bytes a square: 99 MB for
# a million). The same N and SEED (default 1) give the same file for the same
# awk. The bench's peers (bench/peers) read the squares from this file with
# --file.
set -eu
[ $# -eq 2 ] || [ $# -eq 3 ] || { echo "usage: $0 N OUT [SEED]" >&2; exit 2; }
awk -v n="$1" -v seed="${3:-1}" 'BEGIN {
  srand(seed)
  side = sqrt(n / 2)
  halfpi = atan2(1, 0)
  printf "\357\273\277file=C:\\JWW\\grid.jww\r\nhk 0\r\nhzs 841 594\r\nlg0\r\nly0\r\nlc1\r\nlt1\r\nlw0\r\n"
  for (k = 0; k < n; k++) {
    cx = rand() * side; cy = rand() * side; a = rand() * halfpi
    # (u, v): from the centre to the first corner, 0.5 (cos - sin, sin + cos)
    u = 0.5 * (cos(a) - sin(a)); v = 0.5 * (sin(a) + cos(a))
    printf "sl %.10g %.10g %.10g %.10g %.10g %.10g %.10g %.10g\r\n", cx - u, cy - v, cx + v, cy - u, cx + u, cy + v, cx - v, cy + u
  }
}' > "$2"
