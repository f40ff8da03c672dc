/*
 * Checks the export of a GSD file for the converter. The tests cover the whole file text for given
 * input and output lengths, how those lengths are cut into modules of at most 64 bytes, how they
 * are read from the project's parameter file, and how the target name gets its extension. They
 * also check how the export step asks questions and reports errors through a prompter.
 * Gsd_Module_Lines produces the module part, Gsd_Lines and Gsd_File_Bytes the full file, and
 * Read_Gsd_Lengths supplies the lengths from the workspace's ParGen file. Here
 * PROFIBUS_GSD_Can_Start is called before PROFIBUS_GSD, and Export_Gsd must leave an existing file
 * untouched when it fails.
 */
#include "fieldbus/GsdExport.h"

#include "base/Error.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace fabrello::fieldbus {
namespace {

namespace fs = std::filesystem;
using test::Read_All;
using test::TempDir;
using test::Write_All;

using Lines = std::vector<std::string>;

// A comment line exactly width characters long, a semicolon followed by equals signs; rule(85) is
// 85 wide. Width must be at least 1.
std::string rule(size_t width) { return ";" + std::string(width - 1, '='); }

void append(Lines& to, const Lines& more) { to.insert(to.end(), more.begin(), more.end()); }

// The whole file for given module lines, slot lines and Max_ values, written
// out line by line; the header and banner lines are literals so that a frame
// one character off shows.
Lines expectedFile(const Lines& modules, const Lines& slots, const std::string& maxModule,
                   const std::string& in, const std::string& out, const std::string& data)
{
    // The fixed part of the file; only the Max_ lines take the arguments.
    Lines l = {
        ";",
        ";********************** EnOcean / PROFIBUS Slave - Converter ************************",
        ";* ================================================================================ *",
        ";*                                                                                  *",
        ";* Vendor:   Corvane                                                                *",
        ";*           Example Street 1                                                       *",
        ";*           00000 Example Town                                                     *",
        ";*           Example Province - Example Country                                     *",
        ";*           Tel. : +00 000 0000000                                                 *",
        ";*           FAX. : +00 000 0000001                                                 *",
        ";*           eMail: support@corvane.example                                         *",
        ";*                                                                                  *",
        ";* ================================================================================ *",
        ";*                                                                                  *",
        ";* Function:       EnOcean / PROFIBUS Slave - Converter                             *",
        ";*                                                                                  *",
        ";*                                                                                  *",
        ";* Order Number : VURUD                                                             *",
        ";*                                                                                  *",
        ";*                                                                                  *",
        ";************************************************************************************",
        "", "",
        "#Profibus_DP", "", "",
        rule(85), ";==== Prm-Text-Def-List =============================================================",
        rule(85), "",
        "PrmText=1", "Text(0)=\"disable\"", "Text(1)=\"enable\"", "EndPrmText", "",
        "PrmText  = 2", "Text(0)  = \"clock up\"", "Text(1)  = \"clock down\"", "EndPrmText", "",
        "PrmText  = 3", "Text(1)  = \"10\"", "Text(2)  = \"20\"", "Text(3)  = \"30\"",
        "Text(4)  = \"40\"", "Text(5)  = \"50\"", "EndPrmText", "", "",
        rule(86), ";==== Ext-User-Prm-Data-Def-List =====================================================",
        rule(86), "",
        "ExtUserPrmData=1 \"[SlotNumber]\"", "Unsigned8 0 0-32", "EndExtUserPrmData", "",
        "ExtUserPrmData=2 \"Diagnostic Alarm\"", "Bit(0) 0 0-1", "Prm_Text_Ref=1", "EndExtUserPrmData", "",
        "ExtUserPrmData=3 \"Process Alarm\"", "Bit(1) 0 0-1", "Prm_Text_Ref=1", "EndExtUserPrmData", "",
        "ExtUserPrmData=4 \"Counter mode\"", "Unsigned8 0 0-1", "Prm_Text_Ref=2", "EndExtUserPrmData", "",
        "ExtUserPrmData=5 \"Counter timebase (ms)\"", "Unsigned8 1 1-5", "Prm_Text_Ref=3",
        "EndExtUserPrmData", "",
        "ExtUserPrmData=6 \"Counter high-limit\"", "Unsigned16 65535 0-65535", "EndExtUserPrmData", "",
        "ExtUserPrmData=7 \"Counter low-limit\"", "Unsigned16 0 0-65535", "EndExtUserPrmData", "", "",
        rule(86), ";==== General DP Keywords ============================================================",
        rule(86), "",
        "GSD_Revision = 5", "Vendor_Name = \"Corvane\"", "Model_Name = \"VURUD\"", "Revision = \"1.00\"",
        "Ident_Number = 0x0F2C", "Protocol_Ident = 0", "Station_Type = 0", "FMS_supp = 0",
        "Hardware_Release = \"V1.00\"", "Software_Release = \"V1.00\"", "Redundancy = 0",
        "Repeater_Ctrl_Sig = 2", "24V_Pins = 0", "", "",
        rule(79), ";==== Supported baudrates =====================================================",
        rule(79), "",
        "9.6_supp = 1", "19.2_supp = 1", "45.45_supp = 1", "93.75_supp = 1", "187.5_supp = 1",
        "500_supp = 1", "1.5M_supp = 1", "3M_supp = 1", "6M_supp = 1", "12M_supp = 1", "",
        "MaxTsdr_9.6=15", "MaxTsdr_19.2=15", "MaxTsdr_45.45=15", "MaxTsdr_93.75=15",
        "MaxTsdr_187.5=15", "MaxTsdr_500=15", "MaxTsdr_1.5M=20", "MaxTsdr_3M=35", "MaxTsdr_6M=50",
        "MaxTsdr_12M=95", "", "",
        rule(79), ";==== Slave specific values ===================================================",
        rule(79), "",
        "OrderNumber=\"VURUD\"", "Slave_Family = 9@Corvane@VURUD", "Implementation_Type = \"VPC3+\"",
        "Info_Text=\"Corvane: EnOcean / PROFIBUS Slave - Converter\"", "Bitmap_Device = \"DPV0_1N\"",
        "Bitmap_SF=\"DPV0_1S\"", "",
        "Freeze_Mode_supp=1", "Sync_Mode_supp=1", "Fail_Safe=1", "Auto_Baud_supp=1",
        "Set_Slave_Add_supp=0", "",
        "Min_Slave_Intervall=6", "",
        "Modular_Station=1", "Max_Module=" + maxModule, "Modul_Offset=1", "Max_Input_Len=" + in,
        "Max_Output_Len=" + out, "Max_Data_Len=" + data, "Max_Diag_Data_Len=15", "",
        "WD_Base_1ms_supp = 1", "Publisher_supp = 1", "",
        rule(79), ";==== User-Prm-Data ===========================================================",
        rule(79), "",
        "Max_User_Prm_Data_Len = 12", "Ext_User_Prm_Data_Const(0)= 0x00,0x00,0x00", "",
        rule(79), ";==== Modulstatus =============================================================",
        rule(79), "",
        "Unit_Diag_Area = 24 - 25", "Value(1)= \"Slot 1: Module error\"",
        "Value(2)= \"Slot 1: Wrong module\"", "Value(3)= \"Slot 1: No module\"", "Unit_Diag_Area_End",
        "Unit_Diag_Area = 26 - 27", "Value(1)= \"Slot 2: Module error\"",
        "Value(2)= \"Slot 2: Wrong module\"", "Value(3)= \"Slot 2: No module\"", "Unit_Diag_Area_End",
        "", "",
        rule(79), ";==== Module-Definition-List ==================================================",
        rule(79), ""};
    // After the module-definition banner come the module lines, three blank lines, the slot block
    // and four closing blank lines.
    append(l, modules);
    append(l, {"", "", "", "SlotDefinition"});
    append(l, slots);
    append(l, {"EndSlotDefinition", "", "", "", ""});
    return l;
}

// Splits file bytes at CR LF; fails the test on a bare CR or LF or a last line
// without its line end.
Lines splitCrLf(const std::string& bytes)
{
    Lines lines;
    size_t start = 0;
    // Each pass takes the text up to the next CR LF and moves start past it.
    for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
        std::string line = bytes.substr(start, end - start);
        // A CR or LF left inside a line is a bare line end.
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
        lines.push_back(line);
    }
    // Start reaches the end only when the last bytes were CR LF. An empty input gives no lines and
    // passes.
    EXPECT_EQ(start, bytes.size()) << "the last line ends with CR LF";
    return lines;
}

