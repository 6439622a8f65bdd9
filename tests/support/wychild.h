// Child processes for the tests of what happens when a thread cannot be started, and for
// calls that might hang.
#ifndef WY_TEST_CHILD_H
#define WY_TEST_CHILD_H

#include <functional>

namespace wytest {

// Leaves the process about a megabyte of address space: too little for a thread's stack.
// False when the limit could not be set.
bool LimitAddressSpace();

// The exit code of a child that could not keep a thread from starting.
constexpr int kNotShown = 77;

// Runs body in a child process and returns its exit code; a child that is still running
// after limitSeconds is killed by its alarm and gives 99.
int RunInChild(const std::function<int()>& body, unsigned limitSeconds = 10);

}  // namespace wytest

#endif
