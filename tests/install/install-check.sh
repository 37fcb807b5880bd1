#!/usr/bin/env bash
# Installs the build into a scratch prefix, then builds examples/cim-hello
# outside the tree against the installed files, as a user would: once with
# pkg-config and once with the CMake package, and runs both.
# Usage: install-check.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
cp -r "$source/examples/cim-hello" "$scratch/cim-hello"
pc=$(dirname "$(find "$prefix" -name vela-cim.pc | head -n 1)")
libdir=$(dirname "$(find "$prefix" -name 'libvela-cim.so*' | head -n 1)")

expected='/root/hello:Hello_Greeting.Name="world"
Hello, world'
check() {
  local what=$1 program=$2 actual
  actual=$(env -i PATH=/usr/bin:/bin LD_LIBRARY_PATH="$libdir" "$program" "$scratch/cim-hello/hello.mof")
  if [ "$actual" != "$expected" ]; then
    echo "$what: cim-hello printed:"; echo "$actual"
    echo "expected:"; echo "$expected"
    exit 1
  fi
}

# pkg-config, with nothing of the build tree in sight.
export PKG_CONFIG_PATH=$pc
cflags=$(pkg-config --cflags vela-cim)
case "$cflags" in *"$build"*|*"$source"*) echo "pkg-config points into the tree: $cflags"; exit 1;; esac
c++ -Wall -Wextra -Werror "$scratch/cim-hello/main.cc" $cflags $(pkg-config --libs vela-cim) \
    -o "$scratch/cim-hello-pc"
check pkg-config "$scratch/cim-hello-pc"

# The CMake package.
cmake -S "$scratch/cim-hello" -B "$scratch/cmake-build" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$scratch/cmake-build" >/dev/null
check "CMake package" "$scratch/cmake-build/cim-hello"

echo "cim-hello built against the installed vela-cim (pkg-config and CMake) and ran"

# The minimum standard is not forced on the user's build.
case "$cflags" in *-std=*) echo "pkg-config forces a standard: $cflags"; exit 1;; esac

# The installed programs start from this non-system prefix with no library
# path set, and use installed files only.
clean_env=(env -i PATH=/usr/bin:/bin HOME="$scratch" XDG_DATA_HOME="$scratch/data")
"${clean_env[@]}" "$prefix/bin/vela-cimserver" --help >/dev/null
out=$("${clean_env[@]}" "$prefix/bin/policyctl" rules)
case "$out" in *"No rules"*) ;; *) echo "installed policyctl rules printed: $out"; exit 1;; esac
schema=$(find "$prefix" -name vela-policy.mof | head -n 1)
mv "$schema" "$schema.away"
rm -rf "$scratch/data"
if err=$("${clean_env[@]}" "$prefix/bin/policyctl" rules 2>&1); then
  echo "installed policyctl ran without its installed schema (it found another): $err"; exit 1
fi
case "$err" in *"policy schema not found"*) ;; *) echo "unexpected failure: $err"; exit 1;; esac
mv "$schema.away" "$schema"
echo "the installed vela-cimserver and policyctl run from the prefix on installed files"

# The manual pages and the completion are installed where man and bash look.
# (roff writes a hyphen of an option as \-)
for page in "man/man1/policyctl.1:delete-condition" 'man/man8/vela-cimserver.8:\\-\\-repository'; do
  found=$(find "$prefix" -path "*/${page%%:*}" | head -n 1)
  if [ -z "$found" ] || ! grep -q -e "${page#*:}" "$found"; then
    echo "manual page ${page%%:*} is missing or lacks ${page#*:}"; exit 1
  fi
done
completion=$(find "$prefix" -path '*/bash-completion/completions/policyctl' | head -n 1)
words=$(bash -c 'source "$1"; COMP_WORDS=(policyctl sh); COMP_CWORD=1; _policyctl; echo "${COMPREPLY[*]}"' _ "$completion")
if [ "$words" != "show" ]; then echo "completion of 'policyctl sh' gave: $words"; exit 1; fi
words=$(bash -c 'source "$1"; COMP_WORDS=(policyctl add-action web a --no); COMP_CWORD=4; _policyctl; echo "${COMPREPLY[*]}"' _ "$completion")
if [ "$words" != "--no-log" ]; then echo "completion of 'add-action ... --no' gave: $words"; exit 1; fi
echo "the manual pages and the bash completion are installed"
