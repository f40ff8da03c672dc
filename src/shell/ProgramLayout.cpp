/*
 * Decides where the program's files live. Process_Layout_Inputs snapshots the executable folder
 * and environment, and Decide_Layout applies the rule to that snapshot alone, so other inputs can
 * be passed in. Program_Workspace chains the two steps, and Default_Device_State_Dir turns the one
 * error into an empty path.
 */
#include "shell/ProgramLayout.h"

#include "base/Error.h"

#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

// The data folder of an installation, as a path from its bin folder; the build
// sets it from the install directories, so an installation can be moved whole.
#ifndef FABRELLO_DATA_FROM_BIN
#define FABRELLO_DATA_FROM_BIN "../share/fabrello"
#endif

namespace fabrello::shell {
namespace {

namespace fs = std::filesystem;

std::string environment(const char* name)
{
    // An unset variable gives the same empty text as one set empty.
    const char* v = std::getenv(name);
    return v ? v : "";
}

// An XDG variable counts only when it holds an absolute path.
fs::path baseDir(const std::string& variable, const std::string& home, const char* fallback)
{
    // Example: XDG_CONFIG_HOME="cfg" is ignored, giving <home>/.config.
    if (!variable.empty() && variable[0] == '/')
        return variable;
    return fs::path(home) / fallback;
}

} // namespace

LayoutInputs Process_Layout_Inputs(const std::filesystem::path& programDirOption)
{
    LayoutInputs in;
    in.programDirOption = programDirOption;
    in.executableDir = Executable_Dir();
    in.home = environment("HOME");
    // If HOME is unset or relative, the effective user's account entry supplies it. Without one,
    // home keeps its value and only the installed layout rejects it.
    if (in.home.empty() || in.home[0] != '/') {
        if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir)
            in.home = pw->pw_dir;
    }
    in.xdgConfigHome = environment("XDG_CONFIG_HOME");
    in.xdgDataHome = environment("XDG_DATA_HOME");
    return in;
}

bool Holds_Program_Files(const std::filesystem::path& dir)
{
    std::error_code ec;
    return fs::is_directory(dir / "LANGUAGE", ec) || fs::is_directory(dir / "CAT_EnOcean", ec);
}

bool Is_Writable_Folder(const std::filesystem::path& dir)
{
    // AT_EACCESS checks with the effective IDs. X_OK is needed to create entries in the folder.
    return ::faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

Workspace Decide_Layout(const LayoutInputs& in)
{
    Workspace ws;
    // The option wins even when the folder holds no program files.
    if (!in.programDirOption.empty()) {
        ws.Set_Program_Dir(in.programDirOption);
        return ws;
    }
    const bool holds = Holds_Program_Files(in.executableDir);
    // A folder that holds the files but is read-only still serves as the data folder below.
    if (holds && Is_Writable_Folder(in.executableDir)) {
        ws.Set_Program_Dir(in.executableDir);
        return ws;
    }
    if (in.home.empty() || in.home[0] != '/')
        throw Error("Fabrello is installed for several users and keeps each user's files in the home "
                    "folder, but no home folder is known: set HOME");
    // Example: /opt/x/bin plus "../share/fabrello" normalizes to /opt/x/share/fabrello.
    const fs::path data = holds ? in.executableDir
                                : (in.executableDir / FABRELLO_DATA_FROM_BIN).lexically_normal();
    ws.Set_Installed(data, baseDir(in.xdgConfigHome, in.home, ".config") / "Fabrello",
                     baseDir(in.xdgDataHome, in.home, ".local/share") / "Fabrello", in.executableDir);
    return ws;
}

Workspace Program_Workspace(const std::filesystem::path& programDirOption)
{
    return Decide_Layout(Process_Layout_Inputs(programDirOption));
}

std::filesystem::path Default_Device_State_Dir()
{
    // Only fabrello::Error, raised when no home folder is known, is caught.
    try {
        return Program_Workspace().Device_State_Dir();
    } catch (const Error&) {
        return {};
    }
}

} // namespace fabrello::shell
