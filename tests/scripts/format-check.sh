#!/usr/bin/env bash
# Checks that every C++ source of the tree is as clang-format 14 writes it
# with the tree's .clang-format. Another clang-format version formats some
# constructs differently, so without version 14 the check is skipped (77).
# Usage: format-check.sh SOURCE_DIR
set -euo pipefail
src=$1
format=""
for candidate in clang-format-14 clang-format; do
  if command -v "$candidate" >/dev/null 2>&1 &&
     "$candidate" --version | grep -q "version 14\."; then
    format=$candidate
    break
  fi
done
if [ -z "$format" ]; then
  echo "format-check: skipped: clang-format 14 is not installed (scripts/setup installs it)"
  exit 77
fi
cd "$src"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cc' '*.h')
else
  mapfile -t files < <(find . -path ./build -prune -o \( -name '*.cc' -o -name '*.h' \) -print)
fi
unformatted=()
for f in "${files[@]}"; do
  [ -f "$f" ] || continue
  if ! "$format" --dry-run -Werror "$f" >/dev/null 2>&1; then
    unformatted+=("$f")
  fi
done
if [ ${#unformatted[@]} -gt 0 ]; then
  echo "format-check: ${#unformatted[@]} of ${#files[@]} files differ from what $format writes:"
  printf '  %s\n' "${unformatted[@]}"
  echo "run: $format -i FILE..."
  exit 1
fi
echo "format-check: all ${#files[@]} files as $format writes them"
