// fabrello-cli check on the topic tables and the BACnet access tables: each file
// loaded as its editor loads it and the text its OK check would show.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using fabrello::test::CliResult;
using fabrello::test::Fixtures_Dir;
using fabrello::test::Run_Cli;
using fabrello::test::TempDir;
using fabrello::test::Write_All;

namespace {

// Splits the captured standard output into lines and keeps only those that begin with the table
// file's name followed by ": ", so each test compares just what the check printed about one file
// and ignores lines about other files in the folder. rfind(prefix, 0) == 0 is a starts-with test,
// because rfind from position 0 can only match at the start. An empty result means the check
// printed nothing for that file.
std::vector<std::string> linesOf(const CliResult& r, const std::string& file)
{
    std::vector<std::string> lines;
    std::istringstream in(r.out);
    std::string line;
    const std::string prefix = file + ": ";
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0)
            lines.push_back(line);
    return lines;
}

// File names the check looks for in the folder; they also form the prefix of every report line
// that linesOf keeps.
const std::string kTopics = "MQTT_Set_Topic.xml";
const std::string kAccess = "BACnet_Slave.xml";

using Attrs = std::map<std::string, std::string>;

// Builds one self-closing <row .../> element with its attributes in the order given by order. Each
// attribute takes its value from change when present, otherwise from defaults. defaults.at throws
// std::out_of_range for a name without a default, so every name in order needs a default, and
// names in change that are not in order never appear. Example: order {"A","B"}, defaults
// {A:"1",B:"2"} and change {B:"9"} give <row A="1" B="9"/>.
std::string row(const std::vector<std::string>& order, const Attrs& defaults, const Attrs& change)
{
    std::string x = "<row";
    for (const auto& name : order) {
        auto it = change.find(name);
        // Values are inserted exactly as given, so a case can write an empty or space-only value,
        // or a non-numeric one, to reach a particular rule.
        x += " " + name + "=\"" + (it != change.end() ? it->second : defaults.at(name)) + "\"";
    }
    return x + "/>";
}

// Publish-table row. Every case in EveryTopicMessageIsReachable uses pubRow() unchanged as row 1
// and expects only a row 2 message, so the tests rely on these defaults raising no error.
std::string pubRow(const Attrs& change = {})
{
    // Static locals are built on the first call and reused afterwards. The order vector fixes the
    // attribute order of each row.
    static const std::vector<std::string> order = {
        "Topic",    "Retained", "QoS",     "DataType", "Dimension", "Position", "IPAddress",
        "InputTemplate", "Template", "OnChange", "OnCMD", "OnTimer", "Time", "Mnemonic"};
    static const Attrs defaults = {
        {"Topic", "t"},  {"Retained", "N"},     {"QoS", "0"},           {"DataType", "Int"},
        {"Dimension", "4"}, {"Position", "0"},  {"IPAddress", ""},      {"InputTemplate", ""},
        {"Template", "$VALUE$"}, {"OnChange", "Y"}, {"OnCMD", "N"},     {"OnTimer", "Y"},
        {"Time", "1000"}, {"Mnemonic", "m"}};
    return row(order, defaults, change);
}

// Subscribe-table row. Its attribute list has Port and EthType, and has no OnChange, OnCMD,
// OnTimer or Time. By default it sits at Position 1439, the top of the range named by the Position
// message, and row 1 of each case must still pass.
std::string subRow(const Attrs& change = {})
{
    static const std::vector<std::string> order = {
        "Topic", "Retained", "QoS", "DataType", "Dimension", "Position", "IPAddress",
        "Port",  "EthType",  "InputTemplate", "Template", "Mnemonic"};
    static const Attrs defaults = {
        {"Topic", "s"},   {"Retained", ""},  {"QoS", "1"},       {"DataType", "Float"},
        {"Dimension", "8"}, {"Position", "1439"}, {"IPAddress", ""}, {"Port", ""},
        {"EthType", ""},  {"InputTemplate", ""}, {"Template", ""}, {"Mnemonic", "m"}};
    return row(order, defaults, change);
}

// Wraps the rows in the topic file layout, with the Publish section before the Subscribe section.
// A SW_VERSION comment follows the root element.
std::string topicFile(const std::string& pubRows, const std::string& subRows)
{
    return "<MQTT_Set_Topic><MQTT_Publish>" + pubRows + "</MQTT_Publish><MQTT_Subscribe>" + subRows
           + "</MQTT_Subscribe></MQTT_Set_Topic><!--SW_VERSION = 1.001-->";
}