TEST(GsdExport, WholeFileLineByLine)
{
    // 65 input bytes give a full 64-byte DI module, whose length byte 0x3F is one less than its
    // size, and a 1-byte one with 0x00. 10 output bytes give one DO module with 0x09. The last
    // byte of each line is the module number.
    const Lines modules = {"Module=\"DI  (PORT1)    \" 0x42,0x3F,0x00,0x01", "1", "EndModule",
                           "Module=\"DI  (PORT2)    \" 0x42,0x00,0x00,0x02", "2", "EndModule",
                           "Module=\"DO  (PORT3)    \" 0x82,0x09,0x00,0x03", "3", "EndModule"};
    const Lines slots = {"Slot(1) = \"Slot 1\" 1 1", "Slot(2) = \"Slot 2\" 2 2",
                         "Slot(3) = \"Slot 3\" 3 3"};
    // Three modules; Max_Data_Len is the sum 65 + 10 = 75.
    const Lines expected = expectedFile(modules, slots, "3", "65", "10", "75");
    const Lines actual = splitCrLf(Gsd_File_Bytes({65, 10}));
    // Sizes are compared first, so a missing or extra line shows up before the line-by-line
    // comparison.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(actual[i], expected[i]) << "line " << i + 1;

    // The frame: every header line but the first is 85 characters wide, and
    // each banner line as wide as its rule.
    for (size_t i = 1; i < 21; ++i)
        EXPECT_EQ(actual[i].size(), 85u) << "line " << i + 1;
    int banners = 0;
    // Starts at 1 and stops before the last line, so both neighbours exist.
    for (size_t i = 1; i + 1 < actual.size(); ++i) {
        if (actual[i].rfind(";==== ", 0) == 0) {
            ++banners;
            // A banner must sit between two copies of the same rule and match its width.
            EXPECT_EQ(actual[i].size(), actual[i - 1].size()) << "line " << i + 1;
            EXPECT_EQ(actual[i + 1], actual[i - 1]) << "line " << i + 1;
        }
    }
    // The eight banners are the two parameter lists, general keywords, baud rates, slave values,
    // user parameter data, module status and module definitions.
    EXPECT_EQ(banners, 8);
}

