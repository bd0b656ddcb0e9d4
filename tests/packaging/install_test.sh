#!/usr/bin/env bash
# Installs the build into a scratch prefix and runs the programs from there as a new user: they must
# find their library and data through their own folder (the build tree is hidden from them), and
# must not write into the installation.
#   install_test.sh BUILD_DIR SOURCE_DIR LIBDIR DATADIR
set -u
build="$1" src="$2" libdir="$3" datadir="$4"
tmp=$(mktemp -d)
trap 'chmod -R u+w "$tmp" 2>/dev/null; rm -rf "$tmp"' EXIT
. "$(dirname "${BASH_SOURCE[0]}")/../common/checks.sh"
snapshot() { (cd "$1" && find . -printf '%p %s %T@ %m\n' | sort; cd "$1" && find . -type f -exec md5sum {} + | sort); }

prefix="$tmp/prefix"
if ! cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1; then
    cat "$tmp/install.log"; echo "FAILED: cmake --install"; exit 1
fi
for f in bin/solvista-ephem bin/solvista-render bin/solvista-calendar bin/elemfeed "$libdir/libplan404.so" \
         "$datadir/mpcorb.svi" "$datadir/comets.svi" "$datadir/Locations.ini" "$datadir/MPC/asteroids.db" \
         "$datadir/MPC/MPCORB_header.txt"; do
    check "installed $f" test -f "$prefix/$f"
done
check "nothing but programs in bin/" bash -c "! ls '$prefix/bin' | grep -Eq '\\.(so|svi|ini|orb|rtf)\$|^MPC\$'"
check "no run path into the build tree" bash -c "! grep -aq '$build' '$prefix/bin/solvista-ephem'"

# The installation read-only, the build's library out of reach, a fresh home. Root ignores the
# permission bits, so the snapshot comparison at the end is what proves nothing was written.
chmod -R a-w "$prefix"
before=$(snapshot "$prefix")
home="$tmp/home"
mkdir -p "$home"
run() { env -i PATH=/usr/bin:/bin HOME="$home" QT_QPA_PLATFORM=offscreen "$@"; }

want=$("$build/bin/solvista-ephem" --jd 2451545 --body mars --body io)
got=$(cd "$tmp" && run "$prefix/bin/solvista-ephem" --jd 2451545 --body mars --body io 2>&1)
check "solvista-ephem from the installation finds its library" test "$got" = "$want"

scene="$prefix/$datadir/template.orb"
if [ -f "$scene" ]; then
    "$build/bin/solvista-render" "$scene" --jd 2451545 --size 120 "$tmp/want.png"
    out=$(cd "$tmp" && run "$prefix/bin/solvista-render" "$scene" --jd 2451545 --size 120 "$tmp/got.png" 2>&1)
    check "solvista-render draws the installed template scene silently" test -z "$out"
    check "... the same picture as the build" cmp -s "$tmp/want.png" "$tmp/got.png"
fi

# The default location MPC: the user's folder, seeded with the bundled table on first use.
head -60 "$src/data/MPCORB_excerpt.DAT" > "$tmp/few.dat"
out=$(cd "$tmp" && run "$prefix/bin/elemfeed" --definition "$prefix/$datadir/mpcorb.svi" --input "$tmp/few.dat" \
      --table few --location MPC --yes 2>&1)
check "elemfeed imports into the user's MPC folder" test -f "$home/.local/share/solvista/MPC/few.db"
check "... which holds a writable copy of the bundled table" bash -c \
    "cmp -s '$prefix/$datadir/MPC/asteroids.db' '$home/.local/share/solvista/MPC/asteroids.db' && test -w '$home/.local/share/solvista/MPC/asteroids.db'"
[ -f "$home/.local/share/solvista/MPC/few.db" ] || echo "$out"

if [ -x "$prefix/bin/solvista" ]; then
    # The window has no way out but the user; it must still be running after a few seconds.
    (cd "$tmp" && run timeout 4 "$prefix/bin/solvista" >"$tmp/solvista.log" 2>&1); code=$?
    check "solvista starts from the installation" bash -c "test $code -eq 124 && ! grep -q 'could not be loaded' '$tmp/solvista.log'"
    # Ended by SIGTERM as at log-out: the settings and the last scene are kept in the user's folders.
    check "... its settings go to the user's configuration folder" test -f "$home/.config/solvista/sv.ini"
    check "... its last scene to the user's data folder" test -f "$home/.local/share/solvista/last.orb"
    [ $code -eq 124 ] || cat "$tmp/solvista.log"
fi

after=$(snapshot "$prefix")
check "the installation is unchanged" test "$before" = "$after"
[ "$before" = "$after" ] || diff <(echo "$before") <(echo "$after")

[ $fails -eq 0 ] && echo "all passed" || echo "$fails failed"
exit $fails
