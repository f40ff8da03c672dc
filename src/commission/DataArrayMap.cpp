/*
 * Builds a per-byte usage map of the converter's data array from the project files, and writes
 * that map as text or as JSON. Build_Data_Array_Map first gathers the EnOcean variables in bank-2
 * order, each paired with its place in the model, and then the publish and subscribe rows. It then
 * counts the users of each byte so that every list is reserved once, fills those lists, and
 * finally merges neighbouring bytes that have equal users into Ranges. Map_Text and Map_Json walk
 * Ranges and show the users of each range's first byte, which stands for the whole range.
 */
#include "commission/DataArrayMap.h"

#include "commission/FindingMessages.h"
#include "image/EnOceanTables.h"
#include "mqtt/DataType.h"

#include "base/IntFromText.h"
#include "base/Text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace fabrello::commission {

namespace {

// Prints at least two uppercase hex digits, with the value masked to 32 bits, so 0xA5 gives "A5"
// and -1 gives "FFFFFFFF". The 16-byte buffer holds the 8 digits.
std::string hex2(int32_t v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02X", unsigned(v) & 0xFFFFFFFFu);
    return buf;
}


// Returns nothing for a full byte, because the byte line already covers it. Otherwise it scans for
// the lowest and highest set bit, so 0x1C gives " bits 2-4" and 0x08 gives " bit 3". Callers pass
// only masks of written bits, and these always have a bit set.
std::string bitsText(uint8_t mask)
{
    if (mask == 0xFF)
        return {};
    int lo = 0;
    while (!(mask & (1u << lo)))
        ++lo;
    int hi = 7;
    while (!(mask & (1u << hi)))
        --hi;
    // A variable's bits in one byte are always one run.
    return lo == hi ? " bit " + std::to_string(lo)
                    : " bits " + std::to_string(lo) + "-" + std::to_string(hi);
}

// Row is the 1-based table position. A subscribe row takes its topic and QoS from Topic_Filters
// and Topic_Filter_QoS at the same index as Subscribe_Data.
void addTopics(std::vector<MapTopic>& out, bool publish, const image::TMQTT& m)
{
    const size_t n = publish ? m.Publish_Data.size() : m.Subscribe_Data.size();
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        MapTopic t;
        t.Publish = publish;
        t.Row = int(i + 1);
        if (publish) {
            const auto& p = m.Publish_Data[i];
            t.Topic = p.Publish_Topic.CString;
            t.QoS = p.QoS;
            t.Type = p.Type_Data;
            t.Position = p.Position;
            t.Length = p.Length;
        } else {
            const auto& s = m.Subscribe_Data[i];
            t.Topic = m.Topic_Filters[i].CString;
            t.QoS = m.Topic_Filter_QoS[i];
            t.Type = s.Type_SubData;
            t.Position = s.Position;
            t.Length = s.Length;
        }
        // Counts as inside when the last byte, Position + Length - 1, lies in the array; for
        // example, Position 10 with Length 4 needs 14 <= kDataArrayBytes.
        t.Inside = t.Position + t.Length <= kDataArrayBytes;
        out.push_back(std::move(t));
    }
}

// Gives "1 byte" or "4 bytes".
std::string lengthText(int64_t n)
{
    return std::to_string(n) + (n == 1 ? " byte" : " bytes");
}

} // namespace

std::string MapVariable::Eep_Text() const
{
    return hex2(Rorg) + "-" + hex2(Func) + "-" + hex2(Type);
}

std::string MapVariable::Label() const
{
    return shell::Format_Default_Message(Label_Message());
}

shell::Message MapVariable::Label_Message() const
{
    // The model's case index is 0-based but is shown 1-based. Widening to 64 bits keeps the +1
    // from overflowing.
    const std::string caseNumber = std::to_string(int64_t(Case_Index) + 1);
    if (Case_Title.empty())
        return shell::Msg(msg::kVariable, {Device_Id, Eep_Text(), caseNumber, Quoted_One_Line(Data)});
    return shell::Msg(msg::kVariableTitled, {Device_Id, Eep_Text(), caseNumber, Case_Title, Quoted_One_Line(Data)});
}

std::string MapTopic::Label() const
{
    return shell::Format_Default_Message(Label_Message());
}

shell::Message MapTopic::Label_Message() const
{
    return shell::Msg(Publish ? msg::kPublishRow : msg::kSubscribeRow, {std::to_string(Row), Quoted_One_Line(Topic)});
}

shell::Message Bytes_Message(int64_t first, int64_t last)
{
    // One byte is named on its own, and a run is named as an inclusive range.
    return first == last ? shell::Msg(msg::kByte, {std::to_string(first)})
                         : shell::Msg(msg::kBytes, {std::to_string(first), std::to_string(last)});
}

int DataArrayMap::Used_Bytes() const
{
    // Counts every byte with at least one user, whether or not it lies in a merged range.
    return int(std::count_if(Bytes.begin(), Bytes.end(), [](const Byte& b) { return b.Used(); }));
}

