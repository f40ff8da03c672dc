/*
 * Decodes radio telegrams into writes of the converter's data array, following the device, EEP,
 * case and variable tables of the decoded banks. The constructor flattens those tables into index
 * ranges over flat vectors, plans how each case ID and variable is cut from the telegram's first
 * 64 bits, and builds a hashed table of sender IDs. Feed parses a frame; decode then finds the
 * sender, picks its EEP for the telegram's RORG, matches cases and writes their variables, using
 * decodeOther for those off the fast path. The report, its case and variable lists and the parsed
 * frame telegram are members reused by every call, so they hold only until the next Feed.
 */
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
            // For data {0x08, 0x28, 0x2D, 0x80}, FUNC is 0x08 >> 2 = 2. TYPE is the low two bits
            // of 0x08 followed by the top five of 0x28, giving 5. The manufacturer is the low
            // three bits of 0x28 followed by 0x2D, giving 0x2D.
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
        // A UTE telegram is a teach-in at any length, but its EEP is read only when all seven
        // bytes are there.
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
    // Bit offsets count down from the top bit of data[0]. The subtraction runs only after offset
    // is known to be in range, so it cannot wrap. For {0xAB, 0xCD}, offset 4 and 8 bits take 0xB
    // from the first byte, then 0xC from the second, giving 0xBC.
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
    // Bank 2 (index 1) must be present and decoded, and the whole report must be free of problems.
    // The error lists every problem, or names bank2.bin when the report lists none.
    if (!m_banks.Present[1] || !m_banks.Decoded[1] || !m_banks.Ok()) {
        std::string text = "The bank files cannot be run by the converter:";
        for (const auto& p : m_banks.Problems)
            text += "\n" + p;
        if (m_banks.Problems.empty())
            text += "\nbank2.bin cannot be decoded";
        throw Error(text);
    }
    // Each flattened entry holds the first index and count of its children in the next vector.
    // maxCases and maxVars size the per-telegram buffers once, at least 1. maxVars sums over all
    // cases of one EEP, because a telegram may match every case of its EEP.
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
                    m_vars.push_back(
                        {v.BitSize, v.BitOffset, v.Position, v.BitStart, uint64_t(v.Position) * 8 + v.BitStart});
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
    auto wordRead = [](uint64_t offset, uint64_t bits) {
        WordRead w;
        if (bits >= 1 && offset + bits <= 64)
            w = {uint8_t(offset + bits), uint8_t(offset), uint8_t(64 - bits)};
        return w;
    };
    m_eepPlans.reserve(m_eeps.size());
    // RPS EEPs choose cases by status bits and VLD EEPs by an ID field, while every other RORG
    // runs all its cases.
    for (const EepEntry& e : m_eeps)
        m_eepPlans.push_back({e.Rorg, e.First_Case, e.Case_Count,
                              e.Rorg == esp3::kRorgRps   ? CaseRule::Rps
                              : e.Rorg == esp3::kRorgVld ? CaseRule::Vld
                                                         : CaseRule::Always});
    m_casePlans.reserve(m_cases.size());
    for (const CaseEntry& c : m_cases) {
        CasePlan p{c.Id, c.First_Var, c.Var_Count, wordRead(c.IdOffset, c.IdSize), IdRule::Other};
        // A case without ID bits matches only when its ID is 0. An ID in the first 64 bits is cut
        // from the word; any other ID goes through otherCaseMatches.
        if (c.IdSize == 0)
            p.Rule = IdRule::Zero_Size;
        else if (p.Id_Read.End_Bit != 0)
            p.Rule = IdRule::In_Word;
        m_casePlans.push_back(p);
    }
    m_varPlans.reserve(m_vars.size());
    for (const VarEntry& v : m_vars) {
        VarPlan p;
        p.Read = wordRead(v.BitOffset, v.BitSize);
        // Plain also means that the array's word write takes it (the eight
        // bytes from its position lie in the array), which decode() tells the compiler.
        p.Plain = p.Read.End_Bit != 0 && v.First_Bit % 8 + v.BitSize <= 64 && v.First_Bit / 8 + 8 <= kDataArrayBytes;
        // First_Bit 13 gives Position 1 and Bit_Start 5.
        if (p.Plain) {
            p.Position = uint16_t(v.First_Bit / 8);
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
        const DeviceEntry& d = m_devices[i];
        // Linear probing runs from the hashed slot and wraps at the end. Since at most half the
        // slots are used, an empty one is always reached. findSlot must probe in this same order.
        for (size_t s = (d.Id * 0x9E3779B1u) >> m_idShift;; s = (s + 1) & (slots - 1)) {
            if (m_idSlots[s].Device < 0) {
                m_idSlots[s] = {d.Id, int32_t(i), d.First_Eep, d.Eep_Count, d.Security != 0};
                break;
            }
            if (m_idSlots[s].Id == d.Id) // a repeated ID: the first device in bank order counts
                break;
        }
    }
}

