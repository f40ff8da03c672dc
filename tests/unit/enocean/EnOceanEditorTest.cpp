// The access editor's operations, driven like a user would: clicks, scripted
// dialog answers and scripted answers to its questions.
#include "EnOceanTestCatalog.h"

#include "TestSupport.h"
#include "enocean/AccessEditor.h"

#include <gtest/gtest.h>

using namespace fabrello;
using namespace fabrello::enocean;
using namespace fabrello::enocean::test;
using fabrello::test::Fixtures_Dir;
using fabrello::test::Read_All;
using fabrello::test::TempDir;

namespace {

// The exact question and error texts the editor shows from the default table. They are compared
// with ==, so spelling and capitals must match, including the "Do You" of two of them.
const char* const kRemoveEepAndVars = "Do you really want to remove the selected EEP and all its Variables?";
const char* const kRemoveEep = "Do you really want to remove the selected EEP?";
const char* const kRemoveVar = "Do You really want to remove the selected variable?";
const char* const kRemoveVarsOfEep = "Do You really want to remove the variables for this EEP?";
const char* const kSelectDevice = "Error!! Insert or select one EnOcean Device";

// A message table with only the defaults loaded, so the editor uses the English texts these tests
// compare against.
shell::MessageTable Loaded_Messages()
{
    shell::MessageTable m;
    m.Load_Default_Messages();
    return m;
}

// One variable for Add_Eep: a zero-based case index, a data name, a position and a bit start. Bit
// offset and size are not set here. Variables added through the dialog do get them, from the
// catalogue.
struct VarDef {
    int32_t kase;
    std::string data;
    int32_t position = 0;
    int32_t bitStart = 0;
};

// Members are built in declaration order. The dialogs need the prompter and messages, and the
// editor needs all four, so this order must stay. Each test gets a fresh fixture.
class EnOceanEditorTest : public ::testing::Test {
protected:
    TCatalog_EnOcean cat = Make_Test_Catalog();
    shell::MessageTable messages = Loaded_Messages();
    RecordingPrompter prompter;
    ScriptedDialogs dialogs{prompter, messages};
    EnOceanAccessEditor editor{cat, messages, prompter, dialogs};

    // Puts the device straight into DevList, so none of the dialog's checks run, then refreshes
    // Device_List. The returned reference stays valid when more devices are pushed, because each
    // device is owned by its own unique_ptr. It lasts until the list is cleared.
    TDevice_EnOcean& Add_Device(const std::string& id)
    {
        auto d = std::make_unique<TDevice_EnOcean>();
        d->FId = id;
        editor.DevList.push_back(std::move(d));
        editor.Show_EnOcean_Device_List();
        return *editor.DevList.back();
    }

    // Builds an EEP entry in the given list without the editor's four-EEP or duplicate checks, and
    // returns it for further setup.
    static TRorFunTyp& Add_Eep(TEepList& list, int32_t r, int32_t f, int32_t t, std::vector<VarDef> vars = {})
    {
        auto e = std::make_unique<TRorFunTyp>();
        e->FRorgNum = r;
        e->FFuncNum = f;
        e->FTypeNum = t;
        for (const auto& v : vars) {
            auto var = std::make_unique<TVarEnOcean>();
            var->FCaseIndex = v.kase;
            var->FData = v.data;
            var->FPosition = v.position;
            var->FBitStart = v.bitStart;
            e->VariableList.push_back(std::move(var));
        }
        list.push_back(std::move(e));
        return *list.back();
    }

    // Clicks a device, then clicks a tree node only when its depth is 0 or more. Device index -1
    // selects no device.
    void Select(int device, TreeNode node = {})
    {
        editor.LB_ID_Devices_ListClick(device);
        if (node.Depth >= 0)
            editor.TW_UniSmart_EEPClick(node);
    }

    // Depth 1 is the EEP at index k of the shown list, depth 2 is variable j of EEP k, and depth 0
    // is the root.
    static TreeNode Eep_Node(int k) { return {1, k, -1}; }
    static TreeNode Var_Node(int k, int j) { return {2, k, j}; }
};

} // namespace

// ---- devices ----

TEST_F(EnOceanEditorTest, AddingADeviceTakesTheDialogsFields)
{
    // Each scripted action edits the form and returns true to confirm it. Here every device field
    // is set.
    dialogs.device_actions.push_back([](EnOceanDeviceForm& f) {
        f.ID = "0x0180A3F1";
        f.SecType = 2;
        f.Key = "0123456789ABCDEF";
        f.RollCode = "00FF";
        f.RollCodeAlg = 2;
        f.RollCodeTx = 1;
        f.CMACAlg = 1;
        f.DataEnc = 2;
        f.PTM = 1;
        return true;
    });
    editor.Btn_DeviceClick(EditorButton::Add);
    ASSERT_EQ(editor.DevList.size(), 1u);
    const TDevice_EnOcean& d = *editor.DevList[0];
    EXPECT_EQ(d.FId, "0x0180A3F1");
    EXPECT_EQ(d.FSecure_Type, 2);
    EXPECT_EQ(d.FKey, "0123456789ABCDEF");
    EXPECT_EQ(d.FRollCode, "00FF");
    EXPECT_EQ(d.FRollCodeAlg, 2);
    EXPECT_EQ(d.FRollCodeTx, 1);
    EXPECT_EQ(d.FCMACAlg, 1);
    EXPECT_EQ(d.FDataCript, 2);
    EXPECT_EQ(d.FPTM, 1);
    EXPECT_EQ(editor.Device_List, (std::vector<std::string>{"0x0180A3F1"}));
    // After an add, no device is selected.
    EXPECT_EQ(editor.Selected_Device, -1);

    // The next add starts from an empty ID and "Unsecure", the rest as left.
    dialogs.device_actions.push_back([](EnOceanDeviceForm& f) {
        f.ID = "-1"; // refused with 1026; the user then cancels
        return true;
    });
    editor.Btn_DeviceClick(EditorButton::Add);
    // device_seen records each form as it was when opened. The second add opens in mode 0 with an
    // empty ID and SecType 0, yet the key typed for the first device is still there.
    ASSERT_EQ(dialogs.device_seen.size(), 2u);
    EXPECT_EQ(dialogs.device_seen[1].Mode, 0);
    EXPECT_EQ(dialogs.device_seen[1].ID, "");
    EXPECT_EQ(dialogs.device_seen[1].SecType, 0);
    EXPECT_EQ(dialogs.device_seen[1].Key, "0123456789ABCDEF");
    // The refused ID adds nothing, and its refusal is the only box shown.
    EXPECT_EQ(editor.DevList.size(), 1u);
    EXPECT_EQ(prompter.texts(), (std::vector<std::string>{"Error!! Device ID must be between 0 and 4294967296"}));
}

