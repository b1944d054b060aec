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
expect "qconfig -f $profile get D" $'Desktop Entry/'
expect "qconfig --file=$profile list " $'Desktop Entry\nOther'
expect "qconfig -f $profile get Other/" $'Other/x'
expect "qconfig -f $profile set desktop" ""
expect "qconfig -f $profile get --section " $'Desktop Entry\nOther'
expect "qconfig get Oth" ""
expect "qconfig -f $profile services " ""

# "Desktop Entry/Na" holds a blank, so the completion is given the two words.
COMP_WORDS=("$program" -f "$profile" get "Desktop Entry/Na")
COMP_CWORD=4
_qconfig
got=$(printf '%s\n' "${COMPREPLY[@]}" | sort)
if [[ $got != $'Desktop Entry/Name\nDesktop Entry/Name[de]' ]]; then
    printf 'completing entries with brackets: got\n%s\n' "$got"
    failures=$((failures + 1))
fi
if ! cmp -s "$profile" "$scratch/before"; then
    echo "completing changed the profile"
    failures=$((failures + 1))
fi
exit $((failures > 0))
