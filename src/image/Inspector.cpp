/*
 * Checks the three bank images of a device. Bank 1 is checked field by field. Banks 2 and 3 are
 * decoded into the same structures the compiler lays out; those are then laid out and serialised
 * again, and the result is compared byte for byte with the bank. Inspect_Banks drives this in bank
 * order, and each inspect function fills the report and appends readable problems through a
 * Decoder. The Decoder checks every record address against its bank and charges each decoded byte
 * to a budget, so tables that point back at themselves still end.
 */
#include "image/Inspector.h"

#include "image/BankFormat.h"
#include "image/DeviceImage.h"
#include "image/GeneralBlock.h"

#include "base/AtomicFile.h"
#include "base/Error.h"
#include "base/Text.h"

#include <cstring>
#include <memory>

namespace fabrello::image {
namespace {

// What a problem names, e.g. "device 3, EEP 2, case 1, variables": a chain of
// parts on the stack, put together only when a problem is reported (a sound
// bank has none, and most of its records would otherwise build a name).
class Label {
public:
    Label(const char* text) : m_text(text) {}
    Label(const Label& parent, const char* text) : m_parent(&parent), m_text(text) {}
    Label(const Label& parent, const char* text, uint32_t number)
        : m_parent(&parent), m_text(text), m_number(number), m_numbered(true)
    {
    }
    Label(const char* text, uint32_t number) : m_text(text), m_number(number), m_numbered(true) {}

    // Walks the parent links from the root down, so Label(Label(Label("device ", 3), ", EEP"), "
    // ", 2) gives "device 3, EEP 2". Parents are held by pointer, not copied, so a Label must not
    // outlive the ones it was built from; each chain here lives on the stack of the function that
    // reports.
    std::string Text() const
    {
        std::string s = m_parent ? m_parent->Text() : std::string();
        s += m_text;
        if (m_numbered)
            s += std::to_string(m_number);
        return s;
    }

private:
    const Label* m_parent = nullptr;
    const char* m_text;
    uint32_t m_number = 0;
    // Set only by the numbered constructors, so a given number is printed even when it is 0.
    bool m_numbered = false;
};

// Shared state of one bank's decoding: the bank, its device address, the
// problems found and a budget that stops tables which refer to the same bytes
// over and over (a consistent bank decodes each of its bytes once).
class Decoder {
public:
    Decoder(int bank, std::string_view bytes, uint32_t base, std::vector<std::string>& problems)
        : m_bank(bank), m_r(bytes), m_base(base), m_problems(problems)
    {
    }

    const BankReader& Reader() const { return m_r; }

    void Problem(const std::string& text)
    {
        m_problems.push_back("bank" + std::to_string(m_bank) + ".bin: " + text);
    }

    // Checks that 'count' records of 'recordSize' bytes at device address
    // 'address' lie inside the bank and, when there is at least one, not before
    // 'firstOffset' (where the tables start). Gives their offset.
    bool Records(uint32_t address, uint64_t count, size_t recordSize, size_t firstOffset,
                 const Label& what, size_t& offset)
    {
        // An offset equal to the bank size passes this check, so that an empty list may point just
        // past the last byte. The address is compared with m_base first, so the subtraction cannot
        // wrap.
        if (address < m_base || address - m_base > m_r.Size()) {
            Problem(what.Text() + ": the address " + hex(address) + " lies outside the bank ("
                    + hex(m_base) + " ... " + hex(m_base + m_r.Size()) + ")");
            return false;
        }
        offset = address - m_base;
        // An empty list needs no header check and costs no budget, so a count of 0 with an address
        // inside the header is accepted.
        if (count == 0)
            return true;
        // 'count' is 64-bit, so count * recordSize cannot wrap for any 32-bit count read from the
        // bank.
        if (!m_r.Has(offset, count * recordSize)) {
            Problem(what.Text() + ": " + std::to_string(count) + " records of " + std::to_string(recordSize)
                    + " bytes at " + hex(address) + " run past the end of the bank");
            return false;
        }
        if (offset < firstOffset) {
            Problem(what.Text() + ": the address " + hex(address) + " points into the bank's header record");
            return false;
        }
        // Charging the records' bytes is what stops tables that keep pointing back at the same
        // records.
        return Spend(count * recordSize);
    }

