#!/usr/bin/env bash
# Checks solvista-render as a user runs it: files and formats, options, pixels of a few rules,
# and the error messages.
set -u
render="$1"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
. "$(dirname "${BASH_SOURCE[0]}")/../common/checks.sh"
hexat() { od -An -tx1 -j "$2" -N "$3" "$1" | tr -d ' \n'; } # file, offset, count

out=$("$render" --jd 2451545 "$tmp/a.png" 2>&1)
check "silent on success" test -z "$out"
check "PNG signature" test "$(hexat "$tmp/a.png" 0 8)" = "89504e470d0a1a0a"
check "500 x 500, 8-bit RGB" test "$(hexat "$tmp/a.png" 16 10)" = "000001f4000001f40802"
check "Software text chunk" grep -aq "Software" "$tmp/a.png"
"$render" --jd 2451545 "$tmp/b.png"
check "same input, same picture" cmp -s "$tmp/a.png" "$tmp/b.png"
"$render" --date 1.1.2000 --time 12:00 "$tmp/c.png"
check "--date/--time equal --jd" cmp -s "$tmp/a.png" "$tmp/c.png"
"$render" --jd 2451545 --plane xy --dim 5 --center earth --grid radial --hide names,orbits "$tmp/d.png"
check "options change the picture" bash -c "! cmp -s '$tmp/a.png' '$tmp/d.png'"
"$render" --size 50 "$tmp/small.PNG"
check "--size 50, upper-case extension" test "$(hexat "$tmp/small.PNG" 16 8)" = "0000003200000032"

# BMP: 24 bits, rows bottom-up, so offset 54 holds the bottom-left pixel (blue, green, red).
"$render" --jd 2451545 --size 100 "$tmp/e.bmp"
check "BMP header" test "$(hexat "$tmp/e.bmp" 0 2)$(hexat "$tmp/e.bmp" 28 1)" = "424d18"
check "default background black" test "$(hexat "$tmp/e.bmp" 54 3)" = "000000"
"$render" --jd 2451545 --size 100 --scheme 0 --grid none "$tmp/f.bmp"
check "scheme 0: white background" test "$(hexat "$tmp/f.bmp" 54 3)" = "ffffff"
"$render" --jd 2451545 --size 100 --scheme 0 --grid none --marks 1 "$tmp/g.bmp"
check "marks 1: black frame at the edge" test "$(hexat "$tmp/g.bmp" 54 6)" = "000000000000"
# The Sun in the middle of a 100-pixel picture (row 50 from the top is row 49 from the bottom).
check "the Sun's disc at the centre, yellow" test "$(hexat "$tmp/e.bmp" $((54 + 49 * 300 + 50 * 3)) 3)" = "00ffff"

# An existing picture survives a write that fails (the target is a non-empty directory).
mkdir -p "$tmp/taken.png/x"
err=$("$render" "$tmp/taken.png" 2>&1); code=$?
check "failed write: exit 2 and libpng's message" bash -c "test $code -eq 2 && echo \"\$0\" | grep -q 'Error Writing PNG File!'" "$err"
check "failed write leaves the directory alone" test -d "$tmp/taken.png/x"

# Vector output: the same drawing as an SVG document and as a PDF page.
"$render" --jd 2451545 "$tmp/v.svg"
check "SVG: XML with the scene's elements and both caption lines" python3 - "$tmp/v.svg" <<'PY'
import sys, xml.etree.ElementTree as ET
ns = "{http://www.w3.org/2000/svg}"
root = ET.parse(sys.argv[1]).getroot()
assert root.tag == ns + "svg" and root.get("width") == "500" and root.get("height") == "500", root.attrib
texts = [t.text for t in root.iter(ns + "text")]
assert "01.01.2000 - 12:00:00UT (JD 2451545.000)" in texts and "3D-plot, centered to Sun" in texts, texts
assert {"Sun", "Earth", "Mars"} <= set(texts), texts
back = next((r for r in root.iter(ns + "rect") if r.get("fill")), None)
assert back is not None and back.get("fill") == "#000000" and back.get("width") == "500", "black background first"
assert any(e.get("fill") == "#ffff00" for e in root.iter(ns + "ellipse")), "the Sun's yellow disc"
assert len(list(root.iter(ns + "line"))) > 10 and len(list(root.iter(ns + "path"))) > 3, "grid lines, orbit dots"
PY
"$render" --jd 2451545 "$tmp/v.PDF"
check "PDF: one page of 500 pixels at 96 dpi" bash -c "pdfinfo '$tmp/v.PDF' | grep -q 'Page size: *375 x 375 pts' && pdfinfo '$tmp/v.PDF' | grep -q 'Pages: *1$'"
pdftoppm -r 96 -singlefile "$tmp/v.PDF" "$tmp/vpdf"
# P6 header "P6\n500 500\n255\n" (15 bytes), then red, green, blue per pixel.
check "PDF page rendered 500 x 500" test "$(head -c 15 "$tmp/vpdf.ppm" | tr '\n' ' ')" = "P6 500 500 255 "
check "PDF: the Sun's disc at the centre, yellow" test "$(hexat "$tmp/vpdf.ppm" $((15 + (250 * 500 + 250) * 3)) 3)" = "ffff00"
check "PDF: black background" test "$(hexat "$tmp/vpdf.ppm" $((15 + (499 * 500 + 1) * 3)) 3)" = "000000"
mkdir -p "$tmp/taken.svg/x"
err=$("$render" "$tmp/taken.svg" 2>&1); code=$?
check "failed SVG write: exit 2, message, directory kept" bash -c "test $code -eq 2 && echo \"\$0\" | grep -q 'Error Writing SVG File' && test -d '$tmp/taken.svg/x'" "$err"
check "no temporary left after failed writes" test -z "$(ls -A "$tmp" | grep '^\.')"

