#!/usr/bin/env bash
# Installs the build into a scratch prefix and runs the programs from there as a new user: they must
# find their library and data through their own folder (the build tree is hidden from them), and
# must not write into the installation. Run as root, the programs run as a normal user made for
# the purpose (root ignores the permission bits that keep a user out of an installation).
#   install_test.sh BUILD_DIR SOURCE_DIR LIBDIR DATADIR VERSION
set -u
build="$1" src="$2" libdir="$3" datadir="$4" version="$5"
tmp=$(mktemp -d)
xvfb=""
trap '[ -n "$xvfb" ] && kill $xvfb 2>/dev/null; chmod -R u+w "$tmp" 2>/dev/null; rm -rf "$tmp"' EXIT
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
user=""
if [ "$(id -u)" -eq 0 ] && command -v runuser >/dev/null && command -v useradd >/dev/null; then
    user=solvista-tester
    id -u "$user" >/dev/null 2>&1 || useradd -m "$user" 2>/dev/null || user=""
fi
as_user=()
if [ -n "$user" ]; then
    chmod 755 "$tmp"
    chown "$user" "$home"
    as_user=(runuser -u "$user" --)
fi
run() { "${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$home" QT_QPA_PLATFORM=offscreen "$@"; }
echo "running the installation as ${user:-$(id -un)}"

want=$("$build/bin/solvista-ephem" --jd 2451545 --body mars --body io)
got=$(cd "$tmp" && run "$prefix/bin/solvista-ephem" --jd 2451545 --body mars --body io 2>&1)
check "solvista-ephem from the installation finds its library" test "$got" = "$want"

scene="$prefix/$datadir/template.orb"
if [ -f "$scene" ]; then
    "$build/bin/solvista-render" "$scene" --jd 2451545 --size 120 "$tmp/want.png"
    out=$(cd "$tmp" && run "$prefix/bin/solvista-render" "$scene" --jd 2451545 --size 120 "$home/got.png" 2>&1)
    check "solvista-render draws the installed template scene silently" test -z "$out"
    check "... the same picture as the build" cmp -s "$tmp/want.png" "$home/got.png"
fi

# The default location MPC: the user's folder, seeded with the bundled table on first use.
head -60 "$src/data/MPCORB_excerpt.DAT" > "$tmp/few.dat"
out=$(cd "$tmp" && run "$prefix/bin/elemfeed" --definition "$prefix/$datadir/mpcorb.svi" --input "$tmp/few.dat" \
      --table few --location MPC --yes 2>&1)
check "elemfeed imports into the user's MPC folder" test -f "$home/.local/share/solvista/MPC/few.db"
check "... which holds a writable copy of the bundled table" bash -c \
    "cmp -s '$prefix/$datadir/MPC/asteroids.db' '$home/.local/share/solvista/MPC/asteroids.db' && test -w '$home/.local/share/solvista/MPC/asteroids.db'"
[ -f "$home/.local/share/solvista/MPC/few.db" ] || echo "$out"

if [ -x "$prefix/bin/elemfeed" ]; then
    # The import window, closed by a log-out; it must write nothing into the installation.
    (cd "$tmp" && run timeout 3 "$prefix/bin/elemfeed" >"$tmp/elemfeed.log" 2>&1); code=$?
    check "elemfeed's window starts from the installation" test $code -eq 124
    [ $code -eq 124 ] || cat "$tmp/elemfeed.log"
fi

if [ -x "$prefix/bin/solvista" ]; then
    # The window has no way out but the user; it must still be running after a few seconds.
    (cd "$tmp" && run timeout 4 "$prefix/bin/solvista" >"$tmp/solvista.log" 2>&1); code=$?
    check "solvista starts from the installation" bash -c "test $code -eq 124 && ! grep -q 'could not be loaded' '$tmp/solvista.log'"
    # Ended by SIGTERM as at log-out: the settings and the last scene are kept in the user's folders.
    check "... its settings go to the user's configuration folder" test -f "$home/.config/solvista/sv.ini"
    check "... graphics start in the user's folder, not the installation" bash -c \
        "grep -q '^Path=$home/' '$home/.config/solvista/sv.ini'"
    check "... its last scene to the user's data folder" test -f "$home/.local/share/solvista/last.orb"
    [ $code -eq 124 ] || cat "$tmp/solvista.log"
