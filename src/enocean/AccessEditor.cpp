/*
 * Keeps the EnOcean device list of one configuration file and carries out the editor window's
 * actions on it: loading and saving, and adding, removing and changing devices, EEP entries and
 * their variables. Each edit works from shared selection state. Selected_Device picks the device
 * and Selected_Node picks the tree node, and Find_Selected_EEP_Var turns that node into Ind_EEP
 * and Ind_Var. Dialogs run through EnOceanDialogs on the reusable Device_Form and Variable_Form,
 * and questions go through the prompter. After a change the code rebuilds Device_List or Tree and
 * sets Is_Change, which Cancel_May_Close checks before letting the editor close.
 */
#include "enocean/AccessEditor.h"

#include "shell/Message.h"

#include "base/Error.h"
#include "base/Text.h"

namespace fabrello::enocean {
namespace {

// These are the questions asked before removing. For the Smart ACK list each one is read
// kSmartAckMessageOffset places further on, so 1224 becomes 1228 and 1225 becomes 1229.
constexpr int kRemoveEepWithVarsMessage = 1223;
constexpr int kRemoveEepMessage = 1224;
constexpr int kRemoveVarMessage = 1225;
constexpr int kRemoveVarsOfEepMessage = 1226;
// The Smart ACK questions stand four places after the unidirectional ones.
constexpr int kSmartAckMessageOffset = 4;
constexpr int kLoadIncompleteMessage = 1232;
constexpr int kDiscardChangesMessage = 1233;
constexpr int kUniRootMessage = 1237;      // "Unidirectional - EEP List"
constexpr int kSmartAckRootMessage = 1238; // "Smart ACK - EEP List"
constexpr int kEepNodeMessage = 1239;      // "EEP - RORG : %1 FUNC : %2 TYPE : %3"
constexpr int kVariableNodeMessage = 1240; // "Variable - %1"

// These are the rows of Grid_Values that get a value. Rows 0 and 4 are headings and stay empty.
constexpr int kRowRorg = 1, kRowFunc = 2, kRowType = 3, kRowCase = 5, kRowVariable = 6,
              kRowPosition = 7, kRowBitStart = 8;

// True only for an index inside the list. This refuses both -1 (nothing chosen) and a stale
// position past the end before any element is used.
template <typename List>
bool validIndex(const List& list, int index)
{
    return index >= 0 && size_t(index) < list.size();
}

} // namespace

EnOceanAccessEditor::EnOceanAccessEditor(const TCatalog_EnOcean& catalog, const shell::MessageTable& messages,
                                         Prompter& prompter, EnOceanDialogs& dialogs)
    : Variable_Form(catalog), m_catalog(catalog), m_messages(messages), m_prompter(prompter), m_dialogs(dialogs)
{
}

// The old list is cancelled before the load. Showing the list afterwards resets the device
// selection. A load that stops part-way still shows what was read, and then warns with the
// report's text.
void EnOceanAccessEditor::FormShow(const std::filesystem::path& file)
{
    File = file;
    Cancel_Devices_List();
    Load_Configuration();
    // The list now equals the file, so nothing counts as changed yet.
    Is_Change = false;
    Show_EnOcean_Device_List();
    if (!Load_Report.Complete)
        m_prompter.Warning(m_messages.Text(kLoadIncompleteMessage) + "\n" + Load_Report.Text());
}

// Errors from writing pass straight to the caller; Btn_OKClick is where they are caught and shown.
void EnOceanAccessEditor::Save_Configuration()
{
    enocean::Save_Configuration(DevList, File);
}

bool EnOceanAccessEditor::Load_Configuration()
{
    // The report is kept so FormShow can warn from it. The return value repeats its Complete flag.
    Load_Report = enocean::Load_Configuration(DevList, File);
    return Load_Report.Complete;
}

// The variable form's pointers are cleared before the devices go, because they may point into the
// list that is being cancelled.
void EnOceanAccessEditor::Cancel_Devices_List()
{
    Variable_Form.Device = nullptr;
    Variable_Form.Modified_EEP = nullptr;
    Variable_Form.Modified_Var = nullptr;
    enocean::Cancel_Devices_List(DevList);
}

bool EnOceanAccessEditor::Btn_OKClick()
{
    try {
        Save_Configuration();
        Is_Change = false;
        return true;
    } catch (const Error& e) {
        // The editor stays open with the user's edits; without a word the
        // user would only see OK doing nothing.
        m_prompter.Error(e.what());
        return false;
    }
}

// Without changes the editor closes at once and never asks.
bool EnOceanAccessEditor::Cancel_May_Close()
{
    return !Is_Change || m_prompter.Ask_Discard(m_messages.Text(kDiscardChangesMessage));
}

// The list is cancelled first, then the views are emptied, and last both forms are reset, so no
// pre-filled dialog data outlives the configuration.
void EnOceanAccessEditor::Forget_Configuration()
{
    Cancel_Devices_List();
    Is_Change = false;
    Show_EnOcean_Device_List();
    Tree = EnOceanTreeView{};
    Selected_Node = TreeNode{};
    Ind_EEP = -1;
    Ind_Var = -1;
    Grid_Values.fill(std::string());
    Device_Form.Reset();
    Variable_Form.Reset();
}

// ---- device list ----

bool EnOceanAccessEditor::Is_Device_Selected() const
{
    return validIndex(DevList, Selected_Device);
}

// Null when no valid device is selected, so callers test the pointer instead of the index.
TDevice_EnOcean* EnOceanAccessEditor::selectedDevice()
{
    return Is_Device_Selected() ? DevList[size_t(Selected_Device)].get() : nullptr;
}

// Rebuilding the list always clears the selection, so after an add, remove or modify the user
// picks a device again.
void EnOceanAccessEditor::Show_EnOcean_Device_List()
{
    Device_List.clear();
    for (const auto& dev : DevList)
        Device_List.push_back(dev->FId);
    Selected_Device = -1;
}

void EnOceanAccessEditor::LB_ID_Devices_ListClick(int index)
{
    // An index outside the list, such as -1, clears the selection and leaves the tree and grid as
    // they were.
    Selected_Device = validIndex(DevList, index) ? index : -1;
    if (!Is_Device_Selected())
        return;
    // The tree is rebuilt first, which resets Selected_Node. The node is then turned into indexes,
    // and the grid is filled from them, so a fresh click shows the tree with an empty grid.
    Show_EnOcean_TreeView_Uni_SAck(Selected_Device);
    Find_Selected_EEP_Var();
    Show_EnOcean_ASG_EEP_Var();
}

// A double-click on a device modifies it; a double-click with no device selected adds one.
void EnOceanAccessEditor::LB_ID_Devices_ListDblClick()
{
    if (Is_Device_Selected())
        Modify_EnOcean_Device();
    else
        Add_EnOcean_Device();
}

void EnOceanAccessEditor::Btn_DeviceClick(EditorButton button)
{
    switch (button) {
    case EditorButton::Add:
        Add_EnOcean_Device();
        break;
    case EditorButton::Remove:
        Remove_EnOcean_Device();
        break;
    case EditorButton::Modify:
        Modify_EnOcean_Device();
        break;
    }
}

void EnOceanAccessEditor::Add_EnOcean_Device()
{
    Device_Form.Prepare_Add();
    Device_Form.Devices = &DevList;
    Device_Form.Modified_Device = nullptr;
    if (!m_dialogs.Show_Device_Dialog(Device_Form))
        return;
    // The device is built only after the dialog closed with OK; a cancel leaves the list
    // unchanged.
    auto dev = std::make_unique<TDevice_EnOcean>();
    Device_Form.Store_Into(*dev);
    DevList.push_back(std::move(dev));
    Is_Change = true;
    Show_EnOcean_Device_List();
}

void EnOceanAccessEditor::Remove_EnOcean_Device()
{
    if (!Is_Device_Selected())
        return;
    // Only an explicit Yes removes the device; No and Cancel both keep it.
    if (m_prompter.Ask_Discard_Cancel(m_messages.Text(1222)) != Answer::Yes)
        return;
    // Both forms drop pointers to the device before it is erased, since they would otherwise point
    // at freed memory.
    if (Variable_Form.Device == DevList[size_t(Selected_Device)].get()) {
        Variable_Form.Device = nullptr;
        Variable_Form.Modified_EEP = nullptr;
        Variable_Form.Modified_Var = nullptr;
    }
    if (Device_Form.Modified_Device == DevList[size_t(Selected_Device)].get())
        Device_Form.Modified_Device = nullptr;
    // Erasing shifts every later device down one place, which is why the list is rebuilt and the
    // selection cleared afterwards.
    DevList.erase(DevList.begin() + Selected_Device);
    Is_Change = true;
    Show_EnOcean_Device_List();
    // Nothing of the removed device stays on view.
    Tree = EnOceanTreeView{};
    Selected_Node = TreeNode{};
    Ind_EEP = -1;
    Ind_Var = -1;
    Grid_Values.fill(std::string());
}

void EnOceanAccessEditor::Modify_EnOcean_Device()
{
    TDevice_EnOcean* dev = selectedDevice();
    if (!dev)
        return;
    Device_Form.Prepare_Modify(*dev);
    Device_Form.Devices = &DevList;
    Device_Form.Modified_Device = dev;
    if (!m_dialogs.Show_Device_Dialog(Device_Form))
        return;
    Device_Form.Store_Into(*dev);
    Is_Change = true;
    Show_EnOcean_Device_List();
}

// ---- tree and grid ----

const TEepList* EnOceanAccessEditor::activeList(const TDevice_EnOcean& device) const
{
    // Any tab other than the first two, kTabRemote included, falls through to the remote list.
    switch (Active_Tab) {
    case kTabUnidirectional:
        return &device.UnidirectionalList;
    case kTabSmartAck:
        return &device.SmartACKList;
    default:
        return &device.RemoteList;
    }
}

void EnOceanAccessEditor::CT_Uni_Smart_RemoteActiveTabChanged(int tab)
{
    // Switching tab drops the EEP and variable choice, because those indexes belong to the
    // previous tab's list.
    Active_Tab = tab;
    Ind_EEP = -1;
    Ind_Var = -1;
    Show_EnOcean_TreeView_Uni_SAck(Selected_Device);
}

void EnOceanAccessEditor::TW_UniSmart_EEPClick(TreeNode node)
{
    Selected_Node = node;
    Find_Selected_EEP_Var();
    Show_EnOcean_ASG_EEP_Var();
}

std::string EnOceanAccessEditor::Eep_Node_Text(const TRorFunTyp& eep, const shell::MessageTable& messages)
{
    return shell::Format_Message(shell::Msg(kEepNodeMessage, {Hex_Display(eep.FRorgNum), Hex_Display(eep.FFuncNum),
                                                             Hex_Display(eep.FTypeNum)}),
                                 messages);
}

void EnOceanAccessEditor::Show_EnOcean_TreeView_Uni_SAck(int device)
{
    // On the remote tab the tree is left untouched.
    if (Active_Tab != kTabUnidirectional && Active_Tab != kTabSmartAck)
        return;
    Tree = EnOceanTreeView{};
    Selected_Node = TreeNode{};
    if (!validIndex(DevList, device))
        return;
    const TDevice_EnOcean& dev = *DevList[size_t(device)];
    Tree.Has_Root = true;
    Tree.Root = m_messages.Text(Active_Tab == kTabUnidirectional ? kUniRootMessage : kSmartAckRootMessage);
    // One node per EEP and one child per variable, in list order, so tree positions equal list
    // indexes. Find_Selected_EEP_Var relies on that.
    for (const auto& eep : *activeList(dev)) {
        EnOceanTreeView::EepNode node;
        node.Text = Eep_Node_Text(*eep, m_messages);
        for (const auto& var : eep->VariableList)
            node.Variables.push_back(
                shell::Format_Message(shell::Msg(kVariableNodeMessage, {var->FData}), m_messages));
        Tree.Eeps.push_back(std::move(node));
    }
}

void EnOceanAccessEditor::Find_Selected_EEP_Var()
{
    Ind_EEP = -1;
    Ind_Var = -1;
    const TreeNode& n = Selected_Node;
    // Depth -1 (none) or 0 (the root) leaves both indexes at -1. Depth 1 sets only Ind_EEP. Depth
    // 2 sets both when the variable exists, so node {2, 1, 0} gives Ind_EEP 1 and Ind_Var 0.
    if (n.Depth < 1 || !validIndex(Tree.Eeps, n.Eep))
        return;
    if (n.Depth == 1) {
        Ind_EEP = n.Eep;
    } else if (n.Depth == 2 && validIndex(Tree.Eeps[size_t(n.Eep)].Variables, n.Var)) {
        Ind_EEP = n.Eep;
        Ind_Var = n.Var;
    }
}

int EnOceanAccessEditor::Grid_Label_Message(int row)
{
    // Rows 0 to 8 give messages 1213 to 1221, so row 3 gives 1216. Any other row gives -1.
    return row >= 0 && row < kGridRows ? 1213 + row : -1;
}

bool EnOceanAccessEditor::Grid_Row_Is_Heading(int row)
{
    return row == 0 || row == 4;
}

void EnOceanAccessEditor::Show_EnOcean_ASG_EEP_Var()
{
    // The grid is emptied first, so each early return leaves it blank or only partly filled, never
    // showing an earlier selection.
    Grid_Values.fill(std::string());
    const TDevice_EnOcean* dev = selectedDevice();
    if (!dev || Ind_EEP < 0)
        return;
    const TEepList& list = *activeList(*dev);
    if (!validIndex(list, Ind_EEP))
        return;
    const TRorFunTyp& eep = *list[size_t(Ind_EEP)];
    // An EEP the installed catalogue lacks is still shown by its numbers.
    auto orNumber = [](std::string name, int32_t number) {
        return name.empty() ? Hex_Display(number) : name;
    };
    Grid_Values[kRowRorg] = orNumber(m_catalog.Get_Rorg_Name_Str(eep.FRorgNum), eep.FRorgNum);
    Grid_Values[kRowFunc] = orNumber(m_catalog.Get_Func_Name_Str(eep.FRorgNum, eep.FFuncNum), eep.FFuncNum);
    Grid_Values[kRowType] =
        orNumber(m_catalog.Get_Type_Name_Str(eep.FRorgNum, eep.FFuncNum, eep.FTypeNum), eep.FTypeNum);
    // With an EEP node chosen the grid stops here, showing the RORG, FUNC and TYPE rows only.
    if (!validIndex(eep.VariableList, Ind_Var))
        return;
    const TVarEnOcean& var = *eep.VariableList[size_t(Ind_Var)];
    std::string caseName = m_catalog.Get_Case_Name_Str(eep.FRorgNum, eep.FFuncNum, eep.FTypeNum, var.FCaseIndex);
    // Case indexes count from 0 but are shown from 1: case index 2 with no catalogue name shows
    // "3". Widening to 64 bits keeps the +1 from overflowing.
    Grid_Values[kRowCase] = caseName.empty() ? std::to_string(int64_t(var.FCaseIndex) + 1) : caseName;
    Grid_Values[kRowVariable] = var.FData;
    Grid_Values[kRowPosition] = std::to_string(var.FPosition);
    Grid_Values[kRowBitStart] = std::to_string(var.FBitStart);
}

// ---- EEP entries and variables ----

void EnOceanAccessEditor::Btn_VariableClick(EditorButton button)
{
    // Without a device the user gets an error message and no dialog opens.
    if (!Is_Device_Selected()) {
        m_prompter.Error(m_messages.Text(1231));
        return;
    }
    // Every tab other than Unidirectional goes to the Smart ACK handlers.
    const bool uni = Active_Tab == kTabUnidirectional;
    switch (button) {
    case EditorButton::Add:
        uni ? Add_Uni_EnOcean_Variable() : Add_SAck_EnOcean_Variable();
        break;
    case EditorButton::Remove:
        uni ? Remove_Uni_EnOcean_Variable() : Remove_SAck_EnOcean_Variable();
        break;
    case EditorButton::Modify:
        uni ? Modify_Uni_EnOcean_Variable() : Modify_SAck_EnOcean_Variable();
        break;
    }
}

void EnOceanAccessEditor::Add_Uni_EnOcean_Variable() { addVariable(false); }
void EnOceanAccessEditor::Remove_Uni_EnOcean_Variable() { removeVariable(false); }
void EnOceanAccessEditor::Modify_Uni_EnOcean_Variable() { modifyVariable(false); }
// Smart ACK EEPs are added like unidirectional ones, through the variable
// dialog in its Smart ACK mode, so they keep the one form the file knows.
void EnOceanAccessEditor::Add_SAck_EnOcean_Variable() { addVariable(true); }
void EnOceanAccessEditor::Remove_SAck_EnOcean_Variable() { removeVariable(true); }
void EnOceanAccessEditor::Modify_SAck_EnOcean_Variable() { modifyVariable(true); }

void EnOceanAccessEditor::prepareVariableForm(TDevice_EnOcean& device, bool smartAck, int mode,
                                              int modifyEepVar, const TRorFunTyp* eep, const TVarEnOcean* var)
{
    EnOceanVariableForm& f = Variable_Form;
    f.Device = &device;
    f.Uni_SAck = smartAck ? 1 : 0;
    // Mode 0 adds and mode 1 modifies. Modify_EEP_Var 0 targets the EEP entry and 1 targets a
    // variable. The target is named in Modified_EEP or Modified_Var only when modifying. EEP_Index
    // starts at -1, so a choice left from an earlier use is not taken over.
    f.Mode = mode;
    f.Modify_EEP_Var = modifyEepVar;
    f.EEP_Index = -1;
    f.Modified_EEP = mode == 1 && modifyEepVar == 0 ? eep : nullptr;
    f.Modified_Var = mode == 1 && modifyEepVar == 1 ? var : nullptr;
    if (smartAck)
        f.ShowData_SAck_Add_Var(eep, var);
    else
        f.ShowData_Uni_Add_Var(eep, var);
    f.FormShow();
}

void EnOceanAccessEditor::addVariable(bool smartAck)
{
    // The indexes are recomputed from the current node before use. The tree selection only
    // pre-fills the dialog.
    Find_Selected_EEP_Var();
    TDevice_EnOcean* dev = selectedDevice();
    if (!dev)
        return;
    TEepList& list = smartAck ? dev->SmartACKList : dev->UnidirectionalList;
    const TRorFunTyp* eep = validIndex(list, Ind_EEP) ? list[size_t(Ind_EEP)].get() : nullptr;
    const TVarEnOcean* var =
        eep && validIndex(eep->VariableList, Ind_Var) ? eep->VariableList[size_t(Ind_Var)].get() : nullptr;
    prepareVariableForm(*dev, smartAck, 0, 0, eep, var);
    EnOceanVariableForm& f = Variable_Form;
    // A dialog closed with OK but with incomplete choices changes nothing.
    if (!m_dialogs.Show_Variable_Dialog(f) || !f.Choices_Complete())
        return;

    auto newVar = std::make_unique<TVarEnOcean>();
    f.Store_Variable(*newVar);
    // The variable goes under the entry at the dialog's EEP_Index. When that index is -1 or out of
    // range, a new entry is built from the dialog and appended.
    TRorFunTyp* target = validIndex(list, f.EEP_Index) ? list[size_t(f.EEP_Index)].get() : nullptr;
    if (!target) {
        auto entry = std::make_unique<TRorFunTyp>();
        f.Store_EEP(*entry);
        list.push_back(std::move(entry));
        target = list.back().get();
    }
    target->VariableList.push_back(std::move(newVar));
    Is_Change = true;
    Show_EnOcean_TreeView_Uni_SAck(Selected_Device);
}

void EnOceanAccessEditor::removeVariable(bool smartAck)
{
    Find_Selected_EEP_Var();
    TDevice_EnOcean* dev = selectedDevice();
    if (!dev)
        return;
    TEepList& list = smartAck ? dev->SmartACKList : dev->UnidirectionalList;
    const int offset = smartAck ? kSmartAckMessageOffset : 0;
    // The form may still name an entry or variable of its last use.
    Variable_Form.Modified_EEP = nullptr;
    Variable_Form.Modified_Var = nullptr;
    // With an EEP node chosen, the whole entry goes after one question, worded by whether it still
    // has variables. With a variable node chosen, only that variable goes.
    if (validIndex(list, Ind_EEP)) {
        TRorFunTyp& eep = *list[size_t(Ind_EEP)];
        if (Ind_Var < 0) {
            int question = eep.VariableList.empty() ? kRemoveEepMessage : kRemoveEepWithVarsMessage;
            if (m_prompter.Ask_Discard_Cancel(m_messages.Text(question + offset)) == Answer::Yes) {
                list.erase(list.begin() + Ind_EEP);
                Is_Change = true;
            }
        } else if (validIndex(eep.VariableList, Ind_Var)) {
            if (m_prompter.Ask_Discard_Cancel(m_messages.Text(kRemoveVarMessage + offset)) == Answer::Yes) {
                eep.VariableList.erase(eep.VariableList.begin() + Ind_Var);
                Is_Change = true;
            }
        }
    }
    // The tree is rebuilt even when nothing was removed, and the rebuild also clears
    // Selected_Node.
    Show_EnOcean_TreeView_Uni_SAck(Selected_Device);
}

void EnOceanAccessEditor::modifyVariable(bool smartAck)
{
    Find_Selected_EEP_Var();
    TDevice_EnOcean* dev = selectedDevice();
    if (!dev)
        return;
    TEepList& list = smartAck ? dev->SmartACKList : dev->UnidirectionalList;
    // Modifying needs an EEP node or a variable node; with the root or nothing chosen it does
    // nothing.
    if (!validIndex(list, Ind_EEP))
        return;
    TRorFunTyp& eep = *list[size_t(Ind_EEP)];
    EnOceanVariableForm& f = Variable_Form;

    if (Ind_Var < 0) {
        // A new EEP cannot keep variables chosen from the old one's cases, so
        // the user agrees to lose them before the dialog opens; they go only
        // once the dialog is confirmed.
        const bool hadVariables = !eep.VariableList.empty();
        if (hadVariables) {
            const int offset = smartAck ? kSmartAckMessageOffset : 0;
            if (m_prompter.Ask_Discard_Cancel(m_messages.Text(kRemoveVarsOfEepMessage + offset)) != Answer::Yes)
                return;
        }
        prepareVariableForm(*dev, smartAck, 1, 0, &eep, nullptr);
        if (!m_dialogs.Show_Variable_Dialog(f) || !f.Choices_Complete())
            return;
        if (hadVariables)
            eep.VariableList.clear();
        // The existing entry is overwritten in place, so it keeps its position in the list.
        f.Store_EEP(eep);
        Is_Change = true;
        Show_EnOcean_TreeView_Uni_SAck(Selected_Device);
        return;
    }

    // The variable is changed in place under the same EEP entry.
    if (!validIndex(eep.VariableList, Ind_Var))
        return;
    TVarEnOcean& var = *eep.VariableList[size_t(Ind_Var)];
    prepareVariableForm(*dev, smartAck, 1, 1, &eep, &var);
    if (!m_dialogs.Show_Variable_Dialog(f) || !f.Choices_Complete())
        return;
    f.Store_Variable(var);
    Is_Change = true;
    Show_EnOcean_TreeView_Uni_SAck(Selected_Device);
}

// ---- learning ----

bool EnOceanAccessEditor::Learn_Device(const std::string& id, const TRorFunTyp* eep)
{
    // The dialog opens as for adding, with the ID from the telegram already filled in.
    Device_Form.Prepare_Add();
    Device_Form.ID = id;
    if (!m_dialogs.Show_Device_Dialog(Device_Form))
        return false;
    auto dev = std::make_unique<TDevice_EnOcean>();
    Device_Form.Store_Into(*dev);
    DevList.push_back(std::move(dev));
    Show_EnOcean_Device_List();
    // Switching to the unidirectional tab and clicking the new last line selects the learned
    // device and builds its tree.
    CT_Uni_Smart_RemoteActiveTabChanged(kTabUnidirectional);
    LB_ID_Devices_ListClick(int(DevList.size()) - 1);
    // Without an EEP the learned device is kept with no entries.
    if (!eep)
        return true;
    // As adding a variable with no EEP chosen in the tree, but with the
    // announced EEP chosen in the dialog.
    TDevice_EnOcean& device = *DevList.back();
    Ind_EEP = -1;
    Ind_Var = -1;
    prepareVariableForm(device, false, 0, 0, eep, nullptr);
    EnOceanVariableForm& f = Variable_Form;
    // A cancel here still returns true, because the device has already been added.
    if (!m_dialogs.Show_Variable_Dialog(f) || !f.Choices_Complete())
        return true;
    auto newVar = std::make_unique<TVarEnOcean>();
    f.Store_Variable(*newVar);
    TEepList& list = device.UnidirectionalList;
    // The variable is placed as in addVariable: under the dialog's chosen entry, or under a new
    // entry built from the dialog.
    TRorFunTyp* target = validIndex(list, f.EEP_Index) ? list[size_t(f.EEP_Index)].get() : nullptr;
    if (!target) {
        auto entry = std::make_unique<TRorFunTyp>();
        f.Store_EEP(*entry);
        list.push_back(std::move(entry));
        target = list.back().get();
    }
    target->VariableList.push_back(std::move(newVar));
    Show_EnOcean_TreeView_Uni_SAck(Selected_Device);
    return true;
}

} // namespace fabrello::enocean
