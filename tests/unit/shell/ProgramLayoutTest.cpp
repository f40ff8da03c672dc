// Where the program's files go: the one rule for portable and installed programs,
// the user's folders made at first start, and language files from both folders.
#include "shell/ProgramLayout.h"
#include "shell/LanguagePage.h"
#include "shell/MessageTable.h"
#include "shell/Startup.h"
#include "base/Error.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace fabrello::shell;
using fabrello::test::Read_All;
using fabrello::test::TempDir;
using fabrello::test::Write_All;

// With --program-dir given, that folder is used as a portable program no matter what the exe
// folder is. Otherwise a writable exe folder holding CAT_EnOcean is used as portable. Anything
// else is an installation: user data and settings go under the home folder, and catalog, MASTER
// and shipped languages come from share/fabrello beside the bin folder's parent.
TEST(ProgramLayout, TheRuleDecidesPortableOrInstalled)
{
    TempDir tmp;
    // The CAT_EnOcean subfolder is what marks this folder as holding the program's files; bare has
    // none.
    const fs::path portable = tmp / "portable";   // holds the program's files, writable
    const fs::path bare = tmp / "prefix" / "bin"; // an installation's bin folder
    const fs::path named = tmp / "named";
    fs::create_directories(portable / "CAT_EnOcean");
    fs::create_directories(bare);
    fs::create_directories(named);
    // Expected installation data folder: the sibling share/fabrello of the prefix that holds bin.
    const fs::path data = tmp / "prefix" / "share" / "fabrello";
    struct Case {
        const char* what;
        fs::path option, exe;
        std::string xdgConfig, xdgData;
        Program_Layout layout;
        fs::path programDir, settingsDir, catalogDir, projectsDir;
    } cases[] = {
        {"--program-dir wins over everything", named, bare, "", "", Program_Layout::Portable, named, named,
         named / "CAT_EnOcean", named / "PROJECTS"},
        {"a writable folder with the program's files", "", portable, "", "", Program_Layout::Portable, portable,
         portable, portable / "CAT_EnOcean", portable / "PROJECTS"},
        {"an installation's bin folder", "", bare, "", "", Program_Layout::Installed,
         tmp / "home/.local/share/Fabrello", tmp / "home/.config/Fabrello", data / "CAT_EnOcean",
         tmp / "home/.local/share/Fabrello/PROJECTS"},
        {"XDG folders", "", bare, (tmp / "cfg").string(), (tmp / "dat").string(), Program_Layout::Installed,
         tmp / "dat/Fabrello", tmp / "cfg/Fabrello", data / "CAT_EnOcean", tmp / "dat/Fabrello/PROJECTS"},
        {"relative XDG folders are ignored", "", bare, "cfg", "dat", Program_Layout::Installed,
         tmp / "home/.local/share/Fabrello", tmp / "home/.config/Fabrello", data / "CAT_EnOcean",
         tmp / "home/.local/share/Fabrello/PROJECTS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LayoutInputs in{c.option, c.exe, (tmp / "home").string(), c.xdgConfig, c.xdgData};
        const Workspace ws = Decide_Layout(in);
        EXPECT_EQ(ws.Layout, c.layout);
        EXPECT_EQ(ws.Program_Dir, c.programDir);
        EXPECT_EQ(ws.Settings_Dir, c.settingsDir);
        EXPECT_EQ(ws.Catalog_Dir, c.catalogDir);
        EXPECT_EQ(ws.Projects_Dir, c.projectsDir);
        EXPECT_EQ(Settings_File(ws), c.settingsDir / "Fabrello.xml");
        if (c.layout == Program_Layout::Installed) {
            EXPECT_EQ(ws.Master_Dir, data / "MASTER");
            EXPECT_EQ(ws.Programs_Dir, bare) << "the updater beside the program that runs";
            // On an installation the user's LANGUAGE folder comes first and the shipped one
            // second, which lets a user's file win (see the language test below).
            EXPECT_EQ(ws.Language_Dirs(), (std::vector<fs::path>{c.programDir / "LANGUAGE", data / "LANGUAGE"}));
        } else {
            EXPECT_EQ(ws.Programs_Dir, c.programDir);
            EXPECT_EQ(ws.Language_Dirs(), std::vector<fs::path>{c.programDir / "LANGUAGE"});
        }
        EXPECT_FALSE(fs::exists(tmp / "home")) << "deciding creates nothing";
    }
    // An installed layout has nowhere to put user folders without a home, so Decide_Layout throws
    // fabrello::Error.
    const LayoutInputs homeless{"", bare, "", "", ""};
    EXPECT_THROW(Decide_Layout(homeless), fabrello::Error) << "no home folder";
}

TEST(ProgramLayout, AProgramFolderTheUserMayNotWriteIsReadAsAnInstallation)
{
    // File permission bits do not stop the superuser, so the read-only folder would look writable
    // and the case could not be tested.
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser may write to every folder";
    TempDir tmp;
    const fs::path exe = tmp / "opt";
    fs::create_directories(exe / "LANGUAGE");
    ::chmod(exe.c_str(), 0555);
    const Workspace ws = Decide_Layout(LayoutInputs{"", exe, (tmp / "home").string(), "", ""});
    ::chmod(exe.c_str(), 0755);
    EXPECT_EQ(ws.Layout, Program_Layout::Installed);
    // Here the shipped languages are taken from beside the program, not from a share folder.
    EXPECT_EQ(ws.Shipped_Language_Dir, exe / "LANGUAGE") << "the data beside the program";
    EXPECT_EQ(ws.Settings_Dir, tmp / "home/.config/Fabrello");
}

namespace {

// Builds a fake installation under tmp/share with a demo project (including a .gitkeep in its bin
// folder) and two shipped language files. It returns a workspace set as installed, with config and
// data folders under tmp/home and programs in tmp/bin.
Workspace installedIn(const TempDir& tmp)
{
    const fs::path data = tmp / "share";
    fs::create_directories(data / "PROJECTS/Demo/bin");
    Write_All(data / "PROJECTS/Demo/ParGen.xml", "<ParGen/>");
    Write_All(data / "PROJECTS/Demo/bin/.gitkeep", "");
    fs::create_directories(data / "LANGUAGE");
    Write_All(data / "LANGUAGE/English.lng", "STR 9 = Shipped English\n");
    Write_All(data / "LANGUAGE/Deutsch.lng", "STR 9 = Shipped German\n");
    Workspace ws;
    ws.Set_Installed(data, tmp / "home/cfg/Fabrello", tmp / "home/data/Fabrello", tmp / "bin");
    return ws;
}

} // namespace

// First start makes the settings folder and the user's LANGUAGE folder, and copies the demo
// project. It copies the empty bin folder but not its .gitkeep. It leaves no other entry in
// PROJECTS and creates nothing inside the installation.
TEST(ProgramLayout, FirstStartMakesTheUsersFoldersAndGivesTheDemoOnce)
{
    TempDir tmp;
    Shell shell;
    Start_Up(shell, installedIn(tmp));
    const fs::path user = tmp / "home/data/Fabrello";
    EXPECT_TRUE(fs::is_directory(tmp / "home/cfg/Fabrello"));
    EXPECT_TRUE(fs::is_directory(user / "LANGUAGE"));
    EXPECT_EQ(Read_All(user / "PROJECTS/Demo/ParGen.xml"), "<ParGen/>");
    EXPECT_TRUE(fs::is_directory(user / "PROJECTS/Demo/bin"));
    EXPECT_FALSE(fs::exists(user / "PROJECTS/Demo/bin/.gitkeep"));
    std::vector<std::string> entries;
    for (const auto& e : fs::directory_iterator(user / "PROJECTS"))
        entries.push_back(e.path().filename().string());
    EXPECT_EQ(entries, std::vector<std::string>{"Demo"}) << "nothing half-copied left beside it";
    EXPECT_FALSE(fs::exists(tmp / "share/MASTER")) << "the installation's folders are not touched";

    // A user who deleted the demo does not get it back.
    fs::remove_all(user / "PROJECTS/Demo");
    Shell again;
    Start_Up(again, installedIn(tmp));
    EXPECT_FALSE(fs::exists(user / "PROJECTS/Demo"));

    // The settings go to the user's settings folder.
    Save_Setting(again);
    // Settings_File of an installed workspace is Fabrello.xml in the settings folder, not beside
    // the program.
    EXPECT_TRUE(fs::is_regular_file(tmp / "home/cfg/Fabrello/Fabrello.xml"));
}

TEST(ProgramLayout, TheUsersOwnLanguageFilesAreFoundBesideTheShippedOnes)
{
    TempDir tmp;
    Workspace ws = installedIn(tmp);
    // Create_Folders makes the user's Language_Dir, so files can be written into it.
    ws.Create_Folders();
    Write_All(ws.Language_Dir / "Klingon.lng", "STR 9 = Own language\n");
    Write_All(ws.Language_Dir / "Deutsch.lng", "STR 9 = Own German\n");

    struct Case {
        std::string language, expectedLanguage, text9;
    } cases[] = {
        {"Klingon", "Klingon", "Own language"},
        {"Deutsch", "Deutsch", "Own German"}, // the user's file wins
        {"English", "English", "Shipped English"},
        {"Missing", "English", "Shipped English"},
    };
    // Klingon exists only in the user's folder, and Deutsch exists in both, where the user's copy
    // wins. English is shipped only. An unknown name falls back to English.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        MessageTable table;
        std::string language = c.language;
        // The language is passed by reference and rewritten to the one actually loaded, as the
        // Missing case shows.
        table.Load_Language(ws.Language_Dirs(), language);
        EXPECT_EQ(language, c.expectedLanguage);
        EXPECT_EQ(table[9], c.text9);
    }

    LanguagePage page;
    page.Create_Lang_List(ws.Language_Dirs());
    // Files from both folders are merged into one sorted list, with Deutsch.lng listed once
    // although it exists twice.
    EXPECT_EQ(page.SL_Languages, (std::vector<std::string>{"Deutsch.lng", "English.lng", "Klingon.lng"}));
}
