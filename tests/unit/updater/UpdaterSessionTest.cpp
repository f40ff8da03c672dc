// The updater's session against a simulated converter in this process: how it
// unlocks the device with the words of the hand-off file, and operations that
// touch the same bytes, which must run one after the other.
#include "DeviceHandOff.h"
#include "TestSupport.h"

#include "device/DeviceThread.h"
#include "updater/HandOffReader.h"
#include "updater/Updater.h"

#include <gtest/gtest.h>

#include <set>

namespace fabrello::updater {
namespace {

using test::Read_All;
using test::TempDir;

// The banks of an empty configuration, with read-back.
HandOff configurationFor(const TempDir& tmp, device::Ports ports)
{
    return test::Hand_Off_For_Device(tmp, ports, 2);
}

struct Outcome {
    UpdateResult result;
    std::string lines;
};

Outcome update(const HandOff& h)
{
    Outcome r;
    UpdateCallbacks cb;
    cb.line = [&](const std::string& line) { r.lines += line + "\n"; };
    r.result = Run_Update(h, cb);
    return r;
}

// The first word goes out with the identify; the others follow one by one.
TEST(UpdaterSession, UnlocksWithTheFirstWordTheDeviceTakes)
{
    const struct {
        const char* what;
        std::vector<uint16_t> words;
        int status;
        const char* message;
    } cases[] = {
        {"the right word first", {0x027E}, Exit_Success, "Update finished"},
        {"a wrong word, then the right one", {0x0111, 0x0222, 0x027E}, Exit_Success, "Update finished"},
        {"no right word", {0x0111, 0x0222}, Exit_Refused,
         "The device accepted none of the protection words of the hand-off file"},
    };
    for (const auto& c : cases) {
        TempDir tmp;
        device::DeviceThread dev(tmp / "state");
        HandOff h = configurationFor(tmp, dev.Bound_Ports());
        h.protections = c.words;
        const Outcome r = update(h);
        EXPECT_EQ(r.result.status, c.status) << c.what << ": " << r.lines;
        EXPECT_NE(r.result.message.find(c.message), std::string::npos) << c.what << ": " << r.result.message;
        for (const char* bank : {"bank1.bin", "bank2.bin", "bank3.bin"})
            EXPECT_EQ(std::filesystem::exists(tmp / "state" / bank), c.status == Exit_Success) << c.what;
    }
}

// Two operations write different bytes to the same place: the second one's
// erase must come after the first one's writes, as the file lists them. (Sent
// as one stream, the erases first, the second write would meet programmed
// bytes and be refused.)
TEST(UpdaterSession, OperationsOnTheSameBytesRunInTheirOrder)
{
    TempDir tmp;
    device::DeviceThread dev(tmp / "state");
    HandOff h = configurationFor(tmp, dev.Bound_Ports());
    ASSERT_EQ(h.operations.size(), 3u);
    Operation first = h.operations[2];
    ASSERT_EQ(first.startAddress, 0x80000u) << "bank 3 last";
    // A longer, different content first; the real one erases the whole region after it.
    first.bytes.append(3000, '\x5A');
    first.bytes[10] = char(~first.bytes[10]);
    first.goToAppAfter = false;
    first.readBack = false;
    h.operations[2].eraseWholeRegion = true;
    h.operations.insert(h.operations.begin() + 2, first);

    const Outcome r = update(h);
    ASSERT_EQ(r.result.status, Exit_Success) << r.result.message << "\n" << r.lines;
    EXPECT_TRUE(Read_All(tmp / "state/bank3.bin") == h.operations[3].bytes) << "the second content, at its own length";
    EXPECT_TRUE(Read_All(tmp / "state/bank2.bin") == h.operations[1].bytes);
}

// Writes leave only after the erases of their stream were answered: a write
// that overtook its lost erase would meet memory not erased and the device
// would refuse it. First the first copy of every erase is lost, then a path
// that loses datagrams at random.
TEST(UpdaterSession, WritesWaitForTheirErasesOverALossyPath)
{
    {
        TempDir tmp;
        std::set<uint32_t> lost; // the addresses whose first erase was dropped
        device::Faults faults;
        faults.dropRequest = [&](const boot::Packet& p) {
            return p.command == boot::Command::Erase && lost.insert(p.address).second;
        };
        device::DeviceThread dev(tmp / "state", faults);
        const HandOff h = configurationFor(tmp, dev.Bound_Ports());
        const Outcome r = update(h);
        EXPECT_EQ(r.result.status, Exit_Success) << r.result.message << "\n" << r.lines;
        EXPECT_EQ(lost.size(), h.operations.size()) << r.lines;
        for (const Operation& o : h.operations)
            EXPECT_TRUE(Read_All(tmp / "state" / o.fileName.filename()) == o.bytes) << o.fileName;
    }
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        TempDir tmp;
        device::DeviceThread dev(tmp / "state", {.loss = 0.3, .seed = seed});
        const HandOff h = configurationFor(tmp, dev.Bound_Ports());
        const Outcome r = update(h);
        EXPECT_EQ(r.result.status, Exit_Success) << "seed " << seed << ": " << r.result.message << "\n" << r.lines;
        for (const Operation& o : h.operations)
            EXPECT_TRUE(Read_All(tmp / "state" / o.fileName.filename()) == o.bytes) << seed << " " << o.fileName;
    }
}

// The files go out as one stream: the window names for each file what is
// under way for it, and "waiting" while it waits for the other files.
TEST(UpdaterSession, EachFileShowsWhatIsUnderWayForIt)
{
    TempDir tmp;
    device::DeviceThread dev(tmp / "state");
    const HandOff h = configurationFor(tmp, dev.Bound_Ports());
    std::vector<UpdateProgress> pictures;
    UpdateCallbacks cb;
    cb.progress = [&](const UpdateProgress& p) { pictures.push_back(p); };
    ASSERT_EQ(Run_Update(h, cb).status, Exit_Success);
    ASSERT_GT(pictures.size(), 5u);
    bool sawWaiting = false;
    for (const UpdateProgress& p : pictures)
        for (const OperationProgress& op : p.operations) {
            if (op.state != OperationState::Running)
                continue;
            sawWaiting = sawWaiting || op.phase.empty();
            // Written (read-back counts the second half): no longer writing.
            if (op.done >= op.size) {
                EXPECT_NE(op.phase, "write") << op.name << " at " << op.done;
            }
            if (op.phase == "erase") {
                EXPECT_EQ(op.done, 0u) << op.name;
            }
        }
    EXPECT_TRUE(sawWaiting);
    for (const OperationProgress& op : pictures.back().operations)
        EXPECT_EQ(op.state, OperationState::Done) << op.name;
}

} // namespace
} // namespace fabrello::updater
