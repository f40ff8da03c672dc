// The updater's reading of Ethernet_Update.xml: the file the update dialog
// writes is accepted as it is, and every fault is refused naming the element
// or the file, before anything is sent.
#include "updater/HandOffReader.h"

#include "TestSupport.h"
#include "boot/Firmware.h"
#include "shell/Workspace.h"
#include "update/HandOff.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace fabrello::updater {
namespace {

using test::TempDir;
using test::Write_All;

// A program folder with a firmware image and a configuration with bank files.
struct Folders {
    TempDir tmp;
    shell::Workspace ws;
    // Lays out a program folder with the firmware image under Master_Dir, and a configuration
    // whose three bank files are 2048, 8 and 174 bytes, sizes the reading test expects back.
    Folders()
    {
        ws.Set_Program_Dir(tmp.path() / "prog");
        std::filesystem::create_directories(ws.Master_Dir);
        Write_All(ws.Master_Dir / "SimZRC.sim",
                  boot::Build_Firmware_Image(1, 1, std::string(3000, 'f'), boot::kFirmwareStart));
        ws.Project_Dir = tmp.path() / "proj";
        std::filesystem::create_directories(ws.Project_Dir / "bin");
        // Bank 1 is exactly 2048 bytes, the full size of bank 1 in the fitting test, so a single
        // byte more is refused.
        Write_All(ws.Project_Dir / "bin/bank1.bin", std::string(2048, '\1'));
        Write_All(ws.Project_Dir / "bin/bank2.bin", std::string(8, '\2'));
        Write_All(ws.Project_Dir / "bin/bank3.bin", std::string(174, '\3'));
    }
    std::string Xml(int option = 0, const std::string& ip = "127.0.0.1") const
    {
        // Builds the hand-off as the update dialog does, always with read-back on. Option 0 gives
        // all four operations, 1 the firmware only, and 2 the three banks.
        return update::Hand_Off_Xml(ws, ip, option, true);
    }
    std::filesystem::path Write(const std::string& xml) const
    {
        // The name is always the same in the temporary folder, so each Write replaces the previous
        // hand-off.
        const auto file = tmp.path() / "Ethernet_Update.xml";
        Write_All(file, xml);
        return file;
    }
};

TEST(HandOffReader, ReadsWhatTheUpdateDialogWrites)
{
    Folders f;
    const HandOff h = Load_Hand_Off(f.Write(f.Xml(0, "127.0.0.9")));
    EXPECT_EQ(h.title, "Corvane - REVOR Ethernet Update");
    EXPECT_EQ(h.device, 0x7F000009u);
    EXPECT_EQ(h.applicationPort, 10000);
    EXPECT_EQ(h.bootPort, 2008);
    EXPECT_EQ(h.bootPortSec, 2007);
    EXPECT_EQ(h.protectionAddress, 0x07800u);
    EXPECT_EQ(h.protections, std::vector<uint16_t>{0x27E});
    ASSERT_EQ(h.operations.size(), 4u);
    // Operations keep the option order: the firmware at 0x8000, then banks 1, 2 and 3. Only the
    // firmware writes a checksum, and only the last operation goes back to the application
    // afterwards.
    const uint32_t starts[] = {0x8000, 0x07000, 0xA0000, 0x80000};
    const size_t sizes[] = {3032, 2048, 8, 174};
    for (size_t i = 0; i < 4; ++i) {
        const Operation& op = h.operations[i];
        EXPECT_EQ(op.startAddress, starts[i]);
        EXPECT_EQ(op.bytes.size(), sizes[i]);
        EXPECT_EQ(op.bankType, i == 0 ? 1 : 2);
        EXPECT_EQ(op.writeChecksum, i == 0);
        EXPECT_EQ(op.goToAppAfter, i == 3);
        EXPECT_TRUE(op.readBack);
        EXPECT_FALSE(op.protectionEnabled); // empty text
        EXPECT_FALSE(op.writeInternal);
        EXPECT_EQ(op.internalData, std::string("\0\0\0\1", 4));
        EXPECT_EQ(op.checksumCommand, 2);
        EXPECT_EQ(op.checksumAddress, 0x07A00u);
    }
    // Total_Bytes sums the data of all operations: 3032 + 2048 + 8 + 174 = 5262.
    EXPECT_EQ(h.Total_Bytes(), 3032u + 2048 + 8 + 174);
}

// Changes one element of a sound file: its text, or (nullptr) removes it.
std::string changed(const std::string& xml, const char* path, const char* text)
{
    pugi::xml_document doc;
    doc.load_string(xml.c_str());
    // first_element_by_path returns the first match, so with several Operation elements only the
    // first one changes; this is why the table names Operation 1.
    pugi::xml_node n = doc.first_element_by_path(path);
    EXPECT_TRUE(n) << path;
    if (text)
        n.text().set(text);
    else
        n.parent().remove_child(n);
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration);
    return out.str();
}

