/*
 * Builds the XML text the updater reads and writes it to the hand-off file. Hand_Off_Xml refuses
 * any address Is_Device_Address rejects and expands the update option into its transfers. It then
 * adds the device-wide ports and protection values, followed by one Operation element per
 * transfer; each element's file, start address, bank type and checksum flag come from valuesOf.
 * Compile_XML_Parameter_New_Boot writes the finished text atomically, so a failure while building
 * throws before the file is touched.
 */
#include "update/HandOff.h"

#include "base/Error.h"
#include "base/Text.h"
#include "base/Xml.h"
#include "base/XmlText.h"
#include "boot/MemoryMap.h"
#include "update/UpdateOptions.h"

#include <tuple>

namespace fabrello::update {
namespace {

namespace names = updater::hand_off;

// The per-transfer values of one Operation element, as valuesOf derives them.
struct OperationValues {
    std::string fileName;
    std::string startAddress;
    int bankType;
    bool writeChecksum;
};

void addText(pugi::xml_node parent, const char* name, const std::string& text)
{
    parent.append_child(name).text().set(text.c_str());
}

// An element with no text at all (the updater reads it as "not set").
void addEmpty(pugi::xml_node parent, const char* name)
{
    parent.append_child(name);
}

// Firmware comes from Master_Dir with a checksum record. The three banks come from Project_Dir's
// bin folder as configuration banks without one, and asking for a bank with no open project
// throws.
OperationValues valuesOf(Transfer t, const shell::Workspace& ws)
{
    auto bank = [&](const char* file, uint32_t start) {
        if (!ws.Has_Project())
            throw Error("No configuration is open: the configuration banks cannot be sent");
        return OperationValues{(Full_Path(ws.Project_Dir) / "bin" / file).string(), hex(start),
                               names::kBankTypeConfiguration, false};
    };
    switch (t) {
    case Transfer::Firmware:
        // Only the firmware carries a checksum record.
        return {(Full_Path(ws.Master_Dir) / kFirmwareFileName).string(), hex(boot::kFirmwareStart, 4),
                names::kBankTypeFirmware, true};
    case Transfer::Bank1:
        return bank("bank1.bin", boot::kBank1Start);
    case Transfer::Bank2:
        return bank("bank2.bin", boot::kBank2Start);
    case Transfer::Bank3:
        return bank("bank3.bin", boot::kBank3Start);
    }
    // Reached for a Transfer value outside the four cases.
    throw Error("Unknown transfer");
}

} // namespace

std::filesystem::path Full_Path(const std::filesystem::path& path)
{
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(path, ec);
    if (ec)
        full = path;
    // If absolute() fails, the given path is kept. lexically_normal removes "." and ".." names
    // without touching the disk but can leave a trailing separator: "/a/b/./" becomes "/a/b/",
    // which the step below shortens to "/a/b".
    full = full.lexically_normal();
    // "/a/b/" and "/a/b" name the same folder; keep the joined names free of "//".
    if (full.has_parent_path() && !full.has_filename())
        full = full.parent_path();
    return full;
}

bool Is_Device_Address(std::string_view text)
{
    int parts = 0;
    size_t i = 0;
    while (parts < 4) {
        const size_t start = i;
        int value = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 3)
            value = value * 10 + (text[i++] - '0');
        const size_t digits = i - start;
        // An empty part, a value above 255 or a leading zero ("01") rejects the text; a lone "0"
        // is allowed.
        if (digits == 0 || value > 255 || (digits > 1 && text[start] == '0'))
            return false;
        ++parts;
        if (parts < 4) {
            if (i >= text.size() || text[i] != '.')
                return false;
            ++i;
        }
    }
    return i == text.size();
}

std::string Device_Address_Error(std::string_view text)
{
    return "The device address \"" + std::string(text)
           + "\" is not an IPv4 address: write four numbers from 0 to 255 joined with \".\" (for example "
             "192.168.2.205), without leading zeros";
}

