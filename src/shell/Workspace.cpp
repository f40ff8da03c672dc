#include "shell/Workspace.h"

#include <sys/stat.h>

namespace fabrello::shell {

void Workspace::Set_Program_Dir(const std::filesystem::path& dir)
{
    std::string s = dir.string();
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    Program_Dir = s;
    Master_Dir = Program_Dir / "MASTER";
    Projects_Dir = Program_Dir / "PROJECTS";
    Language_Dir = Program_Dir / "LANGUAGE";
    Catalog_Dir = Program_Dir / "CAT_EnOcean";
}

void Workspace::Create_Folders() const
{
    for (const auto* dir : {&Master_Dir, &Projects_Dir, &Language_Dir, &Catalog_Dir})
        ::mkdir(dir->c_str(), 0777); // one level only; a failure shows later where the folder is used
}

void Workspace::Set_Files()
{
    if (Project_Dir.empty()) {
        ParGen_File = "ParGen.xml";
        EnOcean_File = "EnOcean.xml";
        MQTT_Set_Topic_File = "MQTT_Set_Topic.xml";
        BACnet_Slave_File = "BACnet_Slave.xml";
        return;
    }
    ParGen_File = Project_Dir / "ParGen.xml";
    EnOcean_File = Project_Dir / "EnOcean.xml";
    MQTT_Set_Topic_File = Project_Dir / "MQTT_Set_Topic.xml";
    BACnet_Slave_File = Project_Dir / "BACnet_Slave.xml";
}

std::filesystem::path Executable_Dir()
{
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return std::filesystem::current_path();
    return exe.parent_path();
}

} // namespace fabrello::shell
