/*
 * Fills a TMQTT configuration from parameter values and a topic file, gives every text and table
 * an offset inside bank 3, and then writes the bank bytes at those offsets. Read_MQTT_Parameters
 * and Read_MQTT_Topics or Read_MQTT_Topics_Xml fill the record. Layout_MQTT must run next, because
 * Serialise_MQTT takes every *_Add offset and length from the layout pass. Both passes must visit
 * the texts and tables in the same order, since the writer advances sequentially and hands each
 * layout offset to Expect before writing the bytes there. Offsets are bank-relative, and the
 * serialiser adds base to turn them into device addresses.
 */
#include "image/MqttConfig.h"

#include "image/BankFormat.h"
#include "mqtt/DataType.h"
#include "mqtt/TopicFile.h"

#include "base/AttributeWalk.h"
#include "base/Error.h"
#include "base/IntFromText.h"
#include "base/Text.h"
#include "base/Xml.h"

#include <algorithm>

namespace fabrello::image {
namespace {

// An absent parameter yields the default, and the same default is also handed to Int_From_Text for
// text that is present.
int32_t intValue(const parameters::ParGenFile& parGen, const char* name, int32_t defaultValue)
{
    auto text = parGen.Text(name);
    return text ? Int_From_Text(*text, defaultValue) : defaultValue;
}

std::string textValue(const parameters::ParGenFile& parGen, const char* name)
{
    return parGen.Text(name).value_or(std::string());
}

// The fast path returns an unchanged copy when the text has no CR or LF. Otherwise every CR and LF
// is dropped, not replaced, so "a\r\nb" becomes "ab".
std::string withoutLineBreaks(std::string_view text)
{
    if (text.find_first_of("\r\n") == std::string_view::npos)
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\r' && c != '\n')
            out += c;
    return out;
}

// "Y" in either case: the check-box cells hold "Y" or "N".
bool isYes(const char* v)
{
    // Only a single letter passes, so "Yes" fails because v[1] is not the terminator. v must not
    // be null; isOptionalYes guards that case for optional cells.
    return (v[0] == 'Y' || v[0] == 'y') && v[1] == 0;
}

// An absent cell counts as no.
bool isOptionalYes(const char* v)
{
    return v && isYes(v);
}

// An absent cell gives the default. Otherwise Small_Decimal is tried first and Int_From_Text is
// the fallback.
int32_t optionalInt(const char* value, int32_t defaultValue)
{
    if (!value)
        return defaultValue;
    if (int32_t small; Small_Decimal(value, small))
        return small;
    return Int_From_Text(value, defaultValue);
}

// An absent cell gives 0, the same code Data_Type_Code returns for an unknown name.
uint32_t dataType(const char* value)
{
    return value ? Data_Type_Code(value) : 0;
}

// The running offset of the layout pass; 64 bits so that oversized content is
// measured exactly before it is refused.
struct Cursor {
    // Starts at the first free offset after the fixed part, so every text and table lands behind
    // the record and the shared 0 byte.
    uint64_t c = kMqttFixedSize;

