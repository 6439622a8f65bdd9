// Whether a test may open sockets: only inside the private network namespace that the
// test scripts make. Free of gtest and of the SDK, so the window's tests share it.
#ifndef WY_NETNS_H
#define WY_NETNS_H

namespace wytest {

// True inside the private network namespace that the test scripts make: only loopback.
bool InPrivateNetwork();

}  // namespace wytest

#endif
