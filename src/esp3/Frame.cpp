#include "esp3/Frame.h"

#include "base/Error.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace fabrello::esp3 {
namespace {

// kCrcTables[0] is the usual table: the CRC of one byte from CRC 0.
// kCrcTables[k] is that CRC followed by k zero bytes. As the CRC is linear,
// eight bytes b0 ... b7 from CRC c give
//   T7[c ^ b0] ^ T6[b1] ^ ... ^ T0[b7],
// eight independent look-ups instead of a chain of eight: a frame's check
// waits for one look-up per eight bytes, not one per byte.
constexpr std::array<std::array<uint8_t, 256>, 8> makeCrcTables()
{
    std::array<std::array<uint8_t, 256>, 8> t{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 0x80) ? ((c << 1) ^ 0x07) : (c << 1);
        t[0][i] = uint8_t(c);
    }
    for (size_t k = 1; k < 8; ++k)
        for (unsigned i = 0; i < 256; ++i)
            t[k][i] = t[0][t[k - 1][i]];
    return t;
}

constexpr auto kCrcTables = makeCrcTables();

} // namespace

uint8_t Crc8(std::span<const uint8_t> bytes, uint8_t crc)
{
    const auto& t = kCrcTables;
    const uint8_t* p = bytes.data();
    size_t n = bytes.size();
    for (; n >= 8; p += 8, n -= 8)
        crc = uint8_t(t[7][uint8_t(crc ^ p[0])] ^ t[6][p[1]] ^ t[5][p[2]] ^ t[4][p[3]] ^ t[3][p[4]] ^
                      t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]]);
    if (n >= 4) {
        crc = uint8_t(t[3][uint8_t(crc ^ p[0])] ^ t[2][p[1]] ^ t[1][p[2]] ^ t[0][p[3]]);
        p += 4;
        n -= 4;
    }
    for (; n > 0; ++p, --n)
        crc = t[0][uint8_t(crc ^ *p)];
    return crc;
}

std::string Packet_Type_Name(uint8_t type)
{
    switch (PacketType(type)) {
    case PacketType::RADIO_ERP1: return "RADIO_ERP1";
    case PacketType::RESPONSE: return "RESPONSE";
    case PacketType::RADIO_SUB_TEL: return "RADIO_SUB_TEL";
    case PacketType::EVENT: return "EVENT";
    case PacketType::COMMON_COMMAND: return "COMMON_COMMAND";
    case PacketType::SMART_ACK_COMMAND: return "SMART_ACK_COMMAND";
    case PacketType::REMOTE_MAN_COMMAND: return "REMOTE_MAN_COMMAND";
    case PacketType::RADIO_MESSAGE: return "RADIO_MESSAGE";
    case PacketType::RADIO_ERP2: return "RADIO_ERP2";
    case PacketType::RADIO_802_15_4: return "RADIO_802_15_4";
    case PacketType::COMMAND_2_4: return "COMMAND_2_4";
    }
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", unsigned(type));
    return buf;
}

FrameReader::FrameReader() : m_buf(kMaxFrameBytes) {}

void FrameReader::resyncAfterHeader()
{
    // The sync byte was not the start of a frame: look again from the byte after it.
    uint8_t rest[kHeaderBytes - 1];
    std::memcpy(rest, m_buf.data() + 1, sizeof rest);
    m_len = 0;
    ++m_counters.Junk_Bytes;
    // Five bytes cannot complete a header, so this never yields a frame.
    for (uint8_t b : rest)
        step(b);
}

FrameReader::Event FrameReader::step(uint8_t b)
{
    if (m_len == 0) {
        if (b == kSync)
            m_buf[m_len++] = b;
        else
            ++m_counters.Junk_Bytes;
        return Event::None;
    }
    m_buf[m_len++] = b;
    if (m_len < kHeaderBytes)
        return Event::None;
    if (m_len == kHeaderBytes) {
        const uint8_t* h = m_buf.data();
        if (Crc8({h + 1, 4}) != h[5]) {
            ++m_counters.Header_Crc_Errors;
            resyncAfterHeader();
            return Event::None;
        }
        const size_t dataLen = size_t(h[1]) << 8 | h[2];
        m_total = kHeaderBytes + dataLen + h[3] + 1;
        return Event::None;
    }
    if (m_len < m_total)
        return Event::None;

    // Complete: check the data CRC.
    const uint8_t* f = m_buf.data();
    const size_t dataLen = size_t(f[1]) << 8 | f[2];
    const size_t optLen = f[3];
    const size_t total = m_total;
    m_len = 0;
    if (Crc8({f + kHeaderBytes, dataLen + optLen}) != f[total - 1]) {
        ++m_counters.Data_Crc_Errors;
        m_dropType = f[4];
        return Event::DataCrcError;
    }
    ++m_counters.Frames;
    m_frame.Type = f[4];
    m_frame.Data = {f + kHeaderBytes, dataLen};
    m_frame.Optional = {f + kHeaderBytes + dataLen, optLen};
    m_frame.Raw = {f, total};
    return Event::Frame;
}

