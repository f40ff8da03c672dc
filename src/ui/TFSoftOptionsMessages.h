#pragma once
// Message-table indexes of the options dialog (the telegram source page has
// its own in ListenTexts.h).
namespace fabrello::ui::options_msg {

enum : int {
    kTitle = 300,               // "Software Options"
    kDescription = 301,         // "Software Options"
    kLanguageTab = 302,         // "Language"
    kConnectionTab = 303,       // "Connection Options"
    kSelectedLanguage = 304,    // "Selected Language : "
    kPage = 305,                // "Page "
    kPageOf = 306,              // " / "
    kPrevious = 307,            // "Previous"
    kNext = 308,                // "Next"
    kEnableConnection = 309,    // "Enable Internet Connection"
    kCheckAtStart = 310,        // "Check Software Update at Start of Program"
    kCheckUpdate = 311,         // "Check Available Update"
    kOk = 312,                  // "OK"
    kCancel = 313,              // "Cancel"
    kNewVersion = 314,          // "New Version Available. Click Here for more Details"
    kNoUpdate = 315,            // "No Update Available"
    kSettingsTab = 319,         // "Software Settings"
    kEnterJumps = 320,          // "Jump into next field in the tables by pressing the Enter Key"
    kDoubleClickAutoSize = 321, // "Enable Auto Size of Table Columns by Double Click"
};

} // namespace fabrello::ui::options_msg
