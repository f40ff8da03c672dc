// Writes cut at every step: the fault injector (tests/support/FaultShim.cpp)
// fails or kills fabrello-cli at each call that changes the file system while
// it replaces the bank files or writes an export. Whatever the step, the old
// files stay whole (or the new ones are whole, once the last step was taken),
// the user is told, and the next run leaves nothing behind.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

using fabrello::test::CliResult;
using fabrello::test::Fault_Env;
using fabrello::test::Fixtures_Dir;
using fabrello::test::Read_All;
using fabrello::test::Run_Cli;
using fabrello::test::TempDir;
using fabrello::test::Write_All;
namespace fs = std::filesystem;

namespace {

std::set<std::string> entries(const fs::path& dir)
{
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        names.insert(e.path().filename().string());
    return names;
}

// Number of counted steps of a run without a fault.
int countSteps(const std::vector<std::string>& args, const TempDir& tmp, std::vector<std::string> extra = {})
{
    const fs::path trace = tmp / "trace";
    fs::remove(trace);
    extra.push_back("FABRELLO_FAULT_TRACE=" + trace.string());
    CliResult r = Run_Cli(args, Fault_Env(extra));
    EXPECT_EQ(r.status, 0) << r.err;
    std::ifstream in(trace);
    int lines = 0;
    for (std::string line; std::getline(in, line);)
        ++lines;
    return lines;
}

struct BankSet {
    std::string bytes[3];
    bool operator==(const BankSet& o) const
    {
        return bytes[0] == o.bytes[0] && bytes[1] == o.bytes[1] && bytes[2] == o.bytes[2];
    }
};

BankSet readSet(const fs::path& bin)
{
    BankSet s;
    for (int n = 1; n <= 3; ++n)
        s.bytes[n - 1] = Read_All(bin / ("bank" + std::to_string(n) + ".bin"));
    return s;
}

// A configuration whose bin folder holds an old set and a file of the user's.
struct Plant {
    TempDir tmp;
    fs::path dir = tmp / "Plant";
    fs::path bin = dir / "bin";
    std::string catalog = (Fixtures_Dir() / "image" / "eep.xml").string();
    BankSet oldSet{{"old bank 1", "old bank 2", "old bank 3"}};
    BankSet newSet;

    Plant()
    {
        fs::copy(Fixtures_Dir() / "image" / "project", dir);
        EXPECT_EQ(Run_Cli(build()).status, 0);
        newSet = readSet(bin);
        reset();
    }
    std::vector<std::string> build() const { return {"build-image", dir.string(), "--catalog", catalog}; }
    void reset()
    {
        fs::remove_all(bin);
        fs::create_directory(bin);
        for (int n = 1; n <= 3; ++n)
            Write_All(bin / ("bank" + std::to_string(n) + ".bin"), oldSet.bytes[n - 1]);
        Write_All(bin / "notes.txt", "the user's own file");
    }
};

void cutEveryStepOfTheBankSet(bool exchange)
{
    Plant p;
    const std::set<std::string> projectEntries = entries(p.dir);
    const std::set<std::string> binEntries = entries(p.bin);
    std::vector<std::string> base;
    if (!exchange)
        base.push_back("FABRELLO_FAULT_NO_EXCHANGE=1");
    const int steps = countSteps(p.build(), p.tmp, base);
    ASSERT_GE(steps, 10);
    p.reset();

    for (const char* mode : {"error", "kill"}) {
        for (int at = 1; at <= steps; ++at) {
            SCOPED_TRACE(std::string(mode) + " at step " + std::to_string(at));
            std::vector<std::string> env = base;
            env.push_back("FABRELLO_FAULT_AT=" + std::to_string(at));
            env.push_back(std::string("FABRELLO_FAULT_MODE=") + mode);
            CliResult r = Run_Cli(p.build(), Fault_Env(env));
            const bool killed = std::string(mode) == "kill";
            EXPECT_EQ(r.signal, killed ? SIGKILL : 0);

            if (fs::exists(p.bin)) {
                const BankSet now = readSet(p.bin);
                EXPECT_TRUE(now == p.oldSet || now == p.newSet) << "a mixed set of bank files";
                EXPECT_EQ(Read_All(p.bin / "notes.txt"), "the user's own file");
                if (!killed && r.status != 0) {
                    EXPECT_NE(r.err.find("bin"), std::string::npos) << r.err;
                    // Reported as not written only while the old set is current.
                    const char* said = now == p.newSet ? "were replaced" : "The bank files were not written";
                    EXPECT_NE(r.err.find(said), std::string::npos) << r.err;
                }
                if (!killed && r.status == 0) {
                    EXPECT_TRUE(now == p.newSet);
                }
            } else {
                // Only where the folders cannot be exchanged, and only between its two renames.
                EXPECT_FALSE(exchange) << "the bin folder is gone";
                EXPECT_TRUE(killed) << "a failed rename was not undone: " << r.err;
            }

            // The next build puts the new set in place and tidies up.
            CliResult again = Run_Cli(p.build());
            ASSERT_EQ(again.status, 0) << again.err;
            EXPECT_TRUE(readSet(p.bin) == p.newSet);
            EXPECT_EQ(entries(p.dir), projectEntries) << "left behind in the configuration folder";
            EXPECT_EQ(entries(p.bin), binEntries) << "left behind in the bin folder, or a file of the user's lost";
            p.reset();
        }
    }
}

} // namespace

