#!/usr/bin/env bash
set -u
cal="$1"
fails=0
[ "$("$cal" "15 March 44 BC" 12:00)" = "15.3.044 BC 12:00:00 UT  JD 1705426" ] || { echo "FAILED: date to JD"; fails=1; }
[ "$("$cal" --jd 2451545)" = "1.1.2000 12:00:00 UT  JD 2451545" ] || { echo "FAILED: JD to date"; fails=1; }
"$cal" 1.1.7000 2>/dev/null && { echo "FAILED: bad date accepted"; fails=1; }
"$cal" | grep -q ' UT  JD ' || { echo "FAILED: now"; fails=1; }
[ $fails -eq 0 ] && echo ok
exit $fails
