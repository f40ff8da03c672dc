#include "shell/Configurations.h"

#include "base/Text.h"

#include <sys/stat.h>

namespace fabrello::shell {

bool Is_Configuration_Name(std::string_view name)
{
    // "." and ".." and anything with a separator would put the folder somewhere
    // other than directly inside PROJECTS (or outside it altogether); a NUL would
    // cut the name short when it reaches the file system.
    if (name.empty() || name == "." || name == "..")
        return false;
    return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

int Create_Configuration(Workspace& ws, const std::string& name)
{
    if (name.empty())
        return kMsgNameEmpty;
    if (!Is_Configuration_Name(name))
        return kMsgNameNotValid;
    const std::filesystem::path dir = ws.Projects_Dir / name;
    std::error_code ec;
    if (std::filesystem::is_directory(dir, ec))
        return kMsgNameExists;
    // One level only: a missing PROJECTS folder makes the creation fail.
    if (::mkdir(dir.c_str(), 0777) != 0)
        return kMsgNameNotValid;
    std::filesystem::create_directories(dir / "bin", ec); // reported later, where bank files are written
    ws.Project_Name = name;
    ws.Project_Dir = dir;
    ws.Set_Files();
    return 0;
}

std::vector<std::string> Load_Existing_Configuration(const std::filesystem::path& projectsDir)
{
    std::vector<std::string> names;
    std::error_code ec;
    std::filesystem::directory_iterator it(projectsDir, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        // Hidden folders (and "." and "..") are not configurations.
        if (name.empty() || name[0] == '.')
            continue;
        std::error_code typeEc;
        if (it->is_directory(typeEc))
            names.push_back(std::move(name));
    }
    return names;
}

int Search_Open_Conf(const std::vector<std::string>& list, std::string_view name)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (Equal_Ignore_Ascii_Case(list[i], name))
            return int(i);
    return -1;
}

std::string Active_Configuration_Name(const Workspace& ws)
{
    if (ws.Project_Dir.empty())
        return {};
    const std::string dir = ws.Project_Dir.string();
    const std::string prefix = ws.Projects_Dir.string() + "/";
    if (dir.compare(0, prefix.size(), prefix) == 0)
        return dir.substr(prefix.size());
    return ws.Project_Dir.filename().string();
}

OpenDialogState Prepare_Open_Dialog(const Workspace& ws)
{
    OpenDialogState s;
    s.SL = Load_Existing_Configuration(ws.Projects_Dir);
    s.selected = Search_Open_Conf(s.SL, Active_Configuration_Name(ws));
    if (s.selected < 0 && !s.SL.empty())
        s.selected = 0;
    if (s.selected >= 0)
        s.Name_Conf = s.SL[size_t(s.selected)];
    return s;
}

int Open_Configuration(Workspace& ws, const std::string& Name_Conf)
{
    if (!Name_Conf.empty() && !Is_Configuration_Name(Name_Conf))
        return kMsgNameNotValid;
    ws.Project_Name = Name_Conf;
    ws.Project_Dir = Name_Conf.empty() ? std::filesystem::path() : ws.Projects_Dir / Name_Conf;
    ws.Set_Files();
    return 0;
}

} // namespace fabrello::shell