TEST(GsdExport, NoModulesWithoutLengths)
{
    const Lines expected = expectedFile({}, {}, "0", "0", "0", "0");
    // Zero lengths give no module and no slot lines, and every Max_ value is 0.
    EXPECT_EQ(splitCrLf(Gsd_File_Bytes({0, 0})), expected);
}

TEST(GsdExport, ModulesOfAtMost64Bytes)
{
    // An empty module list marks the long case, which is checked only by its last module. 128
    // output bytes split into two full DO modules. A negative input length counts as none, so the
    // 16 output bytes become PORT1 with 0x0F.
    struct Case {
        int64_t in, out;
        Lines modules;
    } cases[] = {
        {64, 0, {"Module=\"DI  (PORT1)    \" 0x42,0x3F,0x00,0x01"}},
        {1, 0, {"Module=\"DI  (PORT1)    \" 0x42,0x00,0x00,0x01"}},
        {65, 10,
         {"Module=\"DI  (PORT1)    \" 0x42,0x3F,0x00,0x01",
          "Module=\"DI  (PORT2)    \" 0x42,0x00,0x00,0x02",
          "Module=\"DO  (PORT3)    \" 0x82,0x09,0x00,0x03"}},
        {0, 128,
         {"Module=\"DO  (PORT1)    \" 0x82,0x3F,0x00,0x01",
          "Module=\"DO  (PORT2)    \" 0x82,0x3F,0x00,0x02"}},
        {-5, 16, {"Module=\"DO  (PORT1)    \" 0x82,0x0F,0x00,0x01"}},
        // Module numbers in hexadecimal take more digits once past 0xFF.
        {64 * 16 + 10, 0, {}},
    };
    for (const Case& c : cases) {
        Lines lines = Gsd_Module_Lines({c.in, c.out});
        // Every module takes three lines: the Module line, its number in decimal and EndModule.
        ASSERT_EQ(lines.size() % 3, 0u);
        Lines moduleLines;
        for (size_t i = 0; i < lines.size(); i += 3) {
            moduleLines.push_back(lines[i]);
            EXPECT_EQ(lines[i + 1], std::to_string(i / 3 + 1));
            EXPECT_EQ(lines[i + 2], "EndModule");
        }
        if (!c.modules.empty())
            EXPECT_EQ(moduleLines, c.modules) << c.in << " " << c.out;
        else
            EXPECT_EQ(moduleLines.back(), "Module=\"DI  (PORT17)    \" 0x42,0x09,0x00,0x11");
    }
    // 19200 input bytes make 300 full DI modules, and the single output byte becomes module 301.
    // The hexadecimal numbers 0x12C and 0x12D take three digits.
    const Lines many = Gsd_Module_Lines({64 * 300, 1});
    EXPECT_EQ(many[3 * 299], "Module=\"DI  (PORT300)    \" 0x42,0x3F,0x00,0x12C");
    EXPECT_EQ(many[3 * 300], "Module=\"DO  (PORT301)    \" 0x82,0x00,0x00,0x12D");

    // Max_ values and slots follow the module count.
    const Lines file = Gsd_Lines({0, 128});
    auto has = [&](const std::string& line) {
        return std::find(file.begin(), file.end(), line) != file.end();
    };
    EXPECT_TRUE(has("Max_Module=2"));
    EXPECT_TRUE(has("Max_Data_Len=128"));
    EXPECT_TRUE(has("Slot(2) = \"Slot 2\" 2 2"));
    EXPECT_FALSE(has("Slot(3) = \"Slot 3\" 3 3"));
}