fi

# What a user reads of the installation: the version, the manual pages with the real prefix.
got=$(cd "$tmp" && run "$prefix/bin/solvista" --version 2>&1)
check "solvista --version is the package's $version" test "$got" = "solvista (Solvista) $version"
for page in "$prefix"/share/man/man1/*.1.gz; do
    check "$(basename "$page"): compressed, no PREFIX left" bash -c "gzip -t '$page' && ! zcat '$page' | grep -q PREFIX"
done
check "the pages name the installation's data folder" bash -c "zcat '$prefix/share/man/man1/solvista.1.gz' | grep -q -- '$prefix/share/solvista/'"
check "manual pages for every program" test "$(ls "$prefix"/share/man/man1/*.1.gz | wc -l)" -ge 6

# Failed output is a failure, from the installation too.
(cd "$tmp" && run "$prefix/bin/solvista-calendar" --jd 2451545 >/dev/full 2>"$tmp/err"); code=$?
check "solvista-calendar > /dev/full fails" bash -c "test $code -eq 1 && grep -q 'cannot write' '$tmp/err'"

if [ -n "$user" ]; then
    # Without HOME the user's folders come from the password database, never a shared /tmp folder.
    userhome=$(getent passwd "$user" | cut -d: -f6)
    rm -rf "$userhome/.local/share/solvista"
    ls -d /tmp/solvista 2>/dev/null && shared_before=yes || shared_before=no
    out=$(cd "$tmp" && runuser -u "$user" -- env -i PATH=/usr/bin:/bin "$prefix/bin/solvista-table" asteroids --count 1 2>&1)
    check "without HOME the table comes from the user's home folder" test -d "$userhome/.local/share/solvista/MPC"
    [ $shared_before = no ] && check "... and no shared /tmp/solvista appears" test ! -e /tmp/solvista
    echo "$out" | head -3
fi

# The window's class and desktop file name are the ones its launcher names (X11, through Xvfb).
if [ -x "$prefix/bin/solvista" ] && command -v Xvfb >/dev/null && command -v xprop >/dev/null; then
    for n in $(seq 150 199); do [ -e /tmp/.X11-unix/X$n ] || break; done
    Xvfb :$n -ac -screen 0 1280x1024x24 >/dev/null 2>&1 &
    xvfb=$!
    for i in $(seq 200); do [ -e /tmp/.X11-unix/X$n ] && break; sleep 0.1; done
    "${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$home" DISPLAY=:$n timeout 40 "$prefix/bin/solvista" >/dev/null 2>&1 &
    window=$!
    id=""
    for i in $(seq 300); do # a loaded machine may take a while
        id=$(DISPLAY=:$n xwininfo -root -tree 2>/dev/null | grep '"Solvista - ' | awk '{print $1}' | head -1)
        [ -n "$id" ] && break
        sleep 0.1
    done
    class=$(DISPLAY=:$n xprop -id "$id" WM_CLASS 2>/dev/null | sed -n 's/.*= "\(.*\)", "\(.*\)"/\2/p')
    launcher="$prefix/share/applications/org.solvista.Solvista.desktop"
    check "the window's WM_CLASS ($class) is the launcher's StartupWMClass" grep -qx "StartupWMClass=$class" "$launcher"
    kill $window 2>/dev/null
    wait $window 2>/dev/null
fi

after=$(snapshot "$prefix")
check "the installation is unchanged" test "$before" = "$after"
[ "$before" = "$after" ] || diff <(echo "$before") <(echo "$after")

[ $fails -eq 0 ] && echo "all passed" || echo "$fails failed"
exit $fails