check "--help" bash -c "'$render' --help | grep -q 'usage: solvista-render'"

expect_fail() { # description, expected message part, args...
    local what="$1" msg="$2"; shift 2
    local err code
    err=$("$render" "$@" 2>&1 >/dev/null); code=$?
    if [ $code -eq 0 ]; then echo "FAILED: $what (exit 0)"; fails=$((fails + 1)); return; fi
    check "$what" bash -c "echo \"\$0\" | grep -q -- \"\$1\"" "$err" "$msg"
}
expect_fail "no output" "no output file given" --jd 2451545
expect_fail "wrong extension" "must end in .png, .bmp, .pdf or .svg" "$tmp/x.jpg"
expect_fail "size too small" "'49' is not a whole number from 50 to 4000" --size 49 "$tmp/x.png"
expect_fail "bad plane" "is not one of xy, xz, zy, 3d" --plane yz "$tmp/x.png"
expect_fail "unknown centre" "unknown body 'vulcan'" --center vulcan "$tmp/x.png"
expect_fail "unknown switch" "unknown item 'stars'" --hide names,stars "$tmp/x.png"
expect_fail "dim out of range" "outside 0.001 .. 100" --dim 101 "$tmp/x.png"
expect_fail "bad number" "'abc' is not a number" --rot-x abc "$tmp/x.png"
expect_fail "JD out of range" "outside the range 990924.5 .. 3912515.5" --jd 5000000 "$tmp/x.png"
expect_fail "JD beyond any date" "(JD -1E300) lies outside the range" --jd -1e300 "$tmp/x.png"
expect_fail "date parser's message" "year out of range in date-string (6001)" --date 1.1.6001 "$tmp/x.png"
expect_fail "time without date" "--time needs --date" --time 12:00 "$tmp/x.png"
expect_fail "unwritable directory" "Error Opening File $tmp/no/dir/x.png!" "$tmp/no/dir/x.png"
expect_fail "unknown option" "unknown option --zoom" --zoom 2 "$tmp/x.png"
# A scene that is not one: refused with a message (or, before scene files exist, said so).
echo "not a scene" > "$tmp/bad.orb"
expect_fail "not a scene file" "cannot read the scene\|not a Solvista scene file\|scene files are not supported yet" "$tmp/bad.orb" "$tmp/x.png"
expect_fail "missing scene file" "cannot read the scene\|scene files are not supported yet" "$tmp/none.orb" "$tmp/x.png"
check "no picture after errors" test ! -e "$tmp/x.png"

# Show all objects from the bundled table of 2500 numbered minor planets beside the program.
table_dir="$(dirname "$render")/MPC"
if [ -f "$table_dir/asteroids.db" ]; then
    view=(--jd 2460400.5 --plane xy --dim 4 --size 200)
    "$render" "${view[@]}" "$tmp/planets.bmp"
    out=$("$render" "${view[@]}" --all-objects asteroids "$tmp/all.bmp" 2>&1)
    check "--all-objects: silent for a table of ellipses" test -z "$out"
    check "--all-objects draws the bodies" bash -c "! cmp -s '$tmp/planets.bmp' '$tmp/all.bmp'"
    "$render" "${view[@]}" --all-objects "$table_dir:asteroids.db" "$tmp/all2.bmp"
    check "--all-objects LOCATION:TABLE reads the same table" cmp -s "$tmp/all.bmp" "$tmp/all2.bmp"
    expect_fail "--all-objects: missing table" "does not exist" --all-objects "$tmp:none" "$tmp/x.png"
    # Frames with the table read once: frame k is the picture of its own instant.
    "$render" "${view[@]}" --all-objects asteroids --frames 3 --step 10 "$tmp/anim%03d.bmp"
    check "--frames with --all-objects: one file per frame" test -s "$tmp/anim000.bmp" -a -s "$tmp/anim002.bmp" -a ! -e "$tmp/anim003.bmp"
    check "frame 0 is the picture of the first instant" cmp -s "$tmp/all.bmp" "$tmp/anim000.bmp"
    "$render" --jd 2460420.5 --plane xy --dim 4 --size 200 --all-objects asteroids "$tmp/day20.bmp"
    check "frame 2 is the picture of its instant" cmp -s "$tmp/day20.bmp" "$tmp/anim002.bmp"
fi

