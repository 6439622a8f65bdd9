// Moves the calling test process into a network namespace of its own (inside the private
// one the test scripts make), so that tests which bind fixed ports, such as the discovery
// port, cannot hear each other when ctest runs them in parallel.
#ifndef WY_TEST_NETNS_H
#define WY_TEST_NETNS_H

namespace wytest {

// Call before the test starts any thread. True when the process now has a namespace of
// its own with loopback up and broadcasts to 255.255.255.255 routed to it.
bool IsolateNetwork();

}  // namespace wytest

#endif
