#!/usr/bin/env bash
# Writes the manual pages and the bash completion of the built programs from
# their own --help, so that the documents can never disagree with them.
# Usage: make-docs.sh POLICYCTL VELA_CIMSERVER OUTDIR
set -euo pipefail
policyctl=$1
cimserver=$2
out=$3
mkdir -p "$out"
# The programs read nothing of the user's while printing help.
run() { env -i PATH=/usr/bin:/bin HOME=/nonexistent ASAN_OPTIONS=detect_leaks=0 "$@"; }

# The subcommands, in the order --help lists them.
commands=$(run "$policyctl" --help | awk '/^Subcommands:/ {on = 1; next} on && /^  [a-z]/ {print $1} on && /^$/ {on = 0}')

# The options a help text lists (long forms, and --no-x beside --x).
options_of() {
  grep -oE '(^|[ ,!])--[a-z][a-z-]*' | sed -E 's/^[ ,!]//' | sort -u | tr '\n' ' '
}

# policyctl(1): the program's help, then each command's.
include=$(mktemp)
trap 'rm -f "$include"' EXIT
{
  echo "[COMMANDS]"
  for c in $commands; do
    echo ".SS $c"
    echo ".nf"
    run "$policyctl" "$c" --help | sed -e 's/\\/\\e/g' -e 's/^\./\\\&./'
    echo ".fi"
  done
  echo "[FILES]"
  echo "The default repository is \$XDG_DATA_HOME/vela-policy/repository.db (\$HOME/.local/share when XDG_DATA_HOME is not set)."
  echo "[SEE ALSO]"
  echo "vela-cimserver(8)"
} > "$include"
help2man --no-info --no-discard-stderr --section 1 \
  --name "create, edit, store and load policy rules kept in a CIM object manager" \
  --version-string "$(run "$policyctl" --version | head -n 1 | awk '{print $2}')" \
  --include "$include" --output "$out/policyctl.1" "$policyctl"

# vela-cimserver(8).
help2man --no-info --no-discard-stderr --section 8 \
  --name "a CIM-XML server over the embedded repository" \
  --version-string "$(run "$cimserver" --version | head -n 1 | awk '{print $2}')" \
  --output "$out/vela-cimserver.8" "$cimserver"

# Bash completion: the commands, the global options, and each command's own.
{
  echo "# bash completion for policyctl, written from its --help by make-docs.sh"
  echo "_policyctl_commands='$(echo $commands)'"
  echo "_policyctl_global='$(run "$policyctl" --help | awk '/^Subcommands:/ {exit} {print}' | options_of)'"
  for c in $commands; do
    echo "_policyctl_opts_${c//-/_}='$(run "$policyctl" "$c" --help | options_of)'"
  done
  cat <<'FUNCTION'
_policyctl() {
  local cur=${COMP_WORDS[COMP_CWORD]} command="" i
  for ((i = 1; i < COMP_CWORD; i++)); do
    case " $_policyctl_commands " in *" ${COMP_WORDS[i]} "*) command=${COMP_WORDS[i]}; break ;; esac
  done
  if [[ -z $command ]]; then
    if [[ $cur == -* ]]; then
      mapfile -t COMPREPLY < <(compgen -W "$_policyctl_global" -- "$cur")
    else
      mapfile -t COMPREPLY < <(compgen -W "$_policyctl_commands" -- "$cur")
    fi
  else
    local own="_policyctl_opts_${command//-/_}"
    mapfile -t COMPREPLY < <(compgen -W "${!own} $_policyctl_global" -- "$cur")
  fi
}
complete -F _policyctl policyctl
FUNCTION
} > "$out/policyctl.bash"
