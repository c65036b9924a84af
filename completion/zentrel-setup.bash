# bash completion for zentrel-setup: its commands and options, the names of the settings
# after get and set, yes and no after a flag's "=", directories after -C and files after
# --from. Installed as share/bash-completion/completions/zentrel-setup, where the
# bash-completion package loads it on the first Tab; without that package, source it.
# It needs nothing of bash-completion itself.

_zentrel_setup() {
  # The names as show prints them, and those of them that take yes or no.
  local settings="slot1.start slot1.end slot1.group slot2.start slot2.end slot2.group
    slot3.start slot3.end slot3.group slot4.start slot4.end slot4.group
    users_path text_path log_file mailer
    errorlevel.38400 errorlevel.19200 errorlevel.14400 errorlevel.9600
    errorlevel.4800 errorlevel.2400 errorlevel.1200 errorlevel.300
    voice_phone birth_date show_logo frontdoor_log fossil_port timeout local_errorlevel
    sysop bbs_name"
  local flags=" voice_phone birth_date show_logo frontdoor_log "
  local cur="${COMP_WORDS[COMP_CWORD]}"
  local prev="" before=""
  ((COMP_CWORD >= 1)) && prev="${COMP_WORDS[COMP_CWORD - 1]}"
  ((COMP_CWORD >= 2)) && before="${COMP_WORDS[COMP_CWORD - 2]}"
  COMPREPLY=()

  # The words before this one: the command, and whether "--" has ended the options.
  # Options may stand anywhere before "--". bash splits "NAME=VALUE" at the "=" into three
  # words, so an option's value may be the word after a lone "=".
  local i word command="" ended=""
  for ((i = 1; i < COMP_CWORD; i++)); do
    word="${COMP_WORDS[i]}"
    if [ -z "$ended" ]; then
      case "$word" in
        --) ended=1; continue ;;
        -C | --directory | --from)
          ((i + 1 < COMP_CWORD)) && [ "${COMP_WORDS[i + 1]}" = "=" ] && ((i++))
          ((i++))
          continue ;;
        -?*) continue ;;
      esac
    fi
    [ "$word" = "=" ] && { ((i++)); continue; }
    [ -z "$command" ] && command="$word"
  done

  # An option's value.
  local option="$prev"
  [ "$prev" = "=" ] && option="$before"
  [ "$cur" = "=" ] && { option="$prev"; cur=""; }
  if [ -z "$ended" ]; then
    case "$option" in
      -C | --directory)
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -d -- "$cur")
        return ;;
      --from)
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        [ -z "$cur" ] || [ "$cur" = "-" ] && COMPREPLY+=("-")
        return ;;
    esac
    case "$cur" in
      --directory=*)  # a word of its own where "=" is no word break
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -d -P --directory= -- "${cur#--directory=}")
        return ;;
      --from=*)
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -f -P --from= -- "${cur#--from=}")
        return ;;
      -C?*)
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -d -P -C -- "${cur#-C}")
        return ;;
      -*)
        local options="-C --directory= --help --version --"
        [ "$command" = show ] && options+=" --json"
        [ "$command" = set ] && options+=" --from"
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
        [[ "${COMPREPLY[*]}" == *= ]] && compopt -o nospace 2>/dev/null
        return ;;
    esac
  fi

  # A setting's value after "NAME=": yes or no for a flag.
  local name=""
  if [ "$command" = set ]; then
    if [ "$prev" = "=" ] || [ "${COMP_WORDS[COMP_CWORD]}" = "=" ]; then
      name="$option"
    elif [[ "$cur" == *=* ]]; then
      name="${cur%%=*}"
    fi
  fi
  if [ -n "$name" ]; then
    if [[ "$flags" == *" $name "* ]]; then
      local value="${cur#"$name="}"
      [ "$value" = "$cur" ] && [[ "$cur" == *=* ]] && value="${cur#*=}"
      mapfile -t COMPREPLY < <(compgen -W "yes no" -- "$value")
      # Without "=" among the word breaks the word is "NAME=VALUE" as a whole.
      [[ "$cur" == *=* ]] && COMPREPLY=("${COMPREPLY[@]/#/$name=}")
    fi
    return
  fi

  case "$command" in
    "") mapfile -t COMPREPLY < <(compgen -W "show get set check" -- "$cur") ;;
    get) mapfile -t COMPREPLY < <(compgen -W "$settings" -- "$cur") ;;
    set)
      mapfile -t COMPREPLY < <(compgen -W "$settings" -S = -- "$cur")
      compopt -o nospace 2>/dev/null ;;
  esac
}
complete -F _zentrel_setup zentrel-setup
