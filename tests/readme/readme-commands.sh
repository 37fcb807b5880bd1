#!/usr/bin/env bash
# Runs the README's shell blocks as a new user pastes them, after its first
# command: the five-minute tour, the rule sets in version control, and a
# CIMOM of one's own. The other blocks need a remote CIMOM, an install or the
# build itself, which other tests cover.
# Usage: readme-commands.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
readme=$source/README.md
scratch=$(mktemp -d)
trap 'kill "${server:-}" 2>/dev/null || true; rm -rf "$scratch"' EXIT

# Block N (from 1) of the README's ```sh blocks.
block() {
  awk -v want="$1" '/^```sh/ {n++; on = (n == want); next} /^```/ {on = 0} on' "$readme"
}
# The block that holds `text`, by number.
block_with() {
  awk -v text="$1" '/^```sh/ {n++; next} /^```/ {next} index($0, text) {print n; exit}' "$readme"
}
fail() { echo "README: $*" >&2; exit 1; }

# The README puts the build tree's programs on PATH; this test uses the build
# it belongs to.
grep -q 'export PATH="$PWD/build/tools/policyctl:$PWD/build/server:$PATH"' "$readme" ||
  fail "the PATH line is gone"
export PATH="$build/tools/policyctl:$build/server:/usr/bin:/bin"
export HOME=$scratch/home XDG_DATA_HOME=$scratch/home/.local/share
export GIT_AUTHOR_NAME=reader GIT_AUTHOR_EMAIL=reader@example.org
export GIT_COMMITTER_NAME=reader GIT_COMMITTER_EMAIL=reader@example.org
unset VELA_PASSWORD NO_COLOR
mkdir -p "$HOME"
cd "$source"

# The five-minute tour: every line succeeds.
tour=$(block_with 'policyctl rename webload webpeak')
[ -n "$tour" ] || fail "the five-minute tour is gone"
out=$(bash -e <(block "$tour")) || fail "a command of the five-minute tour failed"
case "$out" in *'"name":"webload"'*) ;; *) fail "the tour's show printed: $out";; esac

# Rule sets in version control: the diff before the apply says something
# would change (exit 1, as the README says), the one after it says nothing.
rulesets=$(block_with 'policyctl apply rules.json --dry-run')
[ -n "$rulesets" ] || fail "the rule-set walk-through is gone"
out=$(cd "$source" && bash <(block "$rulesets") 2>&1) || true
case "$out" in *"the store is what the file says"*) ;; *) fail "the walk-through ended: $out";; esac
grep -q '"value": "95"' "$HOME/policies/rules.json" || fail "rules.json was not edited"
[ "$(git -C "$HOME/policies" log --oneline | wc -l)" -eq 2 ] || fail "the two commits are missing"

# A CIMOM of one's own, on a free port instead of 5988.
server_block=$(block_with 'vela-cimserver --repository')
[ -n "$server_block" ] || fail "the vela-cimserver block is gone"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
start=$(block "$server_block" | grep '^vela-cimserver' | sed "s/5988/$port/; s/ &\$//")
list=$(block "$server_block" | grep '^policyctl' | sed "s/5988/$port/")
eval "$start" > "$scratch/server.out" 2>&1 &
server=$!
for _ in $(seq 100); do grep -q listening "$scratch/server.out" && break; sleep 0.1; done
grep -q listening "$scratch/server.out" || fail "vela-cimserver did not start: $(cat "$scratch/server.out")"
out=$(eval "$list") || fail "policyctl against the server failed: $out"
case "$out" in *"No rules"*) ;; *) fail "policyctl against the server printed: $out";; esac
echo "the README's commands ran as written"