    // A text referred to by a plain pointer: the shared 0 byte when empty.
    uint32_t pointerText(const std::string& text)
    {
        // An empty text takes no space and points at the single shared 0 byte instead.
        if (text.empty())
            return kSharedEmptyText;
        // For example, with c at 100, "abc" is placed at 100 and c moves to 104: three characters
        // plus the terminator.
        uint32_t at = uint32_t(c);
        c += text.size() + 1;
        return at;
    }
    // Unlike pointerText, an empty string record gets Address 0 and Len 0, not the shared byte.
    // Len counts the characters without the terminator, although the cursor reserves one extra
    // byte.
    void mqttString(TMQTTString& s)
    {
        if (s.CString.empty()) {
            s.Address = 0;
            s.Len = 0;
            return;
        }
        s.Address = uint32_t(c);
        s.Len = uint32_t(s.CString.size());
        c += s.CString.size() + 1;
    }
};

// The string record at 'at' in the record 'r'; 0, 0, 0 for an empty text.
void writeMqttString(RecordWriter& r, size_t at, const TMQTTString& s, uint32_t base)
{
    // Address 0 marks an empty text, so the pointer stays 0 instead of becoming base. For example,
    // with base 0x1000 and Address 0x200, both pointer fields hold 0x1200.
    const uint32_t pointer = s.Address == 0 ? 0 : base + s.Address;
    r.U32(at + string_at::Pointer, pointer);
    r.U32(at + string_at::Len, s.Address == 0 ? 0 : s.Len);
    r.U32(at + string_at::Pointer_Again, pointer);
}

// Empty texts are skipped because layout reserved no bytes for them. They point at the shared byte
// or are 0.
void writeText(BankWriter& w, const std::string& text, uint32_t offset, const char* what)
{
    if (text.empty())
        return;
    w.Expect(offset, what);
    w.Text(text);
}

void writeStringText(BankWriter& w, const TMQTTString& s, const char* what)
{
    writeText(w, s.CString, s.Address, what);
}

} // namespace

// The name is trimmed and compared without regard to ASCII case, and the first entry of kDataTypes
// that matches wins. A name in lower case or with surrounding spaces still finds its entry, and no
// match gives 0.
uint32_t Data_Type_Code(std::string_view text)
{
    // Compared letter by letter rather than through an upper-case copy: it runs
    // for every row of both tables.
    std::string_view t = Trim(text);
    for (const mqtt::DataTypeName& type : mqtt::kDataTypes)
        if (Equal_Ignore_Ascii_Case(t, type.Name))
            return type.Code;
    return 0;
}

void Read_MQTT_Parameters(TMQTT& m, const parameters::ParGenFile& parGen)
{
    using namespace parameters;
    // Mode is always 2, whatever the parameters say. Absent numeric parameters fall back to the
    // defaults given below: port 1883, send time 10, NTP poll 1000, and 0 elsewhere. The casts cut
    // each value to its field width.
    m.Mode = 2;
    m.Server_Address = textValue(parGen, pargen::MQTT_Server_URL);
    m.Server_Port = uint16_t(intValue(parGen, pargen::MQTT_Server_Port, 1883));
    m.Connect_Data.ClientID.CString = textValue(parGen, pargen::MQTT_Client_ID);
    m.Connect_Data.KeepAliveInterval = uint16_t(intValue(parGen, pargen::MQTT_Keep_Alive, 0));
    m.Connect_Data.CleanSession = uint8_t(intValue(parGen, pargen::MQTT_Clean_Session, 0));
    m.Connect_Data.WillFlag = uint8_t(intValue(parGen, pargen::MQTT_WillFlag, 0));
    m.Will.TopicName.CString = textValue(parGen, pargen::MQTT_Will_Topic_Name);
    m.Will.WillMessage.CString = textValue(parGen, pargen::MQTT_Will_Message);
    m.Will.Retained = uint8_t(intValue(parGen, pargen::MQTT_Will_Retained, 0));
    m.Will.QoS = uint8_t(intValue(parGen, pargen::MQTT_Will_QoS, 0));
    m.Connect_Data.Username.CString = textValue(parGen, pargen::MQTT_Username);
    m.Connect_Data.Password.CString = textValue(parGen, pargen::MQTT_Password);
    m.Time_Poll = uint32_t(intValue(parGen, pargen::MQTT_ASync_Send_Time, 10));
    m.TLS_Flag = uint32_t(intValue(parGen, pargen::TLS_Enable, 0));
    m.TLS_Server_Authentication = uint32_t(intValue(parGen, pargen::TLS_En_Server_Auth, 0));
    m.TLS_Server_Cert = textValue(parGen, pargen::TLS_Server_Auth_Certificate);
    m.TLS_Client_Authentication = uint32_t(intValue(parGen, pargen::TLS_En_Client_Auth, 0));
    m.TLS_Client_Cert = textValue(parGen, pargen::TLS_Client_Auth_Certificate);
    m.TLS_Client_Key = textValue(parGen, pargen::TLS_Client_Auth_Key);
    m.TLS_Client_Key_Pass = textValue(parGen, pargen::TLS_Client_Auth_Key_Password);
    m.NTP_Server_Address = textValue(parGen, pargen::NTP_Server_URL);
    m.NTP_Server_Poll = uint32_t(intValue(parGen, pargen::NTP_Poll_Time, 1000));
}

namespace {

// The rows of the file into the configuration's tables.
class ConfigSink : public mqtt::TopicSink {
public:
    // Holds a reference, so the TMQTT must outlive the sink.
    explicit ConfigSink(TMQTT& m) : m_mqtt(m) {}

