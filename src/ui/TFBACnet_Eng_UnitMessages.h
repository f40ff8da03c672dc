#pragma once
// Message-table indexes of the dialog that chooses a BACnet engineering unit.
namespace fabrello::ui::eng_unit_msg {

enum : int {
    kTitle = 2000,        // "Select the BACnet Engineering Unit"
    kDescription = 2001,  // "Select the BACnet Engineering Unit"
    kOk = 2002,           // "OK"
    kCancel = 2003,       // "Cancel"
    kSelectedUnit = 2004, // "Selected BACnet Engineering Unit"
    kNewUnit = 2005,      // "Select a New BACnet Engineering Unit"
    kType = 2006,         // "Select the Type"
    kUnit = 2007,         // "Select Unit"
    kChoose = 2008,       // "Select Engineering Unit"
};

} // namespace fabrello::ui::eng_unit_msg
