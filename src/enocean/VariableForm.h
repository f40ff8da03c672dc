#pragma once
// What the EnOcean variable dialog decides, without its window: the five
// catalogue choices (RORG, FUNC, TYPE, case, variable) with their cascade, the
// position and bit start, the pre-fill from a configured EEP or variable, the
// enabling rules of each mode, and the check on OK. Choices are positions in
// the display lists of the catalogue, so they address its entries directly.
// The dialog only mirrors Box() into its combo boxes and calls Choose().
#include "shell/DataArraySize.h"

#include "base/Prompter.h"
#include "enocean/Catalog.h"
#include "enocean/EnOceanModel.h"
#include "shell/MessageTable.h"

#include <array>
#include <string>
#include <vector>

namespace fabrello::enocean {

enum class VarBox { Rorg, Func, Type, Case, Variable };
constexpr int kVarBoxCount = 5;

extern const std::array<const char*, 8> kBitStartItems; // "0" to "7"

// Smart ACK EEPs are offered from one RORG and one FUNC of the catalogue,
// by their positions in it.
constexpr int kSmartAckRorgPosition = 3;
constexpr int kSmartAckFuncPosition = 9;

using shell::kDataArrayBytes;

struct VarBoxState {
    std::vector<std::string> Items;
    int Index = -1; // chosen position in Items, -1 for none
    bool Enabled = true;
    // What the configured entry holds when the installed catalogue lacks it (a
    // project made with another catalogue): the number in hexadecimal, the case
    // number, or the data name as stored. Shown in the empty box; cleared as
    // soon as the box gets a choice or is emptied by the cascade.
    std::string Placeholder;
};

class EnOceanVariableForm {
public:
    // Fills the RORG items from the catalogue, which is read before any dialog is made.
    explicit EnOceanVariableForm(const TCatalog_EnOcean& catalog);

    int Uni_SAck = 0;        // 0 unidirectional, 1 Smart ACK: the device list the checks search
    int Mode = 0;            // 0 add, 1 modify
    int Modify_EEP_Var = 0;  // with Mode 1: 0 modify the EEP, 1 modify a variable
    int EEP_Index = -1;      // after Check_Data: the matching EEP entry of the device, -1 if new
    const TDevice_EnOcean* Device = nullptr; // the editor's selected device
    // The variable being modified (modify-variable mode), nullptr otherwise:
    // it is never its own duplicate.
    const TVarEnOcean* Modified_Var = nullptr;
    // The EEP entry being modified (modify-EEP mode), nullptr otherwise: its new
    // numbers take no new place among the device's EEPs.
    const TRorFunTyp* Modified_EEP = nullptr;

    std::string Position;    // text of E_Var_Position
    bool Position_Enabled = true;
    int BitStart = 0;        // position in kBitStartItems
    bool BitStart_Enabled = false;

    const VarBoxState& Box(VarBox box) const { return m_boxes[int(box)]; }

    // Takes the RORG items from the catalogue again when they differ from it
    // (a catalogue read after the form was made); the choices then start anew.
    void Refresh_Rorg_Items();

    // A choice in one box (a position in its items, -1 for none) and the
    // cascade it starts: the boxes below are emptied or refilled.
    void Choose(VarBox box, int index);
    // The cascade for a changed box (CB_EEP_Var_Change).
    void CB_EEP_Var_Change(VarBox box);

    // The mode rules applied when the dialog is shown (titles, enabling).
    void FormShow();
    int Title_Message() const;
    int Description_Message() const;

    // Pre-fill from a configured EEP entry and, when given, one of its variables.
    // Without an entry the choices of the previous use stay. Entries the
    // catalogue lacks leave their boxes unchosen with a placeholder.
    void ShowData_Uni_Add_Var(const TRorFunTyp* eep, const TVarEnOcean* var);
    void ShowData_SAck_Add_Var(const TRorFunTyp* eep, const TVarEnOcean* var);

    // Back to the state of a dialog never used (another configuration was
    // opened): no choices, empty position, nothing referring to a device.
    void Reset();

    // The catalogue entries of the current choices, or nullptr.
    const TRorg* Chosen_Rorg() const;
    const TFunc* Chosen_Func() const;
    const TType* Chosen_Type() const;
    const TCase* Chosen_Case() const;
    const TDataField* Chosen_DataField() const;

    // Whether every choice the current mode's operation needs is made: the EEP
    // always, and the case and variable unless only the EEP is modified.
    bool Choices_Complete() const;

    // Whether the chosen EEP is new to the device; Index is the first matching
    // entry of the searched list, or -1.
    bool ISNewEEP(int& Index) const;
    // False when entry Index of the searched list already holds another variable
    // with the chosen case and data name (the variable being modified is not
    // compared with itself).
    bool Check_Var(int Index) const;
    // The check on OK: complete choices (1128, 1129, 1130), a Position that is
    // a number inside the data array (1131) and a value whose bits end inside
    // it (1132) where the operation stores a variable, the 4-EEP limit (1126,
    // only when a new entry would be added), duplicates (1127). Sets EEP_Index.
    bool Check_Data(Prompter& prompter, const shell::MessageTable& messages);

    // The chosen EEP numbers into an entry; false (nothing changed) when the
    // EEP is not chosen.
    bool Store_EEP(TRorFunTyp& eep) const;
    // Case, data field, position and bit start into a variable; false (nothing
    // changed) when the choices are incomplete.
    bool Store_Variable(TVarEnOcean& var) const;

private:
    VarBoxState& box(VarBox b) { return m_boxes[int(b)]; }
    void empty(VarBox b);
    void fillFrom(const TRorFunTyp& eep, const TVarEnOcean* var);
    const TEepList* searchedList() const;

    const TCatalog_EnOcean& m_catalog;
    std::array<VarBoxState, kVarBoxCount> m_boxes;
};

} // namespace fabrello::enocean
