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
    m_caseHits.resize(std::max<size_t>(maxCases, 1));
    m_varResults.resize(std::max<size_t>(maxVars, 1));

    // What each telegram needs, worked out here once.
    m_eepRules.reserve(m_eeps.size());
    for (const EepEntry& e : m_eeps)
        m_eepRules.push_back(e.Rorg == esp3::kRorgRps   ? CaseRule::Rps
                             : e.Rorg == esp3::kRorgVld ? CaseRule::Vld
                                                        : CaseRule::Always);
    m_casePlans.reserve(m_cases.size());
    for (const CaseEntry& c : m_cases) {
        CasePlan p;
        p.Id_Read = bitRead(c.IdOffset, c.IdSize);
        p.Id_Never = c.IdSize > 64;
        m_casePlans.push_back(p);
    }
    m_varPlans.reserve(m_vars.size());
    for (const VarEntry& v : m_vars) {
        VarPlan p;
        p.Read = bitRead(v.BitOffset, v.BitSize);
        if (v.BitSize == 0)
            p.Fixed = VarStatus::No_Bits;
        else if (v.BitSize > 64)
            p.Fixed = VarStatus::Too_Wide;
        p.Past_End = v.First_Bit + v.BitSize > uint64_t(kDataArrayBytes) * 8;
        if (p.Fixed == VarStatus::Written && !p.Past_End) {
            p.Position = uint32_t(v.First_Bit / 8);
            p.Bit_Start = uint8_t(v.First_Bit % 8);
            p.Bits = uint8_t(v.BitSize);
        }
        m_varPlans.push_back(p);
    }

    // The ID table: at most half full, so a lookup mostly reads one slot.
    size_t slots = 16;
    unsigned bits = 4;
    while (slots < m_devices.size() * 2) {
        slots *= 2;
        ++bits;
    }
    m_idSlots.assign(slots, IdSlot{});
    m_idShift = 32 - bits;
    for (uint32_t i = 0; i < m_devices.size(); ++i) {
        const uint32_t id = m_devices[i].Id;
        for (size_t s = (id * 0x9E3779B1u) >> m_idShift;; s = (s + 1) & (slots - 1)) {
            if (m_idSlots[s].Device < 0) {
                m_idSlots[s] = {id, int32_t(i)};
                break;
            }
            if (m_idSlots[s].Id == id) // a repeated ID: the first device in bank order counts
                break;
        }
    }
}

Runtime::BitRead Runtime::bitRead(uint64_t offset, uint64_t bits)
{
    BitRead r;
    r.End_Bit = offset + bits;
    r.In_Word = bits >= 1 && r.End_Bit <= 64;
    if (r.In_Word) {
        r.Shift_Left = uint8_t(offset);
        r.Shift_Right = uint8_t(64 - bits);
    }
    return r;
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
    const size_t mask = m_idSlots.size() - 1;
    for (size_t s = (id * 0x9E3779B1u) >> m_idShift;; s = (s + 1) & mask) {
        const IdSlot& slot = m_idSlots[s];
        if (slot.Id == id && slot.Device >= 0)
            return slot.Device;
        if (slot.Device < 0)
            return -1;
    }
}

namespace {

// The first (up to) eight data bytes as a big-endian word, missing bytes 0:
// bit offset k of the data is bit 63 - k of the word. Reads only the bytes
// of 'data', in a few loads whatever its length.
uint64_t dataWord(std::span<const uint8_t> data)
{
    const uint8_t* p = data.data();
    const size_t n = data.size();
    auto be32 = [](const uint8_t* q) {
        return uint32_t(q[0]) << 24 | uint32_t(q[1]) << 16 | uint32_t(q[2]) << 8 | uint32_t(q[3]);
    };
    if (n >= 8)
        return uint64_t(be32(p)) << 32 | be32(p + 4);
    if (n >= 4) // two overlapping loads; the bytes they share are the same
        return uint64_t(be32(p)) << 32 | uint64_t(be32(p + n - 4)) << (8 * (8 - n));
    if (n == 0)
        return 0;
    return uint64_t(p[0]) << 56 | uint64_t(p[n / 2]) << (56 - 8 * (n / 2)) | uint64_t(p[n - 1]) << (56 - 8 * (n - 1));
}

} // namespace

