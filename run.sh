#!/usr/bin/env bash
# Builds Brindle and starts the window. Installs the Debian packages it needs when missing.
#
#   ./run.sh [ARGS...]                    the window on this machine's own network
#   ./run.sh --private-network [ARGS...]  the window inside a private network namespace that
#                                         holds only loopback; fails when none can be made
#
# The window broadcasts a printer search when it starts: machines that must keep that to
# themselves (build and test machines) use --private-network. WY_WINDOW names a command
# that stands in for the window, and nothing is built then (the tests of this script).
set -euo pipefail
cd "$(dirname "$0")"
private=
if [ "${1:-}" = --private-network ]; then private=1; shift; fi
window=${WY_WINDOW:-}
if [ -z "$window" ]; then
  . scripts/setup.sh
  wy_install_packages
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build build -j "$(wy_jobs)"
  if [ ! -x build/app/brindle ]; then
    echo "The SDK is built (build/libwyprinter.so); the window is not part of this build yet."
    exit 0
  fi
  window=build/app/brindle
fi
if [ -n "$private" ]; then exec scripts/in-netns.sh --required "$window" "$@"; fi
exec "$window" "$@"