    // A text pointer outside a string record: the shared empty text or a
    // 0-terminated text after the fixed record.
    bool PointerText(uint32_t address, const Label& what, std::string& text, uint32_t& offset)
    {
        text.clear();
        offset = address - m_base;
        // The shared empty text lies inside the fixed record, which textAt rejects, so it is
        // accepted here first and costs no budget. 'offset' is set in either case.
        if (address == m_base + kSharedEmptyText)
            return true;
        return textAt(address, what, text);
    }

    // A TMQTTString at 'at': 0, 0, 0 for an empty text, else pointer, length, pointer.
    bool MqttString(size_t at, const Label& what, TMQTTString& s)
    {
        uint32_t p1 = m_r.U32(at + string_at::Pointer), len = m_r.U32(at + string_at::Len),
                 p2 = m_r.U32(at + string_at::Pointer_Again);
        s = TMQTTString{};
        // All three words 0 is the encoding of an empty text. A pointer with a length of 0 is not
        // this case and is decoded as a text.
        if (p1 == 0 && len == 0 && p2 == 0)
            return true;
        bool ok = true;
        // A mismatch is reported, but decoding goes on with the first pointer so that the text and
        // its length can still be checked.
        if (p1 != p2) {
            Problem(what.Text() + ": the two pointers of the text differ (" + hex(p1) + ", " + hex(p2) + ")");
            ok = false;
        }
        if (!textAt(p1, what, s.CString))
            return false;
        s.Address = p1 - m_base;
        s.Len = len;
        // The length counts the characters without the terminating 0, so "abc" must have a length
        // of 3.
        if (len != s.CString.size()) {
            Problem(what.Text() + ": the length is " + std::to_string(len) + " but the text at " + hex(p1)
                    + " holds " + std::to_string(s.CString.size()) + " bytes");
            ok = false;
        }
        return ok;
    }

    bool Spend(uint64_t bytes)
    {
        if (bytes > m_budget) {
            // Only the first overspend is reported. Later ones fail silently, so an overlapping
            // bank gives one message rather than one per record.
            if (!m_overspent)
                Problem("the tables refer to more data than the bank holds: records or texts overlap");
            m_overspent = true;
            return false;
        }
        m_budget -= bytes;
        return true;
    }

private:
    bool textAt(uint32_t address, const Label& what, std::string& text)
    {
        // Texts must start after the fixed MQTT record and inside the bank.
        if (address < m_base + kMqttFixedSize || address - m_base >= m_r.Size()) {
            Problem(what.Text() + ": the text address " + hex(address) + " lies outside the bank's text area");
            return false;
        }
        if (!m_r.Text(address - m_base, text)) {
            Problem(what.Text() + ": the text at " + hex(address) + " has no terminating 0 byte inside the bank");
            return false;
        }
        // The terminating 0 is charged too, so a text of 5 characters costs 6 bytes.
        return Spend(text.size() + 1);
    }

