#include "runtime/Runtime.h"

#include "base/AtomicFile.h"
#include "base/Error.h"

#include <algorithm>

namespace fabrello::runtime {

const char* Outcome_Text(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Decoded: return "decoded";
    case Outcome::Teach_In: return "teach-in";
    case Outcome::Unknown_Sender: return "unknown sender";
    case Outcome::Unknown_Rorg: return "the device has no EEP of this RORG";
    case Outcome::Secure: return "secure, not decoded";
    case Outcome::No_Case: return "no case of the EEP matches";
    case Outcome::Not_Erp1: return "not a radio telegram";
    }
    return "";
}

const char* Teach_In_Kind_Text(TeachInKind kind)
{
    switch (kind) {
    case TeachInKind::Four_BS: return "4BS";
    case TeachInKind::One_BS: return "1BS";
    case TeachInKind::Ute: return "UTE";
    case TeachInKind::None: break;
    }
    return "";
}

const char* Var_Status_Text(VarStatus status)
{
    switch (status) {
    case VarStatus::Written: return "written";
    case VarStatus::Too_Short: return "the telegram is too short for the variable";
    case VarStatus::Past_End: return "the variable would end past the data array";
    case VarStatus::Too_Wide: return "the variable is wider than 64 bits";
    case VarStatus::No_Bits: return "the variable has no bits";
    }
    return "";
}

TeachIn Teach_In_Of(const esp3::Erp1& t)
{
    TeachIn r;
    const auto& d = t.Data;
    switch (t.Rorg) {
    case esp3::kRorg4bs:
        // DB0 is the fourth data byte; DB0.3 = 0 marks teach-in, DB0.7 = 1 a
        // teach-in that carries FUNC, TYPE and manufacturer.
        if (d.size() == 4 && !(d[3] & 0x08)) {
            r.Kind = TeachInKind::Four_BS;
            if (d[3] & 0x80) {
                r.Has_Eep = true;
                r.Rorg = esp3::kRorg4bs;
                r.Func = uint8_t(d[0] >> 2);
                r.Type = uint8_t((d[0] & 0x03) << 5 | d[1] >> 3);
                r.Manufacturer = uint16_t((d[1] & 0x07) << 8 | d[2]);
            }
        }
        break;
    case esp3::kRorg1bs:
        if (d.size() == 1 && !(d[0] & 0x08))
            r.Kind = TeachInKind::One_BS;
        break;
    case esp3::kRorgUte:
        // DB6 command, DB5 channels, DB4 + DB3.2..0 manufacturer, DB2 TYPE, DB1 FUNC, DB0 RORG.
        r.Kind = TeachInKind::Ute;
        if (d.size() >= 7) {
            r.Has_Eep = true;
            r.Manufacturer = uint16_t((d[3] & 0x07) << 8 | d[2]);
            r.Type = d[4];
            r.Func = d[5];
            r.Rorg = d[6];
        }
        break;
    default:
        break;
    }
    return r;
}

bool Read_Telegram_Bits(std::span<const uint8_t> data, uint64_t offset, unsigned bits, uint64_t& value)
{
    if (bits == 0 || bits > 64 || offset > uint64_t(data.size()) * 8 || bits > uint64_t(data.size()) * 8 - offset)
        return false;
    uint64_t v = 0;
    uint64_t bit = offset;
    unsigned left = bits;
    while (left > 0) {
        const unsigned avail = 8 - unsigned(bit % 8);
        const unsigned take = std::min(avail, left);
        const unsigned part = (unsigned(data[size_t(bit / 8)]) >> (avail - take)) & ((1u << take) - 1u);
        v = (take == 64 ? 0 : v << take) | part;
        bit += take;
        left -= take;
    }
    value = v;
    return true;
}

