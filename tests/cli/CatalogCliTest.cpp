/*
 * Tests the catalog command through Run_Cli, on fixture files or XML written into temporary
 * folders, in its JSON form (--json) and its text outline. The JSON tests first match raw
 * substrings of stdout, because key order and exact text must hold. They then parse the output
 * with nlohmann::json and walk it with at() for structural checks. Other tests cover the default
 * catalogue found through --program-dir, identical output for UTF-8 and UTF-16 input, exit status
 * 1 with an empty catalogue when a file cannot be read, status 2 for bad usage, and replacement of
 * bytes that are not UTF-8.
 */
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using fabrello::test::CliResult;
using fabrello::test::Fixtures_Dir;
using fabrello::test::Run_Cli;
using fabrello::test::TempDir;
using fabrello::test::Write_All;
using Json = nlohmann::json;

namespace {

// Returns a string rather than a path because Run_Cli takes its arguments as strings.
std::string fixture(const std::string& name)
{
    return (Fixtures_Dir() / "catalog" / name).string();
}

// Walks one list level per index: the first index picks from "rorgs", the second from that RORG's
// "funcs", and so on, so {0, 1} is j["rorgs"][0]["funcs"][1]. Json::at throws on a missing key or
// an index out of range, which fails the test instead of reading garbage.
const Json& at(const Json& j, std::initializer_list<size_t> path)
{
    // rorg, func, type, case, datafield positions
    static const char* const lists[] = {"rorgs", "funcs", "types", "cases", "datafields"};
    const Json* node = &j;
    size_t level = 0;
    for (size_t i : path)
        node = &node->at(lists[level++]).at(i);
    return *node;
}

} // namespace

