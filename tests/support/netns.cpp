/*
 * Unshares a new network namespace, only inside the private one, then raises loopback and routes
 * broadcasts to it.
 */
#include "netns.h"

#include <sched.h>

#include <cstdlib>

#include "wynetns.h"

namespace wytest {

bool IsolateNetwork() {
    if (!InPrivateNetwork()) return false;
    if (::unshare(CLONE_NEWNET) != 0) return false;
    return std::system("ip link set lo up && ip route add 255.255.255.255/32 dev lo") == 0;
}

}  // namespace wytest
