// Creating, listing and opening configurations.
#include "shell/Configurations.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace fabrello::shell;
using fabrello::test::TempDir;
using fabrello::test::Write_All;

namespace {

// Each test gets its own temporary program folder whose workspace already has its folders created
// and its file paths set, so Projects_Dir exists before any configuration is made.
class ConfigurationsTest : public ::testing::Test {
protected:
    TempDir dir;
    Workspace ws;
    void SetUp() override
    {
        // The program folder is set first; the folders and files are then made under it.
        // MissingProjectsFolderFailsWith105 shows what happens when Create_Folders is skipped.
        ws.Set_Program_Dir(dir.path());
        ws.Create_Folders();
        ws.Set_Files();
    }
};

// A successful create returns 0 and makes the folder with an empty bin subfolder. It also points
// Project_Name, Project_Dir and every per-project file path at the new folder, but the settings
// file is not written.
TEST_F(ConfigurationsTest, CreateMakesFolderWithBinAndActivatesIt)
{
    EXPECT_EQ(Create_Configuration(ws, "Plant A"), 0);
    EXPECT_TRUE(fs::is_directory(ws.Projects_Dir / "Plant A" / "bin"));
    EXPECT_EQ(ws.Project_Name, "Plant A");
    EXPECT_EQ(ws.Project_Dir, ws.Projects_Dir / "Plant A");
    EXPECT_EQ(ws.ParGen_File, ws.Projects_Dir / "Plant A" / "ParGen.xml");
    EXPECT_EQ(ws.BACnet_Slave_File, ws.Projects_Dir / "Plant A" / "BACnet_Slave.xml");
    EXPECT_TRUE(fs::is_empty(ws.Projects_Dir / "Plant A" / "bin"));
    EXPECT_FALSE(fs::exists(dir / "Fabrello.xml")); // settings reach the file only when saved
}

// The name is not trimmed: the blanks before and after it stay in both the folder name and
// Project_Name.
TEST_F(ConfigurationsTest, NameIsTakenExactlyAsTyped)
{
    EXPECT_EQ(Create_Configuration(ws, " Plant "), 0);
    EXPECT_TRUE(fs::is_directory(ws.Projects_Dir / " Plant "));
    EXPECT_EQ(ws.Project_Name, " Plant ");
}

// Message numbers are indices into the message table: 107 is the empty name, 106 a configuration
// that already exists, and 105 any name that is not one new folder directly inside PROJECTS.
// "Alpha" must give 106 rather than 105, so the checks run in that order.
TEST_F(ConfigurationsTest, NameErrorsInOrderLeaveWorkspaceUnchanged)
{
    ASSERT_EQ(Create_Configuration(ws, "Alpha"), 0);
    fs::create_directories(dir / "Outside");
    Write_All(ws.Projects_Dir / "AFile", "");
    // A name paired with the number Create_Configuration must return for it.
    struct Case {
        std::string name;
        int message;
    };
    for (const Case& c : std::vector<Case>{
             {"", 107},
             {"Alpha", 106},
             {".", 105},
             {"..", 105},
             {"../Outside", 105},  // exists, but outside PROJECTS
             {"../Escape", 105},   // would be created outside PROJECTS
             {"Alpha/Nested", 105},
             {"/tmp", 105},
             {std::string("Nul\0../x", 8), 105},
             {"AFile", 105},       // a plain file blocks the folder
             {std::string(300, 'x'), 105}, // too long for the file system
         }) {
        // Streaming c.name into the failure message shows which case failed.
        EXPECT_EQ(Create_Configuration(ws, c.name), c.message) << c.name;
        EXPECT_EQ(ws.Project_Name, "Alpha") << c.name;
        EXPECT_EQ(ws.Project_Dir, ws.Projects_Dir / "Alpha") << c.name;
    }
    // None of the rejected names may leave a folder behind, inside or outside PROJECTS.
    EXPECT_FALSE(fs::exists(dir / "Escape"));
    EXPECT_FALSE(fs::exists(ws.Projects_Dir / "Alpha" / "Nested"));
    EXPECT_FALSE(fs::exists(ws.Projects_Dir / "Nul"));
}

// Duplicates are found by asking the file system, not by a case-folding string compare. On a
// case-sensitive file system "beta" and "Beta" are two folders.
TEST_F(ConfigurationsTest, ExistingFolderGives106AsTheFileSystemComparesNames)
{
    fs::create_directory(ws.Projects_Dir / "beta");
    EXPECT_EQ(Create_Configuration(ws, "beta"), 106);
    // The file system here tells case apart, so "Beta" is a new folder.
    EXPECT_EQ(Create_Configuration(ws, "Beta"), 0);
}

TEST(Configurations, MissingProjectsFolderFailsWith105)
{
    TempDir dir;
    Workspace ws;
    ws.Set_Program_Dir(dir.path()); // folders not created
    // Without Create_Folders there is no PROJECTS folder, so creation fails and no configuration
    // becomes active.
    EXPECT_EQ(Create_Configuration(ws, "Plant"), 105);
    EXPECT_FALSE(ws.Has_Project());
}

TEST_F(ConfigurationsTest, ListOffersVisibleFoldersOnlyInFileSystemOrder)
{
    for (const char* d : {"alpha", "beta", ".hidden", "Gamma"})
        fs::create_directory(ws.Projects_Dir / d);
    Write_All(ws.Projects_Dir / "plain.txt", "");
    fs::create_directory_symlink(ws.Projects_Dir / "alpha", ws.Projects_Dir / "link");

    // The expected list is built with the same directory_iterator, so the check holds whatever
    // order this file system returns. Only the two known non-folder and hidden names are dropped.
    std::vector<std::string> expected;
    for (const auto& e : fs::directory_iterator(ws.Projects_Dir)) {
        std::string n = e.path().filename().string();
        if (n != ".hidden" && n != "plain.txt")
            expected.push_back(n);
    }
    EXPECT_EQ(Load_Existing_Configuration(ws.Projects_Dir), expected);
    // Four entries: alpha, beta, Gamma and the folder symlink, which counts as a folder.
    EXPECT_EQ(expected.size(), 4u);
}

TEST(Configurations, SearchIgnoresAsciiCaseOnly)
{
    std::vector<std::string> list{"alpha", "beta", "BETA", "\xC3\x84rger"};
    // The first match wins: "Beta" matches "beta" at index 1 before "BETA" at index 2.
    EXPECT_EQ(Search_Open_Conf(list, "Beta"), 1);
    EXPECT_EQ(Search_Open_Conf(list, "ALPHA"), 0);
    EXPECT_EQ(Search_Open_Conf(list, "\xC3\xA4rger"), -1); // Ä and ä are not ASCII letters
    EXPECT_EQ(Search_Open_Conf(list, ""), -1);
    EXPECT_EQ(Search_Open_Conf({}, "x"), -1);
}

// The entry that matches the active Project_Name, ignoring case, is preselected. Name_Conf takes
// the listed spelling ("beta"), not the active one ("Beta").
TEST_F(ConfigurationsTest, OpenDialogPreselectsActiveIgnoringCaseElseFirst)
{
    fs::create_directory(ws.Projects_Dir / "alpha");
    fs::create_directory(ws.Projects_Dir / "beta");
    ws.Project_Name = "Beta";
    ws.Project_Dir = ws.Projects_Dir / "Beta";
    OpenDialogState s = Prepare_Open_Dialog(ws);
    ASSERT_EQ(s.SL.size(), 2u);
    ASSERT_GE(s.selected, 0);
    EXPECT_EQ(s.Name_Conf, "beta");
    EXPECT_EQ(s.SL[size_t(s.selected)], "beta");

    ws.Project_Name = "";
    ws.Project_Dir.clear();
    s = Prepare_Open_Dialog(ws);
    // With nothing active, the first entry is preselected.
    EXPECT_EQ(s.selected, 0);
    EXPECT_EQ(s.Name_Conf, s.SL[0]);
}

TEST_F(ConfigurationsTest, OpenDialogOnEmptyProjectsSelectsNothing)
{
    OpenDialogState s = Prepare_Open_Dialog(ws);
    EXPECT_TRUE(s.SL.empty());
    EXPECT_EQ(s.selected, -1);
    EXPECT_EQ(s.Name_Conf, "");

    // Creating and then deleting the folder leaves an active configuration whose folder no longer
    // exists.
    ASSERT_EQ(Create_Configuration(ws, "Plant"), 0);
    fs::remove_all(ws.Projects_Dir / "Plant");
    // Confirming the empty list leaves no configuration active.
    EXPECT_EQ(Open_Configuration(ws, Prepare_Open_Dialog(ws).Name_Conf), 0);
    EXPECT_FALSE(ws.Has_Project());
    EXPECT_EQ(ws.Project_Name, "");
}

TEST_F(ConfigurationsTest, OpenMakesNamedFolderActiveWithoutCheckingIt)
{
    // Open does not check that the folder exists. It sets the name and derives every per-project
    // path from it, as EnOcean_File shows.
    EXPECT_EQ(Open_Configuration(ws, "Gone"), 0); // listed earlier, deleted since
    EXPECT_EQ(ws.Project_Name, "Gone");
    EXPECT_EQ(ws.Project_Dir, ws.Projects_Dir / "Gone");
    EXPECT_EQ(ws.EnOcean_File, ws.Projects_Dir / "Gone" / "EnOcean.xml");
    EXPECT_EQ(Active_Configuration_Name(ws), "Gone");
}

// Unlike Create, Open accepts a name whose folder does not exist ("Plant"). It still returns 105
// for any name that is not one folder directly under PROJECTS, and keeps the active configuration.
TEST_F(ConfigurationsTest, OpenRefusesNamesLeavingProjects)
{
    ASSERT_EQ(Open_Configuration(ws, "Plant"), 0);
    for (std::string name : {"..", ".", "../x", "a/b"}) {
        EXPECT_EQ(Open_Configuration(ws, name), 105) << name;
        EXPECT_EQ(ws.Project_Name, "Plant");
        EXPECT_EQ(ws.Project_Dir, ws.Projects_Dir / "Plant");
    }
}

} // namespace
