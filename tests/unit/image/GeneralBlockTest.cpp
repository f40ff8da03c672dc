// Bank 1: initial values, the Ethernet settings of ParGen.xml and the checksum.
#include "ImageTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>

namespace fabrello::image::test {
namespace {

// Dotted form of four bytes, lowest offset first. The uint8_t casts stop bytes above 127 from
// printing as negative numbers.
std::string octetsAt(std::string_view bank, size_t offset)
{
    return std::to_string(uint8_t(bank[offset])) + "." + std::to_string(uint8_t(bank[offset + 1])) + "."
           + std::to_string(uint8_t(bank[offset + 2])) + "." + std::to_string(uint8_t(bank[offset + 3]));
}

// Checks what every bank 1 shares: 2048 bytes, and a checksum at 0x7FC equal to the byte sum of
// everything before it. It also checks the fixed values and the bank addresses 0x80000 (the bank 3
// address the inspector checks at 0x590) and 0xA0000, where bank 2's records are addressed.
void expectBlockInvariants(std::string_view bank)
{
    ASSERT_EQ(bank.size(), 2048u);
    uint32_t sum = 0;
    for (size_t i = 0; i < 0x7FC; ++i)
        sum += uint8_t(bank[i]);
    EXPECT_EQ(U32_At(bank, 0x7FC), sum);
    EXPECT_EQ(U32_At(bank, 0x590), 0x80000u);
    EXPECT_EQ(U32_At(bank, 0x604), 0xA0000u);
    EXPECT_EQ(U32_At(bank, 0x608), 1u);
    // The firmware's fixed values.
    EXPECT_EQ(U32_At(bank, 0x000), 250000u);
    EXPECT_EQ(U32_At(bank, 0x004), 250000u);
    EXPECT_EQ(U32_At(bank, 0x00C), 9600u);
    EXPECT_EQ(U16_At(bank, 0x034), 10000u);
    EXPECT_EQ(U16_At(bank, 0x036), 10001u);
    EXPECT_EQ(U16_At(bank, 0x038), 10001u);
    for (size_t i = 0x1B4; i < 0x1BC; ++i)
        EXPECT_EQ(uint8_t(bank[i]), 8u) << i;
}

TEST(GeneralBlock, WithoutParGenKeepsTheInitialValuesAndEveryOtherByteIsZero)
{
    Project p;
    std::string_view bank = p.Build().Bank_Bytes(1);
    expectBlockInvariants(bank);
    EXPECT_EQ(octetsAt(bank, 0x028), "192.168.2.205");
    EXPECT_EQ(octetsAt(bank, 0x02C), "255.255.255.0");
    EXPECT_EQ(octetsAt(bank, 0x030), "255.255.255.255");
    EXPECT_EQ(octetsAt(bank, 0x58C), "0.0.0.0");

    // Every byte not named by the layout is 0.
    std::string named(2048, '\0');
    // The fields the layout fills. 0x028 covers IP, mask and gateway; 0x034 holds three 16-bit
    // values; 0x58C holds the DNS and the 0x590 address; 0x604 holds 0xA0000 and the 1.
    for (auto [at, n] : std::initializer_list<std::pair<size_t, size_t>>{
             {0x000, 4}, {0x004, 4}, {0x00C, 4}, {0x028, 12}, {0x034, 6}, {0x1B4, 8},
             {0x58C, 8}, {0x604, 8}, {0x7FC, 4}})
        for (size_t i = at; i < at + n; ++i)
            named[i] = 1;
    for (size_t i = 0; i < 2048; ++i) {
        if (!named[i]) {
            ASSERT_EQ(bank[i], 0) << "offset " << i;
        }
    }
    // The checksum of the initial block, worked out by hand: 250000 twice
    // (0x90+0xD0+0x03 each), 9600 (0x80+0x25), the addresses, the octets.
    uint32_t expected = 2 * (0x90 + 0xD0 + 0x03) + (0x80 + 0x25) + (192 + 168 + 2 + 205)
                        + (255 * 3) + (255 * 4) + (0x10 + 0x27) + 2 * (0x11 + 0x27) + 64
                        + 0x08 + 0x0A + 1;
    // The last three terms are the nonzero bytes of 0x80000, 0xA0000 and 1, and 64 is the eight
    // bytes of value 8. 10000 is 0x2710 and 10001 is 0x2711.
    EXPECT_EQ(U32_At(bank, 0x7FC), expected);
}

struct EthernetCase {
    const char* name;
    std::string elements;
    const char* ip;
    const char* mask;
    const char* gateway;
    const char* dns;
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const EthernetCase& c, std::ostream* os) { *os << c.name; }

class Ethernet : public ::testing::TestWithParam<EthernetCase> {};

TEST_P(Ethernet, ReadsOctetsWithDefaultsAndTheEnableRules)
{
    const auto& c = GetParam();
    Project p;
    p.ParGen(c.elements);
    std::string_view bank = p.Build().Bank_Bytes(1);
    expectBlockInvariants(bank);
    EXPECT_EQ(octetsAt(bank, 0x028), c.ip);
    EXPECT_EQ(octetsAt(bank, 0x02C), c.mask);
    EXPECT_EQ(octetsAt(bank, 0x030), c.gateway);
    EXPECT_EQ(octetsAt(bank, 0x58C), c.dns);
}

// Builds the elements prefix1 to prefix4, one per octet, in order.
std::string octets(const char* prefix, const char* a, const char* b, const char* c, const char* d)
{
    std::string out;
    const char* v[4] = {a, b, c, d};
    for (int i = 0; i < 4; ++i)
        out += std::string("<") + prefix + char('1' + i) + ">" + v[i] + "</" + prefix + char('1' + i) + ">";
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    ParGen, Ethernet,
    ::testing::Values(
        EthernetCase{"EmptyFileTakesTheReadingDefaults", "", "192.168.0.10", "255.255.255.0",
                     "255.255.255.255", "255.255.255.255"},
        EthernetCase{"GatewayEnabledDnsDisabled",
                     octets("Ethernet_IP", "10", "0", "0", "7") + octets("Ethernet_GAT", "10", "0", "0", "1")
                         + "<Ethernet_EN_GAT>1</Ethernet_EN_GAT><Ethernet_EN_DNS>0</Ethernet_EN_DNS>",
                     "10.0.0.7", "255.255.255.0", "10.0.0.1", "255.255.255.255"},
        EthernetCase{"EnableTextTrueIsNotSet",
                     octets("Ethernet_GAT", "10", "0", "0", "1") + "<Ethernet_EN_GAT>true</Ethernet_EN_GAT>",
                     "192.168.0.10", "255.255.255.0", "255.255.255.255", "255.255.255.255"},
        EthernetCase{"DnsEnabledWithItsDefaults", "<Ethernet_EN_DNS>1</Ethernet_EN_DNS>", "192.168.0.10",
                     "255.255.255.0", "255.255.255.255", "8.8.8.8"},
        EthernetCase{"LowEightBitsAndUnconvertibleTexts",
                     octets("Ethernet_IP", "300", " $0A", "x", "-1") + octets("Ethernet_SM", "", "0x1FF", "7 ", "0")
                         + octets("Ethernet_DNS", "1", "1", "1", "1") + "<Ethernet_EN_DNS>1</Ethernet_EN_DNS>",
                     "44.10.0.255", "255.255.255.0", "255.255.255.255", "1.1.1.1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GeneralBlock, UnparsableParGenAbortsTheBuild)
{
    Project p;
    fabrello::test::Write_All(p.ws.ParGen_File, "<Par_Gen><Ethernet_IP1>10</Par_Gen>");
    try {
        p.Build();
        FAIL() << "the build went on";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("ParGen.xml"), std::string::npos) << e.what();
    }
    // The failed build leaves the image incomplete.
    EXPECT_FALSE(p.image->Complete());
}

} // namespace
} // namespace fabrello::image::test