struct Project {
    // dir is declared first, so it is built before ws and removed after it.
    TempDir dir;
    shell::Workspace ws;
    Project()
    {
        // The project lives in the subfolder Plant. Directory and name are set before Set_Files,
        // and the tests take ParGen_File from the workspace only afterwards.
        ws.Project_Dir = dir.path() / "Plant";
        fs::create_directory(ws.Project_Dir);
        ws.Project_Name = "Plant";
        ws.Set_Files();
    }
};

TEST(GsdExport, LengthsReadCrossedFromParGen)
{
    // The expected lengths are crossed: PROFINET_NB_OUT gives the input length and PROFINET_NB_IN
    // the output length. "0x20" reads as 32; "ten", "7 " with its trailing space, and a missing
    // element all give 0.
    struct Case {
        std::string elements;
        int64_t in, out;
    } cases[] = {
        {"<PROFINET_NB_IN>10</PROFINET_NB_IN><PROFINET_NB_OUT>65</PROFINET_NB_OUT>", 65, 10},
        {"<PROFINET_NB_IN>0x20</PROFINET_NB_IN>", 0, 32},
        {"<PROFINET_NB_IN>ten</PROFINET_NB_IN><PROFINET_NB_OUT>7 </PROFINET_NB_OUT>", 0, 0},
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        Project p;
        // The root element is followed by a comment, which must not stop the reading.
        Write_All(p.ws.ParGen_File, "<Par_Gen>" + c.elements + "</Par_Gen><!--SW_VERSION = 1.001-->");
        GsdLengths l = Read_Gsd_Lengths(p.ws.ParGen_File);
        EXPECT_EQ(l.in, c.in) << c.elements;
        EXPECT_EQ(l.out, c.out) << c.elements;
    }
}

TEST(GsdExport, FileNameGetsGsdUnlessItEndsInIt)
{
    // Only the last path component counts, and the check ignores letter case. ".GSD" is kept,
    // while ".gsdx" and ".txt" get ".gsd" appended.
    const std::pair<const char*, const char*> cases[] = {
        {"/p/device.gsd", "/p/device.gsd"},       {"/p/DEVICE.GSD", "/p/DEVICE.GSD"},
        {"/p/device", "/p/device.gsd"},           {"/p/device.txt", "/p/device.txt.gsd"},
        {"/p/device.gsd.gsd", "/p/device.gsd.gsd"},
        // A ".gsd" earlier in the path does not count.
        {"/p/old.gsd/device", "/p/old.gsd/device.gsd"},
        {"/p/device.gsdx", "/p/device.gsdx.gsd"}};
    for (const auto& [chosen, expected] : cases)
        EXPECT_EQ(Gsd_File_Name(chosen), expected) << chosen;
}

