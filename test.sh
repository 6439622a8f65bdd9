#!/usr/bin/env bash
# Builds Brindle and runs every test. Installs the Debian packages it needs when missing.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/setup.sh
wy_install_packages
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build build -j "$(wy_jobs)"
export QT_QPA_PLATFORM=offscreen
scripts/in-netns.sh ctest --test-dir build --output-on-failure -j "$(wy_jobs)"
