#!/usr/bin/env bash
# Builds the Debian package from the build folder, unpacks it into a scratch root and runs the
# command-line programs from there with a fresh home.
#   deb_test.sh BUILD_DIR
set -u
build="$1"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
. "$(dirname "${BASH_SOURCE[0]}")/../common/checks.sh"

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
