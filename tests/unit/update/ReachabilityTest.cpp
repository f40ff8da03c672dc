/*
 * Tests the reachability check that decides whether a device answers ICMP echo, and the update
 * sequence Run_Ethernet_Update built on it. It uses three kinds of check: a fake clock with a
 * scripted fake echo, so that whole five-second runs finish at once; the system's real echo
 * against loopback; and the sequence that ties the check to the settings, the hand-off file and
 * the updater program. ReachabilityCheck is given an EchoBackend and, in the fake tests, a
 * CheckClock. Each test builds a fresh backend and check because a fake script is used up as it
 * runs. The root-only tests fork, so that dropping privileges or entering a private network leaves
 * the test process itself unchanged.
 */
#include "update/Reachability.h"

#include "TestSupport.h"
#include "base/Error.h"
#include "base/Prompter.h"
#include "update/EthernetUpdate.h"
#include "update/HandOff.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fabrello::update {
namespace {

using std::chrono::milliseconds;

// Time that only moves when the check waits: five seconds of echo run at once.
class FakeClock : public CheckClock {
public:
    // now is public so that FakeEcho can advance it directly by the time each reply takes.
    milliseconds now{100000};
    milliseconds Now() override { return now; }
    void Sleep(milliseconds d) override { now += d; }
};

// Replies from a script; an exhausted script keeps repeating its last entry.
// An answer takes 1 ms, a time-out the whole time allowed.
class FakeEcho : public EchoBackend {
public:
    FakeEcho(FakeClock& clock, std::deque<EchoStatus> script) : m_clock(clock), m_script(std::move(script)) {}
    std::vector<std::string> targets, payloads;

    // Target and payload are recorded before answering so tests can check what was sent. The front
    // entry is popped only while more remain, which makes the last entry repeat forever.
    EchoReply Echo(const std::string& target, std::string_view payload, milliseconds timeout) override
    {
        targets.push_back(target);
        payloads.emplace_back(payload);
        EchoStatus s = m_script.front();
        if (m_script.size() > 1)
            m_script.pop_front();
        switch (s) {
        case EchoStatus::Reply:
            m_clock.now += milliseconds(1);
            return {s, payload.size()};
        // A time-out uses up the full timeout the check passed in, so the check's own deadline
        // arithmetic is what limits the number of attempts.
        case EchoStatus::Timed_Out:
            m_clock.now += timeout;
            return {s, 0};
        // A send failure takes no time.
        case EchoStatus::Send_Failed:
            return {s, 0};
        }
        return {};
    }

private:
    FakeClock& m_clock;
    std::deque<EchoStatus> m_script;
};

// Short names keep the scripts in the case table readable.
constexpr auto R = EchoStatus::Reply;
constexpr auto T = EchoStatus::Timed_Out;
constexpr auto F = EchoStatus::Send_Failed;

TEST(Reachability, OutcomesOfScriptedDevices)
{
    const struct {
        const char* name;
        std::deque<EchoStatus> script;
        bool ok;
        int pingRes;
        int attempts;
        int events; // rounds of window events: one after every attempt that went out
    } cases[] = {
        {"answers at once: stops after the second answer", {R}, true, 1, 2, 2},
        {"never answers: 400 ms attempts until past 5000 ms", {T}, false, 2, 13, 13},
        {"answers once then stops", {R, T}, false, 2, 14, 14},
        {"cannot send at all", {F}, false, 0, 1, 0},
        {"answered, then cannot send", {R, F}, false, 1, 2, 1},
        {"timed out, then cannot send", {T, F}, false, 2, 2, 1},
        {"second answer comes late", {T, R, T, T, R, T}, true, 1, 5, 5},
        {"a lone late answer is not enough", {T, T, T, T, T, T, T, T, T, T, T, T, R, T}, false, 2, 14, 14},
    };
    // With 400 ms per time-out, twelve attempts reach 4800 ms, which is not yet past 5000, so a
    // thirteenth runs and ends at 5200. In {R, T} the answer takes 1 ms, so 1 + 12 × 400 = 4801
    // still allows a fourteenth attempt. Success needs two answers, not necessarily in a row: {T,
    // R, T, T, R} reaches its second answer at the fifth attempt. A send failure ends the run at
    // once and leaves ping_res as the last received echo set it, or 0 if none came.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock clock;
        FakeEcho echo(clock, c.script);
        ReachabilityCheck check(echo, &clock);
        int events = 0;
        // The lambda counts the event rounds the check runs between attempts.
        EXPECT_EQ(check.Send_Ping("10.1.2.3", [&] { ++events; }), c.ok);
        EXPECT_EQ(int(check.ping_res), c.pingRes);
        EXPECT_EQ(check.attempts, c.attempts);
        EXPECT_EQ(events, c.events);
    }
}

