#!/usr/bin/env bash
# Runs the README's commands that install the SDK and build and run examples/receipt.c,
# word for word, from a tree that holds only the example and the build; then builds the
# example again with every warning as an error and through find_package. Each program
# prints the receipt into a file without LD_LIBRARY_PATH, and the file must hold exactly
# the receipt's command bytes; the README's commands leave nothing outside build/.
#   installed_sdk_test.sh BUILD_DIR SOURCE_DIR C_COMPILER LIBDIR
set -eu
build=$1 src=$2 cc=$3 libdir=$4
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# The README installs into $HOME/brindle-sdk.
export HOME="$tmp/home"
mkdir "$HOME"
prefix="$HOME/brindle-sdk"
# The clone as the README's commands see it: the example, and build/ with what the
# install reads. Nothing else of the source tree or the build tree is in sight.
tree="$tmp/tree"
mkdir -p "$tree/examples" "$tree/build"
cp "$src/examples/receipt.c" "$tree/examples/receipt.c"
ln -s "$build/cmake_install.cmake" "$tree/build/cmake_install.cmake"
cp -r "$src/tests/scripts/consumer" "$tmp/consumer"
unset LD_LIBRARY_PATH

# ESC @, centre, double size, text, normal size, text, left, lines, emphasis on and off,
# centre, the four QR code commands (module 4, level M, 12 data bytes), feed 3, feed and cut.
printf '\x1b\x40\x1b\x61\x01\x1d\x21\x11BRINDLE\n\x1d\x21\x00Test receipt\n\x1b\x61\x00' > "$tmp/expected"
printf '1 x Coffee            2.50\n1 x Croissant         1.80\n' >> "$tmp/expected"
printf '\x1b\x45\x01Total                 4.30\n\x1b\x45\x00\x1b\x61\x01' >> "$tmp/expected"
printf '\x1d\x28\x6b\x03\x00\x31\x43\x04\x1d\x28\x6b\x03\x00\x31\x45\x31' >> "$tmp/expected"
printf '\x1d\x28\x6b\x0f\x00\x31\x50\x30Receipt 0042\x1d\x28\x6b\x03\x00\x31\x51\x30' >> "$tmp/expected"
printf '\x1b\x64\x03\x1d\x56\x42\x00' >> "$tmp/expected"

check() {  # check NAME PROGRAM
  rm -f "$tmp/out.bin"
  "$2" file "$tmp/out.bin"
  if ! cmp "$tmp/expected" "$tmp/out.bin"; then
    echo "FAIL: $1: the file does not hold the receipt's bytes"
    od -A d -t x1 "$tmp/out.bin"
    exit 1
  fi
}

# The README's commands: the lines of its example block, without their comments.
readme_commands=$(sed -n 's/^    \(cmake --install build \|cc -std=c99 \|build\/receipt file \)/\1/p' \
  "$src/README.md" | sed 's/[[:space:]]*#.*$//')
if [ "$(wc -l <<<"$readme_commands")" -ne 3 ]; then
  echo "FAIL: the README's install, build and run commands are not where this test looks:"
  echo "$readme_commands"
  exit 1
fi
touch "$tmp/before"
(cd "$tree" && bash -euc "$readme_commands" > "$tmp/readme.log") ||
  { cat "$tmp/readme.log"; echo "FAIL: the README's commands"; exit 1; }
if ! cmp "$tmp/expected" "$tree/build/receipt.bin"; then
  echo "FAIL: README: build/receipt.bin does not hold the receipt's bytes"
  od -A d -t x1 "$tree/build/receipt.bin"
  exit 1
fi
left=$(cd "$tree" && find . -newer "$tmp/before" ! -type d ! -path './build/*')
if [ -n "$left" ]; then
  echo "FAIL: the README's commands leave files outside build/: $left"
  exit 1
fi
[ -d "$prefix/$libdir/pkgconfig" ] || { echo "FAIL: no pkg-config folder at $prefix/$libdir"; exit 1; }

# The same source, with every warning of a careful C caller as an error.
export PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig"
# shellcheck disable=SC2046
"$cc" -std=c99 -Wall -Wextra -Werror -o "$tmp/receipt" "$tree/examples/receipt.c" $(pkg-config --cflags --libs wyprinter)
check pkg-config "$tmp/receipt"

# find_package from a caller's CMake project.
cmake -S "$tmp/consumer" -B "$tmp/consumer-build" -DCMAKE_C_COMPILER="$cc" \
  -DCMAKE_PREFIX_PATH="$prefix" -DWY_EXAMPLE="$tree/examples/receipt.c" > "$tmp/consumer.log" ||
  { cat "$tmp/consumer.log"; exit 1; }
cmake --build "$tmp/consumer-build" > "$tmp/consumer-build.log" || { cat "$tmp/consumer-build.log"; exit 1; }
check find_package "$tmp/consumer-build/receipt"

# Every program found the installed library, not the one in the build tree.
for p in "$tree/build/receipt" "$tmp/receipt" "$tmp/consumer-build/receipt"; do
  lib=$(ldd "$p" | awk '/libwyprinter/ {print $3}')
  case "$lib" in
    "$prefix"/*) ;;
    *) echo "FAIL: $p loads libwyprinter from ${lib:-nowhere}"; exit 1 ;;
  esac
done
echo "installed SDK: the README's commands, a -Werror build and find_package print the receipt"
