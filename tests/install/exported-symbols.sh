#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks the dynamic symbol
# tables of the installed libvela-cim and libvela-policy: the libraries
# promise only their installed headers, so every symbol they define must
# belong to a class or function those headers export, and none may name the
# insides of the CIM layer or of the policy library; and the CIM layer's
# exceptions keep their typeinfo exported.
# Usage: exported-symbols.sh BUILD_DIR
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
include=$prefix/include

# The allowed prefixes: cim::NAME for each class, struct and function that an
# installed vela/cim header marks VELA_CIM_EXPORT and for each class template
# it declares (cim::Array<T>), and NAME (the policy library's API is in the
# global namespace) for the same in vela/policy. Both libraries may define
# the CIM layer's names: a class with inline members only (cim::Exception)
# has its vtable and typeinfo in every library that uses it.
exported_names() {  # HEADER_DIR MACRO
  {
    grep -hoE "(class|struct) $2 [A-Za-z0-9_]+|$2 [^;{]*[ *&]~?(operator[^ (]*|[A-Za-z0-9_]+)\(" \
        "$1"/*.h | sed -E "s/^(class|struct) $2 //; s/\($//; s/.*[ *&]//"
    grep -hA1 '^template <class' "$1"/*.h | grep -oE '^(class|struct) [A-Za-z0-9_]+ ' |
      sed -E 's/^(class|struct) //; s/ $//'
  } | sort -u
}
allowed=()
while read -r name; do allowed+=("cim::$name"); done < <(exported_names "$include/vela/cim" VELA_CIM_EXPORT)
while read -r name; do allowed+=("$name"); done < <(exported_names "$include/vela/policy" VELA_POLICY_EXPORT)
if [ "${#allowed[@]}" -lt 20 ]; then
  echo "found only ${#allowed[@]} exported names in $include: the header scan is broken"; exit 1
fi
public_pattern="^($(printf '%s|' "${allowed[@]}" | sed 's/|$//'))(::|\(|\[|<|$)"
# An instantiation of a standard library template (std::vector<cim::String>)
# is defined, weakly, where it is used; it may name public types only.
standard_pattern='^([A-Za-z0-9_:<>*&, ]+ )?(std|__gnu_cxx)::'
# The CIM layer's codec, transport, store and MOF compiler, its private
# helpers, the policy library's server calls, loaders and commit engine, and
# the XML parser underneath.
internal_pattern='cim::(xml|http|embedded|mof|detail)::|(^|[^A-Za-z0-9_])(contract|loading|persistence|schema|pugi)::|anonymous namespace'

# The exceptions the CIM layer throws are caught by type in the programs
# that use it: each one's typeinfo must be exported.
exceptions=$(grep -hoE '^class (VELA_CIM_EXPORT )?[A-Za-z0-9_]+ : public [A-Za-z0-9_:]*Exception' \
               "$include"/vela/cim/*.h | sed -E 's/^class (VELA_CIM_EXPORT )?//; s/ .*//')
if [ "$(wc -w <<<"$exceptions")" -lt 5 ]; then
  echo "found only these exception classes in $include: $exceptions"; exit 1
fi

failed=0
for library in vela-cim vela-policy; do
  file=$(find "$prefix" -name "lib$library.so" | head -n 1)
  if [ -z "$file" ]; then echo "lib$library.so is not installed"; exit 1; fi
  symbols=$(nm -DC --defined-only "$file" | cut -d' ' -f3- |
            sed -E 's/^(typeinfo name for |typeinfo for |vtable for |VTT for |guard variable for |(non-)?virtual thunk to )//')
  internal=$(grep -E "$internal_pattern" <<<"$symbols" || true)
  unlisted=$(grep -vE "$public_pattern" <<<"$symbols" | grep -vE "$standard_pattern" || true)
  if [ -n "$internal" ]; then
    echo "lib$library.so exports internal symbols:"; echo "$internal"; failed=1
  fi
  if [ -n "$unlisted" ]; then
    echo "lib$library.so exports symbols outside its installed headers:"; echo "$unlisted"; failed=1
  fi
  echo "lib$library.so: $(wc -l <<<"$symbols") symbols checked"
done
cim=$(nm -DC --defined-only "$(find "$prefix" -name libvela-cim.so | head -n 1)")
for exception in Exception $exceptions; do
  if ! grep -qx "[0-9a-f]* [A-Za-z] typeinfo for cim::$exception" <<<"$cim"; then
    echo "libvela-cim.so does not export the typeinfo of cim::$exception"; failed=1
  fi
done
if [ "$failed" != 0 ]; then
  echo "allowed prefixes: ${allowed[*]}"
  exit 1
fi
echo "libvela-cim.so and libvela-policy.so export only their installed headers' API"