    int m_bank;
    BankReader m_r;
    uint32_t m_base;
    std::vector<std::string>& m_problems;
    // Twice the bank's capacity. A consistent bank spends each byte once, so this margin is
    // crossed only when records or texts are reached repeatedly.
    uint64_t m_budget = kBankCapacity * 2;
    bool m_overspent = false;
};

void inspectGeneral(std::string_view bytes, InspectReport& rep)
{
    std::vector<std::string>& problems = rep.Problems;
    // A wrong size is reported, but a longer file is still decoded from its first 2048 bytes; only
    // a shorter one stops here.
    if (bytes.size() != GeneralBlock::kSize)
        problems.push_back("bank1.bin: the file holds " + std::to_string(bytes.size())
                           + " bytes instead of " + std::to_string(GeneralBlock::kSize));
    if (bytes.size() < GeneralBlock::kSize)
        return;
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
    BankReader r(bytes);
    GeneralInfo& g = rep.General;
    g.ChecksumStored = r.U32(GeneralBlock::kChecksumOffset);
    g.ChecksumComputed = GeneralBlock::Checksum(b);
    std::memcpy(g.Ip.data(), b + GeneralBlock::kIpOffset, 4);
    std::memcpy(g.Mask.data(), b + GeneralBlock::kMaskOffset, 4);
    std::memcpy(g.Gateway.data(), b + GeneralBlock::kGatewayOffset, 4);
    std::memcpy(g.Dns.data(), b + GeneralBlock::kDnsOffset, 4);
    g.MqttAddress = r.U32(GeneralBlock::kMqttAddressOffset);
    g.EnOceanAddress = r.U32(GeneralBlock::kEnOceanAddressOffset);
    g.EnOceanFlag = r.U32(GeneralBlock::kEnOceanFlagOffset);
    // Set before the value checks: it records that the fields were read, not that they hold the
    // expected values.
    rep.Decoded[0] = true;
    auto at = [](size_t offset) { return hex(offset, 3); };
    if (g.ChecksumStored != g.ChecksumComputed)
        problems.push_back("bank1.bin: the checksum at " + at(GeneralBlock::kChecksumOffset) + " is "
                           + hex(g.ChecksumStored) + " but the bytes 0 ... " + at(GeneralBlock::kChecksumOffset - 1)
                           + " add up to " + hex(g.ChecksumComputed));
    if (g.MqttAddress != kBank3Address)
        problems.push_back("bank1.bin: the MQTT configuration address at " + at(GeneralBlock::kMqttAddressOffset)
                           + " is " + hex(g.MqttAddress) + " instead of " + hex(kBank3Address));
    if (g.EnOceanAddress != kBank2Address)
        problems.push_back("bank1.bin: the EnOcean table address at " + at(GeneralBlock::kEnOceanAddressOffset)
                           + " is " + hex(g.EnOceanAddress) + " instead of " + hex(kBank2Address));
    if (g.EnOceanFlag != 1)
        problems.push_back("bank1.bin: the value at " + at(GeneralBlock::kEnOceanFlagOffset) + " is "
                           + std::to_string(g.EnOceanFlag)
                           + " instead of 1");
}

TEnOcean_Var_Info readVar(const BankReader& r, size_t at)
{
    return {r.U32(at + var_at::BitSize), r.U32(at + var_at::BitOffset), r.U32(at + var_at::Position),
            r.U32(at + var_at::BitStart)};
}

bool readVars(Decoder& d, uint32_t address, uint32_t count, const Label& what,
              std::vector<TEnOcean_Var_Info>& out)
{
    size_t off;
    // 8 is the table header (device count and first device address), which no record may overlap.
    if (!d.Records(address, count, kVarInfoSize, 8, what, off))
        return false;
    out.reserve(out.size() + count);
    for (uint32_t i = 0; i < count; ++i)
        out.push_back(readVar(d.Reader(), off + kVarInfoSize * i));
    return true;
}

bool readEeps(Decoder& d, uint32_t address, uint32_t count, const Label& what,
              std::vector<TEnOcean_Eep_Info>& out)
{
    size_t off;
    if (!d.Records(address, count, kEepInfoSize, 8, what, off))
        return false;
    const BankReader& r = d.Reader();
    bool ok = true;
    out.reserve(out.size() + count);
    // The loop stops after the first case whose variables fail. The partly read EEP is still
    // pushed, so the report shows how far decoding got.
    for (uint32_t i = 0; i < count && ok; ++i) {
        size_t at = off + kEepInfoSize * i;
        const Label ewhat(what, " ", i + 1);
        TEnOcean_Eep_Info e;
        e.Rorg = r.U32(at + eep_at::Rorg);
        e.CaseNum = r.U32(at + eep_at::CaseNum);
        e.CaseAdd = r.U32(at + eep_at::CaseAdd);
        size_t coff;
        // A case table that does not fit returns at once, and this EEP record is not pushed.
        if (!d.Records(e.CaseAdd, e.CaseNum, kCaseInfoSize, 8, Label(ewhat, ", cases"), coff))
            return false;
        e.CaseTable.reserve(e.CaseNum);
        for (uint32_t k = 0; k < e.CaseNum && ok; ++k) {
            size_t c = coff + kCaseInfoSize * k;
            const Label cwhat(ewhat, ", case ", k + 1);
            TEnOcean_Case_Info ci;
            ci.InCaseIdSize = r.U32(c + case_at::InCaseIdSize);
            ci.InCaseIdOffset = r.U32(c + case_at::InCaseIdOffset);
            ci.InCase = r.U32(c + case_at::InCase);
            ci.InVarNum = r.U32(c + case_at::InVarNum);
            ci.InVarAdd = r.U32(c + case_at::InVarAdd);
            ci.OutCaseIdSize = r.U32(c + case_at::OutCaseIdSize);
            ci.OutCaseIdOffset = r.U32(c + case_at::OutCaseIdOffset);
            ci.OutCase = r.U32(c + case_at::OutCase);
            ci.OutVarNum = r.U32(c + case_at::OutVarNum);
            ci.OutVarAdd = r.U32(c + case_at::OutVarAdd);
            // In-variables are read before out-variables, and && skips the out-variables when the
            // in-variables fail. The case is kept with whatever was read.
            ok = readVars(d, ci.InVarAdd, ci.InVarNum, Label(cwhat, ", variables"), ci.InVarTable)
                 && readVars(d, ci.OutVarAdd, ci.OutVarNum, Label(cwhat, ", out-variables"), ci.OutVarTable);
            e.CaseTable.push_back(std::move(ci));
        }
        out.push_back(std::move(e));
    }
    return ok;
}

bool inspectEnOcean(std::string_view bytes, InspectReport& rep)
{
    Decoder d(2, bytes, kBank2Address, rep.Problems);
    const BankReader& r = d.Reader();
    // Without the full header, neither the count nor the first address can be read.
    if (bytes.size() < kTableHeaderSize) {
        d.Problem("the file holds " + std::to_string(bytes.size()) + " bytes, fewer than the "
                  + std::to_string(kTableHeaderSize) + " bytes of the table header");
        return false;
    }
    rep.DeviceCount = r.U32(table_at::DeviceCount);
    rep.FirstDeviceAddress = r.U32(table_at::FirstDevice);
    // A different first address is reported but still followed, so the devices are decoded
    // wherever it points.
    if (rep.FirstDeviceAddress != kBank2Address + kTableHeaderSize)
        d.Problem("the first device address is " + hex(rep.FirstDeviceAddress) + " instead of "
                  + hex(kBank2Address + kTableHeaderSize));
    size_t off;
    // The string converts to a Label through the one-argument constructor.
    if (!d.Records(rep.FirstDeviceAddress, rep.DeviceCount, kIdInfoSize, 8, "devices", off))
        return false;
    bool ok = true;
    rep.Devices.reserve(rep.DeviceCount);
    for (uint32_t i = 0; i < rep.DeviceCount && ok; ++i) {
        size_t at = off + kIdInfoSize * i;
        const Label what("device ", i + 1);
        TEnOcean_ID_Info dev;
        dev.Id = r.U32(at + id_at::Id);
        dev.SecurityOption = r.U32(at + id_at::SecurityOption);
        dev.SecAdd = r.U32(at + id_at::SecAdd);
        dev.UniEepNum = r.U32(at + id_at::UniEepNum);
        dev.UniEepAdd = r.U32(at + id_at::UniEepAdd);
        dev.SAEepNum = r.U32(at + id_at::SAEepNum);
        dev.SAEepAdd = r.U32(at + id_at::SAEepAdd);
        size_t s;
        // Each device has exactly one security record. If it does not fit, the device is still
        // pushed with default security settings and the loop ends.
        if (d.Records(dev.SecAdd, 1, kSecurityInfoSize, 8, Label(what, ", security record"), s)) {
            const auto* b = reinterpret_cast<const uint8_t*>(bytes.data()) + s;
            auto& sec = dev.Security_Info;
            sec.PreSharedKey = Key_Text(b + security_at::PreSharedKey);
            sec.PrivateKey = Key_Text(b + security_at::PrivateKey);
            sec.RollingCode = r.U32(s + security_at::RollingCode);
            sec.RLCAlgorithm = r.U8(s + security_at::RLCAlgorithm);
            sec.RLCTx = r.U8(s + security_at::RLCTx);
            sec.MACAlgorithm = r.U8(s + security_at::MACAlgorithm);
            sec.DataEncryption = r.U8(s + security_at::DataEncryption);
            sec.SenderIsPTM = r.U8(s + security_at::SenderIsPTM);
            sec.UnusedChar = r.U8(s + security_at::UnusedChar);
            sec.UnusedShort = r.U16(s + security_at::UnusedShort);
        } else {
            ok = false;
        }
        // A failed security record skips both EEP lists through &&.
        ok = ok && readEeps(d, dev.UniEepAdd, dev.UniEepNum, Label(what, ", EEP"), dev.UniEepTable)
             && readEeps(d, dev.SAEepAdd, dev.SAEepNum, Label(what, ", Smart ACK EEP"), dev.SAEepTable);
        rep.Devices.push_back(std::move(dev));
    }
    return ok;
}

bool inspectMqtt(std::string_view bytes, InspectReport& rep)
{
    const uint32_t base = kBank3Address;
    Decoder d(3, bytes, base, rep.Problems);
    const BankReader& r = d.Reader();
    if (bytes.size() < kMqttFixedSize) {
        d.Problem("the file holds " + std::to_string(bytes.size()) + " bytes, fewer than the "
                  + std::to_string(kMqttFixedSize) + " bytes of the MQTT record");
        return false;
    }
    TMQTT& m = rep.MQTT;
    bool ok = true;
    // Each helper makes its call before testing ok, so every later field is still decoded and
    // checked after an earlier failure.
    auto text = [&](size_t at, const Label& what, std::string& t, uint32_t& add) {
        ok = d.PointerText(r.U32(at), what, t, add) && ok;
    };
    auto str = [&](size_t at, const Label& what, TMQTTString& s) {
        ok = d.MqttString(at, what, s) && ok;
    };
    // Used for the certificate and key texts, whose length sits in its own field rather than in a
    // TMQTTString.
    auto length = [&](size_t at, const char* what, const std::string& t, uint32_t& len) {
        len = r.U32(at);
        if (len != t.size()) {
            d.Problem(std::string(what) + ": the length is " + std::to_string(len) + " but the text holds "
                      + std::to_string(t.size()) + " bytes");
            ok = false;
        }
    };
    // Fields are read in record order, so the problems from texts appear in the order of the
    // record's layout.
    m.Mode = r.U32(mqtt_at::Mode);
    m.Time_Poll = r.U32(mqtt_at::Time_Poll);
    text(mqtt_at::Server_Address, "server address", m.Server_Address, m.Server_Address_Add);
    m.Server_Port = r.U16(mqtt_at::Server_Port);
    std::memcpy(m.Connect_Data.Struct_ID, bytes.data() + mqtt_at::Connect_Struct_ID, kStructIdSize);
    m.Connect_Data.Struct_Version = r.U32(mqtt_at::Connect_Struct_Version);
    m.Connect_Data.MQTTVersion = r.U8(mqtt_at::MQTTVersion);
    str(mqtt_at::ClientID, "client ID", m.Connect_Data.ClientID);
    m.Connect_Data.KeepAliveInterval = r.U16(mqtt_at::KeepAliveInterval);
    m.Connect_Data.CleanSession = r.U8(mqtt_at::CleanSession);
    m.Connect_Data.WillFlag = r.U8(mqtt_at::WillFlag);
    std::memcpy(m.Will.Struct_ID, bytes.data() + mqtt_at::Will_Struct_ID, kStructIdSize);
    m.Will.Struct_Version = r.U32(mqtt_at::Will_Struct_Version);
    str(mqtt_at::Will_TopicName, "will topic", m.Will.TopicName);
    str(mqtt_at::Will_WillMessage, "will message", m.Will.WillMessage);
    m.Will.Retained = r.U8(mqtt_at::Will_Retained);
    m.Will.QoS = r.U8(mqtt_at::Will_QoS);
    str(mqtt_at::Username, "user name", m.Connect_Data.Username);
    str(mqtt_at::Password, "password", m.Connect_Data.Password);
    uint32_t subCount = r.U32(mqtt_at::Topic_Filter_Count);
    uint32_t filtersAt = r.U32(mqtt_at::Topic_Filters), qosAt = r.U32(mqtt_at::Topic_Filter_QoS),
             subAt = r.U32(mqtt_at::Subscribe_Data);
    uint32_t pubCount = r.U32(mqtt_at::Publish_Topic_Count), pubAt = r.U32(mqtt_at::Publish_Data);
    m.TLS_Flag = r.U32(mqtt_at::TLS_Flag);
    m.TLS_Server_Authentication = r.U32(mqtt_at::TLS_Server_Authentication);
    text(mqtt_at::TLS_Server_Cert, "server certificate", m.TLS_Server_Cert, m.TLS_Server_Cert_Add);
    length(mqtt_at::TLS_Server_Cert_Len, "server certificate", m.TLS_Server_Cert, m.TLS_Server_Cert_Len);
    m.TLS_Client_Authentication = r.U32(mqtt_at::TLS_Client_Authentication);
    text(mqtt_at::TLS_Client_Cert, "client certificate", m.TLS_Client_Cert, m.TLS_Client_Cert_Add);
    length(mqtt_at::TLS_Client_Cert_Len, "client certificate", m.TLS_Client_Cert, m.TLS_Client_Cert_Len);
    text(mqtt_at::TLS_Client_Key, "client key", m.TLS_Client_Key, m.TLS_Client_Key_Add);
    length(mqtt_at::TLS_Client_Key_Len, "client key", m.TLS_Client_Key, m.TLS_Client_Key_Len);
    m.TLS_Client_Key_Password = r.U32(mqtt_at::TLS_Client_Key_Password);
    text(mqtt_at::TLS_Client_Key_Pass, "client key password", m.TLS_Client_Key_Pass, m.TLS_Client_Key_Add_Pass);
    text(mqtt_at::NTP_Server_Address, "NTP server", m.NTP_Server_Address, m.NTP_Server_Address_Add);
    m.NTP_Server_Poll = r.U32(mqtt_at::NTP_Server_Poll);

    // These checks leave ok as it is: the record still counts as decoded, and the new problems
    // alone keep the re-layout from running.
    if (std::memcmp(m.Connect_Data.Struct_ID, "MQTC", 4) != 0)
        d.Problem("the connection record does not begin with \"MQTC\"");
    if (std::memcmp(m.Will.Struct_ID, "MQTW", 4) != 0)
        d.Problem("the will record does not begin with \"MQTW\"");
    if (r.U8(kSharedEmptyText) != 0)
        d.Problem("the shared empty text at offset " + std::to_string(kSharedEmptyText) + " is not a 0 byte");

    m.Topic_Filter_Count = subCount;
    // Addresses are kept relative to the bank before they are checked: filters at base + 0x400 are
    // stored as 0x400.
    m.Topic_Filters_Add = filtersAt - base;
    m.Topic_Filter_QoS_Add = qosAt - base;
    m.Subscribe_Data_Add = subAt - base;
    size_t fOff, qOff, sOff;
    // All three parallel arrays must fit, and be paid for, before any subscription is read. The
    // first that fails skips the rest through &&.
    if (d.Records(filtersAt, subCount, kMqttStringSize, kMqttFixedSize, "topic filters", fOff)
        && d.Records(qosAt, subCount, kTopicFilterQoSSize, kMqttFixedSize, "topic filter QoS values", qOff)
        && d.Records(subAt, subCount, kSubscribeDataSize, kMqttFixedSize, "subscriptions", sOff)) {
        m.Topic_Filters.reserve(subCount);
        m.Topic_Filter_QoS.reserve(subCount);
        m.Subscribe_Data.reserve(subCount);
        for (uint32_t i = 0; i < subCount; ++i) {
            const Label what("subscription ", i + 1);
            TMQTTString topic;
            str(fOff + kMqttStringSize * i, Label(what, ", topic"), topic);
            m.Topic_Filters.push_back(std::move(topic));
            m.Topic_Filter_QoS.push_back(r.U32(qOff + kTopicFilterQoSSize * i));
            size_t at = sOff + kSubscribeDataSize * i;
            TMQTT_Subscribe_Data s;
            s.Position = r.U32(at + subscribe_at::Position);
            s.Length = r.U32(at + subscribe_at::Length);
            s.Type_SubData = r.U32(at + subscribe_at::Type_SubData);
            text(at + subscribe_at::Input_Template, Label(what, ", input template"), s.Input_Template,
                 s.Input_Template_Add);
            text(at + subscribe_at::Output_Template, Label(what, ", output template"), s.Output_Template,
                 s.Output_Template_Add);
            s.IP_Address = r.U32(at + subscribe_at::IP_Address);
            s.Port = r.U16(at + subscribe_at::Port);
            s.Proto = r.U8(at + subscribe_at::Proto);
            m.Subscribe_Data.push_back(std::move(s));
            // Because ok is shared, a problem anywhere earlier, even in the fixed record, also
            // ends the loop after the first subscription, which is kept.
            if (!ok)
                break;
        }
    } else {
        ok = false;
    }

    m.Publish_Topic_Count = pubCount;
    m.Publish_Data_Add = pubAt - base;
    size_t pOff;
    // Publish topics are checked even when the subscriptions failed, so problems in both lists are
    // reported.
    if (d.Records(pubAt, pubCount, kPublishDataSize, kMqttFixedSize, "publish topics", pOff)) {
        m.Publish_Data.reserve(pubCount);
        for (uint32_t i = 0; i < pubCount; ++i) {
            const Label what("publish topic ", i + 1);
            size_t at = pOff + kPublishDataSize * i;
            TMQTT_Publish_Data p;
            text(at + publish_at::Description, Label(what, ", description"), p.Description, p.Description_Add);
            str(at + publish_at::Publish_Topic, Label(what, ", topic"), p.Publish_Topic);
            p.Retained = r.U8(at + publish_at::Retained);
            p.QoS = r.U32(at + publish_at::QoS);
            text(at + publish_at::Input_Template, Label(what, ", input template"), p.Input_Template,
                 p.Input_Template_Add);
            text(at + publish_at::Output_Template, Label(what, ", output template"), p.Output_Template,
                 p.Output_Template_Add);
            p.Source_IP_Address = r.U32(at + publish_at::Source_IP_Address);
            p.Position = r.U32(at + publish_at::Position);
            p.Length = r.U16(at + publish_at::Length);
            p.Type_Data = r.U16(at + publish_at::Type_Data);
            p.Timer = r.U32(at + publish_at::Timer);
            p.Options = r.U32(at + publish_at::Options);
            m.Publish_Data.push_back(std::move(p));
            if (!ok)
                break;
        }
    } else {
        ok = false;
    }
    return ok;
}

// Lays the decoded records out again and compares the bytes with the bank.
template <typename Layout, typename Serialise>
void compareRelaid(int bank, std::string_view bytes, Layout layout, Serialise serialise,
                   std::vector<std::string>& problems)
{
    // A full bank's worth of buffer, so the serialiser may write up to kBankCapacity bytes.
    auto buffer = std::make_unique<uint8_t[]>(kBankCapacity);
    size_t size = 0;
    try {
        // Layout assigns the addresses and counts afresh and throws when the tables exceed a bank.
        // That error becomes a problem here instead of ending the inspection.
        layout();
        size = serialise(buffer.get());
    } catch (const Error& e) {
        problems.push_back("bank" + std::to_string(bank) + ".bin: the records cannot be laid out again: "
                           + e.what());
        return;
    }
    std::string_view relaid(reinterpret_cast<const char*>(buffer.get()), size);
    if (relaid == bytes)
        return;
    size_t i = 0;
    // Finds the first differing offset. When one side is a prefix of the other, the result is the
    // shorter length: 100 relaid bytes against a 120-byte file give offset 100.
    while (i < relaid.size() && i < bytes.size() && relaid[i] == bytes[i])
        ++i;
    problems.push_back("bank" + std::to_string(bank) + ".bin: the records, laid out again, give "
                       + std::to_string(size) + " bytes that differ from the file's "
                       + std::to_string(bytes.size()) + " from offset " + std::to_string(i));
}

} // namespace

InspectReport Inspect_Banks(std::optional<std::string_view> bank1,
                            std::optional<std::string_view> bank2,
                            std::optional<std::string_view> bank3)
{
    InspectReport rep;
    std::optional<std::string_view> banks[3] = {bank1, bank2, bank3};
    // Problems are reported bank by bank, in bank order.
    auto usable = [&](int n) {
        const auto& b = banks[n - 1];
        // Presence and size are recorded before any check, so an oversized file still shows its
        // size.
        rep.Present[size_t(n - 1)] = b.has_value();
        rep.Size[size_t(n - 1)] = b ? b->size() : 0;
        if (!b) {
            rep.Problems.push_back("bank" + std::to_string(n) + ".bin is missing");
            return false;
        }
        if (b->size() > kBankCapacity) {
            rep.Problems.push_back("bank" + std::to_string(n) + ".bin holds " + std::to_string(b->size())
                                   + " bytes, more than the " + std::to_string(kBankCapacity)
                                   + " bytes of a bank");
            return false;
        }
        return true;
    };
    if (usable(1))
        inspectGeneral(*bank1, rep);
    if (usable(2)) {
        // The count taken here lets the re-layout run only when this bank added no problems;
        // problems from bank 1 do not block it.
        size_t before = rep.Problems.size();
        rep.Decoded[1] = inspectEnOcean(*bank2, rep);
        if (rep.Decoded[1] && rep.Problems.size() == before) {
            // Layout rewrites addresses and counts, so it works on a copy and the report keeps
            // what the bank held.
            EnOceanDeviceTable copy = rep.Devices;
            compareRelaid(2, *bank2, [&] { Layout_EnOcean_Tables(copy, kBank2Address); },
                          [&](uint8_t* b) {
                              return Serialise_EnOcean_Tables(copy, kBank2Address, b, kBankCapacity);
                          },
                          rep.Problems);
        }
    }
    if (usable(3)) {
        size_t before = rep.Problems.size();
        rep.Decoded[2] = inspectMqtt(*bank3, rep);
        if (rep.Decoded[2] && rep.Problems.size() == before) {
            // The same for bank 3: the copy keeps the decoded MQTT record unchanged in the report.
            TMQTT copy = rep.MQTT;
            compareRelaid(3, *bank3, [&] { Layout_MQTT(copy); },
                          [&](uint8_t* b) { return Serialise_MQTT(copy, kBank3Address, b, kBankCapacity); },
                          rep.Problems);
        }
    }
    return rep;
}

InspectReport Inspect_Bank_Files(const std::filesystem::path& projectDir)
{
    // The strings hold the file contents, and the views passed to Inspect_Banks point into them,
    // so both must live until that call returns.
    std::string bytes[3];
    std::optional<std::string_view> views[3];
    for (int n = 1; n <= 3; ++n) {
        std::error_code ec;
        auto file = Bank_File(projectDir, n);
        // A missing, non-regular or unreadable file leaves its view empty and is reported as
        // missing. The error_code overload keeps is_regular_file from throwing.
        if (std::filesystem::is_regular_file(file, ec) && Read_File(file, bytes[n - 1]))
            views[n - 1] = bytes[n - 1];
    }
    return Inspect_Banks(views[0], views[1], views[2]);
}

} // namespace fabrello::image