    // Reserves space from the count reported before the rows arrive.
    void Publish_Count(size_t n) override { m_mqtt.Publish_Data.reserve(n); }
    // The three subscription tables are reserved together because each row adds one entry to each
    // of them. Layout_MQTT relies on their lengths being equal.
    void Subscribe_Count(size_t n) override
    {
        m_mqtt.Topic_Filters.reserve(n);
        m_mqtt.Topic_Filter_QoS.reserve(n);
        m_mqtt.Subscribe_Data.reserve(n);
    }

    // Retained requires a present "Y" cell, while the three trigger cells may be absent and then
    // count as no. Length defaults to 4, Position to 0, and the output template to "$VALUE$". Line
    // breaks are removed from the topic and the output template.
    void Publish(const mqtt::PublishRow& row) override
    {
        using namespace mqtt::pub_attr;
        TMQTT_Publish_Data p;
        p.Publish_Topic.CString = withoutLineBreaks(row[Topic]);
        p.Retained = isYes(row[Retained]) ? 1 : 0;
        p.QoS = uint32_t(row.QoS);
        if (isOptionalYes(row[OnChange]))
            p.Options |= kPublishOnChange;
        if (isOptionalYes(row[OnCMD]))
            p.Options |= kPublishOnCmd;
        if (isOptionalYes(row[OnTimer]))
            p.Options |= kPublishOnTimer;
        // The period only means something to the device when the timer trigger is on.
        if (p.Options & kPublishOnTimer)
            p.Timer = row[Time] ? uint32_t(Int_From_Text(Trim(row[Time]), 0)) : 0;
        p.Type_Data = uint16_t(dataType(row[DataType]));
        p.Length = uint16_t(optionalInt(row[Dimension], 4));
        p.Position = uint32_t(optionalInt(row[Position], 0));
        p.Output_Template = row[Template] ? withoutLineBreaks(row[Template]) : std::string("$VALUE$");
        p.Description = row[Mnemonic];
        m_mqtt.Publish_Data.push_back(std::move(p));
    }

