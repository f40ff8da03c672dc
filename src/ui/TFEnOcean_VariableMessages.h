#pragma once
// Message-table indexes of the EnOcean variable dialog (its title and
// description come with the variable form).
namespace fabrello::ui::enocean_variable_msg {

enum : int {
    kOk = 1106,            // "OK"
    kCancel = 1107,        // "Cancel"
    kOkHint = 1108,        // "Confirm and save the EnOcean Variable"
    kCancelHint = 1109,    // "Exit without save the EnOcean Variable"
    kEepHeading = 1110,    // "EEP"
    // The EEP's fields, each a label and its hint: RORG, FUNC and TYPE from
    // kRorgLabel (1111 ... 1116).
    kRorgLabel = 1111,     // "Rorg"
    kVariableHeading = 1117, // "Variable"
    // The variable's fields, each a label and its hint: case, variable,
    // position and bit start from kCaseLabel (1118 ... 1125).
    kCaseLabel = 1118,     // "Case"
};

} // namespace fabrello::ui::enocean_variable_msg
