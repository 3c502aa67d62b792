#!/usr/bin/env bash
# One case of the vexa-cli --svg tests: svg_test.sh CASE CLI SOURCE_DIR.
#
#   render    a small fixture rendered by rsvg-convert: fills, holes, traced
#             edges, end points, a grey line and the background at known points
#   options   every trace option vexa-cli knows: the picture's trace layer,
#             drawn from the trace model, against the records of the reply
#             the same options write
#   cli       exit statuses, usage errors, FILE left untouched, no file left
#             behind when the picture cannot be written
#   docs      the pictures in docs/ are what tools/make-pictures makes now
#   chromium  the pictures in docs/ rendered by headless Chromium, those of
#             the sample checked at known points
#   renderers a small drawing (30 units across) and a large one (3000) rendered
#             by rsvg-convert and by headless Chromium: fills, strokes and
#             background fall on the same pixels in both
#   wine      CLI is vexa-cli.exe: run under Wine, its picture of the sample
#             equals the committed one up to the last digits of sines and cosines
#
# Exits 77 (skipped) when a renderer the case needs is missing.
set -u
case_name=$1
cli=$(realpath "$2")
src=$(realpath "$3")
data=$src/tests/data/svg
sample=$src/examples/JWC_TEMP.TXT
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8

fail() {
  echo "FAIL [$case_name]: $*" >&2
  exit 1
}
skip() {
  echo "SKIP [$case_name]: $*"
  exit 77
}
need() { command -v "$1" >/dev/null 2>&1 || skip "$1 is not installed"; }

well_formed() {  # well_formed SVG
  need xmllint
  xmllint --noout "$1" || fail "$1 is not well-formed XML"
}

# The frame of a picture: "vbX vbY vbW vbH W H".
frame() {
  sed -n 's/^<svg [^>]*width="\([0-9]*\)" height="\([0-9]*\)" viewBox="\([^"]*\)".*/\3 \1 \2/p' "$1"
}

# px SVG X Y: the pixel (column row) of the drawing point (X, Y); y is up.
px() {
  frame "$1" | awk -v x="$2" -v y="$3" \
    '{ printf "%d %d\n", (x - $1) * $5 / $3, (-y - $2) * $6 / $4 }'
}

# rgb PNG COL ROW: "r g b" of one pixel.
rgb() {
  convert "$1" -format "%[fx:round(255*p{$2,$3}.r)] %[fx:round(255*p{$2,$3}.g)] %[fx:round(255*p{$2,$3}.b)]" info:
}

# darkest PNG COL ROW: the lowest grey level within two pixels of a pixel.
darkest() {
  convert "$1" -crop "5x5+$(($2 - 2))+$(($3 - 2))" +repage -colorspace gray \
    -format '%[fx:round(255*minima)]' info:
}

# expect_rgb SVG PNG X Y "R G B" WHAT: the colour at a drawing point, each
# channel within 2 levels (half-transparent fills round either way).
expect_rgb() {
  local p got
  p=$(px "$1" "$3" "$4")
  # shellcheck disable=SC2086
  got=$(rgb "$2" $p)
  awk -v g="$got" -v w="$5" 'BEGIN { split(g, a, " "); split(w, b, " ");
    for (i = 1; i <= 3; i++) if (a[i] - b[i] > 2 || b[i] - a[i] > 2) exit 1 }' ||
    fail "$6 at ($3, $4), pixel $p: $got, expected $5"
}

# expect_dark SVG PNG X Y WHAT: a dark stroke at (or within two pixels of) a
# point. A stroke of one pixel may fall half on each of two pixels: over white
# that is grey level 140, over the lightest fill still darker than any fill.
expect_dark() {
  local p got
  p=$(px "$1" "$3" "$4")
  # shellcheck disable=SC2086
  got=$(darkest "$2" $p)
  [ "$got" -le 150 ] || fail "$5 at ($3, $4), pixel $p: grey level $got, expected a dark stroke"
}

