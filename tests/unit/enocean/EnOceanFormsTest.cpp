// The device and variable dialogs' rules, without windows.
#include "EnOceanTestCatalog.h"

#include "enocean/DeviceForm.h"
#include "enocean/VariableForm.h"

#include <gtest/gtest.h>

using namespace fabrello;
using namespace fabrello::enocean;
using namespace fabrello::enocean::test;

namespace {

// Check_Data_Device and Check_Data take this table to build their error texts; the default
// messages are the ones the expected strings below match.
shell::MessageTable Messages()
{
    shell::MessageTable m;
    m.Load_Default_Messages();
    return m;
}

// Returns a copy of one box's item list, so comparisons cannot change the form.
std::vector<std::string> Items(const EnOceanVariableForm& f, VarBox b)
{
    return f.Box(b).Items;
}

} // namespace

// Check_Data_Device accepts decimal IDs, 0x or $ hexadecimal, and leading spaces. It shows exactly
// one error box when it refuses an ID. For example, "4294967296" is one above 0xFFFFFFFF and gets
// kOver. Hex letters without a prefix get kPrefix. "-1", an empty ID, a trailing space, a bare
// "0x" and values beyond 64 bits get kRange.
TEST(EnOceanDeviceForm, IdMustFit32BitsAndBeWrittenAsANumber)
{
    const std::string kRange = "Error!! Device ID must be between 0 and 4294967296";
    const std::string kOver = "Error!! Device ID must be between 0 and 4294967295 (0xFFFFFFFF): the device keeps the ID in 32 bits";
    const std::string kPrefix = "Error!! A hexadecimal Device ID needs the prefix 0x (for example 0xFEF1A2B3)";
    struct Case {
        const char* id;
        std::string error; // empty: accepted
    };
    // Note that "  12" is accepted while "12 " is refused, so only leading spaces are skipped.
    const Case cases[] = {
        {"0", ""},           {"4294967295", ""},      {"0xFFFFFFFF", ""},     {"$FFFFFFFF", ""},
        {"  12", ""},        {"4294967296", kOver},   {"0x100000000", kOver}, {"4294967297", kOver},
        {"-1", kRange},      {"12a", kPrefix},        {"FEF1A2B3", kPrefix},  {"fef1a2b3", kPrefix},
        {"", kRange},        {"12 ", kRange},         {"0x", kRange},         {"0xFFFFFFFFFFFFFFFF", kRange},
        {"99999999999999999999", kRange},             {"0xFEF1A2B3G", kRange},
    };
    auto messages = Messages();
    for (const auto& c : cases) {
        // A fresh prompter and form per case, so shown holds only this case's message.
        RecordingPrompter prompter;
        EnOceanDeviceForm form;
        form.ID = c.id;
        EXPECT_EQ(form.Check_Data_Device(prompter, messages), c.error.empty()) << "ID '" << c.id << "'";
        if (c.error.empty()) {
            EXPECT_TRUE(prompter.shown.empty());
        } else {
            ASSERT_EQ(prompter.shown.size(), 1u);
            EXPECT_EQ(prompter.shown[0].kind, BoxKind::Error);
            EXPECT_EQ(prompter.shown[0].text, c.error) << "ID '" << c.id << "'";
        }
        EXPECT_EQ(form.ID, c.id); // the text stays as typed
    }
}

