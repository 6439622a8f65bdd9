#!/usr/bin/env bash
# run.sh starts the window on this machine's own network, or with --private-network in a
# fresh namespace that holds only loopback, and refuses rather than fall back when no
# namespace can be made. A stand-in reports the namespace the window would see; the real
# window is never started here.
#   run_network_test.sh SOURCE_DIR
set -u
src=$1
# Even a stand-in runs only inside the test namespace (exit 77: ctest's skipped).
if [ "${WY_PRIVATE_NETNS:-}" != 1 ] || [ "$(ip -o link show | wc -l)" -ne 1 ]; then
  echo "needs a private network namespace (run through ./test.sh)"
  exit 77
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The stand-in writes its network namespace, its interfaces and its arguments.
cat > "$tmp/window" <<'STANDIN'
#!/bin/sh
{ readlink /proc/self/ns/net; ip -o link show | cut -d: -f2 | tr -d ' ' | tr '\n' ' '; echo; echo "$*"; } > "$WY_TEST_REPORT"
STANDIN
chmod +x "$tmp/window"
own=$(readlink /proc/self/ns/net)
report="$tmp/report"
run() { rm -f "$report"; WY_WINDOW="$tmp/window" WY_TEST_REPORT="$report" "$src/run.sh" "$@"; }

# --private-network: a namespace of its own, loopback only, the other arguments passed on.
if run --private-network -style fusion 2> "$tmp/err"; then
  [ -f "$report" ] || fail "--private-network: the window did not start"
  [ -f "$report" ] && [ "$(sed -n 1p "$report")" != "$own" ] || fail "--private-network: no namespace of its own"
  [ -f "$report" ] && [ "$(sed -n 2p "$report")" = "lo " ] || fail "--private-network: interfaces: $(sed -n 2p "$report")"
  [ -f "$report" ] && [ "$(sed -n 3p "$report")" = "-style fusion" ] || fail "--private-network: arguments: $(sed -n 3p "$report")"
else
  fail "--private-network failed: $(cat "$tmp/err")"
fi

# Where no namespace can be made: a message, a failure, and no window at all.
mkdir "$tmp/bin"
printf '#!/bin/sh\necho "unshare: unshare failed: Operation not permitted" >&2\nexit 1\n' > "$tmp/bin/unshare"
chmod +x "$tmp/bin/unshare"
if PATH="$tmp/bin:$PATH" run --private-network 2> "$tmp/err"; then
  fail "--private-network without a namespace succeeded"
fi
[ -f "$report" ] && fail "--private-network without a namespace started the window"
grep -qF "in-netns: no private network namespace can be made here; $tmp/window is not started, as it would run on this machine's own network" "$tmp/err" ||
  fail "--private-network without a namespace: message: $(cat "$tmp/err")"

# Without the option: the caller's own network (here the test namespace) and its arguments.
if run -style fusion 2> "$tmp/err"; then
  [ -f "$report" ] && [ "$(sed -n 1p "$report")" = "$own" ] || fail "own network: the window ran elsewhere"
  [ -f "$report" ] && [ "$(sed -n 3p "$report")" = "-style fusion" ] || fail "own network: arguments: $(sed -n 3p "$report")"
else
  fail "run.sh failed: $(cat "$tmp/err")"
fi

[ "$failures" -eq 0 ] && echo "run.sh network forms: all passed"
[ "$failures" -eq 0 ]
