// Program start without a window: folders, settings, language, last configuration.
#include "shell/Startup.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using fabrello::shell::Shell;
using fabrello::shell::Start_Up;
using fabrello::test::Read_All;
using fabrello::test::TempDir;
using fabrello::test::Write_All;

namespace {

std::string settingsWith(const std::string& project, const std::string& language = "English",
                         const std::string& internet = "0", const std::string& update = "0")
{
    return "<Conf_Settings><lastproj><projectname>" + project + "</projectname></lastproj>"
           "<lastipadd><ipaddress>10.0.0.9</ipaddress></lastipadd>"
           "<lastlang><language>" + language + "</language></lastlang>"
           "<lastinternet><enable_internet>" + internet + "</enable_internet><enable_update>" + update
           + "</enable_update><enable_jump_field_tables>0</enable_jump_field_tables>"
             "<Double_Click_Auto_Size>0</Double_Click_Auto_Size></lastinternet></Conf_Settings>";
}

// With a program folder that is empty, start must make MASTER, PROJECTS, LANGUAGE and CAT_EnOcean,
// open no project, use the default settings and load the built-in table of 2100 texts. It must not
// write the settings file until Save_Setting is called.
TEST(Startup, FirstStartInEmptyFolder)
{
    TempDir dir;
    Shell shell;
    // The trailing "/" is given on purpose; Program_Dir must come out without it.
    Start_Up(shell, dir.path().string() + "/");
    const auto& ws = shell.workspace;
    EXPECT_EQ(ws.Program_Dir, dir.path()); // no trailing separator
    for (const char* sub : {"MASTER", "PROJECTS", "LANGUAGE", "CAT_EnOcean"})
        EXPECT_TRUE(fs::is_directory(dir / sub)) << sub;
    EXPECT_FALSE(ws.Has_Project());
    EXPECT_EQ(ws.Project_Name, "");
    EXPECT_EQ(shell.settings.ipaddress, "192.168.2.205");
    EXPECT_EQ(shell.settings.language, "English");
    EXPECT_FALSE(fabrello::shell::Version_Check_Enabled(shell.settings));
    EXPECT_EQ(shell.messages.size(), 2100);
    EXPECT_EQ(shell.messages[9], "None Configuration Opened ");
    EXPECT_FALSE(fs::exists(dir / "Fabrello.xml")); // nothing is written at start

    fabrello::shell::Save_Setting(shell);
    // The exact text Save_Setting writes. An empty project name becomes the self-closing
    // <projectname/> element, and the elements keep this fixed order.
    EXPECT_EQ(Read_All(dir / "Fabrello.xml"),
              "<Conf_Settings><lastproj><projectname/></lastproj>"
              "<lastipadd><ipaddress>192.168.2.205</ipaddress></lastipadd>"
              "<lastlang><language>English</language></lastlang>"
              "<lastinternet><enable_internet>0</enable_internet><enable_update>0</enable_update>"
              "<enable_jump_field_tables>0</enable_jump_field_tables>"
              "<Double_Click_Auto_Size>0</Double_Click_Auto_Size></lastinternet></Conf_Settings>");
}

// Existing folders and files survive start. The saved language's file is loaded, so index 0
// becomes "Anfang". The project files are found under PROJECTS/<name> with fixed file names.
TEST(Startup, ExistingFoldersAndTheirContentsAreKept)
{
    TempDir dir;
    fs::create_directories(dir / "PROJECTS" / "Plant");
    fs::create_directories(dir / "LANGUAGE");
    Write_All(dir / "LANGUAGE" / "Deutsch.lng", "STR 0 = Anfang\n");
    Write_All(dir / "Fabrello.xml", settingsWith("Plant", "Deutsch"));
    Shell shell;
    Start_Up(shell, dir.path());
    EXPECT_TRUE(fs::exists(dir / "LANGUAGE" / "Deutsch.lng"));
    EXPECT_EQ(shell.messages[0], "Anfang");
    EXPECT_EQ(shell.settings.language, "Deutsch");
    EXPECT_EQ(shell.settings.ipaddress, "10.0.0.9");
    EXPECT_EQ(shell.workspace.Project_Name, "Plant");
    EXPECT_EQ(shell.workspace.Project_Dir, dir / "PROJECTS" / "Plant");
    EXPECT_EQ(shell.workspace.ParGen_File, dir / "PROJECTS" / "Plant" / "ParGen.xml");
    EXPECT_EQ(shell.workspace.EnOcean_File, dir / "PROJECTS" / "Plant" / "EnOcean.xml");
    EXPECT_EQ(shell.workspace.MQTT_Set_Topic_File, dir / "PROJECTS" / "Plant" / "MQTT_Set_Topic.xml");
    EXPECT_EQ(shell.workspace.BACnet_Slave_File, dir / "PROJECTS" / "Plant" / "BACnet_Slave.xml");
}

// A remembered project whose folder is missing is not opened, but its name is kept and saved back.
// Once the folder exists, the next start opens it.
TEST(Startup, RememberedConfigurationDeletedThenRecreated)
{
    TempDir dir;
    Write_All(dir / "Fabrello.xml", settingsWith("Plant"));
    {
        Shell shell;
        Start_Up(shell, dir.path());
        EXPECT_FALSE(shell.workspace.Has_Project());
        EXPECT_EQ(shell.workspace.Project_Name, "Plant");
        fabrello::shell::Save_Setting(shell);
    }
    EXPECT_NE(Read_All(dir / "Fabrello.xml").find("<projectname>Plant</projectname>"), std::string::npos);

    fs::create_directory(dir / "PROJECTS" / "Plant");
    Shell shell;
    Start_Up(shell, dir.path());
    EXPECT_TRUE(shell.workspace.Has_Project());
    EXPECT_EQ(shell.workspace.Project_Dir, dir / "PROJECTS" / "Plant");
}

TEST(Startup, RememberedNameThatIsAFileOrLeavesProjectsIsNotOpened)
{
    TempDir dir;
    fs::create_directories(dir / "PROJECTS");
    fs::create_directories(dir / "Outside");
    Write_All(dir / "PROJECTS" / "File", "");
    // A name that is a plain file, or that resolves outside PROJECTS or to PROJECTS itself, is not
    // opened. The name itself is still kept as read.
    for (std::string name : {"File", "../Outside", "..", "."}) {
        Write_All(dir / "Fabrello.xml", settingsWith(name));
        Shell shell;
        Start_Up(shell, dir.path());
        EXPECT_FALSE(shell.workspace.Has_Project()) << name;
        EXPECT_EQ(shell.workspace.Project_Name, name);
    }
}

TEST(Startup, MissingLanguageFallsBackToEnglishAndIsSavedSo)
{
    TempDir dir;
    // No Klingon.lng exists, so start falls back to English. The settings then hold English, and
    // that is what the next save writes.
    Write_All(dir / "Fabrello.xml", settingsWith("", "Klingon"));
    Shell shell;
    Start_Up(shell, dir.path());
    EXPECT_EQ(shell.settings.language, "English");
    fabrello::shell::Save_Setting(shell);
    EXPECT_NE(Read_All(dir / "Fabrello.xml").find("<language>English</language>"), std::string::npos);
}

TEST(Startup, VersionCheckNeedsBothOptionsAndBothAreWrittenBackAsTheyWere)
{
    TempDir dir;
    // Internet off but update on: the version check needs both switched on.
    Write_All(dir / "Fabrello.xml", settingsWith("", "English", "0", "1"));
    Shell shell;
    Start_Up(shell, dir.path());
    EXPECT_FALSE(fabrello::shell::Version_Check_Enabled(shell.settings));
    fabrello::shell::Save_Setting(shell);
    // Both flags are saved as they were read, not reduced to the result of the check.
    EXPECT_NE(Read_All(dir / "Fabrello.xml")
                  .find("<enable_internet>0</enable_internet><enable_update>1</enable_update>"),
              std::string::npos);

    shell.settings.enable_internet = true;
    EXPECT_TRUE(fabrello::shell::Version_Check_Enabled(shell.settings));
}

TEST(Startup, SettingsAreReadOnceAndOverwrittenAtSave)
{
    TempDir dir;
    Write_All(dir / "Fabrello.xml", settingsWith("", "English"));
    Shell shell;
    Start_Up(shell, dir.path());
    // The file is changed on disk after start; Save_Setting must write the values read at start
    // and overwrite this edit.
    Write_All(dir / "Fabrello.xml", settingsWith("Edited", "Deutsch")); // edited while running
    fabrello::shell::Save_Setting(shell);
    std::string written = Read_All(dir / "Fabrello.xml");
    EXPECT_EQ(written.find("Edited"), std::string::npos);
    EXPECT_NE(written.find("<language>English</language>"), std::string::npos);
}

TEST(Startup, FolderThatCannotBeCreatedIsIgnored)
{
    TempDir dir;
    // A plain file named MASTER stops that folder from being made. Start must leave the file alone
    // and still make the other folders.
    Write_All(dir / "MASTER", "a file where the folder should be");
    Shell shell;
    Start_Up(shell, dir.path());
    EXPECT_TRUE(fs::is_regular_file(dir / "MASTER"));
    EXPECT_TRUE(fs::is_directory(dir / "PROJECTS"));
    EXPECT_TRUE(fs::is_directory(dir / "CAT_EnOcean"));
}

} // namespace
