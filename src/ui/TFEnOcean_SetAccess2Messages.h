#pragma once
// Message-table indexes of the EnOcean access editor's own texts (its tabs and
// grid captions come from the editor's rules, learning's from ListenTexts.h).
namespace fabrello::ui::enocean_access_msg {

enum : int {
    kTitle = 1200,           // "EnOcean Set Access"
    kDescription = 1201,     // "EnOcean Set Access"
    kOk = 1202,              // "OK"
    kCancel = 1203,          // "Cancel"
    kOkHint = 1204,          // "Confirm and save the EnOcean Network"
    kCancelHint = 1205,      // "Exit without save the EnOcean Network"
    kDeviceList = 1206,      // "ID Devices List"
    // The six operation buttons, in this order from kAddDevice.
    kAddDevice = 1207,       // "Add EnOcean Device"
    kRemoveDevice = 1208,    // "Remove EnOcean Device"
    kModifyDevice = 1209,    // "Modify Enocean Device"
    kAddVariable = 1210,     // "Add EnOcean Variable"
    kRemoveVariable = 1211,  // "Remove EnOcean Variable"
    kModifyVariable = 1212,  // "Modify EnOcean Variable"
};

} // namespace fabrello::ui::enocean_access_msg
