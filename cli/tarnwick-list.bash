# SPDX-License-Identifier: MIT
# bash completion for tarnwick-list: its options, the slots after --slot and
# files (or - for standard input) after --catalogue.
_tarnwick_list() {
    local cur prev words cword split
    _init_completion -s || return

    case $prev in
        --slot)
            mapfile -t COMPREPLY < <(compgen -W "$(seq 0 31)" -- "$cur")
            return
            ;;
        --pid | --timeout)
            # Hexadecimal digits, or seconds: nothing to offer.
            return
            ;;
        --catalogue)
            _filedir
            [[ -z $cur || $cur == - ]] && COMPREPLY+=(-)
            return
            ;;
        -h | --help | -V | --version)
            return
            ;;
    esac
    $split && return

    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W '-h --help -j --json --serial --slot --pid
            --redetect --catalogue --timeout -v --verbose -V --version' -- "$cur")
    fi
} && complete -F _tarnwick_list tarnwick-list
