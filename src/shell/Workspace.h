#pragma once
// The program's folders below the executable's folder, and the active
// configuration with the paths of its files.
#include <filesystem>
#include <string>

namespace fabrello::shell {

struct Workspace {
    std::filesystem::path Program_Dir;
    std::filesystem::path Master_Dir;
    std::filesystem::path Projects_Dir;
    std::filesystem::path Language_Dir;
    std::filesystem::path Catalog_Dir;

    std::string Project_Name;
    std::filesystem::path Project_Dir; // empty when no configuration is active

    std::filesystem::path ParGen_File;
    std::filesystem::path EnOcean_File;
    std::filesystem::path MQTT_Set_Topic_File;
    std::filesystem::path BACnet_Slave_File;

    // Sets Program_Dir and derives the four folders from it.
    void Set_Program_Dir(const std::filesystem::path& dir);
    // Creates the four folders when missing (one level, failures ignored).
    void Create_Folders() const;
    // Recomputes the four project file paths from Project_Dir.
    void Set_Files();

    bool Has_Project() const { return !Project_Dir.empty(); }
    std::filesystem::path Bin_Dir() const { return Project_Dir / "bin"; }
};

// The folder of the running executable (from /proc/self/exe).
std::filesystem::path Executable_Dir();

} // namespace fabrello::shell
