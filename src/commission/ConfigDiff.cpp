/*
 * Compares two configurations by decoding each one's device banks into an inspect report and
 * listing what differs between the reports. A side is either a folder holding bank files, which
 * are read as they are, or a configuration folder, which is compiled into banks first. Load_Side
 * picks the kind of side. Diff_Sides then pairs parameters, devices with their EEPs, cases and
 * variables, and publish and subscribe topics through Differ::match, collecting Change records in
 * one list in that order. Changes_Text and Changes_Json render the list, and secret values are
 * compared but never shown.
 */
#include "commission/ConfigDiff.h"

#include "base/AtomicFile.h"
#include "base/Error.h"
#include "base/Text.h"
#include "enocean/EnOceanFile.h"
#include "image/BankFormat.h"
#include "image/DeviceImage.h"
#include "mqtt/DataType.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <sstream>

namespace fabrello::commission {

// The return after the switch covers a value outside the three enumerators.
const char* Kind_Name(Change::Kind kind)
{
    switch (kind) {
    case Change::Kind::Added: return "added";
    case Change::Kind::Removed: return "removed";
    case Change::Kind::Changed: return "changed";
    }
    return "changed";
}

// Any one of the three bank files makes the folder a bank folder, so Load_Side reads it as banks
// even if configuration files sit beside them; a file that cannot be examined counts as absent.
bool Is_Bank_Folder(const std::filesystem::path& dir)
{
    std::error_code ec;
    for (const char* name : {"bank1.bin", "bank2.bin", "bank3.bin"})
        if (std::filesystem::is_regular_file(dir / name, ec))
            return true;
    return false;
}

// Builds the banks the program would write for the folder, with the folder's name as the
// configuration name, and inspects them.
DiffSide Compile_Side(const std::filesystem::path& projectDir, const shell::Workspace& program,
                      const enocean::TCatalog_EnOcean& catalog)
{
    shell::Workspace ws = program;
    ws.Project_Dir = projectDir;
    ws.Project_Name = projectDir.filename().string();
    ws.Set_Files();
    auto image = std::make_unique<image::DeviceImage>();
    image->Build_Device_Image(ws, catalog);
    DiffSide side;
    side.Dir = projectDir;
    side.Report = image::Inspect_Banks(image->Bank_Bytes(1), image->Bank_Bytes(2), image->Bank_Bytes(3));
    // The build above read the same file completely, device by device and EEP
    // by EEP in the same order, so the editor's reading lines up with the banks.
    enocean::TDevList devices;
    // EEP numbers are kept only when EnOcean.xml reads completely and yields as many devices as
    // the banks hold; otherwise Eep_Numbers stays empty and every name goes without numbers.
    if (enocean::Load_Configuration(devices, ws.EnOcean_File).Complete
        && devices.size() == side.Report.Devices.size()) {
        for (const auto& dev : devices) {
            std::vector<std::string> numbers;
            for (const auto& eep : dev->UnidirectionalList) {
                char buf[16];
                // Each number is masked to one byte so it prints as two hex digits; RORG 0xA5,
                // FUNC 0x02, TYPE 0x05 give "A5-02-05".
                std::snprintf(buf, sizeof buf, "%02X-%02X-%02X", unsigned(eep->FRorgNum) & 0xFFu,
                              unsigned(eep->FFuncNum) & 0xFFu, unsigned(eep->FTypeNum) & 0xFFu);
                numbers.push_back(buf);
            }
            side.Eep_Numbers.push_back(std::move(numbers));
        }
    }
    return side;
}

// A missing bank file leaves its view empty, so Inspect_Banks gets nothing for that bank; a file
// that exists but cannot be read throws instead.
DiffSide Bank_Side(const std::filesystem::path& binDir)
{
    // The strings own the bytes the views point at, so they must outlive the Inspect_Banks call
    // below.
    std::string bytes[3];
    std::optional<std::string_view> views[3];
    for (int n = 1; n <= 3; ++n) {
        std::error_code ec;
        auto file = binDir / ("bank" + std::to_string(n) + ".bin");
        if (std::filesystem::is_regular_file(file, ec)) {
            if (!Read_File(file, bytes[n - 1]))
                throw Error("Cannot read " + file.string());
            views[n - 1] = bytes[n - 1];
        }
    }
    DiffSide side;
    side.Dir = binDir;
    side.Banks = true;
    side.Report = image::Inspect_Banks(views[0], views[1], views[2]);
    return side;
}

DiffSide Load_Side(const std::filesystem::path& dir, const shell::Workspace& program,
                   const enocean::TCatalog_EnOcean& catalog)
{
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec))
        throw Error("The folder " + dir.string() + " does not exist");
    return Is_Bank_Folder(dir) ? Bank_Side(dir) : Compile_Side(dir, program, catalog);
}