# expect_grey SVG PNG X Y WHAT: a grey stroke (8c8c8c, grey level 140) at, or
# within two pixels of, a point: one pixel wide, it may fall partly on the
# next pixel, but no darker than the grey and not much lighter.
expect_grey() {
  local p got
  p=$(px "$1" "$3" "$4")
  # shellcheck disable=SC2086
  got=$(darkest "$2" $p)
  ((got >= 130 && got <= 180)) ||
    fail "$5 at ($3, $4), pixel $p: grey level $got, expected a grey stroke"
}

# chromium_png SVG PNG: the picture at its own size, by headless Chromium.
chromium_png() {
  local w h
  read -r _ _ _ _ w h < <(frame "$1")
  rm -rf "$work/profile"
  timeout 120 chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync \
    --hide-scrollbars --user-data-dir="$work/profile" --window-size="$w,$h" \
    --screenshot="$2" "file://$1" >/dev/null 2>&1
  [ -s "$2" ] || fail "Chromium made no screenshot of $1"
}

# classes PNG ROWS OUT: three masks of the top ROWS rows of a picture, white
# where a pixel is of the class: OUT-stroke.png dark (every channel at most 60,
# the trace's 1a1a1a), OUT-back.png the background (every channel at least
# 230), OUT-fill.png the rest (the fills, and the edges of strokes).
classes() {
  convert "$1" -crop "x$2+0+0" +repage -alpha off -separate -evaluate-sequence max \
    -threshold 23.6% -negate "$3-stroke.png"
  convert "$1" -crop "x$2+0+0" +repage -alpha off -separate -evaluate-sequence min \
    -threshold 90% "$3-back.png"
  convert "$3-stroke.png" "$3-back.png" -compose Lighten -composite -negate "$3-fill.png"
}

# count MASK: the number of white pixels.
count() { convert "$1" -format '%[fx:round(mean*w*h)]' info:; }

# tiles_apart A B: the tiles of 8 x 8 pixels where masks A and B differ in
# more than a tenth of their pixels. Anti-aliasing moves an edge pixel from one
# class to the next now and then; a stroke of another width, or a class on
# other pixels, changes whole tiles.
tiles_apart() {
  convert "$1" -scale 12.5% "$work/tiles-a.png"
  convert "$2" -scale 12.5% "$work/tiles-b.png"
  compare -metric AE -fuzz 10% "$work/tiles-a.png" "$work/tiles-b.png" null: 2>&1
}

# dark_pixels PNG COL ROW W H: the dark pixels (every channel at most 60) of
# the W x H pixels centred on a pixel.
dark_pixels() {
  convert "$1" -crop "$4x$5+$(($2 - $4 / 2))+$(($3 - $5 / 2))" +repage -alpha off -separate \
    -evaluate-sequence max -threshold 23.6% -negate -format '%[fx:round(mean*w*h)]' info:
}

# The elements of the trace layer.
trace_layer() { sed -n '/^<g class="t">$/,/^<\/g>$/p' "$1"; }

# The number of trace paths the reply REPLY should give: one per line record
# outside a polyline block, one per circle or arc record, one per block with
# lines; and the number of records.
expected_paths() {
  sed '1s/^\xEF\xBB\xBF//; s/\r$//' "$1" | awk '
    $1 == "pl" { block = 1; started = 0; next }
    $1 == "#" { block = 0; next }
    $1 == "ci" { paths++; next }
    NF == 4 && $1 ~ /^[-0-9.]/ { if (!block) paths++; else if (!started) { paths++; started = 1 } }
    END { print paths + 0, NR }'
}

