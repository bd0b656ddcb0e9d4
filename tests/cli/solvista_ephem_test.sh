#!/usr/bin/env bash
# Checks solvista-ephem's interface: CSV layout, row order, options, errors and a missing library.
set -u
ephem="$1"
. "$(dirname "${BASH_SOURCE[0]}")/../common/checks.sh"

out=$("$ephem" --jd 2451545 --jd 2451546 --body Mars --body sun --body 13)
check "header" test "$(echo "$out" | head -1)" = "jd,body,x,y,z,lon_deg,lat_deg,dist"
check "rows: dates outer, bodies inner" test "$(echo "$out" | tail -n +2 | cut -d, -f1,2 | tr '\n' ' ')" = \
    "2451545,mars 2451545,sun 2451545,moon 2451546,mars 2451546,sun 2451546,moon "
check "sun at the origin" test "$(echo "$out" | sed -n 3p)" = "2451545,sun,0,0,0,0,0,0"
check "17 significant digits" bash -c "echo '$out' | sed -n 2p | cut -d, -f3 | grep -Eq '^-?[0-9]\.[0-9]{16}$|^-?[0-9]{2}\.[0-9]{15}$'"

same=$("$ephem" --date "1 Jan 2000" --time 12:00 --body mars | tail -1)
check "--date/--time read like the window" test "$same" = "$(echo "$out" | sed -n 2p)"

range=$("$ephem" --from 2451545 --to 2451547 --step 0.5 --body earth | tail -n +2 | wc -l)
check "--from/--to/--step gives 5 dates" test "$range" -eq 5

raw=$("$ephem" --raw --jd 2451545 --body earth --body moon | tail -n +2)
check "--raw earth is the barycentre vector in AU" bash -c "echo '$raw' | head -1 | awk -F, '{exit !(\$8 > 0.98 && \$8 < 0.99)}'"
check "--raw moon distance in km" bash -c "echo '$raw' | tail -1 | awk -F, '{exit !(\$8 > 356000 && \$8 < 407000)}'"

kepler=$("$ephem" --jd 2451545 --elements 2451545,0,0,0,2,0.3484,0,90 | tail -1)
check "elements: circular orbit at its mean longitude" bash -c "echo '$kepler' | awk -F, '{exit !(\$6 > 89.999999 && \$6 < 90.000001 && \$8 > 1.999999 && \$8 < 2.000001)}'"

# Elements are given on the J2000.0 ecliptic; the rows stand in the planets' ecliptic of the date
# (--raw keeps the frame of the elements): in 2100 the longitude has moved on by 1.4 degrees.
drift=$("$ephem" --jd 2488069.5 --elements 2451545,0,0,0,2,0.3484,0,90 | tail -1)
rawdrift=$("$ephem" --raw --jd 2488069.5 --elements 2451545,0,0,0,2,0.3484,0,90 | tail -1)
check "elements turned to the ecliptic of the date, --raw in their own frame" bash -c \
    "paste -d, <(echo '$drift') <(echo '$rawdrift') | awk -F, '{d = \$6 - \$14; exit !(d > 1.38 && d < 1.41)}'"

sats=$("$ephem" --jd 2451545 --body Io --body 164 --body 174 | tail -n +2)
check "satellites by name or number" test "$(echo "$sats" | cut -d, -f2 | tr '\n' ' ')" = "io titan oberon "
check "io planetocentric, near its 422000 km" bash -c "echo '$sats' | head -1 | awk -F, '{exit !(\$8 > 0.00274 && \$8 < 0.00290)}'"
rawsats=$("$ephem" --raw --jd 2451545 --body io | tail -1)
check "--raw io: B1950 vector of the same length, 0.7 degrees of precession behind" bash -c \
    "paste -d, <(echo '$rawsats') <(echo '$sats' | head -1) | awk -F, '{d = \$6 - \$14; r = (\$8 - \$16) / \$16; exit !(r < 1e-12 && r > -1e-12 && d < -0.6 && d > -0.8)}'"

orbit=$("$ephem" --orbit --jd 2451545 --jd 2451600 --body mars --body sun --body titan --elements 2451545,0,0,0,2,0.3484,0,90)
check "--orbit header" test "$(echo "$orbit" | head -1)" = "jd,body,k,x,y,z"
check "--orbit: 360 rows per body and date, none for the Sun" test "$(echo "$orbit" | tail -n +2 | cut -d, -f1,2 | uniq -c | awk '{print $1}' | sort -u | tr '\n' ' ')$(echo "$orbit" | tail -n +2 | wc -l)" = "360 2160"
check "--orbit: k runs 1..360" test "$(echo "$orbit" | awk -F, '$2 == "mars" && $1 == 2451545 {print $3}' | sed -n '1p;360p' | tr '\n' ' ')" = "1 360 "
check "--orbit: points 1 and 360 coincide (one period apart)" awk -F, '$2 == "elements" && $1 == 2451545 && ($3 == 1 || $3 == 360) {x[$3] = $4; y[$3] = $5} END {d = (x[1] - x[360])^2 + (y[1] - y[360])^2; exit !(d < 1e-20 && y[1] > 1.99)}' <<<"$orbit"