TEST_F(EnOceanEditorTest, RemovingADeviceAsksAndOnlyYesRemoves)
{
    struct Case {
        Answer answer;
        std::vector<std::string> left;
    };
    const Case cases[] = {{Answer::Yes, {"A", "C"}}, {Answer::No, {"A", "B", "C"}}, {Answer::Cancel, {"A", "B", "C"}}};
    for (const auto& c : cases) {
        // Clears the devices so each case starts from A, B and C alone.
        editor.Cancel_Devices_List();
        Add_Device("A");
        // B holds an EEP with a variable, yet removing B still asks only one question.
        Add_Eep(Add_Device("B").UnidirectionalList, 0xF6, 2, 1, {{0, "R1"}});
        Add_Device("C");
        prompter.shown.clear();
        // The prompter gives this case's answer to the next question.
        prompter.answers = {c.answer};
        Select(1);
        editor.Btn_DeviceClick(EditorButton::Remove);
        ASSERT_EQ(prompter.shown.size(), 1u);
        EXPECT_EQ(prompter.shown[0].text, "Are you sure to cancel the Device EnOcean?");
        EXPECT_EQ(prompter.shown[0].kind, BoxKind::Confirmation);
        EXPECT_EQ(prompter.shown[0].buttons, BoxButtons::YesNoCancel);
        EXPECT_EQ(editor.Device_List, c.left);
        // Only a removal clears the selection. After No or Cancel, device 1 stays selected.
        EXPECT_EQ(editor.Selected_Device, c.answer == Answer::Yes ? -1 : 1);
    }
    // With no device selected, Remove and Modify do nothing and say nothing;
    // a variable button says that a device is needed.
    Select(-1);
    prompter.shown.clear();
    editor.Btn_DeviceClick(EditorButton::Remove);
    editor.Btn_DeviceClick(EditorButton::Modify);
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_EQ(dialogs.device_shown, 0);
    // Each variable button without a device shows the same error once and opens no variable
    // dialog.
    for (EditorButton b : {EditorButton::Add, EditorButton::Remove, EditorButton::Modify})
        editor.Btn_VariableClick(b);
    EXPECT_EQ(prompter.texts(), std::vector<std::string>(3, kSelectDevice));
    EXPECT_EQ(dialogs.variable_shown, 0);
}

TEST_F(EnOceanEditorTest, ModifyingADeviceWritesAllNineFieldsBack)
{
    TDevice_EnOcean& d = Add_Device("100");
    d.FSecure_Type = 2;
    d.FKey = "old key";
    d.FPTM = 1;
    Add_Eep(d.UnidirectionalList, 0xF6, 2, 1, {{0, "R1"}});
    Select(0);
    dialogs.device_actions.push_back([](EnOceanDeviceForm& f) {
        // The ID is stored as typed, not rewritten into another notation.
        f.ID = "$64";
        f.SecType = 0; // hides the security fields, which keep their values
        return true;
    });
    // A double click with a device selected opens the dialog in mode 1, filled from that device.
    editor.LB_ID_Devices_ListDblClick();
    ASSERT_EQ(dialogs.device_seen.size(), 1u);
    EXPECT_EQ(dialogs.device_seen[0].Mode, 1);
    EXPECT_EQ(dialogs.device_seen[0].ID, "100");
    EXPECT_EQ(dialogs.device_seen[0].Key, "old key");
    EXPECT_EQ(d.FId, "$64");
    EXPECT_EQ(d.FSecure_Type, 0);
    EXPECT_EQ(d.FKey, "old key");
    EXPECT_EQ(d.FPTM, 1);
    // Modifying the device leaves its EEPs in place.
    EXPECT_EQ(d.UnidirectionalList.size(), 1u);
    EXPECT_EQ(editor.Device_List, (std::vector<std::string>{"$64"}));
    // Modify also clears the selection, which is why the next double click adds a device.
    EXPECT_EQ(editor.Selected_Device, -1);

    // A double click with no device selected adds one.
    dialogs.device_actions.push_back([](EnOceanDeviceForm& f) {
        f.ID = "7";
        return true;
    });
    editor.LB_ID_Devices_ListDblClick();
    EXPECT_EQ(dialogs.device_seen[1].Mode, 0);
    EXPECT_EQ(editor.Device_List, (std::vector<std::string>{"$64", "7"}));
}

// ---- tree and grid ----