namespace {

using Rep = image::InspectReport;


std::string octets(const std::array<uint8_t, 4>& a)
{
    return std::to_string(a[0]) + "." + std::to_string(a[1]) + "." + std::to_string(a[2]) + "."
           + std::to_string(a[3]);
}

// Turned off (255.255.255.255) or the address.
std::string optionalAddress(const std::array<uint8_t, 4>& a)
{
    return a == std::array<uint8_t, 4>{255, 255, 255, 255} ? "off" : octets(a);
}

// One bank parameter as text; Secret values take part in comparison, but Differ::changed hides
// both sides.
struct Value {
    std::string Name;
    std::string Text;
    bool Secret = false; // compared, never shown
};

// The parameters the banks hold, under the names of ParGen.xml.
std::vector<Value> parameterValues(const Rep& r)
{
    std::vector<Value> v;
    // A bank that did not decode contributes no parameters, so if only one side decodes it, its
    // parameters all show as added or removed.
    if (r.Decoded[0]) {
        const auto& g = r.General;
        v.push_back({"Ethernet_IP", octets(g.Ip)});
        v.push_back({"Ethernet_SM", octets(g.Mask)});
        v.push_back({"Ethernet_GAT", optionalAddress(g.Gateway)});
        v.push_back({"Ethernet_DNS", optionalAddress(g.Dns)});
    }
    if (r.Decoded[2]) {
        const auto& m = r.MQTT;
        const auto& c = m.Connect_Data;
        auto n = [](auto x) { return std::to_string(x); };
        v.push_back({"MQTT_Server_URL", Quoted_One_Line(m.Server_Address)});
        v.push_back({"MQTT_Server_Port", n(m.Server_Port)});
        v.push_back({"MQTT_Client_ID", Quoted_One_Line(c.ClientID.CString)});
        v.push_back({"MQTT_Keep_Alive", n(c.KeepAliveInterval)});
        v.push_back({"MQTT_Clean_Session", n(c.CleanSession)});
        v.push_back({"MQTT_WillFlag", n(c.WillFlag)});
        v.push_back({"MQTT_Will_Topic_Name", Quoted_One_Line(m.Will.TopicName.CString)});
        v.push_back({"MQTT_Will_Message", Quoted_One_Line(m.Will.WillMessage.CString)});
        v.push_back({"MQTT_Will_Retained", n(m.Will.Retained)});
        v.push_back({"MQTT_Will_QoS", n(m.Will.QoS)});
        v.push_back({"MQTT_Username", Quoted_One_Line(c.Username.CString)});
        v.push_back({"MQTT_Password", c.Password.CString, true});
        v.push_back({"MQTT_ASync_Send_Time", n(m.Time_Poll)});
        v.push_back({"TLS_Enable", n(m.TLS_Flag)});
        v.push_back({"TLS_En_Server_Auth", n(m.TLS_Server_Authentication)});
        v.push_back({"TLS_Server_Auth_Certificate", Quoted_One_Line(m.TLS_Server_Cert)});
        v.push_back({"TLS_En_Client_Auth", n(m.TLS_Client_Authentication)});
        v.push_back({"TLS_Client_Auth_Certificate", Quoted_One_Line(m.TLS_Client_Cert)});
        v.push_back({"TLS_Client_Auth_Key", m.TLS_Client_Key, true});
        v.push_back({"TLS_Client_Auth_Key_Password", m.TLS_Client_Key_Pass, true});
        v.push_back({"NTP_Server_URL", Quoted_One_Line(m.NTP_Server_Address)});
        v.push_back({"NTP_Poll_Time", n(m.NTP_Server_Poll)});
    }
    return v;
}

// Collects Change records in the order its methods are called, which sets the order of the output.
class Differ {
public:
    std::vector<Change> out;

