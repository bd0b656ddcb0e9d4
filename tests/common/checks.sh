# Sourced by the shell tests: check DESCRIPTION COMMAND... runs the command, says ok or FAILED and
# counts the failures in $fails.
fails=0
check() {
    local what="$1"; shift
    if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; fails=$((fails + 1)); fi
}
