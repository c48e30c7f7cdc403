#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# tarnwick-list's bash completion, loaded as bash-completion loads it: the
# candidates for a few command lines, and every option of --help offered.
# CompletionTest.sh COMPLETION_FILE PROGRAM
set -euo pipefail
completion=$1
program=$2
source /usr/share/bash-completion/bash_completion
source "$completion"

# The candidates for the last word of the command line given, one per line, sorted.
candidates() {
    local function
    function=$(complete -p tarnwick-list | sed -n 's/.*-F \([^ ]*\).*/\1/p')
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    "$function" tarnwick-list "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | sort
}

failures=0
expect() {
    local what=$1 got=$2 want=$3
    if [ "$got" != "$want" ]; then
        printf '%s: expected\n%s\ngot\n%s\n' "$what" "$want" "$got" >&2
        failures=$((failures + 1))
    fi
}

expect "--s" "$(candidates tarnwick-list --s)" $'--serial\n--slot'
expect "--slot 3" "$(candidates tarnwick-list --slot 3)" $'3\n30\n31'
expect "--ver" "$(candidates tarnwick-list -v --ver)" $'--verbose\n--version'
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
touch "$scratch/catalogue.ini"
expect "--catalogue FILE" "$(candidates tarnwick-list --catalogue "$scratch/cat")" "$scratch/catalogue.ini"
# Every option that the usage lists, and no other.
expect "-" "$(candidates tarnwick-list -)" \
    "$("$program" --help | grep -o -- '^  -[^ ]*' | tr ',' '\n' | tr -d ' ' | sort)"

exit $((failures > 0))
