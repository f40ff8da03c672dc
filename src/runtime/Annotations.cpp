#include "runtime/Annotations.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

namespace fabrello::runtime {

std::string Eep_Text(int32_t rorg, int32_t func, int32_t type)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%02X-%02X-%02X", unsigned(rorg), unsigned(func), unsigned(type));
    return buf;
}

Annotations Annotate(const Runtime& rt, const enocean::TDevList& devices, const enocean::TCatalog_EnOcean& catalog)
{
    Annotations a;
    if (devices.size() != rt.Devices().size())
        return a;
    struct Group {
        std::tuple<int32_t, int32_t, int32_t> id;
        std::vector<const enocean::TVarEnOcean*> vars;
        std::vector<int32_t> cases;
    };
    for (size_t d = 0; d < devices.size(); ++d) {
        const auto& dev = *devices[d];
        const DeviceEntry& de = rt.Devices()[d];
        if (dev.UnidirectionalList.size() != de.Eep_Count)
            return Annotations{};
        for (size_t e = 0; e < dev.UnidirectionalList.size(); ++e) {
            const auto& eep = *dev.UnidirectionalList[e];
            const EepEntry& ee = rt.Eeps()[de.First_Eep + e];
            if (uint32_t(eep.FRorgNum) != ee.Rorg)
                return Annotations{};
            a.Eeps.push_back({eep.FRorgNum, eep.FFuncNum, eep.FTypeNum,
                              Eep_Text(eep.FRorgNum, eep.FFuncNum, eep.FTypeNum)});
            // The compiler's grouping: a case record per identification, in
            // the order of their first variables; unknown cases left out.
            std::vector<Group> groups;
            for (const auto& var : eep.VariableList) {
                const enocean::TCase* c = catalog.Get_CaseObj(eep.FRorgNum, eep.FFuncNum, eep.FTypeNum, var->FCaseIndex);
                if (!c)
                    continue;
                auto id = std::make_tuple(c->FCaseIdSize, c->FCaseIdOffset, c->FCaseId);
                auto g = std::find_if(groups.begin(), groups.end(), [&](const Group& x) { return x.id == id; });
                if (g == groups.end()) {
                    groups.push_back({id, {}, {}});
                    g = groups.end() - 1;
                }
                g->vars.push_back(var.get());
                g->cases.push_back(var->FCaseIndex);
            }
            if (groups.size() != ee.Case_Count)
                return Annotations{};
            for (size_t k = 0; k < groups.size(); ++k) {
                const CaseEntry& ce = rt.Cases()[ee.First_Case + k];
                if (groups[k].vars.size() != ce.Var_Count)
                    return Annotations{};
                for (size_t i = 0; i < groups[k].vars.size(); ++i) {
                    const enocean::TVarEnOcean& v = *groups[k].vars[i];
                    const VarEntry& ve = rt.Variables()[ce.First_Var + i];
                    if (uint32_t(v.FBitSize) != ve.BitSize || uint32_t(v.FBitOffs) != ve.BitOffset
                        || uint32_t(v.FPosition) != ve.Position || uint32_t(v.FBitStart) != ve.BitStart)
                        return Annotations{};
                    VariableLabel label;
                    label.Name = v.FData;
                    label.Case_Index = groups[k].cases[i];
                    const enocean::TCase* c =
                        catalog.Get_CaseObj(eep.FRorgNum, eep.FFuncNum, eep.FTypeNum, v.FCaseIndex);
                    for (const auto& f : c->List_DataField)
                        if (f->FData == v.FData) {
                            label.Field = f.get();
                            break;
                        }
                    a.Variables.push_back(std::move(label));
                }
            }
        }
    }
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
    return size_t((end + 7) / 8);
}

bool typeFits(const enocean::TType& type, int32_t rorg, const esp3::Erp1& t)
{
    const size_t n = t.Data.size();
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
        if (rorg == esp3::kRorgVld && c->FCaseIdSize > 0) {
            uint64_t id = 0;
            if (!Read_Telegram_Bits(t.Data, uint32_t(c->FCaseIdOffset), unsigned(c->FCaseIdSize), id)
                || id != uint64_t(uint32_t(c->FCaseId)))
                continue;
        }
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
    if (teachIn.Has_Eep && catalog.Get_TypeNum_Index(teachIn.Rorg, teachIn.Func, teachIn.Type) >= 0)
        out.push_back(Eep_Text(teachIn.Rorg, teachIn.Func, teachIn.Type));
    // A teach-in telegram's own bits are not data: its RORG's EEPs are all candidates.
    const bool teach = teachIn.Kind != TeachInKind::None;
    if (teachIn.Kind == TeachInKind::Ute)
        return out;
    for (const auto& rorg : catalog.List_Rorg) {
        if (rorg->FNumber != t.Rorg)
            continue;
        for (const auto& func : rorg->List_Func)
            for (const auto& type : func->List_Type) {
                if (!teach && !typeFits(*type, rorg->FNumber, t))
                    continue;
                std::string text = Eep_Text(rorg->FNumber, func->FNumber, type->FNumber);
                if (std::find(out.begin(), out.end(), text) == out.end())
                    out.push_back(std::move(text));
            }
    }
    return out;
}

} // namespace fabrello::runtime
