#pragma once
// Message-table indexes of the dialog that opens an existing configuration.
namespace fabrello::ui::open_conf_msg {

enum : int {
    kTitle = 200,        // "Open Configuration"
    kDescription = 201,  // "Open an Existing Configuration"
    kListLabel = 202,    // "List of Avaliable Configurations"
    kOk = 203,           // "OK"
    kCancel = 204,       // "Cancel"
    kListHint = 205,     // "Select from this list the configuration to open"
    kOkHint = 206,       // "Open the Selected Configuration"
    kCancelHint = 207,   // "Cancel open of Configuration"
};

} // namespace fabrello::ui::open_conf_msg
