/*
 * Decides what the editor does with one decoded row: a sender already in the list is highlighted,
 * an unknown sender whose teach-in names its EEP becomes a new device, and an unknown RPS, 1BS or
 * EEP-less 4BS teach-in sender is offered with its fitting catalogue EEPs. Anything else gives
 * LearnAction::None. Find_Device_Id matches the row's sender against the IDs as typed, Id_Text
 * formats the ID, and Parse_Eep_Text reads the "RR-FF-TT" form back into numbers.
 */
#include "listen/Learn.h"

#include "base/IntFromText.h"
#include "esp3/Erp1.h"

#include <charconv>
#include <cstdio>

namespace fabrello::listen {

int32_t Find_Device_Id(const enocean::TDevList& devices, uint32_t id)
{
    for (size_t i = 0; i < devices.size(); ++i) {
        // An ID text that does not read as a number is skipped, not matched; widening to int64
        // lets "0x0181B744" and "25278276" both match 0x0181B744.
        const auto v = Try_Int64_From_Text(devices[i]->FId);
        if (v && *v == int64_t(id))
            return int32_t(i);
    }
    return -1;
}

std::string Id_Text(uint32_t id)
{
    char buf[16];
    // %08X pads to eight upper-case digits, so 0x181B744 gives "0x0181B744"; the 16-byte buffer
    // holds these 10 characters and the terminator.
    std::snprintf(buf, sizeof buf, "0x%08X", unsigned(id));
    return buf;
}

bool Parse_Eep_Text(const std::string& text, enocean::TRorFunTyp& eep)
{
    int32_t parts[3] = {0, 0, 0};
    const char* p = text.data();
    const char* end = p + text.size();
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            if (p == end || *p != '-')
                return false;
            ++p;
        }
        // Parts are read in base 16 without a prefix; from_chars reads a leading minus for
        // int32_t, so negative parts are refused here. "A5-02-05" gives 165, 2, 5.
        auto [next, ec] = std::from_chars(p, end, parts[i], 16);
        if (ec != std::errc() || next == p || parts[i] < 0)
            return false;
        p = next;
    }
    // Trailing characters, as in "A5-02-05 ", make the whole text invalid.
    if (p != end)
        return false;
    eep.FRorgNum = parts[0];
    eep.FFuncNum = parts[1];
    eep.FTypeNum = parts[2];
    return true;
}

LearnStep Learn_From(const TelegramRow& row, const enocean::TDevList& devices)
{
    LearnStep step;
    if (!row.Erp1)
        return step;
    // The editor's list as it is now, not the one compiled when listening began.
    if (const int32_t d = Find_Device_Id(devices, row.Sender); d >= 0) {
        step.Action = LearnAction::Highlight;
        step.Device = d;
        return step;
    }
    // The ID is filled here for both Teach_In and Offer, and cleared again when neither applies.
    step.Id = Id_Text(row.Sender);
    const runtime::TeachIn& t = row.Teach;
    if (t.Kind != runtime::TeachInKind::None && t.Has_Eep) {
        step.Action = LearnAction::Teach_In;
        enocean::TRorFunTyp eep;
        eep.FRorgNum = t.Rorg;
        eep.FFuncNum = t.Func;
        eep.FTypeNum = t.Type;
        step.Eep = std::move(eep);
        return step;
    }
    // A teach-in with an EEP has already returned, so the only 4BS rows that reach this point are
    // teach-ins without one; data telegrams of unknown 4BS and VLD senders fall through.
    const bool offered = row.Rorg == esp3::kRorgRps || row.Rorg == esp3::kRorg1bs
                         || t.Kind == runtime::TeachInKind::Four_BS;
    if (offered && !row.Candidates.empty()) {
        step.Action = LearnAction::Offer;
        step.Candidates = row.Candidates;
        return step;
    }
    // Nothing applies: the step goes back to a bare None with no ID and no candidates.
    step.Id.clear();
    return step;
}

} // namespace fabrello::listen
