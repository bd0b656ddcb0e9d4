#!/usr/bin/env bash
# solvista-table against SQLite's own ORDER BY on a table imported by elemfeed.
set -u
tool="$1" elemfeed="$2" data="$3"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fails=0
fail() { echo "FAILED: $*"; fails=1; }

"$elemfeed" --definition "$data/mpcorb.svi" --input "$data/MPCORB_excerpt.DAT" --table ast --location "$tmp" --yes \
  >/dev/null || { echo "FAILED: import"; exit 1; }
db="$tmp/ast.db"
sql() { sqlite3 "$db" "$1" | tr -d '\r'; }
nos() { tail -n +2 | cut -d, -f1; }

out=$("$tool" --location "$tmp" ast)
[ "$(echo "$out" | head -1)" = "NO,NAME,M,NW,OHM,I,E,A,DATE,CLASS,ISNEA,ISPHA,Reference,Computer" ] || fail "header"
[ "$(echo "$out" | wc -l)" -eq $(( $(sql "SELECT count(*) FROM records") + 1 )) ] || fail "all rows by default"

# Order of each index, with --count, from the first record and from a nearest key.
for spec in ":NO" "IDXNAME:NAME, A, NO" "IDXA:A, NAME, NO" "IDXCL:CLASS, NO" "IDXNEA:ISNEA, NO" "IDXPHA:ISPHA, NO"; do
  idx=${spec%%:*} order=${spec#*:}
  [ "$("$tool" --location "$tmp" ast --index "$idx" --count 40 | nos)" = "$(sql "SELECT NO FROM records ORDER BY $order LIMIT 40")" ] \
    || fail "order of index '$idx'"
done
[ "$("$tool" --location "$tmp" ast --index IDXCL --from Amor,300 --count 5 | nos)" = \
  "$(sql "SELECT NO FROM records WHERE CLASS > 'Amor' OR (CLASS = 'Amor' AND NO >= 300) ORDER BY CLASS, NO LIMIT 5")" ] \
  || fail "--from on a key of two fields"
[ "$("$tool" --location "$tmp" ast --search Ce --count 1 | nos)" = \
  "$(sql "SELECT NO FROM records WHERE NAME >= 'Ce' ORDER BY NAME, A, NO LIMIT 1")" ] || fail "--search"
[ "$("$tool" --location "$tmp" ast --search zzzz | wc -l)" -eq 1 ] || fail "a search past the last name prints the header only"

# Errors: the store's message and a non-zero exit.
err=$("$tool" --location "$tmp" nosuch 2>&1 >/dev/null); rc=$?
[ $rc -ne 0 ] && echo "$err" | grep -q "nosuch.db' does not exist" || fail "missing table ($rc: $err)"
err=$("$tool" --location "$tmp" ast --index IDXNOPE 2>&1 >/dev/null); rc=$?
[ $rc -ne 0 ] && echo "$err" | grep -q "no index 'IDXNOPE'" || fail "unknown index ($rc: $err)"
err=$(flock -x "$db" "$tool" --location "$tmp" ast 2>&1 >/dev/null); rc=$?
[ $rc -ne 0 ] && echo "$err" | grep -q "opened exclusively by another program" || fail "table in use ($rc: $err)"
"$tool" --location "$tmp" ast --count -3 >/dev/null 2>&1 && fail "negative count accepted"

[ $fails -eq 0 ] && echo ok
exit $fails
