// The simulated converter's boot side without the network: every refusal it
// gives, and that only a verified transfer ends in the state folder.
#include "device/SimulatedDevice.h"

#include "TestSupport.h"
#include "boot/Crc32.h"
#include "boot/Protocol.h"
#include "enocean/Catalog.h"
#include "image/DeviceImage.h"
#include "shell/Workspace.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fabrello::device {
namespace {

using boot::Command;
using boot::Status;
using boot::kApplicationPort;
using boot::kBootPort;
using test::Read_All;
using test::TempDir;

std::string u16(uint16_t v)
{
    std::string s;
    boot::Put_U16(s, v);
    return s;
}
std::string u32(uint32_t v)
{
    std::string s;
    boot::Put_U32(s, v);
    return s;
}

// The banks of a configuration without project files (sound, small).
std::array<std::string, 3> emptyConfiguration()
{
    TempDir dir;
    shell::Workspace ws;
    ws.Project_Dir = dir.path();
    ws.Set_Files();
    enocean::TCatalog_EnOcean catalog;
    image::DeviceImage img;
    img.Build_Device_Image(ws, catalog);
    return {std::string(img.Bank_Bytes(1)), std::string(img.Bank_Bytes(2)), std::string(img.Bank_Bytes(3))};
}

struct Device : ::testing::Test {
    TempDir state;
    std::unique_ptr<SimulatedDevice> dev = std::make_unique<SimulatedDevice>(state.path());
    std::vector<std::string> log;
    const boot::Endpoint client{0x7F000001, 40000};

