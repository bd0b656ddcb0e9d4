#!/usr/bin/env bash
# Every installed program has a manual page, every page a program, and each page lists exactly the
# long options its program's --help shows: a difference is named with its side, e.g.
# "solvista-render: --foo in --help, not in the manual page".
#   man_test.sh MAN_DIR BIN_DIR PROGRAM...
set -u
mandir="$1" bindir="$2"; shift 2
programs=("$@")
fails=0
fail() { echo "FAILED: $*"; fails=$((fails + 1)); }
options() { grep -oE -- '(^|[^A-Za-z0-9-])--[a-z][a-z0-9-]*' | sed 's/^[^-]*//' | sort -u; }

for p in "${programs[@]}"; do
    [ -f "$mandir/$p.1" ] || fail "$p: installed, but no manual page $p.1 in $mandir"
done
for page in "$mandir"/*.1; do
    p=$(basename "$page" .1)
    if [ ! -x "$bindir/$p" ]; then fail "$p.1: no program $p in $bindir"; continue; fi
    # The page must set without warnings.
    warn=$(groff -man -ww -z "$page" 2>&1)
    [ -z "$warn" ] || fail "$p.1: groff warns: $warn"
    grep -q "^\.TH $(echo "$p" | tr a-z A-Z) 1 " "$page" || fail "$p.1: .TH names another program"
    help=$(QT_QPA_PLATFORM=offscreen timeout 20 "$bindir/$p" --help 2>&1); code=$?
    [ $code -eq 0 ] || fail "$p --help: exit status $code"
    from_help=$( (echo "$help" | options; echo --help) | sort -u)
    from_man=$(sed 's/\\-/-/g; s/\\f[BIRP]//g' "$page" | options)
    for o in $(comm -23 <(echo "$from_help") <(echo "$from_man")); do fail "$p: $o in --help, not in the manual page"; done
    for o in $(comm -13 <(echo "$from_help") <(echo "$from_man")); do fail "$p: $o in the manual page, not in --help"; done
    grep -q '^\.SH EXIT STATUS' "$page" || fail "$p.1: no EXIT STATUS section"
    see_also=$(sed -n '/^\.SH SEE ALSO/,/^\.SH/p' "$page")
    for other in "${programs[@]}"; do
        [ "$other" = "$p" ] && continue
        echo "$see_also" | grep -q "^\.BR $other (1)" || fail "$p.1: SEE ALSO does not name $other"
    done
    echo "checked: $p ($(echo $from_man | wc -w) options)"
done

# Where the files really are: the last scene is data, not configuration; elemfeed's settings are
# named; solvista-render writes every format it takes.
all=$(cat "$mandir"/*.1)
echo "$all" | grep -q '\.config/solvista/last\.orb' && fail "a page puts last.orb in ~/.config"
grep -q '^\.I ~/\.local/share/solvista/last\.orb' "$mandir/solvista.1" || fail "solvista.1: FILES without ~/.local/share/solvista/last.orb"
grep -q '^\.I ~/\.config/solvista/last\.svi' "$mandir/elemfeed.1" || fail "elemfeed.1: FILES without last.svi"
for format in PNG BMP PDF SVG; do
    sed -n '/^\.SH SYNOPSIS/,/^\.SH OPTIONS/p' "$mandir/solvista-render.1" | grep -qi "$format" ||
        fail "solvista-render.1: $format not named before the options"
done

[ $fails -eq 0 ] && echo "all passed" || echo "$fails failed"
exit $fails
