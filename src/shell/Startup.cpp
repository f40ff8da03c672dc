#include "shell/Startup.h"

#include "shell/Configurations.h"

namespace fabrello::shell {

void Start_Up(Shell& shell, const std::filesystem::path& programDir)
{
    Workspace folders;
    folders.Set_Program_Dir(programDir);
    Start_Up(shell, folders);
}

void Start_Up(Shell& shell, const Workspace& folders)
{
    Workspace& ws = shell.workspace;
    ws = folders;
    ws.Create_Folders();

    ws.Project_Name.clear();
    ws.Project_Dir.clear();
    shell.settings = AppSettings::Read(Settings_File(ws));
    shell.settings.Last_Read_Back = true;
    shell.settings.Last_Update_Option = 0;
    ws.Project_Name = shell.settings.projectname;

    shell.messages.Load_Language(ws.Language_Dirs(), shell.settings.language);

    // The remembered configuration is reopened only while its folder exists. A
    // name that is not a plain folder name (a hand-edited file) never leads out of
    // PROJECTS. Either way the name is kept, so the file keeps naming it.
    std::error_code ec;
    if (Is_Configuration_Name(ws.Project_Name)
        && std::filesystem::is_directory(ws.Projects_Dir / ws.Project_Name, ec))
        ws.Project_Dir = ws.Projects_Dir / ws.Project_Name;
    ws.Set_Files();
}

bool Version_Check_Enabled(const AppSettings& settings)
{
    return settings.enable_internet && settings.enable_update;
}

std::filesystem::path Settings_File(const Workspace& ws)
{
    return ws.Settings_Dir / "Fabrello.xml";
}

void Save_Setting(Shell& shell)
{
    shell.settings.projectname = shell.workspace.Project_Name;
    shell.settings.Save_Setting(Settings_File(shell.workspace));
}

} // namespace fabrello::shell