TEST_F(EnOceanEditorTest, TreeAndGridShowTheSelectedDevice)
{
    TDevice_EnOcean& d = Add_Device("1");
    // Variables keep their list order in the tree, so NU comes before R1 as added.
    Add_Eep(d.UnidirectionalList, 0xF6, 0x02, 0x01, {{1, "NU", 12, 3}, {0, "R1"}});
    // FUNC 0x1A3 does not fit in a byte, and the tree writes it as it is.
    Add_Eep(d.UnidirectionalList, 0xA5, 0x1A3, 0x05);
    // This Smart ACK entry is absent from the tree while the Unidirectional tab is shown.
    Add_Eep(d.SmartACKList, 0xD2, 0x09, 0x01, {{0, "CMD"}});
    Select(0);

    EXPECT_TRUE(editor.Tree.Has_Root);
    EXPECT_EQ(editor.Tree.Root, "Unidirectional - EEP List");
    ASSERT_EQ(editor.Tree.Eeps.size(), 2u);
    EXPECT_EQ(editor.Tree.Eeps[0].Text, "EEP - RORG : 0xF6 FUNC : 0x02 TYPE : 0x01");
    EXPECT_EQ(editor.Tree.Eeps[0].Variables, (std::vector<std::string>{"Variable - NU", "Variable - R1"}));
    EXPECT_EQ(editor.Tree.Eeps[1].Text, "EEP - RORG : 0xA5 FUNC : 0x1A3 TYPE : 0x05");
    EXPECT_TRUE(editor.Tree.Eeps[1].Variables.empty());

    struct Case {
        TreeNode node;
        int indEep, indVar;
        GridValues grid;
    };
    // The nine grid values are: empty, RORG, FUNC, TYPE, empty, case, data, position and bit
    // start. A variable's case shows as its index plus one with its name, so index 1 becomes "2 ->
    // Released". The root, and nodes past the tree's end, clear both indices and the grid.
    const Case cases[] = {
        {{0, -1, -1}, -1, -1, {}},
        {Eep_Node(0), 0, -1,
         {"", "0xF6 : Repeated Switch Communication", "0x02 : Rocker Switch, 2 Rocker",
          "0x01 : Light and Blind Control - Application Style 1", "", "", "", "", ""}},
        {Var_Node(0, 0), 0, 0,
         {"", "0xF6 : Repeated Switch Communication", "0x02 : Rocker Switch, 2 Rocker",
          "0x01 : Light and Blind Control - Application Style 1", "", "2 -> Released", "NU", "12", "3"}},
        // FUNC 0x1A3 is not in the catalogue: shown by its number.
        {Eep_Node(1), 1, -1, {"", "0xA5 : 4BS Telegram", "0x1A3", "0x05", "", "", "", "", ""}},
        // Positions the tree does not have select nothing.
        {Eep_Node(2), -1, -1, {}},
        {Var_Node(1, 0), -1, -1, {}},
    };
    for (const auto& c : cases) {
        // The trace names the node as depth/EEP/variable.
        SCOPED_TRACE(testing::Message() << c.node.Depth << "/" << c.node.Eep << "/" << c.node.Var);
        editor.TW_UniSmart_EEPClick(c.node);
        EXPECT_EQ(editor.Ind_EEP, c.indEep);
        EXPECT_EQ(editor.Ind_Var, c.indVar);
        EXPECT_EQ(editor.Grid_Values, c.grid);
    }

    // Switching to the Smart ACK tab rebuilds the tree from SmartACKList.
    editor.CT_Uni_Smart_RemoteActiveTabChanged(kTabSmartAck);
    EXPECT_EQ(editor.Tree.Root, "Smart ACK - EEP List");
    ASSERT_EQ(editor.Tree.Eeps.size(), 1u);
    EXPECT_EQ(editor.Tree.Eeps[0].Text, "EEP - RORG : 0xD2 FUNC : 0x09 TYPE : 0x01");
    editor.CT_Uni_Smart_RemoteActiveTabChanged(kTabRemote);
    EXPECT_EQ(editor.Tree.Root, "Smart ACK - EEP List"); // the Remote tab leaves the tree as it was

    // Label message numbers are checked only at the first and last of the nine rows. Row 4 is a
    // heading and row 5 is not.
    EXPECT_EQ(EnOceanAccessEditor::Grid_Label_Message(0), 1213);
    EXPECT_EQ(EnOceanAccessEditor::Grid_Label_Message(8), 1221);
    EXPECT_TRUE(EnOceanAccessEditor::Grid_Row_Is_Heading(4));
    EXPECT_FALSE(EnOceanAccessEditor::Grid_Row_Is_Heading(5));
}

// ---- EEP entries and variables ----

