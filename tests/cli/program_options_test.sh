#!/usr/bin/env bash
# What every program answers on any terminal, without a display: --help and --version, a refused
# unknown option, output that cannot be written (a full disk) reported as a failure, and the window
# programs saying they need a display instead of aborting.
#   program_options_test.sh VERSION PROGRAM...
set -u
version="$1"; shift
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
. "$(dirname "${BASH_SOURCE[0]}")/../common/checks.sh"
# No display, no Qt platform, a fresh home, a scratch working folder.
bare() { (cd "$tmp/cwd" && env -i PATH=/usr/bin:/bin HOME="$tmp/home" timeout 20 "$@"); }
mkdir -p "$tmp/cwd" "$tmp/home"

for p in "$@"; do
    n=$(basename "$p")
    out=$(bare "$p" --version 2>"$tmp/err"); code=$?
    check "$n --version: status 0, one line with $version, nothing on stderr" bash -c \
        "test $code -eq 0 && test \$(printf '%s\n' '$out' | wc -l) -eq 1 && [[ '$out' == *' $version' ]] && test ! -s '$tmp/err'"
    bare "$p" --help >"$tmp/help" 2>"$tmp/err"; code=$?
    check "$n --help: status 0, the usage on stdout" bash -c "test $code -eq 0 && grep -qi '^usage: ' '$tmp/help' && grep -q -- '--version' '$tmp/help'"
    bare "$p" --help >/dev/full 2>"$tmp/err"; code=$?
    check "$n --help to a full disk: a failure with a message" bash -c "test $code -ne 0 && grep -q '^$n: .*No space left' '$tmp/err'"
    bare "$p" --no-such-option >/dev/null 2>"$tmp/err"; code=$?
    check "$n refuses an unknown option" bash -c "test $code -ne 0 && test $code -ne 134 && grep -q '$n' '$tmp/err'"
    check "$n: no option taken for a file name" bash -c "test -z \"\$(ls -A '$tmp/cwd')\""
    rm -rf "$tmp/cwd"/* "$tmp/cwd"/.[!.]* 2>/dev/null
done

# Results to a full disk: the program fails and says so instead of leaving a truncated result.
for p in "$@"; do
    n=$(basename "$p")
    case "$n" in
        solvista-ephem) args=(--from 2451545 --to 2451645 --step 1 --body mars) ;;
        solvista-calendar) args=(--jd 2451545) ;;
        *) continue ;;
    esac
    bare "$p" "${args[@]}" >/dev/full 2>"$tmp/err"; code=$?
    check "$n > /dev/full: status 1 with a message" bash -c "test $code -eq 1 && grep -q '^$n: cannot write the output' '$tmp/err'"
done

# The window programs without a display: a message and status 1, not an abort inside Qt.
for p in "$@"; do
    n=$(basename "$p")
    case "$n" in solvista | elemfeed) ;; *) continue ;; esac
    bare "$p" >/dev/null 2>"$tmp/err"; code=$?
    check "$n without a display: status 1 and a message" bash -c "test $code -eq 1 && grep -q '^$n: .*display' '$tmp/err'"
done

# solvista-calendar: -h as --help, messages prefixed with its name.
for p in "$@"; do
    [ "$(basename "$p")" = solvista-calendar ] || continue
    check "solvista-calendar -h" bash -c "'$p' -h | grep -q '^usage: solvista-calendar'"
    "$p" 1.1.7000 >/dev/null 2>"$tmp/err"
    check "solvista-calendar names itself in an error" grep -q '^solvista-calendar: ' "$tmp/err"
    "$p" --jd >/dev/null 2>"$tmp/err"; code=$?
    check "solvista-calendar --jd without a value is a usage error" test $code -eq 2
done

[ $fails -eq 0 ] && echo "all passed" || echo "$fails failed"
exit $fails
