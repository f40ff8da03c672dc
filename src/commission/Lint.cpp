#include "commission/Lint.h"

#include "commission/FindingMessages.h"
#include "commission/TlsCheck.h"
#include "commission/TopicNames.h"

#include "base/IntFromText.h"
#include "base/Text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <unordered_map>

namespace fabrello::commission {

const char* Level_Name(Level level)
{
    switch (level) {
    case Level::Error: return "error";
    case Level::Warning: return "warning";
    case Level::Note: return "note";
    }
    return "error";
}

FindingCounts Count_Findings(const std::vector<Finding>& findings)
{
    FindingCounts c;
    for (const auto& f : findings) {
        if (f.Severity == Level::Error)
            ++c.Errors;
        else if (f.Severity == Level::Warning)
            ++c.Warnings;
        else
            ++c.Notes;
    }
    return c;
}

namespace {

constexpr const char* kEnOcean = "EnOcean.xml";
constexpr const char* kTopics = "MQTT_Set_Topic.xml";
constexpr const char* kParGen = "ParGen.xml";

std::string hex8(uint64_t v)
{
    char buf[24];
    std::snprintf(buf, sizeof buf, "0x%08llX", static_cast<unsigned long long>(v));
    return buf;
}

using shell::Message;
using shell::Msg;

Message deviceWhere(size_t index, const std::string& id)
{
    return Msg(msg::kDevice, {std::to_string(index + 1), id});
}

void fileFindings(const ProjectFiles& f, std::vector<Finding>& out)
{
    if (!f.ParGen_Present)
        out.push_back(Make_Finding("F002", Level::Warning, kParGen, "", Msg(msg::kF002)));
    // A reader's own error text is shown as it is, in every language.
    if (!f.ParGen_Error.empty())
        out.push_back(Make_Finding("F001", Level::Error, kParGen, "", f.ParGen_Error));
    if (!f.EnOcean_Report.Complete)
        out.push_back(Make_Finding("F001", Level::Error, kEnOcean, "", f.EnOcean_Report.Text()));
    if (!f.Topics_Error.empty())
        out.push_back(Make_Finding("F001", Level::Error, kTopics, "", f.Topics_Error));
}

void deviceFindings(const ProjectFiles& f, const DataArrayMap& map, std::vector<Finding>& out)
{
    size_t skipped = 0;
    std::unordered_map<uint32_t, size_t> firstWithId;
    for (size_t d = 0; d < f.Devices.size(); ++d) {
        const auto& dev = *f.Devices[d];
        const Message where = deviceWhere(d, dev.FId);
        auto add = [&](const char* code, Level level, Message text) {
            out.push_back(Make_Finding(code, level, kEnOcean, where, std::move(text)));
        };
        std::optional<int64_t> id = Try_Int64_From_Text(dev.FId);
        if (!id)
            add("D004", Level::Error, Msg(msg::kD004NotNumber));
        else if (*id < 0 || *id > 0xFFFFFFFFll)
            add("D004", Level::Error, Msg(msg::kD004TooWide, {hex8(uint64_t(*id) & 0xFFFFFFFFu)}));
        else if (*id == 0)
            add("D002", Level::Error, Msg(msg::kD002));
        else if (*id == 0xFFFFFFFFll)
            add("D003", Level::Error, Msg(msg::kD003));
        if (id) {
            uint32_t stored = uint32_t(uint64_t(*id));
            auto [it, fresh] = firstWithId.emplace(stored, d);
            if (!fresh)
                add("D001", Level::Warning, Msg(msg::kD001, {std::to_string(it->second + 1), hex8(stored)}));
        }
        for (; skipped < map.Skipped.size() && map.Skipped[skipped].Device == d; ++skipped) {
            const auto& eep = *dev.UnidirectionalList[map.Skipped[skipped].Eep];
            const auto& var = *eep.VariableList[map.Skipped[skipped].Variable];
            char e[16];
            std::snprintf(e, sizeof e, "%02X-%02X-%02X", unsigned(eep.FRorgNum), unsigned(eep.FFuncNum),
                          unsigned(eep.FTypeNum));
            out.push_back(Make_Finding("D005", Level::Warning, kEnOcean, Msg(msg::kDeviceEep, {where, e, var.FData}),
                                       Msg(msg::kD005, {std::to_string(var.FCaseIndex + 1)})));
        }
        size_t smartAckVars = 0;
        for (const auto& eep : dev.SmartACKList)
            smartAckVars += eep->VariableList.size();
        if (!dev.SmartACKList.empty())
            add("D006", Level::Note,
                Msg(msg::kD006, {std::to_string(dev.SmartACKList.size()), std::to_string(smartAckVars)}));
    }
}

void arrayFindings(const DataArrayMap& map, std::vector<Finding>& out)
{
    const auto& vars = map.Variables;
    // Overlapping writers, reported once per pair at the first byte they share.
    std::set<std::pair<uint32_t, uint32_t>> varPairs;
    std::set<std::pair<uint32_t, uint32_t>> subVarPairs; // (subscribe row, variable)
    std::set<std::pair<uint32_t, uint32_t>> subPairs;
    std::vector<Finding> overlaps, receivers;
    for (int b = 0; b < kArrayBytes; ++b) {
        const auto& byte = map.Bytes[size_t(b)];
        for (size_t i = 0; i < byte.Writers.size(); ++i)
            for (size_t k = i + 1; k < byte.Writers.size(); ++k) {
                const auto& a = byte.Writers[i];
                const auto& c = byte.Writers[k];
                if (!(a.Bits & c.Bits) || !varPairs.emplace(a.Variable, c.Variable).second)
                    continue;
                overlaps.push_back(Make_Finding("A001", Level::Error, kEnOcean, vars[c.Variable].Label_Message(),
                                                Msg(msg::kA001, {vars[a.Variable].Label_Message(), std::to_string(b)})));
            }
        // A subscribe row and the writer it overwrites (a variable or another subscribe row).
        auto overwrites = [&](const MapTopic& row, Message other) {
            receivers.push_back(Make_Finding("A007", Level::Warning, kTopics, row.Label_Message(),
                                             Msg(msg::kA007, {std::to_string(b), std::move(other)})));
        };
        for (size_t i = 0; i < byte.Receivers.size(); ++i) {
            const uint32_t s = byte.Receivers[i];
            for (const auto& w : byte.Writers)
                if (subVarPairs.emplace(s, w.Variable).second)
                    overwrites(map.Subscribe[s], vars[w.Variable].Label_Message());
            for (size_t k = i + 1; k < byte.Receivers.size(); ++k)
                if (subPairs.emplace(s, byte.Receivers[k]).second)
                    overwrites(map.Subscribe[byte.Receivers[k]], map.Subscribe[s].Label_Message());
        }
    }

    // Ranges past the end of the array.
    for (const auto& v : vars)
        if (!v.Inside)
            out.push_back(Make_Finding("A005", Level::Error, kEnOcean, v.Label_Message(),
                                       Msg(msg::kA005Variable, {std::to_string(v.Position), std::to_string(v.Bit_Start),
                                                                std::to_string(v.Bit_Size)})));
    for (const auto* rows : {&map.Publish, &map.Subscribe})
        for (const auto& t : *rows)
            if (!t.Inside)
                out.push_back(
                    Make_Finding("A005", Level::Error, kTopics, t.Label_Message(),
                                 Msg(msg::kA005Row, {std::to_string(t.Position), std::to_string(t.Length)})));
    out.insert(out.end(), overlaps.begin(), overlaps.end());

    // Publish rows against the variables under them.
    std::vector<bool> varRead(vars.size(), false);
    std::vector<uint32_t> under;
    for (const auto& t : map.Publish) {
        const int64_t first = t.Position;
        const int64_t end = std::min<int64_t>(t.Position + t.Length, kArrayBytes);
        bool anyWritten = false;
        under.clear();
        for (int64_t b = first; b < end; ++b) {
            const auto& byte = map.Bytes[size_t(b)];
            if (!byte.Writers.empty() || !byte.Receivers.empty())
                anyWritten = true;
            for (const auto& w : byte.Writers)
                under.push_back(w.Variable);
        }
        std::sort(under.begin(), under.end());
        under.erase(std::unique(under.begin(), under.end()), under.end());
        if (first < kArrayBytes && end > first && !anyWritten)
            out.push_back(Make_Finding("A002", Level::Warning, kTopics, t.Label_Message(),
                                       Msg(msg::kA002, {Bytes_Message(first, end - 1)})));
        for (uint32_t v : under) {
            varRead[v] = true;
            const auto& var = vars[v];
            const int64_t rowFirstBit = first * 8, rowEndBit = int64_t(t.Position + t.Length) * 8;
            if (var.First_Bit < rowFirstBit || var.End_Bit > rowEndBit)
                out.push_back(Make_Finding("A004", Level::Error, kTopics, t.Label_Message(),
                                           Msg(msg::kA004, {std::to_string(t.Length), std::to_string(t.Position),
                                                            std::to_string(var.Bit_Size), var.Label_Message()})));
            if (t.Type == 2)
                out.push_back(Make_Finding("A006", Level::Warning, kTopics, t.Label_Message(),
                                           Msg(msg::kA006, {var.Label_Message()})));
        }
    }
    for (size_t v = 0; v < vars.size(); ++v)
        if (!varRead[v] && vars[v].Inside) {
            const Message bytes = Bytes_Message(vars[v].First_Bit / 8, (vars[v].End_Bit - 1) / 8);
            out.push_back(Make_Finding("A003", Level::Warning, kEnOcean, vars[v].Label_Message(),
                                       Msg(msg::kA003, {bytes})));
        }
    out.insert(out.end(), receivers.begin(), receivers.end());
}

void topicFindings(const DataArrayMap& map, std::vector<Finding>& out)
{
    std::unordered_map<std::string_view, int> firstRow;
    for (const auto& t : map.Publish) {
        for (auto& p : Check_Topic_Name(t.Topic))
            out.push_back(Make_Finding(p.Code, p.Severity, kTopics, t.Label_Message(), std::move(p.Text_Message)));
        auto [it, fresh] = firstRow.emplace(t.Topic, t.Row);
        if (!fresh)
            out.push_back(Make_Finding("T006", Level::Warning, kTopics, t.Label_Message(),
                                       Msg(msg::kT006, {std::to_string(it->second)})));
    }
    for (const auto& t : map.Subscribe)
        for (auto& p : Check_Topic_Filter(t.Topic))
            out.push_back(Make_Finding(p.Code, p.Severity, kTopics, t.Label_Message(), std::move(p.Text_Message)));
}

void sessionFindings(const ProjectFiles& f, const DataArrayMap& map, std::vector<Finding>& out)
{
    const auto& p = f.Params;
    // The place of these findings is the parameter's name, the same in every language.
    if (p.E_MQTT_Client_ID.empty() && !p.CB_MQTT_Clean_Session)
        out.push_back(Make_Finding("S001", Level::Error, kParGen, "MQTT_Client_ID", Msg(msg::kS001)));
    // The converter stores the low 16 bits of the value, an empty or unreadable text as 0.
    if ((Int_From_Text(p.E_MQTT_Keep_Alive, 0) & 0xFFFF) == 0)
        out.push_back(Make_Finding("S002", Level::Warning, kParGen, "MQTT_Keep_Alive", Msg(msg::kS002)));
    if (p.CB_MQTT_WillFlag) {
        if (p.E_MQTT_Will_TopicName.empty())
            out.push_back(Make_Finding("S003", Level::Error, kParGen, "MQTT_Will_Topic_Name", Msg(msg::kS003)));
        else
            for (auto& problem : Check_Topic_Name(p.E_MQTT_Will_TopicName))
                out.push_back(Make_Finding(problem.Code, problem.Severity, kParGen, "MQTT_Will_Topic_Name",
                                           std::move(problem.Text_Message)));
    }
    for (const auto& t : map.Publish) {
        const auto& data = f.Topics.Publish_Data[size_t(t.Row - 1)];
        if (data.QoS == 2 && (data.Options & image::kPublishOnTimer) && data.Timer > 0 && data.Timer < 1000)
            out.push_back(Make_Finding("S004", Level::Warning, kTopics, t.Label_Message(),
                                       Msg(msg::kS004, {std::to_string(data.Timer)})));
    }
}

} // namespace

std::vector<Finding> Lint_Project(const ProjectFiles& files, const DataArrayMap& map, std::time_t now)
{
    std::vector<Finding> out;
    fileFindings(files, out);
    deviceFindings(files, map, out);
    arrayFindings(map, out);
    topicFindings(map, out);
    // Without ParGen.xml the converter gets no connection settings to check.
    if (files.ParGen_Present) {
        sessionFindings(files, map, out);
        Check_Tls(files.Params, now, out);
    }
    return out;
}

std::vector<Finding> Lint_Folder(const std::filesystem::path& dir, const enocean::TCatalog_EnOcean& catalog,
                                 std::time_t now)
{
    ProjectFiles files = Load_Project_Files(dir);
    DataArrayMap map = Build_Data_Array_Map(files, catalog);
    return Lint_Project(files, map, now);
}

std::string Findings_Text(const std::vector<Finding>& findings)
{
    std::ostringstream o;
    for (const auto& f : findings) {
        o << Level_Name(f.Severity) << " " << f.Code << " " << f.File;
        if (!f.Where.empty())
            o << ", " << f.Where;
        o << ": " << f.Text << "\n";
    }
    FindingCounts c = Count_Findings(findings);
    o << c.Errors << " error(s), " << c.Warnings << " warning(s), " << c.Notes << " note(s)\n";
    return o.str();
}

std::string Findings_Json(const std::vector<Finding>& findings)
{
    using nlohmann::ordered_json;
    FindingCounts c = Count_Findings(findings);
    ordered_json j;
    j["errors"] = c.Errors;
    j["warnings"] = c.Warnings;
    j["notes"] = c.Notes;
    ordered_json list = ordered_json::array();
    for (const auto& f : findings)
        list.push_back({{"code", f.Code},
                        {"level", Level_Name(f.Severity)},
                        {"file", f.File},
                        {"where", f.Where},
                        {"text", f.Text}});
    j["findings"] = list;
    return j.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

} // namespace fabrello::commission
