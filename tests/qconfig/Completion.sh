#!/usr/bin/env bash
# Calls the bash completion of qconfig ($1) on a few command lines against the qconfig program
# ($2) and a profile in a fresh directory, and compares what it offers.
set -uo pipefail
completion=$1 program=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
profile=$scratch/app.desktop
printf '[Desktop Entry]\nName=Vim\nName[de]=Vim\nNoDisplay=true\n[Other]\nx=1\n' >"$profile"
cp "$profile" "$scratch/before"
# shellcheck source=/dev/null
source "$completion"
failures=0

# expect "WORDS..." "EXPECTED (one per line)": completes the last word of WORDS.
expect() {
    local line=$1 wanted=$2
    read -r -a COMP_WORDS <<<"$line"
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_WORDS[0]=$program
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _qconfig
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort)
    wanted=$(printf '%s\n' "$wanted" | sort)
    if [[ $got != "$wanted" ]]; then
        printf 'completing "%s":\n  got:\n%s\n  wanted:\n%s\n' "$line" "$got" "$wanted"
        failures=$((failures + 1))
    fi
}

expect "qconfig --f" $'--file'
expect "qconfig -f $profile l" $'list'
expect "qconfig -f $profile get --a" $'--all'
expect "qconfig -f $profile list --format " $'lines\njson'
expect "qconfig -f $profile get --type p" $'path'
expect "qconfig -f $profile get D" 'Desktop\ Entry/'
expect "qconfig -f $profile w" $'watch'
expect "qconfig -f $profile r" $'resolve\nrename-section'
expect "qconfig -f $profile watch O" $'Other/'
expect "qconfig -f $profile rename-section D" 'Desktop\ Entry'
expect "qconfig -f $profile rename-section --" $'--force\n--help'
expect "qconfig -f $profile merge --" $'--keep-existing\n--help'
expect "qconfig -f $profile list --m" $'--match'
expect "qconfig --file=$profile list " $'Desktop\\ Entry\nOther'
expect "qconfig -f $profile get Other/" $'Other/x'
expect "qconfig -f $profile set desktop" ""
expect "qconfig -f $profile get --section " $'Desktop\\ Entry\nOther'
expect "qconfig get Oth" ""
expect "qconfig -f $profile services " ""

# completes WORD (one word as the shell passed it, quotes and backslashes kept) after "get", and
# checks that each offer reads back as one word of the shell that is one of the NAMES.
expect_word() {
    local word=$1 names=$2 offer
    COMP_WORDS=("$program" -f "$profile" get "$word")
    COMP_CWORD=4
    COMPREPLY=()
    _qconfig
    local got=()
    for offer in "${COMPREPLY[@]}"; do
        # An unfinished quote is what the shell closes when the word is complete.
        case $offer in \'*) offer+="'" ;; \"*) offer+='"' ;; esac
        eval "local words=($offer)"
        [[ ${#words[@]} == 1 ]] || printf 'completing %s: %s is %d words\n' "$word" "$offer" "${#words[@]}"
        got+=("${words[0]}")
    done
    got=$(printf '%s\n' "${got[@]}" | sort)
    if [[ $got != "$(printf '%s\n' "$names" | sort)" ]]; then
        printf 'completing %s: got\n%s\n' "$word" "$got"
        failures=$((failures + 1))
    fi
}

# A name with a blank, typed with a backslash, in quotes, or not yet at the blank.
expect_word 'Desktop\ Entry/Na' $'Desktop Entry/Name\nDesktop Entry/Name[de]'
expect_word "'Desktop Entry/N" $'Desktop Entry/Name\nDesktop Entry/Name[de]\nDesktop Entry/NoDisplay'
expect_word '"Desktop Entry/Name[' $'Desktop Entry/Name[de]'
expect_word 'Deskt' $'Desktop Entry/'
if ! cmp -s "$profile" "$scratch/before"; then
    echo "completing changed the profile"
    failures=$((failures + 1))
fi
exit $((failures > 0))
