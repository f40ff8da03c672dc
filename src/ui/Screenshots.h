#pragma once
// Pictures of the main window and of each dialog, for people to look at.
#include <filesystem>
#include <string>

namespace fabrello::ui {

class TFFabrelloFirmWare;
struct UiContext;

// Shows each window in turn (dialogs without blocking), saves it as a PNG file
// in 'folder' and hides it again; last, the main window and the communication
// dialog once more in German. Started for another family member, only the
// main window and the parameter panels of that member ("main_window_zrb" ...).
// Returns false, after saying which, when a
// picture cannot be saved.
bool Save_Screenshots(TFFabrelloFirmWare& main, UiContext& ctx, const std::filesystem::path& folder);

// The EnOcean editor with a device and a variable chosen, and its device and
// variable dialogs.
bool Save_EnOcean_Screenshots(TFFabrelloFirmWare& main, const std::filesystem::path& folder);

// The topic tables (both pages) and the template editor of Step 4.
bool Save_MQTT_Screenshots(TFFabrelloFirmWare& main, const std::filesystem::path& folder);

// The main window and the parameter panels of the family member the program
// was started for, named with its code ("_zrb", "_zrd", "_zre").
bool Save_Variant_Screenshots(TFFabrelloFirmWare& main, UiContext& ctx, const std::filesystem::path& folder);

// The dialogs of the other family members: the BACnet access tables (both
// pages, with sample rows that are not saved), the unit chooser and the GSDML
// file name; 'suffix' ends each picture's name ("" or "_de").
bool Save_Family_Screenshots(TFFabrelloFirmWare& main, const std::filesystem::path& folder, const std::string& suffix);

// The telegram monitor and the EEP chooser of learning, fed from replayed
// telegrams of the demo, and the preview of a CSV import of devices.
bool Save_Listen_Screenshots(TFFabrelloFirmWare& main, UiContext& ctx, const std::filesystem::path& folder);

} // namespace fabrello::ui
