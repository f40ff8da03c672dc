#pragma once
// The EnOcean access editor without its window: the device list it holds, the
// operations on devices, EEP entries and variables with their questions, and
// the texts it shows (device list, EEP tree, detail grid). The window mirrors
// these texts into its controls and reports clicks and selections back.
#include "base/Prompter.h"
#include "enocean/Catalog.h"
#include "enocean/DeviceForm.h"
#include "enocean/EnOceanFile.h"
#include "enocean/EnOceanModel.h"
#include "enocean/VariableForm.h"
#include "shell/MessageTable.h"

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace fabrello::enocean {

// Shows the device and variable dialogs. Each returns true only when the
// dialog closed with OK, which it allows only once the form's check passed
// (EnOceanDeviceForm::Check_Data_Device, EnOceanVariableForm::Check_Data).
class EnOceanDialogs {
public:
    virtual ~EnOceanDialogs() = default;
    virtual bool Show_Device_Dialog(EnOceanDeviceForm& form) = 0;
    virtual bool Show_Variable_Dialog(EnOceanVariableForm& form) = 0;
};

enum class EditorButton { Add, Remove, Modify };

// Tabs of the editor; only Unidirectional is offered, the others are hidden.
constexpr int kTabUnidirectional = 0;
constexpr int kTabSmartAck = 1;
constexpr int kTabRemote = 2;
// The caption of tab t is message kTabMessage + t.
constexpr int kTabMessage = 1234;

// A node of the EEP tree: Depth -1 none, 0 the root, 1 the EEP node Eep,
// 2 the variable node Var under the EEP node Eep (positions in tree order).
struct TreeNode {
    int Depth = -1;
    int Eep = -1;
    int Var = -1;
};

struct EnOceanTreeView {
    bool Has_Root = false;
    std::string Root;
    struct EepNode {
        std::string Text;
        std::vector<std::string> Variables;
    };
    std::vector<EepNode> Eeps;
};

// The detail grid: 2 columns, 9 rows; rows 0 and 4 are headings spanning
// both columns, the other rows a label (column 0) and a value (column 1).
constexpr int kGridRows = 9;
using GridValues = std::array<std::string, kGridRows>;
constexpr std::array<int, 2> kGridColumnWidths = {80, 300};
struct GridColour {
    int red, green, blue;
};
constexpr GridColour kGridHeadingColour = {166, 202, 240};
constexpr GridColour kGridLabelColour = {192, 220, 192};

class EnOceanAccessEditor {
public:
    EnOceanAccessEditor(const TCatalog_EnOcean& catalog, const shell::MessageTable& messages,
                        Prompter& prompter, EnOceanDialogs& dialogs);

    TDevList DevList;
    int Ind_EEP = -1;
    int Ind_Var = -1;
    int Active_Tab = kTabUnidirectional;
    int Selected_Device = -1;     // line chosen in the device list, -1 for none
    TreeNode Selected_Node;       // node chosen in the tree

    std::filesystem::path File;   // the project's EnOcean.xml
    EnOceanLoadReport Load_Report; // how the last showing's load went

    // Whether the device list differs from the file since the last showing:
    // set by every completed operation, cleared by loading and saving.
    bool Is_Change = false;

    // What the window shows.
    std::vector<std::string> Device_List; // one line per device: its ID text
    EnOceanTreeView Tree;
    GridValues Grid_Values;               // column 1 of the detail grid

    // The dialogs' forms keep their contents from one use to the next.
    EnOceanDeviceForm Device_Form;
    EnOceanVariableForm Variable_Form;

    // Each showing starts from the file. A load that stops part-way is shown
    // as a warning: saving would keep only the devices that were read.
    void FormShow(const std::filesystem::path& file);
    // Throws fabrello::Error when the file cannot be written.
    void Save_Configuration();
    bool Load_Configuration();
    void Cancel_Devices_List();

    // OK: saves; true when the editor may close. A failed save is shown and
    // the editor stays open with its data.
    bool Btn_OKClick();
    // Cancel, Escape or the close box: true when the editor may close. With
    // changes it asks first (message 1233, No is the default).
    bool Cancel_May_Close();

    // Another configuration was opened or created: nothing of the previous one
    // stays, neither the devices, tree and grid nor what the device and
    // variable dialogs would show pre-filled.
    void Forget_Configuration();

    // Device list.
    bool Is_Device_Selected() const;
    void Show_EnOcean_Device_List();
    void LB_ID_Devices_ListClick(int index);
    void LB_ID_Devices_ListDblClick();
    void Btn_DeviceClick(EditorButton button);
    void Add_EnOcean_Device();
    void Remove_EnOcean_Device();
    void Modify_EnOcean_Device();

    // Tabs, tree and grid.
    void CT_Uni_Smart_RemoteActiveTabChanged(int tab);
    void TW_UniSmart_EEPClick(TreeNode node);
    void Show_EnOcean_TreeView_Uni_SAck(int device);
    void Find_Selected_EEP_Var();
    void Show_EnOcean_ASG_EEP_Var();
    static int Grid_Label_Message(int row); // 1213 to 1221
    static bool Grid_Row_Is_Heading(int row);

    // EEP entries and variables of the selected device.
    void Btn_VariableClick(EditorButton button);
    void Add_Uni_EnOcean_Variable();
    void Remove_Uni_EnOcean_Variable();
    void Modify_Uni_EnOcean_Variable();
    void Add_SAck_EnOcean_Variable();
    void Remove_SAck_EnOcean_Variable();
    void Modify_SAck_EnOcean_Variable();

    // Learning: adds a device whose ID a telegram told through the device
    // dialog with that ID filled in and, when 'eep' is given, then a variable of
    // that EEP through the variable dialog with the EEP chosen. Returns false
    // when the device dialog was cancelled (nothing added); a cancelled variable
    // dialog keeps the new device. The new device ends up selected.
    bool Learn_Device(const std::string& id, const TRorFunTyp* eep);

    // The text of an EEP node: "EEP - RORG : 0x.. FUNC : 0x.. TYPE : 0x.."
    // in the table's language.
    static std::string Eep_Node_Text(const TRorFunTyp& eep, const shell::MessageTable& messages);

private:
    TDevice_EnOcean* selectedDevice();
    const TEepList* activeList(const TDevice_EnOcean& device) const;
    void addVariable(bool smartAck);
    void removeVariable(bool smartAck);
    void modifyVariable(bool smartAck);
    void prepareVariableForm(TDevice_EnOcean& device, bool smartAck, int mode, int modifyEepVar,
                             const TRorFunTyp* eep, const TVarEnOcean* var);

    const TCatalog_EnOcean& m_catalog;
    const shell::MessageTable& m_messages;
    Prompter& m_prompter;
    EnOceanDialogs& m_dialogs;
};

} // namespace fabrello::enocean
