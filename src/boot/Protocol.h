#pragma once
// The datagrams of our UDP boot protocol (doc/boot-protocol.md): one request,
// one answer, each a 20-byte header, at most 1024 bytes of payload and a CRC-32
// over everything before it. Integers are little-endian. An answer repeats the
// request's command (with the answer bit set), sequence number and address, and
// carries a status.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fabrello::boot {

inline constexpr uint8_t kMagic[4] = {'F', 'B', 'O', 'T'};
inline constexpr uint8_t kProtocolVersion = 1;
inline constexpr size_t kHeaderSize = 20;
inline constexpr size_t kCrcSize = 4;
inline constexpr size_t kMaxPayload = 1024;
inline constexpr size_t kMaxDatagram = kHeaderSize + kMaxPayload + kCrcSize;
inline constexpr uint8_t kAnswerBit = 0x80;

enum class Command : uint8_t {
    Identify = 0x01,       // who are you, which mode, which firmware
    Unlock = 0x02,         // protection word at the protection address
    Erase = 0x03,          // payload: length (u32); bytes become 0xFF
    Write = 0x04,          // payload: the bytes
    Read = 0x05,           // payload: length (u16); answer payload: the bytes
    Write_Checksum = 0x06, // checksum record: command, start, length, checksum
    Write_Internal = 0x07, // internal data in the protected area: command, bytes
    Go_To_Boot = 0x08,     // leave the application for the boot loader
    Go_To_App = 0x09,      // verify what was written, make it active, start the application
};

enum class Status : uint8_t {
    Ok = 0,
    Bad_Crc = 1,        // the request arrived damaged: send it again
    Bad_Version = 2,    // another protocol version
    Bad_Request = 3,    // unknown command or malformed payload
    Outside_Region = 4, // the range is not inside one region that the command may touch
    Locked = 5,         // the memory is locked: unlock first (or the protection word is wrong)
    Not_Boot_Mode = 6,  // the application runs: go to boot first
    Not_Erased = 7,     // write into a region that was not erased in this session
    Image_Invalid = 8,  // what was written does not verify (payload: the reason)
};

// A readable name of a command and a sentence for a status (English, for logs and messages).
const char* Command_Name(Command c);
const char* Status_Text(Status s);
bool Is_Command(uint8_t value);

struct Packet {
    Command command = Command::Identify;
    bool answer = false;
    Status status = Status::Ok;
    uint32_t sequence = 0;
    uint32_t address = 0;
    std::string payload;
};

// The datagram bytes of a packet. The payload must not exceed kMaxPayload.
std::string Encode(const Packet& packet);
// Appends the datagram to 'out' without building a Packet (the transfer's hot path).
void Encode_To(std::string& out, Command command, bool answer, Status status, uint32_t sequence,
               uint32_t address, std::string_view payload);

enum class DecodeError {
    None,
    Too_Short,   // shorter than header and CRC
    Not_Ours,    // wrong magic: someone else's datagram, ignored
    Bad_Length,  // the length field does not match the datagram size
    Bad_Crc,     // the CRC does not match
    Bad_Version, // sound datagram of another protocol version
    Bad_Command, // sound datagram with an unknown command
};

struct Decoded {
    DecodeError error = DecodeError::None;
    // Filled as far as the header could be read: with Bad_Length or Bad_Crc the
    // sequence number is the one received, which may itself be damaged.
    Packet packet;
};

Decoded Decode(std::string_view datagram);

// The payload of the answer to Identify: mode (1 boot loader, 0 application),
// unlocked (1/0), the largest payload (u16), the firmware version (u32,
// major << 16 | minor, 0 when there is none), then the device's name.
struct Identity {
    bool bootMode = true;
    bool unlocked = false;
    uint16_t maxPayload = 0;
    uint32_t firmwareVersion = 0;
    std::string name;
};
std::string Encode_Identity(const Identity& id);
// False when the payload is too short to be an identity.
bool Decode_Identity(std::string_view payload, Identity& id);

// Little-endian helpers for payloads.
void Put_U16(std::string& out, uint16_t v);
void Put_U32(std::string& out, uint32_t v);
uint16_t Get_U16(std::string_view bytes, size_t offset);
uint32_t Get_U32(std::string_view bytes, size_t offset);

} // namespace fabrello::boot
