#!/usr/bin/env bash
# Runs a command inside a private network namespace in which only loopback exists, with a
# route that delivers broadcasts to 255.255.255.255 to loopback listeners. Nothing the
# command sends can leave the machine. Where no namespace can be made, the command runs
# without WY_PRIVATE_NETNS and the tests that open sockets skip themselves.
set -u
if [ "${WY_PRIVATE_NETNS:-}" = 1 ]; then exec "$@"; fi
inner='ip link set lo up && ip route add 255.255.255.255/32 dev lo 2>/dev/null; export WY_PRIVATE_NETNS=1; exec "$@"'
if [ "$(id -u)" -eq 0 ] && unshare -n true 2>/dev/null; then
  exec unshare -n bash -c "$inner" bash "$@"
elif unshare -rn true 2>/dev/null; then
  exec unshare -rn bash -c "$inner" bash "$@"
fi
echo "in-netns: no private network namespace can be made here; tests that open sockets will be skipped" >&2
exec "$@"
