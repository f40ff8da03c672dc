#pragma once
// Message-table indexes of the communication settings dialog's own texts (the
// captions and hints of its panels come with the panel rows).
namespace fabrello::ui::pargen_msg {

enum : int {
    kTitle = 400,        // "Set Communication"
    kDescription = 401,  // "Set Communication Setting"
    kOk = 402,           // "OK"
    kCancel = 403,       // "Cancel"
    kOkHint = 404,       // "Confirm and Save the current configuration"
    kCancelHint = 405,   // "Exit and Discard the current configuration"
};

} // namespace fabrello::ui::pargen_msg