TEST(HandOffReader, RefusesEveryFaultNamingTheElement)
{
    Folders f;
    // A hand-off known to load. Each case changes or removes one element of it, so a refusal can
    // only come from that one change.
    const std::string good = f.Xml(0);
    // The fault can be named on another element than the one changed. With Ope_Bank_Type 2, the
    // firmware's start 0x8000 is checked against the configuration banks and fails on the start
    // address. With Ope_GoToApp_After 1 on the first operation, the second operation becomes the
    // fault.
    const struct {
        const char* path;
        const char* text; // nullptr: remove the element
        const char* named;
        const char* why;
    } cases[] = {
        {"Ethernet_Update/Version", "1001", "Version:", "not the known format"},
        {"Ethernet_Update/Title", nullptr, "Title:", "missing"},
        {"Ethernet_Update/IP_Address_Dev", "192.168.2", "IP_Address_Dev:", "not an IPv4 address"},
        {"Ethernet_Update/IP_Address_Dev", "", "IP_Address_Dev:", "not an IPv4 address"},
        {"Ethernet_Update/IP_Address_Dev", "255.255.255.255", "IP_Address_Dev:", "cannot be one device"},
        {"Ethernet_Update/IP_Address_Dev", "224.0.0.1", "IP_Address_Dev:", "cannot be one device"},
        {"Ethernet_Update/Application_Port", "70000", "Application_Port:", "not a number from 0 to 65535"},
        {"Ethernet_Update/Boot_Port", "0", "Boot_Port:", "port 0"},
        {"Ethernet_Update/Boot_Port_Sec", nullptr, "Boot_Port_Sec:", "missing"},
        {"Ethernet_Update/Address_Protection", "x", "Address_Protection:", "not a number"},
        {"Ethernet_Update/Protections/Protection", "0x10000", "Protections / Protection:", "protection word"},
        {"Ethernet_Update/Protections/Protection", nullptr, "Protections / Protection:", "no protection word"},
        {"Ethernet_Update/Protections", nullptr, "Protections:", "missing"},
        {"Ethernet_Update/Operations", nullptr, "Operations:", "missing"},
        {"Ethernet_Update/Operations/Operation/Ope_Read_Back", nullptr, "Operation 1 / Ope_Read_Back:", "missing"},
        {"Ethernet_Update/Operations/Operation/Ope_Read_Back", "yes", "Operation 1 / Ope_Read_Back:", "neither 0 nor 1"},
        {"Ethernet_Update/Operations/Operation/Ope_GoToBoot_Before", "", "Operation 1 / Ope_GoToBoot_Before:", "neither 0 nor 1"},
        {"Ethernet_Update/Operations/Operation/Ope_Protection_Enabled", "2", "Operation 1 / Ope_Protection_Enabled:", "neither 0 nor 1"},
        {"Ethernet_Update/Operations/Operation/Ope_IP_Address", "10.1.1.1", "Operation 1 / Ope_IP_Address:", "not the device"},
        {"Ethernet_Update/Operations/Operation/Ope_Start_Address", "0x8000 ", "Operation 1 / Ope_Start_Address:", "not a number"},
        {"Ethernet_Update/Operations/Operation/Ope_Start_Address", "0xC0000", "Operation 1 / Ope_Start_Address:", "not inside a firmware region"},
        {"Ethernet_Update/Operations/Operation/Ope_Bank_Type", "2", "Operation 1 / Ope_Start_Address:", "not inside a configuration bank"},
        {"Ethernet_Update/Operations/Operation/Ope_Bank_Type", "3", "Operation 1 / Ope_Bank_Type:", "only 1"},
        {"Ethernet_Update/Operations/Operation/Ope_Memory_Type", "1", "Operation 1 / Ope_Memory_Type:", "only 0"},
        {"Ethernet_Update/Operations/Operation/Ope_Command_CSS", "0x03", "Operation 1 / Ope_Command_CSS:", "only 0x01"},
        {"Ethernet_Update/Operations/Operation/Ope_Address_CSS", "0x07000", "Operation 1 / Ope_Address_CSS:", "not the checksum record"},
        {"Ethernet_Update/Operations/Operation/Ope_WID_Data", "0x00, 0x100", "Operation 1 / Ope_WID_Data:", "list of bytes"},
        {"Ethernet_Update/Operations/Operation/Ope_WID_Data", "", "Operation 1 / Ope_WID_Data:", "list of bytes"},
        {"Ethernet_Update/Operations/Operation/Ope_FileName", "", "Operation 1 / Ope_FileName:", "no file"},
        {"Ethernet_Update/Operations/Operation/Ope_FileName", "/nonexistent/SimZRC.sim", "Operation 1 / Ope_FileName:", "does not exist"},
        {"Ethernet_Update/Operations/Operation/Ope_Port", "-5", "Operation 1 / Ope_Port:", "not a number"},
        // The application that runs after the first operation serves no boot request.
        {"Ethernet_Update/Operations/Operation/Ope_GoToApp_After", "1", "Operation 2 / Ope_GoToBoot_Before:", "must begin with go to boot"},
    };
    // Each refusal must begin with the element's path, with operations numbered from 1, and must
    // contain the reason text. A file that is accepted fails on its own, naming the value that got
    // through.
    for (const auto& c : cases) {
        const std::string xml = changed(good, c.path, c.text);
        try {
            Load_Hand_Off(f.Write(xml));
            ADD_FAILURE() << c.path << " = " << (c.text ? c.text : "(removed)") << " was accepted";
        } catch (const HandOffError& e) {
            const std::string what = e.what();
            EXPECT_EQ(what.rfind(c.named, 0), 0u) << what;
            EXPECT_NE(what.find(c.why), std::string::npos) << what;
        }
    }
    // Not XML, another root, no operation.
    const struct {
        // The last entry removes Operation four times, because each call takes only the first one
        // left, until Operations is empty.
        std::string xml;
        const char* named;
    } whole[] = {
        {"<Ethernet_Update><Version>1000", "Ethernet_Update.xml: not well-formed XML"},
        {"<Other/>", "Ethernet_Update: the root element is missing"},
        {changed(changed(changed(changed(good, "Ethernet_Update/Operations/Operation", nullptr),
                                 "Ethernet_Update/Operations/Operation", nullptr),
                         "Ethernet_Update/Operations/Operation", nullptr),
                 "Ethernet_Update/Operations/Operation", nullptr),
         "Operations / Operation: no operation"},
    };
    for (const auto& c : whole) {
        try {
            Load_Hand_Off(f.Write(c.xml));
            ADD_FAILURE() << c.xml;
        } catch (const HandOffError& e) {
            // Faults of the whole file are named by the file or the root element, not by a path
            // inside it.
            EXPECT_EQ(std::string(e.what()).rfind(c.named, 0), 0u) << e.what();
        }
    }
    // A hand-off file that does not exist is refused with the same exception type as a faulty one.
    EXPECT_THROW(Load_Hand_Off(f.tmp.path() / "missing.xml"), HandOffError);
}

