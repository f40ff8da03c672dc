#pragma once
// The firmware image file (MASTER/SimZRC.sim) of the simulated converter: a
// 32-byte header and the body. Header, little-endian:
//   0  4  magic "FSIM"           16  4  CRC-32 of the body
//   4  2  format (1)             20  4  load address (0x08000)
//   6  2  header size (32)       24  4  CRC-32 of header bytes 0 ... 23
//   8  2  version major          28  4  reserved, 0
//  10  2  version minor
//  12  4  body length
// The file is exactly header plus body: nothing may follow.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fabrello::boot {

inline constexpr size_t kFirmwareHeaderSize = 32;
inline constexpr uint16_t kFirmwareFormat = 1;

struct FirmwareInfo {
    uint16_t major = 0;
    uint16_t minor = 0;
    uint32_t length = 0; // of the body
    uint32_t bodyCrc = 0;
    uint32_t loadAddress = 0;
    // "1.002": the minor number with three digits, as the product versions are written.
    std::string Version_Text() const;
};

std::string Build_Firmware_Image(uint16_t major, uint16_t minor, std::string_view body,
                                 uint32_t loadAddress);

// The header of a sound image, or nullopt with 'reason' saying what is wrong.
std::optional<FirmwareInfo> Check_Firmware_Image(std::string_view image, std::string* reason = nullptr);

} // namespace fabrello::boot