TEST(CatalogCli, TrapFileAsJson)
{
    CliResult r = Run_Cli({"catalog", fixture("traps.xml"), "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    ASSERT_FALSE(r.out.empty());
    // The JSON is one object followed by exactly one trailing newline.
    EXPECT_EQ(r.out.back(), '\n');
    // Key order is part of the contract.
    EXPECT_EQ(r.out.rfind("{\"ok\":false,\"rorgs\":[{\"number\":210,\"title\":\"VLD Telegram\","
                          "\"display\":\"0xD2 : VLD Telegram\",\"funcs\":[{\"number\":1,",
                          0),
              0u)
        << r.out.substr(0, 200);
    // Pins the key order of a case and its first data field. The field's display is "data :
    // bitOffs, bitSize", here 4 and 4.
    EXPECT_NE(r.out.find("{\"title\":\"Actuator Set Output\",\"display\":\"1 -> Actuator Set Output\","
                         "\"caseIdSize\":4,\"caseIdOffset\":4,\"caseId\":1,\"datafields\":[{\"data\":\"Command ID\","
                         "\"shortcut\":\"CMD\",\"description\":\"\",\"info\":\"\",\"bitOffs\":4,\"bitSize\":4,"
                         "\"display\":\"Command ID : 4, 4\"}"),
              std::string::npos);

    Json j = Json::parse(r.out);
    EXPECT_EQ(j["ok"], false); // the last RORG fails and is dropped
    ASSERT_EQ(j["rorgs"].size(), 4u);
    std::vector<std::string> rorgs;
    for (const auto& rorg : j["rorgs"])
        rorgs.push_back(rorg["display"]);
    EXPECT_EQ(rorgs, (std::vector<std::string>{"0xD2 : VLD Telegram", "0xF6 : RPS Telegram",
                                               "0xF6 : RPS Telegram, second block", "0xA5 : 4BS Telegram"}));

    // The display shows the number in hex and the JSON number in decimal: 0x1A3 is 1*256 + 10*16 +
    // 3 = 419.
    EXPECT_EQ(at(j, {0, 1})["display"], "0x1A3 : Wide function");
    EXPECT_EQ(at(j, {0, 1})["number"], 419);
    // Reserved field and markup in a data name are not listed; markup in a description is emptied.
    const Json& setOutput = at(j, {0, 0, 0, 0});
    ASSERT_EQ(setOutput["datafields"].size(), 2u);
    // By the same display rule, the second kept field starts at bit offset 11 and is 5 bits wide.
    EXPECT_EQ(setOutput["datafields"][1]["display"], "I/O channel : 11, 5");
    // The number before the arrow (2) differs from caseId (4), so the display does not print
    // caseId. The empty title leaves "2 -> ".
    EXPECT_EQ(at(j, {0, 0, 0, 1})["display"], "2 -> ");
    EXPECT_EQ(at(j, {0, 0, 0, 1})["caseId"], 4);

    // These assertions show that a case can have a caseId while its caseIdOffset and caseIdSize
    // are both 0.
    const Json& pressed = at(j, {1, 0, 0, 0});
    EXPECT_EQ(pressed["caseId"], 48);
    EXPECT_EQ(pressed["caseIdOffset"], 0);
    EXPECT_EQ(pressed["caseIdSize"], 0);
    EXPECT_EQ(at(j, {1, 0, 0, 1})["caseId"], 32);
    // The TYPE with a failing last case stays (it is not the FUNC's last TYPE).
    EXPECT_EQ(at(j, {1, 1, 0})["cases"].size(), 1u);
    EXPECT_EQ(at(j, {1, 1})["types"].size(), 2u);
    // 0xA5 conditions are not read.
    EXPECT_EQ(at(j, {3, 0, 0, 0})["caseId"], 0);
    EXPECT_EQ(at(j, {3, 0, 1})["display"], "0x00 : Trailing blank");
    // Non-ASCII text such as the degree sign reaches the JSON unchanged.
    EXPECT_EQ(at(j, {3, 0, 0})["title"], "Temperature Sensor Range 0\u00B0C to +40\u00B0C");
}

TEST(CatalogCli, ExportLayoutGivesTheSameResultInEveryEncoding)
{
    // The option comes before the file here and after it in the other tests, so both orders are
    // accepted.
    CliResult utf8 = Run_Cli({"catalog", "--json", fixture("eep_export_utf8.xml")});
    ASSERT_EQ(utf8.status, 0) << utf8.err;
    Json j = Json::parse(utf8.out);
    EXPECT_EQ(j["ok"], true);
    ASSERT_EQ(j["rorgs"].size(), 2u); // the RORG inside the teach-in block is not one
    EXPECT_EQ(at(j, {0, 0, 0, 0})["display"], "1 -> ");
    EXPECT_EQ(at(j, {0, 0, 0, 0})["datafields"].size(), 2u);
    EXPECT_EQ(at(j, {0, 0, 0, 0, 0})["info"], "");
    EXPECT_EQ(at(j, {1, 0, 0, 0})["caseId"], 48);
    EXPECT_EQ(at(j, {1, 0, 0, 1})["caseId"], 32);
    EXPECT_EQ(at(j, {1, 0, 1})["number"], 0);

    for (const char* name : {"eep_export_utf16le.xml", "eep_export_utf16be.xml"}) {
        CliResult r = Run_Cli({"catalog", fixture(name), "--json"});
        EXPECT_EQ(r.status, 0) << name << r.err;
        // The comparison is byte for byte against the UTF-8 run, so the two UTF-16 files must
        // decode to exactly the same catalogue.
        EXPECT_EQ(r.out, utf8.out) << name;
    }
}

TEST(CatalogCli, DefaultFileIsTheProgramFoldersCatalogue)
{
    TempDir program;
    std::filesystem::create_directories(program / "CAT_EnOcean");
    Write_All(program / "CAT_EnOcean" / "eep.xml",
              "<profile><rorg><number>0xF6</number><title>RPS Telegram</title></rorg></profile>");
    // With no file argument, the catalogue is read from CAT_EnOcean/eep.xml under the folder given
    // by --program-dir.
    CliResult r = Run_Cli({"--program-dir", program.path().string(), "catalog", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    // 246 is 0xF6. A RORG with no FUNC still carries an empty funcs array.
    EXPECT_EQ(r.out, "{\"ok\":true,\"rorgs\":[{\"number\":246,\"title\":\"RPS Telegram\","
                     "\"display\":\"0xF6 : RPS Telegram\",\"funcs\":[]}]}\n");

    CliResult outline = Run_Cli({"--program-dir", program.path().string(), "catalog"});
    ASSERT_EQ(outline.status, 0) << outline.err;
    EXPECT_NE(outline.out.find("0xF6 : RPS Telegram\n"), std::string::npos);
    // The count 1 takes the singular ("RORG") while 0 takes the plural ("FUNCs").
    EXPECT_NE(outline.out.find("Totals: 1 RORG, 0 FUNCs, 0 TYPEs, 0 cases, 0 data fields\n"), std::string::npos);
    EXPECT_NE(outline.out.find("Read report: true\n"), std::string::npos);
}

TEST(CatalogCli, UnreadableFilesAreReportedWithAnEmptyCatalogue)
{
    TempDir dir;
    Write_All(dir / "broken.xml", "<profile><rorg>");
    struct Row {
        std::vector<std::string> args;
        const char* errPart;
    };
    // The third row points --program-dir at a folder that has no CAT_EnOcean/eep.xml.
    const Row rows[] = {
        {{"catalog", (dir / "missing.xml").string(), "--json"}, "does not exist"},
        {{"catalog", (dir / "broken.xml").string(), "--json"}, "offset"},
        {{"--program-dir", dir.path().string(), "catalog", "--json"}, "does not exist"},
    };
    for (const Row& row : rows) {
        CliResult r = Run_Cli(row.args);
        EXPECT_EQ(r.status, 1) << row.args[1];
        // Even on a read failure, stdout still carries a parseable empty catalogue, and the reason
        // goes to stderr.
        EXPECT_EQ(r.out, "{\"ok\":false,\"rorgs\":[]}\n") << row.args[1];
        EXPECT_NE(r.err.find(row.errPart), std::string::npos) << r.err;
    }
}

TEST(CatalogCli, OutlineAndUsage)
{
    CliResult r = Run_Cli({"catalog", fixture("traps.xml")});
    ASSERT_EQ(r.status, 0) << r.err;
    // The outline indents RORGs by 0 spaces, FUNCs by 2 and TYPEs by 4, and ends each TYPE line
    // with its case count.
    EXPECT_NE(r.out.find("\n0xF6 : RPS Telegram\n  0x02 : Rocker Switch, 2 Rocker\n"
                         "    0x01 : Light and Blind Control - Application Style 1  [2 cases]\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("    0x01 : Half kept  [1 case]\n"), std::string::npos);
    EXPECT_NE(r.out.find("Totals: 4 RORGs, 7 FUNCs, 8 TYPEs, 8 cases, 8 data fields\n"), std::string::npos);
    // This line mirrors the JSON "ok" field, which is false for this same fixture.
    EXPECT_NE(r.out.find("Read report: false"), std::string::npos);

    // Usage errors, such as two files or an unknown option, exit with 2, unlike read failures,
    // which exit with 1.
    EXPECT_EQ(Run_Cli({"catalog", "a.xml", "b.xml"}).status, 2);
    EXPECT_EQ(Run_Cli({"catalog", "--yaml"}).status, 2);
}

TEST(CatalogCli, BytesThatAreNotUtf8StillGiveValidJson)
{
    TempDir dir;
    // The lone byte \xE9 followed by '<' is not a valid UTF-8 sequence.
    Write_All(dir / "eep.xml", "<profile><rorg><number>1</number><title>Caf\xE9</title></rorg></profile>");
    CliResult r = Run_Cli({"catalog", (dir / "eep.xml").string(), "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    Json j = Json::parse(r.out);
    // The invalid byte becomes U+FFFD, so Json::parse still accepts the output.
    EXPECT_EQ(j["rorgs"][0]["title"], "Caf\uFFFD");
}
