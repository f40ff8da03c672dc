#pragma once
// Pictures of the main window and of each dialog, for people to look at.
#include <filesystem>

namespace fabrello::ui {

class TFFabrelloFirmWare;
struct UiContext;

// Shows each window in turn (dialogs without blocking), saves it as a PNG file
// in 'folder' and hides it again; last, the main window and the communication
// dialog once more in German. Returns false, after saying which, when a
// picture cannot be saved.
bool Save_Screenshots(TFFabrelloFirmWare& main, UiContext& ctx, const std::filesystem::path& folder);

// The EnOcean editor with a device and a variable chosen, and its device and
// variable dialogs.
bool Save_EnOcean_Screenshots(TFFabrelloFirmWare& main, const std::filesystem::path& folder);

// The topic tables (both pages) and the template editor of Step 4.
bool Save_MQTT_Screenshots(TFFabrelloFirmWare& main, const std::filesystem::path& folder);

} // namespace fabrello::ui