TEST(GsdExport, StepRefusesWithoutParametersAndAsksBeforeReplacing)
{
    shell::MessageTable messages;
    messages.Load_Default_Messages();
    Project p;
    RecordingPrompter none;
    // Without a ParGen file the step refuses with exactly one error box.
    EXPECT_FALSE(PROFIBUS_GSD_Can_Start(p.ws, messages, none));
    ASSERT_EQ(none.shown.size(), 1u);
    EXPECT_EQ(none.shown[0].kind, BoxKind::Error);
    EXPECT_EQ(none.shown[0].text,
              "Error! Please set the Set Communication Parameter before to create the GSD file");

    Write_All(p.ws.ParGen_File, "<Par_Gen><PROFINET_NB_OUT>64</PROFINET_NB_OUT></Par_Gen>");
    RecordingPrompter prompter;
    EXPECT_TRUE(PROFIBUS_GSD_Can_Start(p.ws, messages, prompter));
    // With no chosen file the export returns nothing and shows no box, as the empty prompter.shown
    // below confirms.
    EXPECT_FALSE(PROFIBUS_GSD(p.ws, std::nullopt, messages, prompter));
    const std::string chosen = (p.dir.path() / "device").string();
    auto written = PROFIBUS_GSD(p.ws, chosen, messages, prompter);
    ASSERT_TRUE(written);
    // "device" gets its extension, and the file holds exactly the bytes for input 64 and output 0,
    // since NB_OUT 64 is the input length.
    EXPECT_EQ(*written, p.dir.path() / "device.gsd");
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_EQ(Read_All(*written), Gsd_File_Bytes({64, 0}));

    // A file already at the target brings one Yes/No question. No returns nothing and leaves "old"
    // in place; Yes writes the new file.
    for (Answer answer : {Answer::No, Answer::Yes}) {
        Write_All(*written, "old");
        RecordingPrompter ask;
        ask.answers = {answer};
        // The name already ends in ".gsd", so the same target is asked about.
        auto result = PROFIBUS_GSD(p.ws, chosen + ".gsd", messages, ask);
        ASSERT_EQ(ask.shown.size(), 1u);
        EXPECT_EQ(ask.shown[0].buttons, BoxButtons::YesNo);
        EXPECT_EQ(ask.shown[0].text, "File already exists! Do you want to overwrite the file?");
        EXPECT_EQ(result.has_value(), answer == Answer::Yes);
        EXPECT_EQ(Read_All(*written) == "old", answer == Answer::No);
    }
}

TEST(GsdExport, FailuresLeaveTheOldFile)
{
    Project p;
    const fs::path target = p.dir.path() / "device.gsd";
    Write_All(target, "old contents");
    // Not well-formed parameters: nothing written.
    Write_All(p.ws.ParGen_File, "<Par_Gen><PROFINET_NB_OUT>64</Par_Gen>");
    EXPECT_THROW(Export_Gsd(p.ws, target), Error);
    EXPECT_EQ(Read_All(target), "old contents");
    // A write that fails part-way.
    Write_All(p.ws.ParGen_File, "<Par_Gen><PROFINET_NB_OUT>64</PROFINET_NB_OUT></Par_Gen>");
    {
        // The limit object applies only inside this block. The export must report the failed write
        // as an Error whose text starts with "Cannot write the file".
        test::FileSizeLimit small(1000);
        try {
            Export_Gsd(p.ws, target);
            ADD_FAILURE() << "the failed write was not reported";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()).find("Cannot write the file"), 0u) << e.what();
        }
    }
    EXPECT_EQ(Read_All(target), "old contents");
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(p.dir.path()))
        files += e.is_regular_file();
    // The ParGen file lies in the Plant subfolder, so the single regular file counted in the
    // temporary folder is device.gsd itself. A second file would be a leftover from the failed
    // write.
    EXPECT_EQ(files, 1u) << "no temporary file left";
}

} // namespace
} // namespace fabrello::fieldbus