TEST_F(EnOceanEditorTest, AddingVariablesCreatesTheEepOnceAndFillsTheVariable)
{
    Add_Device("1");
    Select(0);
    // Pick scripts the variable dialog by choosing box entries by index; the trailing text is the
    // typed position.
    dialogs.variable_actions.push_back(Pick(2, 1, 1, 0, 1, "10")); // A5-04-02, TMP
    editor.Btn_VariableClick(EditorButton::Add);
    dialogs.variable_actions.push_back(Pick(2, 1, 1, 0, 0, "abc")); // same EEP, HUM; position not a number
    editor.Btn_VariableClick(EditorButton::Add);
    // The refusal names the accepted range, 0 to 1439.
    EXPECT_EQ(prompter.texts(), std::vector<std::string>{"Error!! The Position must be a number from 0 to 1439"});
    EXPECT_EQ(editor.DevList[0]->UnidirectionalList[0]->VariableList.size(), 1u); // refused, nothing added
    // Cleared so the last check on the prompter sees only what the third add showed.
    prompter.shown.clear();
    dialogs.variable_actions.push_back(Pick(2, 1, 1, 0, 0, "0"));
    // This add uses the same EEP as the first, so that entry is reused rather than created twice.
    editor.Btn_VariableClick(EditorButton::Add);

    const TDevice_EnOcean& d = *editor.DevList[0];
    ASSERT_EQ(d.UnidirectionalList.size(), 1u);
    const TRorFunTyp& e = *d.UnidirectionalList[0];
    EXPECT_EQ(e.FRorgNum, 0xA5);
    EXPECT_EQ(e.FFuncNum, 0x04);
    EXPECT_EQ(e.FTypeNum, 0x02);
    ASSERT_EQ(e.VariableList.size(), 2u);
    const TVarEnOcean& v = *e.VariableList[0];
    EXPECT_EQ(v.FCaseIndex, 0);
    EXPECT_EQ(v.FData, "TMP");
    // Bit offset and size come from the catalogue entry for TMP, 16 and 8, not from the dialog.
    EXPECT_EQ(v.FBitOffs, 16);
    EXPECT_EQ(v.FBitSize, 8);
    EXPECT_EQ(v.FPosition, 10);
    EXPECT_EQ(v.FBitStart, 0);
    EXPECT_EQ(e.VariableList[1]->FData, "HUM");
    EXPECT_EQ(e.VariableList[1]->FPosition, 0);
    // The tree shows variables in the order they were added.
    EXPECT_EQ(editor.Tree.Eeps[0].Variables, (std::vector<std::string>{"Variable - TMP", "Variable - HUM"}));
    EXPECT_TRUE(prompter.shown.empty());
    // All three adds open the dialog under the same title, the refused one included.
    EXPECT_EQ(dialogs.variable_titles, (std::vector<int>{1100, 1100, 1100}));

    // With a variable selected the dialog opens on it.
    editor.TW_UniSmart_EEPClick(Var_Node(0, 1));
    dialogs.variable_actions.push_back(Press_Cancel());
    editor.Btn_VariableClick(EditorButton::Add);
    const auto& seen = dialogs.variable_seen.back();
    EXPECT_EQ(seen[int(VarBox::Rorg)].Index, 2);
    EXPECT_EQ(seen[int(VarBox::Type)].Index, 1);
    EXPECT_EQ(seen[int(VarBox::Variable)].Index, 0);
    // Cancelling the dialog leaves both variables.
    EXPECT_EQ(e.VariableList.size(), 2u);
}

