#!/usr/bin/env bash
# Drives the bash completion of dnxcopy-cli as bash does on <Tab>, in a folder with a project,
# an image file, a folder and other files, and compares what it offers with what a user expects.
#   CompletionTest.sh COMPLETION_FILE
set -uo pipefail
export LC_ALL=C
# shellcheck source=/dev/null
source "$1" || exit 1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir sub "old stories"
touch a.dnxcopy "My Book.DNXCOPY" b.velmo stick.img notes.txt

# Offers for a command line: the words after the program, a trailing space starting a new word.
offers() {
    local line=$1
    read -r -a COMP_WORDS <<<"dnxcopy-cli $line"
    [[ $line == *" " || -z $line ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _dnxcopy_cli
    printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd ' '
}

failures=0
while IFS='|' read -r line expected; do
    got=$(offers "$line")
    if [[ $got != "$expected" ]]; then
        echo "dnxcopy-cli $line<Tab>: offered \"$got\", expected \"$expected\""
        failures=$((failures + 1))
    fi
done <<'CASES'
co|copy
|--help check copy drives help new plan players probe resave show station verify
copy --|--help --log --yes
verify --c|--content
copy |My Book.DNXCOPY a.dnxcopy b.velmo old stories sub
copy a.dnxcopy |old stories stick.img sub
copy a.dnxcopy sub s|stick.img sub
copy --log |My Book.DNXCOPY a.dnxcopy b.velmo notes.txt old stories stick.img sub
copy --log x.log a.dnxcopy st|stick.img
copy --log =|My Book.DNXCOPY a.dnxcopy b.velmo notes.txt old stories stick.img sub
copy --log = x.log a.dnxcopy -- -|
new a.dnxcopy n|notes.txt
new a.dnxcopy --title |
resave a.dnxcopy |My Book.DNXCOPY a.dnxcopy b.velmo old stories sub
show a.dnxcopy |
help c|check copy
plan a.dnxcopy --export |My Book.DNXCOPY a.dnxcopy b.velmo notes.txt old stories stick.img sub
unknown |
CASES
exit $((failures > 0))