TEST(HandOffReader, RefusesFilesThatDoNotFitBeforeSending)
{
    const struct {
        const char* file;
        std::string bytes;
        const char* why;
    } cases[] = {
        {"bin/bank1.bin", std::string(2049, 'x'), "bank1.bin (2049 bytes) does not fit bank 1 at 0x07000 (2048 bytes)"},
        {"bin/bank2.bin", std::string(131073, 'x'), "bank2.bin (131073 bytes) does not fit bank 2 at 0xA0000 (131072 bytes)"},
        {"bin/bank3.bin", "", "bank3.bin is empty"},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh folder, so the bank file written next is the only one out of
        // size.
        Folders f;
        Write_All(f.ws.Project_Dir / c.file, c.bytes);
        try {
            // Option 2 sends only the banks, so the firmware image plays no part in these
            // refusals.
            Load_Hand_Off(f.Write(f.Xml(2)));
            ADD_FAILURE() << c.file;
        } catch (const HandOffError& e) {
            EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
            // The fault in the file is reported on that operation's Ope_FileName element.
            EXPECT_NE(std::string(e.what()).find("/ Ope_FileName:"), std::string::npos) << e.what();
        }
    }
    // A firmware file that is not a sound image is refused with the reason.
    Folders f;
    std::string image = test::Read_All(f.ws.Master_Dir / "SimZRC.sim");
    // Flipping one bit of the image keeps its size but damages the body, and this must be caught
    // while the hand-off is read.
    image[100] ^= 1;
    Write_All(f.ws.Master_Dir / "SimZRC.sim", image);
    try {
        // Option 1 sends the firmware only, so the damaged image is the only fault.
        Load_Hand_Off(f.Write(f.Xml(1)));
        ADD_FAILURE();
    } catch (const HandOffError& e) {
        EXPECT_NE(std::string(e.what()).find("not a usable firmware image: the firmware image body is damaged"),
                  std::string::npos)
            << e.what();
    }
}

} // namespace
} // namespace fabrello::updater