# Frames: the integer field formatted as printf does, the rest of the name as it stands.
"$render" --jd 2451545 --size 50 --frames 2 --step -0.5 "$tmp/fr %+05d x.png"
check "--frames: flags and width" test -s "$tmp/fr +0000 x.png" -a -s "$tmp/fr +0001 x.png"
"$render" --jd 2451544.5 --size 50 "$tmp/back.png"
check "--step -0.5: the second frame half a day back" cmp -s "$tmp/back.png" "$tmp/fr +0001 x.png"
"$render" --jd 2451545 --size 50 --frames 1 "$tmp/one-%d.png"
check "--frames 1" test -s "$tmp/one-0.png"
for pattern in 'r.png' 'r%s.png' 'r%d%d.png' 'r%%%d.png' 'r%n.png' 'r%ld.png' 'r%.3d.png' 'r%*d.png' 'r%123d.png' 'r%x.png' 'r%d%.png'; do
    err=$("$render" --frames 2 "$tmp/$pattern" 2>&1); code=$?
    check "--frames refuses the name $pattern with status 2" bash -c "test $code -eq 2 && echo \"\$0\" | grep -q 'exactly one integer field'" "$err"
done
check "no frames from refused names" test -z "$(ls "$tmp" | grep '^r[.%0-9]')"
expect_fail "--step without --frames" "--step needs --frames" --step 2 "$tmp/x.png"
expect_fail "--frames 0" "--frames: '0' is not a whole number from 1 to 100000" --frames 0 "$tmp/x%d.png"
expect_fail "last frame out of range" "outside the range" --jd 3912515 --frames 3 "$tmp/late%d.png"
check "no frame when the last one is out of range" test ! -e "$tmp/late0.png"

# Saved scenes of the three versions (the scene tests' files, $2). Instants are given, since these
# scenes ask for real-time mode and would otherwise show the present.
scenes="${2:-}"
if [ -n "$scenes" ]; then
    for v in v16_roundtrip v15 v10; do
        out=$("$render" --jd 2451545 --size 100 "$scenes/$v.orb" "$tmp/$v.bmp" 2>&1)
        check "scene $v drawn silently" bash -c "test -s '$tmp/$v.bmp' && test -z \"\$0\"" "$out"
    done
    # Background $405060 of the saved 1.6 scene (BMP pixels are blue, green, red); 1.0 scenes are black.
    check "1.6 scene's background colour" test "$(hexat "$tmp/v16_roundtrip.bmp" 54 3)" = "405060"
    check "1.5 scene's background colour" test "$(hexat "$tmp/v15.bmp" 54 3)" = "222222"
    check "1.0 scene: black background" test "$(hexat "$tmp/v10.bmp" 54 3)" = "000000"
    "$render" --jd 2451545 --size 100 "$tmp/default.bmp"
    check "a scene is not the default picture" bash -c "! cmp -s '$tmp/default.bmp' '$tmp/v10.bmp'"
    # Without --jd the 1.0 scene shows its own instant, 19 April 1990.
    "$render" --size 100 "$scenes/v10.orb" "$tmp/own.bmp"
    "$render" --size 100 --jd 2448000.5 "$scenes/v10.orb" "$tmp/same.bmp"
    check "a scene keeps its instant" cmp -s "$tmp/own.bmp" "$tmp/same.bmp"
    head -c 700 "$scenes/v16_roundtrip.orb" > "$tmp/cut.orb"
    expect_fail "cut scene file" "cannot read the scene: Error reading file $tmp/cut.orb." "$tmp/cut.orb" "$tmp/y.png"
    check "no picture from a cut scene" test ! -e "$tmp/y.png"
fi

# A foreign scene with a hyperbolic body (the template's Ceres given eccentricity 1.2), drawn with
# apsides, nodes and perpendiculars: the body is skipped and the rest is drawn ($3: template.orb).
template="${3:-}"
if [ -n "$template" ] && [ -f "$template" ]; then
    python3 - "$template" "$tmp/hyperbolic.orb" <<'PY'
import sys
from fractions import Fraction
def extended(x):  # tag 5 and the 80-bit value nearest to the decimal x
    x, e = Fraction(x), 0
    while x >= 2 ** (e + 1): e += 1
    while x < 2 ** e: e -= 1
    q = x * Fraction(2) ** (63 - e)
    m, r = divmod(q.numerator, q.denominator)
    if 2 * r > q.denominator or (2 * r == q.denominator and m % 2): m += 1
    if m == 2 ** 64: m, e = m // 2, e + 1
    return b"\x05" + m.to_bytes(8, "little") + (e + 16383).to_bytes(2, "little")
data = open(sys.argv[1], "rb").read()
old, new = extended("0.0790274"), extended("1.2")
assert data.count(old) == 1
open(sys.argv[2], "wb").write(data.replace(old, new))
PY
    out=$("$render" --size 200 --dim 3 --show apsides,nodes,perpendiculars,axes,rotation "$tmp/hyperbolic.orb" \
          "$tmp/hyperbolic.png" 2>&1)
    check "scene with a hyperbolic body drawn silently" bash -c "test -s '$tmp/hyperbolic.png' && test -z \"\$0\"" "$out"
fi

echo "$fails failed"
[ "$fails" -eq 0 ]
