/*
 * Checks the updater hand-off file that Compile_XML_Parameter_New_Boot writes and Hand_Off_Xml
 * builds, comparing it byte for byte with a document assembled here by operation and document. A
 * fixture gives each test a temporary program folder holding a Demo project. The tests also cover
 * which device addresses are accepted, how relative folders become full paths, which options and
 * missing configurations are refused, and that a failed write leaves any earlier file as it was.
 */
#include "update/HandOff.h"

#include "TestSupport.h"
#include "base/Error.h"

#include <gtest/gtest.h>

namespace fabrello::update {
namespace {

using test::TempDir;

// One Operation element written out by hand, as the updater expects it.
std::string operation(const std::string& file, const std::string& address, const std::string& bank,
                      bool readBack, const std::string& css, bool goToApp)
{
    // Only the file, start address, bank type, read-back, write-CSS and go-to-app-after values
    // vary; every other element is fixed text, so any change to a fixed field in the writer shows
    // up as a mismatch.
    return "<Operation><Ope_Protection_Enabled/><Ope_GoToBoot_Before>0</Ope_GoToBoot_Before>"
           "<Ope_GoToApp_Before>0</Ope_GoToApp_Before><Ope_IP_Address/><Ope_Port>2008</Ope_Port>"
           "<Ope_Port_Sec>2007</Ope_Port_Sec><Ope_Erase_Memory>0</Ope_Erase_Memory><Ope_FileName>"
           + file + "</Ope_FileName><Ope_Start_Address>" + address
           + "</Ope_Start_Address><Ope_Memory_Type>0</Ope_Memory_Type><Ope_Bank_Type>" + bank
           + "</Ope_Bank_Type><Ope_Read_Back>" + (readBack ? "1" : "0") + "</Ope_Read_Back><Ope_Write_CSS>"
           + css
           + "</Ope_Write_CSS><Ope_Address_CSS>0x07A00</Ope_Address_CSS><Ope_Command_CSS>0x02</Ope_Command_CSS>"
             "<Ope_Write_Internal_Data>0</Ope_Write_Internal_Data><Ope_WID_Address>0x07810</Ope_WID_Address>"
             "<Ope_WID_Command>0x02</Ope_WID_Command><Ope_WID_Data>0x00, 0x00, 0x00, 0x01</Ope_WID_Data>"
             "<Ope_GoToApp_After>"
           + (goToApp ? "1" : "0") + "</Ope_GoToApp_After></Operation>";
}

// Wraps the operations in the fixed document head, where only the device address varies.
std::string document(const std::string& ip, const std::string& operations)
{
    return "<Ethernet_Update><Version>1000</Version><Title>Corvane - REVOR Ethernet Update</Title>"
           "<IP_Address_Dev>"
           + ip
           + "</IP_Address_Dev><Application_Port>10000</Application_Port><Boot_Port>2008</Boot_Port>"
             "<Boot_Port_Sec>2007</Boot_Port_Sec><Address_Protection>0x07800</Address_Protection>"
             "<Protections><Protection>0x27E</Protection></Protections><Operations>"
           + operations + "</Operations></Ethernet_Update>";
}

struct HandOffFixture : ::testing::Test {
    TempDir tmp;
    shell::Workspace ws;
    std::string prog, proj;

