#!/usr/bin/env bash
# Builds the Debian package from the build folder, checks it as the distribution's tools do
# (lintian, when present, must find no errors), unpacks it into a scratch root and runs the
# command-line programs from there with a fresh home.
#   deb_test.sh BUILD_DIR
set -u
build="$1"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
. "$(dirname "${BASH_SOURCE[0]}")/../common/checks.sh"

# File times from SOURCE_DATE_EPOCH, here the release date that the changelog names.
release=$(sed -n 's/^ -- .*>  //p' "$build/packaging/doc/changelog" | head -1)
export SOURCE_DATE_EPOCH=$(date -d "$release" +%s)
if ! (cd "$build" && cpack -G DEB -B "$tmp/out" >"$tmp/cpack.log" 2>&1); then
    cat "$tmp/cpack.log"; echo "FAILED: cpack -G DEB"; exit 1
fi
deb=$(ls "$tmp"/out/*.deb 2>/dev/null | head -1)
check "one .deb" test -f "$deb"
[ -f "$deb" ] || exit 1

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libqt6widgets6 libsqlite3-0 libpng16-16 libc6; do
    check "depends on the distribution's $lib" bash -c "echo '$depends' | grep -q '\\b$lib\\b'"
done
check "nothing from the build tree in the package" bash -c "! dpkg-deb -c '$deb' | grep -q '$build'"
check "programs in /usr/bin, the library private" bash -c \
    "dpkg-deb -c '$deb' | grep -q ' ./usr/bin/solvista-render$' && dpkg-deb -c '$deb' | grep -Eq ' ./usr/lib/(.*/)?solvista/libplan404.so$'"

contents=$(dpkg-deb -c "$deb")
check "a copyright file that reserves all rights" bash -c \
    "dpkg-deb --fsys-tarfile '$deb' | tar -xO ./usr/share/doc/solvista/copyright | grep -q 'All rights reserved'"
check "a compressed changelog" bash -c "echo '$contents' | grep -q ' ./usr/share/doc/solvista/changelog.gz$'"
check "compressed manual pages only" bash -c \
    "echo '$contents' | grep -q '/man1/solvista.1.gz$' && ! echo '$contents' | grep -q '/man1/[^/]*\.1$'"
stamp=$(date -u -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M')
check "every file's time is SOURCE_DATE_EPOCH ($stamp)" bash -c "! echo '$contents' | grep -v -- '$stamp' | grep -q ."
dpkg-deb -e "$deb" "$tmp/control"
check "no ldconfig for the private library" bash -c "! grep -rqs ldconfig '$tmp/control'"
description=$(dpkg-deb -f "$deb" Description)
check "the synopsis is not repeated in the description" \
    test "$(echo "$description" | grep -ci 'solar system seen from outside, at any date')" -eq 1
if command -v lintian >/dev/null; then
    lintian --allow-root --fail-on error --tag-display-limit 0 "$deb" >"$tmp/lintian.log" 2>&1; code=$?
    check "lintian finds no errors" test $code -eq 0
    cat "$tmp/lintian.log"
else
    echo "skipped: lintian is not installed"
fi

root="$tmp/root"
dpkg -x "$deb" "$root"
home="$tmp/home"
mkdir -p "$home"
run() { (cd "$tmp" && env -i PATH=/usr/bin:/bin HOME="$home" QT_QPA_PLATFORM=offscreen "$@"); }

want=$("$build/bin/solvista-ephem" --jd 2451545 --body jupiter --body titan)
got=$(run "$root/usr/bin/solvista-ephem" --jd 2451545 --body jupiter --body titan 2>&1)
check "solvista-ephem from the unpacked package" test "$got" = "$want"
out=$(run "$root/usr/bin/solvista-render" "$root/usr/share/solvista/template.orb" --jd 2451545 --size 80 "$tmp/t.png" 2>&1)
check "solvista-render draws the packaged template scene" bash -c "test -z '$out' && test -s '$tmp/t.png'"
[ -z "$out" ] || echo "$out"

[ $fails -eq 0 ] && echo "all passed" || echo "$fails failed"
exit $fails