std::unique_ptr<Runtime> Runtime::Load_Bank_Folder(const std::filesystem::path& dir)
{
    std::error_code ec;
    const std::filesystem::path banks =
        std::filesystem::is_regular_file(dir / "bank2.bin", ec) ? dir : dir / "bin";
    // bytes owns the contents the views point into and lives through the Inspect_Banks call. A
    // missing file leaves its view empty, while a file that exists but cannot be read throws.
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

const Runtime::IdSlot* Runtime::findSlot(uint32_t id) const
{
    const size_t mask = m_idSlots.size() - 1;
    // The uint32_t product wraps to 32 bits, and shifting by m_idShift keeps its top bits as a
    // slot index. An empty slot ends the search, since the constructor would have placed the ID
    // there or earlier.
    for (size_t s = (id * 0x9E3779B1u) >> m_idShift;; s = (s + 1) & mask) {
        const IdSlot& slot = m_idSlots[s];
        if (slot.Device < 0)
            return nullptr;
        if (slot.Id == id)
            return &slot;
    }
}

int32_t Runtime::Find_Device(uint32_t id) const
{
    const IdSlot* slot = findSlot(id);
    return slot ? slot->Device : -1;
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
    // With six bytes, the first load fills word bytes 0 to 3. The second reads data bytes 2 to 5
    // and shifts them by 16 into the same places, leaving word bytes 6 and 7 zero.
    if (n >= 4) // two overlapping loads; the bytes they share are the same
        return uint64_t(be32(p)) << 32 | uint64_t(be32(p + n - 4)) << (8 * (8 - n));
    if (n == 0)
        return 0;
    // p[0], p[n/2] and p[n-1] cover every byte for one to three bytes, each shifted to its
    // big-endian place.
    return uint64_t(p[0]) << 56 | uint64_t(p[n / 2]) << (56 - 8 * (n / 2)) | uint64_t(p[n - 1]) << (56 - 8 * (n - 1));
}

} // namespace

const DecodeReport& Runtime::Feed(const esp3::Frame& frame)
{
    // m_frameTelegram is a member, so the report's Telegram pointer stays valid after return.
    // Frames that do not parse are counted as malformed ERP1 or as other packets, and they get an
    // empty report.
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
    const IdSlot* dev = findSlot(t.Sender);
    r.Telegram = &t;
    r.Device = dev ? dev->Device : -1;
    r.Eep = -1;
    r.Cases = {};
    r.Variables = {};
    r.Changed = false;

    const size_t n = t.Data.size();
    // This test runs before the sender lookup, so a teach-in from an unknown sender is still
    // reported as one. It repeats Teach_In_Of's conditions, and every UTE telegram counts.
    const bool teachIn = (t.Rorg == esp3::kRorg4bs && n == 4 && !(t.Data[3] & 0x08)) ||
                         (t.Rorg == esp3::kRorg1bs && n == 1 && !(t.Data[0] & 0x08)) || t.Rorg == esp3::kRorgUte;
    if (teachIn) [[unlikely]] {
        r.Teach = Teach_In_Of(t);
        r.What = Outcome::Teach_In;
        ++m_counters.Teach_In;
        return r;
    }
    r.Teach = TeachIn{};
    if (!dev) [[unlikely]] {
        r.What = Outcome::Unknown_Sender;
        ++m_counters.Unknown_Sender;
        return r;
    }
    if (dev->Secure) [[unlikely]] {
        r.What = Outcome::Secure;
        ++m_counters.Secure;
        return r;
    }
    const EepPlan* eep = nullptr;
    // The first EEP of the device with this RORG is used.
    for (uint32_t e = dev->First_Eep, end = dev->First_Eep + dev->Eep_Count; e != end; ++e)
        if (m_eepPlans[e].Rorg == t.Rorg) {
            eep = &m_eepPlans[e];
            r.Eep = int32_t(e);
            break;
        }
    if (!eep) [[unlikely]] {
        r.What = Outcome::Unknown_Rorg;
        ++m_counters.Unknown_Rorg;
        return r;
    }

    const uint64_t word = dataWord(t.Data);
    const uint64_t dataBits = uint64_t(n) * 8;
    const CasePlan* cases = m_casePlans.data();
    const VarPlan* plans = m_varPlans.data();
    uint32_t* hit = m_caseHits.data();
    VarResult* out = m_varResults.data();
    uint64_t written = 0;
    bool changed = false;
    const uint64_t stamp = m_array.Begin_Writes();
    for (uint32_t c = eep->First_Case, cend = eep->First_Case + eep->Case_Count; c != cend; ++c) {
        const CasePlan& cp = cases[c];
        if (eep->Rule == CaseRule::Rps) {
            if (uint32_t(t.Status & 0x30) != cp.Id)
                continue;
        } else if (eep->Rule == CaseRule::Vld) {
            const bool match = cp.Rule == IdRule::Zero_Size ? cp.Id == 0
                               : cp.Rule == IdRule::In_Word
                                   ? cp.Id_Read.End_Bit <= dataBits &&
                                         ((word << cp.Id_Read.Shift_Left) >> cp.Id_Read.Shift_Right) == cp.Id
                                   : otherCaseMatches(t, c);
            if (!match)
                continue;
        }
        *hit++ = c;
        for (uint32_t v = cp.First_Var, vend = cp.First_Var + cp.Var_Count; v != vend; ++v, ++out) {
            const VarPlan p = plans[v];
            const uint64_t raw = (word << p.Read.Shift_Left) >> p.Read.Shift_Right;
            // A plain variable inside the telegram's data is written straight from the word. A
            // plain variable of a short telegram, and every other variable, goes to decodeOther.
            if (p.Plain && p.Read.End_Bit <= dataBits) [[likely]] {
                // Plain variables lie inside the array: the write is never refused.
                if (p.Bits == 0 || p.Bits > 64 || p.Bit_Start > 7 || p.Bit_Start + p.Bits > 64 ||
                    p.Position > kDataArrayBytes - 8)
                    __builtin_unreachable();
                const WriteResult w = m_array.Write_Bits(p.Position, p.Bit_Start, p.Bits, raw, stamp);
                *out = VarResult{v, c, raw, VarStatus::Written, w};
                changed |= w.changed;
                ++written;
            } else {
                out->Variable = v;
                out->Case = c;
                decodeOther(t, word, v, stamp, *out);
                written += out->Status == VarStatus::Written;
                changed |= out->Write.changed;
            }
        }
    }
    const size_t hits = size_t(hit - m_caseHits.data());
    m_counters.Variables_Written += written;
    r.Changed = changed;
    r.Cases = {m_caseHits.data(), hits};
    r.Variables = {m_varResults.data(), size_t(out - m_varResults.data())};
    if (hits == 0) {
        r.What = Outcome::No_Case;
        ++m_counters.No_Case;
    } else {
        r.What = Outcome::Decoded;
        ++m_counters.Decoded;
    }
    return r;
}