DataArrayMap Build_Data_Array_Map(const ProjectFiles& files, const enocean::TCatalog_EnOcean& catalog)
{
    DataArrayMap map;
    map.Bytes.resize(kDataArrayBytes);

    // The variables as the compiler makes bank 2 of them, in bank order; the
    // names come from the model by each variable's origin.
    image::EnOceanOrigins origins;
    // The loops below rely on origins.Variables holding one entry for each InVarTable record, in
    // the same nested order, so that k stays in step with the table.
    const image::EnOceanDeviceTable table = image::EnOcean_Variable_Tables(files.Devices, catalog, origins);
    map.Variables.reserve(origins.Variables.size());
    size_t k = 0;
    for (const auto& device : table)
        for (const auto& eepInfo : device.UniEepTable)
            for (const auto& record : eepInfo.CaseTable)
                for (const image::TEnOcean_Var_Info& info : record.InVarTable) {
                    const image::EnOceanOrigins::Kept& origin = origins.Variables[k++];
                    const auto& dev = *files.Devices[origin.Place.Device];
                    const auto& eep = *dev.UnidirectionalList[origin.Place.Eep];
                    const auto& var = *eep.VariableList[origin.Place.Variable];
                    MapVariable m;
                    m.Device = origin.Place.Device;
                    m.Eep = origin.Place.Eep;
                    m.Variable = origin.Place.Variable;
                    m.Device_Id = dev.FId;
                    m.Rorg = eep.FRorgNum;
                    m.Func = eep.FFuncNum;
                    m.Type = eep.FTypeNum;
                    m.Case_Index = var.FCaseIndex;
                    m.Case_Title = origin.Case->FTitle;
                    m.Data = var.FData;
                    m.Position = int32_t(info.Position);
                    m.Bit_Start = int32_t(info.BitStart);
                    m.Bit_Size = int32_t(info.BitSize);
                    // The converter gets these as unsigned 32-bit numbers (a
                    // negative start bit is a huge one) and writes nothing for a
                    // variable wider than 64 bits (doc/virtual-converter.md).
                    m.First_Bit = int64_t(info.Position) * 8 + info.BitStart;
                    m.End_Bit = m.First_Bit + (info.BitSize > 64 ? 0 : info.BitSize);
                    m.Inside = m.End_Bit <= int64_t(kDataArrayBytes) * 8;
                    map.Variables.push_back(std::move(m));
                }
    map.Skipped.reserve(origins.Skipped.size());
    for (const auto& place : origins.Skipped)
        map.Skipped.push_back({place.Device, place.Eep, place.Variable});
    addTopics(map.Publish, true, files.Topics);
    addTopics(map.Subscribe, false, files.Topics);

    // Bytes touched by each user, counted first so every list is allocated once.
    const int64_t arrayBits = int64_t(kDataArrayBytes) * 8;
    // Clamps to the array: a negative start becomes 0 and an end past the array becomes arrayBits.
    // A variable that lies wholly outside gets first >= end and is counted nowhere.
    auto bitRange = [&](const MapVariable& v) {
        return std::pair{std::max<int64_t>(v.First_Bit, 0), std::min(v.End_Bit, arrayBits)};
    };
    // Clamping both ends to the array size leaves an empty range for a row that starts past the
    // array.
    auto byteRange = [&](const MapTopic& t) {
        return std::pair{std::min<int64_t>(t.Position, kDataArrayBytes),
                         std::min<int64_t>(t.Position + t.Length, kDataArrayBytes)};
    };
    // This first pass only counts the users of each byte; the lists are filled in the pass after
    // it.
    std::vector<uint32_t> writers(kDataArrayBytes), readers(kDataArrayBytes), receivers(kDataArrayBytes);
    for (const auto& v : map.Variables) {
        auto [first, end] = bitRange(v);
        // Covers bytes first/8 to (end-1)/8 inclusive. Bits 19..22 (end 23) touch only byte 2,
        // while bits 6..9 (end 10) touch bytes 0 and 1.
        if (first < end)
            for (int64_t byte = first / 8; byte <= (end - 1) / 8; ++byte)
                ++writers[size_t(byte)];
    }
    for (const auto& t : map.Publish)
        for (auto [b, end] = byteRange(t); b < end; ++b)
            ++readers[size_t(b)];
    for (const auto& t : map.Subscribe)
        for (auto [b, end] = byteRange(t); b < end; ++b)
            ++receivers[size_t(b)];
    for (size_t b = 0; b < size_t(kDataArrayBytes); ++b) {
        map.Bytes[b].Writers.reserve(writers[b]);
        map.Bytes[b].Readers.reserve(readers[b]);
        map.Bytes[b].Receivers.reserve(receivers[b]);
    }

    for (uint32_t i = 0; i < map.Variables.size(); ++i) {
        auto [first, end] = bitRange(map.Variables[i]);
        // Splits the bit range into one piece per byte. The left shift sets the bits from bit%8
        // upward, and the right shift clears the bits at and above stop. For first 6 and end 10,
        // byte 0 gets (0xFF<<6)&0xFF = 0xC0, then byte 1 gets 0xFF&(0xFF>>6) = 0x03. The uint8_t
        // cast drops the bits the shift pushes past bit 7.
        for (int64_t bit = first; bit < end;) {
            int64_t byte = bit / 8;
            int64_t stop = std::min(end, (byte + 1) * 8);
            uint8_t mask = uint8_t((0xFFu << (bit % 8)) & (0xFFu >> ((byte + 1) * 8 - stop)));
            // Because i ascends, each byte's Writers stay in the order of Variables.
            map.Bytes[size_t(byte)].Writers.push_back({i, mask});
            bit = stop;
        }
    }
    for (uint32_t i = 0; i < map.Publish.size(); ++i)
        for (auto [b, end] = byteRange(map.Publish[i]); b < end; ++b)
            map.Bytes[size_t(b)].Readers.push_back(i);
    for (uint32_t i = 0; i < map.Subscribe.size(); ++i)
        for (auto [b, end] = byteRange(map.Subscribe[i]); b < end; ++b)
            map.Bytes[size_t(b)].Receivers.push_back(i);

    // A byte joins the previous range only when it directly follows it and Byte::operator== finds
    // the same writers with the same masks, readers and receivers. A skipped unused byte breaks
    // the run, because Last then differs from b - 1. So a variable filling bytes 4..6 with mask
    // 0xFF gives one range, while a partial mask on byte 7 starts a new one.
    for (int b = 0; b < kDataArrayBytes; ++b) {
        const auto& byte = map.Bytes[size_t(b)];
        if (!byte.Used())
            continue;
        if (!map.Ranges.empty() && map.Ranges.back().Last == b - 1
            && map.Bytes[size_t(b - 1)] == byte) {
            map.Ranges.back().Last = b;
            continue;
        }
        map.Ranges.push_back({b, b});
    }
    return map;
}