TEST_F(EnOceanEditorTest, AtMostFourEepsAndNoDuplicateVariables)
{
    struct Case {
        const char* name;
        int uni, sack;          // EEPs the device holds (A5-02-05/06, A5-04-01/02 in turn)
        ScriptedDialogs::VariableAction pick;
        const char* error;      // nullptr: accepted
        size_t eepsAfter;
    };
    const std::vector<Case> cases = {
        {"three EEPs take a fourth", 3, 0, Pick(0, 0, 0, 0, 0), nullptr, 4},
        {"four EEPs refuse a fifth", 4, 0, Pick(0, 0, 0, 0, 0), "Error!! No more space for EEP", 4},
        {"Smart ACK entries count too", 3, 1, Pick(0, 0, 0, 0, 0), "Error!! No more space for EEP", 3},
        {"four EEPs take a variable of one of them", 4, 0, Pick(2, 1, 1, 0, 0), nullptr, 4},
        {"same case and data twice", 1, 0, Pick(2, 0, 0, 0, 0), "Error!! Variable already inserted in EEP", 1},
        {"same data in another case is no duplicate", 0, 0, Pick(0, 0, 0, 1, 0), nullptr, 1},
    };
    // The four Unidirectional EEPs the cases fill in turn, each given a TMP variable of case 0.
    const int32_t eeps[4][3] = {{0xA5, 2, 5}, {0xA5, 2, 6}, {0xA5, 4, 1}, {0xA5, 4, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        editor.Cancel_Devices_List();
        TDevice_EnOcean& d = Add_Device("1");
        for (int i = 0; i < c.uni; ++i)
            Add_Eep(d.UnidirectionalList, eeps[i][0], eeps[i][1], eeps[i][2], {{0, "TMP"}});
        // Only this case gets an F6-02-01 entry with R1 in case 0, so that the pick can choose the
        // same name in another case.
        if (c.name == std::string("same data in another case is no duplicate"))
            Add_Eep(d.UnidirectionalList, 0xF6, 2, 1, {{0, "R1"}});
        for (int i = 0; i < c.sack; ++i)
            Add_Eep(d.SmartACKList, 0xD2, 9, 1);
        Select(0);
        prompter.shown.clear();
        dialogs.variable_actions.push_back(c.pick);
        editor.Btn_VariableClick(EditorButton::Add);
        if (c.error) {
            EXPECT_EQ(prompter.texts(), std::vector<std::string>{c.error});
        } else {
            // texts()[0] is read only when the check fails, and then at least one text exists.
            EXPECT_TRUE(prompter.shown.empty()) << prompter.texts()[0];
        }
        // eepsAfter counts Unidirectional entries only.
        EXPECT_EQ(d.UnidirectionalList.size(), c.eepsAfter);
    }
}

TEST_F(EnOceanEditorTest, AModifiedVariableIsNotItsOwnDuplicate)
{
    TDevice_EnOcean& d = Add_Device("1");
    // Two variables of case 0, R1 and EB. R1 starts with bit start 6.
    Add_Eep(d.UnidirectionalList, 0xF6, 2, 1, {{0, "R1", 5, 6}, {0, "EB", 7, 0}});
    Select(0, Var_Node(0, 0));

    // Only the position changes: the same case and variable are accepted.
    dialogs.variable_actions.push_back([](EnOceanVariableForm& f) {
        f.Position = "12";
        return true;
    });
    editor.Btn_VariableClick(EditorButton::Modify);
    EXPECT_TRUE(prompter.shown.empty()) << prompter.texts()[0];
    // Modifying a variable opens under its own title, with the RORG box disabled and the variable
    // box on R1.
    EXPECT_EQ(dialogs.variable_titles.back(), 1102);
    const auto& seen = dialogs.variable_seen.back();
    EXPECT_FALSE(seen[int(VarBox::Rorg)].Enabled);
    EXPECT_EQ(seen[int(VarBox::Variable)].Index, 0);
    ASSERT_EQ(d.UnidirectionalList[0]->VariableList.size(), 2u);
    EXPECT_EQ(d.UnidirectionalList[0]->VariableList[0]->FData, "R1");
    EXPECT_EQ(d.UnidirectionalList[0]->VariableList[0]->FPosition, 12);

    // The case and data of the EEP's other variable are still a duplicate.
    Select(0, Var_Node(0, 0));
    dialogs.variable_actions.push_back([](EnOceanVariableForm& f) {
        f.Choose(VarBox::Case, 0);
        f.Choose(VarBox::Variable, 1); // EB, held by the second variable
        f.Position = "40";
        return true;
    });
    editor.Btn_VariableClick(EditorButton::Modify);
    EXPECT_EQ(prompter.texts(), std::vector<std::string>{"Error!! Variable already inserted in EEP"});
    // The refused modify leaves R1 and its position 12 as they were.
    EXPECT_EQ(d.UnidirectionalList[0]->VariableList[0]->FData, "R1");
    EXPECT_EQ(d.UnidirectionalList[0]->VariableList[0]->FPosition, 12);

    // Another case and variable replace the variable in place; bit start goes to 0.
    prompter.shown.clear();
    Select(0, Var_Node(0, 0));
    dialogs.variable_actions.push_back([](EnOceanVariableForm& f) {
        f.Choose(VarBox::Case, 1);
        f.Choose(VarBox::Variable, 1); // NU
        // A 0x prefix reads the position as hexadecimal: 0x20 is 32.
        f.Position = "0x20";
        return true;
    });
    editor.Btn_VariableClick(EditorButton::Modify);
    EXPECT_TRUE(prompter.shown.empty());
    const TVarEnOcean& v = *d.UnidirectionalList[0]->VariableList[0];
    EXPECT_EQ(v.FCaseIndex, 1);
    EXPECT_EQ(v.FData, "NU");
    // Bit offset and size follow NU in the catalogue, and bit start is reset from 6 to 0.
    EXPECT_EQ(v.FBitOffs, 7);
    EXPECT_EQ(v.FBitSize, 1);
    EXPECT_EQ(v.FPosition, 32);
    EXPECT_EQ(v.FBitStart, 0);
    EXPECT_EQ(editor.Tree.Eeps[0].Variables[0], "Variable - NU");

    // Adding the same case and variable again is a duplicate of the modified one.
    Select(0, Eep_Node(0));
    // Picks the same case and variable as the modified one, leaving RORG, FUNC and TYPE as they
    // are.
    dialogs.variable_actions.push_back(Pick(-1, -1, -1, 1, 1, "50"));
    editor.Btn_VariableClick(EditorButton::Add);
    EXPECT_EQ(prompter.texts(), std::vector<std::string>{"Error!! Variable already inserted in EEP"});
    EXPECT_EQ(d.UnidirectionalList[0]->VariableList.size(), 2u);
}

TEST_F(EnOceanEditorTest, AFullDeviceCanStillChangeAnEepToANewOne)
{
    TDevice_EnOcean& d = Add_Device("1");
    Add_Eep(d.UnidirectionalList, 0xA5, 2, 5);
    Add_Eep(d.UnidirectionalList, 0xA5, 2, 6);
    Add_Eep(d.UnidirectionalList, 0xA5, 4, 1);
    Add_Eep(d.UnidirectionalList, 0xA5, 4, 2);
    // Modifying replaces the entry's numbers: no fifth place is needed.
    Select(0, Eep_Node(1));
    // With an EEP node selected, Modify changes only that entry's numbers. The first RORG, FUNC
    // and TYPE entries give F6-02-01.
    dialogs.variable_actions.push_back(Pick(0, 0, 0, -1, -1));
    editor.Btn_VariableClick(EditorButton::Modify);
    EXPECT_TRUE(prompter.shown.empty()) << prompter.texts()[0];
    ASSERT_EQ(d.UnidirectionalList.size(), 4u);
    EXPECT_EQ(d.UnidirectionalList[1]->FRorgNum, 0xF6);
    // Adding a fifth EEP is still refused.
    Select(0, Eep_Node(1));
    // With an EEP node still selected, Add picks another EEP, which needs a fifth place and meets
    // the limit.
    dialogs.variable_actions.push_back(Pick(1, 0, 0, 0, 0));
    editor.Btn_VariableClick(EditorButton::Add);
    EXPECT_EQ(prompter.texts(), std::vector<std::string>{"Error!! No more space for EEP"});
    EXPECT_EQ(d.UnidirectionalList.size(), 4u);
}

TEST_F(EnOceanEditorTest, RemovingAsksByWhatIsSelected)
{
    struct Case {
        const char* name;
        TreeNode node;
        Answer answer;
        const char* question; // nullptr: nothing asked
        size_t eeps, varsOfFirst;
    };
    // Yes removes and No or Cancel keep everything. Removing EEP 0 leaves A5-02-05 first, and
    // removing EEP 1 leaves F6-02-01. Removing variable 1 leaves R1. The root, or no node at all,
    // asks nothing and removes nothing.
    const Case cases[] = {
        {"EEP with variables, Yes", Eep_Node(0), Answer::Yes, kRemoveEepAndVars, 1, 0},
        {"EEP with variables, No", Eep_Node(0), Answer::No, kRemoveEepAndVars, 2, 2},
        {"EEP with variables, Cancel", Eep_Node(0), Answer::Cancel, kRemoveEepAndVars, 2, 2},
        {"EEP without variables, Yes", Eep_Node(1), Answer::Yes, kRemoveEep, 1, 2},
        {"EEP without variables, No", Eep_Node(1), Answer::No, kRemoveEep, 2, 2},
        {"variable, Yes", Var_Node(0, 1), Answer::Yes, kRemoveVar, 2, 1},
        {"variable, Cancel", Var_Node(0, 1), Answer::Cancel, kRemoveVar, 2, 2},
        {"root", {0, -1, -1}, Answer::Yes, nullptr, 2, 2},
        {"nothing", {}, Answer::Yes, nullptr, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        editor.Cancel_Devices_List();
        TDevice_EnOcean& d = Add_Device("1");
        // EEP 0 holds two variables and EEP 1 none, so the question asked depends on the node.
        Add_Eep(d.UnidirectionalList, 0xF6, 2, 1, {{0, "R1"}, {0, "EB"}});
        Add_Eep(d.UnidirectionalList, 0xA5, 2, 5);
        Select(0, c.node);
        prompter.shown.clear();
        prompter.answers = {c.answer};
        editor.Btn_VariableClick(EditorButton::Remove);
        if (c.question) {
            ASSERT_EQ(prompter.shown.size(), 1u);
            EXPECT_EQ(prompter.shown[0].text, c.question);
            EXPECT_EQ(prompter.shown[0].buttons, BoxButtons::YesNoCancel);
        } else {
            EXPECT_TRUE(prompter.shown.empty());
        }
        ASSERT_EQ(d.UnidirectionalList.size(), c.eeps);
        EXPECT_EQ(editor.Tree.Eeps.size(), c.eeps); // the tree is rebuilt
        // Where only one EEP remains, the survivor shows which one went.
        if (c.eeps == 2)
            EXPECT_EQ(d.UnidirectionalList[0]->VariableList.size(), c.varsOfFirst);
        else
            EXPECT_EQ(d.UnidirectionalList[0]->FRorgNum, c.node.Eep == 0 ? 0xA5 : 0xF6);
    }
}

TEST_F(EnOceanEditorTest, ModifyingAnEepWithVariablesAsksFirstAndCancelKeepsThem)
{
    struct Case {
        const char* name;
        bool withVars;
        std::vector<Answer> answers;
        ScriptedDialogs::VariableAction dialog; // empty: the dialog must not open
        int32_t rorgAfter;
        size_t varsAfter;
    };
    // No or Cancel to the question stops before the dialog opens. After Yes, a cancelled or
    // refused dialog keeps the variables, and only a confirmed new EEP drops them. An EEP without
    // variables raises no question.
    const std::vector<Case> cases = {
        {"No opens no dialog", true, {Answer::No}, {}, 0xF6, 2},
        {"Cancel opens no dialog", true, {Answer::Cancel}, {}, 0xF6, 2},
        {"Yes, then the dialog is cancelled", true, {Answer::Yes}, Press_Cancel(), 0xF6, 2},
        // Another RORG without its FUNC and TYPE is refused (1128); the user then cancels.
        {"Yes, then a refused dialog", true, {Answer::Yes}, Pick(1, -1, -1, -1, -1), 0xF6, 2},
        {"Yes, then another EEP", true, {Answer::Yes}, Pick(1, 0, 0, -1, -1), 0xD5, 0},
        {"no variables: no question", false, {}, Pick(1, 0, 0, -1, -1), 0xD5, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        editor.Cancel_Devices_List();
        TDevice_EnOcean& d = Add_Device("1");
        std::vector<VarDef> vars;
        if (c.withVars)
            vars = {{0, "R1"}, {1, "NU"}};
        Add_Eep(d.UnidirectionalList, 0xF6, 2, 1, vars);
        Select(0, Eep_Node(0));
        prompter.shown.clear();
        // The answers apply to this case only.
        prompter.answers.assign(c.answers.begin(), c.answers.end());
        // variable_shown grows across cases, so only the difference counts this case's dialogs.
        const int shownBefore = dialogs.variable_shown;
        if (c.dialog)
            dialogs.variable_actions.push_back(c.dialog);
        editor.Btn_VariableClick(EditorButton::Modify);
        EXPECT_EQ(dialogs.variable_shown - shownBefore, c.dialog ? 1 : 0);
        if (c.withVars) {
            ASSERT_GE(prompter.shown.size(), 1u);
            EXPECT_EQ(prompter.shown[0].text, kRemoveVarsOfEep);
        } else {
            EXPECT_TRUE(prompter.shown.empty());
        }
        if (c.dialog) {
            // Changing the EEP opens under its own title, with the case box empty and disabled.
            EXPECT_EQ(dialogs.variable_titles.back(), 1101);
            // Case and variable are not offered when only the EEP changes.
            EXPECT_FALSE(dialogs.variable_seen.back()[int(VarBox::Case)].Enabled);
            EXPECT_TRUE(dialogs.variable_seen.back()[int(VarBox::Case)].Items.empty());
        }
        EXPECT_EQ(d.UnidirectionalList[0]->FRorgNum, c.rorgAfter);
        EXPECT_EQ(d.UnidirectionalList[0]->VariableList.size(), c.varsAfter);
        // Drops any action a dialog left unused, so it cannot answer the next case.
        dialogs.variable_actions.clear();
    }
}

TEST_F(EnOceanEditorTest, AnEepCanBeModifiedToTheNumbersOfAnotherOfTheDevice)
{
    TDevice_EnOcean& d = Add_Device("1");
    Add_Eep(d.UnidirectionalList, 0xF6, 2, 1);
    Add_Eep(d.UnidirectionalList, 0xD5, 0, 1);
    Select(0, Eep_Node(1));
    // Modifies EEP 1, D5-00-01, to the first entries, F6-02-01. This is not refused though EEP 0
    // holds those numbers, and both tree lines then read the same.
    dialogs.variable_actions.push_back(Pick(0, 0, 0, -1, -1));
    editor.Btn_VariableClick(EditorButton::Modify);
    EXPECT_TRUE(prompter.shown.empty());
    ASSERT_EQ(d.UnidirectionalList.size(), 2u);
    EXPECT_EQ(editor.Tree.Eeps[0].Text, editor.Tree.Eeps[1].Text);
}

TEST_F(EnOceanEditorTest, SmartAckListWorksThroughTheSameDialogInItsMode)
{
    TDevice_EnOcean& d = Add_Device("1");
    Select(0);
    // On the Smart ACK tab, Add fills SmartACKList.
    editor.CT_Uni_Smart_RemoteActiveTabChanged(kTabSmartAck);
    dialogs.variable_actions.push_back(Pick(-1, -1, 0, 0, 1, "5")); // RORG and FUNC are fixed
    editor.Btn_VariableClick(EditorButton::Add);
    ASSERT_EQ(d.SmartACKList.size(), 1u);
    EXPECT_TRUE(d.UnidirectionalList.empty());
    // RORG and FUNC are 0xD2 and 0x09 whatever is picked, and the RORG box is disabled.
    EXPECT_EQ(d.SmartACKList[0]->FRorgNum, 0xD2);
    EXPECT_EQ(d.SmartACKList[0]->FFuncNum, 0x09);
    EXPECT_EQ(d.SmartACKList[0]->VariableList[0]->FData, "VAL");
    EXPECT_FALSE(dialogs.variable_seen.back()[int(VarBox::Rorg)].Enabled);
    EXPECT_EQ(editor.Tree.Root, "Smart ACK - EEP List");

    editor.TW_UniSmart_EEPClick(Eep_Node(0));
    // No to the question about this EEP's variables keeps them. The removal that follows asks its
    // own question, so both texts appear in order.
    prompter.answers = {Answer::No};
    editor.Btn_VariableClick(EditorButton::Modify);
    editor.TW_UniSmart_EEPClick(Var_Node(0, 0));
    prompter.answers = {Answer::Yes};
    editor.Btn_VariableClick(EditorButton::Remove);
    EXPECT_EQ(prompter.texts(), (std::vector<std::string>{kRemoveVarsOfEep, kRemoveVar}));
    EXPECT_TRUE(d.SmartACKList[0]->VariableList.empty());
}

// ---- catalogues that lack what the project holds ----

TEST_F(EnOceanEditorTest, EntriesTheCatalogueLacksAreShownEditableAndRemovable)
{
    TDevice_EnOcean& d = Add_Device("1");
    // RORG 0x07 is not in the catalogue, and neither is case 5 or the data name Gone used in the
    // next entry.
    Add_Eep(d.UnidirectionalList, 0x07, 0x01, 0x01, {{2, "XYZ", 4, 1}});
    Add_Eep(d.UnidirectionalList, 0xF6, 0x02, 0x01, {{5, "R1"}, {0, "Gone"}});
    Select(0, Var_Node(0, 0));
    // Without catalogue entries the grid shows the raw numbers, and the case as index plus one
    // with no name.
    EXPECT_EQ(editor.Grid_Values, (GridValues{"", "0x07", "0x01", "0x01", "", "3", "XYZ", "4", "1"}));
    editor.TW_UniSmart_EEPClick(Var_Node(1, 0));
    EXPECT_EQ(editor.Grid_Values[5], "6"); // case 5 is not in the catalogue

    // A variable whose case the catalogue lacks: shown by what it holds, and a
    // new case and variable can be chosen.
    dialogs.variable_actions.push_back(Pick(-1, -1, -1, 0, 1));
    editor.Btn_VariableClick(EditorButton::Modify);
    // The boxes cannot show case 5, so they show "6" and "R1" as placeholders.
    EXPECT_EQ(dialogs.variable_seen.back()[int(VarBox::Case)].Placeholder, "6");
    EXPECT_EQ(dialogs.variable_seen.back()[int(VarBox::Variable)].Placeholder, "R1");
    EXPECT_EQ(d.UnidirectionalList[1]->VariableList[0]->FData, "EB");

    // A data name the catalogue lacks: the case is chosen, the name is shown.
    Select(0, Var_Node(1, 1));
    dialogs.variable_actions.push_back(Press_Cancel());
    editor.Btn_VariableClick(EditorButton::Modify);
    // Case 0 exists, so its box is set, and the unknown name appears as a placeholder.
    EXPECT_EQ(dialogs.variable_seen.back()[int(VarBox::Case)].Index, 0);
    EXPECT_EQ(dialogs.variable_seen.back()[int(VarBox::Variable)].Placeholder, "Gone");

    // A variable of an EEP the catalogue lacks cannot be confirmed, but stays.
    Select(0, Var_Node(0, 0));
    prompter.shown.clear();
    // Confirming a variable of the unknown EEP is refused, and XYZ stays.
    dialogs.variable_actions.push_back(Press_OK());
    editor.Btn_VariableClick(EditorButton::Modify);
    EXPECT_EQ(dialogs.variable_seen.back()[int(VarBox::Rorg)].Placeholder, "0x07");
    EXPECT_EQ(prompter.texts(), std::vector<std::string>{"Error!! The EEP of this variable is not in the EEP "
                                                         "catalogue: modify the EEP or remove the variable"});
    EXPECT_EQ(d.UnidirectionalList[0]->VariableList[0]->FData, "XYZ");

    // The EEP itself can be moved to one the catalogue has (after 1226).
    Select(0, Eep_Node(0));
    // Yes answers the question about dropping this EEP's variables. The new EEP, 0xD5, then
    // replaces 0x07 without them.
    prompter.answers = {Answer::Yes};
    dialogs.variable_actions.push_back(Pick(1, 0, 0, -1, -1));
    editor.Btn_VariableClick(EditorButton::Modify);
    EXPECT_EQ(d.UnidirectionalList[0]->FRorgNum, 0xD5);
    EXPECT_TRUE(d.UnidirectionalList[0]->VariableList.empty());

    // And removed.
    Select(0, Eep_Node(0));
    prompter.answers = {Answer::Yes};
    // Removing this EEP entry leaves only the F6 one.
    editor.Btn_VariableClick(EditorButton::Remove);
    EXPECT_EQ(d.UnidirectionalList.size(), 1u);
}

TEST(EnOceanEditorEmptyCatalogue, NothingCrashesAndNothingIsAdded)
{
    TCatalog_EnOcean empty;
    shell::MessageTable messages = Loaded_Messages();
    RecordingPrompter prompter;
    ScriptedDialogs dialogs(prompter, messages);
    EnOceanAccessEditor editor(empty, messages, prompter, dialogs);
    TempDir dir;
    // Loading the fixture needs no catalogue: it gives three devices and no warning.
    editor.FormShow(Fixtures_Dir() / "enocean" / "rich" / "EnOcean.xml");
    ASSERT_EQ(editor.DevList.size(), 3u);
    EXPECT_TRUE(prompter.shown.empty());

    editor.LB_ID_Devices_ListClick(0);
    // The second variable of the first EEP is shown raw, with case index 1 as "2".
    editor.TW_UniSmart_EEPClick({2, 0, 1});
    EXPECT_EQ(editor.Grid_Values, (GridValues{"", "0xF6", "0x02", "0x01", "", "2", "EB", "11", "5"}));

    // Three tries: Add with no node, Modify of the first EEP, and Add with a variable selected.
    // Each opens a dialog whose RORG box is empty, so no pick can take effect.
    for (TreeNode node : {TreeNode{}, TreeNode{1, 0, -1}, TreeNode{2, 0, 0}}) {
        editor.LB_ID_Devices_ListClick(0);
        editor.TW_UniSmart_EEPClick(node);
        // Yes answers the question that the first EEP's two variables raise before its modify
        // dialog.
        prompter.answers = {Answer::Yes};
        const bool modifyEep = node.Depth == 1;
        dialogs.variable_actions.push_back(modifyEep ? Pick(0, 0, 0, -1, -1) : Pick(0, 0, 0, 0, 0));
        editor.Btn_VariableClick(modifyEep ? EditorButton::Modify : EditorButton::Add);
    }
    EXPECT_EQ(dialogs.variable_shown, 3);
    EXPECT_TRUE(dialogs.variable_seen.back()[int(VarBox::Rorg)].Items.empty());
    const TDevice_EnOcean& d = *editor.DevList[0];
    EXPECT_EQ(d.UnidirectionalList.size(), 2u);
    EXPECT_EQ(d.UnidirectionalList[0]->FRorgNum, 246);
    // The refused modify keeps the EEP at 246, which is 0xF6, and keeps its variables.
    EXPECT_EQ(d.UnidirectionalList[0]->VariableList.size(), 2u); // modify EEP refused: variables stay

    editor.CT_Uni_Smart_RemoteActiveTabChanged(kTabSmartAck);
    dialogs.variable_actions.push_back(Press_OK());
    // On the Smart ACK tab OK adds nothing either. The single entry is the fixture's own, since
    // the saved file below equals the fixture.
    editor.Btn_VariableClick(EditorButton::Add);
    EXPECT_EQ(d.SmartACKList.size(), 1u);

    editor.File = dir / "EnOcean.xml";
    ASSERT_TRUE(editor.Btn_OKClick());
    // Saving reproduces the fixture byte for byte, so the load, the failed edits and the write
    // changed nothing.
    EXPECT_EQ(Read_All(dir / "EnOcean.xml"), Read_All(Fixtures_Dir() / "enocean" / "rich" / "EnOcean.xml"));
}

// ---- showing and OK ----

TEST_F(EnOceanEditorTest, ShowingWarnsWhenTheFileWasReadOnlyInPart)
{
    // The partial fixture keeps only device 0x01; device 2 is not read because it lacks PTM.
    editor.FormShow(Fixtures_Dir() / "enocean" / "partial" / "EnOcean.xml");
    EXPECT_EQ(editor.Device_List, (std::vector<std::string>{"0x01"}));
    EXPECT_FALSE(editor.Load_Report.Complete);
    // One warning box holds both the general warning and the reason for device 2.
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].kind, BoxKind::Warning);
    const std::string& text = prompter.shown[0].text;
    EXPECT_EQ(text.rfind("Warning!! The EnOcean file could not be read completely. Saving with OK will keep "
                         "only the devices shown.\n",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("Device 2 (element Device, Id \"0x02\"): the attribute PTM is missing"), std::string::npos)
        << text;

    // The next showing starts again from the file.
    prompter.shown.clear();
    // Showing again reloads from the named file, replacing the list and the load report, and no
    // warning appears.
    editor.FormShow(Fixtures_Dir() / "enocean" / "rich" / "EnOcean.xml");
    EXPECT_EQ(editor.Device_List, (std::vector<std::string>{"0x0180A3F1", "12345", "4294967296"}));
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(EnOceanEditorTest, OkSavesOrSaysWhyItCannot)
{
    TempDir dir;
    // With no file yet, the list is empty and no box appears.
    editor.FormShow(dir / "EnOcean.xml"); // no file yet: an empty list
    EXPECT_TRUE(editor.DevList.empty());
    EXPECT_TRUE(editor.Btn_OKClick());
    // OK writes the empty list as exactly this text.
    EXPECT_EQ(Read_All(dir / "EnOcean.xml"), "<EnOcean><DevicesList/></EnOcean><!--SW_VERSION = 1.000-->");

    editor.File = dir / "no such folder" / "EnOcean.xml";
    // A file in a missing folder cannot be written, so OK returns false and shows one error naming
    // the file.
    EXPECT_FALSE(editor.Btn_OKClick());
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].kind, BoxKind::Error);
    EXPECT_NE(prompter.shown[0].text.find("EnOcean.xml"), std::string::npos);
}
