// What exit_child and its test say to each other: the lines it prints and its exit codes.
#ifndef WY_TEST_EXIT_CHILD_H
#define WY_TEST_EXIT_CHILD_H

namespace exitchild {

// Printed once the handle is open: the test's printer acts then.
constexpr const char kOpenLine[] = "open";
// Printed as the last thing before main returns: the test times the exit from there.
constexpr const char kReturnsLine[] = "main returns";

// Exit codes for what went wrong before main returned (0 once it has).
constexpr int kUsage = 2;
constexpr int kNotOpened = 3;
constexpr int kNoCallback = 4;
constexpr int kDidNotWait = 5;

}  // namespace exitchild

#endif
