#include "commission/DataArrayMap.h"

#include "base/IntFromText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace fabrello::commission {

namespace {

std::string hex2(int32_t v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02X", unsigned(v) & 0xFFFFFFFFu);
    return buf;
}

// A text on one line, quoted, control characters escaped.
std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\0': out += "\\0"; break;
        default: out += c;
        }
    }
    return out + "\"";
}

const char* typeName(uint32_t code)
{
    switch (code) {
    case 1: return "Int";
    case 2: return "Float";
    case 3: return "Base64";
    default: return "String";
    }
}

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
        t.Inside = t.Position + t.Length <= kArrayBytes;
        out.push_back(std::move(t));
    }
}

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
    std::string s = "device " + Device_Id + " EEP " + Eep_Text() + " case " + std::to_string(Case_Index + 1);
    if (!Case_Title.empty())
        s += " (" + Case_Title + ")";
    return s + " " + quoted(Data);
}

std::string MapTopic::Label() const
{
    return std::string(Publish ? "publish" : "subscribe") + " row " + std::to_string(Row) + " "
           + quoted(Topic);
}

int DataArrayMap::Used_Bytes() const
{
    return int(std::count_if(Bytes.begin(), Bytes.end(), [](const Byte& b) { return b.Used(); }));
}

DataArrayMap Build_Data_Array_Map(const ProjectFiles& files, const enocean::TCatalog_EnOcean& catalog)
{
    DataArrayMap map;
    map.Bytes.resize(kArrayBytes);

    // Variables in the order the compiler lays them into bank 2.
    for (size_t d = 0; d < files.Devices.size(); ++d) {
        const auto& dev = *files.Devices[d];
        for (size_t e = 0; e < dev.UnidirectionalList.size(); ++e) {
            const auto& eep = *dev.UnidirectionalList[e];
            for (size_t v = 0; v < eep.VariableList.size(); ++v) {
                const auto& var = *eep.VariableList[v];
                const enocean::TCase* c =
                    catalog.Get_CaseObj(eep.FRorgNum, eep.FFuncNum, eep.FTypeNum, var.FCaseIndex);
                if (!c)
                    continue; // the compiler leaves it out
                MapVariable m;
                m.Device = d;
                m.Eep = e;
                m.Variable = v;
                m.Device_Id = dev.FId;
                m.Rorg = eep.FRorgNum;
                m.Func = eep.FFuncNum;
                m.Type = eep.FTypeNum;
                m.Case_Index = var.FCaseIndex;
                m.Case_Title = c->FTitle;
                m.Data = var.FData;
                m.Position = var.FPosition;
                m.Bit_Start = var.FBitStart;
                m.Bit_Size = var.FBitSize;
                m.First_Bit = int64_t(var.FPosition) * 8 + var.FBitStart;
                m.End_Bit = m.First_Bit + std::max<int64_t>(var.FBitSize, 0);
                m.Inside = m.First_Bit >= 0 && m.End_Bit <= int64_t(kArrayBytes) * 8;
                map.Variables.push_back(std::move(m));
            }
        }
    }
    addTopics(map.Publish, true, files.Topics);
    addTopics(map.Subscribe, false, files.Topics);

    const int64_t arrayBits = int64_t(kArrayBytes) * 8;
    for (uint32_t i = 0; i < map.Variables.size(); ++i) {
        const auto& v = map.Variables[i];
        int64_t first = std::max<int64_t>(v.First_Bit, 0);
        int64_t end = std::min(v.End_Bit, arrayBits);
        for (int64_t bit = first; bit < end;) {
            int64_t byte = bit / 8;
            int64_t stop = std::min(end, (byte + 1) * 8);
            uint8_t mask = 0;
            for (int64_t b = bit; b < stop; ++b)
                mask |= uint8_t(1u << (b % 8));
            map.Bytes[size_t(byte)].Writers.push_back({i, mask});
            bit = stop;
        }
    }
    auto mark = [&](const std::vector<MapTopic>& rows, std::vector<uint32_t> DataArrayMap::Byte::* list) {
        for (uint32_t i = 0; i < rows.size(); ++i) {
            int64_t first = rows[i].Position;
            int64_t end = std::min<int64_t>(rows[i].Position + rows[i].Length, kArrayBytes);
            for (int64_t b = first; b < end; ++b)
                (map.Bytes[size_t(b)].*list).push_back(i);
        }
    };
    mark(map.Publish, &DataArrayMap::Byte::Readers);
    mark(map.Subscribe, &DataArrayMap::Byte::Receivers);

    for (int b = 0; b < kArrayBytes; ++b) {
        const auto& byte = map.Bytes[size_t(b)];
        if (!byte.Used())
            continue;
        if (!map.Ranges.empty() && map.Ranges.back().Last == b - 1
            && map.Bytes[size_t(b - 1)] == byte) {
            map.Ranges.back().Last = b;
            continue;
        }
        MapRange r;
        r.First = r.Last = b;
        r.Writers = byte.Writers;
        r.Readers = byte.Readers;
        r.Receivers = byte.Receivers;
        map.Ranges.push_back(std::move(r));
    }
    return map;
}

std::string Map_Text(const DataArrayMap& map)
{
    std::ostringstream o;
    for (const auto& r : map.Ranges) {
        o << (r.First == r.Last ? "byte " + std::to_string(r.First)
                                : "bytes " + std::to_string(r.First) + "-" + std::to_string(r.Last))
          << "\n";
        for (const auto& w : r.Writers)
            o << "  written by " << map.Variables[w.Variable].Label() << bitsText(w.Bits) << "\n";
        for (uint32_t s : r.Receivers) {
            const auto& t = map.Subscribe[s];
            o << "  written by " << t.Label() << " (" << typeName(t.Type) << ", " << lengthText(t.Length) << ")\n";
        }
        for (uint32_t p : r.Readers) {
            const auto& t = map.Publish[p];
            o << "  read by " << t.Label() << " (" << typeName(t.Type) << ", " << lengthText(t.Length) << ")\n";
        }
    }
    o << map.Used_Bytes() << " of " << kArrayBytes << " bytes in use\n";
    return o.str();
}

std::string Map_Json(const DataArrayMap& map)
{
    using nlohmann::ordered_json;
    ordered_json j;
    j["size"] = kArrayBytes;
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
                         {"dataType", typeName(t.Type)},
                         {"position", t.Position},
                         {"dimension", t.Length},
                         {"inside", t.Inside}});
        return a;
    };
    j["publish"] = topics(map.Publish);
    j["subscribe"] = topics(map.Subscribe);
    ordered_json ranges = ordered_json::array();
    for (const auto& r : map.Ranges) {
        ordered_json writers = ordered_json::array();
        for (const auto& w : r.Writers)
            writers.push_back({{"variable", w.Variable}, {"bits", w.Bits}});
        ranges.push_back({{"first", r.First},
                          {"last", r.Last},
                          {"variables", writers},
                          {"subscribe", r.Receivers},
                          {"publish", r.Readers}});
    }
    j["ranges"] = ranges;
    return j.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

} // namespace fabrello::commission
