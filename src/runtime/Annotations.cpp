/*
 * Gives names to the runtime's numeric tables. It rebuilds the tables from the EnOcean model with
 * image::EnOcean_Variable_Tables and compares them with the runtime's tables device by device, EEP
 * by EEP, case by case and variable by variable. Any difference in a count, RORG or bit placement
 * gives an empty Annotations with Present false. The origins recorded during that rebuild are read
 * with one running index, in the order the nested loops visit variables. It also lists the
 * catalogue EEPs whose RORG and data length fit a received telegram, putting a known teach-in EEP
 * first.
 */
#include "runtime/Annotations.h"

#include "image/EnOceanTables.h"

#include <algorithm>
#include <cstdio>

namespace fabrello::runtime {

std::string Eep_Text(int32_t rorg, int32_t func, int32_t type)
{
    char buf[40];
    // For example, 0xA5, 2, 5 gives "A5-02-05". A value above 0xFF prints more digits, and a
    // negative one prints as eight digits; three eight-digit numbers and their separators still
    // fit the 40-byte buffer.
    std::snprintf(buf, sizeof buf, "%02X-%02X-%02X", unsigned(rorg), unsigned(func), unsigned(type));
    return buf;
}

Annotations Annotate(const Runtime& rt, const enocean::TDevList& devices, const enocean::TCatalog_EnOcean& catalog)
{
    // The model through the compiler's rules: the tables it would give, and
    // for each variable record the model's variable it comes from.
    image::EnOceanOrigins origins;
    const image::EnOceanDeviceTable table = image::EnOcean_Variable_Tables(devices, catalog, origins);
    Annotations a;
    // A device-count mismatch returns the default Annotations, whose Present is false and whose
    // lists are empty.
    if (table.size() != rt.Devices().size())
        return a;
    // k walks origins.Variables once, one entry per variable, in the same device, EEP, case and
    // variable order as these loops.
    size_t k = 0;
    for (size_t d = 0; d < table.size(); ++d) {
        const DeviceEntry& de = rt.Devices()[d];
        if (table[d].UniEepTable.size() != de.Eep_Count)
            return Annotations{};
        for (size_t e = 0; e < table[d].UniEepTable.size(); ++e) {
            const image::TEnOcean_Eep_Info& info = table[d].UniEepTable[e];
            // The runtime's tables are flat: device d's EEPs are Eeps()[First_Eep, First_Eep +
            // Eep_Count). Cases and variables are laid out the same way through First_Case and
            // First_Var.
            const EepEntry& ee = rt.Eeps()[de.First_Eep + e];
            if (info.Rorg != ee.Rorg || info.CaseTable.size() != ee.Case_Count)
                return Annotations{};
            // Table entry e is taken to come from the model's e-th unidirectional EEP of device d,
            // and its numbers give the label.
            const auto& eep = *devices[d]->UnidirectionalList[e];
            a.Eeps.push_back({eep.FRorgNum, eep.FFuncNum, eep.FTypeNum,
                              Eep_Text(eep.FRorgNum, eep.FFuncNum, eep.FTypeNum)});
            for (size_t c = 0; c < info.CaseTable.size(); ++c) {
                const auto& vars = info.CaseTable[c].InVarTable;
                const CaseEntry& ce = rt.Cases()[ee.First_Case + c];
                if (vars.size() != ce.Var_Count)
                    return Annotations{};
                for (size_t i = 0; i < vars.size(); ++i) {
                    const VarEntry& ve = rt.Variables()[ce.First_Var + i];
                    // All four placement numbers must agree; a single differing one means the
                    // banks were built from other tables.
                    if (vars[i].BitSize != ve.BitSize || vars[i].BitOffset != ve.BitOffset
                        || vars[i].Position != ve.Position || vars[i].BitStart != ve.BitStart)
                        return Annotations{};
                    const image::EnOceanOrigins::Kept& origin = origins.Variables[k++];
                    // The variable is looked up through the origin's Place.Variable in the EEP's
                    // VariableList, not by its index i within the case.
                    const enocean::TVarEnOcean& v = *eep.VariableList[origin.Place.Variable];
                    VariableLabel label;
                    label.Name = v.FData;
                    label.Case_Index = v.FCaseIndex;
                    // The catalogue field is found by name in the origin case's data fields. The
                    // first match wins, and Field stays null when no field has that name.
                    for (const auto& f : origin.Case->List_DataField)
                        if (f->FData == v.FData) {
                            label.Field = f.get();
                            break;
                        }
                    a.Variables.push_back(std::move(label));
                }
            }
        }
    }
    // The labels must cover the runtime's tables exactly; if the runtime holds EEPs or variables
    // the model never reached, the result is empty.
    a.Present = a.Eeps.size() == rt.Eeps().size() && a.Variables.size() == rt.Variables().size();
    if (!a.Present)
        return Annotations{};
    return a;
}

namespace {

// The number of data bytes a case's fields reach (reserved bits are not kept
// by the catalogue, so trailing reserved bits are not counted).
size_t caseBytes(const enocean::TCase& c)
{
    int64_t end = 0;
    for (const auto& f : c.List_DataField)
        end = std::max<int64_t>(end, int64_t(f->FBitOffs) + f->FBitSize);
    // The bit end is rounded up to whole bytes: a field at bit offset 4 with 6 bits ends at bit
    // 10, and (10 + 7) / 8 gives 2 bytes.
    return size_t((end + 7) / 8);
}

bool typeFits(const enocean::TType& type, int32_t rorg, const esp3::Erp1& t)
{
    const size_t n = t.Data.size();
    // RPS and 1BS need exactly one data byte and 4BS exactly four, whatever the type; other RORGs
    // are judged by the type's cases.
    switch (rorg) {
    case esp3::kRorgRps:
    case esp3::kRorg1bs:
        return n == 1;
    case esp3::kRorg4bs:
        return n == 4;
    default:
        break;
    }
    for (const auto& c : type.List_Case) {
        // A VLD case with a case id counts only when the telegram's bits at that offset read back
        // its id. A failed read, as on a telegram too short for the id, skips the case.
        if (rorg == esp3::kRorgVld && c->FCaseIdSize > 0) {
            uint64_t id = 0;
            if (!Read_Telegram_Bits(t.Data, uint32_t(c->FCaseIdOffset), unsigned(c->FCaseIdSize), id)
                || id != uint64_t(uint32_t(c->FCaseId)))
                continue;
        }
        // One case whose fields fit within the telegram's length is enough; a telegram longer than
        // the case also fits.
        if (caseBytes(*c) <= n)
            return true;
    }
    return false;
}

} // namespace

std::vector<std::string> Fitting_Eeps(const enocean::TCatalog_EnOcean& catalog, const esp3::Erp1& t,
                                      const TeachIn& teachIn)
{
    std::vector<std::string> out;
    // An announced EEP goes first only when the catalogue has it, that is when Get_TypeNum_Index
    // finds an index of 0 or more.
    if (teachIn.Has_Eep && catalog.Get_TypeNum_Index(teachIn.Rorg, teachIn.Func, teachIn.Type) >= 0)
        out.push_back(Eep_Text(teachIn.Rorg, teachIn.Func, teachIn.Type));
    // A teach-in telegram's own bits are not data: its RORG's EEPs are all candidates.
    const bool teach = teachIn.Kind != TeachInKind::None;
    // A UTE teach-in gives only the announced EEP, or nothing when the catalogue lacks it.
    if (teachIn.Kind == TeachInKind::Ute)
        return out;
    for (const auto& rorg : catalog.List_Rorg) {
        if (rorg->FNumber != t.Rorg)
            continue;
        for (const auto& func : rorg->List_Func)
            for (const auto& type : func->List_Type) {
                // Other teach-ins list every type of the RORG without checking the length, since
                // their bits are not data.
                if (!teach && !typeFits(*type, rorg->FNumber, t))
                    continue;
                std::string text = Eep_Text(rorg->FNumber, func->FNumber, type->FNumber);
                // Skips the announced EEP when the loop reaches it again, so it stays listed once,
                // in first place.
                if (std::find(out.begin(), out.end(), text) == out.end())
                    out.push_back(std::move(text));
            }
    }
    return out;
}

} // namespace fabrello::runtime
