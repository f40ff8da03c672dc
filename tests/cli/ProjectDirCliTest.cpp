// Every command that takes a configuration folder reads PROJECT_DIR the same
// way: relative or absolute, with or without trailing separators; a missing
// folder or a file in its place is refused with the same words by all of them.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace fs = std::filesystem;
using fabrello::test::CliResult;
using fabrello::test::Read_All;
using fabrello::test::Run_Cli;
using fabrello::test::TempDir;
using fabrello::test::Write_All;

namespace {

// Runs the program from 'dir', so that relative arguments are relative to it.
class InFolder {
public:
    explicit InFolder(const fs::path& dir) : m_old(fs::current_path()) { fs::current_path(dir); }
    ~InFolder() { fs::current_path(m_old); }

private:
    fs::path m_old;
};

class ProjectDirCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(tmp / "prog");
        fs::create_directories(tmp / "Demo");
        Write_All(tmp / "plain.txt", "not a folder");
    }
    // The command line of 'command' for the configuration folder 'dir'.
    std::vector<std::string> commandLine(const std::string& command, const std::string& dir) const
    {
        const std::string prog = (tmp / "prog").string();
        if (command == "handoff")
            return {"--program-dir", prog, "handoff", dir, "--ip", "127.0.0.1"};
        if (command.rfind("export-", 0) == 0)
            return {"--program-dir", prog, command, dir, (tmp / "out.txt").string()};
        return {command, dir};
    }
    TempDir tmp;
};

const char* const kCommands[] = {"check",      "build-image",  "inspect",    "handoff", "map", "lint",
                                 "diff",       "export-ede",   "export-gsdml", "export-gsd"};

TEST_F(ProjectDirCli, EverySpellingOfAFolderIsAccepted)
{
    InFolder here(tmp.path());
    const std::string absolute = (tmp / "Demo").string();
    for (const std::string& spelling : std::vector<std::string>{"Demo", "Demo/", "./Demo//", "prog/../Demo", absolute, absolute + "/"}) {
        for (const char* command : kCommands) {
            const CliResult r = Run_Cli(commandLine(command, spelling));
            EXPECT_NE(r.status, 2) << command << " " << spelling << ": " << r.err;
            EXPECT_EQ(r.err.find("does not exist"), std::string::npos) << command << " " << spelling;
            EXPECT_EQ(r.err.find("not a folder"), std::string::npos) << command << " " << spelling;
        }
    }
}

TEST_F(ProjectDirCli, TheFolderNameAndFilePathsDoNotDependOnTheSpelling)
{
    InFolder here(tmp.path());
    for (const std::string& spelling : std::vector<std::string>{"Demo/", "./Demo//", (tmp / "Demo").string() + "/"}) {
        // The EDE file names the configuration by its folder's name.
        CliResult r = Run_Cli(commandLine("export-ede", spelling));
        ASSERT_EQ(r.status, 0) << spelling << ": " << r.err;
        EXPECT_EQ(Read_All(tmp / "out.txt").find("PROJECT_NAME; Corvane--Demo;"), 0u) << spelling;
        // The hand-off file names the bank files in full, without "." or "//".
        r = Run_Cli(commandLine("handoff", spelling));
        ASSERT_EQ(r.status, 0) << spelling << ": " << r.err;
        EXPECT_NE(Read_All(tmp / "prog" / "Ethernet_Update.xml").find((tmp / "Demo" / "bin" / "bank1.bin").string()),
                  std::string::npos)
            << spelling;
    }
    // The banks land in the folder named, also when named relatively.
    ASSERT_EQ(Run_Cli(commandLine("build-image", "./Demo/")).status, 0);
    EXPECT_TRUE(fs::is_regular_file(tmp / "Demo" / "bin" / "bank3.bin"));
}

TEST_F(ProjectDirCli, MissingFolderFileAndEmptyArgumentAreRefusedAlike)
{
    InFolder here(tmp.path());
    std::string longPath;
    while (longPath.size() < 4200)
        longPath += "folder/";
    const struct {
        std::string dir;
        std::string err;
    } cases[] = {
        {"Nothing", "The folder Nothing does not exist\n"},
        {"Nothing/", "The folder Nothing/ does not exist\n"},
        {(tmp / "Nothing").string(), "The folder " + (tmp / "Nothing").string() + " does not exist\n"},
        {"plain.txt", "plain.txt is not a folder\n"},
        {"plain.txt/", "plain.txt/ is not a folder\n"},
        {"", "No configuration folder given\n"},
        // Too long for the system: one name over 255 bytes, or a path over 4095.
        {std::string(300, 'n'), "The path of the folder " + std::string(300, 'n') + " is too long for the system\n"},
        {longPath, "The path of the folder " + longPath + " is too long for the system\n"},
    };
    for (const auto& c : cases) {
        for (const char* command : kCommands) {
            const CliResult r = Run_Cli(commandLine(command, c.dir));
            EXPECT_EQ(r.status, 1) << command << " '" << c.dir << "'";
            EXPECT_EQ(r.err, c.err) << command << " '" << c.dir << "'";
        }
    }
    EXPECT_FALSE(fs::exists(tmp / "prog" / "Ethernet_Update.xml"));
    EXPECT_FALSE(fs::exists(tmp / "out.txt"));
}

} // namespace
