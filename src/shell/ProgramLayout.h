#pragma once
// The one rule that places the program's files, used by every program of an
// installation (fabrello, fabrello-cli, Ethernet_Update, fabrello-device).
//
// Portable: when a program folder is named (--program-dir), or when the
// executable's folder holds the program folder's files (a LANGUAGE or
// CAT_EnOcean folder) and the user may write to it, everything lives in that
// one folder, as it always has.
//
// Installed: otherwise. The read-only parts (LANGUAGE, CAT_EnOcean, MASTER and
// the demo in PROJECTS) come from the installation's data folder: the
// executable's folder when it holds them, else <prefix>/share/fabrello beside
// the bin folder. What the user writes follows the XDG base directories:
// Fabrello.xml in $XDG_CONFIG_HOME/Fabrello (default ~/.config/Fabrello), and
// PROJECTS, the user's own LANGUAGE files, the hand-off file and the
// simulated converter's state in $XDG_DATA_HOME/Fabrello (default
// ~/.local/share/Fabrello). The updater is the Ethernet_Update beside the
// program that runs.
#include "shell/Workspace.h"

#include <filesystem>
#include <string>

namespace fabrello::shell {

// What the rule looks at.
struct LayoutInputs {
    std::filesystem::path programDirOption; // --program-dir; empty when not given
    std::filesystem::path executableDir;    // folder of the running program
    std::string home;                       // $HOME, else the account's home folder
    std::string xdgConfigHome;              // $XDG_CONFIG_HOME (empty when unset)
    std::string xdgDataHome;                // $XDG_DATA_HOME (empty when unset)
};

// The inputs of the running process: its executable, its environment, and
// 'programDirOption' as given on its command line (may be empty).
LayoutInputs Process_Layout_Inputs(const std::filesystem::path& programDirOption = {});

// True when 'dir' holds the program folder's files: a LANGUAGE or CAT_EnOcean folder.
bool Holds_Program_Files(const std::filesystem::path& dir);

// True when the running user may create files in 'dir'.
bool Is_Writable_Folder(const std::filesystem::path& dir);

// The workspace folders by the rule above (no configuration active). Creates
// nothing. A relative XDG variable is ignored, as the XDG rules ask. Throws
// fabrello::Error when the layout is the installed one and no home folder is
// known (no absolute $HOME and no home in the account database).
Workspace Decide_Layout(const LayoutInputs& in);

// Decide_Layout for the running process.
Workspace Program_Workspace(const std::filesystem::path& programDirOption = {});

// The simulated converter's state folder when none is named: DEVICE in the
// folder Program_Workspace() writes to; empty when that cannot be decided.
std::filesystem::path Default_Device_State_Dir();

} // namespace fabrello::shell
