/*
 * Keeps the EnOcean variable dialog's state as five boxes whose chosen positions index straight
 * into the catalogue's nested lists. Each Chosen_ lookup walks from RORG down to the data field
 * and returns nullptr at the first box with no valid position. Choose stores a position and runs
 * CB_EEP_Var_Change, which empties every box below it and refills the next one from the newly
 * chosen entry. fillFrom relies on this by choosing from the top down. Check_Data validates on OK
 * and records EEP_Index for the caller.
 */
#include "enocean/VariableForm.h"

#include "base/IntFromText.h"
#include "base/Text.h"
#include "shell/Message.h"

#include <optional>

namespace fabrello::enocean {

const std::array<const char*, 8> kBitStartItems = {"0", "1", "2", "3", "4", "5", "6", "7"};

namespace {

// Bounds-checked lookup into a list of owning pointers. A position of -1 or one past the end gives
// nullptr, so an empty box and a stale position are handled the same way.
template <typename List>
auto at(const List& list, int index) -> decltype(list[0].get())
{
    if (index < 0 || size_t(index) >= list.size())
        return nullptr;
    return list[size_t(index)].get();
}

} // namespace

EnOceanVariableForm::EnOceanVariableForm(const TCatalog_EnOcean& catalog) : m_catalog(catalog)
{
    // Only the RORG box is filled here; the boxes below stay empty until a choice cascades into
    // them.
    box(VarBox::Rorg).Items = m_catalog.Rorg_SL;
}

void EnOceanVariableForm::Refresh_Rorg_Items()
{
    // An unchanged catalogue keeps the current choices. With different items, the old positions
    // would point at other entries, so the choice is cleared, which also empties every lower box.
    if (box(VarBox::Rorg).Items == m_catalog.Rorg_SL)
        return;
    box(VarBox::Rorg).Items = m_catalog.Rorg_SL;
    Choose(VarBox::Rorg, -1);
}

void EnOceanVariableForm::empty(VarBox b)
{
    VarBoxState& s = box(b);
    s.Items.clear();
    s.Index = -1;
    s.Placeholder.clear();
}

void EnOceanVariableForm::Choose(VarBox b, int index)
{
    VarBoxState& s = box(b);
    // Index is always -1 or a valid position in Items; for example, position 5 with 3 items
    // becomes -1.
    s.Index = index >= 0 && size_t(index) < s.Items.size() ? index : -1;
    s.Placeholder.clear();
    CB_EEP_Var_Change(b);
}

void EnOceanVariableForm::CB_EEP_Var_Change(VarBox b)
{
    // The target is emptied first, so a null parent entry leaves it with no items and no choice.
    auto refill = [this](VarBox target, const std::vector<std::string>* items) {
        empty(target);
        if (items)
            box(target).Items = *items;
    };
    switch (b) {
    case VarBox::Rorg: {
        const TRorg* r = Chosen_Rorg();
        refill(VarBox::Func, r ? &r->Func_SL : nullptr);
        empty(VarBox::Type);
        empty(VarBox::Case);
        empty(VarBox::Variable);
        break;
    }
    case VarBox::Func: {
        const TFunc* f = Chosen_Func();
        refill(VarBox::Type, f ? &f->Type_SL : nullptr);
        empty(VarBox::Case);
        empty(VarBox::Variable);
        break;
    }
    case VarBox::Type: {
        const TType* t = Chosen_Type();
        refill(VarBox::Case, t ? &t->Case_SL : nullptr);
        empty(VarBox::Variable);
        break;
    }
    case VarBox::Case: {
        const TCase* c = Chosen_Case();
        refill(VarBox::Variable, c ? &c->DataField_SL : nullptr);
        break;
    }
    // The variable has no box below it, and returning here keeps Position and BitStart, which a
    // change in any higher box resets.
    case VarBox::Variable:
        return;
    }
    Position.clear();
    BitStart = 0;
}

void EnOceanVariableForm::Reset()
{
    Uni_SAck = 0;
    Mode = 0;
    Modify_EEP_Var = 0;
    EEP_Index = -1;
    Device = nullptr;
    Modified_Var = nullptr;
    Modified_EEP = nullptr;
    Choose(VarBox::Rorg, -1);
    box(VarBox::Rorg).Placeholder.clear();
    Position.clear();
    BitStart = 0;
}

const TRorg* EnOceanVariableForm::Chosen_Rorg() const
{
    return at(m_catalog.List_Rorg, Box(VarBox::Rorg).Index);
}

const TFunc* EnOceanVariableForm::Chosen_Func() const
{
    const TRorg* r = Chosen_Rorg();
    return r ? at(r->List_Func, Box(VarBox::Func).Index) : nullptr;
}

const TType* EnOceanVariableForm::Chosen_Type() const
{
    const TFunc* f = Chosen_Func();
    return f ? at(f->List_Type, Box(VarBox::Type).Index) : nullptr;
}

const TCase* EnOceanVariableForm::Chosen_Case() const
{
    const TType* t = Chosen_Type();
    return t ? at(t->List_Case, Box(VarBox::Case).Index) : nullptr;
}

const TDataField* EnOceanVariableForm::Chosen_DataField() const
{
    const TCase* c = Chosen_Case();
    return c ? at(c->List_DataField, Box(VarBox::Variable).Index) : nullptr;
}

void EnOceanVariableForm::FormShow()
{
    // Each box is chosen only when its position differs, because Choose would otherwise cascade
    // and wipe the TYPE, case and variable already chosen.
    if (Uni_SAck == 1) {
        if (Box(VarBox::Rorg).Index != kSmartAckRorgPosition)
            Choose(VarBox::Rorg, kSmartAckRorgPosition);
        if (Box(VarBox::Func).Index != kSmartAckFuncPosition)
            Choose(VarBox::Func, kSmartAckFuncPosition);
    }
    const bool modifyEep = Mode == 1 && Modify_EEP_Var == 0;
    const bool modifyVar = Mode == 1 && Modify_EEP_Var == 1;
    box(VarBox::Rorg).Enabled = !modifyVar && Uni_SAck == 0;
    box(VarBox::Func).Enabled = !modifyVar && Uni_SAck == 0;
    box(VarBox::Type).Enabled = !modifyVar;
    // Editing only the EEP needs no case, variable or position, so these are cleared and their
    // boxes disabled.
    if (modifyEep) {
        empty(VarBox::Case);
        empty(VarBox::Variable);
        Position.clear();
    }
    box(VarBox::Case).Enabled = !modifyEep;
    box(VarBox::Variable).Enabled = !modifyEep;
    Position_Enabled = !modifyEep;
    // The bit start is not offered: every variable starts at bit 0 of its byte.
    BitStart = 0;
    BitStart_Enabled = false;
}

int EnOceanVariableForm::Title_Message() const
{
    // 1100 is for adding, 1101 for modifying an EEP and 1102 for modifying a variable; the
    // descriptions are 1103 to 1105.
    if (Mode == 1)
        return Modify_EEP_Var == 1 ? 1102 : 1101;
    return 1100;
}

int EnOceanVariableForm::Description_Message() const
{
    return Title_Message() + 3;
}

void EnOceanVariableForm::fillFrom(const TRorFunTyp& eep, const TVarEnOcean* var)
{
    // Each level is looked up by number only once the level above resolved, and each Choose fills
    // the next box before that box is chosen.
    const int r = m_catalog.Get_RorgNum_Index(eep.FRorgNum);
    Choose(VarBox::Rorg, r);
    const int f = Chosen_Rorg() ? m_catalog.Get_FuncNum_Index(eep.FRorgNum, eep.FFuncNum) : -1;
    Choose(VarBox::Func, f);
    const int t = Chosen_Func() ? m_catalog.Get_TypeNum_Index(eep.FRorgNum, eep.FFuncNum, eep.FTypeNum) : -1;
    Choose(VarBox::Type, t);
    // An entry the catalogue lacks is shown by what the project holds, so the
    // user sees it and can still pick a replacement.
    if (!Chosen_Rorg())
        box(VarBox::Rorg).Placeholder = Hex_Display(eep.FRorgNum);
    if (!Chosen_Func())
        box(VarBox::Func).Placeholder = Hex_Display(eep.FFuncNum);
    if (!Chosen_Type())
        box(VarBox::Type).Placeholder = Hex_Display(eep.FTypeNum);
    if (!var)
        return;

    // The stored case index is used directly as a position. If it is out of range, Choose makes it
    // -1, which leaves the variable unchosen with a placeholder.
    Choose(VarBox::Case, Chosen_Type() ? var->FCaseIndex : -1);
    const int d = Chosen_Case() ? m_catalog.Get_DataField_Index(eep.FRorgNum, eep.FFuncNum, eep.FTypeNum,
                                                                var->FCaseIndex, var->FData)
                                : -1;
    Choose(VarBox::Variable, d);
    if (!Chosen_Case())
        box(VarBox::Case).Placeholder = std::to_string(int64_t(var->FCaseIndex) + 1);
    if (!Chosen_DataField())
        box(VarBox::Variable).Placeholder = var->FData;
    Position = std::to_string(var->FPosition);
    // A stored bit start outside 0 to 7 falls back to 0, because BitStart is a position in
    // kBitStartItems.
    BitStart = var->FBitStart >= 0 && var->FBitStart < int(kBitStartItems.size()) ? var->FBitStart : 0;
}

void EnOceanVariableForm::ShowData_Uni_Add_Var(const TRorFunTyp* eep, const TVarEnOcean* var)
{
    if (eep)
        fillFrom(*eep, var);
}

void EnOceanVariableForm::ShowData_SAck_Add_Var(const TRorFunTyp* eep, const TVarEnOcean* var)
{
    if (!eep)
        return;
    // An entry is pre-filled only when it lies at the fixed Smart ACK RORG and FUNC positions.
    const int r = m_catalog.Get_RorgNum_Index(eep->FRorgNum);
    const int f = r >= 0 ? m_catalog.Get_FuncNum_Index(eep->FRorgNum, eep->FFuncNum) : -1;
    if (r == kSmartAckRorgPosition && f == kSmartAckFuncPosition) {
        fillFrom(*eep, var);
        return;
    }
    // An entry outside the Smart ACK FUNC is not pre-filled; the fixed RORG and
    // FUNC are chosen instead.
    Choose(VarBox::Rorg, kSmartAckRorgPosition);
    Choose(VarBox::Func, kSmartAckFuncPosition);
}

bool EnOceanVariableForm::Choices_Complete() const
{
    const bool modifyEep = Mode == 1 && Modify_EEP_Var == 0;
    // Modifying an EEP needs only TYPE. Every other mode needs the data field, which resolves only
    // when all four boxes above it are chosen.
    return modifyEep ? Chosen_Type() != nullptr : Chosen_DataField() != nullptr;
}

const TEepList* EnOceanVariableForm::searchedList() const
{
    if (!Device)
        return nullptr;
    return Uni_SAck == 1 ? &Device->SmartACKList : &Device->UnidirectionalList;
}

bool EnOceanVariableForm::ISNewEEP(int& Index) const
{
    Index = -1;
    const TRorg* r = Chosen_Rorg();
    const TFunc* f = Chosen_Func();
    const TType* t = Chosen_Type();
    const TEepList* list = searchedList();
    // With no device, the EEP counts as new with Index -1.
    if (!r || !f || !t || !list)
        return true;
    for (size_t i = 0; i < list->size(); ++i) {
        const TRorFunTyp& e = *(*list)[i];
        // Entries match by catalogue numbers, not positions, and the search stops at the first
        // match.
        if (e.FRorgNum == r->FNumber && e.FFuncNum == f->FNumber && e.FTypeNum == t->FNumber) {
            Index = int(i);
            return false;
        }
    }
    return true;
}

bool EnOceanVariableForm::Check_Var(int Index) const
{
    const TEepList* list = searchedList();
    const TDataField* field = Chosen_DataField();
    if (!list || !field)
        return true;
    // Index -1, which means a new EEP, gives no entry and therefore no duplicate.
    const TRorFunTyp* eep = at(*list, Index);
    if (!eep)
        return true;
    const int caseIndex = Box(VarBox::Case).Index;
    for (const auto& v : eep->VariableList)
        if (v.get() != Modified_Var && v->FCaseIndex == caseIndex && v->FData == field->FData)
            return false;
    return true;
}

bool EnOceanVariableForm::Check_Data(Prompter& prompter, const shell::MessageTable& messages)
{
    EEP_Index = -1;
    const bool modifyVar = Mode == 1 && Modify_EEP_Var == 1;
    // Confirmation waits for the choices the operation needs; the editor never
    // has to look up a catalogue entry that was not chosen.
    if (!Chosen_Type()) {
        // Modifying a variable keeps its EEP, so the only way to miss it is a
        // catalogue that does not hold that EEP.
        prompter.Error(messages.Text(modifyVar ? 1130 : 1128));
        return false;
    }
    if (!Choices_Complete()) {
        prompter.Error(messages.Text(1129));
        return false;
    }
    const bool storesVariable = !(Mode == 1 && Modify_EEP_Var == 0);
    if (storesVariable) {
        const std::optional<int32_t> position = Try_Int_From_Text(Position);
        // Position is a byte index into the data array: text that is not a number, a negative
        // number or one past the last byte is refused.
        if (!position || *position < 0 || *position >= kDataArrayBytes) {
            prompter.Error(messages.Text(1131));
            return false;
        }
        const TDataField* field = Chosen_DataField();
        // For example, byte position 3 with bit start 0 and a 16-bit field ends at bit 40, so the
        // array must hold at least 5 bytes. The 64-bit sum cannot overflow.
        const int64_t endBit = int64_t(*position) * 8 + BitStart + (field ? field->FBitSize : 0);
        if (endBit > int64_t(kDataArrayBytes) * 8) {
            prompter.Error(shell::Format_Message(
                shell::Msg(1132, {std::to_string(field ? field->FBitSize : 0), std::to_string(*position),
                                  std::to_string(BitStart)}),
                messages));
            return false;
        }
    }
    const bool isNew = ISNewEEP(EEP_Index);
    // Modifying an EEP entry changes its numbers in place: the device keeps
    // as many entries as before, so the limit only stops a new entry.
    const bool addsEntry = !(Mode == 1 && Modify_EEP_Var == 0 && Modified_EEP);
    if (isNew && addsEntry && Device && Device->Eep_Count() >= kMaxEeps) {
        prompter.Error(messages.Text(1126));
        return false;
    }
    // Only an EEP already on the device can hold a clashing variable.
    if (!isNew && !Check_Var(EEP_Index)) {
        prompter.Error(messages.Text(1127));
        return false;
    }
    return true;
}

bool EnOceanVariableForm::Store_EEP(TRorFunTyp& eep) const
{
    const TRorg* r = Chosen_Rorg();
    const TFunc* f = Chosen_Func();
    const TType* t = Chosen_Type();
    if (!r || !f || !t)
        return false;
    // Catalogue numbers are stored rather than positions; fillFrom finds the positions again by
    // these numbers.
    eep.FRorgNum = r->FNumber;
    eep.FFuncNum = f->FNumber;
    eep.FTypeNum = t->FNumber;
    return true;
}

bool EnOceanVariableForm::Store_Variable(TVarEnOcean& var) const
{
    const TDataField* field = Chosen_DataField();
    if (!field)
        return false;
    // The case is stored as its position in the case list, and fillFrom reads it back as a
    // position.
    var.FCaseIndex = Box(VarBox::Case).Index;
    var.FData = field->FData;
    var.FBitOffs = field->FBitOffs;
    var.FBitSize = field->FBitSize;
    // Check_Data refuses a Position that is not a number within the array, so the text is checked
    // before it is stored.
    var.FPosition = Int_From_Text(Position, 0);
    var.FBitStart = BitStart;
    return true;
}

} // namespace fabrello::enocean