case $case_name in
  render)
    need rsvg-convert
    need convert
    for flag in "" --diagonals; do
      # shellcheck disable=SC2086
      "$cli" --svg "$work/p.svg" $flag "$data/pixels.txt" || fail "exit $? with '$flag'"
      well_formed "$work/p.svg"
      rsvg-convert "$work/p.svg" -o "$work/p.png" || fail "rsvg-convert failed"
      s=$work/p.svg
      i=$work/p.png
      expect_rgb "$s" "$i" 10 10 "32 96 192" "colour 10: the triangle's RGB value"
      expect_rgb "$s" "$i" 80 10 "234 175 128" "colour 2: the palette's d55e00, half transparent"
      expect_rgb "$s" "$i" 115 25 "255 0 0" "a circle solid, filled"
      expect_rgb "$s" "$i" 185 20 "255 0 0" "the band of a ring"
      expect_rgb "$s" "$i" 170 20 "255 255 255" "the hole of a ring"
      expect_rgb "$s" "$i" 45 30 "255 255 255" "the background between the solids"
      expect_grey "$s" "$i" 45 60 "a line of the selection"
      expect_dark "$s" "$i" 20 0 "the triangle's traced bottom edge"
      expect_dark "$s" "$i" 50 20 "the quadrilateral's traced left edge"
      expect_dark "$s" "$i" 140 20 "the traced circle"
      expect_dark "$s" "$i" 160 20 "the ring's traced inner circle"
      expect_dark "$s" "$i" 90 40 "an end point"
      if [ -n "$flag" ]; then
        expect_dark "$s" "$i" 70 20 "the diagonal"
      else
        expect_rgb "$s" "$i" 70 20 "234 175 128" "no diagonal without the option"
      fi
    done
    # A text holding XML's special characters is escaped and reads back whole.
    grep -qF '>a&lt;b &amp; &quot;c&quot; &apos;d&apos;</text>' "$work/p.svg" || fail "the text is not escaped"
    got=$(xmllint --xpath 'string((//*[local-name()="g"][@class="o"]/*[local-name()="text"])[1])' "$work/p.svg")
    [ "$got" = "a<b & \"c\" 'd'" ] || fail "the text reads back as: $got"
    ;;
  options)
    need xmllint
    tried=0
    for option in "" --diagonals --merge-overlaps --outline --colour-borders --join --polylines; do
      # shellcheck disable=SC2086
      "$cli" --svg "$work/p.svg" $option "$sample" 2>"$work/err"
      status=$?
      if [ "$status" -eq 2 ] && grep -q "unknown option" "$work/err"; then continue; fi
      [ "$status" -eq 0 ] || fail "exit $status with '$option': $(cat "$work/err")"
      tried=$((tried + 1))
      well_formed "$work/p.svg"
      # shellcheck disable=SC2086
      "$cli" $option --output "$work/reply.txt" "$sample" || fail "the trace with '$option' failed"
      read -r paths records < <(expected_paths "$work/reply.txt")
      got=$(trace_layer "$work/p.svg" | grep -c '^<path d=')
      [ "$got" -eq "$paths" ] || fail "'$option': $got trace paths, the reply has $paths"
      grep -q ">reply: $records records<" "$work/p.svg" || fail "'$option': the legend does not give $records records"
      grep -q ">trace options: ${option:-none}<" "$work/p.svg" || fail "'$option': not in the legend"
    done
    [ "$tried" -ge 2 ] || fail "no trace option was accepted"
    # Options named together are listed once each, in the order given.
    "$cli" --svg "$work/p.svg" --diagonals --diagonals "$sample" || fail "exit $?"
    grep -q ">trace options: --diagonals<" "$work/p.svg" || fail "an option given twice is listed twice"
    ;;
  cli)
    cp "$sample" "$work/JWC_TEMP.TXT"
    (cd "$work" && "$cli" --svg=picture.svg) || fail "exit $? with the default FILE"
    cmp -s "$sample" "$work/JWC_TEMP.TXT" || fail "FILE was changed"
    [ -s "$work/picture.svg" ] || fail "no picture"
    for args in "--svg" "--svg=" "--svg a.svg --output b.txt" "--svg a.svg --dump" \
                "--counts --svg a.svg" "--svg a.svg --svg b.svg" "--svg a.svg --bogus"; do
      # shellcheck disable=SC2086
      (cd "$work" && "$cli" $args >out 2>err)
      status=$?
      [ "$status" -eq 2 ] || fail "'$args' exited $status, expected 2"
      [ "$(wc -l <"$work/err")" -eq 1 ] || fail "'$args': expected one line on stderr: $(cat "$work/err")"
    done
    [ ! -e "$work/a.svg" ] || fail "a usage error wrote a picture"
    # The picture never replaces FILE, whatever its name.
    for args in "--svg JWC_TEMP.TXT" "--svg ./JWC_TEMP.TXT JWC_TEMP.TXT"; do
      # shellcheck disable=SC2086
      (cd "$work" && "$cli" $args 2>err)
      [ $? -eq 2 ] || fail "'$args' did not exit 2"
      cmp -s "$sample" "$work/JWC_TEMP.TXT" || fail "'$args' changed FILE"
    done
    "$cli" --svg "$work/no/such/folder/p.svg" "$sample" 2>"$work/err"
    [ $? -eq 1 ] || fail "an unwritable picture did not exit 1"
    grep -q "could not be written" "$work/err" || fail "no message: $(cat "$work/err")"
    "$cli" --svg "$work" "$sample" 2>/dev/null && fail "a folder as the picture's name"
    # The picture of a missing file: the empty store, still a picture.
    "$cli" --svg "$work/empty.svg" "$work/missing.txt" 2>/dev/null || fail "exit $? for a missing FILE"
    well_formed "$work/empty.svg"
    [ -z "$(find "$work" -name '*.tmp*')" ] || fail "temporary files left: $(find "$work" -name '*.tmp*')"
    ;;
  docs)
    # tools/make-pictures makes every picture of docs/ into a folder of its
    # own; each is compared byte for byte with the committed one and shown in
    # the README, and docs/ holds no picture the tool does not make (the
    # package ships them all).
    bash "$src/tools/make-pictures" "$cli" "$work/docs" >/dev/null || fail "tools/make-pictures failed"
    for made in "$work"/docs/*.svg; do
      name=$(basename "$made")
      [ -f "$src/docs/$name" ] || fail "docs/$name is missing; run tools/make-pictures"
      cmp -s "$made" "$src/docs/$name" ||
        fail "docs/$name is not what vexa-cli makes now; run tools/make-pictures"
      well_formed "$src/docs/$name"
      grep -q "(docs/$name)" "$src/README.md" || fail "the README does not show docs/$name"
    done
    for committed in "$src"/docs/*.svg; do
      [ -f "$work/docs/$(basename "$committed")" ] ||
        fail "docs/$(basename "$committed") is not made by tools/make-pictures"
    done
    ;;
  chromium)
    need chromium
    need convert
    for picture in "$src"/docs/*.svg; do
      png=$work/$(basename "$picture" .svg).png
      chromium_png "$picture" "$png"
      case $(basename "$picture") in
        overlap-*)
          # Colour 1 (0072b2) half transparent: once and twice over white.
          expect_rgb "$picture" "$png" 10 10 "128 185 217" "a rectangle of colour 1"
          expect_rgb "$picture" "$png" 45 25 "64 149 197" "two rectangles over each other"
          expect_dark "$picture" "$png" 30 0 "the traced bottom edge of the first rectangle"
          continue
          ;;
      esac
      expect_rgb "$picture" "$png" 10 10 "192 192 192" "a quadrilateral of colour 10 (c0c0c0)"
      expect_rgb "$picture" "$png" 108 80 "255 128 128" "the band of a ring of colour 10 (8080ff)"
      expect_rgb "$picture" "$png" 100 80 "255 255 255" "the hole of that ring"
      expect_rgb "$picture" "$png" 70 50 "255 255 255" "the background"
      expect_dark "$picture" "$png" 90 20 "the circle solid's traced outline"
      expect_dark "$picture" "$png" 5 25 "the traced outer edge of a triangle"
    done
    ;;
  renderers)
    need rsvg-convert
    need chromium
    need convert
    # The two drawings are alike, the large one 100 times the small one.
    for drawing in small large; do
      unit=1
      [ "$drawing" = large ] && unit=100
      s=$work/$drawing.svg
      "$cli" --svg "$s" "$data/$drawing.txt" || fail "exit $? for $drawing.txt"
      rsvg-convert "$s" -o "$work/$drawing-rsvg.png" || fail "rsvg-convert failed on $drawing.txt"
      chromium_png "$s" "$work/$drawing-chromium.png"
      # The drawing without the legend's band (texts differ between renderers):
      # the band is five legend lines high.
      read -r _ _ _ vbH _ h < <(frame "$s")
      font=$(sed -n 's/^<g class="legend" font-size="\([^"]*\)".*/\1/p' "$s")
      rows=$(awk -v f="$font" -v vh="$vbH" -v h="$h" 'BEGIN { printf "%d", h - 5 * f * h / vh - 2 }')
      for renderer in rsvg chromium; do
        png=$work/$drawing-$renderer.png
        # The solids' middles are filled in either renderer: the circle blue
        # (colour 10, RGB ff0000 stored red first), the squares green.
        for point in "10 10 0 0 255 the circle solid" "25 5 0 128 0 a square" "25 15 0 128 0 the other square"; do
          read -r x y r g b what <<<"$point"
          expect_rgb "$s" "$png" $((x * unit)) $((y * unit)) "$r $g $b" "$drawing.txt in $renderer: $what"
        done
        classes "$png" "$rows" "$work/$drawing-$renderer"
      done
      for class in fill stroke back; do
        a=$work/$drawing-rsvg-$class.png
        b=$work/$drawing-chromium-$class.png
        (($(count "$a") > 0 && $(count "$b") > 0)) || fail "$drawing.txt: no $class pixels"
        n=$(tiles_apart "$a" "$b")
        [ "$n" -le 5 ] || fail "$drawing.txt: $class falls on other pixels in rsvg-convert and Chromium ($n tiles)"
      done
      # In both, a traced edge is a pixel wide (at most three dark pixels
      # across it) and the dot of an end point four (at most 40 dark pixels in
      # an 11 x 11 square about a corner, the dot and the two edges).
      for renderer in rsvg chromium; do
        png=$work/$drawing-$renderer.png
        # shellcheck disable=SC2046
        n=$(dark_pixels "$png" $(px "$s" $((25 * unit)) $((2 * unit))) 1 21)
        [ "$n" -le 3 ] || fail "$drawing.txt in $renderer: a traced edge $n pixels wide"
        # shellcheck disable=SC2046
        n=$(dark_pixels "$png" $(px "$s" $((22 * unit)) $((2 * unit))) 11 11)
        ((n >= 8 && n <= 40)) || fail "$drawing.txt in $renderer: $n dark pixels about an end point"
      done
    done
    ;;
  wine)
    need wine
    need xmllint
    cp "$sample" "$work/JWC_TEMP.TXT"
    (cd "$work" && wine "$cli" --svg 見本.svg JWC_TEMP.TXT >/dev/null 2>&1) || fail "exit $? under Wine"
    cmp -s "$sample" "$work/JWC_TEMP.TXT" || fail "FILE was changed"
    well_formed "$work/見本.svg"
    # The same text; numbers equal to 1e-9 of their size (the C runtimes'
    # sines and cosines may differ in the last digits).
    number='-?[0-9]+(\.[0-9]+)?([eE][-+]?[0-9]+)?'
    sed -E "s/$number/N/g" "$work/見本.svg" >"$work/wine.text"
    sed -E "s/$number/N/g" "$src/docs/sample.svg" >"$work/linux.text"
    cmp -s "$work/wine.text" "$work/linux.text" || fail "the picture differs from docs/sample.svg: $(diff "$work/linux.text" "$work/wine.text" | head -5)"
    paste <(grep -oE -- "$number" "$work/見本.svg") <(grep -oE -- "$number" "$src/docs/sample.svg") |
      awk '{ d = $1 - $2; if (d < 0) d = -d; m = $2 < 0 ? -$2 : $2; if (d > 1e-9 * (m > 1 ? m : 1)) { print; bad = 1 } }
           END { exit bad }' || fail "numbers differ from docs/sample.svg"
    ;;
  *)
    fail "unknown case"
    ;;
esac
echo "ok: $case_name"
