// Splitting a dotted address and listing serial ports.
#include "shell/NetworkHelpers.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <set>

using namespace fabrello::shell;

// Each case pairs an input with whether Split_IP_Address accepts it. Blanks and tabs around a part
// are dropped. Leading zeros and prefixed forms such as "0xFF" are kept as text. Every part must
// convert to a number from 0 to 255, and there must be exactly three dots' worth of parts, so
// "1.2.3.4.5" fails because its fourth part "4.5" does not convert.
TEST(SplitIpAddress, SplitsAndChecksTheFourParts)
{
    struct Case {
        const char* text;
        bool ok;
        std::array<std::string, 4> parts;  // checked on success only
    };
    const Case cases[] = {
        {"192.168.2.205", true, {"192", "168", "2", "205"}},
        {"  192 . 168 .\t2 . 205  ", true, {"192", "168", "2", "205"}},
        {"010.0.0.1", true, {"010", "0", "0", "1"}},
        {"$C0.168.2.1", true, {"$C0", "168", "2", "1"}},
        {"0xFF.0x0.0.255", true, {"0xFF", "0x0", "0", "255"}},
        {"0.0.0.0", true, {"0", "0", "0", "0"}},
        {"192.168.2", false, {}},
        {"1.2.3.4.5", false, {}},   // the fourth part is "4.5"
        {"256.1.1.1", false, {}},
        {"1.1.1.256", false, {}},
        {"-1.1.1.1", false, {}},
        {"1..2.3", false, {}},      // an empty part does not convert
        {"a.b.c.d", false, {}},
        {"", false, {}},
        {"192168", false, {}},
        {"1.2.3.", false, {}},
    };
    for (const auto& c : cases) {
        // A fresh array for each case, so a rejected input's partial output is never compared with
        // the next case.
        std::array<std::string, 4> parts;
        EXPECT_EQ(Split_IP_Address(c.text, parts), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(parts, c.parts) << c.text;
        }
    }
}

// Numbers map in blocks of 32. 1..32 become ttyS0..ttyS31, 33..64 become ttyUSB0..ttyUSB31, and
// 65..96 become ttyACM0..ttyACM31. For example, 34 is the second USB node, ttyUSB1. Anything
// outside 1..96 gives an empty path.
TEST(ComPorts, NumbersMapToDeviceNodesInFixedBlocks)
{
    struct Case {
        int number;
        const char* device;
    };
    const Case cases[] = {
        {1, "/dev/ttyS0"},    {32, "/dev/ttyS31"},   {33, "/dev/ttyUSB0"}, {64, "/dev/ttyUSB31"},
        {65, "/dev/ttyACM0"}, {96, "/dev/ttyACM31"}, {97, ""},             {256, ""},
        {0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(COM_Port_Device(c.number).string(), c.device) << c.number;
}

TEST(ComPorts, ListsThePortsTheProbeFindsInAscendingOrder)
{
    std::set<std::string> present = {"/dev/ttyACM0", "/dev/ttyS0", "/dev/ttyUSB1", "/dev/ttyS3"};
    int probed = 0;
    // The probe is injected, so the list can be tested without hardware. It is called with each
    // candidate device path and decides whether that port is present.
    auto ports = List_COM_Ports([&](const std::filesystem::path& device) {
        ++probed;
        return present.count(device.string()) > 0;
    });
    // Each found node is turned back into its number as text: ttyS0 gives 1, ttyS3 gives 4,
    // ttyUSB1 gives 33+1=34, and ttyACM0 gives 65.
    EXPECT_EQ(ports, (std::vector<std::string>{"1", "4", "34", "65"}));
    // Every number of the three blocks is probed exactly once, even after matches have been found.
    EXPECT_EQ(probed, 96);
    EXPECT_TRUE(List_COM_Ports([](const std::filesystem::path&) { return false; }).empty());
}

TEST(ComPorts, ProbeRefusesWhatIsNoSerialPort)
{
    fabrello::test::TempDir dir;
    fabrello::test::Write_All(dir / "ttyS0", "not a device");
    EXPECT_FALSE(Probe_Serial_Device(dir / "ttyS0"));          // a plain file
    EXPECT_FALSE(Probe_Serial_Device(dir / "ttyUSB7"));        // no such node
    // /dev/null is a character device but not a terminal, so being a device node alone is not
    // enough.
    EXPECT_FALSE(Probe_Serial_Device("/dev/null"));            // a device, but no terminal
    // The real list runs and holds only numbers of the three blocks.
    for (const auto& n : List_COM_Ports()) {
        int v = std::stoi(n);
        EXPECT_TRUE(v >= 1 && v <= 96) << n;
    }
}