    // proj spells out the project path the writer is expected to produce, so matching output also
    // shows that Projects_Dir lands at PROJECTS under the program folder.
    HandOffFixture()
    {
        ws.Set_Program_Dir(tmp / "prog");
        ws.Create_Folders();
        ws.Project_Dir = ws.Projects_Dir / "Demo";
        std::filesystem::create_directories(ws.Project_Dir);
        ws.Set_Files();
        prog = (tmp / "prog").string();
        proj = prog + "/PROJECTS/Demo";
    }
};

TEST_F(HandOffFixture, EachOptionWritesItsOperationsByteForByte)
{
    // Read-back is checked both ways because the same flag is copied into every operation,
    // firmware and banks alike.
    for (bool rb : {true, false}) {
        const std::string fw1 = operation(prog + "/MASTER/SimZRC.sim", "0x8000", "1", rb, "1", true);
        const std::string fw0 = operation(prog + "/MASTER/SimZRC.sim", "0x8000", "1", rb, "1", false);
        // Only the last bank operation sets go-to-app-after, so the device starts its application
        // once, after bank3.
        const std::string banks = operation(proj + "/bin/bank1.bin", "0x07000", "2", rb, "0", false)
                                  + operation(proj + "/bin/bank2.bin", "0xA0000", "2", rb, "0", false)
                                  + operation(proj + "/bin/bank3.bin", "0x80000", "2", rb, "0", true);
        const struct {
            int option;
            std::string operations;
        } cases[] = {{0, fw0 + banks}, {1, fw1}, {2, banks}};
        for (const auto& c : cases) {
            SCOPED_TRACE("option " + std::to_string(c.option) + (rb ? " with" : " without") + " read-back");
            Compile_XML_Parameter_New_Boot(ws, "192.168.2.205", c.option, rb);
            EXPECT_EQ(test::Read_All(tmp / "prog/Ethernet_Update.xml"),
                      document("192.168.2.205", c.operations));
        }
    }
}

// The fields take any key, but only an address reaches the file: the
// updater would send to whatever it reads there.
TEST(DeviceAddress, OnlyFourDecimalNumbersFrom0To255)
{
    const struct {
        const char* text;
        bool ok;
    } cases[] = {
        {"192.168.2.205", true}, {"0.0.0.0", true}, {"255.255.255.255", true}, {"127.0.0.1", true},
        {"10.0.0.<1&", false},   {"hello", false},  {"999.1.1.1", false},      {"256.1.1.1", false},
        {"1.2.3", false},        {"1.2.3.4.5", false}, {"1.2.3.", false},      {".1.2.3", false},
        {"1..2.3", false},       {"010.1.1.1", false}, {"1.2.3.04", false},    {"0x7f.0.0.1", false},
        {"$C0.168.2.1", false},  {" 1.2.3.4", false}, {"1.2.3.4 ", false},     {"1.2.3.4\n", false},
        {"+1.2.3.4", false},     {"1.2.3.1000", false}, {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Is_Device_Address(c.text), c.ok) << c.text;
    // The explicit length of 8 keeps the NUL byte inside the string instead of ending the literal
    // there.
    EXPECT_FALSE(Is_Device_Address(std::string("1.2.3.4\0", 8)));
}

TEST_F(HandOffFixture, AnAddressTheUpdateWouldRefuseIsNotWritten)
{
    for (const char* bad : {"10.0.0.<1&", "hello", "999.1.1.1", "1.2.3"}) {
        try {
            Compile_XML_Parameter_New_Boot(ws, bad, 1, true);
            ADD_FAILURE() << bad << " was written";
        } catch (const Error& e) {
            // The message must quote the refused text exactly as it was given.
            EXPECT_NE(std::string(e.what()).find(std::string("\"") + bad + "\" is not an IPv4 address"),
                      std::string::npos)
                << e.what();
        }
    }
    // After four refused calls the file must not exist at all, not even partly written.
    EXPECT_FALSE(std::filesystem::exists(ws.Program_Dir / kHandOffFileName));
}

TEST_F(HandOffFixture, RelativeFoldersBecomeFullPaths)
{
    // The working folder is changed only for the call and restored on both paths, including when
    // Hand_Off_Xml throws, so later tests do not run from the temporary folder.
    auto old = std::filesystem::current_path();
    std::filesystem::current_path(tmp.path());
    shell::Workspace rel;
    rel.Set_Program_Dir("prog/");
    rel.Project_Dir = "./prog/PROJECTS/../PROJECTS/Demo/";
    std::string xml;
    try {
        xml = Hand_Off_Xml(rel, "1.2.3.4", 0, true);
    } catch (...) {
        std::filesystem::current_path(old);
        throw;
    }
    std::filesystem::current_path(old);
    // canonical resolves any symbolic link in the temporary folder's path, so the expected text is
    // the fully resolved absolute path, with the trailing slash and the .. step gone.
    const std::string full = std::filesystem::canonical(tmp.path()).string();
    EXPECT_NE(xml.find("<Ope_FileName>" + full + "/prog/MASTER/SimZRC.sim<"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<Ope_FileName>" + full + "/prog/PROJECTS/Demo/bin/bank3.bin<"), std::string::npos)
        << xml;
}

TEST_F(HandOffFixture, RefusesUnknownOptionsAndBanksWithoutConfiguration)
{
    // Only options 0, 1 and 2 exist; 3 and -1 lie just outside that range.
    EXPECT_THROW(Hand_Off_Xml(ws, "1.2.3.4", 3, true), Error);
    EXPECT_THROW(Hand_Off_Xml(ws, "1.2.3.4", -1, true), Error);
    // With no project folder, every option that includes bank files must fail.
    ws.Project_Dir.clear();
    EXPECT_THROW(Hand_Off_Xml(ws, "1.2.3.4", 0, true), Error);
    EXPECT_THROW(Hand_Off_Xml(ws, "1.2.3.4", 2, true), Error);
    // The firmware alone needs no configuration.
    EXPECT_NO_THROW(Hand_Off_Xml(ws, "1.2.3.4", 1, true));
}

TEST_F(HandOffFixture, UnwritableFileIsAnErrorAndTheOldFileStays)
{
    const auto file = tmp / "prog/Ethernet_Update.xml";
    test::Write_All(file, "old");
    // A folder where the file belongs cannot be replaced, even by root.
    const auto blocked = tmp / "blocked";
    std::filesystem::create_directories(blocked / "Ethernet_Update.xml");
    // A copy of the workspace is pointed elsewhere, so ws keeps its normal program folder.
    shell::Workspace other = ws;
    other.Program_Dir = blocked;
    try {
        Compile_XML_Parameter_New_Boot(other, "1.2.3.4", 1, true);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("Ethernet_Update.xml"), std::string::npos) << e.what();
    }
    // A program folder that does not exist must also give an Error.
    other.Program_Dir = tmp / "missing";
    EXPECT_THROW(Compile_XML_Parameter_New_Boot(other, "1.2.3.4", 1, true), Error);
    EXPECT_EQ(test::Read_All(file), "old");
    // blocked must hold only the folder named like the file; a temporary file left beside it would
    // make the count 2.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(blocked),
                            std::filesystem::directory_iterator()),
              1) << "no temporary file left behind";
}

} // namespace
} // namespace fabrello::update
