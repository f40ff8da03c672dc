#pragma once
// A small EEP catalogue built in memory, as the reader would fill it, and a
// scripted stand-in for the device and variable dialogs.
#include "base/Prompter.h"
#include "base/Text.h"
#include "enocean/AccessEditor.h"
#include "enocean/Catalog.h"
#include "shell/MessageTable.h"

#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fabrello::enocean::test {

struct FieldDef {
    std::string data;
    int32_t offs;
    int32_t size;
};
struct CaseDef {
    std::string title;
    std::vector<FieldDef> fields;
};

inline TCase& Add_Case(TType& type, const CaseDef& def)
{
    auto c = std::make_unique<TCase>();
    c->FTitle = def.title;
    for (const auto& f : def.fields) {
        auto d = std::make_unique<TDataField>();
        d->FData = f.data;
        d->FBitOffs = f.offs;
        d->FBitSize = f.size;
        c->DataField_SL.push_back(f.data + " : " + std::to_string(f.offs) + ", " + std::to_string(f.size));
        c->List_DataField.push_back(std::move(d));
    }
    type.Case_SL.push_back(std::to_string(type.List_Case.size() + 1) + " -> " + def.title);
    type.List_Case.push_back(std::move(c));
    return *type.List_Case.back();
}

template <typename Child>
Child& Add_Numbered(std::vector<std::unique_ptr<Child>>& list, std::vector<std::string>& sl, int32_t number,
                    const std::string& title)
{
    auto c = std::make_unique<Child>();
    c->FNumber = number;
    c->FTitle = title;
    sl.push_back(Hex_Display(number) + " : " + title);
    list.push_back(std::move(c));
    return *list.back();
}

inline TRorg& Add_Rorg(TCatalog_EnOcean& cat, int32_t n, const std::string& t)
{
    return Add_Numbered<TRorg>(cat.List_Rorg, cat.Rorg_SL, n, t);
}
inline TFunc& Add_Func(TRorg& r, int32_t n, const std::string& t)
{
    return Add_Numbered<TFunc>(r.List_Func, r.Func_SL, n, t);
}
inline TType& Add_Type(TFunc& f, int32_t n, const std::string& t)
{
    return Add_Numbered<TType>(f.List_Type, f.Type_SL, n, t);
}

// Positions: RORG 0 = 0xF6, 1 = 0xD5, 2 = 0xA5, 3 = 0xD2 (FUNCs 0x00 to 0x09,
// so the Smart ACK position 3 / 9 is 0xD2-0x09).
inline TCatalog_EnOcean Make_Test_Catalog()
{
    TCatalog_EnOcean cat;
    TRorg& f6 = Add_Rorg(cat, 0xF6, "Repeated Switch Communication");
    TFunc& rocker = Add_Func(f6, 0x02, "Rocker Switch, 2 Rocker");
    TType& light = Add_Type(rocker, 0x01, "Light and Blind Control - Application Style 1");
    Add_Case(light, {"Pressed", {{"R1", 0, 3}, {"EB", 3, 1}}});
    Add_Case(light, {"Released", {{"R1", 0, 3}, {"NU", 7, 1}}});

    TRorg& d5 = Add_Rorg(cat, 0xD5, "1BS Telegram");
    TFunc& contacts = Add_Func(d5, 0x00, "Contacts and Switches");
    Add_Case(Add_Type(contacts, 0x01, "Single Input Contact"), {"Contact", {{"CO", 7, 1}, {"LRN", 4, 1}}});

    TRorg& a5 = Add_Rorg(cat, 0xA5, "4BS Telegram");
    TFunc& temp = Add_Func(a5, 0x02, "Temperature Sensors");
    Add_Case(Add_Type(temp, 0x05, "Range 0 to +40"), {"Temperature", {{"TMP", 16, 8}}});
    Add_Case(Add_Type(temp, 0x06, "Range +10 to +50"), {"Temperature", {{"TMP", 16, 8}}});
    TFunc& hum = Add_Func(a5, 0x04, "Temperature and Humidity Sensor");
    Add_Case(Add_Type(hum, 0x01, "Range 0 to +40"), {"Values", {{"HUM", 8, 8}, {"TMP", 16, 8}}});
    Add_Case(Add_Type(hum, 0x02, "Range -20 to +60"), {"Values", {{"HUM", 8, 8}, {"TMP", 16, 8}}});

    TRorg& d2 = Add_Rorg(cat, 0xD2, "VLD Telegram");
    for (int32_t n = 0; n <= 9; ++n) {
        TFunc& f = Add_Func(d2, n, "Function " + std::to_string(n));
        Add_Case(Add_Type(f, 0x01, "Type 1 of " + std::to_string(n)), {"Command", {{"CMD", 4, 4}, {"VAL", 8, 8}}});
    }
    return cat;
}

