// The staged updater against the staged simulated converter over loopback:
// what the device holds afterwards, and how each failure ends. Every device
// listens on its own random 127.x.y.z address so that test runs in parallel
// (and in other checkouts) do not meet; the processes end with the test.
#include "TestSupport.h"
#include "shell/Workspace.h"
#include "update/HandOff.h"
#include "updater/ExitStatus.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <regex>

namespace fabrello::updater {
namespace {

using namespace std::chrono_literals;
using test::ChildProcess;
using test::Read_All;
using test::Stage_Dir;
using test::TempDir;

// Starts the staged simulated converter on a random loopback address and owns its ChildProcess
// while the object lives. The state folder passed in is where the device keeps its active files,
// which the tests read directly.
class SimDevice {
public:
    SimDevice(const std::filesystem::path& state, const std::vector<std::string>& faults = {})
    {
        std::mt19937 rng(std::random_device{}());
        for (int attempt = 0; attempt < 20; ++attempt) {
            // The second part runs 150 to 249, the third 0 to 255 and the last 1 to 254. This
            // keeps clear of 127.0.x.x addresses, such as the fixed one the refusal test uses, and
            // never ends in 0 or 255.
            address = "127." + std::to_string(150 + rng() % 100) + "." + std::to_string(rng() % 256) + "."
                      + std::to_string(1 + rng() % 254);
            std::vector<std::string> args{"--address", address, "--state", state.string()};
            args.insert(args.end(), faults.begin(), faults.end());
            process = std::make_unique<ChildProcess>(Stage_Dir() / "fabrello-device", args);
            // Printing 'Listening on' marks the device as ready. Only an exit with status 3 leads
            // to another address; any other end stops the attempts.
            if (process->Wait_For_Output("Listening on", 10s))
                return;
            // 3: the address is taken (another run); try another one.
            if (process->Wait(2s) != 3)
                break;
        }
        // Reached after any exit other than 3, or after twenty taken addresses; the device's error
        // output says why.
        ADD_FAILURE() << "the simulated converter did not start: " << process->Err();
    }
    std::string Out() const { return process->Out(); }

    std::string address;
    std::unique_ptr<ChildProcess> process;
};

// A program folder with the built firmware image, and configurations to send.
struct Loopback : ::testing::Test {
    TempDir tmp;
    shell::Workspace ws;
    // Declared after tmp, so it is set from a temporary folder that already exists.
    std::filesystem::path state = tmp / "state";

    Loopback()
    {
        ws.Set_Program_Dir(tmp / "prog");
        std::filesystem::create_directories(ws.Master_Dir);
        std::filesystem::copy_file(Stage_Dir() / "MASTER/SimZRC.sim", ws.Master_Dir / "SimZRC.sim");
    }

    // The demo configuration (or an empty one) with its bank files built.
    std::filesystem::path Project(const std::string& name, bool demo)
    {
        const auto dir = tmp / name;
        std::filesystem::create_directories(dir);
        // From the sources: other tests build the staged copy's banks meanwhile.
        if (demo)
            for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(FABRELLO_SOURCE_DIR)
                                                                     / "resources/PROJECTS/Demo"))
                if (e.is_regular_file())
                    std::filesystem::copy_file(e.path(), dir / e.path().filename());
        // The command line tool builds the bank files into the project's bin folder, even for the
        // empty project, whose banks ExpectActiveBanks also requires to be non-empty.
        const auto r = test::Run_Cli({"build-image", dir.string()});
        EXPECT_EQ(r.status, 0) << r.err;
        return dir;
    }

    std::filesystem::path HandOff(const std::filesystem::path& project, const std::string& address,
                                  int option, bool readBack = true)
    {
        ws.Project_Dir = project;
        const auto file = tmp / "Ethernet_Update.xml";
        // Project_Dir decides which bank files the hand-off points at; each call overwrites the
        // same hand-off file.
        test::Write_All(file, update::Hand_Off_Xml(ws, address, option, readBack));
        return file;
    }

    test::CliResult Update(const std::filesystem::path& handOff)
    {
        return test::Run_Program("Ethernet_Update", {"--console", "--handoff", handOff.string()}, 90s);
    }