TEST(Reachability, SendsTheAddressTextAsPayloadAndStartsFresh)
{
    FakeClock clock;
    FakeEcho echo(clock, {R});
    ReachabilityCheck check(echo, &clock);
    // ping_res is set beforehand to show that Send_Ping starts from its own reset state rather
    // than carrying an old result over.
    check.ping_res = EchoResult::No_Answer;
    ASSERT_TRUE(check.Send_Ping("127.0.0.1"));
    // The check sends the target's own text as payload, twice, because it stops after the second
    // answer.
    EXPECT_EQ(echo.targets, (std::vector<std::string>{"127.0.0.1", "127.0.0.1"}));
    EXPECT_EQ(echo.payloads, echo.targets);
    EXPECT_EQ(check.answered, 2);

    // A second run counts its own answers.
    FakeEcho once(clock, {R, T});
    // {R, T} gives one answer and then only time-outs, so this run fails with answered at 1.
    ReachabilityCheck again(once, &clock);
    EXPECT_FALSE(again.Send_Ping("127.0.0.1"));
    EXPECT_EQ(again.answered, 1);
}

TEST(Reachability, ExactlyFiveSecondsIsNotYetPast)
{
    // Attempts of 500 ms: after ten, exactly 5000 ms have passed and one more is made.
    class SlowEcho : public EchoBackend {
    public:
        explicit SlowEcho(FakeClock& c) : clock(c) {}
        FakeClock& clock;
        EchoReply Echo(const std::string&, std::string_view, milliseconds) override
        {
            // Each attempt costs 500 ms, whatever timeout is asked for.
            clock.now += milliseconds(500);
            return {EchoStatus::Timed_Out, 0};
        }
    };
    FakeClock clock;
    SlowEcho echo(clock);
    ReachabilityCheck check(echo, &clock);
    EXPECT_FALSE(check.Send_Ping("10.1.2.3"));
    // 10 × 500 = 5000 ms is not past the limit, so an eleventh attempt runs and ends at 5500.
    EXPECT_EQ(check.attempts, 11);
}

TEST(Reachability, ReplyWithoutDataCountsAsNoAnswer)
{
    FakeClock clock;
    FakeEcho echo(clock, {R});
    ReachabilityCheck check(echo, &clock);
    // PingReply is fed directly, without Send_Ping, to show that a Reply status with zero bytes
    // received counts the same as a time-out.
    check.PingReply({EchoStatus::Reply, 0});
    EXPECT_EQ(check.ping_res, EchoResult::No_Answer);
    check.PingReply({EchoStatus::Reply, 9});
    EXPECT_EQ(check.ping_res, EchoResult::Answered);
    check.PingReply({EchoStatus::Timed_Out, 0});
    EXPECT_EQ(check.ping_res, EchoResult::No_Answer);
}

// The real echo against the loopback address, one method at a time. A method
// the system does not offer to this user is skipped.
TEST(SystemEcho, EachAvailableMethodReachesLoopback)
{
    const struct {
        EchoMethod method;
        const char* name;
    } methods[] = {{EchoMethod::Datagram_Socket, "datagram socket"},
                   {EchoMethod::Raw_Socket, "raw socket"},
                   {EchoMethod::Ping_Program, "ping program"},
                   {EchoMethod::Any, "first available"}};
    int working = 0;
    for (const auto& m : methods) {
        SystemEchoBackend echo(m.method);
        EchoReply first = echo.Echo("127.0.0.1", "127.0.0.1", milliseconds(1000));
        // Send_Failed on the first request is read as the method being unavailable to this user,
        // so the method is skipped rather than failed.
        if (first.status == EchoStatus::Send_Failed) {
            std::cout << "[   INFO   ] " << m.name << " not available: " << echo.Last_Error() << "\n";
            continue;
        }
        ++working;
        SCOPED_TRACE(m.name);
        EXPECT_EQ(first.status, EchoStatus::Reply);
        EXPECT_EQ(first.bytesReceived, 9u);
        // A second request on the same backend is matched to its own reply.
        EchoReply second = echo.Echo("127.0.0.1", "127.0.0.1", milliseconds(1000));
        EXPECT_EQ(second.status, EchoStatus::Reply);
        // Any may settle on whichever method works, so only an explicitly chosen method must
        // report itself.
        if (m.method != EchoMethod::Any) {
            EXPECT_EQ(echo.Method_Used(), m.method);
        }
    }
    // The test is skipped only when no method works at all; a method that sends but gets the wrong
    // reply still fails.
    if (working == 0)
        GTEST_SKIP() << "no ICMP echo method is available to this user";
}

