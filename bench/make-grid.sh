#!/bin/sh
# Writes an exchange file of an N x N grid of quadrilateral solids:
#   bench/make-grid.sh N OUT [LAYERS]
# UTF-8 with its mark, a few header and attribute records, then one "sl"
# record of eight coordinates per solid (side 2.5, x from 10000, y from 0),
# neighbours sharing their edges; a 1000 x 1000 grid is about 54 MB. With
# LAYERS (2 to 16), the rows lie in that many bands, each on its own layer of
# group 0.
set -eu
[ $# -eq 2 ] || [ $# -eq 3 ] || { echo "usage: $0 N OUT [LAYERS]" >&2; exit 2; }
awk -v n="$1" -v layers="${3:-1}" 'BEGIN {
  printf "\357\273\277file=C:\\JWW\\grid.jww\r\nhk 0\r\nhzs 841 594\r\nlg0\r\nly0\r\nlc1\r\nlt1\r\nlw0\r\n"
  for (j = 0; j < n; j++) {
    if (layers > 1 && j > 0 && int(j * layers / n) != int((j - 1) * layers / n))
      printf "ly%X\r\n", int(j * layers / n)
    y0 = j * 2.5; y1 = (j + 1) * 2.5
    for (i = 0; i < n; i++) {
      x0 = 10000 + i * 2.5; x1 = 10000 + (i + 1) * 2.5
      printf "sl %.15g %.15g %.15g %.15g %.15g %.15g %.15g %.15g\r\n", x0, y0, x1, y0, x1, y1, x0, y1
    }
  }
}' > "$2"
