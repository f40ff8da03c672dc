/*
 * Builds the 2048-byte general-settings block in a member array and copies it out. Reset writes
 * the starting values, Read_Ethernet overwrites the address octets from ParGen, and the two Store
 * calls record where banks 2 and 3 lie. Finish then writes the checksum and copies the block out,
 * so it must come last: a byte changed after it is not covered by the stored sum. Set_U32 and
 * Set_U16 store values little-endian, and U32 reads them back the same way.
 */
#include "image/GeneralBlock.h"

#include "base/IntFromText.h"
#include "base/Xml.h"

#include <cstring>
#include <string>

namespace fabrello::image {
namespace {

// Four octets read from ELEMENT1 ... ELEMENT4, each with its default, low 8 bits kept.
void readOctets(const parameters::ParGenFile& parGen, const char* const (&names)[4],
                const int (&defaults)[4], uint8_t* out)
{
    // An absent element takes its default outright, while a present one goes through Int_From_Text
    // with the same default. Only the low byte survives the cast, so a text of 300 stores 44.
    for (int i = 0; i < 4; ++i) {
        auto text = parGen.Text(names[i]);
        int32_t v = text ? Int_From_Text(*text, defaults[i]) : defaults[i];
        out[i] = uint8_t(v);
    }
}

// A feature flag of the Ethernet settings counts only when its text is exactly "1".
bool flagSet(const parameters::ParGenFile& parGen, const char* name)
{
    // Anything else, such as "true", " 1" or a missing element, leaves the flag off.
    auto text = parGen.Text(name);
    return text && *text == "1";
}

} // namespace

void GeneralBlock::Reset()
{
    // Zeroing first means that every byte not set below, up to the checksum slot, is 0 in the
    // block.
    m_bytes.fill(0);
    Set_U32(0x000, 250000);
    Set_U32(0x004, 250000);
    Set_U32(0x00C, 9600);
    const uint8_t ip[4] = {192, 168, 2, 205};
    const uint8_t mask[4] = {255, 255, 255, 0};
    std::memcpy(&m_bytes[kIpOffset], ip, 4);
    std::memcpy(&m_bytes[kMaskOffset], mask, 4);
    std::memset(&m_bytes[kGatewayOffset], 255, 4); // no gateway
    Set_U16(0x034, 10000);
    Set_U16(0x036, 10001);
    Set_U16(0x038, 10001);
    std::memset(&m_bytes[0x1B4], 8, 8);
}

void GeneralBlock::Read_Ethernet(const parameters::ParGenFile& parGen)
{
    static const int kIp[4] = {192, 168, 0, 10};
    static const int kMask[4] = {255, 255, 255, 0};
    static const int kGateway[4] = {192, 168, 0, 1};
    static const int kDns[4] = {8, 8, 8, 8};
    using namespace parameters;
    // The gateway octets are read even when the gateway is disabled and are then overwritten
    // below, so the flag alone decides whether they reach the block.
    readOctets(parGen, pargen::Ethernet_IP, kIp, &m_bytes[kIpOffset]);
    readOctets(parGen, pargen::Ethernet_SM, kMask, &m_bytes[kMaskOffset]);
    readOctets(parGen, pargen::Ethernet_GAT, kGateway, &m_bytes[kGatewayOffset]);
    // 255.255.255.255 tells the firmware that there is no gateway (no DNS).
    if (!flagSet(parGen, pargen::Ethernet_EN_GAT))
        std::memset(&m_bytes[kGatewayOffset], 255, 4);
    readOctets(parGen, pargen::Ethernet_DNS, kDns, &m_bytes[kDnsOffset]);
    if (!flagSet(parGen, pargen::Ethernet_EN_DNS))
        std::memset(&m_bytes[kDnsOffset], 255, 4);
}

void GeneralBlock::Store_MQTT_Address(uint32_t address)
{
    Set_U32(kMqttAddressOffset, address);
}

void GeneralBlock::Store_EnOcean_Address(uint32_t address)
{
    Set_U32(kEnOceanAddressOffset, address);
    // Reset leaves 0 at the flag's offset, so the flag reads 1 only after an EnOcean address has
    // been stored.
    Set_U32(kEnOceanFlagOffset, 1);
}

void GeneralBlock::Finish(uint8_t* bank1)
{
    // The sum covers bytes 0 ... 0x7FB, which excludes its own slot, so writing it cannot change
    // it. 'bank1' must hold at least kSize bytes.
    Set_U32(kChecksumOffset, Checksum(m_bytes.data()));
    std::memcpy(bank1, m_bytes.data(), kSize);
}

uint32_t GeneralBlock::U32(size_t offset) const
{
    // Little-endian: the bytes 0x90 0xD0 0x03 0x00 give 250000.
    return uint32_t(m_bytes[offset]) | uint32_t(m_bytes[offset + 1]) << 8
           | uint32_t(m_bytes[offset + 2]) << 16 | uint32_t(m_bytes[offset + 3]) << 24;
}

void GeneralBlock::Set_U32(size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        m_bytes[offset + size_t(i)] = uint8_t(value >> (8 * i));
}

void GeneralBlock::Set_U16(size_t offset, uint16_t value)
{
    m_bytes[offset] = uint8_t(value);
    m_bytes[offset + 1] = uint8_t(value >> 8);
}

uint32_t GeneralBlock::Checksum(const uint8_t* block)
{
    uint32_t sum = 0;
    // There are 2044 bytes of at most 255 each, so the sum stays at or below 521220 and never
    // wraps.
    for (size_t i = 0; i < kChecksumOffset; ++i)
        sum += block[i];
    return sum;
}

} // namespace fabrello::image