std::string Map_Text(const DataArrayMap& map)
{
    std::ostringstream o;
    for (const auto& r : map.Ranges) {
        // Every byte of a range has equal users, so the first byte's lists stand for all of them.
        const auto& users = map.Bytes[size_t(r.First)];
        o << shell::Format_Default_Message(Bytes_Message(r.First, r.Last)) << "\n";
        for (const auto& w : users.Writers)
            o << "  written by " << map.Variables[w.Variable].Label() << bitsText(w.Bits) << "\n";
        // Subscribe rows are listed as writers because they store received values into the array.
        for (uint32_t s : users.Receivers) {
            const auto& t = map.Subscribe[s];
            o << "  written by " << t.Label() << " (" << mqtt::Data_Type_Name(t.Type) << ", " << lengthText(t.Length) << ")\n";
        }
        for (uint32_t p : users.Readers) {
            const auto& t = map.Publish[p];
            o << "  read by " << t.Label() << " (" << mqtt::Data_Type_Name(t.Type) << ", " << lengthText(t.Length) << ")\n";
        }
    }
    // Counts used bytes, not ranges.
    o << map.Used_Bytes() << " of " << kDataArrayBytes << " bytes in use\n";
    return o.str();
}

std::string Map_Json(const DataArrayMap& map)
{
    using nlohmann::ordered_json;
    ordered_json j;
    // ordered_json keeps keys in insertion order, so the output fields appear in the order they
    // are set here.
    j["size"] = kDataArrayBytes;
    j["used"] = map.Used_Bytes();
    ordered_json vars = ordered_json::array();
    for (const auto& v : map.Variables)
        vars.push_back({{"device", v.Device_Id},
                        {"eep", v.Eep_Text()},
                        {"case", v.Case_Index},
                        {"caseTitle", v.Case_Title},
                        {"data", v.Data},
                        {"position", v.Position},
                        {"bitStart", v.Bit_Start},
                        {"bitSize", v.Bit_Size},
                        {"inside", v.Inside}});
    j["variables"] = vars;
    auto topics = [](const std::vector<MapTopic>& rows) {
        ordered_json a = ordered_json::array();
        for (const auto& t : rows)
            a.push_back({{"row", t.Row},
                         {"topic", t.Topic},
                         {"dataType", mqtt::Data_Type_Name(t.Type)},
                         {"position", t.Position},
                         {"dimension", t.Length},
                         {"inside", t.Inside}});
        return a;
    };
    j["publish"] = topics(map.Publish);
    j["subscribe"] = topics(map.Subscribe);
    ordered_json ranges = ordered_json::array();
    for (const auto& r : map.Ranges) {
        const auto& users = map.Bytes[size_t(r.First)];
        ordered_json writers = ordered_json::array();
        for (const auto& w : users.Writers)
            writers.push_back({{"variable", w.Variable}, {"bits", w.Bits}});
        // The "subscribe" and "publish" entries are indexes into those arrays, one less than the
        // row numbers.
        ranges.push_back({{"first", r.First},
                          {"last", r.Last},
                          {"variables", writers},
                          {"subscribe", users.Receivers},
                          {"publish", users.Readers}});
    }
    j["ranges"] = ranges;
    // Writes compact output without ASCII escaping, and replaces invalid UTF-8 instead of
    // throwing.
    return j.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

} // namespace fabrello::commission
