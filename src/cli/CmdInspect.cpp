// fabrello-cli inspect: the bank files of a configuration decoded back into
// readable records, with the checks of the inspector.
#include "base/Text.h"
#include "cli/Cli.h"
#include "cli/ProjectWorkspace.h"

#include "base/Error.h"
#include "image/BankFormat.h"
#include "image/Inspector.h"

#include <nlohmann/json.hpp>
#include <cstdio>
#include <ostream>

namespace fabrello::cli {
namespace {

using nlohmann::ordered_json;
using namespace image;

std::string octets(const std::array<uint8_t, 4>& a)
{
    return std::to_string(a[0]) + "." + std::to_string(a[1]) + "." + std::to_string(a[2]) + "."
           + std::to_string(a[3]);
}

// Turns a key's text into hex by printing each byte from Key_Bytes as two uppercase hex digits,
// with no separators; an empty byte list gives an empty string.
std::string keyHex(const std::string& keyText)
{
    std::string out;
    // Two hex digits plus the terminating NUL fit in four bytes, so snprintf never truncates
    // "%02X" for a uint8_t.
    char buf[4];
    for (uint8_t b : Key_Bytes(keyText)) {
        // For example, byte 0x0A gives "0A" and byte 255 gives "FF".
        std::snprintf(buf, sizeof buf, "%02X", b);
        out += buf;
    }
    return out;
}


// Text fields in bank 3 store offsets relative to the bank; adding kBank3Address gives the device
// address. Offset 0x40 becomes kBank3Address + 0x40.
uint32_t textAddress(uint32_t offset) { return kBank3Address + offset; }

// ---------- JSON ----------

ordered_json jsonText(const std::string& text, uint32_t offset)
{
    // Pairs a bank-3 text with its device address, converted from the stored offset.
    return {{"address", textAddress(offset)}, {"text", text}};
}

ordered_json jsonString(const TMQTTString& s)
{
    // An MQTT string with Address 0 has no text in the bank, so it reports address 0 instead of
    // kBank3Address + 0, which would look like a real location.
    return {{"address", s.Address ? textAddress(s.Address) : 0}, {"length", s.Len}, {"text", s.CString}};
}

// Each variable record follows the previous one, so record i sits at the table address plus i *
// kVarInfoSize; with i = 2 that is address + 2 * kVarInfoSize.
ordered_json jsonVars(const std::vector<TEnOcean_Var_Info>& vars, uint32_t address)
{
    ordered_json a = ordered_json::array();
    for (size_t i = 0; i < vars.size(); ++i)
        a.push_back({{"address", address + kVarInfoSize * i},
                     {"bitSize", vars[i].BitSize},
                     {"bitOffset", vars[i].BitOffset},
                     {"position", vars[i].Position},
                     {"bitStart", vars[i].BitStart}});
    return a;
}

// Emits each EEP record with its cases nested inside it. Record addresses step by kEepInfoSize
// from the table address, and case addresses step by kCaseInfoSize from the record's CaseAdd.
ordered_json jsonEeps(const std::vector<TEnOcean_Eep_Info>& eeps, uint32_t address)
{
    ordered_json a = ordered_json::array();
    for (size_t i = 0; i < eeps.size(); ++i) {
        const auto& e = eeps[i];
        ordered_json cases = ordered_json::array();
        for (size_t k = 0; k < e.CaseTable.size(); ++k) {
            const auto& c = e.CaseTable[k];
            // The variable tables use InVarAdd and OutVarAdd as stored, with no bank base added,
            // unlike the bank-3 text offsets.
            cases.push_back({{"address", e.CaseAdd + kCaseInfoSize * k},
                             {"inCaseIdSize", c.InCaseIdSize},
                             {"inCaseIdOffset", c.InCaseIdOffset},
                             {"inCase", c.InCase},
                             {"inVarNum", c.InVarNum},
                             {"inVarAdd", c.InVarAdd},
                             {"outCaseIdSize", c.OutCaseIdSize},
                             {"outCaseIdOffset", c.OutCaseIdOffset},
                             {"outCase", c.OutCase},
                             {"outVarNum", c.OutVarNum},
                             {"outVarAdd", c.OutVarAdd},
                             {"inVars", jsonVars(c.InVarTable, c.InVarAdd)},
                             {"outVars", jsonVars(c.OutVarTable, c.OutVarAdd)}});
        }
        a.push_back({{"address", address + kEepInfoSize * i},
                     {"rorg", e.Rorg},
                     {"caseNum", e.CaseNum},
                     {"caseAdd", e.CaseAdd},
                     {"cases", cases}});
    }
    return a;
}

// Builds the JSON report with ordered_json, so keys come out in the order they are set here. The
// report has ok and problems, then one object per bank.
ordered_json toJson(const InspectReport& r)
{
    ordered_json j;
    j["ok"] = r.Ok();
    j["problems"] = r.Problems;

    // Present, size and address are always written, even for a missing bank, so each of bank1,
    // bank2 and bank3 is always in the output.
    ordered_json b1 = {{"present", r.Present[0]}, {"size", r.Size[0]}, {"address", kBank1Address}};
    // Bank 1 fields appear only when the inspector decoded that bank; a present but undecodable
    // bank gives only present, size and address.
    if (r.Decoded[0]) {
        const auto& g = r.General;
        // Both checksums are written so a reader can compare them; the text output does the same
        // comparison and prints it as correct or wrong.
        b1["checksum"] = g.ChecksumStored;
        b1["checksumComputed"] = g.ChecksumComputed;
        b1["ipAddress"] = octets(g.Ip);
        b1["subnetMask"] = octets(g.Mask);
        b1["gateway"] = octets(g.Gateway);
        b1["dns"] = octets(g.Dns);
        b1["mqttAddress"] = g.MqttAddress;
        b1["enoceanAddress"] = g.EnOceanAddress;
        b1["enoceanFlag"] = g.EnOceanFlag;
    }
    j["bank1"] = b1;

    ordered_json b2 = {{"present", r.Present[1]}, {"size", r.Size[1]}, {"address", kBank2Address}};
    // Device records are added only when the bank is present and holds at least the table header,
    // because the device count and first-device address come from that header.
    if (r.Present[1] && r.Size[1] >= kTableHeaderSize) {
        b2["deviceCount"] = r.DeviceCount;
        b2["firstDevice"] = r.FirstDeviceAddress;
        ordered_json devices = ordered_json::array();
        for (size_t i = 0; i < r.Devices.size(); ++i) {
            const auto& d = r.Devices[i];
            const auto& s = d.Security_Info;
            // Device record i sits at FirstDeviceAddress + i * kIdInfoSize. Both keys are written
            // as hex through keyHex, and the other security fields as stored.
            devices.push_back(
                {{"address", r.FirstDeviceAddress + kIdInfoSize * i},
                 {"id", d.Id},
                 {"securityOption", d.SecurityOption},
                 {"secAdd", d.SecAdd},
                 {"uniEepNum", d.UniEepNum},
                 {"uniEepAdd", d.UniEepAdd},
                 {"saEepNum", d.SAEepNum},
                 {"saEepAdd", d.SAEepAdd},
                 {"security",
                  {{"preSharedKey", keyHex(s.PreSharedKey)},
                   {"privateKey", keyHex(s.PrivateKey)},
                   {"rollingCode", s.RollingCode},
                   {"rlcAlgorithm", s.RLCAlgorithm},
                   {"rlcTx", s.RLCTx},
                   {"macAlgorithm", s.MACAlgorithm},
                   {"dataEncryption", s.DataEncryption},
                   {"senderIsPTM", s.SenderIsPTM}}},
                 {"uniEeps", jsonEeps(d.UniEepTable, d.UniEepAdd)},
                 {"saEeps", jsonEeps(d.SAEepTable, d.SAEepAdd)}});
        }
        b2["devices"] = devices;
    }
    j["bank2"] = b2;

    ordered_json b3 = {{"present", r.Present[2]}, {"size", r.Size[2]}, {"address", kBank3Address}};
    // MQTT fields are reported only when bank 3 is present and large enough for its fixed part; a
    // shorter bank gives only present, size and address.
    if (r.Present[2] && r.Size[2] >= kMqttFixedSize) {
        const auto& m = r.MQTT;
        const auto& cd = m.Connect_Data;
        b3["mode"] = m.Mode;
        b3["timePoll"] = m.Time_Poll;
        b3["serverAddress"] = jsonText(m.Server_Address, m.Server_Address_Add);
        b3["serverPort"] = m.Server_Port;
        // std::string(ptr, 4) copies exactly four characters, so the ID needs no terminating NUL,
        // and any NUL bytes in it stay in the string.
        b3["connectData"] = {{"structId", std::string(cd.Struct_ID, 4)},
                             {"structVersion", cd.Struct_Version},
                             {"mqttVersion", cd.MQTTVersion},
                             {"clientId", jsonString(cd.ClientID)},
                             {"keepAliveInterval", cd.KeepAliveInterval},
                             {"cleanSession", cd.CleanSession},
                             {"willFlag", cd.WillFlag},
                             {"username", jsonString(cd.Username)},
                             {"password", jsonString(cd.Password)}};
        b3["will"] = {{"structId", std::string(m.Will.Struct_ID, 4)},
                      {"structVersion", m.Will.Struct_Version},
                      {"topicName", jsonString(m.Will.TopicName)},
                      {"willMessage", jsonString(m.Will.WillMessage)},
                      {"retained", m.Will.Retained},
                      {"qos", m.Will.QoS}};
        b3["topicFilterCount"] = m.Topic_Filter_Count;
        // The table locations in this block are stored as bank-3 offsets and are turned into
        // device addresses through textAddress.
        b3["topicFilters"] = textAddress(m.Topic_Filters_Add);
        b3["topicFilterQoS"] = textAddress(m.Topic_Filter_QoS_Add);
        b3["subscribeData"] = textAddress(m.Subscribe_Data_Add);
        ordered_json subs = ordered_json::array();
        for (size_t i = 0; i < m.Subscribe_Data.size(); ++i) {
            const auto& s = m.Subscribe_Data[i];
            // Subscription i takes its topic and QoS from Topic_Filters[i] and
            // Topic_Filter_QoS[i], so both vectors must have at least as many entries as
            // Subscribe_Data.
            subs.push_back({{"address", textAddress(m.Subscribe_Data_Add) + kSubscribeDataSize * i},
                            {"topic", jsonString(m.Topic_Filters[i])},
                            {"qos", m.Topic_Filter_QoS[i]},
                            {"position", s.Position},
                            {"length", s.Length},
                            {"type", s.Type_SubData},
                            {"inputTemplate", jsonText(s.Input_Template, s.Input_Template_Add)},
                            {"outputTemplate", jsonText(s.Output_Template, s.Output_Template_Add)},
                            {"ipAddress", s.IP_Address},
                            {"port", s.Port},
                            {"proto", s.Proto}});
        }
        b3["subscriptions"] = subs;
        b3["publishTopicCount"] = m.Publish_Topic_Count;
        b3["publishData"] = textAddress(m.Publish_Data_Add);
        ordered_json pubs = ordered_json::array();
        for (size_t i = 0; i < m.Publish_Data.size(); ++i) {
            const auto& p = m.Publish_Data[i];
            // Publish record i sits at the publish table's device address plus i *
            // kPublishDataSize.
            pubs.push_back({{"address", textAddress(m.Publish_Data_Add) + kPublishDataSize * i},
                            {"description", jsonText(p.Description, p.Description_Add)},
                            {"topic", jsonString(p.Publish_Topic)},
                            {"retained", p.Retained},
                            {"qos", p.QoS},
                            {"inputTemplate", jsonText(p.Input_Template, p.Input_Template_Add)},
                            {"outputTemplate", jsonText(p.Output_Template, p.Output_Template_Add)},
                            {"sourceIpAddress", p.Source_IP_Address},
                            {"position", p.Position},
                            {"length", p.Length},
                            {"type", p.Type_Data},
                            {"timer", p.Timer},
                            {"options", p.Options}});
        }
        b3["publish"] = pubs;
        // The certificate, key and key-password texts go out through jsonText, each with its own
        // length field. Text output prints only the lengths and addresses of the certificates and
        // key.
        b3["tls"] = {{"flag", m.TLS_Flag},
                     {"serverAuthentication", m.TLS_Server_Authentication},
                     {"serverCert", jsonText(m.TLS_Server_Cert, m.TLS_Server_Cert_Add)},
                     {"serverCertLen", m.TLS_Server_Cert_Len},
                     {"clientAuthentication", m.TLS_Client_Authentication},
                     {"clientCert", jsonText(m.TLS_Client_Cert, m.TLS_Client_Cert_Add)},
                     {"clientCertLen", m.TLS_Client_Cert_Len},
                     {"clientKey", jsonText(m.TLS_Client_Key, m.TLS_Client_Key_Add)},
                     {"clientKeyLen", m.TLS_Client_Key_Len},
                     {"clientKeyPassword", m.TLS_Client_Key_Password},
                     {"clientKeyPass", jsonText(m.TLS_Client_Key_Pass, m.TLS_Client_Key_Add_Pass)}};
        b3["ntpServer"] = jsonText(m.NTP_Server_Address, m.NTP_Server_Address_Add);
        b3["ntpServerPoll"] = m.NTP_Server_Poll;
    }
    j["bank3"] = b3;
    return j;
}

// ---------- text ----------

std::string textAt(const std::string& text, uint32_t offset)
{
    return Quoted_One_Line(text) + " at " + hex(textAddress(offset));
}

// Text-mode version of jsonString: Address 0 prints as "(none)". Otherwise it prints the quoted
// text, its device address and the stored length, which is not recomputed from the text.
std::string stringAt(const TMQTTString& s)
{
    if (s.Address == 0)
        return "(none)";
    return Quoted_One_Line(s.CString) + " at " + hex(textAddress(s.Address)) + ", " + std::to_string(s.Len)
           + " bytes";
}

// Items are numbered from 1 for the reader, while addresses use the zero-based index: item 1 is at
// the table address and item 2 at address + kVarInfoSize.
void printVars(std::ostream& o, const std::vector<TEnOcean_Var_Info>& vars, uint32_t address,
               const char* kind)
{
    for (size_t i = 0; i < vars.size(); ++i)
        o << "          " << kind << " " << i + 1 << " at " << hex(address + kVarInfoSize * i)
          << ": bit size " << vars[i].BitSize << ", bit offset " << vars[i].BitOffset << ", position "
          << vars[i].Position << ", start bit " << vars[i].BitStart << "\n";
}

// Same address arithmetic as jsonEeps. Each case line is followed by its input variables, then its
// output variables, indented one level deeper.
void printEeps(std::ostream& o, const std::vector<TEnOcean_Eep_Info>& eeps, uint32_t address,
               const char* kind)
{
    for (size_t i = 0; i < eeps.size(); ++i) {
        const auto& e = eeps[i];
        o << "      " << kind << " " << i + 1 << " at " << hex(address + kEepInfoSize * i) << ": RORG "
          << e.Rorg << ", " << e.CaseNum << " case(s) at " << hex(e.CaseAdd) << "\n";
        for (size_t k = 0; k < e.CaseTable.size(); ++k) {
            const auto& c = e.CaseTable[k];
            o << "        case " << k + 1 << " at " << hex(e.CaseAdd + kCaseInfoSize * k)
              << ": id size " << c.InCaseIdSize << ", id offset " << c.InCaseIdOffset << ", id "
              << c.InCase << "; " << c.InVarNum << " variable(s) at " << hex(c.InVarAdd) << ", "
              << c.OutVarNum << " out-variable(s) at " << hex(c.OutVarAdd) << "\n";
            printVars(o, c.InVarTable, c.InVarAdd, "variable");
            printVars(o, c.OutVarTable, c.OutVarAdd, "out-variable");
        }
    }
}

// Writes the three banks in order. A missing bank prints "missing". A present bank prints its size
// and device address, then its decoded details when there is enough data. The check summary comes
// last.
void printText(std::ostream& o, const InspectReport& r)
{
    o << "bank1.bin";
    if (!r.Present[0])
        o << ": missing\n";
    else {
        o << ": " << r.Size[0] << " bytes at device address " << hex(kBank1Address) << "\n";
        if (r.Decoded[0]) {
            const auto& g = r.General;
            // The int() casts further down make any field of character type print as a number
            // instead of a raw character.
            o << "  IP address " << octets(g.Ip) << ", subnet mask " << octets(g.Mask) << ", gateway "
              << octets(g.Gateway) << ", DNS " << octets(g.Dns) << "\n"
              << "  MQTT configuration at " << hex(g.MqttAddress) << ", EnOcean tables at "
              << hex(g.EnOceanAddress) << ", value at 0x608: " << g.EnOceanFlag << "\n"
              << "  checksum " << hex(g.ChecksumStored)
              << (g.ChecksumStored == g.ChecksumComputed ? " (correct)" : " (wrong)") << "\n";
        }
    }

    o << "bank2.bin";
    if (!r.Present[1])
        o << ": missing\n";
    else {
        o << ": " << r.Size[1] << " bytes at device address " << hex(kBank2Address) << "\n";
        // The count line needs at least the 8 bytes checked here; the device loop runs over
        // whatever records the inspector decoded, so it prints nothing when Devices is empty.
        if (r.Size[1] >= 8)
            o << "  " << r.DeviceCount << " device(s) at " << hex(r.FirstDeviceAddress) << "\n";
        for (size_t i = 0; i < r.Devices.size(); ++i) {
            const auto& d = r.Devices[i];
            const auto& s = d.Security_Info;
            // Each ID is shown in decimal and in hex, and both keys in hex through keyHex.
            o << "    device " << i + 1 << " at " << hex(r.FirstDeviceAddress + kIdInfoSize * i) << ": ID "
              << d.Id << " (" << hex(d.Id) << "), security option " << d.SecurityOption << "\n"
              << "      security record at " << hex(d.SecAdd) << ": pre-shared key " << keyHex(s.PreSharedKey)
              << ", private key " << keyHex(s.PrivateKey) << ", rolling code " << s.RollingCode
              << ", RLC algorithm " << int(s.RLCAlgorithm) << ", RLC transmitted " << int(s.RLCTx)
              << ", MAC algorithm " << int(s.MACAlgorithm) << ", data encryption "
              << int(s.DataEncryption) << ", PTM " << int(s.SenderIsPTM) << "\n"
              << "      " << d.UniEepNum << " EEP(s) at " << hex(d.UniEepAdd) << ", " << d.SAEepNum
              << " Smart ACK EEP(s) at " << hex(d.SAEepAdd) << "\n";
            printEeps(o, d.UniEepTable, d.UniEepAdd, "EEP");
            printEeps(o, d.SAEepTable, d.SAEepAdd, "Smart ACK EEP");
        }
    }

    o << "bank3.bin";
    if (!r.Present[2])
        o << ": missing\n";
    else {
        o << ": " << r.Size[2] << " bytes at device address " << hex(kBank3Address) << "\n";
        // Same threshold as the JSON output: below kMqttFixedSize only the bank's size and address
        // are printed.
        if (r.Size[2] >= kMqttFixedSize) {
            const auto& m = r.MQTT;
            const auto& cd = m.Connect_Data;
            // One statement prints the fixed MQTT part. Client ID, user name, password, will topic
            // and will message go through stringAt, so unset strings read "(none)". Certificate
            // and key contents are not printed, only their lengths and addresses.
            o << "  mode " << m.Mode << ", send time " << m.Time_Poll << " s\n"
              << "  server " << textAt(m.Server_Address, m.Server_Address_Add) << ", port "
              << m.Server_Port << "\n"
              << "  connection \"" << std::string(cd.Struct_ID, 4) << "\" version " << cd.Struct_Version
              << ", MQTT version " << int(cd.MQTTVersion) << ", keep alive " << cd.KeepAliveInterval
              << " s, clean session " << int(cd.CleanSession) << ", will flag " << int(cd.WillFlag)
              << "\n"
              << "    client ID " << stringAt(cd.ClientID) << "\n"
              << "    user name " << stringAt(cd.Username) << "\n"
              << "    password " << stringAt(cd.Password) << "\n"
              << "  will \"" << std::string(m.Will.Struct_ID, 4) << "\" version "
              << m.Will.Struct_Version << ", retained " << int(m.Will.Retained) << ", QoS "
              << int(m.Will.QoS) << "\n"
              << "    topic " << stringAt(m.Will.TopicName) << "\n"
              << "    message " << stringAt(m.Will.WillMessage) << "\n"
              << "  TLS " << m.TLS_Flag << ", server authentication " << m.TLS_Server_Authentication
              << ", client authentication " << m.TLS_Client_Authentication
              << ", key password flag " << m.TLS_Client_Key_Password << "\n"
              << "    server certificate " << m.TLS_Server_Cert_Len << " bytes at "
              << hex(textAddress(m.TLS_Server_Cert_Add)) << "\n"
              << "    client certificate " << m.TLS_Client_Cert_Len << " bytes at "
              << hex(textAddress(m.TLS_Client_Cert_Add)) << "\n"
              << "    client key " << m.TLS_Client_Key_Len << " bytes at "
              << hex(textAddress(m.TLS_Client_Key_Add)) << "\n"
              << "    client key password " << textAt(m.TLS_Client_Key_Pass, m.TLS_Client_Key_Add_Pass)
              << "\n"
              << "  NTP server " << textAt(m.NTP_Server_Address, m.NTP_Server_Address_Add) << ", poll "
              << m.NTP_Server_Poll << " s\n"
              << "  " << m.Topic_Filter_Count << " subscription(s): topics at "
              << hex(textAddress(m.Topic_Filters_Add)) << ", QoS at "
              << hex(textAddress(m.Topic_Filter_QoS_Add)) << ", records at "
              << hex(textAddress(m.Subscribe_Data_Add)) << "\n";
            // Uses the same index into Topic_Filters and Topic_Filter_QoS as the JSON output, so
            // it has the same length requirement.
            for (size_t i = 0; i < m.Subscribe_Data.size(); ++i) {
                const auto& s = m.Subscribe_Data[i];
                o << "    subscription " << i + 1 << " at "
                  << hex(textAddress(m.Subscribe_Data_Add) + kSubscribeDataSize * i) << ": topic "
                  << stringAt(m.Topic_Filters[i]) << ", QoS " << m.Topic_Filter_QoS[i] << ", position "
                  << s.Position << ", length " << s.Length << ", type " << s.Type_SubData << "\n"
                  << "      input template " << textAt(s.Input_Template, s.Input_Template_Add) << "\n"
                  << "      output template " << textAt(s.Output_Template, s.Output_Template_Add) << "\n";
            }
            o << "  " << m.Publish_Topic_Count << " publish topic(s) at "
              << hex(textAddress(m.Publish_Data_Add)) << "\n";
            for (size_t i = 0; i < m.Publish_Data.size(); ++i) {
                const auto& p = m.Publish_Data[i];
                o << "    publish topic " << i + 1 << " at "
                  << hex(textAddress(m.Publish_Data_Add) + kPublishDataSize * i) << ": topic "
                  << stringAt(p.Publish_Topic) << ", retained " << int(p.Retained) << ", QoS " << p.QoS
                  << ", position " << p.Position << ", length " << p.Length << ", type " << p.Type_Data
                  << ", timer " << p.Timer << ", options " << p.Options << "\n"
                  << "      description " << textAt(p.Description, p.Description_Add) << "\n"
                  << "      input template " << textAt(p.Input_Template, p.Input_Template_Add) << "\n"
                  << "      output template " << textAt(p.Output_Template, p.Output_Template_Add) << "\n";
            }
        }
    }

    // Closing summary: either one line saying all checks passed, or the number of problems
    // followed by each one on its own indented line.
    if (r.Ok()) {
        o << "All checks passed.\n";
    } else {
        o << r.Problems.size() << " problem(s):\n";
        for (const auto& p : r.Problems)
            o << "  " << p << "\n";
    }
}

// Reads the bank files of the named configuration, prints the report as JSON with --json or as
// text otherwise, and returns the check result as the exit status.
int run(Context& ctx)
{
    bool json = ctx.Take_Flag("--json");
    // Exactly one positional argument, the configuration; --json must be taken first so it is not
    // counted as a positional.
    auto pos = ctx.Positionals(1, 1);
    const shell::Workspace ws = Project_Workspace(ctx.workspace, pos[0]);
    InspectReport report = Inspect_Bank_Files(ws.Project_Dir);
    if (json)
        ctx.out << toJson(report).dump(-1, ' ', false, ordered_json::error_handler_t::replace) << "\n";
    else
        printText(ctx.out, report);
    // Exit 0 only when every check passed and 1 otherwise, whichever output format was chosen.
    return report.Ok() ? 0 : 1;
}

// Registers "inspect" with its usage line and run.
const CommandRegistration reg("inspect", "inspect PROJECT_DIR [--json]", run);

} // namespace
} // namespace fabrello::cli
