#!/usr/bin/env bash
# Builds Brindle and starts the window. Installs the Debian packages it needs when missing.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/setup.sh
wy_install_packages
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(wy_jobs)"
if [ ! -x build/app/brindle ]; then
  echo "The SDK is built (build/libwyprinter.so); the window is not part of this build yet."
  exit 0
fi
# The window broadcasts a discovery query when it starts: keep that inside a private network.
exec scripts/in-netns.sh build/app/brindle "$@"
