#pragma once
// Message-table indexes of the EnOcean device dialog (its title and
// description come with the dialog's layout).
namespace fabrello::ui::enocean_device_msg {

enum : int {
    kModifyTitle = 1001,  // "Modify EnOcean Device" (also the access editor's menu item)
    kOk = 1004,           // "OK"
    kCancel = 1005,       // "Cancel"
    kOkHint = 1006,       // "Confirm and save the EnOcean Device"
    kCancelHint = 1007,   // "Exit without save the EnOcean Device"
    // The nine fields, each a label and its hint, in the order of the form:
    // field i has kIdLabel + 2 * i and kIdHint + 2 * i.
    kIdLabel = 1008,      // "Device ID" (also the access editor's device heading)
    kIdHint = 1009,       // "Insert the ID of EnOcean Device"
};

} // namespace fabrello::ui::enocean_device_msg
