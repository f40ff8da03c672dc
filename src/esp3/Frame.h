#pragma once
// The frames of the EnOcean Serial Protocol 3 (ESP3), as a USB or serial
// gateway sends them at 57600 8N1:
//
//   0x55 | data length (16 bits, big-endian) | optional length | packet type |
//   CRC8 of those 4 header bytes | data | optional data | CRC8 of data + optional data
//
// CRC8 is the polynomial 0x07 (x^8 + x^2 + x + 1) with initial value 0, not
// reflected. FrameReader takes bytes as they arrive, in pieces of any size,
// and hands out one checked frame at a time from a buffer it allocates once;
// the writers build frames from the same parts.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace fabrello::esp3 {

inline constexpr uint8_t kSync = 0x55;
inline constexpr size_t kHeaderBytes = 6;             // sync, 4 header bytes, header CRC
inline constexpr size_t kMaxDataBytes = 0xFFFF;
inline constexpr size_t kMaxOptionalBytes = 0xFF;
inline constexpr size_t kMaxFrameBytes = kHeaderBytes + kMaxDataBytes + kMaxOptionalBytes + 1;

// Packet types by number.
enum class PacketType : uint8_t {
    RADIO_ERP1 = 0x01,
    RESPONSE = 0x02,
    RADIO_SUB_TEL = 0x03,
    EVENT = 0x04,
    COMMON_COMMAND = 0x05,
    SMART_ACK_COMMAND = 0x06,
    REMOTE_MAN_COMMAND = 0x07,
    RADIO_MESSAGE = 0x09,
    RADIO_ERP2 = 0x0A,
    RADIO_802_15_4 = 0x10,
    COMMAND_2_4 = 0x11,
};

// "RADIO_ERP1", ... or "0x2A" for a number without a name.
std::string Packet_Type_Name(uint8_t type);

// CRC8, polynomial 0x07, initial value 'crc'.
uint8_t Crc8(std::span<const uint8_t> bytes, uint8_t crc = 0);

// One checked frame. The spans point into the reader's buffer or, for a frame
// that arrived whole, into the bytes given to Read: they stay valid until the
// reader is fed again and while those bytes live.
struct Frame {
    uint8_t Type = 0;
    std::span<const uint8_t> Data;
    std::span<const uint8_t> Optional;
    std::span<const uint8_t> Raw; // the whole frame, sync byte to data CRC
};

// What the reader's bytes held so far.
struct ReaderCounters {
    uint64_t Frames = 0;           // frames whose both CRCs were right
    uint64_t Junk_Bytes = 0;       // bytes skipped while looking for a sync byte
    uint64_t Header_Crc_Errors = 0;
    uint64_t Data_Crc_Errors = 0;  // frames dropped for a wrong data CRC
};

class FrameReader {
public:
    enum class Event {
        None,         // every byte given was taken; no frame completed
        Frame,        // Current() holds a checked frame
        DataCrcError, // a frame with a good header but a wrong data CRC was dropped
    };

    // The buffer for the longest frame is allocated here, once.
    FrameReader();

    // Takes bytes from 'in' until a frame completes (or is dropped for its data
    // CRC) or 'in' is used up; 'taken' tells how many bytes were taken. Call
    // again with the rest. After a header with a wrong CRC, the search for the
    // next frame restarts at the byte after that header's sync byte, so a frame
    // that starts inside a damaged header is still found. A frame whose data
    // CRC is wrong is dropped whole. Never throws.
    Event Read(std::span<const uint8_t> in, size_t& taken);

    const Frame& Current() const { return m_frame; }
    // For a DataCrcError: the packet type and lengths of the dropped frame.
    uint8_t Dropped_Type() const { return m_dropType; }
    const ReaderCounters& Counters() const { return m_counters; }
    // True while a frame has begun but not ended (bytes are held back).
    bool In_Frame() const { return m_len > 0; }
    size_t Pending_Bytes() const { return m_len; }
    // Forgets a frame begun but not ended (the counters stay).
    void Drop_Partial() { m_len = 0; }

private:
    Event step(uint8_t b);
    void resyncAfterHeader();

    std::vector<uint8_t> m_buf;
    size_t m_len = 0;   // bytes of the current frame held in m_buf
    size_t m_total = 0; // its length once the header is known
    Frame m_frame;
    uint8_t m_dropType = 0;
    ReaderCounters m_counters;
};

// Writes a frame into 'out'; returns its length, or 0 when 'out' is too small
// or a part is too long for the format (data over 65535, optional over 255 bytes).
size_t Write_Frame(uint8_t type, std::span<const uint8_t> data, std::span<const uint8_t> optional,
                   std::span<uint8_t> out);
// The same as a new byte vector; throws fabrello::Error when a part is too long.
std::vector<uint8_t> Frame_Bytes(uint8_t type, std::span<const uint8_t> data,
                                 std::span<const uint8_t> optional = {});

} // namespace fabrello::esp3
