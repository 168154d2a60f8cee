#!/usr/bin/env bash
# The manual pages render without a single groff warning, and dnxcopy-cli(1) holds every command
# and option that the tool's own help names, spelled as they are typed.
#   ManPageTest.sh DNXCOPY_CLI PAGE_FOLDER
set -uo pipefail
export LC_ALL=C.UTF-8
cli=$1 pages=$2
export DNXCOPY_USER_DIR
DNXCOPY_USER_DIR=$(mktemp -d)
trap 'rm -rf "$DNXCOPY_USER_DIR"' EXIT
failures=0
fail() { echo "$*"; failures=$((failures + 1)); }

for page in "$pages/dnxcopy.1" "$pages/dnxcopy-cli.1"; do
    warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
    [[ -z $warnings ]] || fail "$page: $warnings"
done

rendered=$(groff -man -Tutf8 -P-cbou "$pages/dnxcopy-cli.1" 2>/dev/null)
commands=$("$cli" help | sed -n 's/^  \([a-z]\S*\).*/\1/p')
[[ -n $commands ]] || fail "dnxcopy-cli help names no command"
grep -q "^       help \[COMMAND\]" <<<"$rendered" || fail "dnxcopy-cli(1) has no command help"
for command in $commands; do
    grep -q "^       $command\b" <<<"$rendered" || fail "dnxcopy-cli(1) has no command $command"
    options=$("$cli" help "$command" | sed -n 's/^  \(--\S*\).*/\1/p')
    for option in $options; do
        grep -q "^              $option\b" <<<"$rendered" || fail "dnxcopy-cli(1) has no option $option of $command"
    done
done
exit $((failures > 0))
