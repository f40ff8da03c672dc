#pragma once
// RADIO_ERP1 packets: one EnOcean radio telegram as a gateway received it.
//
//   data:     RORG | user data (1 ... n bytes) | sender ID (4 bytes, big-endian) | status
//   optional: SubTelNum | destination ID (4 bytes) | dBm | security level
//
// The status byte holds the repeater count in its low nibble; for RPS
// telegrams (RORG 0xF6) bit 5 is T21 and bit 4 is NU. The gateway gives the
// signal strength as a positive number: 0x2D means -45 dBm.
#include "esp3/Frame.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace fabrello::esp3 {

inline constexpr uint8_t kRorgRps = 0xF6;
inline constexpr uint8_t kRorg1bs = 0xD5;
inline constexpr uint8_t kRorg4bs = 0xA5;
inline constexpr uint8_t kRorgVld = 0xD2;
inline constexpr uint8_t kRorgUte = 0xD4;
inline constexpr uint32_t kBroadcast = 0xFFFFFFFF;

struct Erp1 {
    uint8_t Rorg = 0;
    std::span<const uint8_t> Data; // the user data between RORG and sender ID
    uint32_t Sender = 0;
    uint8_t Status = 0;

    bool Has_Optional = false;     // the optional data held all 7 bytes
    uint8_t Sub_Tel_Num = 0;
    uint32_t Destination = kBroadcast;
    int Dbm = 0;                   // negative, e.g. -45
    uint8_t Security_Level = 0;

    unsigned Repeater_Count() const { return Status & 0x0F; }
    bool T21() const { return (Status & 0x20) != 0; }
    bool NU() const { return (Status & 0x10) != 0; }
};

// Splits a RADIO_ERP1 frame; false when the frame is of another type or its
// data is shorter than RORG, one data byte, sender ID and status (7 bytes).
// 'out.Data' points into the frame.
bool Parse_Erp1(const Frame& frame, Erp1& out);

// The parts of a telegram to write into a frame.
struct Erp1Parts {
    uint8_t Rorg = 0;
    std::vector<uint8_t> Data;
    uint32_t Sender = 0;
    uint8_t Status = 0;
    bool With_Optional = true;
    uint8_t Sub_Tel_Num = 1;
    uint32_t Destination = kBroadcast;
    int Dbm = -60;
    uint8_t Security_Level = 0;
};

// A whole RADIO_ERP1 frame; throws fabrello::Error when the data is too long.
std::vector<uint8_t> Erp1_Frame(const Erp1Parts& parts);

} // namespace fabrello::esp3
