#pragma once
// Message-table indexes of the dialog that creates a new configuration.
namespace fabrello::ui::new_project_msg {

enum : int {
    kTitle = 100,        // "Create New Configuration"
    kDescription = 101,  // "Create New Configuration"
    kNameLabel = 102,    // "Name of the new Configuration"
    kOk = 103,           // "OK"
    kCancel = 104,       // "Cancel"
    kNameHint = 108,     // "Insert here the name of new configuration"
    kOkHint = 109,       // "Confirm the Name of new Configuration"
    kCancelHint = 110,   // "Cancel the New Configuration"
};

} // namespace fabrello::ui::new_project_msg