// IDs are compared by value, not by text. 16909060 equals 0x01020304 and 0xFF equals 255, so both
// are refused. The message quotes the ID as typed and the other device's Id as stored.
TEST(EnOceanDeviceForm, IdOfAnotherDeviceIsRefusedInEveryNotation)
{
    TDevList devices;
    for (const char* id : {"0x01020304", "255"}) {
        devices.push_back(std::make_unique<TDevice_EnOcean>());
        devices.back()->FId = id;
    }
    struct Case {
        const char* id;
        const TDevice_EnOcean* modified;
        std::string error;
    };
    const Case cases[] = {
        {"16909060", nullptr, "Error!! The Device ID 16909060 is already used by the device 0x01020304"},
        {"0x01020304", nullptr, "Error!! The Device ID 0x01020304 is already used by the device 0x01020304"},
        {"0xFF", nullptr, "Error!! The Device ID 0xFF is already used by the device 255"},
        {"$0000FF", devices[1].get(), ""}, // the device being modified keeps its own ID
        {"0xFF", devices[0].get(), "Error!! The Device ID 0xFF is already used by the device 255"},
        {"16909061", nullptr, ""},
    };
    auto messages = Messages();
    for (const auto& c : cases) {
        RecordingPrompter prompter;
        EnOceanDeviceForm form;
        form.Devices = &devices;
        form.Modified_Device = c.modified;
        form.ID = c.id;
        EXPECT_EQ(form.Check_Data_Device(prompter, messages), c.error.empty()) << c.id;
        // texts() lists every message shown, so each case expects either none or exactly one.
        EXPECT_EQ(prompter.texts(), c.error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.error})
            << c.id;
    }
}

// SecType decides which secure fields are visible. Key and PTM set while they are hidden must
// still be stored into the device.
TEST(EnOceanDeviceForm, SecureTypeDecidesTheVisibleFieldsAndKeepsHiddenValues)
{
    EnOceanDeviceForm form;
    form.Prepare_Add();
    form.Key = "secret";
    form.PTM = 1;
    struct Case {
        int secType;
        int visibleCount;
        bool keyVisible;
        LastControl last;
    };
    // SecType 0 shows no secure field and ends on the SecType control. 1 shows only Key. 2 shows
    // seven fields ending on PTM. Going back to 0 hides all of them again.
    const Case cases[] = {
        {0, 0, false, LastControl::SecType},
        {1, 1, true, LastControl::Key},
        {2, 7, true, LastControl::PTM},
        {0, 0, false, LastControl::SecType}, // back from manual setting: all hidden again
    };
    for (const auto& c : cases) {
        form.SecType = c.secType;
        DeviceFormLayout layout = form.Change_Form_Size();
        int visible = 0;
        for (bool v : layout.Visible)
            visible += v;
        EXPECT_EQ(visible, c.visibleCount) << c.secType;
        EXPECT_EQ(layout.Visible[int(SecureField::Key)], c.keyVisible);
        EXPECT_EQ(layout.Last, c.last);
        // After Prepare_Add these title and description numbers stay the same for every SecType;
        // only Prepare_Modify changes them.
        EXPECT_EQ(layout.Title_Message, 1000);
        EXPECT_EQ(layout.Description_Message, 1002);
    }
    TDevice_EnOcean dev;
    form.ID = "5";
    // Store_Into copies the hidden Key and PTM along with SecType 0.
    form.Store_Into(dev);
    EXPECT_EQ(dev.FSecure_Type, 0);
    EXPECT_EQ(dev.FKey, "secret");
    EXPECT_EQ(dev.FPTM, 1);

    // Preparing a modify from the stored device switches both message numbers to their modify
    // values.
    form.Prepare_Modify(dev);
    EXPECT_EQ(form.Change_Form_Size().Title_Message, 1001);
    EXPECT_EQ(form.Change_Form_Size().Description_Message, 1003);
}

