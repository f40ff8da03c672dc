/*
 * Runs the listening pipeline. Feed passes arriving bytes through the esp3 frame reader, each
 * whole frame goes to the current converter's runtime, and rowOf turns the decode report into a
 * TelegramRow with names, engineering values and catalogue candidates. The reader keeps a partial
 * frame between Feed calls, so Set_Converter changes only how later frames are decoded. End_Line
 * drops a frame left partial at the end of a replay line and counts it, and Counters combines that
 * count with the reader's own.
 */
#include "listen/Listener.h"

#include "enocean/EngineeringValue.h"

#include <algorithm>

namespace fabrello::listen {

using namespace runtime;

// Only a reference to the catalogue is kept, so the catalogue must outlive the listener.
Listener::Listener(Converter converter, const enocean::TCatalog_EnOcean& catalog)
    : m_conv(std::move(converter)), m_catalog(catalog)
{
}

void Listener::Set_Converter(Converter converter)
{
    // Runtime and names are replaced together, so a row never mixes one configuration's runtime
    // with another's names.
    m_conv = std::move(converter);
}

void Listener::Feed(std::span<const uint8_t> bytes, uint64_t timeMs, const std::function<void(TelegramRow&&)>& onRow)
{
    while (!bytes.empty()) {
        size_t taken = 0;
        // The reader consumes 'taken' bytes per call; events other than a whole frame, such as
        // junk or a frame still in progress, only advance the span.
        const auto ev = m_reader.Read(bytes, taken);
        bytes = bytes.subspan(taken);
        if (ev != esp3::FrameReader::Event::Frame)
            continue;
        const esp3::Frame& frame = m_reader.Current();
        // Each frame is decoded by the runtime in place at that moment, so a converter set between
        // Feed calls takes effect from the next frame.
        const DecodeReport& report = m_conv.Rt->Feed(frame);
        onRow(rowOf(frame, report, timeMs));
    }
}

void Listener::End_Line()
{
    // Only a frame left open is counted as cut; a line that ends between frames counts nothing.
    if (m_reader.In_Frame()) {
        ++m_cut;
        m_reader.Drop_Partial();
    }
}

ListenCounters Listener::Counters() const
{
    const auto& c = m_reader.Counters();
    // Header and data CRC errors are summed into one count; the cut count comes from End_Line, not
    // from the reader.
    return {c.Frames, c.Header_Crc_Errors + c.Data_Crc_Errors, c.Junk_Bytes, m_cut};
}

TelegramRow Listener::rowOf(const esp3::Frame& frame, const DecodeReport& r, uint64_t timeMs) const
{
    TelegramRow row;
    row.Time_Ms = timeMs;
    row.Frame.assign(frame.Raw.begin(), frame.Raw.end());
    row.Packet_Type = frame.Type;
    row.What = r.What;
    // A packet that is not a radio telegram keeps only its time, bytes, type and outcome; Erp1
    // stays false.
    if (!r.Telegram)
        return row;
    const Runtime& rt = *m_conv.Rt;
    const Annotations& names = m_conv.Names;
    const esp3::Erp1& t = *r.Telegram;
    row.Erp1 = true;
    row.Sender = t.Sender;
    row.Rorg = t.Rorg;
    row.Status = t.Status;
    if (t.Has_Optional)
        row.Dbm = t.Dbm;
    row.Repeaters = t.Repeater_Count();
    row.Known = r.Device >= 0;
    row.Device = r.Device;
    row.Teach = r.Teach;
    // The configuration's own EEP name is used when the annotations line up; otherwise the
    // teach-in's announced EEP is used; otherwise the text stays empty.
    if (r.Eep >= 0 && names.Present)
        row.Eep = names.Eeps[size_t(r.Eep)].Text;
    else if (r.Teach.Has_Eep)
        row.Eep = Eep_Text(r.Teach.Rorg, r.Teach.Func, r.Teach.Type);
    for (const VarResult& v : r.Variables) {
        // v.Variable indexes both the runtime's variable list and names.Variables; Present is what
        // allows the second lookup.
        const VarEntry& ve = rt.Variables()[v.Variable];
        RowVariable out;
        out.Raw = v.Raw;
        out.Position = ve.Position;
        out.Bit_Start = ve.BitStart;
        out.Bits = ve.BitSize;
        out.Status = v.Status;
        if (names.Present) {
            const VariableLabel& label = names.Variables[v.Variable];
            out.Name = label.Name;
            // Each case index is added once, even when several variables come from the same case.
            if (std::find(row.Cases.begin(), row.Cases.end(), label.Case_Index) == row.Cases.end())
                row.Cases.push_back(label.Case_Index);
            // A Too_Short raw value is not converted, so Has_Value stays false.
            if (label.Field && v.Status != VarStatus::Too_Short) {
                const enocean::EngineeringValue e = enocean::Engineering_Value(*label.Field, v.Raw);
                out.Has_Value = e.Has_Value;
                out.Value = e.Value;
                out.Decimals = e.Decimals;
                if (e.Unit)
                    out.Unit = *e.Unit;
                if (e.Text)
                    out.Text = *e.Text;
            }
        }
        row.Variables.push_back(std::move(out));
    }
    // Cases become offsets from the EEP's First_Case, giving the same 0-based indices labels use:
    // First_Case 12 with cases 12 and 14 gives 0 and 2.
    if (!names.Present && r.Eep >= 0) {
        // Without names, the case records of the bank by their place.
        const uint32_t first = rt.Eeps()[size_t(r.Eep)].First_Case;
        for (uint32_t c : r.Cases)
            row.Cases.push_back(int32_t(c - first));
    }
    // Cases are sorted on both paths, whether they came from labels or from offsets.
    std::sort(row.Cases.begin(), row.Cases.end());
    // Candidates are looked up only for senders the configuration lacks.
    if (!row.Known)
        row.Candidates = Fitting_Eeps(m_catalog, t, r.Teach);
    return row;
}

} // namespace fabrello::listen
