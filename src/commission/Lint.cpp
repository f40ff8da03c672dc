/*
 * Runs the commissioning checks over loaded project files and their data-array map, and renders
 * the findings as text or JSON. Lint_Project calls the check groups in a fixed order, each
 * appending to one vector; session and TLS checks run only when ParGen.xml exists. The array
 * checks share overlapGroups, a sort-and-sweep over half-open spans that reports each chain of
 * overlapping entries, and a large group names at most five entries through nameList. Both
 * renderers end with the totals from Count_Findings.
 */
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
    // Reached only for a value outside the three enum cases.
    return "error";
}

FindingCounts Count_Findings(const std::vector<Finding>& findings)
{
    FindingCounts c;
    for (const auto& f : findings) {
        // Any level other than Error or Warning counts as a note.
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

// These names fill each finding's File field.
constexpr const char* kEnOcean = "EnOcean.xml";
constexpr const char* kTopics = "MQTT_Set_Topic.xml";
constexpr const char* kParGen = "ParGen.xml";

using shell::Message;
using shell::Msg;

// Shown 1-based; Finding_Place subtracts one when it reads the place back.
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
    // The EnOcean reader reports through its load report rather than an error string, so the
    // finding's text comes from the report.
    if (!f.EnOcean_Report.Complete)
        out.push_back(Make_Finding("F001", Level::Error, kEnOcean, "", f.EnOcean_Report.Text()));
    if (!f.Topics_Error.empty())
        out.push_back(Make_Finding("F001", Level::Error, kTopics, "", f.Topics_Error));
}

void deviceFindings(const ProjectFiles& f, const DataArrayMap& map, std::vector<Finding>& out)
{
    // Cursor into map.Skipped that carries over from one device to the next; it requires the
    // entries to be ordered by device, as the outer loop visits them.
    size_t skipped = 0;
    std::unordered_map<uint32_t, size_t> firstWithId;
    for (size_t d = 0; d < f.Devices.size(); ++d) {
        const auto& dev = *f.Devices[d];
        const Message where = deviceWhere(d, dev.FId);
        auto add = [&](const char* code, Level level, Message text) {
            out.push_back(Make_Finding(code, level, kEnOcean, where, std::move(text)));
        };
        // Not a number gives D004; outside 0..0xFFFFFFFF gives D004 with the low 32 bits, so
        // 4294967296 shows as 00000000 and -1 as FFFFFFFF; then 0 gives D002 and all ones gives
        // D003.
        std::optional<int64_t> id = Try_Int64_From_Text(dev.FId);
        if (!id)
            add("D004", Level::Error, Msg(msg::kD004NotNumber));
        else if (*id < 0 || *id > 0xFFFFFFFFll)
            add("D004", Level::Error, Msg(msg::kD004TooWide, {hex(uint64_t(*id) & 0xFFFFFFFFu, 8)}));
        else if (*id == 0)
            add("D002", Level::Error, Msg(msg::kD002));
        else if (*id == 0xFFFFFFFFll)
            add("D003", Level::Error, Msg(msg::kD003));
        // Any value that parsed, even a too-wide one, is compared by its low 32 bits, so
        // 4294967297 and 1 collide. The first device keeps the value, and each later one gets D001
        // naming that device's 1-based number.
        if (id) {
            uint32_t stored = uint32_t(uint64_t(*id));
            auto [it, fresh] = firstWithId.emplace(stored, d);
            if (!fresh)
                add("D001", Level::Warning, Msg(msg::kD001, {std::to_string(it->second + 1), hex(stored, 8)}));
        }
        for (; skipped < map.Skipped.size() && map.Skipped[skipped].Device == d; ++skipped) {
            // The Eep and Variable fields of the skipped entry are positions in this device's
            // unidirectional list and in that entry's variables.
            const auto& eep = *dev.UnidirectionalList[map.Skipped[skipped].Eep];
            const auto& var = *eep.VariableList[map.Skipped[skipped].Variable];
            char e[16];
            std::snprintf(e, sizeof e, "%02X-%02X-%02X", unsigned(eep.FRorgNum), unsigned(eep.FFuncNum),
                          unsigned(eep.FTypeNum));
            // The place nests the device place, so Finding_Place reads it back as a device place
            // with its EEP set. The case is shown 1-based, and it is widened first so adding one
            // cannot overflow.
            out.push_back(Make_Finding("D005", Level::Warning, kEnOcean, Msg(msg::kDeviceEep, {where, e, var.FData}),
                                       Msg(msg::kD005, {std::to_string(int64_t(var.FCaseIndex) + 1)})));
        }
        // One note per device that has Smart ACK entries, giving the entry count and the total of
        // their variables.
        size_t smartAckVars = 0;
        for (const auto& eep : dev.SmartACKList)
            smartAckVars += eep->VariableList.size();
        if (!dev.SmartACKList.empty())
            add("D006", Level::Note,
                Msg(msg::kD006, {std::to_string(dev.SmartACKList.size()), std::to_string(smartAckVars)}));
    }
}

// How many entries of a group a finding names; the rest are counted.
constexpr size_t kNamedInGroup = 5;

// "A; B; C and 4 more": the names of the first entries of a list of 'total'
// (at least one name) and the count of the rest.
Message nameList(const std::vector<Message>& names, size_t total)
{
    // Built from the back, so [A, B, C] becomes kNameList(A, kNameList(B, C)). 'names' must not be
    // empty, since back() is read first.
    Message list = names.back();
    for (size_t i = names.size() - 1; i-- > 0;)
        list = Msg(msg::kNameList, {names[i], std::move(list)});
    if (total > names.size())
        list = Msg(msg::kNameListMore, {std::move(list), std::to_string(total - names.size())});
    return list;
}

// A half-open range [First, End) of bits or bytes written by one entry.
struct Span {
    int64_t First = 0, End = 0;
    // Index of the variable or row in its own list; it also breaks ties between equal starts.
    uint32_t Entry = 0;
};

// Sorts the spans by their start and gives each group of spans that overlap
// one another, directly or through others: a sweep, O(n log n) for n spans.
template <typename OnGroup>
void overlapGroups(std::vector<Span>& spans, OnGroup onGroup)
{
    // Ties on the start are broken by entry, so the groups and the order of their members are
    // fixed for equal input.
    std::sort(spans.begin(), spans.end(),
              [](const Span& a, const Span& b) { return a.First != b.First ? a.First < b.First : a.Entry < b.Entry; });
    for (size_t begin = 0; begin < spans.size();) {
        size_t stop = begin + 1;
        int64_t end = spans[begin].End;
        // A span joins while it starts before the running maximum end. Because ranges are
        // half-open, touching spans stay apart: [0,8), [4,12), [12,16) give the group 0..12 and
        // then [12,16) on its own. onGroup receives the positions [begin, stop) in the sorted
        // spans and the group's end.
        for (; stop < spans.size() && spans[stop].First < end; ++stop)
            end = std::max(end, spans[stop].End);
        onGroup(begin, stop, end);
        begin = stop;
    }
}

// Variables that write the same bits: one finding per group of them. A pair
// is named at the first byte they share, placed at the later variable (the
// one that overwrites); a larger group is placed at its last variable and
// names the others.
void bitOverlapFindings(const DataArrayMap& map, std::vector<Finding>& out)
{
    const auto& vars = map.Variables;
    const int64_t arrayBits = int64_t(kDataArrayBytes) * 8;
    std::vector<Span> spans;
    for (uint32_t i = 0; i < vars.size(); ++i) {
        // Clamped to the array's bits; a span lying wholly outside the array is dropped, since
        // A005 reports it.
        const int64_t first = std::max<int64_t>(vars[i].First_Bit, 0), end = std::min(vars[i].End_Bit, arrayBits);
        if (first < end)
            spans.push_back({first, end, i});
    }
    std::vector<uint32_t> members;
    overlapGroups(spans, [&](size_t begin, size_t stop, int64_t end) {
        // A variable alone in its span overlaps nothing.
        if (stop - begin < 2)
            return;
        members.clear();
        for (size_t i = begin; i < stop; ++i)
            members.push_back(spans[i].Entry);
        // Sorted by index, so the last member is the variable with the highest index in the list.
        std::sort(members.begin(), members.end());
        const MapVariable& last = vars[members.back()];
        if (members.size() == 2) {
            // The first shared byte is the later start's byte. For bits 10..20 and 16..24, it is
            // max(10, 16) / 8 = 2.
            const int64_t shared = std::max(vars[members[0]].First_Bit, last.First_Bit) / 8;
            out.push_back(Make_Finding("A001", Level::Error, kEnOcean, last.Label_Message(),
                                       Msg(msg::kA001, {vars[members[0]].Label_Message(), std::to_string(shared)})));
            return;
        }
        std::vector<Message> others;
        // Every member but the last is a candidate name, five at most; the count passed on covers
        // all of them.
        for (size_t i = 0; i + 1 < members.size() && others.size() < kNamedInGroup; ++i)
            others.push_back(vars[members[i]].Label_Message());
        out.push_back(Make_Finding("A001", Level::Error, kEnOcean, last.Label_Message(),
                                   Msg(msg::kA001Group, {std::to_string(members.size() - 1),
                                                         Bytes_Message(spans[begin].First / 8, (end - 1) / 8),
                                                         nameList(others, members.size() - 1)})));
    });
}

// Subscribe rows and what else writes their bytes (variables or other
// subscribe rows): one finding per group of entries that share bytes with a
// subscribe row. Variables that only share bytes with one another (bits
// packed in one byte) do not join a group. Subscribe rows are grouped first;
// a variable then joins every group whose bytes it meets, which may merge
// neighbouring groups.
void receiverFindings(const DataArrayMap& map, std::vector<Finding>& out)
{
    const auto& vars = map.Variables;
    std::vector<Span> rows;
    for (uint32_t i = 0; i < map.Subscribe.size(); ++i) {
        const auto& t = map.Subscribe[i];
        // Rows clamped to the array; a negative position is dropped by the check first >= 0.
        const int64_t first = std::min<int64_t>(t.Position, kDataArrayBytes);
        const int64_t end = std::min<int64_t>(t.Position + t.Length, kDataArrayBytes);
        if (first >= 0 && first < end)
            rows.push_back({first, end, i});
    }
    // Groups of subscribe rows: disjoint byte ranges in byte order.
    struct Group {
        int64_t First = 0, End = 0;
        size_t Begin = 0, Stop = 0; // its rows in 'rows'
    };
    std::vector<Group> groups;
    // The resulting groups are disjoint and in byte order; this is what the binary searches below
    // rely on.
    overlapGroups(rows, [&](size_t begin, size_t stop, int64_t end) {
        groups.push_back({rows[begin].First, end, begin, stop});
    });
    if (groups.empty())
        return;
    // Each variable joins the groups it meets; 'bridges' counts, between group
    // k and k + 1, the variables that meet both (a difference array).
    std::vector<int64_t> bridges(groups.size() + 1, 0);
    std::vector<std::pair<size_t, uint32_t>> joined; // (first group met, variable)
    for (uint32_t v = 0; v < vars.size(); ++v) {
        // The variable's bytes, rounded outward: bits 12..20 give bytes [1, 3).
        const int64_t first = std::max<int64_t>(vars[v].First_Bit, 0) / 8;
        const int64_t end = (std::min(vars[v].End_Bit, int64_t(kDataArrayBytes) * 8) + 7) / 8;
        if (first >= end)
            continue;
        // 'from' is the first group that ends after the variable's first byte, and 'to' the first
        // group that starts at or past its end; [from, to) are the groups it meets.
        auto from = std::partition_point(groups.begin(), groups.end(), [&](const Group& g) { return g.End <= first; });
        auto to = std::partition_point(from, groups.end(), [&](const Group& g) { return g.First < end; });
        if (from == to)
            continue;
        const size_t a = size_t(from - groups.begin()), b = size_t(to - groups.begin()) - 1;
        joined.push_back({a, v});
        // Adding one at the first group met and subtracting one at the last makes the running sum
        // positive exactly between them; a variable meeting one group nets zero.
        ++bridges[a];
        --bridges[b];
    }
    std::sort(joined.begin(), joined.end());

    std::vector<uint32_t> subs;
    std::vector<uint32_t> writers;
    int64_t open = 0;
    size_t next = 0;
    for (size_t k = 0; k < groups.size();) {
        // Groups k .. m-1 form one, bridged by variables.
        size_t m = k;
        // The do-while takes group k at least, then goes on while a bridge is open. A variable
        // meeting groups 0 and 2 gives bridges +1, 0, -1, so k = 0 runs m to 3 and merges all
        // three.
        do
            open += bridges[m++];
        while (open > 0 && m < groups.size());
        subs.clear();
        writers.clear();
        for (size_t g = k; g < m; ++g)
            for (size_t r = groups[g].Begin; r < groups[g].Stop; ++r)
                subs.push_back(rows[r].Entry);
        // 'joined' is sorted by first group met, so this cursor takes exactly the variables whose
        // first group lies in k .. m-1.
        for (; next < joined.size() && joined[next].first < m; ++next)
            writers.push_back(joined[next].second);
        std::sort(subs.begin(), subs.end());
        std::sort(writers.begin(), writers.end());
        // Read before k moves past the merged groups.
        const int64_t firstByte = groups[k].First, lastByte = groups[m - 1].End - 1;
        k = m;
        // Every group has at least one subscribe row, so fewer than two members means one row with
        // no other writer.
        if (subs.size() + writers.size() < 2)
            continue;
        if (subs.size() + writers.size() == 2) {
            // A pair, named at the first byte both write.
            if (writers.empty()) {
                // Two rows: the place is the row with the higher index, and the byte named is the
                // later of the two start positions.
                const auto& earlier = map.Subscribe[subs[0]];
                const auto& later = map.Subscribe[subs[1]];
                out.push_back(Make_Finding("A007", Level::Warning, kTopics, later.Label_Message(),
                                           Msg(msg::kA007, {std::to_string(std::max(earlier.Position, later.Position)),
                                                            earlier.Label_Message()})));
            } else {
                const auto& row = map.Subscribe[subs[0]];
                // A row and one variable: the byte named is the later of the row's start and the
                // variable's first byte.
                const int64_t shared = std::max<int64_t>(row.Position, vars[writers[0]].First_Bit / 8);
                out.push_back(Make_Finding("A007", Level::Warning, kTopics, row.Label_Message(),
                                           Msg(msg::kA007, {std::to_string(shared),
                                                            vars[writers[0]].Label_Message()})));
            }
            continue;
        }
        // The place is the row with the lowest index; the other rows, then the variables, fill up
        // to five names.
        std::vector<Message> others;
        for (size_t i = 1; i < subs.size() && others.size() < kNamedInGroup; ++i)
            others.push_back(map.Subscribe[subs[i]].Label_Message());
        for (size_t i = 0; i < writers.size() && others.size() < kNamedInGroup; ++i)
            others.push_back(vars[writers[i]].Label_Message());
        // Members other than the row the finding is placed at.
        const size_t count = subs.size() + writers.size() - 1;
        out.push_back(Make_Finding("A007", Level::Warning, kTopics, map.Subscribe[subs[0]].Label_Message(),
                                   Msg(msg::kA007Group, {std::to_string(count), Bytes_Message(firstByte, lastByte),
                                                         nameList(others, count)})));
    }
}

void arrayFindings(const DataArrayMap& map, std::vector<Finding>& out)
{
    const auto& vars = map.Variables;
    // Computed first but appended later, so the output runs A005, A001, then the publish-row
    // findings and A003, then A007.
    std::vector<Finding> overlaps, receivers;
    bitOverlapFindings(map, overlaps);
    receiverFindings(map, receivers);

    // Ranges past the end of the array.
    for (const auto& v : vars)
        if (!v.Inside)
            out.push_back(Make_Finding("A005", Level::Error, kEnOcean, v.Label_Message(),
                                       Msg(msg::kA005Variable, {std::to_string(v.Position), std::to_string(v.Bit_Start),
                                                                std::to_string(v.Bit_Size)})));
    // Both publish and subscribe rows are checked against the array's end.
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
        const int64_t end = std::min<int64_t>(t.Position + t.Length, kDataArrayBytes);
        bool anyWritten = false;
        under.clear();
        for (int64_t b = first; b < end; ++b) {
            const auto& byte = map.Bytes[size_t(b)];
            // A byte counts as written when any variable or subscribe row writes it.
            if (!byte.Writers.empty() || !byte.Receivers.empty())
                anyWritten = true;
            for (const auto& w : byte.Writers)
                under.push_back(w.Variable);
        }
        std::sort(under.begin(), under.end());
        under.erase(std::unique(under.begin(), under.end()), under.end());
        // A002 only for a row with at least one byte inside the array and none of them written.
        if (first < kDataArrayBytes && end > first && !anyWritten)
            out.push_back(Make_Finding("A002", Level::Warning, kTopics, t.Label_Message(),
                                       Msg(msg::kA002, {Bytes_Message(first, end - 1)})));
        for (uint32_t v : under) {
            varRead[v] = true;
            const auto& var = vars[v];
            // The row's end is not clamped here, so a row past the array does not flag a variable
            // for the clamp alone. Position 2 with length 2 gives bits [16, 32); a variable ending
            // at bit 40 gives A004.
            const int64_t rowFirstBit = first * 8, rowEndBit = int64_t(t.Position + t.Length) * 8;
            if (var.First_Bit < rowFirstBit || var.End_Bit > rowEndBit)
                out.push_back(Make_Finding("A004", Level::Error, kTopics, t.Label_Message(),
                                           Msg(msg::kA004, {std::to_string(t.Length), std::to_string(t.Position),
                                                            std::to_string(var.Bit_Size), var.Label_Message()})));
            // Each variable under a row of type 2 gets its own A006.
            if (t.Type == 2)
                out.push_back(Make_Finding("A006", Level::Warning, kTopics, t.Label_Message(),
                                           Msg(msg::kA006, {var.Label_Message()})));
        }
    }
    // A variable past the array's end already has A005, so it gets no A003.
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
    // Keys view the topics stored in map.Publish and hold the first row that published each topic;
    // a later row repeating it gets T006 naming that row. Subscribe filters get no duplicate
    // check.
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
    // The will topic is checked only when the will flag is set: S003 if it is empty, otherwise the
    // published-topic rules, placed at the parameter name.
    if (p.CB_MQTT_WillFlag) {
        if (p.E_MQTT_Will_TopicName.empty())
            out.push_back(Make_Finding("S003", Level::Error, kParGen, "MQTT_Will_Topic_Name", Msg(msg::kS003)));
        else
            for (auto& problem : Check_Topic_Name(p.E_MQTT_Will_TopicName))
                out.push_back(Make_Finding(problem.Code, problem.Severity, kParGen, "MQTT_Will_Topic_Name",
                                           std::move(problem.Text_Message)));
    }
    for (const auto& t : map.Publish) {
        // Row is 1-based, and each publish row's number must index Publish_Data.
        const auto& data = f.Topics.Publish_Data[size_t(t.Row - 1)];
        // S004 needs QoS 2, the timer option and a timer from 1 to 999.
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
        // 'now' dates the certificate validity checks.
        Check_Tls(files.Params, now, out);
    }
    return out;
}

std::vector<Finding> Lint_Folder(const std::filesystem::path& dir, const enocean::TCatalog_EnOcean& catalog,
                                 std::time_t now)
{
    // Load, then map, then lint; a file that fails to read reaches the lint as its error field
    // rather than as an exception.
    ProjectFiles files = Load_Project_Files(dir);
    DataArrayMap map = Build_Data_Array_Map(files, catalog);
    return Lint_Project(files, map, now);
}

std::string Findings_Text(const std::vector<Finding>& findings)
{
    std::ostringstream o;
    for (const auto& f : findings) {
        o << Level_Name(f.Severity) << " " << f.Code << " " << f.File;
        // The ", WHERE" part appears only when the finding has a place.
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
    // ordered_json keeps the insertion order, so the counts come before the findings list.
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
    // Compact output without ASCII escaping; invalid UTF-8 in a text is replaced with U+FFFD
    // instead of making dump throw.
    return j.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

} // namespace fabrello::commission
