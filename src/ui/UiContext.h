#pragma once
// What every window of the program shares: the shell state (folders, settings,
// message table), the seams through which it talks to the user, and the two
// ways out of the program (a web browser and the maker's version service),
// which tests replace.
#include "base/Prompter.h"
#include "parameters/PanelLayout.h"
#include "shell/Startup.h"
#include "ui/FileDialogs.h"

#include <functional>
#include <string>

namespace fabrello::update {
class EchoBackend;
class CheckClock;
} // namespace fabrello::update

namespace fabrello::ui {

struct UiContext {
    shell::Shell& shell;
    Prompter& prompter;
    FileDialogs& fileDialogs;
    // Opens a web address in the system's browser.
    std::function<void(const std::string&)> openUrl;
    // True when the maker's service names a newer version (blocks while it asks).
    std::function<bool()> checkVersion;
    // The echo requests of the update's reachability check and the clock that
    // times them; null for the system's own. Tests give a backend that answers
    // from a script, so no request leaves the machine.
    update::EchoBackend* echoBackend = nullptr;
    update::CheckClock* checkClock = nullptr;
    // The family member whose steps and parameter panels the windows show:
    // the converter itself unless the program was started for another.
    parameters::Variant variant = parameters::Build_Variant;

    const shell::MessageTable& messages() const { return shell.messages; }
    shell::Workspace& workspace() const { return shell.workspace; }
    shell::AppSettings& settings() const { return shell.settings; }
};

// The program's own ways out: QDesktopServices for addresses, and the version
// service at Version_Service_Address() (overridable through the environment).
std::function<void(const std::string&)> System_Open_Url();
std::function<bool()> Service_Version_Check();

} // namespace fabrello::ui
