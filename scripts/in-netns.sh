#!/usr/bin/env bash
# Runs a command inside a private network namespace in which only loopback exists, with a
# route that delivers broadcasts to 255.255.255.255 to loopback listeners. Nothing the
# command sends can leave the machine.
#
#   in-netns.sh CMD...             where no namespace can be made, CMD runs without
#                                  WY_PRIVATE_NETNS and the tests that open sockets skip
#                                  themselves (how test.sh and CI run ctest)
#   in-netns.sh --required CMD...  always a fresh namespace; where none can be made, CMD
#                                  does not run and the script fails (run.sh --private-network)
set -u
required=
if [ "${1:-}" = --required ]; then required=1; shift; fi
if [ -z "$required" ] && [ "${WY_PRIVATE_NETNS:-}" = 1 ]; then exec "$@"; fi
inner='ip link set lo up && ip route add 255.255.255.255/32 dev lo 2>/dev/null; export WY_PRIVATE_NETNS=1; exec "$@"'
# An ordinary user is root only in a user namespace of its own, long enough to set up the
# network; the command then runs in a nested one as the user it is, because programs that
# see root act as root (cupsd hands its folders to user lp, which the namespace cannot
# name). It keeps its capabilities there, so that tests can still make network
# namespaces of their own.
as_user=(unshare --map-user="$(id -u)" --map-group="$(id -g)" --keep-caps)
if [ "$(id -u)" -eq 0 ] && unshare -n true 2>/dev/null; then
  exec unshare -n bash -c "$inner" bash "$@"
elif unshare -rn "${as_user[@]}" true 2>/dev/null; then
  exec unshare -rn bash -c "$inner" bash "${as_user[@]}" "$@"
elif unshare -rn true 2>/dev/null; then
  # No nested namespace here: the command runs as the namespace's root, where everything
  # but a scheduler the tests start works.
  exec unshare -rn bash -c "$inner" bash "$@"
fi
if [ -n "$required" ]; then
  echo "in-netns: no private network namespace can be made here; $1 is not started, as it would run on this machine's own network" >&2
  exit 1
fi
echo "in-netns: no private network namespace can be made here; tests that open sockets will be skipped" >&2
exec "$@"