    void ExpectActiveBanks(const std::filesystem::path& project)
    {
        for (const char* bank : {"bank1.bin", "bank2.bin", "bank3.bin"}) {
            const std::string want = Read_All(project / "bin" / bank);
            ASSERT_FALSE(want.empty()) << bank;
            EXPECT_TRUE(Read_All(state / bank) == want) << bank << " differs from " << project;
        }
    }
    void ExpectActiveFirmware()
    {
        EXPECT_TRUE(Read_All(state / "SimZRC.sim") == Read_All(ws.Master_Dir / "SimZRC.sim"));
    }
};

uint64_t retriesOf(const std::string& out)
{
    std::smatch m;
    // Reads the retry count from the final summary line. ~0 marks a missing line, so it cannot be
    // mistaken for a real count of zero.
    if (!std::regex_search(out, m, std::regex("Update finished: .* ([0-9]+) retries")))
        return ~0ull;
    return std::stoull(m[1]);
}

TEST_F(Loopback, EachOptionLeavesExactlyTheFilesActive)
{
    SimDevice device(state);
    const auto demo = Project("demo", true);
    const auto empty = Project("empty", false);

    // Firmware only: the device had none, now runs it; no configuration yet.
    auto r = Update(HandOff(demo, device.address, 1));
    // The three updates build on the device state each one leaves behind, so their order matters:
    // the later ones find the firmware already running.
    ASSERT_EQ(r.status, Exit_Success) << r.out << r.err;
    ExpectActiveFirmware();
    EXPECT_FALSE(std::filesystem::exists(state / "bank1.bin"));
    EXPECT_NE(device.Out().find("Mode: application"), std::string::npos) << device.Out();

    // Configuration: the application runs, so the updater first asks for the boot loader.
    r = Update(HandOff(demo, device.address, 2));
    ASSERT_EQ(r.status, Exit_Success) << r.out << r.err;
    // 10000 is the application port from the hand-off, where the running application is asked to
    // start its boot loader.
    EXPECT_NE(r.out.find("Asking the device to start its boot loader (port 10000)"), std::string::npos) << r.out;
    ExpectActiveBanks(demo);
    ExpectActiveFirmware();
    EXPECT_NE(device.Out().find("publish   plant/office/temperature"), std::string::npos) << device.Out();

    // Firmware and configuration, without read-back: a shorter configuration replaces the longer one.
    r = Update(HandOff(empty, device.address, 0, false));
    ASSERT_EQ(r.status, Exit_Success) << r.out << r.err;
    EXPECT_EQ(r.out.find("read back"), std::string::npos) << r.out;
    ExpectActiveBanks(empty);
    ExpectActiveFirmware();
    // The empty configuration's bank 2 is 8 bytes; that size shows the longer demo bank was
    // replaced, not overwritten in part.
    EXPECT_EQ(Read_All(state / "bank2.bin").size(), 8u);
}

TEST_F(Loopback, TwentyPercentLossStillEndsWithTheSameMemory)
{
    // The fixed seed makes the 20 % lost datagrams repeatable; the update must still succeed and
    // report at least one retry.
    SimDevice device(state, {"--loss", "0.2", "--seed", "20"});
    const auto demo = Project("demo", true);
    const auto r = Update(HandOff(demo, device.address, 0));
    ASSERT_EQ(r.status, Exit_Success) << r.out << r.err;
    ExpectActiveBanks(demo);
    ExpectActiveFirmware();
    const uint64_t retries = retriesOf(r.out);
    EXPECT_GT(retries, 0u) << r.out;
    // ~0 would mean no summary line was found, and the greater-than check above would let that
    // through.
    EXPECT_NE(retries, ~0ull) << r.out;
}

TEST_F(Loopback, DeviceThatStopsPartWayFailsInTimeAndKeepsItsConfiguration)
{
    const auto demo = Project("demo", true);
    const auto empty = Project("empty", false);
    {
        SimDevice device(state);
        // The first device installs the demo configuration into the shared state folder and ends
        // with the block, so the second device starts with that configuration active.
        ASSERT_EQ(Update(HandOff(demo, device.address, 2)).status, Exit_Success);
    }
    // The same device again, now going silent in the middle of the firmware.
    SimDevice device(state, {"--stop-after", "30"});
    const auto start = std::chrono::steady_clock::now();
    const auto r = Update(HandOff(empty, device.address, 0));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(r.status, Exit_Not_Answering) << r.out << r.err;
    EXPECT_NE(r.err.find("does not answer"), std::string::npos) << r.err;
    // The 20-second bound shows that the updater gives up by its own timeouts, well before the
    // 90-second run limit.
    EXPECT_LT(took, 20s);
    ExpectActiveBanks(demo);
    EXPECT_NE(device.Out().find("the staged changes were discarded, the previous configuration stays active"),
              std::string::npos)
        << device.Out();
}