const DecodeReport& Runtime::Feed(const esp3::Frame& frame)
{
    if (esp3::Parse_Erp1(frame, m_frameTelegram))
        return decode(m_frameTelegram);
    if (frame.Type == uint8_t(esp3::PacketType::RADIO_ERP1))
        ++m_counters.Malformed;
    else
        ++m_counters.Other_Packets;
    m_report = DecodeReport{};
    return m_report;
}

const DecodeReport& Runtime::Feed(const esp3::Erp1& t)
{
    return decode(t);
}

const DecodeReport& Runtime::decode(const esp3::Erp1& t)
{
    ++m_counters.Telegrams;
    DecodeReport& r = m_report;
    r.Telegram = &t;
    r.Device = Find_Device(t.Sender);
    r.Eep = -1;
    r.Cases = {};
    r.Variables = {};
    r.Changed = false;

    if (t.Rorg == esp3::kRorg4bs || t.Rorg == esp3::kRorg1bs || t.Rorg == esp3::kRorgUte) {
        r.Teach = Teach_In_Of(t);
        if (r.Teach.Kind != TeachInKind::None) {
            r.What = Outcome::Teach_In;
            ++m_counters.Teach_In;
            return r;
        }
    } else {
        r.Teach = TeachIn{};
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
    const CaseRule rule = m_eepRules[size_t(r.Eep)];
    const uint64_t word = dataWord(t.Data);
    const uint64_t dataBits = uint64_t(t.Data.size()) * 8;
    // A field's raw value; false when the telegram ends before its last bit.
    auto read = [&](const BitRead& b, uint64_t offset, unsigned bits, uint64_t& value) {
        if (b.End_Bit > dataBits)
            return false;
        if (b.In_Word) {
            value = (word << b.Shift_Left) >> b.Shift_Right;
            return true;
        }
        return Read_Telegram_Bits(t.Data, offset, bits, value);
    };

    size_t hits = 0, vars = 0;
    uint64_t written = 0;
    bool changed = false;
    for (uint32_t c = eep.First_Case; c < eep.First_Case + eep.Case_Count; ++c) {
        const CaseEntry& ce = m_cases[c];
        if (rule == CaseRule::Rps) {
            if (uint32_t(t.Status & 0x30) != ce.Id)
                continue;
        } else if (rule == CaseRule::Vld) {
            const CasePlan& cp = m_casePlans[c];
            uint64_t id = 0;
            const bool match = ce.IdSize == 0 ? ce.Id == 0
                                              : !cp.Id_Never && read(cp.Id_Read, ce.IdOffset, ce.IdSize, id) &&
                                                    id == ce.Id;
            if (!match)
                continue;
        }
        m_caseHits[hits++] = c;
        for (uint32_t v = ce.First_Var; v < ce.First_Var + ce.Var_Count; ++v) {
            const VarPlan& p = m_varPlans[v];
            VarResult& vr = m_varResults[vars++];
            vr.Variable = v;
            vr.Case = c;
            vr.Raw = 0;
            vr.Write = WriteResult{};
            if (p.Fixed != VarStatus::Written) {
                vr.Status = p.Fixed;
                m_counters.Too_Wide += p.Fixed == VarStatus::Too_Wide;
            } else if (!read(p.Read, m_vars[v].BitOffset, m_vars[v].BitSize, vr.Raw)) {
                vr.Raw = 0;
                vr.Status = VarStatus::Too_Short;
                ++m_counters.Too_Short;
            } else if (p.Past_End) {
                vr.Status = VarStatus::Past_End;
                ++m_counters.Past_End;
            } else {
                vr.Write = m_array.Write_Bits(p.Position, p.Bit_Start, p.Bits, vr.Raw);
                if (vr.Write.ok) {
                    vr.Status = VarStatus::Written;
                    ++written;
                    changed |= vr.Write.changed;
                } else {
                    vr.Status = VarStatus::Past_End;
                    ++m_counters.Past_End;
                }
            }
        }
    }
    m_counters.Variables_Written += written;
    r.Changed = changed;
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
