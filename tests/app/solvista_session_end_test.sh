#!/usr/bin/env bash
# Ends a running solvista as a desktop session does at log-out (SIGTERM) and as a closed terminal
# does (SIGHUP): the program ends normally and keeps the scene in last.orb and its settings in sv.ini.
# Arguments: the solvista program, then the files it needs beside it (libplan404.so, template.orb).
set -u
solvista="$1"; shift
tmp=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$tmp"' EXIT
. "$(dirname "${BASH_SOURCE[0]}")/../common/checks.sh"
# A copy of its own, so sv.ini and last.orb are written into the temporary folder.
cp "$solvista" "$tmp/solvista"
for f in "$@"; do cp "$f" "$tmp/"; done

# True once the process catches SIGTERM (bit 15 of SigCgt), that is once it can end cleanly.
catches_term() { # pid
    local mask
    mask=$(awk '/^SigCgt:/ {print $2}' "/proc/$1/status" 2>/dev/null) || return 1
    [ -n "$mask" ] && (( (16#$mask >> 14) & 1 ))
}

for sig in TERM HUP; do
    rm -f "$tmp/sv.ini" "$tmp/last.orb"
    QT_QPA_PLATFORM=offscreen "$tmp/solvista" >"$tmp/out.txt" 2>&1 &
    pid=$!
    for _ in $(seq 100); do catches_term "$pid" && break; sleep 0.1; done
    sleep 1 # into the event loop
    kill -"$sig" "$pid"
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && kill -KILL "$pid" # hung: the check below fails
    wait "$pid"; status=$?
    pid=
    check "SIG$sig: normal exit (status $status)" test "$status" -eq 0
    check "SIG$sig: sv.ini written" grep -q '^\[MainForm\]' "$tmp/sv.ini"
    check "SIG$sig: last.orb written" bash -c "head -c 9 '$tmp/last.orb' | grep -aq 'sv v1.6'"
done

# A last.orb that cannot be replaced: the failure goes to the standard error output, since nobody is
# left to close a message box, and the program still ends.
QT_QPA_PLATFORM=offscreen "$tmp/solvista" >"$tmp/out.txt" 2>&1 &
pid=$!
for _ in $(seq 100); do catches_term "$pid" && break; sleep 0.1; done
sleep 1
chmod 444 "$tmp/last.orb"
kill -TERM "$pid"
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then status=timeout; kill -KILL "$pid"; wait "$pid"; else wait "$pid"; status=$?; fi
pid=
check "write-protected last.orb: the program still ends (status $status)" test "$status" = 0
check "write-protected last.orb: the reason is logged" grep -q "Could not create file .*last.orb" "$tmp/out.txt"

echo "$fails failed"
[ "$fails" -eq 0 ]
