// Starts the system programs the tests need (the CUPS scheduler and its administration
// tool) from the folders Debian installs them in. They live in sbin folders, which an
// ordinary user's login PATH does not hold, so a search of PATH would miss them there
// while finding them for root.
#ifndef WY_TEST_PROGRAM_H
#define WY_TEST_PROGRAM_H

#include <sys/types.h>

#include <string>
#include <vector>

namespace wytest {

// Where Debian installs the CUPS scheduler and lpadmin.
const std::vector<std::string>& SystemProgramFolders();

// Starts args[0], looked up in folders in order, with args as its arguments; with
// quietOutput its standard output goes to /dev/null. The child's pid, or -1 with error
// naming the program and why it could not be started: found in none of the folders, not
// executable, or what else the system answered.
pid_t StartProgram(const std::vector<std::string>& folders, const std::vector<std::string>& args,
                   bool quietOutput, std::string& error);

// Starts the program as StartProgram does and waits for it: its exit status, or -1 with
// error saying why it did not start or how it ended otherwise.
int RunProgram(const std::vector<std::string>& folders, const std::vector<std::string>& args,
               bool quietOutput, std::string& error);

}  // namespace wytest

#endif
