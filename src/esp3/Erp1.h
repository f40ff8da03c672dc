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
// 'out.Data' points into the frame. Inline: the converter calls it per telegram.
inline bool Parse_Erp1(const Frame& frame, Erp1& out)
{
    constexpr size_t kMin = 1 + 1 + 4 + 1;
    if (frame.Type != uint8_t(PacketType::RADIO_ERP1) || frame.Data.size() < kMin)
        return false;
    auto be32 = [](const uint8_t* p) {
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
    };
    const uint8_t* d = frame.Data.data();
    const size_t n = frame.Data.size();
    out.Rorg = d[0];
    out.Data = frame.Data.subspan(1, n - 6);
    out.Sender = be32(d + n - 5);
    out.Status = d[n - 1];
    out.Has_Optional = frame.Optional.size() >= 7;
    if (out.Has_Optional) {
        const uint8_t* o = frame.Optional.data();
        out.Sub_Tel_Num = o[0];
        out.Destination = be32(o + 1);
        out.Dbm = -int(o[5]);
        out.Security_Level = o[6];
    } else {
        out.Sub_Tel_Num = 0;
        out.Destination = kBroadcast;
        out.Dbm = 0;
        out.Security_Level = 0;
    }
    return true;
}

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