// BACnet access-table row. By default it is an Analog Value of Length 4 at Position 0 with an
// empty Bit, and the tests expect it to pass in both the Read and the Write section.
std::string accessRow(const Attrs& change = {})
{
    static const std::vector<std::string> order = {"Data_Type", "Eng_Unit", "Position", "Bit",
                                                   "Length",    "Swap",     "Mnemonic"};
    static const Attrs defaults = {{"Data_Type", "Analog Value"}, {"Eng_Unit", "62"},
                                   {"Position", "0"},             {"Bit", ""},
                                   {"Length", "4"},               {"Swap", "N"},
                                   {"Mnemonic", "o"}};
    return row(order, defaults, change);
}

// Wraps the rows in the access file layout, with the BACnet_in_Read section before
// BACnet_in_Write. A SW_VERSION comment follows the root element.
std::string accessFile(const std::string& readRows, const std::string& writeRows)
{
    return "<BACnet_to_Modbus><BACnet_in_Read>" + readRows + "</BACnet_in_Read><BACnet_in_Write>"
           + writeRows + "</BACnet_in_Write></BACnet_to_Modbus><!--SW_VERSION = 1.000-->";
}

} // namespace

// Runs check on fixture folders. A clean fixture must print no line about its table and exit 0. A
// failing fixture must print exactly the one listed line, so any extra line about the same file
// fails the comparison.
TEST(CheckTablesCli, FixturesReportTheFirstFailingRuleOnly)
{
    struct Case {
        const char* fixture;
        std::string file;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"mqtt/clean", kTopics, {}},
        {"mqtt/failing", kTopics,
         {"MQTT_Set_Topic.xml: Error row 7!! [MQTT Publish] Dimension must be equal to 4 or 8"}},
        {"bacnet/clean", kAccess, {}},
        {"bacnet/failing", kAccess,
         {"BACnet_Slave.xml: Error row 3!! [BACnet in Read] Length with variable \"Life Safety Zone\" must be 1 or 2"}},
    };
    for (const auto& c : cases) {
        CliResult r = Run_Cli({"check", (Fixtures_Dir() / c.fixture).string()});
        // The fixture name, the whole output and the error stream are streamed only when the
        // expectation fails, so the report shows what the check actually printed.
        EXPECT_EQ(linesOf(r, c.file), c.lines) << c.fixture << "\n" << r.out << r.err;
        // The exit status depends only on whether a report line is expected: 0 with none, 1 with
        // one.
        EXPECT_EQ(r.status, c.lines.empty() ? 0 : 1) << c.fixture << "\n" << r.out << r.err;
    }
}

// Files the check cannot read as a table must still give exactly one report line, with exit status
// 1. Only a fragment of that line is matched, because the rest names paths that change from run to
// run.
TEST(CheckTablesCli, FaultyFilesAreReportedAsTheGeneralErrorAndMissingFilesPass)
{
    struct Case {
        const char* fixture;
        std::string file;
        std::string part;
    };
    const Case cases[] = {
        {"mqtt/missing-attribute", kTopics, "Row 2 of MQTT_Publish in the file "},
        {"bacnet/malformed", kAccess, "is not valid XML"},
    };
    for (const auto& c : cases) {
        CliResult r = Run_Cli({"check", (Fixtures_Dir() / c.fixture).string()});
        EXPECT_EQ(r.status, 1);
        auto lines = linesOf(r, c.file);
        // ASSERT stops this test at once, so lines[0] is never read from an empty vector.
        ASSERT_EQ(lines.size(), 1u) << r.out << r.err;
        EXPECT_NE(lines[0].find(c.part), std::string::npos) << lines[0];
    }

    // An empty temporary folder has neither table file. Only the absence of report lines is
    // checked here; the exit status is not.
    TempDir empty;
    CliResult r = Run_Cli({"check", empty.path().string()});
    EXPECT_TRUE(linesOf(r, kTopics).empty()) << r.out;
    EXPECT_TRUE(linesOf(r, kAccess).empty()) << r.out;
}

