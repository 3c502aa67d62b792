#!/bin/sh
# Writes an exchange file of an N x N grid of overlapping quadrilateral solids:
#   bench/make-overlap-grid.sh N OUT
# The header of make-grid.sh, then one "sl" record of eight coordinates per
# square: side 3 at a step of 2.5 (x from 10000, y from 0), so that each
# square overlaps its 8 neighbours. The union is one square of side
# 2.5 N + 0.5. The bench's peers (bench/peers) make the same squares in
# memory.
set -eu
[ $# -eq 2 ] || { echo "usage: $0 N OUT" >&2; exit 2; }
awk -v n="$1" 'BEGIN {
  printf "\357\273\277file=C:\\JWW\\grid.jww\r\nhk 0\r\nhzs 841 594\r\nlg0\r\nly0\r\nlc1\r\nlt1\r\nlw0\r\n"
  for (j = 0; j < n; j++) {
    y0 = j * 2.5; y1 = y0 + 3
    for (i = 0; i < n; i++) {
      x0 = 10000 + i * 2.5; x1 = x0 + 3
      printf "sl %.15g %.15g %.15g %.15g %.15g %.15g %.15g %.15g\r\n", x0, y0, x1, y0, x1, y1, x0, y1
    }
  }
}' > "$2"
