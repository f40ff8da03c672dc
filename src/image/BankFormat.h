#pragma once
// What the three banks share: their device addresses and capacity, and the
// writer and reader of packed little-endian records. The converter firmware
// uses the bank bytes as its own data structures, pointers included, so every
// pointer is a device address (the bank's address plus an offset) and every
// record is packed without padding.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace fabrello::image {

constexpr size_t kBankCapacity = 131072; // offsets 0 ... 0x1FFFF

constexpr uint32_t kBank1Address = 0x07000; // GeneralBlock
constexpr uint32_t kBank2Address = 0xA0000; // EnOcean tables
constexpr uint32_t kBank3Address = 0x80000; // MQTT configuration

// Sizes of the records as they lie in the banks.
constexpr size_t kIdInfoSize = 28;
constexpr size_t kSecurityInfoSize = 44;
constexpr size_t kEepInfoSize = 12;
constexpr size_t kCaseInfoSize = 40;
constexpr size_t kVarInfoSize = 16;
constexpr size_t kMqttStringSize = 12;
constexpr size_t kSubscribeDataSize = 27;
constexpr size_t kPublishDataSize = 49;
constexpr size_t kMqttRecordSize = 173;   // TMQTT, offsets 0 ... 172
constexpr uint32_t kSharedEmptyText = 173; // the single 0 byte after TMQTT
constexpr size_t kMqttFixedSize = 174;     // TMQTT and the shared 0 byte

// Throws fabrello::Error telling that 'needed' bytes do not fit bank 'bank'.
[[noreturn]] void Throw_Bank_Overflow(int bank, const char* content, uint64_t needed);

// Writes a bank from offset 0 onwards. It never writes past the capacity it
// was given, and Expect() checks that the writing pass is where the address
// pass placed the next target: the two passes must walk the data in step.
class BankWriter {
public:
    BankWriter(uint8_t* data, size_t capacity) : m_data(data), m_capacity(capacity) {}

    void U8(uint32_t v)
    {
        need(1);
        m_data[m_pos++] = uint8_t(v);
    }
    void U16(uint32_t v)
    {
        need(2);
        const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
        std::memcpy(m_data + m_pos, b, 2);
        m_pos += 2;
    }
    void U32(uint32_t v)
    {
        need(4);
        const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        std::memcpy(m_data + m_pos, b, 4);
        m_pos += 4;
    }
    void Bytes(const uint8_t* p, size_t n)
    {
        need(n);
        std::memcpy(m_data + m_pos, p, n);
        m_pos += n;
    }
    // A non-empty text as UTF-8 followed by one 0 byte; an empty text writes nothing.
    void Text(std::string_view text)
    {
        if (text.empty())
            return;
        need(text.size() + 1);
        std::memcpy(m_data + m_pos, text.data(), text.size());
        m_pos += text.size();
        m_data[m_pos++] = 0;
    }
    // Throws when the next byte would not land at 'offset'.
    void Expect(uint64_t offset, const char* what) const
    {
        if (offset != m_pos)
            inconsistent(offset, what);
    }

    size_t Offset() const { return m_pos; }

private:
    void need(size_t n) const
    {
        if (n > m_capacity - m_pos)
            overflow();
    }
    [[noreturn]] static void overflow();
    [[noreturn]] void inconsistent(uint64_t offset, const char* what) const;
    uint8_t* m_data;
    size_t m_capacity;
    size_t m_pos = 0;
};

// Reads little-endian values of a bank by offset; reads outside give 0 and are
// meant to be prevented by the caller's range checks.
class BankReader {
public:
    explicit BankReader(std::string_view bytes) : m_bytes(bytes) {}
    size_t Size() const { return m_bytes.size(); }
    bool Has(uint64_t offset, uint64_t length) const
    {
        return offset <= m_bytes.size() && length <= m_bytes.size() - offset;
    }
    // Little-endian values; 0 where they would run past the end.
    uint8_t U8(size_t offset) const { return Has(offset, 1) ? uint8_t(m_bytes[offset]) : 0; }
    uint16_t U16(size_t offset) const
    {
        if (!Has(offset, 2))
            return 0;
        return uint16_t(uint8_t(m_bytes[offset]) | (uint8_t(m_bytes[offset + 1]) << 8));
    }
    uint32_t U32(size_t offset) const
    {
        if (!Has(offset, 4))
            return 0;
        const auto* b = reinterpret_cast<const uint8_t*>(m_bytes.data()) + offset;
        return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
    // The text at 'offset' up to its 0 byte; false when no 0 byte follows inside the bank.
    bool Text(size_t offset, std::string& text) const;
    std::string_view Bytes() const { return m_bytes; }

private:
    std::string_view m_bytes;
};

// A key of the security record: the first 16 characters (UTF-16 code units) of
// the key text, each as the low 8 bits of its code, filled up to 16 bytes with 0.
std::array<uint8_t, 16> Key_Bytes(std::string_view keyText);
// The key text that Key_Bytes turns back into the same 16 bytes: each byte up
// to the trailing 0 bytes as the character of that code.
std::string Key_Text(const uint8_t* bytes);

} // namespace fabrello::image