Runtime::Runtime(image::InspectReport banks) : m_banks(std::move(banks))
{
    if (!m_banks.Present[1] || !m_banks.Decoded[1] || !m_banks.Ok()) {
        std::string text = "The bank files cannot be run by the converter:";
        for (const auto& p : m_banks.Problems)
            text += "\n" + p;
        if (m_banks.Problems.empty())
            text += "\nbank2.bin cannot be decoded";
        throw Error(text);
    }
    size_t maxCases = 0, maxVars = 0;
    m_devices.reserve(m_banks.Devices.size());
    for (const auto& d : m_banks.Devices) {
        DeviceEntry de{d.Id, d.SecurityOption, uint32_t(m_eeps.size()), uint32_t(d.UniEepTable.size())};
        for (const auto& e : d.UniEepTable) {
            EepEntry ee{e.Rorg, uint32_t(m_cases.size()), uint32_t(e.CaseTable.size())};
            size_t eepVars = 0;
            for (const auto& c : e.CaseTable) {
                CaseEntry ce{c.InCaseIdSize, c.InCaseIdOffset, c.InCase, uint32_t(m_vars.size()),
                             uint32_t(c.InVarTable.size())};
                for (const auto& v : c.InVarTable)
                    m_vars.push_back({v.BitSize, v.BitOffset, v.Position, v.Size, uint64_t(v.Position) * 8 + v.Size});
                eepVars += c.InVarTable.size();
                m_cases.push_back(ce);
            }
            maxCases = std::max(maxCases, e.CaseTable.size());
            maxVars = std::max(maxVars, eepVars);
            m_eeps.push_back(ee);
        }
        m_devices.push_back(de);
    }
    m_byId.reserve(m_devices.size());
    for (uint32_t i = 0; i < m_devices.size(); ++i)
        m_byId.emplace_back(m_devices[i].Id, i);
    std::stable_sort(m_byId.begin(), m_byId.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    m_caseHits.resize(std::max<size_t>(maxCases, 1));
    m_varResults.resize(std::max<size_t>(maxVars, 1));
}

std::unique_ptr<Runtime> Runtime::Load_Bank_Folder(const std::filesystem::path& dir)
{
    std::error_code ec;
    const std::filesystem::path banks =
        std::filesystem::is_regular_file(dir / "bank2.bin", ec) ? dir : dir / "bin";
    std::string bytes[3];
    std::optional<std::string_view> views[3];
    for (int n = 1; n <= 3; ++n) {
        const auto file = banks / ("bank" + std::to_string(n) + ".bin");
        if (std::filesystem::is_regular_file(file, ec)) {
            if (!Read_File(file, bytes[n - 1]))
                throw Error("Cannot read " + file.string());
            views[n - 1] = bytes[n - 1];
        }
    }
    return std::make_unique<Runtime>(image::Inspect_Banks(views[0], views[1], views[2]));
}

int32_t Runtime::Find_Device(uint32_t id) const
{
    auto it = std::lower_bound(m_byId.begin(), m_byId.end(), id,
                               [](const auto& entry, uint32_t v) { return entry.first < v; });
    return it != m_byId.end() && it->first == id ? int32_t(it->second) : -1;
}

const DecodeReport& Runtime::Feed(const esp3::Frame& frame)
{
    if (esp3::Parse_Erp1(frame, m_frameTelegram))
        return Feed(m_frameTelegram);
    if (frame.Type == uint8_t(esp3::PacketType::RADIO_ERP1))
        ++m_counters.Malformed;
    else
        ++m_counters.Other_Packets;
    m_report = DecodeReport{};
    return m_report;
}

const DecodeReport& Runtime::Feed(const esp3::Erp1& t)
{
    ++m_counters.Telegrams;
    DecodeReport& r = m_report;
    r = DecodeReport{};
    r.Telegram = &t;
    r.Device = Find_Device(t.Sender);

    r.Teach = Teach_In_Of(t);
    if (r.Teach.Kind != TeachInKind::None) {
        r.What = Outcome::Teach_In;
        ++m_counters.Teach_In;
        return r;
    }
    if (r.Device < 0) {
        r.What = Outcome::Unknown_Sender;
        ++m_counters.Unknown_Sender;
        return r;
    }
    const DeviceEntry& dev = m_devices[size_t(r.Device)];
    if (dev.Security != 0) {
        r.What = Outcome::Secure;
        ++m_counters.Secure;
        return r;
    }
    for (uint32_t e = dev.First_Eep; e < dev.First_Eep + dev.Eep_Count; ++e)
        if (m_eeps[e].Rorg == t.Rorg) {
            r.Eep = int32_t(e);
            break;
        }
    if (r.Eep < 0) {
        r.What = Outcome::Unknown_Rorg;
        ++m_counters.Unknown_Rorg;
        return r;
    }

    const EepEntry& eep = m_eeps[size_t(r.Eep)];
    size_t hits = 0, vars = 0;
    for (uint32_t c = eep.First_Case; c < eep.First_Case + eep.Case_Count; ++c) {
        const CaseEntry& ce = m_cases[c];
        bool match = true;
        if (t.Rorg == esp3::kRorgRps) {
            match = uint32_t(t.Status & 0x30) == ce.Id;
        } else if (t.Rorg == esp3::kRorgVld) {
            uint64_t id = 0;
            match = ce.IdSize == 0 ? ce.Id == 0
                                   : Read_Telegram_Bits(t.Data, ce.IdOffset, ce.IdSize, id) && id == ce.Id;
        }
        if (!match)
            continue;
        m_caseHits[hits++] = c;
        for (uint32_t v = ce.First_Var; v < ce.First_Var + ce.Var_Count; ++v) {
            const VarEntry& ve = m_vars[v];
            VarResult& vr = m_varResults[vars++];
            vr = VarResult{};
            vr.Variable = v;
            vr.Case = c;
            if (ve.BitSize == 0) {
                vr.Status = VarStatus::No_Bits;
            } else if (ve.BitSize > 64) {
                vr.Status = VarStatus::Too_Wide;
                ++m_counters.Too_Wide;
            } else if (!Read_Telegram_Bits(t.Data, ve.BitOffset, ve.BitSize, vr.Raw)) {
                vr.Status = VarStatus::Too_Short;
                ++m_counters.Too_Short;
            } else if (ve.First_Bit + ve.BitSize > uint64_t(kDataArrayBytes) * 8) {
                vr.Status = VarStatus::Past_End;
                ++m_counters.Past_End;
            } else {
                vr.Write = m_array.Write_Bits(size_t(ve.First_Bit / 8), unsigned(ve.First_Bit % 8), ve.BitSize, vr.Raw);
                if (!vr.Write.ok) {
                    vr.Status = VarStatus::Past_End;
                    ++m_counters.Past_End;
                } else {
                    ++m_counters.Variables_Written;
                    r.Changed = r.Changed || vr.Write.changed;
                }
            }
        }
    }
    r.Cases = {m_caseHits.data(), hits};
    r.Variables = {m_varResults.data(), vars};
    if (hits == 0) {
        r.What = Outcome::No_Case;
        ++m_counters.No_Case;
    } else {
        r.What = Outcome::Decoded;
        ++m_counters.Decoded;
    }
    return r;
}

} // namespace fabrello::runtime
