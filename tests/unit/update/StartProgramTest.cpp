#include "update/StartProgram.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace fabrello::update {
namespace {

using namespace std::chrono;
using test::TempDir;

std::filesystem::path script(const TempDir& tmp, const std::string& name, const std::string& body)
{
    auto file = tmp / name;
    test::Write_All(file, "#!/bin/sh\n" + body);
    std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    return file;
}

TEST(StartProgram, WaitsForAProgramThatEnds)
{
    TempDir tmp;
    // Records its arguments and its working folder, then exits with a failure code (not used).
    auto updater = script(tmp, "Ethernet_Update", "echo \"$#:$(pwd)\" > \"$0.out\"\nsleep 0.2\nexit 3\n");
    const auto start = steady_clock::now();
    StartResult r = Start_Program(updater);
    const auto waited = steady_clock::now() - start;
    EXPECT_TRUE(r.started);
    EXPECT_TRUE(r.exited);
    EXPECT_GE(waited, milliseconds(200));
    EXPECT_LT(waited, seconds(5));
    EXPECT_EQ(test::Read_All(tmp / "Ethernet_Update.out"),
              "0:" + std::filesystem::current_path().string() + "\n");
    // Reaped: no zombie is left behind.
    EXPECT_EQ(::waitpid(r.pid, nullptr, WNOHANG), -1);
}

TEST(StartProgram, StopsWaitingAtTheLimitAndLeavesTheProgramRunning)
{
    TempDir tmp;
    auto updater = script(tmp, "Ethernet_Update", "exec sleep 30\n");
    const auto start = steady_clock::now();
    int polls = 0;
    StartResult r = Start_Program(updater, {}, milliseconds(300), [&] { ++polls; });
    const auto waited = steady_clock::now() - start;
    ASSERT_TRUE(r.started);
    EXPECT_FALSE(r.exited);
    EXPECT_GE(waited, milliseconds(300));
    EXPECT_LT(waited, seconds(3));
    // The window had its turn after each pause of the wait.
    EXPECT_GE(polls, 5);
    // Still running, untouched.
    EXPECT_EQ(test::Process_State(r.pid), 'S');
    // The test started it; the test ends it. Once it has ended it is
    // collected: no finished process stays behind.
    ::kill(r.pid, SIGKILL);
    const char state = test::Wait_Until_Gone(r.pid);
    EXPECT_EQ(state, 0) << "process left in state " << state;
}

TEST(StartProgram, MissingOrUnstartableProgramReturnsAtOnce)
{
    TempDir tmp;
    auto notExecutable = tmp / "plain";
    test::Write_All(notExecutable, "#!/bin/sh\nexit 0\n");
    std::filesystem::permissions(notExecutable, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    for (const auto& program : {tmp / "Ethernet_Update", notExecutable, tmp.path()}) {
        SCOPED_TRACE(program.string());
        const auto start = steady_clock::now();
        StartResult r = Start_Program(program);
        EXPECT_FALSE(r.started);
        EXPECT_FALSE(r.exited);
        EXPECT_EQ(r.error, program == tmp / "Ethernet_Update" ? ENOENT : EACCES);
        EXPECT_LT(steady_clock::now() - start, seconds(1));
    }
}

} // namespace
} // namespace fabrello::update