TEST(FileSafetyCli, BankSetCutAtEveryStepStaysWholeAndIsTidiedUp)
{
    cutEveryStepOfTheBankSet(true);
}

TEST(FileSafetyCli, BankSetWithoutFolderExchangeNeverMixes)
{
    cutEveryStepOfTheBankSet(false);
}

TEST(FileSafetyCli, ExportCutAtEveryStepKeepsTheOldFile)
{
    TempDir tmp;
    const fs::path project = Fixtures_Dir() / "exports" / "fieldbus";
    const fs::path out = tmp / "out";
    fs::create_directory(out);
    const fs::path target = out / "device.xml";
    const std::vector<std::string> args{"export-gsdml", project.string(), target.string()};
    ASSERT_EQ(Run_Cli(args).status, 0);
    const std::string fresh = Read_All(target);
    const int steps = countSteps(args, tmp);
    ASSERT_GE(steps, 4);

    for (const char* mode : {"error", "kill"}) {
        for (int at = 1; at <= steps; ++at) {
            SCOPED_TRACE(std::string(mode) + " at step " + std::to_string(at));
            Write_All(target, "old export");
            CliResult r = Run_Cli(args, Fault_Env({"FABRELLO_FAULT_AT=" + std::to_string(at),
                                                   std::string("FABRELLO_FAULT_MODE=") + mode}));
            const std::string now = Read_All(target);
            EXPECT_TRUE(now == "old export" || now == fresh) << "half a file";
            if (std::string(mode) == "error" && r.status != 0) {
                EXPECT_NE(r.err.find(target.string()), std::string::npos) << r.err;
                EXPECT_EQ(now == fresh, r.err.find("was replaced") != std::string::npos) << r.err;
            }
            ASSERT_EQ(Run_Cli(args).status, 0);
            EXPECT_EQ(Read_All(target), fresh);
            EXPECT_EQ(entries(out), std::set<std::string>{"device.xml"}) << "left behind";
        }
    }
}

