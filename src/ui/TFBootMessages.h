#pragma once
// Message-table indexes of the update dialog (by serial port or by Ethernet).
namespace fabrello::ui::boot_msg {

enum : int {
    kFindingsButton = 76,        // "Check: %1 error(s), %2 warning(s), %3 note(s)"
    kFindingsHint = 77,          // "Show the findings of the configuration check"
    kSerialTitle = 900,          // "Update Device by Serial"
    kSerialDescription = 901,    // "Update Device Using the Serial Port"
    kEthernetTitle = 902,        // "Update Device by Ethernet (UDP)"
    kEthernetDescription = 903,  // "Update Device Using the Ethernet Port"
    kIpAddress = 906,            // "Insert the IP Address of Device"
    kDeviceList = 909,           // "List of Devices Find in Network"
    kSearch = 910,               // "Search"
    kIpColumn = 911,             // "IP Address"
    kMacColumn = 912,            // "MAC Address"
    kFindAll = 913,              // "Find all Corvane Devices"
    kUpdateOption = 914,         // "Select Update Options"
    kReadBack = 918,             // "Read Back"
    kCancel = 919,               // "Cancel"
    kUpdate = 920,               // "Execute Update Firmware"
    kIpByteHint = 921,           // "Insert first byte of IP Address"; the four bytes are kIpByteHint ... kIpByteHint + 3
    kSearchHint = 929,           // "Serch Corvane Device in Network"
    kDeviceListHint = 930,       // "Select a device in the list"
    kFindAllHint = 931,          // "Enable or disable the option to find all Corvane Devices"
    kUpdateOptionHint = 932,     // "Select the operation to do in update"
    kReadBackHint = 933,         // "Enable or disable the possibility to read back the Firmware/Configuration"
    kCancelHint = 934,           // "Exit without to do the Update"
    kUpdateHint = 935,           // "Start the update of Device"
    kUpdaterRunning = 944,       // "The update program is running. Waiting for it to end (at most 150 seconds)..."
};

} // namespace fabrello::ui::boot_msg