FrameReader::Event FrameReader::Read(std::span<const uint8_t> in, size_t& taken)
{
    size_t i = 0;
    const size_t n = in.size();
    while (i < n) {
        if (m_len == 0) {
            // Skip to the next sync byte in one go (mostly it is the next byte).
            if (in[i] != kSync) {
                const void* p = std::memchr(in.data() + i, kSync, n - i);
                const size_t at = p ? size_t(static_cast<const uint8_t*>(p) - in.data()) : n;
                m_counters.Junk_Bytes += at - i;
                i = at;
                if (i == n)
                    break;
            }
            // A whole frame in the input with a good header: checked where it
            // lies, without a copy. Anything else goes byte by byte below.
            const uint8_t* h = in.data() + i;
            if (n - i >= kHeaderBytes && Crc8({h + 1, 4}) == h[5]) {
                const size_t dataLen = size_t(h[1]) << 8 | h[2];
                const size_t total = kHeaderBytes + dataLen + h[3] + 1;
                if (n - i >= total) {
                    i += total;
                    taken = i;
                    if (Crc8({h + kHeaderBytes, dataLen + h[3]}) != h[total - 1]) {
                        ++m_counters.Data_Crc_Errors;
                        m_dropType = h[4];
                        return Event::DataCrcError;
                    }
                    ++m_counters.Frames;
                    m_frame.Type = h[4];
                    m_frame.Data = {h + kHeaderBytes, dataLen};
                    m_frame.Optional = {h + kHeaderBytes + dataLen, h[3]};
                    m_frame.Raw = {h, total};
                    return Event::Frame;
                }
            }
        } else if (m_len >= kHeaderBytes && m_len + 1 < m_total) {
            // Inside the body: copy all but the frame's last byte at once; the
            // last byte goes through step(), which checks the frame.
            const size_t k = std::min(n - i, m_total - 1 - m_len);
            std::memcpy(m_buf.data() + m_len, in.data() + i, k);
            m_len += k;
            i += k;
            continue;
        }
        const Event e = step(in[i++]);
        if (e != Event::None) {
            taken = i;
            return e;
        }
    }
    taken = n;
    return Event::None;
}

size_t Write_Frame(uint8_t type, std::span<const uint8_t> data, std::span<const uint8_t> optional,
                   std::span<uint8_t> out)
{
    if (data.size() > kMaxDataBytes || optional.size() > kMaxOptionalBytes)
        return 0;
    const size_t total = kHeaderBytes + data.size() + optional.size() + 1;
    if (out.size() < total)
        return 0;
    uint8_t* f = out.data();
    f[0] = kSync;
    f[1] = uint8_t(data.size() >> 8);
    f[2] = uint8_t(data.size());
    f[3] = uint8_t(optional.size());
    f[4] = type;
    f[5] = Crc8({f + 1, 4});
    if (!data.empty())
        std::memcpy(f + kHeaderBytes, data.data(), data.size());
    if (!optional.empty())
        std::memcpy(f + kHeaderBytes + data.size(), optional.data(), optional.size());
    f[total - 1] = Crc8({f + kHeaderBytes, data.size() + optional.size()});
    return total;
}

std::vector<uint8_t> Frame_Bytes(uint8_t type, std::span<const uint8_t> data, std::span<const uint8_t> optional)
{
    if (data.size() > kMaxDataBytes || optional.size() > kMaxOptionalBytes)
        throw Error("An ESP3 frame holds at most 65535 data bytes and 255 optional bytes");
    std::vector<uint8_t> out(kHeaderBytes + data.size() + optional.size() + 1);
    Write_Frame(type, data, optional, out);
    return out;
}

} // namespace fabrello::esp3