// Run as an ordinary user (uid 65534 through setpriv when the tests run as
// root, as CI does): a target that user may not write is refused, even though
// its folder would let the rename through, and a target it owns is replaced.
TEST(FileSafetyCli, AReadOnlyTargetIsKeptForAnUnprivilegedUser)
{
    std::vector<std::string> asUser;
    if (::geteuid() == 0) {
        if (::access("/usr/bin/setpriv", X_OK) != 0 && ::access("/bin/setpriv", X_OK) != 0)
            GTEST_SKIP() << "setpriv is not installed: cannot run the export as an unprivileged user";
        asUser = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
        CliResult probe = fabrello::test::Run_Program({"setpriv", "--reuid=65534", "--regid=65534",
                                                       "--clear-groups", "true"});
        if (probe.status != 0)
            GTEST_SKIP() << "setpriv cannot switch to uid 65534 here: " << probe.err;
    }
    TempDir tmp;
    fs::permissions(tmp.path(), fs::perms::all);
    const fs::path project = Fixtures_Dir() / "exports" / "fieldbus";
    struct Case {
        const char* what;
        const char* name;
        mode_t mode;
        bool ownedByUser;
        bool replaced;
    } cases[] = {
        {"read-only for its owner", "readonly.gsd", 0444, true, false},
        {"writable by its owner only, another user's", "others.gsd", 0644, false, false},
        {"the user's own", "own.gsd", 0640, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path target = tmp / c.name;
        Write_All(target, "kept");
        ::chmod(target.c_str(), c.mode);
        if (::geteuid() == 0 && c.ownedByUser) {
            ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
        }
        std::vector<std::string> argv = asUser;
        argv.insert(argv.end(), {(fabrello::test::Stage_Dir() / "fabrello-cli").string(), "export-gsd",
                                 project.string(), target.string()});
        CliResult r = fabrello::test::Run_Program(argv);
        if (c.replaced) {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_NE(Read_All(target), "kept");
        } else {
            EXPECT_EQ(r.status, 1);
            EXPECT_NE(r.err.find(target.string() + " is read-only"), std::string::npos) << r.err;
            EXPECT_EQ(Read_All(target), "kept");
        }
        struct stat st{};
        ::stat(target.c_str(), &st);
        EXPECT_EQ(st.st_mode & 0777, c.mode) << "permission bits kept";
        EXPECT_EQ(entries(tmp.path()).size(), size_t(&c - cases + 1)) << "nothing left behind";
    }
}

// The flushes of a bank set, read from the fault injector's trace: every new
// file and the fresh folder reach the disk before the exchange, and the
// exchange itself after it. A failed flush is told for what it is: before the
// exchange nothing was written; after it the new set is in place but not
// confirmed on disk.
TEST(FileSafetyCli, BankSetIsFlushedBeforeAndAfterTheExchange)
{
    Plant p;
    const fs::path trace = p.tmp / "trace";
    CliResult traced = Run_Cli(p.build(), Fault_Env({"FABRELLO_FAULT_TRACE=" + trace.string()}));
    ASSERT_EQ(traced.status, 0) << traced.err;
    struct Call {
        int step;
        std::string name, arg;
    };
    std::vector<Call> calls;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        Call c;
        fields >> c.step >> c.name;
        std::getline(fields >> std::ws, c.arg);
        calls.push_back(c);
    }
    const auto exchange = std::find_if(calls.begin(), calls.end(),
                                       [](const Call& c) { return c.name == "renameat2" && c.arg == "bin"; });
    ASSERT_NE(exchange, calls.end()) << "no exchange in the trace";
    auto flushed = [&](auto from, auto to, const std::function<bool(const fs::path&)>& what) {
        return std::find_if(from, to, [&](const Call& c) { return c.name == "fsync" && what(c.arg); });
    };
    const fs::path plant = fs::canonical(p.dir);
    auto inFreshFolder = [&](const char* file) {
        return [&, file](const fs::path& a) {
            return a.filename() == file && a.parent_path().parent_path() == plant
                   && a.parent_path().filename().string().rfind(".bin.tmp-", 0) == 0;
        };
    };
    for (const char* file : {"bank1.bin", "bank2.bin", "bank3.bin"})
        EXPECT_NE(flushed(calls.begin(), exchange, inFreshFolder(file)), exchange) << file << " not flushed before";
    const auto freshFolder = flushed(calls.begin(), exchange, [&](const fs::path& a) {
        return a.parent_path() == plant && a.filename().string().rfind(".bin.tmp-", 0) == 0;
    });
    EXPECT_NE(freshFolder, exchange) << "the fresh folder is not flushed before the exchange";
    const auto afterwards = flushed(exchange, calls.end(), [&](const fs::path& a) { return a == plant; });
    ASSERT_NE(afterwards, calls.end()) << "the exchange is not flushed";
    p.reset();

    // A new file's flush fails: nothing was written, the old set stays.
    const int bankFlush = flushed(calls.begin(), exchange, inFreshFolder("bank2.bin"))->step;
    CliResult early = Run_Cli(p.build(), Fault_Env({"FABRELLO_FAULT_AT=" + std::to_string(bankFlush),
                                                    "FABRELLO_FAULT_MODE=error"}));
    EXPECT_EQ(early.status, 1);
    EXPECT_NE(early.err.find("The bank files were not written"), std::string::npos) << early.err;
    EXPECT_TRUE(readSet(p.bin) == p.oldSet);
    p.reset();

    // The exchange's flush fails: the new set is in place, and the user is told
    // that the system could not confirm it reached the disk.
    CliResult late = Run_Cli(p.build(), Fault_Env({"FABRELLO_FAULT_AT=" + std::to_string(afterwards->step),
                                                   "FABRELLO_FAULT_MODE=error"}));
    EXPECT_EQ(late.status, 1);
    EXPECT_NE(late.err.find("were replaced, but the system could not confirm that they are on disk"),
              std::string::npos)
        << late.err;
    EXPECT_EQ(late.err.find("not written"), std::string::npos) << late.err;
    EXPECT_TRUE(readSet(p.bin) == p.newSet);
}
