#!/usr/bin/env bash
# liborvanel installed as a user installs it: both examples build against the installed files
# with pkg-config and with find_package(Orvanel), and run.
# Usage: installed.sh SOURCE BUILD    installs the library and development components of the
#                                     build tree into a scratch root first
#        installed.sh SOURCE --root ROOT   uses a root the packages were unpacked into
set -euo pipefail
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ "$2" = --root ]; then
  root=$3
else
  root=$work
  for component in library development; do
    cmake --install "$2" --prefix "$root/usr" --component "$component" >/dev/null
  done
fi
expected='digital-link	https://id.gs1.org/01/80614141123458/21/6789'

pc=$(find "$root" -name orvanel.pc)
export PKG_CONFIG_PATH=${pc%/*}
libdir=$(pkg-config --variable=libdir orvanel)
[ -e "$libdir/liborvanel.so.2" ] || { echo "no liborvanel.so.2 in $libdir"; exit 1; }
cc -std=c99 -Wall -Werror $(pkg-config --cflags orvanel) "$source/examples/c/read_epc.c" \
  $(pkg-config --libs orvanel) -o "$work/read_epc_c"
c++ -std=c++20 -Wall -Werror $(pkg-config --cflags orvanel) "$source/examples/cpp/read_epc.cpp" \
  $(pkg-config --libs orvanel) -o "$work/read_epc_cpp"
for program in read_epc_c read_epc_cpp; do
  LD_LIBRARY_PATH=$libdir "$work/$program" | grep -qxF "$expected" ||
    { echo "pkg-config: $program printed otherwise"; exit 1; }
done

mkdir "$work/user"
cat >"$work/user/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(uses_orvanel LANGUAGES C CXX)
set(CMAKE_CXX_STANDARD 20)
find_package(Orvanel 1.0 REQUIRED)
add_executable(read_epc_c "$source/examples/c/read_epc.c")
target_link_libraries(read_epc_c PRIVATE Orvanel::orvanel)
add_executable(read_epc_cpp "$source/examples/cpp/read_epc.cpp")
target_link_libraries(read_epc_cpp PRIVATE Orvanel::orvanel)
CMAKE
cmake -S "$work/user" -B "$work/user/build" -G Ninja -DCMAKE_PREFIX_PATH="$root/usr" >/dev/null
cmake --build "$work/user/build" >/dev/null
for program in read_epc_c read_epc_cpp; do
  "$work/user/build/$program" | grep -qxF "$expected" ||
    { echo "CMake: $program printed otherwise"; exit 1; }
done
echo "built and ran both examples with pkg-config and with find_package(Orvanel)"