std::string Hand_Off_Xml(const shell::Workspace& workspace, const std::string& ipAddress, int option,
                         bool readBack)
{
    // Checked here as well, so no hand-off text is ever built for an address the check refuses.
    if (!Is_Device_Address(ipAddress))
        throw Error(Device_Address_Error(ipAddress) + ". The hand-off file was not written.");
    const std::vector<Transfer> transfers = Transfers_Of(option);

    pugi::xml_document doc;
    const std::string bootPort = std::to_string(boot::kBootPort);
    const std::string bootPortSec = std::to_string(boot::kBootPortSec);
    pugi::xml_node root = doc.append_child(names::Ethernet_Update);
    addText(root, names::Version, names::kVersion);
    addText(root, names::Title, "Corvane - REVOR Ethernet Update");
    addText(root, names::IP_Address_Dev, ipAddress);
    addText(root, names::Application_Port, std::to_string(boot::kApplicationPort));
    addText(root, names::Boot_Port, bootPort);
    addText(root, names::Boot_Port_Sec, bootPortSec);
    addText(root, names::Address_Protection, hex(boot::kProtectedStart));
    addText(root.append_child(names::Protections), names::Protection, hex(boot::kProtectionWord, 3));

    pugi::xml_node operations = root.append_child(names::Operations);
    // Transfers keep the order Transfers_Of gives them; with two transfers, only the second gets
    // GoToApp_After 1.
    for (size_t i = 0; i < transfers.size(); ++i) {
        const OperationValues v = valuesOf(transfers[i], workspace);
        // Only the last transfer may send the device back into its application.
        const bool last = i + 1 == transfers.size();
        pugi::xml_node op = operations.append_child(names::Operation);
        addEmpty(op, names::Ope_Protection_Enabled);
        addText(op, names::Ope_GoToBoot_Before, "0");
        addText(op, names::Ope_GoToApp_Before, "0");
        addEmpty(op, names::Ope_IP_Address);
        addText(op, names::Ope_Port, bootPort);
        addText(op, names::Ope_Port_Sec, bootPortSec);
        addText(op, names::Ope_Erase_Memory, "0");
        addText(op, names::Ope_FileName, v.fileName);
        addText(op, names::Ope_Start_Address, v.startAddress);
        addText(op, names::Ope_Memory_Type, "0");
        addText(op, names::Ope_Bank_Type, std::to_string(v.bankType));
        addText(op, names::Ope_Read_Back, readBack ? "1" : "0");
        addText(op, names::Ope_Write_CSS, v.writeChecksum ? "1" : "0");
        addText(op, names::Ope_Address_CSS, hex(boot::kChecksumRecordStart));
        addText(op, names::Ope_Command_CSS, "0x02");
        addText(op, names::Ope_Write_Internal_Data, "0");
        addText(op, names::Ope_WID_Address, hex(boot::kInternalDataAddress));
        addText(op, names::Ope_WID_Command, "0x02");
        addText(op, names::Ope_WID_Data, "0x00, 0x00, 0x00, 0x01");
        addText(op, names::Ope_GoToApp_After, last ? "1" : "0");
    }
    try {
        return Xml_To_String(doc);
    } catch (const Error&) {
        // Only the folder paths can hold what XML cannot carry (the address is
        // checked above): say which folder, in the user's terms.
        const bool banks = option != int(UpdateOption::Firmware);
        const bool firmware = option != int(UpdateOption::Configuration);
        for (const auto& [what, folder, used] :
             {std::tuple<const char*, std::filesystem::path, bool>{"program's MASTER folder", workspace.Master_Dir,
                                                                   firmware},
              {"configuration folder", workspace.Project_Dir, banks}}) {
            const std::string path = Full_Path(folder).string();
            const std::string problem = Xml_Text_Problem(path);
            // Master_Dir is checked before Project_Dir, and the first used folder with a non-empty
            // problem text is named.
            if (used && !problem.empty())
                throw Error("The path of the " + std::string(what) + " " + path + " holds " + problem
                            + ", which the hand-off file cannot carry. The hand-off file was not written.");
        }
        // When neither used folder explains the failure, the original Error passes on unchanged.
        throw;
    }
}

void Compile_XML_Parameter_New_Boot(const shell::Workspace& workspace, const std::string& ipAddress,
                                    int option, bool readBack)
{
    // The XML is built completely before Write_File_Atomic is called, so a throw while building
    // leaves the file as it was.
    Write_File_Atomic(workspace.Program_Dir / kHandOffFileName,
                      Hand_Off_Xml(workspace, ipAddress, option, readBack));
}

} // namespace fabrello::update
