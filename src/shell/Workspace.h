#pragma once
// The program's folders and the active configuration with the paths of its
// files. Which folders these are (one program folder, or an installation's
// shared data plus per-user folders) is decided in shell/ProgramLayout.h.
#include <filesystem>
#include <string>
#include <vector>

namespace fabrello::shell {

enum class Program_Layout {
    Portable,  // everything in one program folder: the executable's, or --program-dir
    Installed  // read-only parts from the installation, the user's files in the home folder
};

struct Workspace {
    Program_Layout Layout = Program_Layout::Portable;
    // The folder the program writes its own files into (the hand-off file): the
    // program folder when portable, the per-user data folder when installed.
    std::filesystem::path Program_Dir;
    std::filesystem::path Master_Dir;
    std::filesystem::path Projects_Dir;
    std::filesystem::path Language_Dir; // the user's language files (portable: the only ones)
    std::filesystem::path Catalog_Dir;
    std::filesystem::path Settings_Dir;         // holds Fabrello.xml
    std::filesystem::path Programs_Dir;         // holds the programs, the updater among them
    std::filesystem::path Shipped_Language_Dir; // installed: the shipped language files; else empty
    std::filesystem::path Shipped_Projects_Dir; // installed: configurations given to a new user; else empty

    std::string Project_Name;
    std::filesystem::path Project_Dir; // empty when no configuration is active

    std::filesystem::path ParGen_File;
    std::filesystem::path EnOcean_File;
    std::filesystem::path MQTT_Set_Topic_File;
    std::filesystem::path BACnet_Slave_File;

    // The portable layout: Program_Dir is 'dir' and every folder lies in it.
    void Set_Program_Dir(const std::filesystem::path& dir);

    // The installed layout. 'dataDir' is the installation's read-only data
    // (LANGUAGE, CAT_EnOcean, MASTER, PROJECTS with the demo), 'configDir' and
    // 'userDataDir' the user's own folders for the settings and for everything
    // else the program writes, 'programsDir' the folder of the programs.
    void Set_Installed(const std::filesystem::path& dataDir, const std::filesystem::path& configDir,
                       const std::filesystem::path& userDataDir, const std::filesystem::path& programsDir);

    // Portable: creates MASTER, PROJECTS, LANGUAGE and CAT_EnOcean when missing
    // (one level, failures ignored). Installed: creates the user's folders with
    // their parents (settings, data, PROJECTS, LANGUAGE); when PROJECTS is new,
    // copies the shipped configurations (the demo) into it. Never fails: a
    // folder that could not be made shows later where it is used.
    void Create_Folders() const;
    // Recomputes the four project file paths from Project_Dir.
    void Set_Files();

    // Where language files are looked for, the first folder first: the user's
    // own, then (installed) the shipped ones.
    std::vector<std::filesystem::path> Language_Dirs() const;

    // The default state folder of the simulated converter.
    std::filesystem::path Device_State_Dir() const { return Program_Dir / "DEVICE"; }

    bool Has_Project() const { return !Project_Dir.empty(); }
    std::filesystem::path Bin_Dir() const { return Project_Dir / "bin"; }
};

// The folder of the running executable (from /proc/self/exe).
std::filesystem::path Executable_Dir();

} // namespace fabrello::shell