    // Entry i of Topic_Filters, Topic_Filter_QoS and Subscribe_Data all describe row i, so these
    // pushes must stay paired. Unlike a publish row, line breaks are kept in the template.
    void Subscribe(const mqtt::SubscribeRow& row) override
    {
        using namespace mqtt::sub_attr;
        TMQTTString topic;
        topic.CString = withoutLineBreaks(row[Topic]);
        m_mqtt.Topic_Filters.push_back(std::move(topic));
        m_mqtt.Topic_Filter_QoS.push_back(uint32_t(row.QoS));
        TMQTT_Subscribe_Data s;
        s.Type_SubData = dataType(row[DataType]);
        s.Length = uint32_t(optionalInt(row[Dimension], 4));
        s.Position = uint32_t(optionalInt(row[Position], 0));
        // A received message is matched against the template, line breaks included.
        s.Input_Template = row[Template] ? std::string(row[Template]) : std::string("$VALUE$");
        m_mqtt.Subscribe_Data.push_back(std::move(s));
    }

private:
    TMQTT& m_mqtt;
};

} // namespace

// The four tables are cleared first, so reading a second file replaces the topics instead of
// appending to them.
void Read_MQTT_Topics(TMQTT& m, const std::filesystem::path& file)
{
    m.Topic_Filters.clear();
    m.Topic_Filter_QoS.clear();
    m.Subscribe_Data.clear();
    m.Publish_Data.clear();
    ConfigSink sink(m);
    mqtt::Read_Topic_File(file, mqtt::Topic_Compiler_Policy, sink);
}

// Same as Read_MQTT_Topics, but the topics come from XML text already in memory.
void Read_MQTT_Topics_Xml(TMQTT& m, std::string_view xml)
{
    m.Topic_Filters.clear();
    m.Topic_Filter_QoS.clear();
    m.Subscribe_Data.clear();
    m.Publish_Data.clear();
    ConfigSink sink(m);
    mqtt::Read_Topic_Xml(xml, mqtt::Topic_Compiler_Policy, sink);
}

// Moves the cursor through the bank in the exact order Serialise_MQTT writes, storing each offset
// in the record, and returns the total size in bytes. The server address is placed inline with the
// same rule as pointerText.
size_t Layout_MQTT(TMQTT& m)
{
    Cursor k;
    m.Server_Address_Add = m.Server_Address.empty() ? kSharedEmptyText : uint32_t(k.c);
    if (!m.Server_Address.empty())
        k.c += m.Server_Address.size() + 1;
    k.mqttString(m.Connect_Data.ClientID);
    k.mqttString(m.Will.TopicName);
    k.mqttString(m.Will.WillMessage);
    k.mqttString(m.Connect_Data.Username);
    k.mqttString(m.Connect_Data.Password);
    m.TLS_Server_Cert_Add = k.pointerText(m.TLS_Server_Cert);
    m.TLS_Server_Cert_Len = uint32_t(m.TLS_Server_Cert.size());
    m.TLS_Client_Cert_Add = k.pointerText(m.TLS_Client_Cert);
    m.TLS_Client_Cert_Len = uint32_t(m.TLS_Client_Cert.size());
    m.TLS_Client_Key_Add = k.pointerText(m.TLS_Client_Key);
    m.TLS_Client_Key_Len = uint32_t(m.TLS_Client_Key.size());
    m.TLS_Client_Key_Add_Pass = k.pointerText(m.TLS_Client_Key_Pass);
    m.NTP_Server_Address_Add = k.pointerText(m.NTP_Server_Address);

    // Unequal subscription tables would misalign the parallel blocks, so they are refused before
    // any offset is given out.
    size_t n = m.Topic_Filters.size();
    if (m.Topic_Filter_QoS.size() != n || m.Subscribe_Data.size() != n)
        throw Error("Internal error: the subscription tables differ in length");
    m.Topic_Filter_Count = uint32_t(n);
    if (n > 0) {
        // The filter records come first, then their texts, then the QoS words and the subscription
        // records back to back. With n = 2 and c = X, the first filter text starts at X + 2 *
        // kMqttStringSize.
        m.Topic_Filters_Add = uint32_t(k.c);
        k.c += kMqttStringSize * uint64_t(n);
        for (auto& t : m.Topic_Filters)
            k.mqttString(t);
        m.Topic_Filter_QoS_Add = uint32_t(k.c);
        m.Subscribe_Data_Add = uint32_t(k.c + kTopicFilterQoSSize * uint64_t(n));
        k.c += (kTopicFilterQoSSize + kSubscribeDataSize) * uint64_t(n);
        for (auto& s : m.Subscribe_Data) {
            // The template texts of all subscriptions follow the subscription records in row
            // order, input before output.
            s.Input_Template_Add = k.pointerText(s.Input_Template);
            s.Output_Template_Add = k.pointerText(s.Output_Template);
        }
    } else {
        // With no subscriptions, no blocks are reserved and the three offsets are 0.
        m.Topic_Filters_Add = m.Topic_Filter_QoS_Add = m.Subscribe_Data_Add = 0;
    }

    size_t count = m.Publish_Data.size();
    m.Publish_Topic_Count = uint32_t(count);
    if (count > 0) {
        // All publish records come first. The texts follow row by row in the order description,
        // topic, input template, output template, which the serialiser repeats.
        m.Publish_Data_Add = uint32_t(k.c);
        k.c += kPublishDataSize * uint64_t(count);
        for (auto& p : m.Publish_Data) {
            p.Description_Add = k.pointerText(p.Description);
            k.mqttString(p.Publish_Topic);
            p.Input_Template_Add = k.pointerText(p.Input_Template);
            p.Output_Template_Add = k.pointerText(p.Output_Template);
        }
    } else {
        m.Publish_Data_Add = 0;
    }
    // The check runs only after everything is placed, and the 64-bit cursor reports the true size
    // even past 32 bits.
    if (k.c > kBankCapacity)
        Throw_Bank_Overflow(3, "MQTT configuration", k.c);
    return size_t(k.c);
}

// Needs a TMQTT already laid out by Layout_MQTT, with the same base applied to every pointer.
// Writes the fixed record, the shared 0 byte, and then the texts and tables at their layout
// offsets. Returns the writer's final offset.
size_t Serialise_MQTT(const TMQTT& m, uint32_t base, uint8_t* bank, size_t capacity)
{
    BankWriter w(bank, capacity);
    const auto& cd = m.Connect_Data;
    const auto& will = m.Will;
    RecordWriter fixed(w);
    fixed.U32(mqtt_at::Mode, m.Mode);
    fixed.U32(mqtt_at::Time_Poll, m.Time_Poll);
    // An empty server address was given kSharedEmptyText, so this pointer lands on the shared 0
    // byte.
    fixed.U32(mqtt_at::Server_Address, base + m.Server_Address_Add);
    fixed.U16(mqtt_at::Server_Port, m.Server_Port);
    fixed.Bytes(mqtt_at::Connect_Struct_ID, reinterpret_cast<const uint8_t*>(cd.Struct_ID), kStructIdSize);
    fixed.U32(mqtt_at::Connect_Struct_Version, cd.Struct_Version);
    fixed.U8(mqtt_at::MQTTVersion, cd.MQTTVersion);
    writeMqttString(fixed, mqtt_at::ClientID, cd.ClientID, base);
    fixed.U16(mqtt_at::KeepAliveInterval, cd.KeepAliveInterval);
    fixed.U8(mqtt_at::CleanSession, cd.CleanSession);
    fixed.U8(mqtt_at::WillFlag, cd.WillFlag);
    fixed.Bytes(mqtt_at::Will_Struct_ID, reinterpret_cast<const uint8_t*>(will.Struct_ID), kStructIdSize);
    fixed.U32(mqtt_at::Will_Struct_Version, will.Struct_Version);
    writeMqttString(fixed, mqtt_at::Will_TopicName, will.TopicName, base);
    writeMqttString(fixed, mqtt_at::Will_WillMessage, will.WillMessage, base);
    fixed.U8(mqtt_at::Will_Retained, will.Retained);
    fixed.U8(mqtt_at::Will_QoS, will.QoS);
    writeMqttString(fixed, mqtt_at::Username, cd.Username, base);
    writeMqttString(fixed, mqtt_at::Password, cd.Password, base);
    fixed.U32(mqtt_at::Topic_Filter_Count, m.Topic_Filter_Count);
    fixed.U32(mqtt_at::Topic_Filters, base + m.Topic_Filters_Add);
    fixed.U32(mqtt_at::Topic_Filter_QoS, base + m.Topic_Filter_QoS_Add);
    fixed.U32(mqtt_at::Subscribe_Data, base + m.Subscribe_Data_Add);
    fixed.U32(mqtt_at::Publish_Topic_Count, m.Publish_Topic_Count);
    fixed.U32(mqtt_at::Publish_Data, base + m.Publish_Data_Add);
    fixed.U32(mqtt_at::TLS_Flag, m.TLS_Flag);
    fixed.U32(mqtt_at::TLS_Server_Authentication, m.TLS_Server_Authentication);
    fixed.U32(mqtt_at::TLS_Server_Cert, base + m.TLS_Server_Cert_Add);
    fixed.U32(mqtt_at::TLS_Server_Cert_Len, m.TLS_Server_Cert_Len);
    fixed.U32(mqtt_at::TLS_Client_Authentication, m.TLS_Client_Authentication);
    fixed.U32(mqtt_at::TLS_Client_Cert, base + m.TLS_Client_Cert_Add);
    fixed.U32(mqtt_at::TLS_Client_Cert_Len, m.TLS_Client_Cert_Len);
    fixed.U32(mqtt_at::TLS_Client_Key, base + m.TLS_Client_Key_Add);
    fixed.U32(mqtt_at::TLS_Client_Key_Len, m.TLS_Client_Key_Len);
    fixed.U32(mqtt_at::TLS_Client_Key_Password, m.TLS_Client_Key_Password);
    fixed.U32(mqtt_at::TLS_Client_Key_Pass, base + m.TLS_Client_Key_Add_Pass);
    fixed.U32(mqtt_at::NTP_Server_Address, base + m.NTP_Server_Address_Add);
    fixed.U32(mqtt_at::NTP_Server_Poll, m.NTP_Server_Poll);
    // The fixed record is closed at kMqttRecordSize before the shared byte, which every empty
    // plain text points at.
    fixed.End(kMqttRecordSize);
    w.Expect(kSharedEmptyText, "shared empty text");
    w.U8(0);

    // These texts follow in the same order that Layout_MQTT assigned them.
    writeText(w, m.Server_Address, m.Server_Address_Add, "server address");
    writeStringText(w, cd.ClientID, "client ID");
    writeStringText(w, will.TopicName, "will topic");
    writeStringText(w, will.WillMessage, "will message");
    writeStringText(w, cd.Username, "user name");
    writeStringText(w, cd.Password, "password");
    writeText(w, m.TLS_Server_Cert, m.TLS_Server_Cert_Add, "server certificate");
    writeText(w, m.TLS_Client_Cert, m.TLS_Client_Cert_Add, "client certificate");
    writeText(w, m.TLS_Client_Key, m.TLS_Client_Key_Add, "client key");
    writeText(w, m.TLS_Client_Key_Pass, m.TLS_Client_Key_Add_Pass, "client key password");
    writeText(w, m.NTP_Server_Address, m.NTP_Server_Address_Add, "NTP server");

    // With no filters, layout reserved nothing, so nothing is written here.
    if (m.Topic_Filter_Count > 0) {
        w.Expect(m.Topic_Filters_Add, "topic filters");
        // All filter records are written before any filter text, matching the two-step layout.
        for (const auto& t : m.Topic_Filters) {
            RecordWriter r(w);
            writeMqttString(r, 0, t, base);
            r.End(kMqttStringSize);
        }
        for (const auto& t : m.Topic_Filters)
            writeStringText(w, t, "topic filter");
        w.Expect(m.Topic_Filter_QoS_Add, "topic filter QoS");
        for (uint32_t q : m.Topic_Filter_QoS)
            w.U32(q);
        w.Expect(m.Subscribe_Data_Add, "subscriptions");
        // Each subscription record points at its own templates, which are written after all the
        // records.
        for (const auto& s : m.Subscribe_Data) {
            RecordWriter r(w);
            r.U32(subscribe_at::Position, s.Position);
            r.U32(subscribe_at::Length, s.Length);
            r.U32(subscribe_at::Type_SubData, s.Type_SubData);
            r.U32(subscribe_at::Input_Template, base + s.Input_Template_Add);
            r.U32(subscribe_at::Output_Template, base + s.Output_Template_Add);
            r.U32(subscribe_at::IP_Address, s.IP_Address);
            r.U16(subscribe_at::Port, s.Port);
            r.U8(subscribe_at::Proto, s.Proto);
            r.End(kSubscribeDataSize);
        }
        for (const auto& s : m.Subscribe_Data) {
            writeText(w, s.Input_Template, s.Input_Template_Add, "subscription input template");
            writeText(w, s.Output_Template, s.Output_Template_Add, "subscription output template");
        }
    }

    // With no publish rows, layout reserved nothing and this block is skipped.
    if (m.Publish_Topic_Count > 0) {
        w.Expect(m.Publish_Data_Add, "publish topics");
        for (const auto& p : m.Publish_Data) {
            RecordWriter r(w);
            r.U32(publish_at::Description, base + p.Description_Add);
            writeMqttString(r, publish_at::Publish_Topic, p.Publish_Topic, base);
            r.U8(publish_at::Retained, p.Retained);
            r.U32(publish_at::QoS, p.QoS);
            r.U32(publish_at::Input_Template, base + p.Input_Template_Add);
            r.U32(publish_at::Output_Template, base + p.Output_Template_Add);
            r.U32(publish_at::Source_IP_Address, p.Source_IP_Address);
            r.U32(publish_at::Position, p.Position);
            r.U16(publish_at::Length, p.Length);
            r.U16(publish_at::Type_Data, p.Type_Data);
            r.U32(publish_at::Timer, p.Timer);
            r.U32(publish_at::Options, p.Options);
            r.End(kPublishDataSize);
        }
        // The texts are written in the order description, topic, input template, output template,
        // matching the layout loop.
        for (const auto& p : m.Publish_Data) {
            writeText(w, p.Description, p.Description_Add, "publish description");
            writeStringText(w, p.Publish_Topic, "publish topic");
            writeText(w, p.Input_Template, p.Input_Template_Add, "publish input template");
            writeText(w, p.Output_Template, p.Output_Template_Add, "publish output template");
        }
    }
    // For a correct layout this equals the size Layout_MQTT returned.
    return w.Offset();
}

} // namespace fabrello::image
