#!/usr/bin/env bash
# The whole program once on a real X server (Xvfb), inside the private network namespace:
# it starts, the driver plugin opens a file port, runs a sample ticket from the
# catalogue, closes the port and the window. Passes when the program ends normally, the
# driver saw every step, standard error holds no warning (only debug and info lines) and
# the file holds exactly the ticket as the catalogue item writes it on a file port.
# Exits 77 (skipped) where no private network namespace or no Xvfb can be had.
# Usage: run.sh PROGRAM PLUGIN_DIR REFERENCE_PROGRAM
set -u
program=$1 plugins=$2 reference=$3
category=PrintTicket ticket=StandardMode_80mmSampleTicket1

if [ "${WY_PRIVATE_NETNS:-}" != 1 ] || [ -n "$(ip -o link show | grep -v ': lo:')" ]; then
  echo "skipped: needs a private network namespace (run through ./test.sh)"
  exit 77
fi
if ! command -v Xvfb >/dev/null; then
  echo "skipped: Xvfb is not installed (scripts/setup.sh installs xvfb)"
  exit 77
fi

work=$(mktemp -d)
xvfb=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb writes the number of the free display it took to descriptor 3.
Xvfb -displayfd 3 -screen 0 1024x900x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
if [ ! -s "$work/display" ]; then
  echo "FAIL: Xvfb did not start"; cat "$work/xvfb.log"; exit 1
fi

# A home, runtime and cache folder of its own, so that nothing warns about missing or
# shared ones.
mkdir -p "$work/home/Desktop" "$work/cache" "$work/config" "$work/runtime"
chmod 700 "$work/runtime"
export HOME=$work/home XDG_CACHE_HOME=$work/cache XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
export DISPLAY=:$(head -n1 "$work/display") QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8
export QT_MESSAGE_PATTERN='%{type}: %{message}'
export WY_WHOLE_WINDOW_FILE=$work/ticket.bin

QT_PLUGIN_PATH=$plugins "$program" -plugin wholewindowdriver >"$work/out" 2>"$work/err"
rc=$?
status=0
cat "$work/out"
if [ $rc -ne 0 ]; then echo "FAIL: the program ended with $rc"; status=1; fi
grep -qx 'whole-window: ok' "$work/out" || { echo "FAIL: the driver did not finish"; status=1; }
if grep -v -E '^(debug|info): ' "$work/err" >/dev/null; then
  echo "FAIL: standard error holds warnings:"; grep -v -E '^(debug|info): ' "$work/err"; status=1
fi
QT_QPA_PLATFORM=offscreen "$reference" "$work/reference.bin" "$category" "$ticket" || {
  echo "FAIL: no reference for $category/$ticket"; status=1; }
if [ ! -s "$work/ticket.bin" ] || ! cmp "$work/ticket.bin" "$work/reference.bin"; then
  echo "FAIL: the file does not hold the ticket"; status=1
fi
exit $status
