// fabrello-cli export-ede, export-gsdml and export-gsd on fixture configurations.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <regex>

namespace fs = std::filesystem;
using fabrello::test::CliResult;
using fabrello::test::Fixtures_Dir;
using fabrello::test::Read_All;
using fabrello::test::Run_Cli;
using fabrello::test::TempDir;
using fabrello::test::Write_All;

namespace {

// Path of a named fixture folder under the exports fixtures.
fs::path fixture(const std::string& name) { return Fixtures_Dir() / "exports" / name; }

// The EDE header must start the file. The regex accepts any timestamp shaped HH:MM:SS DD/MM/20YY,
// because the export writes the current time. Lines end with CRLF.
TEST(ExportCli, EdeOfTheExampleConfiguration)
{
    TempDir tmp;
    const fs::path out = tmp / "objects.csv";
    CliResult r = Run_Cli({"export-ede", fixture("ede").string(), out.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, out.string() + "\n");
    const std::string text = Read_All(out);
    EXPECT_TRUE(std::regex_search(
        text, std::regex("^PROJECT_NAME; Corvane--ede;;;;;;\r\nVERSION_OF_REFERENCEFILE;1\\.0;;;;;;\r\n"
                         "TIMESTAMP_OF_LAST_CHANGE;[0-2][0-9]:[0-5][0-9]:[0-6][0-9] [0-3][0-9]/[01][0-9]/"
                         "20[0-9][0-9];;;;;;\r\n")))
        << text;
    const std::string objects = "100_Temp1_0;100;Temp1;0;0;Temp1;62;\r\n"
                                "100_Temp2_1;100;Temp2;0;1;Temp2;62;\r\n"
                                "100_Pump_0;100;Pump;4;0;Pump;95;\r\n";
    // Checking the size first keeps the subtraction below from wrapping around, which would make
    // substr throw.
    ASSERT_GE(text.size(), objects.size());
    EXPECT_EQ(text.substr(text.size() - objects.size()), objects);
}

// A Mnemonic holding ";" is refused with its table and row named. The existing output file must
// keep its old contents, so nothing is written when the export fails.
TEST(ExportCli, EdeRefusesAFieldThatWouldShiftTheColumns)
{
    TempDir tmp;
    const fs::path out = tmp / "objects.csv";
    Write_All(out, "old contents");
    CliResult r = Run_Cli({"export-ede", fixture("bad-mnemonic").string(), out.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("BACnet in Write, row 1: the Mnemonic holds a \";\""), std::string::npos)
        << r.err;
    EXPECT_EQ(Read_All(out), "old contents");
}

TEST(ExportCli, GsdmlWithCrossedLengths)
{
    TempDir tmp;
    const fs::path out = tmp / "device.xml";
    CliResult r = Run_Cli({"export-gsdml", fixture("fieldbus").string(), out.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = Read_All(out);
    // The file must begin with a UTF-8 byte order mark, then the XML declaration ending in CRLF.
    EXPECT_EQ(text.rfind("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n", 0), 0u);
    // PROFINET_NB_OUT 65 is the input length, PROFINET_NB_IN 10 the output length.
    EXPECT_NE(text.find("<DataItem DataType=\"OctetString\" Length=\"65\" TextId=\"IDT_Input_1\"/>"),
              std::string::npos);
    EXPECT_NE(text.find("<DataItem DataType=\"OctetString\" Length=\"10\" TextId=\"IDT_Output_1\"/>"),
              std::string::npos);
    EXPECT_NE(text.find("ImplementationType=\"zedar-1\" DNS_CompatibleName=\"zedar-1\""),
              std::string::npos);
    EXPECT_NE(text.find("<IOConfigData MaxInputLength=\"1440\" MaxOutputLength=\"1440\" "
                        "MaxDataLength=\"2880\"/>"),
              std::string::npos);
}

// The GSD must contain each fragment exactly. Max_Data_Len 75 is Max_Input_Len 65 plus
// Max_Output_Len 10.
TEST(ExportCli, GsdModulesAndSlots)
{
    TempDir tmp;
    const fs::path out = tmp / "device.gsd";
    CliResult r = Run_Cli({"export-gsd", fixture("fieldbus").string(), out.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = Read_All(out);
    for (const char* part :
         {"\r\nMax_Module=3\r\nModul_Offset=1\r\nMax_Input_Len=65\r\nMax_Output_Len=10\r\n"
          "Max_Data_Len=75\r\n",
          "\r\nModule=\"DI  (PORT1)    \" 0x42,0x3F,0x00,0x01\r\n1\r\nEndModule\r\n"
          "Module=\"DI  (PORT2)    \" 0x42,0x00,0x00,0x02\r\n2\r\nEndModule\r\n"
          "Module=\"DO  (PORT3)    \" 0x82,0x09,0x00,0x03\r\n3\r\nEndModule\r\n\r\n\r\n\r\n"
          "SlotDefinition\r\nSlot(1) = \"Slot 1\" 1 1\r\nSlot(2) = \"Slot 2\" 2 2\r\n"
          "Slot(3) = \"Slot 3\" 3 3\r\nEndSlotDefinition\r\n\r\n\r\n\r\n\r\n"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
    // "EndSlotDefinition" has 17 characters. Adding the CRLF ending its line and four blank CRLF
    // lines gives 17 + 5 × 2 = 27, so nothing may follow the slot section.
    EXPECT_EQ(text.size() - text.rfind("EndSlotDefinition"), 27u) << "the file ends after four blank lines";
}

// An empty project folder makes export-gsd fail without creating the file. export-gsdml and
// export-ede still succeed there, both writing to the same output path.
TEST(ExportCli, GsdNeedsCommunicationParameters)
{
    TempDir tmp;
    fs::create_directory(tmp / "empty");
    const fs::path out = tmp / "device.gsd";
    CliResult r = Run_Cli({"export-gsd", (tmp / "empty").string(), out.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error! Please set the Set Communication Parameter before to create the GSD file\n");
    EXPECT_FALSE(fs::exists(out));
    // The other two exports use their defaults.
    for (const char* command : {"export-gsdml", "export-ede"}) {
        CliResult d = Run_Cli({command, (tmp / "empty").string(), out.string()});
        EXPECT_EQ(d.status, 0) << command << ": " << d.err;
    }
}

TEST(ExportCli, Errors)
{
    TempDir tmp;
    // For each export command: one argument gives 2, a missing input folder gives 1, and an output
    // path inside a missing folder gives 1 with a "Cannot write the file" error.
    for (const char* command : {"export-ede", "export-gsdml", "export-gsd"}) {
        CliResult usage = Run_Cli({command, fixture("fieldbus").string()});
        EXPECT_EQ(usage.status, 2) << command;
        CliResult missing = Run_Cli({command, (tmp / "nothing").string(), (tmp / "out").string()});
        EXPECT_EQ(missing.status, 1) << command;
        EXPECT_NE(missing.err.find("does not exist"), std::string::npos) << missing.err;
        // A folder that is not there for the output.
        CliResult unwritable =
            Run_Cli({command, fixture("fieldbus").string(), (tmp / "no" / "out").string()});
        EXPECT_EQ(unwritable.status, 1) << command;
        EXPECT_NE(unwritable.err.find("Cannot write the file"), std::string::npos) << unwritable.err;
    }
}

} // namespace
