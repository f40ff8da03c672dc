#pragma once
// Reads bank files back into the compiler's records: the answer to "what exactly
// will the device get?" and the proof that the compiler is consistent. Every
// pointer is followed and must land inside its bank on the records it announces
// or on a 0-terminated text; counts, lengths, the checksum and the fixed values
// are verified, and the decoded records, laid out again, must give the very
// same bytes.
#include "image/EnOceanTables.h"
#include "image/MqttConfig.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fabrello::image {

struct GeneralInfo {
    uint32_t ChecksumStored = 0;
    uint32_t ChecksumComputed = 0;
    std::array<uint8_t, 4> Ip{}, Mask{}, Gateway{}, Dns{};
    uint32_t MqttAddress = 0;   // offset 0x590
    uint32_t EnOceanAddress = 0; // offset 0x604
    uint32_t EnOceanFlag = 0;    // offset 0x608
};

struct InspectReport {
    std::array<bool, 3> Present{};  // the bank file exists
    std::array<size_t, 3> Size{};   // its size in bytes
    std::array<bool, 3> Decoded{};  // its records could be read

    GeneralInfo General;              // bank 1
    uint32_t DeviceCount = 0;         // bank 2 header
    uint32_t FirstDeviceAddress = 0;
    EnOceanDeviceTable Devices;       // bank 2, addresses as device addresses
    TMQTT MQTT;                       // bank 3, offsets inside the bank

    std::vector<std::string> Problems; // empty when every check passed
    bool Ok() const { return Problems.empty(); }
};

// Decodes and checks three banks; a missing bank is nullopt.
InspectReport Inspect_Banks(std::optional<std::string_view> bank1,
                            std::optional<std::string_view> bank2,
                            std::optional<std::string_view> bank3);

// Reads bin/bank1.bin ... bin/bank3.bin of a configuration folder and inspects them.
InspectReport Inspect_Bank_Files(const std::filesystem::path& projectDir);

} // namespace fabrello::image