TEST(SystemEcho, CheckSucceedsAgainstLoopback)
{
    SystemEchoBackend echo;
    // With no clock given, the check runs in real time, which the two-second bound below measures.
    ReachabilityCheck check(echo);
    const auto start = std::chrono::steady_clock::now();
    const bool ok = check.Send_Ping("127.0.0.1");
    // Method_Used still being Any after a failed run is taken to mean that no method was found.
    if (!ok && echo.Method_Used() == EchoMethod::Any)
        GTEST_SKIP() << "no ICMP echo method is available: " << echo.Last_Error();
    EXPECT_TRUE(ok) << echo.Last_Error();
    EXPECT_EQ(check.ping_res, EchoResult::Answered);
    // Loopback answers at once, so two attempts give the two answers the check needs.
    EXPECT_EQ(check.attempts, 2);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

// As root, the same check must also work for an ordinary user: the child
// process gives up root and runs the check with whatever the system allows it.
TEST(SystemEcho, CheckWorksWithoutRoot)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "not root: the other tests already run unprivileged";
    // Forking confines the loss of root to the child; the parent keeps its privileges for the
    // tests that follow.
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Supplementary groups, then the group, then the user are dropped in that order, because
        // after setuid the process could no longer change its groups.
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        SystemEchoBackend echo;
        ReachabilityCheck check(echo);
        // The exit code carries the result: 3 if root could not be dropped, 2 if no method was
        // available, 1 if the check failed, and 10 plus the method's value on success.
        bool ok = check.Send_Ping("127.0.0.1");
        if (!ok && echo.Method_Used() == EchoMethod::Any)
            ::_exit(2);
        ::_exit(ok ? 10 + int(echo.Method_Used()) : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    const int code = WEXITSTATUS(status);
    // Codes 3 and 2 mean the setup was impossible here, not that the check failed.
    if (code == 3 || code == 2)
        GTEST_SKIP() << (code == 3 ? "cannot drop root" : "no ICMP echo method for an ordinary user");
    EXPECT_GE(code, 10) << "the echo check failed for an ordinary user";
    // The method number is shown as information only; any working method passes.
    std::cout << "[   INFO   ] unprivileged method " << code - 10 << "\n";
}

// Many systems keep ICMP datagram sockets closed to everyone (this one may too).
// A private network namespace, where the test may open them, exercises that
// path all the same: the kernel sets its own echo identifier there.
TEST(SystemEcho, DatagramSocketInAPrivateNetwork)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to set up a private network";
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // A new network namespace starts with its loopback interface down, so the interface is
        // brought up with a get-flags and set-flags ioctl pair before any echo is sent.
        if (::unshare(CLONE_NEWNET) != 0)
            ::_exit(2);
        int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        ifreq ifr{};
        std::strcpy(ifr.ifr_name, "lo");
        if (fd < 0 || ::ioctl(fd, SIOCGIFFLAGS, &ifr) != 0)
            ::_exit(2);
        ifr.ifr_flags |= IFF_UP;
        if (::ioctl(fd, SIOCSIFFLAGS, &ifr) != 0)
            ::_exit(2);
        ::close(fd);
        {
            // Setting ping_group_range to cover every group id lets any group open ICMP datagram
            // sockets inside this namespace.
            std::ofstream range("/proc/sys/net/ipv4/ping_group_range");
            range << "0 2147483647\n";
            if (!range.flush())
                ::_exit(2);
        }
        // Root is dropped only after the namespace is configured, because the steps above need it.
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        SystemEchoBackend echo(EchoMethod::Datagram_Socket);
        ReachabilityCheck check(echo);
        // Success also requires the datagram method to have been the one used, and the usual two
        // attempts.
        bool ok = check.Send_Ping("127.0.0.1") && check.attempts == 2
                  && echo.Method_Used() == EchoMethod::Datagram_Socket;
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    // Exit code 2 means some setup step was refused, so the test is skipped rather than failed.
    if (WEXITSTATUS(status) == 2)
        GTEST_SKIP() << "no private network with ICMP datagram sockets here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The update button's sequence: what is shown, stored, written and started.
struct EthernetUpdateFixture : ::testing::Test {
    test::TempDir tmp;
    shell::Workspace ws;
    shell::AppSettings settings;
    shell::MessageTable messages;
    RecordingPrompter prompter;
    FakeClock clock;
    UpdateChoice choice;

    EthernetUpdateFixture()
    {
        ws.Set_Program_Dir(tmp / "prog");
        ws.Create_Folders();
        ws.Project_Dir = ws.Projects_Dir / "Demo";
        std::filesystem::create_directories(ws.Project_Dir);
        ws.Set_Files();
        messages.Load_Default_Messages();
        // Messages 936 and 937 get known texts so that the shown boxes can be compared exactly.
        messages.Set(936, "Device Not Found!");
        messages.Set(937, "Error!!! Check the Ip Address");
        // A stored address that differs from the fields shows whether a run overwrote it.
        settings.ipaddress = "192.168.2.205";
        choice.ipFields = {"127", "0", "0", "1"};
        choice.option = 2;
        choice.readBack = false;
        // The updater leaves a mark of its run.
        test::Write_All(tmp / "prog/Ethernet_Update", "#!/bin/sh\necho ran > \"$0.ran\"\n");
        // Owner permissions alone are enough for the test user to run the script.
        std::filesystem::permissions(tmp / "prog/Ethernet_Update", std::filesystem::perms::owner_all);
    }
    // Both checks look only at files: the mark the updater script leaves, and the hand-off file.
    bool updaterRan() const { return std::filesystem::exists(tmp / "prog/Ethernet_Update.ran"); }
    bool handOffWritten() const { return std::filesystem::exists(tmp / "prog/Ethernet_Update.xml"); }
};

TEST_F(EthernetUpdateFixture, FailedCheckShowsItsMessageAndChangesNothing)
{
    // Any time-out outcome, including one answer followed by silence, gives a warning that the
    // device was not found; a send failure gives an address error, even after an earlier answer.
    const struct {
        std::deque<EchoStatus> script;
        UpdateOutcome outcome;
        BoxKind kind;
        const char* text;
    } cases[] = {
        {{T}, UpdateOutcome::Device_Not_Found, BoxKind::Warning, "Device Not Found!"},
        {{R, T}, UpdateOutcome::Device_Not_Found, BoxKind::Warning, "Device Not Found!"},
        {{F}, UpdateOutcome::Address_Error, BoxKind::Error, "Error!!! Check the Ip Address"},
        {{R, F}, UpdateOutcome::Address_Error, BoxKind::Error, "Error!!! Check the Ip Address"},
    };
    for (const auto& c : cases) {
        prompter.shown.clear();
        FakeEcho echo(clock, c.script);
        ReachabilityCheck check(echo, &clock);
        // These values are reset before each run so the assertions below show that a failed run
        // left them alone.
        settings.Last_Update_Option = 0;
        settings.Last_Read_Back = true;
        auto r = Run_Ethernet_Update(choice, settings, ws, check, prompter, messages);
        EXPECT_EQ(r.outcome, c.outcome);
        ASSERT_EQ(prompter.shown.size(), 1u);
        EXPECT_EQ(prompter.shown[0].kind, c.kind);
        EXPECT_EQ(prompter.shown[0].text, c.text);
        EXPECT_EQ(settings.ipaddress, "192.168.2.205");
        EXPECT_EQ(settings.Last_Update_Option, 0);
        EXPECT_TRUE(settings.Last_Read_Back);
        EXPECT_FALSE(handOffWritten());
        EXPECT_FALSE(updaterRan());
    }
}

// Fields that do not form an address: error 937 before anything is sent (a
// text that is no address would otherwise be looked up as a host name).
TEST_F(EthernetUpdateFixture, FieldsThatAreNoAddressAreRefusedBeforeTheEcho)
{
    for (const auto& fields : {std::array<std::string, 4>{"hello", "0", "0", "1"},
                               std::array<std::string, 4>{"999", "1", "1", "1"},
                               std::array<std::string, 4>{"1", "2", "3", ""},
                               std::array<std::string, 4>{"010", "0", "0", "1"}}) {
        prompter.shown.clear();
        choice.ipFields = fields;
        FakeEcho echo(clock, {R, R});
        ReachabilityCheck check(echo, &clock);
        auto r = Run_Ethernet_Update(choice, settings, ws, check, prompter, messages);
        EXPECT_EQ(r.outcome, UpdateOutcome::Address_Error);
        // Zero attempts shows the address was rejected before the echo backend was ever called.
        EXPECT_EQ(check.attempts, 0) << "an echo was sent to " << choice.Address();
        ASSERT_EQ(prompter.shown.size(), 1u);
        EXPECT_EQ(prompter.shown[0].text, "Error!!! Check the Ip Address");
        EXPECT_EQ(settings.ipaddress, "192.168.2.205");
        EXPECT_FALSE(handOffWritten());
    }
}

TEST_F(EthernetUpdateFixture, AnsweringDeviceIsRememberedAndTheUpdaterRuns)
{
    FakeEcho echo(clock, {R});
    ReachabilityCheck check(echo, &clock);
    auto r = Run_Ethernet_Update(choice, settings, ws, check, prompter, messages);
    EXPECT_EQ(r.outcome, UpdateOutcome::Updater_Run);
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_EQ(settings.ipaddress, "127.0.0.1");
    EXPECT_EQ(settings.Last_Update_Option, 2);
    EXPECT_FALSE(settings.Last_Read_Back);
    // The written file must equal what Hand_Off_Xml builds for the same address, option and
    // read-back.
    EXPECT_EQ(test::Read_All(tmp / "prog/Ethernet_Update.xml"), Hand_Off_Xml(ws, "127.0.0.1", 2, false));
    EXPECT_TRUE(r.updater.started);
    EXPECT_TRUE(r.updater.exited);
    EXPECT_TRUE(updaterRan());
}

TEST_F(EthernetUpdateFixture, UnwritableHandOffStartsNothing)
{
    // A folder at the hand-off path makes the write fail, so the run throws after the check has
    // succeeded.
    std::filesystem::create_directory(tmp / "prog/Ethernet_Update.xml");
    FakeEcho echo(clock, {R});
    ReachabilityCheck check(echo, &clock);
    EXPECT_THROW(Run_Ethernet_Update(choice, settings, ws, check, prompter, messages), Error);
    EXPECT_FALSE(updaterRan());
    // The device did answer: its address is remembered all the same.
    EXPECT_EQ(settings.ipaddress, "127.0.0.1");
}

// A missing or unstartable updater is named in an error box with the reason,
// after the window left its busy state; the hand-off file stays written.
TEST_F(EthernetUpdateFixture, UpdaterThatCannotStartIsReported)
{
    messages.Set(940, "The update program could not be started:");
    messages.Set(941, "The file does not exist.");
    messages.Set(942, "The file is not a program that may be run.");
    const auto updater = tmp / "prog/Ethernet_Update";
    const struct {
        const char* name;
        std::function<void()> prepare;
        const char* reason;
    } cases[] = {
        {"missing", [&] { std::filesystem::remove(updater); }, "The file does not exist."},
        {"not executable",
         [&] {
             test::Write_All(updater, "#!/bin/sh\nexit 0\n");
             std::filesystem::permissions(updater, std::filesystem::perms::owner_read
                                                       | std::filesystem::perms::owner_write);
         },
         "The file is not a program that may be run."},
        {"a folder",
         [&] {
             std::filesystem::remove(updater);
             std::filesystem::create_directory(updater);
         },
         "The file is not a program that may be run."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // remove_all is needed because the previous case may have left a folder at the updater
        // path.
        std::filesystem::remove_all(updater);
        // The hand-off file is removed too, so handOffWritten shows that each run wrote it again.
        std::filesystem::remove(tmp / "prog/Ethernet_Update.xml");
        prompter.shown.clear();
        c.prepare();
        std::vector<UpdatePhase> phases;
        EthernetUpdateHooks hooks;
        hooks.phaseChanged = [&](UpdatePhase p) {
            phases.push_back(p);
            // The box comes after the window went back to idle.
            EXPECT_TRUE(prompter.shown.empty());
        };
        FakeEcho echo(clock, {R});
        ReachabilityCheck check(echo, &clock);
        auto r = Run_Ethernet_Update(choice, settings, ws, check, prompter, messages, hooks);
        // A failed start still gives Updater_Run; started being false is what tells the two cases
        // apart.
        EXPECT_EQ(r.outcome, UpdateOutcome::Updater_Run);
        EXPECT_FALSE(r.updater.started);
        EXPECT_EQ(phases, (std::vector<UpdatePhase>{UpdatePhase::Checking, UpdatePhase::Updater_Running,
                                                    UpdatePhase::Idle}));
        ASSERT_EQ(prompter.shown.size(), 1u);
        EXPECT_EQ(prompter.shown[0].kind, BoxKind::Error);
        // Message 940, the updater's full path and the reason are joined by newlines.
        EXPECT_EQ(prompter.shown[0].text,
                  "The update program could not be started:\n" + updater.string() + "\n" + c.reason);
        EXPECT_TRUE(handOffWritten());
    }
}

// The window hears of each phase before a box of that phase, and the wait
// lets it repaint while the updater runs.
TEST_F(EthernetUpdateFixture, PhasesAndTheWaitReachTheWindow)
{
    // A script that sleeps 0.1 s keeps the updater running long enough for the wait hook to be
    // called several times.
    test::Write_All(tmp / "prog/Ethernet_Update", "#!/bin/sh\nsleep 0.1\n");
    std::vector<UpdatePhase> phases;
    int polls = 0, eventRounds = 0;
    EthernetUpdateHooks hooks;
    hooks.phaseChanged = [&](UpdatePhase p) { phases.push_back(p); };
    hooks.processEvents = [&] { ++eventRounds; };
    hooks.whileUpdaterRuns = [&] {
        ++polls;
        EXPECT_EQ(phases.back(), UpdatePhase::Updater_Running);
    };
    FakeEcho echo(clock, {R});
    ReachabilityCheck check(echo, &clock);
    auto r = Run_Ethernet_Update(choice, settings, ws, check, prompter, messages, hooks);
    EXPECT_TRUE(r.updater.exited);
    // The two event rounds come from the check's two answered attempts.
    EXPECT_EQ(eventRounds, 2);
    EXPECT_GE(polls, 3);
    EXPECT_EQ(phases, (std::vector<UpdatePhase>{UpdatePhase::Checking, UpdatePhase::Updater_Running,
                                                UpdatePhase::Idle}));

    // A device that does not answer: back to idle before the warning.
    phases.clear();
    prompter.shown.clear();
    hooks.phaseChanged = [&](UpdatePhase p) {
        phases.push_back(p);
        EXPECT_TRUE(prompter.shown.empty());
    };
    FakeEcho silent(clock, {T});
    ReachabilityCheck failing(silent, &clock);
    Run_Ethernet_Update(choice, settings, ws, failing, prompter, messages, hooks);
    // No Updater_Running phase occurs when the device does not answer.
    EXPECT_EQ(phases, (std::vector<UpdatePhase>{UpdatePhase::Checking, UpdatePhase::Idle}));
    EXPECT_EQ(prompter.texts(), std::vector<std::string>{"Device Not Found!"});
}

TEST(UpdaterStartError, ReasonsInTheCurrentLanguage)
{
    shell::MessageTable m;
    m.Load_Default_Messages();
    m.Set(940, "A:");
    m.Set(941, "missing");
    m.Set(942, "not runnable");
    const std::filesystem::path p = "/opt/prog/Ethernet_Update";
    // ENOENT maps to message 941, while EACCES and ENOEXEC both map to message 942.
    EXPECT_EQ(Updater_Start_Error(m, p, ENOENT), "A:\n/opt/prog/Ethernet_Update\nmissing");
    EXPECT_EQ(Updater_Start_Error(m, p, EACCES), "A:\n/opt/prog/Ethernet_Update\nnot runnable");
    EXPECT_EQ(Updater_Start_Error(m, p, ENOEXEC), "A:\n/opt/prog/Ethernet_Update\nnot runnable");
    // Anything else in the system's own words.
    EXPECT_EQ(Updater_Start_Error(m, p, ENOMEM),
              std::string("A:\n/opt/prog/Ethernet_Update\n") + std::strerror(ENOMEM));
}

} // namespace
} // namespace fabrello::update
