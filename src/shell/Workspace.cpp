/*
 * Fills a Workspace's folder paths for either the portable or the installed layout, creates the
 * folders that layout writes to, and derives the language search folders from those paths.
 * Set_Program_Dir or Set_Installed must run first, because Create_Folders and Language_Dirs only
 * read the paths they set. Set_Files builds the configuration's file paths from Project_Dir alone.
 * For a new installed user, the shipped configurations are copied into PROJECTS through hidden
 * staging folders that are renamed into place.
 */
#include "shell/Workspace.h"

#include "base/AtomicFile.h"

#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fabrello::shell {
namespace {

namespace fs = std::filesystem;

fs::path withoutTrailingSeparator(const fs::path& dir)
{
    // Drops trailing slashes so later joins and filename() see a clean name, but keeps a lone "/".
    // For example, "/opt/app//" becomes "/opt/app".
    std::string s = dir.string();
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

bool hidden(const fs::path& p)
{
    const std::string name = p.filename().string();
    // A name starting with a dot counts as hidden. An empty filename does not.
    return !name.empty() && name[0] == '.';
}

// Copies the folder 'from' into the new folder 'to', file by file through the
// atomic writer; hidden entries and anything but files and folders are left out.
void copyTree(const fs::path& from, const fs::path& to)
{
    // create_directory throws on an error, so a target that cannot be made aborts the whole copy
    // up to the caller's catch.
    fs::create_directory(to);
    for (const auto& e : fs::directory_iterator(from)) {
        if (hidden(e.path()))
            continue;
        const fs::path target = to / e.path().filename();
        if (e.is_directory()) {
            copyTree(e.path(), target);
        } else if (e.is_regular_file()) {
            std::ifstream in(e.path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            // Streaming through rdbuf leaves the input state to be checked afterwards. A read
            // failure throws, and the caller then removes the partial folder.
            if (!in)
                throw std::runtime_error("cannot read " + e.path().string());
            Write_File_Atomic(target, bytes.str());
        }
    }
}

// Gives a new user the shipped configurations. Each is put together in a hidden
// folder and renamed into place whole, so an interrupted copy never shows up as
// a half configuration.
void copyShippedConfigurations(const fs::path& shipped, const fs::path& projects)
{
    std::error_code ec;
    // Listing errors land in 'ec' instead of being thrown, so an unreadable shipped folder ends
    // the loop quietly and no configuration is copied.
    for (fs::directory_iterator it(shipped, ec), end; !ec && it != end; it.increment(ec)) {
        if (hidden(it->path()) || !it->is_directory(ec))
            continue;
        const fs::path target = projects / it->path().filename();
        // The process id in the staging name keeps two starting processes from sharing one partial
        // folder.
        const fs::path partial = projects / ("." + it->path().filename().string() + ".partial-"
                                             + std::to_string(::getpid()));
        try {
            copyTree(it->path(), partial);
            // Any exception from the copy or the rename removes the staging folder, so a half copy
            // never stays behind.
            fs::rename(partial, target);
        } catch (const std::exception&) {
            std::error_code ignored;
            fs::remove_all(partial, ignored);
        }
    }
}

} // namespace

void Workspace::Set_Program_Dir(const std::filesystem::path& dir)
{
    // Every folder, the settings and programs folders included, lies in the one program folder.
    // The shipped folders are cleared so Language_Dirs returns only the user's folder.
    Layout = Program_Layout::Portable;
    Program_Dir = withoutTrailingSeparator(dir);
    Master_Dir = Program_Dir / "MASTER";
    Projects_Dir = Program_Dir / "PROJECTS";
    Language_Dir = Program_Dir / "LANGUAGE";
    Catalog_Dir = Program_Dir / "CAT_EnOcean";
    Settings_Dir = Program_Dir;
    Programs_Dir = Program_Dir;
    Shipped_Language_Dir.clear();
    Shipped_Projects_Dir.clear();
}

void Workspace::Set_Installed(const std::filesystem::path& dataDir, const std::filesystem::path& configDir,
                              const std::filesystem::path& userDataDir, const std::filesystem::path& programsDir)
{
    // MASTER, CAT_EnOcean and the shipped LANGUAGE and PROJECTS come from the read-only data
    // folder. PROJECTS and LANGUAGE for writing come from the per-user folder.
    Layout = Program_Layout::Installed;
    const fs::path data = withoutTrailingSeparator(dataDir);
    Program_Dir = withoutTrailingSeparator(userDataDir);
    Master_Dir = data / "MASTER";
    Projects_Dir = Program_Dir / "PROJECTS";
    Language_Dir = Program_Dir / "LANGUAGE";
    Catalog_Dir = data / "CAT_EnOcean";
    Settings_Dir = withoutTrailingSeparator(configDir);
    Programs_Dir = withoutTrailingSeparator(programsDir);
    Shipped_Language_Dir = data / "LANGUAGE";
    Shipped_Projects_Dir = data / "PROJECTS";
}

void Workspace::Create_Folders() const
{
    // Plain mkdir makes one level and fails on an existing folder; both results are ignored.
    if (Layout == Program_Layout::Portable) {
        for (const auto* dir : {&Master_Dir, &Projects_Dir, &Language_Dir, &Catalog_Dir})
            ::mkdir(dir->c_str(), 0777); // one level only; a failure shows later where the folder is used
        return;
    }
    std::error_code ec;
    fs::create_directories(Settings_Dir, ec);
    fs::create_directories(Program_Dir, ec);
    ::mkdir(Language_Dir.c_str(), 0777);
    // Shipped configurations are copied only when this mkdir actually created PROJECTS, so an
    // existing user's folder is never refilled, even after the demo was deleted.
    if (::mkdir(Projects_Dir.c_str(), 0777) == 0 && !Shipped_Projects_Dir.empty())
        copyShippedConfigurations(Shipped_Projects_Dir, Projects_Dir);
}

void Workspace::Set_Files()
{
    if (Project_Dir.empty()) {
        // With no configuration active, the bare names are relative paths, so they resolve against
        // the current working directory.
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

std::vector<std::filesystem::path> Workspace::Language_Dirs() const
{
    // The user's folder comes first, so it is searched before the shipped one.
    if (Shipped_Language_Dir.empty())
        return {Language_Dir};
    return {Language_Dir, Shipped_Language_Dir};
}

std::filesystem::path Executable_Dir()
{
    std::error_code ec;
    // On Linux, /proc/self/exe links to the running binary. When it cannot be read, the current
    // directory is used instead.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return std::filesystem::current_path();
    return exe.parent_path();
}

} // namespace fabrello::shell
