#!/usr/bin/env bash
# Installs the build into a scratch prefix, builds examples/policy-listing
# against it with pkg-config as a user would, makes a rule with the installed
# policyctl and checks what the example prints.
# Usage: example-builds.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
pc=$(dirname "$(find "$scratch/prefix" -name vela-policy.pc | head -n 1)")
libdir=$(dirname "$(find "$scratch/prefix" -name 'libvela-policy.so*' | head -n 1)")
export PKG_CONFIG_PATH=$pc
c++ -std=c++17 -Wall -Wextra "$source/examples/policy-listing/main.cc" \
    $(pkg-config --cflags --libs vela-policy) -o "$scratch/policy-listing"

# The same program through CMake's find_package(vela-policy).
mkdir "$scratch/with-cmake"
cat > "$scratch/with-cmake/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(policy_listing CXX)
find_package(vela-policy REQUIRED)
add_executable(policy-listing "$source/examples/policy-listing/main.cc")
target_link_libraries(policy-listing PRIVATE vela::policy)
CMAKE
cmake -S "$scratch/with-cmake" -B "$scratch/with-cmake/build" \
    -DCMAKE_PREFIX_PATH="$scratch/prefix" >/dev/null
cmake --build "$scratch/with-cmake/build" >/dev/null

# The installed policyctl finds its library and the installed schema itself.
policyctl=$scratch/prefix/bin/policyctl
url=sqlite:$scratch/r.db
env -i HOME="$scratch" PATH=/usr/bin:/bin "$policyctl" --url "$url" \
    create web load --description "Web server under load" >/dev/null
env -i HOME="$scratch" PATH=/usr/bin:/bin "$policyctl" --url "$url" \
    add-condition webload cpu --instance web01 --variable CpuLoad --op '>' --value 90 >/dev/null
env -i HOME="$scratch" PATH=/usr/bin:/bin "$policyctl" --url "$url" \
    add-action webload alert --no-log --order 2 >/dev/null

actual=$(LD_LIBRARY_PATH=$libdir "$scratch/policy-listing" "$url" root/cimv2 webload)
expected='rule webload (group web): Web server under load
conditions (1): cpu
  cpu | web01 | CpuLoad | > | 90 | 0
actions (1): alert
  alert | NoLog | 2'
if [ "$actual" != "$expected" ]; then
  echo "policy-listing printed:"; echo "$actual"
  echo "expected:"; echo "$expected"
  exit 1
fi
cmake_built=$("$scratch/with-cmake/build/policy-listing" "$url" root/cimv2 webload)
if [ "$cmake_built" != "$expected" ]; then
  echo "policy-listing built with find_package printed:"; echo "$cmake_built"
  exit 1
fi
echo "policy-listing built with pkg-config and with find_package, and printed the rule"
