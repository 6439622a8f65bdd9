#include "wynetns.h"

#include <net/if.h>

#include <cstdlib>
#include <cstring>

namespace wytest {

bool InPrivateNetwork() {
    const char* flag = std::getenv("WY_PRIVATE_NETNS");
    if (!flag || std::strcmp(flag, "1") != 0) return false;
    // Trust the flag only when the namespace really holds nothing but loopback.
    struct if_nameindex* list = ::if_nameindex();
    if (!list) return false;
    bool onlyLoopback = true;
    for (struct if_nameindex* i = list; i->if_index != 0; ++i)
        if (std::strcmp(i->if_name, "lo") != 0) onlyLoopback = false;
    ::if_freenameindex(list);
    return onlyLoopback;
}

}  // namespace wytest
