#!/usr/bin/env bash
# scripts/setup run by a user who is not root, on a machine without sudo,
# with packages missing: it must say what to install and how, not end with
# "sudo: command not found". dpkg-query is a stand-in that reports every
# package missing; nothing is installed.
# Usage: setup-without-sudo.sh SOURCE_DIR
set -euo pipefail
source=$(cd "$1" && pwd)
bin=$(mktemp -d)
chmod 755 "$bin"
trap 'rm -rf "$bin"' EXIT
for tool in bash env id grep; do ln -s "$(command -v "$tool")" "$bin/$tool"; done
printf '#!/bin/sh\nexit 1\n' > "$bin/dpkg-query"
chmod 755 "$bin/dpkg-query"

run=(env -i PATH="$bin" bash "$source/scripts/setup")
if [ "$(id -u)" -eq 0 ]; then
  run=(setpriv --reuid 65534 --regid 65534 --clear-groups "${run[@]}")
fi
status=0
out=$("${run[@]}" 2>&1) || status=$?
[ "$status" -ne 0 ] || { echo "setup succeeded without installing anything: $out"; exit 1; }
case "$out" in
  *"sudo is not installed; as root, run: apt-get install "*cmake*) ;;
  *) echo "setup said: $out"; exit 1;;
esac
case "$out" in *"command not found"*) echo "setup said: $out"; exit 1;; esac
echo "setup without sudo says what to install as root"
