// fabrello-cli export-devices, import-devices, export-topics and import-topics
// on a copy of the demo configuration.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace fs = std::filesystem;
using fabrello::test::CliResult;
using fabrello::test::Read_All;
using fabrello::test::Run_Cli;
using fabrello::test::Stage_Dir;
using fabrello::test::TempDir;
using fabrello::test::Write_All;

namespace {

// Copies the staged demo project recursively into the temporary folder, so imports can rewrite its
// files without changing the staged copy.
fs::path copyDemo(const TempDir& tmp)
{
    const fs::path dir = tmp / "Demo";
    fs::copy(Stage_Dir() / "PROJECTS" / "Demo", dir, fs::copy_options::recursive);
    return dir;
}

// Pairs a command noun with the project file that its export reads and its import rewrites.
struct Kind {
    const char* noun;
    const char* file;
};

// Round trip for both kinds. After export then import, the project file must be byte for byte
// unchanged and every row counted as replaced. A second export must reproduce the first CSV
// exactly.
TEST(CsvCli, ExportThenImportLeavesTheProjectAndTheListAsTheyWere)
{
    for (const Kind k : {Kind{"devices", "EnOcean.xml"}, Kind{"topics", "MQTT_Set_Topic.xml"}}) {
        SCOPED_TRACE(k.noun);
        TempDir tmp;
        const fs::path demo = copyDemo(tmp);
        const std::string before = Read_All(demo / k.file);
        const fs::path csv = tmp / "list.csv";
        CliResult r = Run_Cli({std::string("export-") + k.noun, demo.string(), csv.string()});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, csv.string() + "\n");
        const std::string list = Read_All(csv);

        r = Run_Cli({std::string("import-") + k.noun, demo.string(), csv.string()});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find(" replaced\n"), std::string::npos) << r.out;
        EXPECT_EQ(Read_All(demo / k.file), before);
        r = Run_Cli({std::string("export-") + k.noun, demo.string(), csv.string()});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(Read_All(csv), list);
    }
}

// The exported device list must have permission bits 0600. The mask 0777 drops the file-type bits
// of st_mode before comparing.
TEST(CsvCli, TheDeviceListIsReadableByItsOwnerOnly)
{
    TempDir tmp;
    const fs::path csv = tmp / "devices.csv";
    ASSERT_EQ(Run_Cli({"export-devices", copyDemo(tmp).string(), csv.string()}).status, 0);
    struct stat st {};
    ASSERT_EQ(stat(csv.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Importing into a folder that has no project files must create files byte-identical to the
// demo's. Every row must count as added, and none as replaced.
TEST(CsvCli, ImportIntoAProjectWithoutFilesWritesThemAsTheEditorsDo)
{
    TempDir tmp;
    const fs::path demo = copyDemo(tmp);
    const fs::path empty = tmp / "Empty";
    fs::create_directory(empty);
    for (const char* noun : {"devices", "topics"}) {
        const fs::path csv = tmp / (std::string(noun) + ".csv");
        ASSERT_EQ(Run_Cli({std::string("export-") + noun, demo.string(), csv.string()}).status, 0);
        CliResult r = Run_Cli({std::string("import-") + noun, empty.string(), csv.string()});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.find(" added, 0 replaced\n") != std::string::npos, true) << r.out;
    }
    EXPECT_EQ(Read_All(empty / "EnOcean.xml"), Read_All(demo / "EnOcean.xml"));
    EXPECT_EQ(Read_All(empty / "MQTT_Set_Topic.xml"), Read_All(demo / "MQTT_Set_Topic.xml"));
}

TEST(CsvCli, ARefusedRowChangesNothingAndIsListedWithItsLine)
{
    TempDir tmp;
    const fs::path demo = copyDemo(tmp);
    const std::string devicesBefore = Read_All(demo / "EnOcean.xml");
    const std::string topicsBefore = Read_All(demo / "MQTT_Set_Topic.xml");

    const fs::path devices = tmp / "devices.csv";
    Write_All(devices,
              "Device ID;Secure Type;Key;Rolling Code;Rolling Code Algorithm;Rolling Code Tx;CMAC Algorithm;"
              "Data Encryption;PTM;List;RORG;FUNC;TYPE;Case;Data Field;Position;Bit Start\n"
              "0x0181B744;;;;;;;;;Unidirectional;0xA5;0x02;0x05;1;Temperature;40;0\n"
              "0x0181B745;;;;;;;;;Unidirectional;0xA5;0x02;0x05;1;Temprature;41;0\n"
              "0x0181B746;;;;;;;;;Unidirectional;0xA5;0x02;0x05;2;Temperature;42;0\n");
    CliResult r = Run_Cli({"import-devices", demo.string(), devices.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // An unknown data field gets the nearest catalogue names listed, while an unknown case is
    // reported on its own line. Both errors appear before the closing sentence.
    EXPECT_EQ(r.err, "Line 3: The EEP A5-02-05, case 1, has no data field \"Temprature\"; the nearest names are: "
                     "\"Temperature\"\n"
                     "Line 4: The EEP A5-02-05 has no case 2 in the catalogue\n"
                     "Nothing is imported while a row is refused. Correct the file and import it again.\n");
    EXPECT_EQ(Read_All(demo / "EnOcean.xml"), devicesBefore);

    const fs::path topics = tmp / "topics.csv";
    Write_All(topics, "Table,Topic,Retained,QoS,DataType,Dimension,Position,IPAddress,Port,EthType,InputTemplate,"
                      "Template,OnChange,OnCMD,OnTimer,Time,Mnemonic\r\n"
                      "Publish,a/b,N,0,Int,1,0,,,,,,,,,,\r\n"
                      "Publish,a/c,N,0,Int,3,0,,,,,,,,,,\r\n");
    r = Run_Cli({"import-topics", demo.string(), topics.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Line 3: !! [MQTT Publish] Dimension must be equal to 1 or 2 or 4 or 8\n"
                     "Nothing is imported while a row is refused. Correct the file and import it again.\n");
    EXPECT_EQ(Read_All(demo / "MQTT_Set_Topic.xml"), topicsBefore);
}

TEST(CsvCli, MissingFilesAndWrongCommandLines)
{
    TempDir tmp;
    const fs::path demo = copyDemo(tmp);
    // The error for a missing CSV must name the file. One argument to export-topics gives 2, and
    // importing into a missing folder gives 1.
    CliResult r = Run_Cli({"import-devices", demo.string(), (tmp / "none.csv").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("none.csv"), std::string::npos) << r.err;
    EXPECT_EQ(Run_Cli({"export-topics", demo.string()}).status, 2);
    EXPECT_EQ(Run_Cli({"import-topics", (tmp / "nowhere").string(), "x.csv"}).status, 1);

    // A project whose EnOcean.xml stops part-way is not exported nor imported
    // into: a list made from part of it would lose the rest.
    Write_All(demo / "EnOcean.xml", "<EnOcean><DevicesList><Device Id=\"1\"/></DevicesList></EnOcean>");
    // The refused export writes no CSV, and the error begins with the project file's name.
    r = Run_Cli({"export-devices", demo.string(), (tmp / "d.csv").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("EnOcean.xml: ", 0), 0u) << r.err;
    EXPECT_FALSE(fs::exists(tmp / "d.csv"));
}

} // namespace
