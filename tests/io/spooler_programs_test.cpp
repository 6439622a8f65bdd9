// The programs the spooler tests start: found where Debian installs them whatever the
// caller's PATH, and a program that cannot be started named, with the reason.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "privatecups.h"
#include "wyprogram.h"

namespace {

// Sets PATH for the life of the object.
class PathForTest {
public:
    explicit PathForTest(const char* path) {
        if (const char* old = std::getenv("PATH")) saved = old;
        ::setenv("PATH", path, 1);
    }
    ~PathForTest() { ::setenv("PATH", saved.c_str(), 1); }

private:
    std::string saved;
};

}  // namespace

TEST(SpoolerProgramsTest, ServerAndQueueStartWithAnOrdinaryUsersLoginPath) {
    WY_REQUIRE_PRIVATE_NETWORK();
    // Debian's login PATH for a user who is not root: no sbin folder in it.
    PathForTest path("/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games");
    wytest::PrivateCups cups;
    ASSERT_TRUE(cups.Running()) << cups.Error();
    wytest::LoopbackPrinter printer;
    EXPECT_TRUE(cups.AddRawQueue("Ordinary", printer.Port())) << cups.Error();
}

TEST(SpoolerProgramsTest, ProgramThatCannotBeStartedIsNamedWithTheReason) {
    wytest::TempDir dir;
    const std::string first = dir.File("first"), second = dir.File("second");
    std::filesystem::create_directories(first);
    std::filesystem::create_directories(second);
    const std::string script = "#!/bin/sh\nexit 3\n";
    struct Case {
        const char* what;
        std::string firstFile;   // what first/wytool is: "" none, "dir", or a script's text
        mode_t firstMode;
        bool secondRuns;         // second/wytool is a script that runs and exits with 3
        int status;
        std::string error;
    };
    const std::string notExecutable = "cannot start wytool: " + first + "/wytool is not executable";
    const Case cases[] = {
        {"in no folder", "", 0, false, -1, "cannot start wytool: not found in " + first + ", " + second},
        {"not executable", script, 0644, false, -1, notExecutable},
        {"a folder", "dir", 0755, false, -1, notExecutable},
        {"only in the second folder", "", 0, true, 3, ""},
        {"not executable in the first folder, runs from the second", script, 0644, true, 3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string a = first + "/wytool", b = second + "/wytool";
        std::filesystem::remove_all(a);
        std::filesystem::remove_all(b);
        if (c.firstFile == "dir") {
            std::filesystem::create_directory(a);
        } else if (!c.firstFile.empty()) {
            wytest::WriteFile(a, c.firstFile);
            ::chmod(a.c_str(), c.firstMode);
        }
        if (c.secondRuns) {
            wytest::WriteFile(b, script);
            ::chmod(b.c_str(), 0755);
        }
        std::string error;
        EXPECT_EQ(wytest::RunProgram({first, second}, {"wytool"}, true, error), c.status);
        EXPECT_EQ(error, c.error);
    }
}
