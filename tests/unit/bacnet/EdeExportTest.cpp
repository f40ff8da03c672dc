/*
 * Drives the EDE export end to end in a throwaway project folder. Project writes ParGen.xml and
 * BACnet_Slave.xml into it, Export_Ede turns them into a semicolon-separated file with CR LF line
 * ends, and the tests compare the bytes read back. The helpers row, slaveFile and parGen build
 * just enough XML for each case, and fixedTime pins the timestamp so whole files can be compared.
 * Other tests cover the pure helpers Ede_Object_Type, Ede_Timestamp and Ede_File_Name, the faults
 * that must stop an export without touching an older file, and the BACnet_EDE_File step that asks
 * before replacing a file.
 */
#include "bacnet/EdeExport.h"

#include "base/Error.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace fabrello::bacnet {
namespace {

namespace fs = std::filesystem;
using test::Fixtures_Dir;
using test::Read_All;
using test::TempDir;
using test::Write_All;

// 14:05:09 on 3 February 2024.
std::tm fixedTime()
{
    std::tm t{};
    t.tm_hour = 14;
    t.tm_min = 5;
    t.tm_sec = 9;
    t.tm_mday = 3;
    // tm_mon counts from 0 and tm_year from 1900, so 1 and 124 give February 2024, which kHeader
    // shows as 03/02/2024.
    t.tm_mon = 1;
    t.tm_year = 124;
    return t;
}

// The six lines that follow the PROJECT_NAME line in every export; together with it they are the
// seven lines objectLines drops. Each line holds seven separators and ends in one, as the object
// lines do.
const std::string kHeader =
    "VERSION_OF_REFERENCEFILE;1.0;;;;;;\r\n"
    "TIMESTAMP_OF_LAST_CHANGE;14:05:09 03/02/2024;;;;;;\r\n"
    "AUTHOR_OF_LAST_CHANGE;Corvane;;;;;;\r\n"
    "VERSION_OF_LAYOUT;2;;;;;;\r\n"
    "# mandatory;mandatory;mandatory;mandatory;mandatory;optional;optional;\r\n"
    "# keyname;device obj.-instance;object-name;object-type;object-instance;description;"
    "unit-code;\r\n";

std::string row(const std::string& type, const std::string& unit, const std::string& mnemonic)
{
    // Position, Bit, Length and Swap are fixed here; the export needs only Data_Type, Eng_Unit and
    // Mnemonic, so the tests vary just those.
    return "<row Data_Type=\"" + type + "\" Eng_Unit=\"" + unit
           + "\" Position=\"0\" Bit=\"\" Length=\"1\" Swap=\"N\" Mnemonic=\"" + mnemonic + "\"/>";
}

std::string slaveFile(const std::string& readRows, const std::string& writeRows)
{
    // Read rows come before write rows, and the export numbers instances in that order.
    return "<BACnet_to_Modbus><BACnet_in_Read>" + readRows + "</BACnet_in_Read><BACnet_in_Write>"
           + writeRows + "</BACnet_in_Write></BACnet_to_Modbus><!--SW_VERSION = 1.000-->";
}

std::string parGen(const std::string& elements)
{
    return "<Par_Gen>" + elements + "</Par_Gen><!--SW_VERSION = 1.001-->";
}

struct Project {
    TempDir dir;
    shell::Workspace ws;
    // Set_Files runs after Project_Dir and Project_Name are set, so ParGen_File and
    // BACnet_Slave_File, which files() writes to, lie inside the Plant folder. A test that changes
    // the folder later must call it again, as ExampleFileByteForByte does.
    Project()
    {
        ws.Project_Dir = dir.path() / "Plant";
        fs::create_directory(ws.Project_Dir);
        ws.Project_Name = "Plant";
        ws.Set_Files();
    }
    void files(const std::string& pargen, const std::string& slave)
    {
        // An empty text leaves that file unwritten, so a test can export without it; a file
        // written by an earlier call stays, since nothing here deletes it.
        if (!pargen.empty())
            Write_All(ws.ParGen_File, pargen);
        if (!slave.empty())
            Write_All(ws.BACnet_Slave_File, slave);
    }
    // The target sits beside the Plant folder, not in it, so outFolder sees exactly two entries
    // when nothing else is left behind.
    fs::path target() const { return dir.path() / "out.csv"; }
    std::string exported()
    {
        Export_Ede(ws, target(), fixedTime());
        return Read_All(target());
    }
    // The object lines of the exported file (the seven header lines dropped).
    std::vector<std::string> objectLines()
    {
        std::string text = exported();
        std::vector<std::string> lines;
        size_t start = 0;
        for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
            lines.push_back(text.substr(start, end - start));
        // start equals the size only if the text ends right after a CR LF; a trailing line without
        // one is never pushed and fails this check.
        EXPECT_EQ(start, text.size()) << "the last line ends with CR LF";
        // Seven lines: PROJECT_NAME plus the six of kHeader.
        return std::vector<std::string>(lines.begin() + 7, lines.end());
    }
    // Names of files in the folder of the target, to see no temporary is left.
    std::vector<std::string> outFolder() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.path()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST(EdeExport, ObjectTypeNumbers)
{
    // Matching ignores case and the white space around the text, but not doubled inner spaces or
    // other spellings: "Analog  Input" and "Analog Output" fall to 0, like the empty text, which
    // is also the number of Analog Input.
    const std::pair<const char*, int> cases[] = {
        {"Analog Input", 0},           {"Analog Out", 1},          {"Analog Value", 2},
        {"Binary Input", 3},           {"Binary Out", 4},          {"Binary Value", 5},
        {"Multi State Input", 13},     {"Multi State Output", 14}, {"Multi State Value", 19},
        {"Life Safety Point", 21},     {"Life Safety Zone", 22},   {"Accumulator", 23},
        {"Access Door", 30},           {"CharacterString Value", 40},
        {"DateTime Value", 44},        {"Integer Value", 45},      {"Large Analog Value", 46},
        {"Positive Integer Value", 48}, {"  multi state value \t", 19},
        {"Analog  Input", 0},          {"Analog Output", 0},       {"", 0}};
    for (const auto& [text, type] : cases)
        EXPECT_EQ(Ede_Object_Type(text), type) << text;
}

TEST(EdeExport, ExampleFileByteForByte)
{
    Project p;
    // The fixture folder holds a ready ParGen.xml and BACnet_Slave.xml; Set_Files is rerun so the
    // file paths follow the new folder, while the target stays in the temporary folder.
    p.ws.Project_Dir = Fixtures_Dir() / "exports" / "ede";
    p.ws.Project_Name = "Plant";
    p.ws.Set_Files();
    // The PROJECT_NAME value is a space, then the author and the configuration name joined by
    // "--".
    EXPECT_EQ(p.exported(), "PROJECT_NAME; Corvane--Plant;;;;;;\r\n" + kHeader
                                + "100_Temp1_0;100;Temp1;0;0;Temp1;62;\r\n"
                                  "100_Temp2_1;100;Temp2;0;1;Temp2;62;\r\n"
                                  "100_Pump_0;100;Pump;4;0;Pump;95;\r\n");
}

TEST(EdeExport, InstancesCountPerTypeAcrossBothTables)
{
    Project p;
    p.files(parGen("<BACnet_DEV_IDE>5</BACnet_DEV_IDE>"),
            slaveFile(row("Analog Value", "1", "a") + row("Multi State Value", "2", "b")
                          + row("Analog Value", "3", "c") + row("Thermostat", "4", "d")
                          + row("Analog Input", "5", "e"),
                      row("Analog Value", "6", "f") + row(" multi state value", "7", "g")
                          + row("Analog Out", "8", "h")));
    // Each object type keeps its own counter, running through the read rows and then the write
    // rows: Analog Value gives a 0, c 1 and f 2; g shares Multi State Value's counter with b
    // despite its spacing and case; d's unknown type counts with Analog Input, so e gets 1. The
    // key joins device instance, Mnemonic and instance with "_".
    EXPECT_EQ(p.objectLines(), (std::vector<std::string>{
                                   "5_a_0;5;a;2;0;a;1;",
                                   "5_b_0;5;b;19;0;b;2;",
                                   "5_c_1;5;c;2;1;c;3;",
                                   "5_d_0;5;d;0;0;d;4;",  // unknown type: type 0's sequence
                                   "5_e_1;5;e;0;1;e;5;",
                                   "5_f_2;5;f;2;2;f;6;",
                                   "5_g_1;5;g;19;1;g;7;",
                                   "5_h_0;5;h;1;0;h;8;"}));
    // A second export numbers from 0 again.
    EXPECT_EQ(p.objectLines()[0], "5_a_0;5;a;2;0;a;1;");
}

TEST(EdeExport, NameLengthAndDeviceInstanceFromParGen)
{
    // Twenty characters: the object name and description are cut to the first 16 unless long names
    // are on, while the key always keeps all twenty.
    const std::string twenty = "ABCDEFGHIJKLMNOPQRST";
    // BACnet_Type is read as a number, so "$1" picks the serial instance, whereas
    // BACnet_Desc_Chars_Limit must be the text "1" itself. A serial choice without
    // BACnet_Ser_DEV_IDE leaves the device column and the key's prefix empty.
    struct Case {
        std::string elements;
        std::string line;
    } cases[] = {
        {"<BACnet_DEV_IDE>100</BACnet_DEV_IDE>",
         "100_" + twenty + "_0;100;ABCDEFGHIJKLMNOP;0;0;ABCDEFGHIJKLMNOP;62;"},
        {"<BACnet_DEV_IDE>100</BACnet_DEV_IDE><BACnet_Desc_Chars_Limit>1</BACnet_Desc_Chars_Limit>",
         "100_" + twenty + "_0;100;" + twenty + ";0;0;" + twenty + ";62;"},
        // Only exactly "1" turns long names on.
        {"<BACnet_DEV_IDE>100</BACnet_DEV_IDE><BACnet_Desc_Chars_Limit> 1</BACnet_Desc_Chars_Limit>",
         "100_" + twenty + "_0;100;ABCDEFGHIJKLMNOP;0;0;ABCDEFGHIJKLMNOP;62;"},
        // BACnet_Type 1 takes the serial device's instance; any other value the Ethernet one.
        {"<BACnet_Type>$1</BACnet_Type><BACnet_DEV_IDE>100</BACnet_DEV_IDE>"
         "<BACnet_Ser_DEV_IDE>7</BACnet_Ser_DEV_IDE>",
         "7_" + twenty + "_0;7;ABCDEFGHIJKLMNOP;0;0;ABCDEFGHIJKLMNOP;62;"},
        {"<BACnet_Type>2</BACnet_Type><BACnet_DEV_IDE>100</BACnet_DEV_IDE>"
         "<BACnet_Ser_DEV_IDE>7</BACnet_Ser_DEV_IDE>",
         "100_" + twenty + "_0;100;ABCDEFGHIJKLMNOP;0;0;ABCDEFGHIJKLMNOP;62;"},
        {"<BACnet_Type>1</BACnet_Type><BACnet_DEV_IDE>100</BACnet_DEV_IDE>",
         "_" + twenty + "_0;;ABCDEFGHIJKLMNOP;0;0;ABCDEFGHIJKLMNOP;62;"},
    };
    // Each case gets a fresh Project so no ParGen.xml from an earlier case carries over.
    for (const Case& c : cases) {
        Project p;
        p.files(parGen(c.elements), slaveFile(row("Analog Input", "62", twenty), ""));
        EXPECT_EQ(p.objectLines(), std::vector<std::string>{c.line}) << c.elements;
    }
    // Without ParGen.xml: empty device instance, 16 characters.
    Project p;
    // An empty ParGen text writes no ParGen.xml at all, and its absence is no fault.
    p.files("", slaveFile(row("Analog Input", "62", twenty), ""));
    EXPECT_EQ(p.objectLines(),
              std::vector<std::string>{"_" + twenty + "_0;;ABCDEFGHIJKLMNOP;0;0;ABCDEFGHIJKLMNOP;62;"});
}

TEST(EdeExport, WindowsCodePageAndCharacterCount)
{
    // 17 characters, the 16th and 17th outside ASCII: the cut counts
    // characters, not bytes, and the file holds one byte per character.
    Project p;
    p.files(parGen("<BACnet_DEV_IDE>1</BACnet_DEV_IDE>"),
            slaveFile(row("Analog Input", "62", "Temperatur Kühl\xE2\x82\xAC" "x"), ""));
    const std::string line = p.objectLines().at(0);
    // The UTF-8 input leaves as single bytes, "\xFC" and "\x80"; the 16-character cut drops only
    // the final x, which the key keeps.
    EXPECT_EQ(line, "1_Temperatur K\xFChl\x80x_0;1;Temperatur K\xFChl\x80;0;0;Temperatur K\xFChl\x80;62;");
}

TEST(EdeExport, HeaderOnlyWithoutAccessFile)
{
    Project p;
    // A missing BACnet_Slave.xml is no fault: only the header is written.
    p.files(parGen("<BACnet_DEV_IDE>1</BACnet_DEV_IDE>"), "");
    EXPECT_EQ(p.exported(), "PROJECT_NAME; Corvane--Plant;;;;;;\r\n" + kHeader);
    // ParGen.xml from the first call stays; the slave file now exists with both sections empty,
    // which also gives just the header.
    p.files("", slaveFile("", ""));
    EXPECT_EQ(p.exported(), "PROJECT_NAME; Corvane--Plant;;;;;;\r\n" + kHeader);
}

TEST(EdeExport, Timestamp)
{
    std::tm t{};
    // tm_mon 11 is December; every field but the year is padded to two digits.
    t.tm_year = 2031 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 31;
    t.tm_hour = 23;
    t.tm_min = 59;
    t.tm_sec = 58;
    EXPECT_EQ(Ede_Timestamp(t), "23:59:58 31/12/2031");
    t = {};
    // The year is printed as it is, without padding: year 5 shows as "5".
    t.tm_year = 5 - 1900;
    t.tm_mday = 1;
    EXPECT_EQ(Ede_Timestamp(t), "00:00:00 01/01/5");
}

// Every fault is found before anything is written: an old file stays as it
// was and no temporary file is left beside it.
TEST(EdeExport, FaultsStopTheExportAndLeaveTheOldFile)
{
    // The message is looked for anywhere in e.what(), so each case names only a telling fragment.
    // Row numbers count from 1 within each section; "&#10;" and "&#13;" put a real line feed and
    // carriage return into the Mnemonic. Field faults name the section as "BACnet in Read" or
    // "BACnet in Write", structural ones by its element name.
    struct Case {
        const char* what;
        std::string slave;
        std::string pargen;
        std::string projectName;
        std::string message;  // a part of the error text
    } cases[] = {
        {"not XML", "<BACnet_to_Modbus><BACnet_in_Read>", "", "Plant", "is not valid XML"},
        {"no write section", "<BACnet_to_Modbus><BACnet_in_Read/></BACnet_to_Modbus>", "", "Plant",
         "has no section BACnet_in_Write"},
        {"no read section", "<BACnet_to_Modbus><BACnet_in_Write/></BACnet_to_Modbus>", "", "Plant",
         "has no section BACnet_in_Read"},
        {"no Data_Type",
         slaveFile(row("Analog Input", "1", "a"), "<row Eng_Unit=\"1\" Mnemonic=\"b\"/>"), "",
         "Plant", "Row 1 of BACnet_in_Write in the file"},
        {"no Eng_Unit", slaveFile("<row Data_Type=\"Analog Input\" Mnemonic=\"b\"/>", ""), "",
         "Plant", "has no attribute Eng_Unit"},
        {"no Mnemonic",
         slaveFile(row("Analog Input", "1", "a") + "<row Data_Type=\"Analog Input\" Eng_Unit=\"1\"/>", ""),
         "", "Plant", "Row 2 of BACnet_in_Read in the file"},
        {"ParGen.xml not XML", slaveFile("", ""), "<Par_Gen>", "Plant", "ParGen.xml is not valid XML"},
        // A field holding the separator or a line break would shift the columns.
        {"separator in Mnemonic", slaveFile(row("Analog Input", "1", "a"), row("Analog Out", "1", "Set;point")),
         "", "Plant", "BACnet in Write, row 1: the Mnemonic holds a \";\" or a line break"},
        {"line break in Mnemonic", slaveFile(row("Analog Input", "1", "a") + row("Analog Input", "1", "x&#10;y"), ""),
         "", "Plant", "BACnet in Read, row 2: the Mnemonic holds"},
        {"carriage return in Mnemonic", slaveFile(row("Analog Input", "1", "x&#13;"), ""), "",
         "Plant", "BACnet in Read, row 1: the Mnemonic holds"},
        {"separator in unit", slaveFile("", row("Analog Out", "62;", "a")), "", "Plant",
         "BACnet in Write, row 1: the Eng. Unit holds"},
        {"separator in device instance", slaveFile("", ""),
         parGen("<BACnet_DEV_IDE>1;2</BACnet_DEV_IDE>"), "Plant", "(BACnet_DEV_IDE in the file"},
        {"separator in configuration name", slaveFile("", ""), "", "Plant;2",
         "The configuration name \"Plant;2\" holds"},
    };
    for (const Case& c : cases) {
        Project p;
        // Only the configuration name changes; Set_Files is not rerun, so the input files stay
        // inside Plant.
        p.ws.Project_Name = c.projectName;
        p.files(c.pargen, c.slave);
        // An older target that every fault below must leave unchanged.
        Write_All(p.target(), "old contents");
        try {
            Export_Ede(p.ws, p.target(), fixedTime());
            // Reached only if Export_Ede returns without throwing.
            ADD_FAILURE() << c.what << ": no error";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.what << ": " << e.what();
        }
        EXPECT_EQ(Read_All(p.target()), "old contents") << c.what;
        // Plant and out.csv only: nothing else may be left beside the target.
        EXPECT_EQ(p.outFolder(), (std::vector<std::string>{"Plant", "out.csv"})) << c.what;
    }
}

// A write that fails part-way (here the file-size limit) leaves the old file
// whole and no temporary file behind.
TEST(EdeExport, FailedWriteLeavesTheOldFile)
{
    Project p;
    std::string rows;
    // Fifty rows make a file well beyond the 1000-byte limit set below, so the write fails
    // part-way.
    for (int i = 0; i < 50; ++i)
        rows += row("Analog Input", "62", "object" + std::to_string(i));
    p.files(parGen("<BACnet_DEV_IDE>1</BACnet_DEV_IDE>"), slaveFile(rows, ""));
    Write_All(p.target(), "old contents");
    {
        // The limit is lifted when this block ends, before the checks that follow.
        test::FileSizeLimit small(1000);
        try {
            Export_Ede(p.ws, p.target(), fixedTime());
            ADD_FAILURE() << "the failed write was not reported";
        } catch (const Error& e) {
            // find(...) == 0 means the message starts with this text.
            EXPECT_EQ(std::string(e.what()).find("Cannot write the file"), 0u) << e.what();
        }
    }
    EXPECT_EQ(Read_All(p.target()), "old contents");
    EXPECT_EQ(p.outFolder(), (std::vector<std::string>{"Plant", "out.csv"}));
}

TEST(EdeExport, FileNameGetsCsvUnlessItEndsInIt)
{
    // ".csv" is matched without regard to case and only as the whole end of the name after a dot:
    // "objectscsv", "csv" and "objects.csv.bak" get the extension, while the bare ".csv" keeps its
    // own.
    const std::pair<const char*, const char*> cases[] = {
        {"/p/objects.csv", "/p/objects.csv"},   {"/p/objects.CSV", "/p/objects.CSV"},
        {"/p/objects.cSv", "/p/objects.cSv"},   {"/p/objects", "/p/objects.csv"},
        {"/p/objects.txt", "/p/objects.txt.csv"}, {"/p/objects.csv.bak", "/p/objects.csv.bak.csv"},
        {"/p/objectscsv", "/p/objectscsv.csv"}, {"csv", "csv.csv"},
        {".csv", ".csv"}};
    for (const auto& [chosen, expected] : cases)
        EXPECT_EQ(Ede_File_Name(chosen), expected) << chosen;
}

TEST(EdeExport, StepAsksBeforeReplacingAndGoesOnOnlyOnYes)
{
    // The confirmation text checked below comes from the default message table.
    shell::MessageTable messages;
    messages.Load_Default_Messages();
    Project p;
    p.files(parGen("<BACnet_DEV_IDE>1</BACnet_DEV_IDE>"), slaveFile(row("Analog Input", "62", "t"), ""));
    // No extension: the written path is this name with .csv added, which is the fixture's target.
    const std::string chosen = (p.dir.path() / "out").string();

    RecordingPrompter prompter;
    // Cancelled file dialog: nothing happens.
    EXPECT_FALSE(BACnet_EDE_File(p.ws, std::nullopt, messages, prompter, fixedTime()));
    // A new file: no question.
    auto written = BACnet_EDE_File(p.ws, chosen, messages, prompter, fixedTime());
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, p.target());
    EXPECT_TRUE(prompter.shown.empty());

    // Each round rewrites "old" so the file exists and a fresh prompter is asked once with one
    // scripted answer. Only Yes yields a path and replaces the contents; No and Cancel both leave
    // "old".
    for (Answer answer : {Answer::No, Answer::Cancel, Answer::Yes}) {
        Write_All(p.target(), "old");
        RecordingPrompter ask;
        ask.answers = {answer};
        auto result = BACnet_EDE_File(p.ws, chosen, messages, ask, fixedTime());
        ASSERT_EQ(ask.shown.size(), 1u);
        EXPECT_EQ(ask.shown[0].kind, BoxKind::Confirmation);
        EXPECT_EQ(ask.shown[0].buttons, BoxButtons::YesNoCancel);
        EXPECT_EQ(ask.shown[0].text, "The File already exists! Do you want to overwrite the file?");
        EXPECT_EQ(result.has_value(), answer == Answer::Yes);
        EXPECT_EQ(Read_All(p.target()) == "old", answer != Answer::Yes);
    }
}

} // namespace
} // namespace fabrello::bacnet
