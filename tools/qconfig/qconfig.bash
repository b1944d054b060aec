# bash completion of qconfig: options, commands, command options, and the section and entry
# names of the profile named by -f or --file (read with --read-only, so completing never
# changes a file). Works without the bash-completion package.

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
            COMPREPLY=($(compgen -W $'get\nresolve\nset\ndelete\nlist\nsubst\nservices\nbatch' -- "$current"))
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
    --default | --entry) return ;;
    --section)
        [[ -n $profile ]] && COMPREPLY=($(compgen -W "$(_qconfig_names "$program" "$profile" "")" -- "$current"))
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
        list) options=$'--all\n--format\n-z\n--null\n--section' ;;
        esac
        COMPREPLY=($(compgen -W "$options" -- "$current"))
        return
    fi
    case $command in
    get | resolve | set | delete | list) ;;
    *) return ;;
    esac
    [[ -z $profile ]] && return
    if [[ $current == */* && $command != list ]]; then
        local section=${current%%/*}
        COMPREPLY=($(compgen -P "$section/" -W "$(_qconfig_names "$program" "$profile" "$section")" -- "${current#*/}"))
    else
        COMPREPLY=($(compgen -W "$(_qconfig_names "$program" "$profile" "")" -- "$current"))
        if [[ $command != list && ${#COMPREPLY[@]} -gt 0 ]]; then
            COMPREPLY=("${COMPREPLY[@]/%//}")
            compopt -o nospace 2>/dev/null
        fi
    fi
}

complete -F _qconfig qconfig