// Each case writes a topic file with an untouched row 1 and a row 2 changed in one table, and
// expects exactly one line for row 2. The cases show that the allowed Dimension depends on
// DataType: Int with Dimension 3 gets the "1 or 2 or 4 or 8" message, while Float with Dimension 2
// gets "4 or 8". A DataType holding only a space is refused like an empty one.
TEST(CheckTablesCli, EveryTopicMessageIsReachable)
{
    const std::string P = "MQTT_Set_Topic.xml: Error row 2!! [MQTT Publish] ";
    const std::string S = "MQTT_Set_Topic.xml: Error row 2!! [MQTT Subscribe] ";
    struct Case {
        Attrs pub; // changes to publish row 2
        Attrs sub; // changes to subscribe row 2
        std::string line;
    };
    const Case cases[] = {
        {{{"DataType", ""}}, {}, P + "Data Type must be selected"},
        {{{"Dimension", "3"}}, {}, P + "Dimension must be equal to 1 or 2 or 4 or 8"},
        {{{"DataType", "Float"}, {"Dimension", "2"}}, {}, P + "Dimension must be equal to 4 or 8"},
        {{{"DataType", "String"}, {"Dimension", ""}}, {}, P + "Dimension must be major of 0"},
        {{{"Position", "1440"}}, {}, P + "Position must be beetween 0 and 1439"},
        {{{"Template", "$VALUE"}}, {}, P + "Template not Correct, Check the Keywords"},
        {{{"Time", "1000000000"}}, {}, P + "Time(ms) must be between 1 and 1000000000"},
        {{}, {{"DataType", " "}}, S + "Data Type must be selected"},
        {{}, {{"DataType", "Int"}, {"Dimension", "16"}}, S + "Dimension must be equal to 1 or 2 or 4 or 8"},
        {{}, {{"Dimension", "2"}}, S + "Dimension must be equal to 4 or 8"},
        {{}, {{"DataType", "Base64"}, {"Dimension", "0"}}, S + "Dimension must be major of 0"},
        {{}, {{"Position", "-1"}}, S + "Position must be beetween 0 and 1439"},
        {{}, {{"Template", "$"}}, S + "Template not Correct, Check the Keywords"},
    };
    for (const auto& c : cases) {
        // A new folder for each case, so the file written for one case cannot affect the next.
        TempDir dir;
        Write_All(dir / kTopics,
                  topicFile(pubRow() + pubRow(c.pub), subRow() + subRow(c.sub)));
        CliResult r = Run_Cli({"check", dir.path().string()});
        EXPECT_EQ(linesOf(r, kTopics), std::vector<std::string>{c.line}) << r.out << r.err;
        EXPECT_EQ(r.status, 1);
    }
}

