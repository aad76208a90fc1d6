// One game per data folder: a second start on the folder is refused with a message, and
// a holder that dies in any way leaves the folder free.
#include "game/InstanceLock.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string TempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-lock-XXXXXX").string();
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

TEST(InstanceLock, ASecondHolderIsRefusedWithTheFolderAndTheHolder)
{
    const std::string dir = TempFolder();
    ASSERT_FALSE(dir.empty());
    InstanceLock first, second;
    std::string error;
    ASSERT_TRUE(first.Acquire(dir, error)) << error;
    EXPECT_FALSE(second.Acquire(dir, error));
    EXPECT_NE(error.find("the data folder " + dir + " is in use by another running game (process " +
                         std::to_string(getpid()) + ")"),
              std::string::npos)
        << error;
    first.Release();
    EXPECT_TRUE(second.Acquire(dir, error)) << error;
    second.Release();
    std::filesystem::remove_all(dir);
}

TEST(InstanceLock, AKilledHolderLeavesTheFolderFree)
{
    const std::string dir = TempFolder();
    ASSERT_FALSE(dir.empty());
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        InstanceLock lock;
        std::string error;
        const char ok = lock.Acquire(dir, error) ? 'y' : 'n';
        (void)!write(ready[1], &ok, 1);
        pause();
        _exit(0);
    }
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');
    InstanceLock lock;
    std::string error;
    EXPECT_FALSE(lock.Acquire(dir, error));
    EXPECT_NE(error.find("(process " + std::to_string(child) + ")"), std::string::npos) << error;
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_TRUE(lock.Acquire(dir, error)) << "the lock file is left, the lock is not: " << error;
    close(ready[0]);
    close(ready[1]);
    std::filesystem::remove_all(dir);
}

} // namespace
