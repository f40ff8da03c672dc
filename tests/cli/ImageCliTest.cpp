// fabrello-cli build-image and inspect on configuration folders.
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using fabrello::test::CliResult;
using fabrello::test::Fixtures_Dir;
using fabrello::test::Read_All;
using fabrello::test::Run_Cli;
using fabrello::test::TempDir;
using fabrello::test::Write_All;
using Json = nlohmann::json;

namespace {

// Holds the fixture configuration folder ("project") and the catalogue eep.xml that the tests
// below pass with --catalog.
std::filesystem::path imageFixtures() { return Fixtures_Dir() / "image"; }

// A copy of the fixture configuration in a scratch folder.
std::filesystem::path copyProject(const TempDir& tmp)
{
    // Builds write into the configuration's bin folder, so each test works on its own scratch copy
    // and leaves the fixtures unchanged.
    auto dir = tmp / "Plant";
    std::filesystem::copy(imageFixtures() / "project", dir);
    return dir;
}

// Returns the whole content of bin/bankN.bin, where N is 1 to 3.
std::string bank(const std::filesystem::path& dir, int n)
{
    return Read_All(dir / "bin" / ("bank" + std::to_string(n) + ".bin"));
}

} // namespace

// Builds with an explicit catalogue, then decodes the written banks with inspect and checks their
// fields against the fixture configuration.
TEST(ImageCli, BuildsTheBanksAndInspectsThemBack)
{
    TempDir tmp;
    auto dir = copyProject(tmp);
    std::string catalog = (imageFixtures() / "eep.xml").string();
    CliResult r = Run_Cli({"build-image", dir.string(), "--catalog", catalog});
    ASSERT_EQ(r.status, 0) << r.err;
    // A clean build writes nothing to stderr; the size summary goes to stdout only.
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("bank2.bin: 360 bytes"), std::string::npos) << r.out;
    // bank1 is expected at 2048 bytes and bank2 at 360 bytes for this fixture.
    EXPECT_EQ(bank(dir, 1).size(), 2048u);
    EXPECT_EQ(bank(dir, 2).size(), 360u);

    r = Run_Cli({"inspect", dir.string(), "--json"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    Json j = Json::parse(r.out);
    EXPECT_EQ(j["ok"], true);
    EXPECT_TRUE(j["problems"].empty());
    EXPECT_EQ(j["bank1"]["ipAddress"], "10.0.0.7");
    EXPECT_EQ(j["bank1"]["gateway"], "10.0.0.1");
    EXPECT_EQ(j["bank1"]["dns"], "255.255.255.255");
    // The checksum stored in bank1 must equal the one inspect recomputes from the bytes, so an
    // unchanged build passes the check.
    EXPECT_EQ(j["bank1"]["checksum"], j["bank1"]["checksumComputed"]);
    const Json& devices = j["bank2"]["devices"];
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0]["id"], 25342404);
    EXPECT_EQ(devices[0]["address"], 0xA0008);
    EXPECT_EQ(devices[1]["id"], 4278190081u);
    EXPECT_EQ(devices[1]["security"]["privateKey"], "30313233343536373839414243444546");
    EXPECT_EQ(devices[1]["security"]["dataEncryption"], 4);
    const Json& cases = devices[1]["uniEeps"][0]["cases"];
    ASSERT_EQ(cases.size(), 2u);
    EXPECT_EQ(cases[0]["inCase"], 48);
    EXPECT_EQ(cases[0]["inVars"].size(), 2u);
    EXPECT_EQ(cases[1]["inCase"], 32);
    const Json& b3 = j["bank3"];
    EXPECT_EQ(b3["mode"], 2);
    EXPECT_EQ(b3["serverAddress"]["text"], "broker.plant.example");
    EXPECT_EQ(b3["serverAddress"]["address"], 0x800AE);
    EXPECT_EQ(b3["serverPort"], 8883);
    EXPECT_EQ(b3["timePoll"], 10);
    EXPECT_EQ(b3["connectData"]["clientId"]["text"], "converter-7");
    EXPECT_EQ(b3["tls"]["serverCert"]["text"],
              "-----BEGIN CERTIFICATE-----\nMIIBszCCAVmgAwIBAgIUQ2Zx\n-----END CERTIFICATE-----");
    ASSERT_EQ(b3["subscriptions"].size(), 1u);
    EXPECT_EQ(b3["subscriptions"][0]["inputTemplate"]["text"], "{\"sp\":$VALUE$}");
    EXPECT_EQ(b3["subscriptions"][0]["type"], 2);
    ASSERT_EQ(b3["publish"].size(), 2u);
    EXPECT_EQ(b3["publish"][0]["timer"], 60000);
    EXPECT_EQ(b3["publish"][0]["options"], 5);
    EXPECT_EQ(b3["publish"][1]["options"], 3);
    EXPECT_EQ(b3["publish"][1]["description"]["text"], "Rocker");

    // Without --json, inspect prints a readable summary, with hexadecimal addresses such as the
    // server address.
    r = Run_Cli({"inspect", dir.string()});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("All checks passed."), std::string::npos);
    EXPECT_NE(r.out.find("server \"broker.plant.example\" at 0x800AE, port 8883"), std::string::npos) << r.out;
}

