# bash completion of qconfig: options, commands, command options, and the section and entry
# names of the profile named by -f or --file (read with --read-only, so completing never
# changes a file). Names are offered quoted for the shell, so a name with blanks stays one word.
# Works without the bash-completion package.

# Prints $1, a word as typed, without its shell quoting: an opening ' or " (and its closing
# one) removed, or else each backslash taken as escaping the next character.
_qconfig_unquote() {
    local word=$1 plain="" index
    case $word in
    \'*) word=${word#\'}; printf '%s' "${word%\'}"; return ;;
    \"*) word=${word#\"}; printf '%s' "${word%\"}"; return ;;
    esac
    for ((index = 0; index < ${#word}; index++)); do
        if [[ ${word:index:1} == \\ ]]; then
            ((index++))
        fi
        plain+=${word:index:1}
    done
    printf '%s' "$plain"
}

# Sets COMPREPLY to each line of $2 that begins with $1 (both unquoted), quoted as the word
# typed ($3) began: after an opening ' or ", or with backslashes.
_qconfig_offer() {
    local prefix=$1 names=$2 typed=$3 name
    COMPREPLY=()
    while IFS= read -r name; do
        [[ -n $name && $name == "$prefix"* ]] || continue
        case $typed in
        \'*) COMPREPLY+=("'${name//\'/\'\\\'\'}") ;;
        \"*) COMPREPLY+=("\"${name//[\"\\\$\`]/\\&}") ;;
        *) COMPREPLY+=("$(printf '%q' "$name")") ;;
        esac
    done <<<"$names"
}

# Prints the names that "qconfig ARGS... list -z [SECTION]" lists, one a line: the sections, or
# the entry names of SECTION. $1 is the program, $2 the profile, $3 the section (may be empty).
_qconfig_names() {
    local program=$1 profile=$2 section=$3 item
    if [[ -z $section ]]; then
        "$program" --read-only --file "$profile" list -z 2>/dev/null |
            while IFS= read -r -d '' item; do printf '%s\n' "$item"; done
    else
        "$program" --read-only --file "$profile" list -z -- "$section" 2>/dev/null |
            while IFS= read -r -d '' item; do printf '%s\n' "${item%%=*}"; done
    fi
}

_qconfig() {
    local current=${COMP_WORDS[COMP_CWORD]} previous=${COMP_WORDS[COMP_CWORD-1]}
    local program=${COMP_WORDS[0]} profile="" command="" index word
    COMPREPLY=()
    for ((index = 1; index < COMP_CWORD; index++)); do
        word=${COMP_WORDS[index]}
        case $word in
        -f | --file) profile=${COMP_WORDS[index + 1]}; ((index++)) ;;
        --file=*) profile=${word#--file=} ;;
        -f?*) profile=${word#-f} ;;
        --library) ((index++)) ;;
        --app) ((index++)) ;;
        -*) ;;
        *) command=$word; break ;;
        esac
    done
    local IFS=$'\n'
    if [[ -z $command ]]; then
        case $previous in
        -f | --file | --library)
            COMPREPLY=($(compgen -f -- "$current"))
            return
            ;;
        --app) return ;;
        esac
        if [[ $current == -* ]]; then
            COMPREPLY=($(compgen -W $'-f\n--file\n--create\n--read-only\n--library\n--app\n--events\n-h\n--help\n--version' -- "$current"))
        else
            COMPREPLY=($(compgen -W $'get\nresolve\nset\ndelete\nrename-section\nlist\nmerge\ncheck\nsubst\nservices\nbatch\nwatch' -- "$current"))
        fi
        return
    fi
    case $previous in
    --type)
        COMPREPLY=($(compgen -W $'bool\nint\npath' -- "$current"))
        return
        ;;
    --format)
        COMPREPLY=($(compgen -W $'lines\njson' -- "$current"))
        return
        ;;
    --default | --entry | --match) return ;;
    --section)
        [[ -n $profile ]] && _qconfig_offer "$(_qconfig_unquote "$current")" "$(_qconfig_names "$program" "$profile" "")" "$current"
        return
        ;;
    esac
    if [[ $current == -* ]]; then
        local options=""
        case $command in
        get) options=$'--all\n--default\n--type\n-z\n--null\n--section\n--entry' ;;
        resolve) options=$'--section\n--entry' ;;
        set) options=$'--stdin\n--type\n--section\n--entry' ;;
        delete) options=$'--section\n--entry' ;;
        rename-section) options=$'--force' ;;
        list) options=$'--all\n--match\n--format\n-z\n--null\n--section' ;;
        merge) options=$'--keep-existing' ;;
        esac
        COMPREPLY=($(compgen -W "$options"$'\n--help' -- "$current"))
        return
    fi
    case $command in
    merge)
        COMPREPLY=($(compgen -f -- "$current"))
        return
        ;;
    get | resolve | set | delete | list | rename-section | watch) ;;
    *) return ;;
    esac
    [[ -z $profile ]] && return
    local plain
    plain=$(_qconfig_unquote "$current")
    if [[ $plain == */* && $command != list && $command != rename-section ]]; then
        local section=${plain%%/*} entries
        entries=$(_qconfig_names "$program" "$profile" "$section" | while IFS= read -r name; do printf '%s/%s\n' "$section" "$name"; done)
        _qconfig_offer "$plain" "$entries" "$current"
    else
        _qconfig_offer "$plain" "$(_qconfig_names "$program" "$profile" "")" "$current"
        if [[ $command != list && $command != rename-section && ${#COMPREPLY[@]} -gt 0 ]]; then
            COMPREPLY=("${COMPREPLY[@]/%//}")
            compopt -o nospace 2>/dev/null
        fi
    fi
}

complete -F _qconfig qconfig
