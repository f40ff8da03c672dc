#pragma once
// Message-table indexes of the dialog that names the PROFINET XML (GSDML) file.
namespace fabrello::ui::profinet_file_msg {

enum : int {
    kTitle = 1800,        // "PROFINET XML File Name"
    kDescription = 1801,  // "Create the PROFINET XML GSD File"
    kOk = 1802,           // "OK"
    kCancel = 1803,       // "Cancel"
    kFileName = 1804,     // "Select the PROFINET XML File Name"
    kFixedPart = 1805,    // "Fixed Part" (before the user part)
    kUserPart = 1806,     // "User Part"
    kFixedPart2 = 1807,   // "Fixed Part" (after the user part)
    kUserPartHint = 1808, // "Insert here the User part of GSDML file"
    kOkHint = 1809,       // "Confirm and save the GSDML File"
    kCancelHint = 1810,   // "Exit without save the GSDML File"
};

} // namespace fabrello::ui::profinet_file_msg