// With no --catalog, the catalogue is looked up as CAT_EnOcean/eep.xml under --program-dir.
TEST(ImageCli, UsesTheProgramFoldersCatalogueByDefault)
{
    TempDir tmp;
    auto dir = copyProject(tmp);
    auto program = tmp / "program";
    std::filesystem::create_directories(program / "CAT_EnOcean");
    // Without a catalogue every variable's case is unknown and left out.
    CliResult r = Run_Cli({"--program-dir", program.string(), "build-image", dir.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    // With an empty CAT_EnOcean folder, bank2 shrinks to 8 + 2·72 + 2·12 = 176 bytes, against 360
    // with the catalogue.
    EXPECT_EQ(bank(dir, 2).size(), 8u + 2 * 72 + 2 * 12);
    // Once eep.xml is in the program folder, the same command line yields the full 360-byte bank2.
    std::filesystem::copy_file(imageFixtures() / "eep.xml", program / "CAT_EnOcean" / "eep.xml");
    r = Run_Cli({"--program-dir", program.string(), "build-image", dir.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(bank(dir, 2).size(), 360u);
}

TEST(ImageCli, AFailedBuildReportsTheErrorAndKeepsTheOldBanks)
{
    TempDir tmp;
    auto dir = copyProject(tmp);
    std::string catalog = (imageFixtures() / "eep.xml").string();
    ASSERT_EQ(Run_Cli({"build-image", dir.string(), "--catalog", catalog}).status, 0);
    // Snapshot of a good build, so the test can show that a failed build leaves the existing banks
    // untouched.
    std::string before[3] = {bank(dir, 1), bank(dir, 2), bank(dir, 3)};

    // A device lacking Secure_Type makes the build fail; the exact message names the file and the
    // device.
    Write_All(dir / "EnOcean.xml", "<EnOcean><DevicesList><Device Id=\"1\"/></DevicesList></EnOcean>");
    CliResult r = Run_Cli({"build-image", dir.string(), "--catalog", catalog});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "EnOcean.xml: device 1 has no attribute Secure_Type\n");
    // Each bank must match its snapshot byte for byte.
    for (int n = 1; n <= 3; ++n)
        EXPECT_TRUE(bank(dir, n) == before[n - 1]) << n;

    // A catalogue that does not exist and a configuration folder that does not exist both end with
    // status 1 and name the problem.
    r = Run_Cli({"build-image", dir.string(), "--catalog", (tmp / "none.xml").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("none.xml"), std::string::npos) << r.err;
    r = Run_Cli({"build-image", (tmp / "missing").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("does not exist"), std::string::npos) << r.err;
    // A missing folder argument and an unknown option are usage errors and exit with status 2.
    EXPECT_EQ(Run_Cli({"build-image"}).status, 2);
    EXPECT_EQ(Run_Cli({"inspect", dir.string(), "--text"}).status, 2);
}

TEST(ImageCli, InspectReportsBrokenAndMissingBankFiles)
{
    TempDir tmp;
    auto dir = copyProject(tmp);
    ASSERT_EQ(Run_Cli({"build-image", dir.string()}).status, 0);
    std::string b1 = bank(dir, 1);
    // Changing one byte at offset 0x100 makes bank1's stored checksum disagree with the recomputed
    // one.
    b1[0x100] = 7;
    Write_All(dir / "bin" / "bank1.bin", b1);
    std::filesystem::remove(dir / "bin" / "bank3.bin");

    CliResult r = Run_Cli({"inspect", dir.string(), "--json"});
    EXPECT_EQ(r.status, 1);
    Json j = Json::parse(r.out);
    EXPECT_EQ(j["ok"], false);
    // The checksum problem is listed before the missing bank3, and the missing bank is also
    // flagged with present false.
    ASSERT_EQ(j["problems"].size(), 2u) << r.out;
    EXPECT_NE(j["problems"][0].get<std::string>().find("checksum"), std::string::npos);
    EXPECT_EQ(j["problems"][1], "bank3.bin is missing");
    EXPECT_EQ(j["bank3"]["present"], false);

    // The text form reports the same two problems with a count and a per-bank line, and also exits
    // with status 1.
    r = Run_Cli({"inspect", dir.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("2 problem(s):"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("bank3.bin: missing"), std::string::npos) << r.out;
}