TEST_F(Loopback, CorruptedReadBackIsReportedAndNothingBecomesActive)
{
    SimDevice device(state, {"--corrupt-read-back"});
    const auto demo = Project("demo", true);
    const auto r = Update(HandOff(demo, device.address, 2));
    EXPECT_EQ(r.status, Exit_Verify_Mismatch) << r.out << r.err;
    EXPECT_NE(r.err.find("Read-back of bank1.bin differs from the file at device address 0x07"), std::string::npos)
        << r.err;
    // Read-back failed, so the device never made bank 1 active and its state folder holds no bank
    // file at all.
    EXPECT_FALSE(std::filesystem::exists(state / "bank1.bin"));
}

TEST_F(Loopback, ConfigurationThatFailsVerificationIsRefusedByTheDevice)
{
    const auto demo = Project("demo", true);
    const auto empty = Project("empty", false);
    SimDevice device(state);
    ASSERT_EQ(Update(HandOff(empty, device.address, 2)).status, Exit_Success);
    // Bank 1 with a wrong checksum: sent whole, refused when the device checks it.
    std::string bank1 = Read_All(demo / "bin/bank1.bin");
    // One flipped bit keeps the size, so the hand-off is read and the file sent; only the device's
    // own verification can find the change.
    bank1[0x100] ^= 1;
    test::Write_All(demo / "bin/bank1.bin", bank1);
    const auto r = Update(HandOff(demo, device.address, 2));
    EXPECT_EQ(r.status, Exit_Refused) << r.out << r.err;
    EXPECT_NE(r.err.find("the configuration does not verify: bank1.bin: "), std::string::npos) << r.err;
    ExpectActiveBanks(empty);
    EXPECT_NE(device.Out().find("Update refused: the configuration does not verify"), std::string::npos)
        << device.Out();
}

TEST_F(Loopback, RefusedHandOffFilesSendNothing)
{
    const auto demo = Project("demo", true);
    // No device listens at this address: any datagram would end in "not answering" after seconds.
    const std::string nobody = "127.0.15.254";

    // One byte more than bank 2's 131072 bytes. The refusal comes before any datagram, which
    // finishing in under two seconds at an address where nothing listens shows.
    std::string big(131073, '\0');
    test::Write_All(demo / "bin/bank2.bin", big);
    auto start = std::chrono::steady_clock::now();
    auto r = Update(HandOff(demo, nobody, 2));
    EXPECT_EQ(r.status, Exit_Bad_Hand_Off) << r.out << r.err;
    EXPECT_NE(r.err.find("Operation 2 / Ope_FileName: the file "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("bank2.bin (131073 bytes) does not fit bank 2 at 0xA0000 (131072 bytes)"),
              std::string::npos)
        << r.err;
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);

    const auto file = tmp / "broken.xml";
    std::string xml = Read_All(HandOff(Project("empty", false), nobody, 2));
    // Cuts the Boot_Port element out of the text, so the file is still well-formed XML and the
    // refusal names the missing element.
    xml.erase(xml.find("<Boot_Port>"), std::string("<Boot_Port>2008</Boot_Port>").size());
    test::Write_All(file, xml);
    start = std::chrono::steady_clock::now();
    r = Update(file);
    EXPECT_EQ(r.status, Exit_Bad_Hand_Off);
    EXPECT_NE(r.err.find("is refused: Boot_Port: the element is missing"), std::string::npos) << r.err;
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);

    // An unknown option ends with the usage status.
    r = test::Run_Program("Ethernet_Update", {"--console", "--bogus"});
    EXPECT_EQ(r.status, Exit_Usage);
}

} // namespace
} // namespace fabrello::updater
