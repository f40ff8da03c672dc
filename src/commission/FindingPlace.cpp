/*
 * Reads a finding's place message back into a FindingPlace, then finds in a device list the
 * positions that place names. readPlace switches on the message index and fills the kind and
 * fields from the message's literal arguments; a device-EEP message recurses into its nested
 * device message first. Find_Device_Spot resolves the device by position or by ID text, then
 * matches the EEP entry by its "RR-FF-TT" text and, for a variable, its case index and quoted data
 * name.
 */
#include "commission/FindingPlace.h"

#include "base/IntFromText.h"
#include "base/Text.h"
#include "commission/FindingMessages.h"

#include <cstdio>

namespace fabrello::commission {

namespace {

// Argument i as text only when it exists and is a literal; a missing or nested argument reads as
// an empty string.
std::string literal(const shell::Message& m, size_t i)
{
    return i < m.Args.size() && m.Args[i].Is_Literal() ? m.Args[i].Literal : std::string();
}

void readPlace(const shell::Message& where, FindingPlace& p)
{
    switch (where.Index) {
    case msg::kDevice:
        p.What = FindingPlace::Kind::Device;
        // The message holds the 1-based device number that deviceWhere writes; "3" gives 2.
        // Unreadable text gives 0 - 1 = -1, which makes Find_Device_Spot fall back to the ID.
        p.Device = Int_From_Text(literal(where, 0), 0) - 1;
        p.Device_Id = literal(where, 1);
        break;
    case msg::kDeviceEep:
        if (!where.Args.empty())
            readPlace(where.Args[0], p);
        p.Eep = literal(where, 1);
        break;
    case msg::kVariable:
    case msg::kVariableTitled:
        p.What = FindingPlace::Kind::Variable;
        p.Device_Id = literal(where, 0);
        p.Eep = literal(where, 1);
        // The message shows the case 1-based, as D005 prints it; it is stored 0-based, and
        // unreadable text gives -1.
        p.Case_Index = Int_From_Text(literal(where, 2), 0) - 1;
        // The data name is the last argument, whatever the argument count of the titled or plain
        // form.
        p.Data_Quoted = literal(where, where.Args.empty() ? 0 : where.Args.size() - 1);
        break;
    case msg::kPublishRow:
    case msg::kSubscribeRow:
        p.What = where.Index == msg::kPublishRow ? FindingPlace::Kind::PublishRow : FindingPlace::Kind::SubscribeRow;
        p.Row = Int_From_Text(literal(where, 0), 0);
        break;
    default:
        break;
    }
}

std::string eepText(const enocean::TRorFunTyp& e)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%02X-%02X-%02X", unsigned(e.FRorgNum) & 0xFFFFFFFFu,
                  unsigned(e.FFuncNum) & 0xFFFFFFFFu, unsigned(e.FTypeNum) & 0xFFFFFFFFu);
    return buf;
}

} // namespace

FindingPlace Finding_Place(const Finding& finding)
{
    FindingPlace p;
    readPlace(finding.Where_Message, p);
    return p;
}

DeviceSpot Find_Device_Spot(const FindingPlace& place, const enocean::TDevList& devices)
{
    DeviceSpot spot;
    if (place.What != FindingPlace::Kind::Device && place.What != FindingPlace::Kind::Variable)
        return spot;
    // A position inside the list wins; otherwise the first device whose ID text matches exactly,
    // since the loop stops once spot.Device is set.
    if (place.Device >= 0 && size_t(place.Device) < devices.size()) {
        spot.Device = place.Device;
    } else {
        for (size_t d = 0; d < devices.size() && spot.Device < 0; ++d)
            if (devices[d]->FId == place.Device_Id)
                spot.Device = int(d);
    }
    if (spot.Device < 0 || place.Eep.empty())
        return spot;
    const enocean::TDevice_EnOcean& dev = *devices[size_t(spot.Device)];
    for (size_t e = 0; e < dev.UnidirectionalList.size(); ++e) {
        const enocean::TRorFunTyp& eep = *dev.UnidirectionalList[e];
        if (eepText(eep) != place.Eep)
            continue;
        // A device-kind place stops at the first matching EEP entry; a variable place goes on to
        // the next entry with the same text when no variable matches.
        if (place.What != FindingPlace::Kind::Variable) {
            spot.Eep = int(e);
            return spot;
        }
        for (size_t v = 0; v < eep.VariableList.size(); ++v) {
            const enocean::TVarEnOcean& var = *eep.VariableList[v];
            if (var.FCaseIndex == place.Case_Index && Quoted_One_Line(var.FData) == place.Data_Quoted) {
                spot.Eep = int(e);
                spot.Var = int(v);
                return spot;
            }
        }
    }
    return spot;
}

} // namespace fabrello::commission