// Choosing in any box clears the choice and items of every box below it. Choosing out of range
// leaves the box unchosen instead of indexing.
TEST(EnOceanVariableForm, CascadeEmptiesEverythingBelowTheChangedBox)
{
    TCatalog_EnOcean cat = Make_Test_Catalog();
    EnOceanVariableForm f(cat);
    EXPECT_EQ(Items(f, VarBox::Rorg), cat.Rorg_SL);

    f.Choose(VarBox::Rorg, 2); // 0xA5
    f.Choose(VarBox::Func, 1); // 0x04
    f.Choose(VarBox::Type, 1); // 0x02
    f.Choose(VarBox::Case, 0);
    f.Choose(VarBox::Variable, 1);
    f.Position = "12";
    f.BitStart = 3;
    // Items are rendered as hex number and text for TYPE, as "case number -> text" for Case, and
    // as "name : two numbers" for Variable.
    EXPECT_EQ(Items(f, VarBox::Type), (std::vector<std::string>{"0x01 : Range 0 to +40", "0x02 : Range -20 to +60"}));
    EXPECT_EQ(Items(f, VarBox::Case), (std::vector<std::string>{"1 -> Values"}));
    EXPECT_EQ(Items(f, VarBox::Variable), (std::vector<std::string>{"HUM : 8, 8", "TMP : 16, 8"}));
    // Chosen_DataField resolves the variable box's index 1 to the catalogue entry TMP.
    ASSERT_NE(f.Chosen_DataField(), nullptr);
    EXPECT_EQ(f.Chosen_DataField()->FData, "TMP");

    f.Choose(VarBox::Case, 0); // the case again: variable emptied, position too
    EXPECT_EQ(f.Box(VarBox::Variable).Index, -1);
    // Re-choosing the case clears Position and resets BitStart to 0 together with the variable.
    EXPECT_EQ(f.Position, "");
    EXPECT_EQ(f.BitStart, 0);

    f.Choose(VarBox::Rorg, 0); // another RORG
    EXPECT_EQ(Items(f, VarBox::Func), cat.List_Rorg[0]->Func_SL);
    EXPECT_EQ(f.Box(VarBox::Func).Index, -1);
    EXPECT_TRUE(Items(f, VarBox::Type).empty());
    EXPECT_TRUE(Items(f, VarBox::Case).empty());
    EXPECT_TRUE(Items(f, VarBox::Variable).empty());
    // The Chosen_ accessors return nullptr once their box is unchosen.
    EXPECT_EQ(f.Chosen_Func(), nullptr);

    f.Choose(VarBox::Func, 7); // out of the items: no choice rather than a bad index
    EXPECT_EQ(f.Box(VarBox::Func).Index, -1);
    EXPECT_EQ(f.Chosen_Type(), nullptr);
}

// Each row gives Uni_SAck, Mode and Modify_EEP_Var and the expected title and enabling after
// FormShow. Modifying the EEP (Mode 1, Modify_EEP_Var 0) disables Case, Variable and Position and
// empties them. Modifying a variable (1, 1) disables RORG, FUNC and TYPE. Uni_SAck 1 always
// disables RORG and FUNC.
TEST(EnOceanVariableForm, ModesSetTitlesAndEnabling)
{
    TCatalog_EnOcean cat = Make_Test_Catalog();
    struct Case {
        int uniSack, mode, modifyEepVar;
        int title;
        bool rorgFunc, type, caseVar;
    };
    const Case cases[] = {
        {0, 0, 0, 1100, true, true, true},    {0, 1, 0, 1101, true, true, false},
        {0, 1, 1, 1102, false, false, true},  {1, 0, 0, 1100, false, true, true},
        {1, 1, 0, 1101, false, true, false},  {1, 1, 1, 1102, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.uniSack << c.mode << c.modifyEepVar);
        EnOceanVariableForm f(cat);
        // Indexes 3 and 9 are chosen first so the Smart ACK rows can check that FormShow keeps
        // them.
        f.Choose(VarBox::Rorg, 3);
        f.Choose(VarBox::Func, 9);
        f.Choose(VarBox::Type, 0);
        f.Choose(VarBox::Case, 0);
        f.Choose(VarBox::Variable, 0);
        f.Position = "4";
        f.BitStart = 6;
        f.Uni_SAck = c.uniSack;
        f.Mode = c.mode;
        f.Modify_EEP_Var = c.modifyEepVar;
        f.FormShow();
        EXPECT_EQ(f.Title_Message(), c.title);
        // In every row the description number is the title number plus 3.
        EXPECT_EQ(f.Description_Message(), c.title + 3);
        EXPECT_EQ(f.Box(VarBox::Rorg).Enabled, c.rorgFunc);
        EXPECT_EQ(f.Box(VarBox::Func).Enabled, c.rorgFunc);
        EXPECT_EQ(f.Box(VarBox::Type).Enabled, c.type);
        EXPECT_EQ(f.Box(VarBox::Case).Enabled, c.caseVar);
        EXPECT_EQ(f.Box(VarBox::Variable).Enabled, c.caseVar);
        EXPECT_EQ(f.Position_Enabled, c.caseVar);
        EXPECT_FALSE(f.BitStart_Enabled);
        // FormShow resets BitStart to 0 and keeps it disabled in every mode.
        EXPECT_EQ(f.BitStart, 0);
        if (!c.caseVar) { // modifying the EEP empties case, variable and position
            EXPECT_TRUE(Items(f, VarBox::Case).empty());
            EXPECT_EQ(f.Box(VarBox::Variable).Index, -1);
            EXPECT_EQ(f.Position, "");
        }
        if (c.uniSack == 1) { // Smart ACK keeps RORG 3 / FUNC 9
            EXPECT_EQ(f.Box(VarBox::Rorg).Index, 3);
            EXPECT_EQ(f.Box(VarBox::Func).Index, 9);
        }
    }
}

