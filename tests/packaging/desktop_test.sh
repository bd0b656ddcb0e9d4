#!/usr/bin/env bash
# The desktop files as the desktop's tools read them: both validators, the scene type's magic
# against real scene files, and the shared MIME database built from it.
#   desktop_test.sh DESKTOP_DIR METAINFO TEMPLATE_SCENE SCENE_CORPUS VERSION PROGRAM...
set -u
desktop="$1" metainfo="$2" template="$3" corpus="$4" version="$5"
shift 5
programs=("$@")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
. "$(dirname "${BASH_SOURCE[0]}")/../common/checks.sh"

for f in "$desktop"/*.desktop; do
    check "desktop-file-validate $(basename "$f")" desktop-file-validate "$f"
done
check "appstreamcli validate" appstreamcli validate --no-net "$metainfo"
if grep -q '<url ' "$metainfo"; then
    check "the screenshot is the one in docs/ of the home page" grep -q '<image>.*/docs/main-window.png</image>' "$metainfo"
fi
check "no placeholder address" bash -c "! grep -Eq 'https?://[^<\"]*example\.' '$metainfo' $desktop/*.desktop"
for p in "${programs[@]}"; do
    check "AppStream provides $p" grep -q "<binary>$p</binary>" "$metainfo"
done
check "AppStream provides nothing else" test "$(grep -c '<binary>' "$metainfo")" -eq ${#programs[@]}
check "AppStream names the release $version" grep -q "<release version=\"$version\" date=" "$metainfo"
check "the licence is still unchosen" grep -q '<project_license>LicenseRef-proprietary</project_license>' "$metainfo"
check "Solvista opens scene files" grep -q '^MimeType=application/x-solvista-scene;$' "$desktop/org.solvista.Solvista.desktop"
# The window's WM_CLASS is (program, application name); the launcher must expect that class.
check "Solvista's launcher expects its window class" grep -qx 'StartupWMClass=Solvista' "$desktop/org.solvista.Solvista.desktop"
check "Elemfeed's launcher expects its window class" grep -qx 'StartupWMClass=Solvista Elemfeed' "$desktop/org.solvista.Elemfeed.desktop"
for f in "$desktop"/*.desktop; do
    check "$(basename "$f") in Education, Science and Astronomy" grep -qx 'Categories=Education;Science;Astronomy;' "$f"
done

# The magic as bytes, compared with the first bytes of scenes of both readable signed versions.
magic=$(sed -n 's/.*<match type="string" offset="0" value="\([^"]*\)".*/\1/p' "$desktop/solvista-scene.xml")
printf "$magic" > "$tmp/magic"
n=$(stat -c %s "$tmp/magic")
check "magic is the scene signature" test "$n" -ge 8
check "... of the template scene (1.6)" cmp -s -n "$n" "$tmp/magic" "$template"
v15=$(grep -l 'sv v1.5' "$corpus"/* | head -1)
check "... of a 1.5 scene" cmp -s -n "$n" "$tmp/magic" "$v15"

mkdir -p "$tmp/mime/packages"
cp "$desktop/solvista-scene.xml" "$tmp/mime/packages/"
check "update-mime-database takes it" bash -c "XDG_DATA_DIRS='$tmp' update-mime-database '$tmp/mime' 2>&1 | tee /dev/stderr | (! grep -q .)"
check "... glob *.orb" grep -q 'application/x-solvista-scene:\*\.orb' "$tmp/mime/globs"
check "... magic" grep -q 'application/x-solvista-scene' "$tmp/mime/magic"
check "icon is SVG" xmllint --noout "$desktop/solvista.svg"

[ $fails -eq 0 ] && echo "all passed" || echo "$fails failed"
exit $fails
