/*
 * Turns boot protocol packets into datagram bytes and back, and supplies the command and status
 * texts and the little-endian integer helpers. Encode_To appends one header, the payload and a
 * CRC. Decode checks a received datagram step by step and fills in as much of the packet as it
 * could read.
 */
#include "boot/Protocol.h"

#include "boot/Crc32.h"

#include <cstring>

namespace fabrello::boot {

const char* Command_Name(Command c)
{
    switch (c) {
    case Command::Identify: return "identify";
    case Command::Unlock: return "unlock";
    case Command::Erase: return "erase";
    case Command::Write: return "write";
    case Command::Read: return "read";
    case Command::Write_Checksum: return "write checksum record";
    case Command::Write_Internal: return "write internal data";
    case Command::Go_To_Boot: return "go to boot";
    case Command::Go_To_App: return "go to application";
    }
    // Reached for byte values outside the enum, which Decode can produce from a received command
    // byte.
    return "unknown command";
}

const char* Status_Text(Status s)
{
    switch (s) {
    case Status::Ok: return "done";
    case Status::Bad_Crc: return "the datagram arrived damaged (CRC)";
    case Status::Bad_Version: return "the device speaks another protocol version";
    case Status::Bad_Request: return "the device does not understand the request";
    case Status::Outside_Region: return "the address range lies outside the regions the command may change";
    case Status::Locked: return "the protected area is locked (wrong or missing protection word)";
    case Status::Not_Boot_Mode: return "the device is not in boot mode";
    case Status::Not_Erased: return "the memory was not erased before writing";
    case Status::Image_Invalid: return "the image written does not verify";
    }
    return "unknown status";
}

bool Is_Command(uint8_t value)
{
    // The commands are numbered 0x01 ... 0x09 without gaps, so one range test covers them all.
    return value >= uint8_t(Command::Identify) && value <= uint8_t(Command::Go_To_App);
}

void Put_U16(std::string& out, uint16_t v)
{
    // Low byte first: 0x027E becomes the bytes 7E 02.
    out.push_back(char(v & 0xFF));
    out.push_back(char(v >> 8));
}

void Put_U32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(char((v >> (8 * i)) & 0xFF));
}

uint16_t Get_U16(std::string_view b, size_t o)
{
    // A field that does not fit reads as 0 instead of reading past the end.
    if (o + 2 > b.size())
        return 0;
    return uint16_t(uint8_t(b[o]) | uint8_t(b[o + 1]) << 8);
}

uint32_t Get_U32(std::string_view b, size_t o)
{
    if (o + 4 > b.size())
        return 0;
    return uint32_t(uint8_t(b[o])) | uint32_t(uint8_t(b[o + 1])) << 8
           | uint32_t(uint8_t(b[o + 2])) << 16 | uint32_t(uint8_t(b[o + 3])) << 24;
}

std::string Encode_Identity(const Identity& id)
{
    std::string out;
    // A fixed part of 8 bytes (mode, unlocked, payload size, version), then the name up to the end
    // of the payload with no length or terminator.
    out.push_back(char(id.bootMode ? 1 : 0));
    out.push_back(char(id.unlocked ? 1 : 0));
    Put_U16(out, id.maxPayload);
    Put_U32(out, id.firmwareVersion);
    out += id.name;
    return out;
}

bool Decode_Identity(std::string_view p, Identity& id)
{
    if (p.size() < 8)
        return false;
    id.bootMode = p[0] != 0;
    id.unlocked = p[1] != 0;
    id.maxPayload = Get_U16(p, 2);
    id.firmwareVersion = Get_U32(p, 4);
    id.name.assign(p.substr(8));
    return true;
}

void Encode_To(std::string& out, Command command, bool answer, Status status, uint32_t sequence,
               uint32_t address, std::string_view payload)
{
    // The datagram may be appended after other bytes; 'start' limits the CRC to this datagram
    // alone.
    const size_t start = out.size();
    out.reserve(start + kHeaderSize + payload.size() + kCrcSize);
    // Header: 0-3 magic, 4 version, 5 command with answer bit, 6 status, 7 flags, 8-11 sequence,
    // 12-15 address, 16-17 payload length, 18-19 reserved.
    out.append(reinterpret_cast<const char*>(kMagic), 4);
    out.push_back(char(kProtocolVersion));
    out.push_back(char(uint8_t(command) | (answer ? kAnswerBit : 0)));
    out.push_back(char(status));
    out.push_back(0); // flags, reserved
    Put_U32(out, sequence);
    Put_U32(out, address);
    Put_U16(out, uint16_t(payload.size()));
    Put_U16(out, 0); // reserved
    out.append(payload);
    Put_U32(out, Crc32(out.data() + start, out.size() - start));
}

std::string Encode(const Packet& p)
{
    std::string out;
    Encode_To(out, p.command, p.answer, p.status, p.sequence, p.address, p.payload);
    return out;
}

Decoded Decode(std::string_view d)
{
    Decoded r;
    if (d.size() < kHeaderSize + kCrcSize) {
        r.error = DecodeError::Too_Short;
        return r;
    }
    if (std::memcmp(d.data(), kMagic, 4) != 0) {
        r.error = DecodeError::Not_Ours;
        return r;
    }
    Packet& p = r.packet;
    // The header fields are read before length and CRC are checked, so a Bad_Length or Bad_Crc
    // result still carries the received sequence number for the answer.
    const uint8_t cmd = uint8_t(d[5]);
    p.answer = (cmd & kAnswerBit) != 0;
    p.command = Command(cmd & ~kAnswerBit);
    p.status = Status(uint8_t(d[6]));
    p.sequence = Get_U32(d, 8);
    p.address = Get_U32(d, 12);
    const size_t length = Get_U16(d, 16);
    // The datagram must be exactly header, payload and CRC: a length field of 100 requires 124
    // bytes.
    if (length > kMaxPayload || d.size() != kHeaderSize + length + kCrcSize) {
        r.error = DecodeError::Bad_Length;
        return r;
    }
    // The CRC is checked before version and command, so a damaged byte in either is reported as
    // Bad_Crc, not as another version or an unknown command.
    if (Crc32(d.substr(0, kHeaderSize + length)) != Get_U32(d, kHeaderSize + length)) {
        r.error = DecodeError::Bad_Crc;
        return r;
    }
    if (uint8_t(d[4]) != kProtocolVersion) {
        r.error = DecodeError::Bad_Version;
        return r;
    }
    if (!Is_Command(cmd & ~kAnswerBit)) {
        r.error = DecodeError::Bad_Command;
        return r;
    }
    p.payload.assign(d.substr(kHeaderSize, length));
    return r;
}

} // namespace fabrello::boot