    Device()
    {
        dev->log = [this](const std::string& l) { log.push_back(l); };
    }
    boot::Answer Do(Command c, uint32_t address, const std::string& payload = {},
                    uint16_t port = kBootPort, boot::Endpoint from = {0x7F000001, 40000})
    {
        boot::Packet p{c, false, Status::Ok, 0, address, payload};
        return dev->Execute(p, from, port);
    }
    void Unlock() { ASSERT_EQ(Do(Command::Unlock, 0x07800, u16(0x27E)).status, Status::Ok); }
    // Erases and writes 'bytes' at 'address', 1024 bytes a request.
    void Put(uint32_t address, const std::string& bytes)
    {
        ASSERT_EQ(Do(Command::Erase, address, u32(uint32_t(bytes.size()))).status, Status::Ok);
        for (size_t at = 0; at < bytes.size(); at += 1024)
            ASSERT_EQ(Do(Command::Write, address + uint32_t(at), bytes.substr(at, 1024)).status, Status::Ok);
    }
    void PutConfiguration(const std::array<std::string, 3>& banks)
    {
        Put(0x07000, banks[0]);
        Put(0xA0000, banks[1]);
        Put(0x80000, banks[2]);
    }
};

// The checksum record (CRC-32) over 'data' written at 'address'.
std::string InternalRecord(uint32_t address, const std::string& data)
{
    return "\x02" + u32(address) + u32(uint32_t(data.size())) + u32(boot::Crc32(data));
}

TEST_F(Device, EveryRefusal)
{
    // Before unlocking: the memory is locked.
    EXPECT_EQ(Do(Command::Erase, 0x07000, u32(2048)).status, Status::Locked);
    EXPECT_EQ(Do(Command::Write, 0x07000, "x").status, Status::Locked);
    EXPECT_EQ(Do(Command::Unlock, 0x07800, u16(0x27F)).status, Status::Locked);
    EXPECT_EQ(Do(Command::Unlock, 0x07000, u16(0x27E)).status, Status::Outside_Region);
    Unlock();

    const struct {
        const char* what;
        Command command;
        uint32_t address;
        std::string payload;
        Status status;
        uint16_t port = kBootPort;
    } cases[] = {
        {"write before erase", Command::Write, 0x80000, "abc", Status::Not_Erased},
        {"erase outside every region", Command::Erase, 0xC0000, u32(16), Status::Outside_Region},
        {"erase across two regions", Command::Erase, 0x077F0, u32(32), Status::Outside_Region},
        {"erase of the protected area", Command::Erase, 0x07800, u32(16), Status::Outside_Region},
        {"erase without a length", Command::Erase, 0x07000, "", Status::Bad_Request},
        {"write into the protected area", Command::Write, 0x07810, "abcd", Status::Outside_Region},
        {"write into the checksum record", Command::Write, 0x07A00, "abcd", Status::Outside_Region},
        {"write past bank 2", Command::Write, 0xBFFFF, "ab", Status::Outside_Region},
        {"empty write", Command::Write, 0x80000, "", Status::Outside_Region},
        {"read of 0 bytes", Command::Read, 0x07000, u16(0), Status::Bad_Request},
        {"read of 1025 bytes", Command::Read, 0x07000, u16(1025), Status::Bad_Request},
        {"read outside every region", Command::Read, 0x06000, u16(16), Status::Outside_Region},
        {"checksum record elsewhere", Command::Write_Checksum, 0x07000, std::string(13, '\0'), Status::Outside_Region},
        {"checksum record too short", Command::Write_Checksum, 0x07A00, std::string(12, '\0'), Status::Bad_Request},
        {"checksum of an unknown kind", Command::Write_Checksum, 0x07A00, "\x07" + u32(0x8000) + u32(4) + u32(0), Status::Bad_Request},
        {"checksum that does not match", Command::Write_Checksum, 0x07A00, "\x02" + u32(0x80000) + u32(16) + u32(0), Status::Image_Invalid},
        {"internal data outside the protected area", Command::Write_Internal, 0x07000, "\x02\x01", Status::Outside_Region},
        {"internal data with an unknown command", Command::Write_Internal, 0x07810, "\x05\x01", Status::Bad_Request},
        {"other requests on the application port", Command::Erase, 0x07000, u32(16), Status::Bad_Request, kApplicationPort},
    };
    for (const auto& c : cases) {
        const boot::Answer a = Do(c.command, c.address, c.payload, c.port);
        EXPECT_EQ(a.status, c.status) << c.what << ": " << a.payload;
    }

    // Flash is programmed from the erased state only: a second, different write is refused.
    ASSERT_EQ(Do(Command::Erase, 0x80000, u32(16)).status, Status::Ok);
    EXPECT_EQ(Do(Command::Write, 0x80000, "abcd").status, Status::Ok);
    EXPECT_EQ(Do(Command::Write, 0x80000, "abcd").status, Status::Ok); // the same bytes again
    EXPECT_EQ(Do(Command::Write, 0x80000, "abce").status, Status::Not_Erased);

    // The same over a longer write, checked eight bytes at a time: one changed
    // byte anywhere is found, whatever its bits; an erased byte may still be set.
    ASSERT_EQ(Do(Command::Erase, 0x80100, u32(64)).status, Status::Ok);
    std::string block(43, '\x80');
    block[20] = '\xFF';
    ASSERT_EQ(Do(Command::Write, 0x80100, block).status, Status::Ok);
    for (size_t at : {0, 7, 8, 19, 21, 39, 40, 42})
        for (char now : {'\x00', '\x81', '\x7F', '\xFF'}) {
            std::string changed = block;
            changed[at] = now;
            EXPECT_EQ(Do(Command::Write, 0x80100, changed).status, Status::Not_Erased) << at << " " << int(now);
        }
    block[20] = '\x12';
    EXPECT_EQ(Do(Command::Write, 0x80100, block).status, Status::Ok);
    EXPECT_EQ(Do(Command::Read, 0x80100, u16(43)).payload, block);
}

TEST_F(Device, OnlyAVerifiedTransferBecomesActive)
{
    const auto banks = emptyConfiguration();
    Unlock();
    PutConfiguration(banks);
    // Staged, not active: nothing in the state folder, reads show the staged bytes.
    EXPECT_FALSE(std::filesystem::exists(state.path() / "bank1.bin"));
    EXPECT_EQ(Do(Command::Read, 0x07000, u16(16)).payload, banks[0].substr(0, 16));
    ASSERT_EQ(Do(Command::Go_To_App, 0).status, Status::Ok);
    for (int n = 0; n < 3; ++n)
        EXPECT_TRUE(Read_All(state.path() / ("bank" + std::to_string(n + 1) + ".bin")) == banks[size_t(n)]) << n;

    // A damaged bank 2 is sent whole but refused at go-to-application, with the inspector's reason.
    std::string bad = banks[1];
    bad[4] ^= 0x10; // the first device's address
    Unlock();
    Put(0xA0000, bad);
    const boot::Answer a = Do(Command::Go_To_App, 0);
    EXPECT_EQ(a.status, Status::Image_Invalid);
    EXPECT_NE(a.payload.find("the configuration does not verify: bank2.bin:"), std::string::npos) << a.payload;
    EXPECT_TRUE(Read_All(state.path() / "bank2.bin") == banks[1]);
    EXPECT_EQ(Do(Command::Read, 0xA0000, u16(8)).payload, banks[1]); // staging dropped

    // A transfer left unfinished is dropped when another client begins one.
    Unlock();
    Put(0xA0000, bad);
    ASSERT_EQ(Do(Command::Unlock, 0x07800, u16(0x27E), kBootPort, {0x7F000001, 40001}).status, Status::Ok);
    EXPECT_EQ(Do(Command::Read, 0xA0000, u16(8), kBootPort, {0x7F000001, 40001}).payload, banks[1]);
    EXPECT_NE(log.back().find("A new transfer began before the previous one finished"), std::string::npos);

    // The device reloads the same state after a restart.
    SimulatedDevice again(state.path());
    EXPECT_TRUE(again.Active_Bank(3) == banks[2]);
}

TEST_F(Device, FirmwareNeedsASoundImageAndItsChecksumRecord)
{
    const std::string image = Read_All(test::Stage_Dir() / "MASTER/SimZRC.sim");
    ASSERT_FALSE(image.empty());
    Unlock();
    Put(0x8000, image);
    // Without the checksum record the new firmware is not taken.
    EXPECT_EQ(Do(Command::Go_To_App, 0).status, Status::Image_Invalid);
    EXPECT_FALSE(std::filesystem::exists(state.path() / "SimZRC.sim"));

    Unlock();
    Put(0x8000, image);
    const std::string record = "\x02" + u32(0x8000) + u32(uint32_t(image.size())) + u32(boot::Crc32(image));
    ASSERT_EQ(Do(Command::Write_Checksum, 0x07A00, record).status, Status::Ok);
    ASSERT_EQ(Do(Command::Write_Internal, 0x07810, std::string("\x02\x00\x00\x00\x01", 5)).status, Status::Ok);
    ASSERT_EQ(Do(Command::Write_Checksum, 0x07A00, InternalRecord(0x07810, std::string("\0\0\0\1", 4))).status,
              Status::Ok);
    ASSERT_EQ(Do(Command::Go_To_App, 0).status, Status::Ok);
    EXPECT_TRUE(Read_All(state.path() / "SimZRC.sim") == image);
    EXPECT_EQ(Read_All(state.path() / "internal.bin").substr(0x10, 4), std::string("\0\0\0\1", 4));
    EXPECT_FALSE(dev->Boot_Mode());

    // The application answers identify and go-to-boot; everything else waits for the boot loader.
    boot::Identity id;
    ASSERT_TRUE(boot::Decode_Identity(Do(Command::Identify, 0).payload, id));
    EXPECT_FALSE(id.bootMode);
    EXPECT_EQ(id.firmwareVersion >> 16, 1u);
    EXPECT_EQ(Do(Command::Unlock, 0x07800, u16(0x27E)).status, Status::Not_Boot_Mode);
    EXPECT_EQ(Do(Command::Read, 0x07000, u16(4)).status, Status::Not_Boot_Mode);
    EXPECT_EQ(Do(Command::Go_To_Boot, 0, {}, kApplicationPort).status, Status::Ok);
    EXPECT_TRUE(dev->Boot_Mode());
    // Go-to-boot locks the memory again.
    EXPECT_EQ(Do(Command::Erase, 0x07000, u32(16)).status, Status::Locked);

    // A damaged image with a matching checksum record is still refused.
    std::string damaged = image;
    damaged[200] ^= 1;
    Unlock();
    Put(0x8000, damaged);
    ASSERT_EQ(Do(Command::Write_Checksum, 0x07A00,
                 "\x02" + u32(0x8000) + u32(uint32_t(damaged.size())) + u32(boot::Crc32(damaged)))
                  .status,
              Status::Ok);
    const boot::Answer a = Do(Command::Go_To_App, 0);
    EXPECT_EQ(a.status, Status::Image_Invalid);
    EXPECT_NE(a.payload.find("body is damaged"), std::string::npos) << a.payload;
    EXPECT_TRUE(Read_All(state.path() / "SimZRC.sim") == image);
}

// The new firmware is taken only with a checksum record over all of it: one
// over its first bytes matches the memory but leaves the rest unchecked.
TEST_F(Device, AChecksumRecordOverPartOfTheFirmwareIsNotEnough)
{
    const std::string image = Read_All(test::Stage_Dir() / "MASTER/SimZRC.sim");
    ASSERT_FALSE(image.empty());
    for (const size_t covered : {image.size() - 1, size_t(32)}) {
        Unlock();
        Put(0x8000, image);
        const std::string part = image.substr(0, covered);
        ASSERT_EQ(Do(Command::Write_Checksum, 0x07A00,
                     "\x02" + u32(0x8000) + u32(uint32_t(covered)) + u32(boot::Crc32(part)))
                      .status,
                  Status::Ok);
        const boot::Answer a = Do(Command::Go_To_App, 0);
        EXPECT_EQ(a.status, Status::Image_Invalid) << covered;
        EXPECT_NE(a.payload.find("no checksum record that covers it"), std::string::npos) << a.payload;
        EXPECT_FALSE(std::filesystem::exists(state.path() / "SimZRC.sim")) << covered;
    }
}

// Internal data are kept only as the device keeps them: the bytes written and
// a checksum record over exactly those bytes, written after them.
TEST_F(Device, InternalDataNeedTheirChecksumRecord)
{
    const std::string data("\0\0\0\1", 4);
    const std::string request = "\x02" + data;
    const struct {
        const char* what;
        std::string record; // empty: none
    } refused[] = {
        {"no record", ""},
        {"a record over fewer bytes", InternalRecord(0x07810, data.substr(0, 3))},
        {"a record from another address", InternalRecord(0x07811, data.substr(1))},
    };
    for (const auto& c : refused) {
        Unlock();
        ASSERT_EQ(Do(Command::Write_Internal, 0x07810, request).status, Status::Ok) << c.what;
        if (!c.record.empty()) {
            ASSERT_EQ(Do(Command::Write_Checksum, 0x07A00, c.record).status, Status::Ok) << c.what;
        }
        const boot::Answer a = Do(Command::Go_To_App, 0);
        EXPECT_EQ(a.status, Status::Image_Invalid) << c.what;
        EXPECT_NE(a.payload.find("internal data"), std::string::npos) << a.payload;
        EXPECT_FALSE(std::filesystem::exists(state.path() / "internal.bin")) << c.what;
    }
    // A record that does not match the bytes is refused when it comes.
    Unlock();
    ASSERT_EQ(Do(Command::Write_Internal, 0x07810, request).status, Status::Ok);
    EXPECT_EQ(Do(Command::Write_Checksum, 0x07A00, InternalRecord(0x07810, std::string("\0\0\0\2", 4))).status,
              Status::Image_Invalid);
    // Data written after their record need a new one.
    ASSERT_EQ(Do(Command::Write_Checksum, 0x07A00, InternalRecord(0x07810, data)).status, Status::Ok);
    ASSERT_EQ(Do(Command::Write_Internal, 0x07814, "\x02\x07").status, Status::Ok);
    EXPECT_EQ(Do(Command::Go_To_App, 0).status, Status::Image_Invalid);

    Unlock();
    ASSERT_EQ(Do(Command::Write_Internal, 0x07810, request).status, Status::Ok);
    ASSERT_EQ(Do(Command::Write_Checksum, 0x07A00, InternalRecord(0x07810, data)).status, Status::Ok);
    ASSERT_EQ(Do(Command::Go_To_App, 0).status, Status::Ok);
    EXPECT_EQ(Read_All(state.path() / "internal.bin").substr(0x10, 4), data);
}

// A go to application whose files could not be stored drops what was staged:
// a later go to application, with nothing sent again, changes nothing.
TEST_F(Device, AFailedStoreDropsTheStagedContent)
{
    const auto banks = emptyConfiguration();
    Unlock();
    PutConfiguration(banks);
    // A folder inside the state folder cannot be carried over: the store fails.
    std::filesystem::create_directory(state.path() / "in-the-way");
    const boot::Answer a = Do(Command::Go_To_App, 0);
    EXPECT_EQ(a.status, Status::Image_Invalid);
    EXPECT_NE(a.payload.find("cannot store"), std::string::npos) << a.payload;
    std::filesystem::remove(state.path() / "in-the-way");

    EXPECT_EQ(Do(Command::Go_To_App, 0).status, Status::Ok);
    EXPECT_FALSE(std::filesystem::exists(state.path() / "bank1.bin"));
    EXPECT_TRUE(dev->Active_Bank(1).empty());
}

// The configuration's secrets (banks 2 and 3, the internal data) are kept
// readable by the owner only, whatever the umask; bank 1 as usual.
TEST_F(Device, SecretsAreOwnerOnly)
{
    const auto banks = emptyConfiguration();
    const mode_t umask = ::umask(0);
    Unlock();
    PutConfiguration(banks);
    ASSERT_EQ(Do(Command::Write_Internal, 0x07810, std::string("\x02\x00\x00\x00\x01", 5)).status, Status::Ok);
    ASSERT_EQ(Do(Command::Write_Checksum, 0x07A00, InternalRecord(0x07810, std::string("\0\0\0\1", 4))).status,
              Status::Ok);
    const boot::Answer a = Do(Command::Go_To_App, 0);
    ::umask(umask);
    ASSERT_EQ(a.status, Status::Ok) << a.payload;
    auto others = [&](const char* name) {
        struct stat st{};
        EXPECT_EQ(::stat((state.path() / name).c_str(), &st), 0) << name;
        return st.st_mode & 077;
    };
    EXPECT_EQ(others("bank2.bin"), 0u);
    EXPECT_EQ(others("bank3.bin"), 0u);
    EXPECT_EQ(others("internal.bin"), 0u);
    EXPECT_NE(others("bank1.bin"), 0u);
}

// What a store cut off by a kill or a power cut leaves beside the state
// folder (a whole set of its files) is removed when the device starts again,
// before anyone could read it; what a running writer has there stays.
TEST(DeviceStart, RemovesTheSetsAKilledStoreLeftBehind)
{
    TempDir dir;
    const std::filesystem::path stateDir = dir.path() / "state";
    std::filesystem::create_directory(stateDir);
    Write_File_Atomic(stateDir / "bank1.bin", "active");

    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0); // its number now names no process
    const std::string gone = std::to_string(child);
    const std::filesystem::path leftovers[] = {dir.path() / (".state.tmp-" + gone + "-AbCd12"),
                                               dir.path() / (".state.tmp-" + gone + "-XyZ789")};
    for (const auto& l : leftovers) {
        std::filesystem::create_directory(l);
        Write_File_Atomic(l / "bank2.bin", "secret");
        Write_File_Atomic(l / "bank3.bin", "secret");
    }
    const std::filesystem::path running = dir.path() / (".state.tmp-" + std::to_string(::getpid()) + "-Run123");
    std::filesystem::create_directory(running);

    SimulatedDevice device(stateDir);
    for (const auto& l : leftovers)
        EXPECT_FALSE(std::filesystem::exists(l)) << l;
    EXPECT_TRUE(std::filesystem::exists(running));
    EXPECT_EQ(device.Active_Bank(1), "active");

    // Killed between the two renames of a file system that cannot exchange
    // folders: the old folder, set aside, is put back in its place.
    std::filesystem::rename(stateDir, dir.path() / (".state.old-" + gone + "-Old123"));
    SimulatedDevice restored(stateDir);
    EXPECT_EQ(restored.Active_Bank(1), "active");
}

} // namespace
} // namespace fabrello::device