// Access-table counterpart of the topic test. Each case changes row 2 of either Read or Write, and
// expects exactly one line.
TEST(CheckTablesCli, EveryAccessMessageIsReachable)
{
    const std::string R = "BACnet_Slave.xml: Error row 2!! [BACnet in Read] ";
    const std::string W = "BACnet_Slave.xml: Error row 2!! [BACnet in Write] ";
    // Builds the Length message. It quotes the row's Data_Type and ends with the allowed lengths.
    // The cases show 1 to 8 for Large Analog Value, 1 or 2 for the Life Safety types, exactly 1
    // for Access Door and 1 to 4 for the others. A non-numeric Length such as "x" gets the same
    // message as a number out of range.
    auto len = [](const std::string& table, const std::string& type, const std::string& tail) {
        return "BACnet_Slave.xml: Error row 2!! [BACnet in " + table + "] Length with variable \""
               + type + "\" must be " + tail;
    };
    struct Case {
        Attrs read;  // changes to read row 2
        Attrs write; // changes to write row 2
        std::string line;
    };
    // The binary types fail on the default empty Bit. "Too many bytes" appears with Position 1497
    // and the default Length 4 in Read, and with Position 1499 and Length 2 in Write: 1497 + 4 =
    // 1501 and 1499 + 2 = 1501, both past the 1500 positions that the 0 to 1499 Position message
    // allows.
    const Case cases[] = {
        {{{"Eng_Unit", "65536"}}, {}, R + "Eng. Unit must be between 0 and 65535"},
        {{{"Position", "1500"}}, {}, R + "Position must be between 0 and 1499"},
        {{{"Data_Type", "Analog Input"}, {"Length", "5"}}, {}, len("Read", "Analog Input", "between 1 and 4")},
        {{{"Data_Type", "Positive Integer Value"}, {"Length", "0"}}, {}, len("Read", "Positive Integer Value", "between 1 and 4")},
        {{{"Data_Type", "Large Analog Value"}, {"Length", "9"}}, {}, len("Read", "Large Analog Value", "between 1 and 8")},
        {{{"Length", "x"}}, {}, len("Read", "Analog Value", "between 1 and 4")},
        {{{"Data_Type", "Multi State Input"}, {"Length", "5"}}, {}, len("Read", "Multi State Input", "between 1 and 4")},
        {{{"Data_Type", "Multi State Value"}, {"Length", "5"}}, {}, len("Read", "Multi State Value", "between 1 and 4")},
        {{{"Data_Type", "Life Safety Point"}, {"Length", "3"}}, {}, len("Read", "Life Safety Point", "1 or 2")},
        {{{"Data_Type", "Life Safety Zone"}, {"Length", "4"}}, {}, len("Read", "Life Safety Zone", "1 or 2")},
        {{{"Data_Type", "Access Door"}, {"Length", "2"}}, {}, len("Read", "Access Door", "equal to 1")},
        {{{"Data_Type", "Accumulator"}, {"Length", "-1"}}, {}, len("Read", "Accumulator", "between 1 and 4")},
        {{{"Data_Type", "Binary Input"}}, {}, R + "Bit must be between 0 and 7"},
        {{{"Position", "1497"}}, {}, R + "Too many bytes to save starting from the Position indicate"},
        {{}, {{"Eng_Unit", "-1"}}, W + "Eng. Unit must be between 0 and 65535"},
        {{}, {{"Position", ""}}, W + "Position must be between 0 and 1499"},
        {{}, {{"Data_Type", "Analog Out"}, {"Length", "5"}}, len("Write", "Analog Out", "between 1 and 4")},
        {{}, {{"Length", "5"}}, len("Write", "Analog Value", "between 1 and 4")},
        {{}, {{"Data_Type", "Positive Integer Value"}, {"Length", "5"}}, len("Write", "Positive Integer Value", "between 1 and 4")},
        {{}, {{"Data_Type", "Large Analog Value"}, {"Length", "0"}}, len("Write", "Large Analog Value", "between 1 and 8")},
        {{}, {{"Data_Type", "Integer Value"}, {"Length", "5"}}, len("Write", "Integer Value", "between 1 and 4")},
        {{}, {{"Data_Type", "Multi State Output"}, {"Length", "5"}}, len("Write", "Multi State Output", "between 1 and 4")},
        {{}, {{"Data_Type", "Multi State Value"}, {"Length", "5"}}, len("Write", "Multi State Value", "between 1 and 4")},
        {{}, {{"Data_Type", "Access Door"}, {"Length", "4"}}, len("Write", "Access Door", "equal to 1")},
        {{}, {{"Data_Type", "Binary Out"}}, W + "Bit must be between 0 and 7"},
        {{}, {{"Data_Type", "Binary Value"}}, W + "Bit must be between 0 and 7"},
        {{}, {{"Position", "1499"}, {"Length", "2"}}, W + "Too many bytes to save starting from the Position indicate"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        Write_All(dir / kAccess, accessFile(accessRow() + accessRow(c.read),
                                            accessRow() + accessRow(c.write)));
        CliResult r = Run_Cli({"check", dir.path().string()});
        EXPECT_EQ(linesOf(r, kAccess), std::vector<std::string>{c.line}) << r.out << r.err;
        EXPECT_EQ(r.status, 1);
    }
}

// The object count allowed in the access file depends on ParGen.xml. When BACnet_Desc_Chars_Limit
// is 1, 600 + 401 = 1001 rows are refused with a limit of 1000, while 600 + 400 = 1000 pass.
// Without ParGen.xml, 1001 rows pass. Only the report lines are compared; the exit status is not.
TEST(CheckTablesCli, ObjectLimitFollowsTheNameLengthOfTheParameters)
{
    auto rows = [](int n) {
        std::string x;
        for (int i = 0; i < n; ++i)
            x += accessRow({{"Data_Type", "Integer Value"}, {"Position", std::to_string(i % 1500)}});
        return x;
    };
    struct Case {
        bool longNames;
        int read, write;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {true, 600, 401, {"BACnet_Slave.xml: Error!! Too many Requests. Max requests 1000"}},
        {true, 600, 400, {}},
        {false, 600, 401, {}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        if (c.longNames)
            Write_All(dir / "ParGen.xml",
                      "<Par_Gen><BACnet_Desc_Chars_Limit>1</BACnet_Desc_Chars_Limit></Par_Gen>"
                      "<!--SW_VERSION = 1.001-->");
        Write_All(dir / kAccess, accessFile(rows(c.read), rows(c.write)));
        CliResult r = Run_Cli({"check", dir.path().string()});
        // Streams the row counts of the case so a failing comparison shows which case it was.
        EXPECT_EQ(linesOf(r, kAccess), c.lines) << c.read << "+" << c.write << "\n" << r.out << r.err;
    }
}