    void changed(const std::string& subject, const std::string& field, const std::string& from,
                 const std::string& to, bool secret = false)
    {
        // Equal values add nothing, so a fully matching pair leaves no trace.
        if (from == to)
            return;
        if (secret)
            out.push_back({Change::Kind::Changed, subject, field, "(not shown)", "(not shown)"});
        else
            out.push_back({Change::Kind::Changed, subject, field, from, to});
    }
    void added(const std::string& subject, const std::string& detail = {})
    {
        out.push_back({Change::Kind::Added, subject, {}, {}, detail});
    }
    void removed(const std::string& subject, const std::string& detail = {})
    {
        out.push_back({Change::Kind::Removed, subject, {}, detail, {}});
    }

    // Pairs the entries of two lists by key; entries with equal keys pair in
    // their order. Calls 'both' for pairs, 'onlyA'/'onlyB' for the rest; the
    // pairs and removals come in a's order, additions after them in b's order.
    template <class T, class Key>
    void match(const std::vector<T>& a, const std::vector<T>& b, Key key,
               const std::function<void(const T&, const T&, const std::string&)>& both,
               const std::function<void(const T&, const std::string&)>& onlyA,
               const std::function<void(const T&, const std::string&)>& onlyB)
    {
        // Key to the indices of b's entries with that key, in b's order.
        std::map<std::string, std::vector<size_t>> inB;
        for (size_t i = 0; i < b.size(); ++i)
            inB[key(b[i])].push_back(i);
        std::map<std::string, size_t> taken;
        std::vector<bool> used(b.size(), false);
        std::map<std::string, size_t> seenA;
        for (const auto& x : a) {
            const std::string k = key(x);
            // The nth entry of a with a key pairs with the nth entry of b with the same key; with
            // topics "x", "x" in a and one "x" in b, the first pairs, and the second, named "x
            // (2)", goes to onlyA.
            const size_t nth = seenA[k]++;
            const std::string name = k + (nth ? " (" + std::to_string(nth + 1) + ")" : "");
            auto it = inB.find(k);
            if (it != inB.end() && nth < it->second.size()) {
                used[it->second[nth]] = true;
                both(x, b[it->second[nth]], name);
            } else {
                onlyA(x, name);
            }
        }
        std::map<std::string, size_t> seenB;
        // Keys are counted again over b so that an unpaired entry gets the same suffix as its
        // place among equal keys in b.
        for (size_t i = 0; i < b.size(); ++i) {
            const std::string k = key(b[i]);
            const size_t nth = seenB[k]++;
            if (!used[i])
                onlyB(b[i], k + (nth ? " (" + std::to_string(nth + 1) + ")" : ""));
        }
    }
};

// InCase 3 with offset and size 0 gives "case id 3"; with offset 8 and size 4 it gives "case id 3
// at bits 8+4".
std::string caseKey(const image::TEnOcean_Case_Info& c)
{
    // The three identification values together name a case: the compiler
    // merges catalogue cases that share them.
    std::string key = "case id " + std::to_string(c.InCase);
    if (c.InCaseIdSize || c.InCaseIdOffset)
        key += " at bits " + std::to_string(c.InCaseIdOffset) + "+" + std::to_string(c.InCaseIdSize);
    return key;
}

// Variables are paired by the bits they take in the telegram, so a moved bit range shows as one
// variable removed and another added.
std::string varKey(const image::TEnOcean_Var_Info& v)
{
    return "data bits " + std::to_string(v.BitOffset) + "+" + std::to_string(v.BitSize);
}

// The key as hex text, used for comparison only; the callers mark it secret.
std::string keyBytes(const std::string& key)
{
    std::string out;
    char buf[4];
    for (uint8_t b : image::Key_Bytes(key)) {
        std::snprintf(buf, sizeof buf, "%02X", b);
        out += buf;
    }
    return out;
}

// The full EEP number of EEP 'eep' of device 'device', or empty.
using EepNumbers = std::vector<std::vector<std::string>>;
// Empty when the side has no EEP numbers, e.g. a bank folder or a reading that did not line up.
std::string eepNumber(const EepNumbers& numbers, size_t device, size_t eep)
{
    if (device < numbers.size() && eep < numbers[device].size())
        return numbers[device][eep];
    return {};
}

void diffDevices(Differ& d, const Rep& a, const Rep& b, const EepNumbers& numbersA, const EepNumbers& numbersB)
{
    using Dev = image::TEnOcean_ID_Info;
    using Eep = image::TEnOcean_Eep_Info;
    using Case = image::TEnOcean_Case_Info;
    using Var = image::TEnOcean_Var_Info;
    auto n = [](auto x) { return std::to_string(x); };
    // Counts variables over all EEPs and cases of the device, for the added and removed details.
    auto varCount = [](const Dev& dev) {
        size_t count = 0;
        for (const auto& e : dev.UniEepTable)
            for (const auto& c : e.CaseTable)
                count += c.InVarTable.size();
        return count;
    };

    // Devices are paired by their ID, printed as eight hex digits.
    d.match<Dev>(
        a.Devices, b.Devices, [](const Dev& x) { return "device " + hex(x.Id, 8); },
        [&](const Dev& x, const Dev& y, const std::string& dev) {
            const auto& s = x.Security_Info;
            const auto& t = y.Security_Info;
            d.changed(dev, "security option", n(x.SecurityOption), n(y.SecurityOption));
            d.changed(dev, "pre-shared key", keyBytes(s.PreSharedKey), keyBytes(t.PreSharedKey), true);
            d.changed(dev, "private key", keyBytes(s.PrivateKey), keyBytes(t.PrivateKey), true);
            d.changed(dev, "rolling code", n(s.RollingCode), n(t.RollingCode));
            d.changed(dev, "RLC algorithm", n(s.RLCAlgorithm), n(t.RLCAlgorithm));
            d.changed(dev, "RLC transmitted", n(s.RLCTx), n(t.RLCTx));
            d.changed(dev, "MAC algorithm", n(s.MACAlgorithm), n(t.MACAlgorithm));
            d.changed(dev, "data encryption", n(s.DataEncryption), n(t.DataEncryption));
            d.changed(dev, "PTM", n(s.SenderIsPTM), n(t.SenderIsPTM));
            d.match<Eep>(
                x.UniEepTable, y.UniEepTable, [](const Eep& e) { return "EEP RORG " + hex(e.Rorg, 2); },
                [&](const Eep& e, const Eep& f, const std::string& eep) {
                    // match passes references to the elements of the report's own vectors, so the
                    // address difference gives the device and EEP index into Eep_Numbers.
                    const std::string numA = eepNumber(numbersA, size_t(&x - a.Devices.data()),
                                                       size_t(&e - x.UniEepTable.data()));
                    const std::string numB = eepNumber(numbersB, size_t(&y - b.Devices.data()),
                                                       size_t(&f - y.UniEepTable.data()));
                    // b's number is preferred for the name, and a's is used when only a has one.
                    const std::string known = numB.empty() ? numA : numB;
                    const std::string eepName = dev + ", " + eep + (known.empty() ? "" : " (" + known + ")");
                    // EEPs are paired by RORG alone, so a different FUNC or TYPE under the same
                    // RORG appears as a changed EEP field, reported only when both numbers are
                    // known.
                    if (!numA.empty() && !numB.empty())
                        d.changed(dev + ", " + eep, "EEP", numA, numB);
                    d.match<Case>(
                        e.CaseTable, f.CaseTable, caseKey,
                        [&](const Case& c, const Case& g, const std::string& cs) {
                            const std::string caseName = eepName + ", " + cs;
                            d.match<Var>(
                                c.InVarTable, g.InVarTable, varKey,
                                [&](const Var& v, const Var& w, const std::string& var) {
                                    const std::string varName = caseName + ", " + var;
                                    d.changed(varName, "position", n(v.Position), n(w.Position));
                                    d.changed(varName, "start bit", n(v.BitStart), n(w.BitStart));
                                },
                                [&](const Var& v, const std::string& var) {
                                    d.removed(caseName + ", " + var, "position " + n(v.Position));
                                },
                                [&](const Var& v, const std::string& var) {
                                    d.added(caseName + ", " + var, "position " + n(v.Position));
                                });
                        },
                        [&](const Case& c, const std::string& cs) {
                            d.removed(eepName + ", " + cs, n(c.InVarTable.size()) + " variable(s)");
                        },
                        [&](const Case& c, const std::string& cs) {
                            d.added(eepName + ", " + cs, n(c.InVarTable.size()) + " variable(s)");
                        });
                },
                [&](const Eep& e, const std::string& eep) {
                    const std::string num = eepNumber(numbersA, size_t(&x - a.Devices.data()),
                                                      size_t(&e - x.UniEepTable.data()));
                    d.removed(dev + ", " + eep + (num.empty() ? "" : " (" + num + ")"),
                              n(e.CaseTable.size()) + " case(s)");
                },
                [&](const Eep& f, const std::string& eep) {
                    const std::string num = eepNumber(numbersB, size_t(&y - b.Devices.data()),
                                                      size_t(&f - y.UniEepTable.data()));
                    d.added(dev + ", " + eep + (num.empty() ? "" : " (" + num + ")"),
                            n(f.CaseTable.size()) + " case(s)");
                });
        },
        [&](const Dev& x, const std::string& dev) {
            d.removed(dev, n(x.UniEepTable.size()) + " EEP(s), " + n(varCount(x)) + " variable(s)");
        },
        [&](const Dev& x, const std::string& dev) {
            d.added(dev, n(x.UniEepTable.size()) + " EEP(s), " + n(varCount(x)) + " variable(s)");
        });
}

// Options holding the change and timer bits give "OnChange+OnTimer"; options with none of the
// three bits give "none".
std::string triggers(uint32_t options)
{
    std::string s;
    auto add = [&](const char* t) { s += (s.empty() ? "" : "+") + std::string(t); };
    if (options & image::kPublishOnChange)
        add("OnChange");
    if (options & image::kPublishOnCmd)
        add("OnCMD");
    if (options & image::kPublishOnTimer)
        add("OnTimer");
    return s.empty() ? "none" : s;
}

void diffTopics(Differ& d, const Rep& a, const Rep& b)
{
    using Pub = image::TMQTT_Publish_Data;
    auto n = [](auto x) { return std::to_string(x); };
    // Publish rows are paired by their topic, so a renamed topic shows as one removed and one
    // added row.
    d.match<Pub>(
        a.MQTT.Publish_Data, b.MQTT.Publish_Data,
        [](const Pub& p) { return "publish topic " + Quoted_One_Line(p.Publish_Topic.CString); },
        [&](const Pub& p, const Pub& q, const std::string& name) {
            d.changed(name, "description", Quoted_One_Line(p.Description), Quoted_One_Line(q.Description));
            d.changed(name, "retained", n(p.Retained), n(q.Retained));
            d.changed(name, "QoS", n(p.QoS), n(q.QoS));
            d.changed(name, "data type", mqtt::Data_Type_Name(p.Type_Data), mqtt::Data_Type_Name(q.Type_Data));
            d.changed(name, "dimension", n(p.Length), n(q.Length));
            d.changed(name, "position", n(p.Position), n(q.Position));
            d.changed(name, "triggers", triggers(p.Options), triggers(q.Options));
            d.changed(name, "time (ms)", n(p.Timer), n(q.Timer));
            d.changed(name, "template", Quoted_One_Line(p.Output_Template), Quoted_One_Line(q.Output_Template));
        },
        [&](const Pub& p, const std::string& name) { d.removed(name, "position " + n(p.Position)); },
        [&](const Pub& p, const std::string& name) { d.added(name, "position " + n(p.Position)); });

    // Subscriptions live in three parallel arrays; join them first.
    struct Sub {
        std::string Topic;
        uint32_t QoS;
        // Points into the report's subscribe array, which outlives the match call that uses it.
        const image::TMQTT_Subscribe_Data* Data;
    };
    auto subs = [](const image::TMQTT& m) {
        std::vector<Sub> v;
        // Rows are joined by index up to the shortest of the three arrays; entries beyond that in
        // a longer array are not compared.
        for (size_t i = 0; i < m.Subscribe_Data.size() && i < m.Topic_Filters.size()
                           && i < m.Topic_Filter_QoS.size();
             ++i)
            v.push_back({m.Topic_Filters[i].CString, m.Topic_Filter_QoS[i], &m.Subscribe_Data[i]});
        return v;
    };
    d.match<Sub>(
        subs(a.MQTT), subs(b.MQTT), [](const Sub& s) { return "subscribe topic " + Quoted_One_Line(s.Topic); },
        [&](const Sub& s, const Sub& t, const std::string& name) {
            d.changed(name, "QoS", n(s.QoS), n(t.QoS));
            d.changed(name, "data type", mqtt::Data_Type_Name(s.Data->Type_SubData), mqtt::Data_Type_Name(t.Data->Type_SubData));
            d.changed(name, "dimension", n(s.Data->Length), n(t.Data->Length));
            d.changed(name, "position", n(s.Data->Position), n(t.Data->Position));
            d.changed(name, "template", Quoted_One_Line(s.Data->Input_Template), Quoted_One_Line(t.Data->Input_Template));
        },
        [&](const Sub& s, const std::string& name) { d.removed(name, "position " + n(s.Data->Position)); },
        [&](const Sub& s, const std::string& name) { d.added(name, "position " + n(s.Data->Position)); });
}

} // namespace

