#pragma once
// What the three banks share: their device addresses and capacity, and the
// writer and reader of packed little-endian records. The converter firmware
// uses the bank bytes as its own data structures, pointers included, so every
// pointer is a device address (the bank's address plus an offset) and every
// record is packed without padding.
#include "boot/MemoryMap.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace fabrello::image {

constexpr size_t kBankCapacity = 131072; // offsets 0 ... 0x1FFFF

constexpr uint32_t kBank1Address = boot::kBank1Start; // GeneralBlock
constexpr uint32_t kBank2Address = boot::kBank2Start; // EnOcean tables
constexpr uint32_t kBank3Address = boot::kBank3Start; // MQTT configuration

// The records as they lie in the banks: each field's offset inside its record
// and each record's size. The writers write the fields at these offsets (a
// RecordWriter checks them), the inspector reads them from there.

// Bank 2 (EnOceanTables.h). The table header: the device count and the
// address of the first device record.
namespace table_at {
constexpr size_t DeviceCount = 0, FirstDevice = 4;
} // namespace table_at
constexpr size_t kTableHeaderSize = 8;

namespace id_at {
constexpr size_t Id = 0, SecurityOption = 4, SecAdd = 8, UniEepNum = 12, UniEepAdd = 16, SAEepNum = 20,
                 SAEepAdd = 24;
} // namespace id_at
constexpr size_t kIdInfoSize = 28;

namespace security_at {
constexpr size_t PreSharedKey = 0, PrivateKey = 16, RollingCode = 32, RLCAlgorithm = 36, RLCTx = 37,
                 MACAlgorithm = 38, DataEncryption = 39, SenderIsPTM = 40, UnusedChar = 41, UnusedShort = 42;
} // namespace security_at
constexpr size_t kSecurityInfoSize = 44;
constexpr size_t kKeySize = 16; // PreSharedKey and PrivateKey

namespace eep_at {
constexpr size_t Rorg = 0, CaseNum = 4, CaseAdd = 8;
} // namespace eep_at
constexpr size_t kEepInfoSize = 12;

namespace case_at {
constexpr size_t InCaseIdSize = 0, InCaseIdOffset = 4, InCase = 8, InVarNum = 12, InVarAdd = 16,
                 OutCaseIdSize = 20, OutCaseIdOffset = 24, OutCase = 28, OutVarNum = 32, OutVarAdd = 36;
} // namespace case_at
constexpr size_t kCaseInfoSize = 40;

namespace var_at {
constexpr size_t BitSize = 0, BitOffset = 4, Position = 8, BitStart = 12;
} // namespace var_at
constexpr size_t kVarInfoSize = 16;

// Bank 3 (MqttConfig.h). A text in the firmware's string record: pointer,
// length, pointer again.
namespace string_at {
constexpr size_t Pointer = 0, Len = 4, Pointer_Again = 8;
} // namespace string_at
constexpr size_t kMqttStringSize = 12;

// The fixed TMQTT record at offset 0, its connection and will records inside it.
namespace mqtt_at {
constexpr size_t Mode = 0, Time_Poll = 4, Server_Address = 8, Server_Port = 12;
constexpr size_t Connect_Struct_ID = 14, Connect_Struct_Version = 18, MQTTVersion = 22, ClientID = 23,
                 KeepAliveInterval = 35, CleanSession = 37, WillFlag = 38;
constexpr size_t Will_Struct_ID = 39, Will_Struct_Version = 43, Will_TopicName = 47, Will_WillMessage = 59,
                 Will_Retained = 71, Will_QoS = 72;
constexpr size_t Username = 73, Password = 85;
constexpr size_t Topic_Filter_Count = 97, Topic_Filters = 101, Topic_Filter_QoS = 105, Subscribe_Data = 109,
                 Publish_Topic_Count = 113, Publish_Data = 117;
constexpr size_t TLS_Flag = 121, TLS_Server_Authentication = 125, TLS_Server_Cert = 129,
                 TLS_Server_Cert_Len = 133, TLS_Client_Authentication = 137, TLS_Client_Cert = 141,
                 TLS_Client_Cert_Len = 145, TLS_Client_Key = 149, TLS_Client_Key_Len = 153,
                 TLS_Client_Key_Password = 157, TLS_Client_Key_Pass = 161, NTP_Server_Address = 165,
                 NTP_Server_Poll = 169;
} // namespace mqtt_at
constexpr size_t kStructIdSize = 4;       // "MQTC", "MQTW"
constexpr size_t kMqttRecordSize = 173;   // TMQTT, offsets 0 ... 172
constexpr uint32_t kSharedEmptyText = 173; // the single 0 byte after TMQTT
constexpr size_t kMqttFixedSize = 174;     // TMQTT and the shared 0 byte
constexpr size_t kTopicFilterQoSSize = 4;  // one QoS value of the subscriptions

namespace subscribe_at {
constexpr size_t Position = 0, Length = 4, Type_SubData = 8, Input_Template = 12, Output_Template = 16,
                 IP_Address = 20, Port = 24, Proto = 26;
} // namespace subscribe_at
constexpr size_t kSubscribeDataSize = 27;

namespace publish_at {
constexpr size_t Description = 0, Publish_Topic = 4, Retained = 16, QoS = 17, Input_Template = 21,
                 Output_Template = 25, Source_IP_Address = 29, Position = 33, Length = 37, Type_Data = 39,
                 Timer = 41, Options = 45;
} // namespace publish_at
constexpr size_t kPublishDataSize = 49;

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

// Writes one record field by field through a BankWriter, each field at its
// offset from the record's start: a field written where its offset does not
// lie, or a record that does not end at its size, throws as Expect does.
class RecordWriter {
public:
    explicit RecordWriter(BankWriter& w) : m_w(w), m_start(w.Offset()) {}

    void U8(size_t at, uint32_t v)
    {
        place(at);
        m_w.U8(v);
    }
    void U16(size_t at, uint32_t v)
    {
        place(at);
        m_w.U16(v);
    }
    void U32(size_t at, uint32_t v)
    {
        place(at);
        m_w.U32(v);
    }
    void Bytes(size_t at, const uint8_t* p, size_t n)
    {
        place(at);
        m_w.Bytes(p, n);
    }
    void End(size_t size) const { place(size); }

private:
    void place(size_t at) const { m_w.Expect(m_start + at, "record field"); }
    BankWriter& m_w;
    size_t m_start;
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
