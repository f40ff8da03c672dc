// fabrello-cli map, lint and diff on the shipped demo configuration and on
// small variations of it.
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using fabrello::test::CliResult;
using fabrello::test::Read_All;
using fabrello::test::Run_Cli;
using fabrello::test::Stage_Dir;
using fabrello::test::TempDir;
using fabrello::test::Write_All;
using Json = nlohmann::json;

namespace {

// A copy of the staged demo configuration.
std::filesystem::path copyDemo(const TempDir& tmp)
{
    // Copies the staged demo project recursively into the temporary folder, so tests can edit it
    // and build into it without changing the staged copy.
    auto dir = tmp / "Demo";
    std::filesystem::copy(Stage_Dir() / "PROJECTS" / "Demo", dir, std::filesystem::copy_options::recursive);
    return dir;
}

// Replaces only the first occurrence of from. A failed ASSERT inside this void helper returns from
// the helper only, so the calling test keeps running after the failure is recorded.
void replaceIn(const std::filesystem::path& file, const std::string& from, const std::string& to)
{
    std::string text = Read_All(file);
    size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    Write_All(file, text);
}

} // namespace

// The text map must start with the entry for byte 10 and report 6 of 1440 bytes used. The JSON
// form must give the same count, with 5 variables; the first range lists publish entry 0.
TEST(CommissionCli, MapOfTheDemo)
{
    TempDir tmp;
    auto dir = copyDemo(tmp);
    CliResult r = Run_Cli({"map", dir.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("byte 10\n  written by device 0x0182B1C4 EEP A5-02-05", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("6 of 1440 bytes in use\n"), std::string::npos) << r.out;

    r = Run_Cli({"map", dir.string(), "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    Json j = Json::parse(r.out);
    EXPECT_EQ(j["used"], 6);
    ASSERT_EQ(j["variables"].size(), 5u);
    EXPECT_EQ(j["variables"][1]["data"], "Rocker 1st action");
    EXPECT_EQ(j["ranges"][0]["publish"], Json::array({0}));
}

// The demo has only warnings, so lint exits 0. Setting one device Id to "0" adds a D002 error and
// makes lint exit 1. Its "where" names the device by position (3) and by the new ID.
TEST(CommissionCli, LintExitsOneOnlyForErrors)
{
    TempDir tmp;
    auto dir = copyDemo(tmp);
    CliResult r = Run_Cli({"lint", dir.string()});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("\n0 error(s), 2 warning(s), 0 note(s)\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.rfind("warning A003 EnOcean.xml, device 0xFEF1A2B3", 0), 0u) << r.out;

    replaceIn(dir / "EnOcean.xml", "Id=\"0x05A1C3D7\"", "Id=\"0\"");
    r = Run_Cli({"lint", dir.string(), "--json"});
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    Json j = Json::parse(r.out);
    EXPECT_EQ(j["errors"], 1);
    bool found = false;
    for (const auto& f : j["findings"])
        if (f["code"] == "D002") {
            found = true;
            EXPECT_EQ(f["level"], "error");
            EXPECT_EQ(f["file"], "EnOcean.xml");
            EXPECT_EQ(f["where"], "device 3 (ID 0)");
        }
    EXPECT_TRUE(found) << r.out;
}

// diff compares against bank files. It fails before build-image has made any, and reports "up to
// date" right after a build.
TEST(CommissionCli, DiffAgainstTheLastUpdate)
{
    TempDir tmp;
    auto dir = copyDemo(tmp);
    CliResult r = Run_Cli({"diff", dir.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("has no bank files"), std::string::npos) << r.err;

    ASSERT_EQ(Run_Cli({"build-image", dir.string()}).status, 0);
    r = Run_Cli({"diff", dir.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "the device is up to date\n");

    // The replaced text includes the Topic and the Retained values, so only the QoS of that one
    // publish topic changes. diff must report exactly that one change.
    replaceIn(dir / "MQTT_Set_Topic.xml", "Topic=\"plant/office/presence\" Retained=\"Y\" QoS=\"1\"",
              "Topic=\"plant/office/presence\" Retained=\"Y\" QoS=\"2\"");
    r = Run_Cli({"diff", dir.string()});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "changed publish topic \"plant/office/presence\": QoS 1 -> 2\n");
}

// diff accepts a bank folder or a project folder on either side. Comparing a's bin folder with b
// finds only the ParGen.xml keep-alive edit. Comparing a with its own freshly built bin folder
// finds nothing.
TEST(CommissionCli, DiffOfTwoFoldersOfEitherKind)
{
    TempDir tmp;
    auto a = copyDemo(tmp);
    auto b = tmp / "Other";
    std::filesystem::copy(a, b, std::filesystem::copy_options::recursive);
    replaceIn(b / "ParGen.xml", "<MQTT_Keep_Alive>60<", "<MQTT_Keep_Alive>20<");
    ASSERT_EQ(Run_Cli({"build-image", a.string()}).status, 0);

    CliResult r = Run_Cli({"diff", (a / "bin").string(), b.string(), "--json"});
    EXPECT_EQ(r.status, 1) << r.err;
    Json j = Json::parse(r.out);
    EXPECT_EQ(j["same"], false);
    ASSERT_EQ(j["changes"].size(), 1u);
    EXPECT_EQ(j["changes"][0]["subject"], "parameter MQTT_Keep_Alive");
    EXPECT_EQ(j["changes"][0]["from"], "60");
    EXPECT_EQ(j["changes"][0]["to"], "20");

    r = Run_Cli({"diff", a.string(), (a / "bin").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "no differences\n");
}

TEST(CommissionCli, UsageAndMissingFolders)
{
    // A wrong number of arguments gives exit status 2.
    EXPECT_EQ(Run_Cli({"map"}).status, 2);
    EXPECT_EQ(Run_Cli({"lint", "a", "b"}).status, 2);
    EXPECT_EQ(Run_Cli({"diff", "a", "b", "c"}).status, 2);
    // A folder that does not exist gives exit status 1 and an error naming the problem.
    CliResult r = Run_Cli({"lint", "/nonexistent/folder"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("does not exist"), std::string::npos) << r.err;
    EXPECT_EQ(Run_Cli({"diff", "/nonexistent/a", "/nonexistent/b"}).status, 1);
}
