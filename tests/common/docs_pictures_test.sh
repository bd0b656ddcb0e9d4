#!/usr/bin/env bash
# Makes the pictures of docs/ again and compares them byte for byte with the committed ones.
# Usage: docs_pictures_test.sh SOURCE_DIR BIN_DIR
set -euo pipefail
root="$1"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
SOLVISTA_BIN="$2" bash "$root/scripts/docs-pictures" "$out" >/dev/null 2>"$out/log" || {
    cat "$out/log" >&2
    exit 1
}
status=0
for f in "$root"/docs/*.png; do
    name="$(basename "$f")"
    if [ ! -f "$out/$name" ]; then
        echo "docs/$name is not made by scripts/docs-pictures" >&2
        status=1
    elif ! cmp -s "$f" "$out/$name"; then
        echo "docs/$name differs from what the programs draw now (scripts/docs-pictures remakes it)" >&2
        status=1
    fi
done
exit $status