bool Runtime::otherCaseMatches(const esp3::Erp1& t, uint32_t c) const
{
    const CaseEntry& ce = m_cases[c];
    uint64_t id = 0;
    return ce.IdSize <= 64 && Read_Telegram_Bits(t.Data, ce.IdOffset, ce.IdSize, id) && id == ce.Id;
}

void Runtime::decodeOther(const esp3::Erp1& t, uint64_t word, uint32_t v, uint64_t stamp, VarResult& vr)
{
    const VarPlan& p = m_varPlans[v];
    const VarEntry& ve = m_vars[v];
    // Write is reset first, so a refused variable reports no change; Raw stays set only when the
    // array bound refuses it. No_Bits is the one refusal that is not counted.
    vr.Raw = 0;
    vr.Write = WriteResult{};
    if (ve.BitSize == 0) {
        vr.Status = VarStatus::No_Bits;
        return;
    }
    if (ve.BitSize > 64) {
        vr.Status = VarStatus::Too_Wide;
        ++m_counters.Too_Wide;
        return;
    }
    bool read = false;
    if (p.Read.End_Bit != 0) {
        if (p.Read.End_Bit <= uint64_t(t.Data.size()) * 8) {
            vr.Raw = (word << p.Read.Shift_Left) >> p.Read.Shift_Right;
            read = true;
        }
    } else {
        read = Read_Telegram_Bits(t.Data, ve.BitOffset, ve.BitSize, vr.Raw);
    }
    if (!read) {
        vr.Raw = 0;
        vr.Status = VarStatus::Too_Short;
        ++m_counters.Too_Short;
        return;
    }
    // Only the variable's own bits are checked against the array's bit size. So a variable near
    // the end, which the fast path's eight-byte write cannot take, is still written here.
    if (ve.First_Bit + ve.BitSize > uint64_t(kDataArrayBytes) * 8) {
        vr.Status = VarStatus::Past_End;
        ++m_counters.Past_End;
        return;
    }
    vr.Write = m_array.Write_Bits(size_t(ve.First_Bit / 8), unsigned(ve.First_Bit % 8), ve.BitSize, vr.Raw, stamp);
    vr.Status = VarStatus::Written;
}

} // namespace fabrello::runtime
