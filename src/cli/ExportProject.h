#pragma once
// The configuration folder named on the command line of the export commands,
// as the active configuration of a workspace.
#include "base/Error.h"
#include "shell/Workspace.h"

#include <filesystem>
#include <string>

namespace fabrello::cli {

inline shell::Workspace Export_Project(const shell::Workspace& base, const std::string& dirArg)
{
    std::filesystem::path dir = dirArg;
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec))
        throw Error("The folder " + dir.string() + " does not exist");
    shell::Workspace ws = base;
    ws.Project_Dir = dir;
    // The configuration's name is its folder's name, also when the argument
    // ends in a separator.
    std::filesystem::path normal = std::filesystem::absolute(dir, ec).lexically_normal();
    if (normal.filename().empty())
        normal = normal.parent_path();
    ws.Project_Name = normal.filename().string();
    ws.Set_Files();
    return ws;
}

} // namespace fabrello::cli