// ShowData_Uni_Add_Var chooses the catalogue entries matching the stored EEP and variable. When
// one level is missing from the catalogue, that box and every box below it stay unchosen, and each
// shows the stored value as a placeholder.
TEST(EnOceanVariableForm, PrefillChoosesTheStoredEntryOrShowsWhatTheCatalogueLacks)
{
    TCatalog_EnOcean cat = Make_Test_Catalog();
    TRorFunTyp eep;
    eep.FRorgNum = 0xA5;
    eep.FFuncNum = 0x04;
    eep.FTypeNum = 0x02;
    TVarEnOcean var;
    var.FCaseIndex = 0;
    var.FData = "TMP";
    var.FPosition = 33;
    var.FBitStart = 5;

    EnOceanVariableForm f(cat);
    // The stored 0xA5, 0x04, 0x02, case 0 and TMP map to the indexes 2, 1, 1, 0, 1.
    f.ShowData_Uni_Add_Var(&eep, &var);
    EXPECT_EQ(f.Box(VarBox::Rorg).Index, 2);
    EXPECT_EQ(f.Box(VarBox::Func).Index, 1);
    EXPECT_EQ(f.Box(VarBox::Type).Index, 1);
    EXPECT_EQ(f.Box(VarBox::Case).Index, 0);
    EXPECT_EQ(f.Box(VarBox::Variable).Index, 1);
    EXPECT_EQ(f.Position, "33");
    EXPECT_EQ(f.BitStart, 5);
    // With every level found, no box shows a placeholder.
    for (int i = 0; i < kVarBoxCount; ++i)
        EXPECT_EQ(f.Box(VarBox(i)).Placeholder, "");

    struct Missing {
        const char* name;
        int32_t rorg, func, type, kase;
        std::string data;
        std::array<int, 5> index;
        std::array<const char*, 5> placeholder;
    };
    // Placeholders show numbers in hex with 0x, the case index plus one, and the data as stored.
    // For example, in the TYPE row RORG and FUNC are found at indexes 2 and 1. TYPE 0x09 is
    // missing, so TYPE, Case and Variable are -1 with placeholders "0x09", "3" and "TMP". The data
    // match is case-sensitive: "tmp" is not found.
    const Missing cases[] = {
        {"RORG", 0x07, 0x04, 0x02, 0, "TMP", {-1, -1, -1, -1, -1}, {"0x07", "0x04", "0x02", "1", "TMP"}},
        {"FUNC", 0xA5, 0x1A3, 0x02, 0, "TMP", {2, -1, -1, -1, -1}, {"", "0x1A3", "0x02", "1", "TMP"}},
        {"TYPE", 0xA5, 0x04, 0x09, 2, "TMP", {2, 1, -1, -1, -1}, {"", "", "0x09", "3", "TMP"}},
        {"case", 0xA5, 0x04, 0x02, 4, "TMP", {2, 1, 1, -1, -1}, {"", "", "", "5", "TMP"}},
        {"data", 0xA5, 0x04, 0x02, 0, "tmp", {2, 1, 1, 0, -1}, {"", "", "", "", "tmp"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        eep.FRorgNum = c.rorg;
        eep.FFuncNum = c.func;
        eep.FTypeNum = c.type;
        var.FCaseIndex = c.kase;
        var.FData = c.data;
        EnOceanVariableForm g(cat);
        g.ShowData_Uni_Add_Var(&eep, &var);
        for (int i = 0; i < kVarBoxCount; ++i) {
            EXPECT_EQ(g.Box(VarBox(i)).Index, c.index[size_t(i)]) << i;
            EXPECT_EQ(g.Box(VarBox(i)).Placeholder, c.placeholder[size_t(i)]) << i;
        }
        // Position is prefilled even when the EEP is not in the catalogue.
        EXPECT_EQ(g.Position, "33");
        // A choice replaces the placeholder.
        g.Choose(VarBox::Rorg, 0);
        // Choosing RORG clears the placeholders down to the Variable box, as the last check shows.
        EXPECT_EQ(g.Box(VarBox::Rorg).Placeholder, "");
        EXPECT_EQ(g.Box(VarBox::Variable).Placeholder, "");
    }
}

// ShowData_SAck_Add_Var keeps RORG at index 3 and FUNC at index 9. A stored EEP with another FUNC
// or another RORG leaves TYPE and Variable unchosen instead of moving those boxes.
TEST(EnOceanVariableForm, SmartAckPrefillStaysOnTheSmartAckFunc)
{
    TCatalog_EnOcean cat = Make_Test_Catalog();
    TRorFunTyp inside;
    inside.FRorgNum = 0xD2;
    inside.FFuncNum = 0x09;
    inside.FTypeNum = 0x01;
    TVarEnOcean var;
    var.FData = "VAL";

    EnOceanVariableForm f(cat);
    f.ShowData_SAck_Add_Var(&inside, &var);
    // The D2/09/01 entry is TYPE index 0, and VAL is variable index 1 in it.
    EXPECT_EQ(f.Box(VarBox::Type).Index, 0);
    EXPECT_EQ(f.Box(VarBox::Variable).Index, 1);

    TRorFunTyp otherFunc;
    otherFunc.FRorgNum = 0xD2;
    otherFunc.FFuncNum = 0x03;
    otherFunc.FTypeNum = 0x01;
    TRorFunTyp otherRorg;
    otherRorg.FRorgNum = 0xF6;
    otherRorg.FFuncNum = 0x09;
    otherRorg.FTypeNum = 0x01;
    for (const TRorFunTyp* e : {&otherFunc, &otherRorg}) {
        EnOceanVariableForm g(cat);
        g.ShowData_SAck_Add_Var(e, &var);
        EXPECT_EQ(g.Box(VarBox::Rorg).Index, 3);
        EXPECT_EQ(g.Box(VarBox::Func).Index, 9);
        EXPECT_EQ(g.Box(VarBox::Type).Index, -1);
        EXPECT_EQ(g.Box(VarBox::Variable).Index, -1);
    }

    // A catalogue without a fourth RORG leaves the Smart ACK boxes unchosen.
    TCatalog_EnOcean small;
    // This catalogue has a single RORG, so index 3 does not exist and the Smart ACK RORG box stays
    // at -1 even after FormShow.
    Add_Rorg(small, 0xF6, "only");
    EnOceanVariableForm h(small);
    h.Uni_SAck = 1;
    h.ShowData_SAck_Add_Var(&inside, &var);
    h.FormShow();
    EXPECT_EQ(h.Box(VarBox::Rorg).Index, -1);
    EXPECT_EQ(h.Chosen_Type(), nullptr);
}

// Check_Data reports the first missing choice the mode needs. Store_Variable writes only in add
// mode after a passing check.
TEST(EnOceanVariableForm, OkIsRefusedUntilTheNeededChoicesAreMade)
{
    TCatalog_EnOcean cat = Make_Test_Catalog();
    auto messages = Messages();
    TDevice_EnOcean dev;
    struct Case {
        const char* name;
        int mode, modifyEepVar;
        std::array<int, 5> picks; // -1: not chosen
        bool ok;
        const char* error;
    };
    // For example, "add, no variable" chooses RORG to Case but not Variable, so the message asks
    // for the Case and the Variable. Modifying the EEP needs only RORG, FUNC and TYPE. Modifying a
    // variable with nothing chosen gets the not-in-catalogue message instead.
    const Case cases[] = {
        {"add, nothing chosen", 0, 0, {-1, -1, -1, -1, -1}, false, "Error!! Select the RORG, FUNC and TYPE of the EEP"},
        {"add, no TYPE", 0, 0, {0, 0, -1, -1, -1}, false, "Error!! Select the RORG, FUNC and TYPE of the EEP"},
        {"add, no variable", 0, 0, {0, 0, 0, 1, -1}, false, "Error!! Select the Case and the Variable"},
        {"add, all chosen", 0, 0, {0, 0, 0, 1, 0}, true, ""},
        {"modify EEP, EEP chosen", 1, 0, {2, 0, 1, -1, -1}, true, ""},
        {"modify EEP, no TYPE", 1, 0, {2, 0, -1, -1, -1}, false, "Error!! Select the RORG, FUNC and TYPE of the EEP"},
        {"modify variable, EEP unknown", 1, 1, {-1, -1, -1, -1, -1}, false,
         "Error!! The EEP of this variable is not in the EEP catalogue: modify the EEP or remove the variable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EnOceanVariableForm f(cat);
        f.Device = &dev;
        f.Mode = c.mode;
        f.Modify_EEP_Var = c.modifyEepVar;
        for (int i = 0; i < kVarBoxCount; ++i)
            if (c.picks[size_t(i)] >= 0)
                f.Choose(VarBox(i), c.picks[size_t(i)]);
        // A valid Position, so only the choices decide the outcome.
        f.Position = "0";
        RecordingPrompter prompter;
        EXPECT_EQ(f.Check_Data(prompter, messages), c.ok);
        if (c.ok) {
            EXPECT_TRUE(prompter.shown.empty());
        } else {
            ASSERT_EQ(prompter.shown.size(), 1u);
            EXPECT_EQ(prompter.shown[0].text, c.error);
        }
        TVarEnOcean v;
        v.FData = "unchanged";
        // When it refuses, Store_Variable leaves the variable untouched, as the FData check below
        // confirms.
        EXPECT_EQ(f.Store_Variable(v), c.ok && c.mode == 0);
        if (!(c.ok && c.mode == 0)) {
            EXPECT_EQ(v.FData, "unchanged");
        }
    }
}

// Position accepts the same number notations as elsewhere, such as "0x10", and must lie from 0 to
// 1439. The variable's bits from Position and BitStart must then end inside the 1440-byte array.
TEST(EnOceanVariableForm, PositionMustBeANumberAndTheBitsMustEndInsideTheArray)
{
    TCatalog_EnOcean cat = Make_Test_Catalog();
    auto messages = Messages();
    TDevice_EnOcean dev;
    const std::string kPosition = "Error!! The Position must be a number from 0 to 1439";
    struct Case {
        int mode, modifyEepVar;
        const char* position;
        int bitStart;
        std::string error; // empty: accepted
    };
    const Case cases[] = {
        {0, 0, "10", 0, ""},
        {0, 0, "0x10", 0, ""},
        {0, 0, "1439", 0, ""}, // the 8 bits end exactly at the end of the array
        {0, 0, "abc", 0, kPosition},
        {0, 0, "", 0, kPosition},
        {0, 0, "-1", 0, kPosition},
        {0, 0, "1440", 0, kPosition},
        {0, 0, "1500", 0, kPosition},
        {0, 0, "1439", 1, "Error!! The 8 bits of the variable from Position 1439, Bit Start 1 run past the end of "
                          "the 1440-byte data array"},
        {1, 1, "abc", 0, kPosition},
        {1, 0, "abc", 0, ""}, // modifying the EEP stores no position
    };
    for (const auto& c : cases) {
        // The trace carries mode, flag, position and bit start so a failing row can be found.
        SCOPED_TRACE(testing::Message() << c.mode << c.modifyEepVar << " '" << c.position << "' " << c.bitStart);
        EnOceanVariableForm f(cat);
        f.Device = &dev;
        f.Mode = c.mode;
        f.Modify_EEP_Var = c.modifyEepVar;
        for (int i = 0; i < kVarBoxCount; ++i)
            f.Choose(VarBox(i), std::array<int, 5>{2, 1, 1, 0, 1}[size_t(i)]); // TMP: 8 bits
        f.Position = c.position;
        f.BitStart = c.bitStart;
        RecordingPrompter prompter;
        EXPECT_EQ(f.Check_Data(prompter, messages), c.error.empty());
        EXPECT_EQ(prompter.texts(), c.error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.error});
    }
}

// With an empty catalogue, Choose never indexes and the Chosen_ accessors return nullptr. ISNewEEP
// reports a new EEP and sets the index to -1, and Check_Var(0) passes. Check_Data and Store_EEP
// both refuse.
TEST(EnOceanVariableForm, EmptyCatalogueOffersNothingAndNeverIndexes)
{
    TCatalog_EnOcean empty;
    auto messages = Messages();
    TDevice_EnOcean dev;
    EnOceanVariableForm f(empty);
    f.Device = &dev;
    EXPECT_TRUE(Items(f, VarBox::Rorg).empty());
    f.Choose(VarBox::Rorg, 0);
    f.Choose(VarBox::Func, 0);
    EXPECT_EQ(f.Chosen_Rorg(), nullptr);
    // Starting at 7 shows that the -1 is written by ISNewEEP.
    int index = 7;
    EXPECT_TRUE(f.ISNewEEP(index));
    EXPECT_EQ(index, -1);
    EXPECT_TRUE(f.Check_Var(0));
    RecordingPrompter prompter;
    EXPECT_FALSE(f.Check_Data(prompter, messages));
    TRorFunTyp e;
    EXPECT_FALSE(f.Store_EEP(e));
}

// The form reads the catalogue object it was given, so reassigning cat and calling
// Refresh_Rorg_Items offers the new RORG items.
TEST(EnOceanVariableForm, ACatalogueReadAfterTheFormIsOfferedOnceRefreshed)
{
    TCatalog_EnOcean cat;
    EnOceanVariableForm f(cat);
    EXPECT_TRUE(Items(f, VarBox::Rorg).empty());
    cat = Make_Test_Catalog();
    f.Refresh_Rorg_Items();
    EXPECT_EQ(Items(f, VarBox::Rorg), cat.Rorg_SL);
    f.Choose(VarBox::Rorg, 2);
    ASSERT_NE(f.Chosen_Rorg(), nullptr);
    EXPECT_EQ(f.Chosen_Rorg()->FNumber, 0xA5);
    // Unchanged items keep the choices made.
    f.Refresh_Rorg_Items();
    // The refreshed items are the same, so the RORG choice at index 2 survives.
    EXPECT_EQ(f.Box(VarBox::Rorg).Index, 2);
}