expect_fail() { # description, expected message part, args...
    local what="$1" msg="$2"; shift 2
    local err
    err=$("$ephem" "$@" 2>&1 >/dev/null) && { echo "FAILED: $what (exit 0)"; fails=$((fails + 1)); return; }
    check "$what" bash -c "echo \"\$0\" | grep -q -- \"\$1\"" "$err" "$msg"
}
expect_fail "date parse error carries the parser's message" "year out of range in date-string (6001)" --date 1.1.6001 --body sun
expect_fail "unknown body" "unknown body 'vulcan'" --jd 2451545 --body vulcan
expect_fail "no date" "no date given" --body sun
expect_fail "bad number" "'abc' is not a number" --jd abc --body sun
expect_fail "out of range" "outside the range" --jd 5000000 --body sun
expect_fail "incomplete range" "go together" --from 1 --to 2 --body sun
expect_fail "raw orbit" "do not go together" --raw --orbit --jd 2451545 --body mars
expect_fail "satellite without a theory" "has no theory" --jd 2451545 --body pan

# --monitor: the monitor window's rows, one block per date and body, in the window's layouts.
mon=$("$ephem" --monitor --jd 2451545 --jd 2451600 --body Mars --body "phoebe (s ix)" --body moon \
      --elements 2451545,10,80,70,2.77,0.2141,0.08,100 --center earth)
check "--monitor: one header per date and body, entries as the list shows them" \
    test "$(echo "$mon" | sed -n 's/^# \(.*\) at JD \([0-9]*\) .*/\1 \2/p' | tr '\n' '|')" = \
    "Mars 2451545|Phoebe (S IX) 2451545|Moon 2451545|elements 2451545|Mars 2451600|Phoebe (S IX) 2451600|Moon 2451600|elements 2451600|"
check "--monitor: 20, 10, 14 and 16 rows of label<TAB>value" \
    test "$(echo "$mon" | awk -F'\t' '/^# /{if (n) printf "%d ", n; n = 0; next} NF == 2 {n++} END {print n}')" = \
    "20 10 14 16 20 10 14 16"
check "--monitor: Phoebe's retrograde labels" bash -c "echo \"\$0\" | grep -q \$'^mean orbital period (retrograde)\t'" "$mon"
csv=$("$ephem" --jd 2451545 --body mars | tail -1 | cut -d, -f8)
shown=$(echo "$mon" | awk -F'\t' '$1 == "heliocentric distance [AU]" {print $2; exit}')
check "--monitor: the heliocentric distance is the CSV's, to six decimals" test "$shown" = "$(printf '%.6f' "$csv")"
near=$("$ephem" --monitor --jd 2451545 --elements 2451545,0,0,0,0.05,88.2,0,0 | grep '^helio')
check "--monitor: below 10 million km in thousands of km" test "$near" = "$(printf 'heliocentric distance [1000 km]\t7480')"
late=$("$ephem" --monitor --jd 2480000 --elements 2451545,10,80,70,2.77,0.2141,0.08,100 2>&1 >/dev/null)
check "--monitor: after 2050 a minor body is not shown: a note, and the Earth's block" bash -c \
    "echo \"\$0\" | grep -q 'the monitor shows the Earth' && \"\$1\" --monitor --jd 2480000 --elements 2451545,10,80,70,2.77,0.2141,0.08,100 2>/dev/null | head -1 | grep -q '^# Earth at JD 2480000 '" "$late" "$ephem"
expect_fail "--monitor: the Sun has no readout" "'sun' has no entry in the monitor's list" --monitor --jd 2451545 --body sun
expect_fail "--monitor: Telesto is not in the list" "has no entry" --monitor --jd 2451545 --body telesto
expect_fail "--monitor with --raw" "neither with --raw" --monitor --raw --jd 2451545 --body mars
expect_fail "--center alone" "belongs to --monitor" --center earth --jd 2451545 --body mars
expect_fail "--center on the Moon" "neither the Sun nor a planet" --monitor --center moon --jd 2451545 --body mars

# Without the planetary-theory library beside it, the program says so and stops cleanly.
tmp=$(mktemp -d)
cp "$ephem" "$tmp/"
err=$(cd "$tmp" && LD_LIBRARY_PATH= ./solvista-ephem --jd 2451545 --body mars 2>&1 >/dev/null)
code=$?
check "missing library: clear error, exit 2" bash -c "test $code -eq 2 && echo \"\$0\" | grep -q 'libplan404.so could not be loaded'" "$err"
rm -rf "$tmp"

echo "$fails failed"
[ "$fails" -eq 0 ]
