#pragma once
// Bank 1: the fixed 2048-byte block of general settings with its checksum.
// Only the Ethernet settings and the addresses of banks 2 and 3 change in this
// build; the other values belong to the firmware and are written as given.
#include <array>
#include <cstddef>
#include <cstdint>
#include <pugixml.hpp>

#include "parameters/ParGenFile.h"

namespace fabrello::image {

class GeneralBlock {
public:
    static constexpr size_t kSize = 2048;
    static constexpr size_t kIpOffset = 0x028;
    static constexpr size_t kMaskOffset = 0x02C;
    static constexpr size_t kGatewayOffset = 0x030;
    static constexpr size_t kDnsOffset = 0x58C;
    static constexpr size_t kMqttAddressOffset = 0x590;
    static constexpr size_t kEnOceanAddressOffset = 0x604;
    static constexpr size_t kEnOceanFlagOffset = 0x608;
    static constexpr size_t kChecksumOffset = 0x7FC;

    GeneralBlock() { Reset(); }

    // All bytes 0, then the initial values.
    void Reset();
    // The Ethernet settings of ParGen.xml (read with ParGen_Compiler_Policy).
    void Read_Ethernet(const parameters::ParGenFile& parGen);
    // 0x80000 at 0x590: where the firmware finds the MQTT configuration.
    void Store_MQTT_Address(uint32_t address);
    // 0xA0000 at 0x604 and 1 at 0x608: the EnOcean table header.
    void Store_EnOcean_Address(uint32_t address);
    // The checksum into 0x7FC, then the 2048 bytes into 'bank1'.
    void Finish(uint8_t* bank1);

    uint32_t U32(size_t offset) const;
    void Set_U32(size_t offset, uint32_t value);
    void Set_U16(size_t offset, uint16_t value);
    const std::array<uint8_t, kSize>& Bytes() const { return m_bytes; }

    // The unsigned 32-bit sum of bytes 0 ... 0x7FB of a 2048-byte block.
    static uint32_t Checksum(const uint8_t* block);

private:
    std::array<uint8_t, kSize> m_bytes{};
};

} // namespace fabrello::image