std::vector<Change> Diff_Reports(const Rep& a, const Rep& b)
{
    // Bare reports carry no folder and no EEP numbers, so the EEP names come without numbers.
    return Diff_Sides(DiffSide{{}, false, a, {}}, DiffSide{{}, false, b, {}});
}

std::vector<Change> Diff_Sides(const DiffSide& sa, const DiffSide& sb)
{
    const Rep& a = sa.Report;
    const Rep& b = sb.Report;
    Differ d;
    // Parameters first, then devices, then topics: the order of the changes in the result.
    std::vector<Value> va = parameterValues(a), vb = parameterValues(b);
    d.match<Value>(
        va, vb, [](const Value& v) { return "parameter " + v.Name; },
        [&](const Value& x, const Value& y, const std::string& name) {
            // Parameter changes have an empty Field, so the text reads "changed parameter X: old
            // -> new".
            d.changed(name, "", x.Text, y.Text, x.Secret);
        },
        [&](const Value&, const std::string& name) { d.removed(name); },
        [&](const Value&, const std::string& name) { d.added(name); });
    diffDevices(d, a, b, sa.Eep_Numbers, sb.Eep_Numbers);
    diffTopics(d, a, b);
    return std::move(d.out);
}

// One line per change; an added publish row with To "position 4" prints as: added publish topic
// "t" (position 4).
std::string Changes_Text(const std::vector<Change>& changes)
{
    std::ostringstream o;
    for (const auto& c : changes) {
        o << Kind_Name(c.What) << " " << c.Subject;
        switch (c.What) {
        case Change::Kind::Changed:
            o << ": " << (c.Field.empty() ? "" : c.Field + " ") << c.From << " -> " << c.To;
            break;
        case Change::Kind::Added:
            if (!c.To.empty())
                o << " (" << c.To << ")";
            break;
        case Change::Kind::Removed:
            if (!c.From.empty())
                o << " (" << c.From << ")";
            break;
        }
        o << "\n";
    }
    return o.str();
}

std::string Changes_Json(const std::vector<Change>& changes)
{
    using nlohmann::ordered_json;
    ordered_json list = ordered_json::array();
    for (const auto& c : changes)
        list.push_back({{"kind", Kind_Name(c.What)},
                        {"subject", c.Subject},
                        {"field", c.Field},
                        {"from", c.From},
                        {"to", c.To}});
    ordered_json j;
    // "same" is true exactly when the list is empty, so scripts need not count the changes.
    j["same"] = changes.empty();
    j["changes"] = list;
    // Compact output with non-ASCII text left unescaped; invalid UTF-8 in a value is replaced
    // rather than making dump throw.
    return j.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

} // namespace fabrello::commission