// Stands in for the two dialogs: each showing takes the next scripted user
// action, which sets the form like a user would and answers whether OK was
// pressed. Pressing OK runs the form's check as the dialog's OK button does;
// a refused check leaves the user to cancel.
class ScriptedDialogs : public EnOceanDialogs {
public:
    using DeviceAction = std::function<bool(EnOceanDeviceForm&)>;
    using VariableAction = std::function<bool(EnOceanVariableForm&)>;

    ScriptedDialogs(Prompter& prompter, const shell::MessageTable& messages)
        : m_prompter(prompter), m_messages(messages)
    {
    }

    std::deque<DeviceAction> device_actions;
    std::deque<VariableAction> variable_actions;
    int device_shown = 0;
    int variable_shown = 0;
    // The form as the dialog showed it, before the user touched it.
    std::vector<EnOceanDeviceForm> device_seen;
    std::vector<std::array<VarBoxState, kVarBoxCount>> variable_seen;
    std::vector<int> variable_titles;

    bool Show_Device_Dialog(EnOceanDeviceForm& form) override
    {
        ++device_shown;
        device_seen.push_back(form);
        if (device_actions.empty())
            return false;
        auto action = device_actions.front();
        device_actions.pop_front();
        if (!action(form))
            return false;
        return form.Check_Data_Device(m_prompter, m_messages);
    }

    bool Show_Variable_Dialog(EnOceanVariableForm& form) override
    {
        ++variable_shown;
        std::array<VarBoxState, kVarBoxCount> seen;
        for (int i = 0; i < kVarBoxCount; ++i)
            seen[size_t(i)] = form.Box(VarBox(i));
        variable_seen.push_back(seen);
        variable_titles.push_back(form.Title_Message());
        if (variable_actions.empty())
            return false;
        auto action = variable_actions.front();
        variable_actions.pop_front();
        if (!action(form))
            return false;
        return form.Check_Data(m_prompter, m_messages);
    }

private:
    Prompter& m_prompter;
    const shell::MessageTable& m_messages;
};

// A user choosing in the enabled boxes, top to bottom (-1 leaves a box as it
// is), typing a position (byte 0 unless told), then pressing OK.
inline ScriptedDialogs::VariableAction Pick(int rorg, int func, int type, int kase, int var,
                                            std::string position = "0")
{
    return [=](EnOceanVariableForm& f) {
        const int choice[kVarBoxCount] = {rorg, func, type, kase, var};
        for (int i = 0; i < kVarBoxCount; ++i) {
            if (choice[i] < 0)
                continue;
            EXPECT_TRUE(f.Box(VarBox(i)).Enabled) << "box " << i << " is disabled";
            f.Choose(VarBox(i), choice[i]);
        }
        if (!position.empty())
            f.Position = position;
        return true;
    };
}

inline ScriptedDialogs::VariableAction Press_OK()
{
    return [](EnOceanVariableForm&) { return true; };
}

inline ScriptedDialogs::VariableAction Press_Cancel()
{
    return [](EnOceanVariableForm&) { return false; };
}

} // namespace fabrello::enocean::test
