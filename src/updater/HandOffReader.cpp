/*
 * Turns the hand-off XML into a HandOff and refuses, with a HandOffError, at the first element
 * that is missing or holds a value out of range; every message starts with where the fault lies,
 * such as "Operation 2 / Ope_Port". Reader wraps one element and that prefix, and its Number, Port
 * and Flag all go through Text, so a missing child is reported the same way everywhere.
 * Parse_Hand_Off checks only the text, including the rules between consecutive operations.
 * Load_Hand_Off then reads each named file and checks it against its memory region.
 */
#include "updater/HandOffReader.h"

#include "boot/Firmware.h"
#include "boot/Udp.h"
#include "updater/HandOffNames.h"

#include "base/AtomicFile.h"
#include "base/IntFromText.h"
#include "base/Text.h"
#include "base/Xml.h"

#include <cstdio>
#include <pugixml.hpp>

namespace fabrello::updater {
namespace {

namespace names = hand_off;

// The message is "where: why"; being noreturn lets Flag end on a refusal without returning a
// value.
[[noreturn]] void refuse(const std::string& where, const std::string& why)
{
    throw HandOffError(where + ": " + why);
}

// Reads the children of one element by name, saying where a fault lies.
class Reader {
public:
    Reader(pugi::xml_node node, std::string where) : m_node(node), m_where(std::move(where)) {}

    // The root Reader has an empty prefix, so root elements are named bare, while an operation's
    // Reader yields names such as "Operation 3 / Ope_FileName".
    std::string Where(const char* name) const { return m_where + name; }

    std::string Text(const char* name) const
    {
        pugi::xml_node child = m_node.child(name);
        // Only an absent element is refused here; a present but empty element returns "", and each
        // caller decides whether that is allowed.
        if (!child)
            refuse(Where(name), "the element is missing");
        return child.text().get();
    }
    uint64_t Number(const char* name, uint64_t max) const
    {
        const std::string t = Text(name);
        // Parsed as a signed 64-bit number so that negative text is caught instead of wrapping;
        // the range is 0 to max inclusive, so with max 0xFF "255" passes and "256" is refused.
        const auto v = Try_Int64_From_Text(t);
        if (!v || *v < 0 || uint64_t(*v) > max)
            refuse(Where(name), "\"" + t + "\" is not a number from 0 to " + std::to_string(max));
        return uint64_t(*v);
    }
    uint16_t Port(const char* name) const
    {
        const uint64_t v = Number(name, 65535);
        // Together with Number this keeps ports in 1..65535.
        if (v == 0)
            refuse(Where(name), "port 0 cannot be reached");
        return uint16_t(v);
    }
    // "0" or "1"; with 'emptyAllowed' an empty text counts as "0".
    bool Flag(const char* name, bool emptyAllowed = false) const
    {
        const std::string t = Text(name);
        if (t == "1")
            return true;
        if (t == "0" || (emptyAllowed && t.empty()))
            return false;
        // Any other text, "true" or "2" for example, ends here.
        refuse(Where(name), "\"" + t + "\" is neither 0 nor 1");
    }

private:
    pugi::xml_node m_node;
    std::string m_where;
};

// Splits the text on commas and trims trailing spaces from each item; leading spaces are left for
// Try_Int_From_Text to judge. Because the loop also runs when 'at' equals the size, an empty text
// is one empty item and "1,2," has a third, empty item. Any successful result therefore holds at
// least one byte.
std::string bytesList(const Reader& r, const char* name)
{
    const std::string t = r.Text(name);
    std::string out;
    size_t at = 0;
    while (at <= t.size()) {
        size_t comma = t.find(',', at);
        if (comma == std::string::npos)
            comma = t.size();
        std::string item = t.substr(at, comma - at);
        while (!item.empty() && item.back() == ' ')
            item.pop_back();
        const auto v = Try_Int_From_Text(item);
        if (!v || *v < 0 || *v > 255)
            refuse(r.Where(name), "\"" + t + "\" is not a list of bytes such as \"0x00, 0x01\"");
        out.push_back(char(*v));
        // For the last item 'comma' is the size, so 'at' becomes size + 1 and the loop ends.
        at = comma + 1;
    }
    return out;
}

// 'number' counts from 1 and only names the operation in messages. 'h' must already hold device
// and deviceText. Elements are read in the file's order, so the fault reported is the earliest
// one.
Operation readOperation(pugi::xml_node node, int number, const HandOff& h)
{
    const Reader r(node, std::string(names::Operation) + " " + std::to_string(number) + " / ");
    Operation op;
    op.protectionEnabled = r.Flag(names::Ope_Protection_Enabled, true);
    op.goToBootBefore = r.Flag(names::Ope_GoToBoot_Before);
    op.goToAppBefore = r.Flag(names::Ope_GoToApp_Before);
    const std::string ip = r.Text(names::Ope_IP_Address);
    // One run of the updater serves the one device of IP_Address_Dev.
    if (!ip.empty() && boot::Parse_Ipv4(ip) != h.device)
        refuse(r.Where(names::Ope_IP_Address), "\"" + ip + "\" is not the device of IP_Address_Dev ("
                                              + h.deviceText + "); leave it empty");
    op.port = r.Port(names::Ope_Port);
    op.portSec = r.Port(names::Ope_Port_Sec);
    op.eraseWholeRegion = r.Flag(names::Ope_Erase_Memory);
    op.fileName = r.Text(names::Ope_FileName);
    if (op.fileName.empty())
        refuse(r.Where(names::Ope_FileName), "no file is named");
    op.startAddress = uint32_t(r.Number(names::Ope_Start_Address, 0xFFFFFFFF));
    // Read only to be checked; Operation has no field for it.
    if (r.Number(names::Ope_Memory_Type, 0xFF) != 0)
        refuse(r.Where(names::Ope_Memory_Type), "only 0 (the device's internal flash memory) is known");
    op.bankType = int(r.Number(names::Ope_Bank_Type, 0xFF));
    if (op.bankType != names::kBankTypeFirmware && op.bankType != names::kBankTypeConfiguration)
        refuse(r.Where(names::Ope_Bank_Type), "only 1 (firmware image) and 2 (configuration bank) are known");
    op.readBack = r.Flag(names::Ope_Read_Back);
    op.writeChecksum = r.Flag(names::Ope_Write_CSS);
    op.checksumAddress = uint32_t(r.Number(names::Ope_Address_CSS, 0xFFFFFFFF));
    // Checked whatever Ope_Write_CSS says, because the internal-data record that Updater.cpp
    // writes after internal data also uses this command's checksum kind.
    op.checksumCommand = uint8_t(r.Number(names::Ope_Command_CSS, 0xFF));
    if (op.checksumCommand != 1 && op.checksumCommand != 2)
        refuse(r.Where(names::Ope_Command_CSS), "only 0x01 (sum of bytes) and 0x02 (CRC-32) are known");
    if (op.writeChecksum) {
        // The whole record of kChecksumRecordSize bytes is looked up as a range, and it must lie
        // in the checksum record region.
        const boot::Region* cr = boot::Region_Of(op.checksumAddress, boot::kChecksumRecordSize);
        if (!cr || cr->kind != boot::RegionKind::Checksum_Record)
            refuse(r.Where(names::Ope_Address_CSS), hex(op.checksumAddress) + " is not the checksum record ("
                                                   + hex(boot::kChecksumRecordStart) + ")");
    }
    op.writeInternal = r.Flag(names::Ope_Write_Internal_Data);
    // These three are read and checked for form even when Ope_Write_Internal_Data is 0, so a
    // malformed byte list refuses the file anyway.
    op.internalAddress = uint32_t(r.Number(names::Ope_WID_Address, 0xFFFFFFFF));
    op.internalCommand = uint8_t(r.Number(names::Ope_WID_Command, 0xFF));
    op.internalData = bytesList(r, names::Ope_WID_Data);
    if (op.writeInternal) {
        // The full span of the data bytes, never empty since bytesList returns at least one, must
        // lie inside a protected region.
        const boot::Region* pr = boot::Region_Of(op.internalAddress, op.internalData.size());
        if (!pr || pr->kind != boot::RegionKind::Protected)
            refuse(r.Where(names::Ope_WID_Address), hex(op.internalAddress) + " is not inside the protected area");
        if (op.internalCommand != 2)
            refuse(r.Where(names::Ope_WID_Command), "only 0x02 (write the bytes) is known");
    }
    op.goToAppAfter = r.Flag(names::Ope_GoToApp_After);
    return op;
}

} // namespace

// The per-operation ports are replaced too, since each stream switches the client to its lead
// operation's ports; there is no per-operation application port.
void HandOff::Use_Ports(uint16_t boot, uint16_t bootSec, uint16_t application)
{
    bootPort = boot;
    bootPortSec = bootSec;
    applicationPort = application;
    for (Operation& op : operations) {
        op.port = boot;
        op.portSec = bootSec;
    }
}

uint64_t HandOff::Total_Bytes() const
{
    // Counts only bytes filled by Load_Hand_Off, so after Parse_Hand_Off alone this is 0.
    uint64_t n = 0;
    for (const Operation& op : operations)
        n += op.bytes.size();
    return n;
}

HandOff Parse_Hand_Off(const std::string& xml)
{
    pugi::xml_document doc;
    // kXmlParseOptions comes from base/Xml.h; parsed.offset locates a syntax error for the
    // message.
    const pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size(), kXmlParseOptions);
    if (!parsed)
        refuse(names::kFileName, std::string("not well-formed XML (") + parsed.description()
                                          + " at byte " + std::to_string(parsed.offset) + ")");
    pugi::xml_node root = doc.child(names::Ethernet_Update);
    if (!root)
        refuse(names::Ethernet_Update, "the root element is missing");
    const Reader r(root, "");
    HandOff h;
    const std::string version = r.Text(names::Version);
    if (version != names::kVersion)
        refuse(names::Version, "\"" + version + "\" is not the known format " + names::kVersion);
    h.title = r.Text(names::Title);
    h.deviceText = r.Text(names::IP_Address_Dev);
    const auto ip = boot::Parse_Ipv4(h.deviceText);
    if (!ip)
        refuse(names::IP_Address_Dev, "\"" + h.deviceText + "\" is not an IPv4 address such as 192.168.2.205");
    if (*ip == 0 || *ip == 0xFFFFFFFF || (*ip >> 28) == 0xE)
        refuse(names::IP_Address_Dev, "\"" + h.deviceText + "\" cannot be one device");
    h.device = *ip;
    h.applicationPort = r.Port(names::Application_Port);
    h.bootPort = r.Port(names::Boot_Port);
    h.bootPortSec = r.Port(names::Boot_Port_Sec);
    h.protectionAddress = uint32_t(r.Number(names::Address_Protection, 0xFFFFFFFF));
    const pugi::xml_node protections = root.child(names::Protections);
    if (!protections)
        refuse(names::Protections, "the element is missing");
    // Read without Reader because the words share one name; children of other names inside
    // Protections are ignored, and an empty word fails to parse.
    for (pugi::xml_node p : protections.children(names::Protection)) {
        const std::string t = p.text().get();
        const auto v = Try_Int64_From_Text(t);
        if (!v || *v < 0 || *v > 0xFFFF)
            refuse(std::string(names::Protections) + " / " + names::Protection, "\"" + t + "\" is not a protection word from 0 to 0xFFFF");
        h.protections.push_back(uint16_t(*v));
    }
    if (h.protections.empty())
        refuse(std::string(names::Protections) + " / " + names::Protection, "no protection word is given");
    const pugi::xml_node operations = root.child(names::Operations);
    if (!operations)
        refuse(names::Operations, "the element is missing");
    int number = 0;
    // Elements other than Operation inside Operations are ignored; ++number is evaluated before
    // the push, so the first operation is 1.
    for (pugi::xml_node op : operations.children(names::Operation))
        h.operations.push_back(readOperation(op, ++number, h));
    if (h.operations.empty())
        refuse(std::string(names::Operations) + " / " + names::Operation, "no operation is given");
    // After go to application the device runs its application, which serves
    // no boot request: what follows must restart the boot loader first (or
    // it would fail part-way, with the earlier operations already active).
    for (size_t i = 1; i < h.operations.size(); ++i) {
        // Each pair is checked from the earlier operation's view: i is 0-based, so the later
        // operation is named i + 1 and the earlier one i.
        if (!h.operations[i - 1].goToAppAfter)
            continue;
        const std::string where = std::string(names::Operation) + " " + std::to_string(i + 1) + " / ";
        const std::string after = "operation " + std::to_string(i)
                                  + " ends with go to application (Ope_GoToApp_After), so this operation ";
        if (h.operations[i].goToAppBefore)
            refuse(where + names::Ope_GoToApp_Before, after + "cannot begin with go to application again");
        if (!h.operations[i].goToBootBefore)
            refuse(where + names::Ope_GoToBoot_Before, after + "must begin with go to boot (\"1\")");
    }
    return h;
}

HandOff Load_Hand_Off(const std::filesystem::path& file)
{
    std::string xml;
    std::error_code ec;
    // Passing 'ec' keeps is_regular_file from throwing; any filesystem error counts as not a
    // regular file.
    if (!std::filesystem::is_regular_file(file, ec) || !Read_File(file, xml))
        throw HandOffError("The hand-off file " + file.string() + " cannot be read");
    HandOff h = Parse_Hand_Off(xml);
    for (size_t i = 0; i < h.operations.size(); ++i) {
        Operation& op = h.operations[i];
        const std::string operation = std::string(names::Operation) + " " + std::to_string(i + 1) + " / ";
        const std::string where = operation + names::Ope_FileName;
        const std::string name = op.fileName.string();
        // A relative Ope_FileName is resolved against the process's current directory, not against
        // the hand-off file's folder.
        if (!std::filesystem::is_regular_file(op.fileName, ec))
            refuse(where, "the file " + name + " does not exist");
        if (!Read_File(op.fileName, op.bytes))
            refuse(where, "the file " + name + " cannot be read");
        if (op.bytes.empty())
            refuse(where, "the file " + name + " is empty");
        // The single address picks the region that holds the start; its kind must match the bank
        // type, firmware region for 1 and configuration bank for 2.
        const boot::Region* at = boot::Region_Of(op.startAddress);
        const boot::RegionKind wanted = op.bankType == names::kBankTypeFirmware ? boot::RegionKind::Firmware : boot::RegionKind::Bank;
        if (!at || at->kind != wanted)
            refuse(operation + names::Ope_Start_Address,
                   hex(op.startAddress) + " is not inside a "
                       + (op.bankType == names::kBankTypeFirmware ? "firmware region" : "configuration bank"));
        // The room is End() minus the start: with End() 0x08020000 and a start of 0x0801F000 that
        // is 4096 bytes, so a 5000-byte file is refused.
        if (op.bytes.size() > uint64_t(at->End() - op.startAddress))
            refuse(where, "the file " + name + " (" + std::to_string(op.bytes.size())
                              + " bytes) does not fit " + at->name + " at " + hex(op.startAddress) + " ("
                              + std::to_string(at->End() - op.startAddress) + " bytes)");
        // Kept so that an erase of the whole region can use the region's start and size.
        op.region = at;
        if (op.bankType == names::kBankTypeFirmware) {
            std::string why;
            // Only firmware images have their format checked; a configuration bank is checked for
            // size and place alone.
            if (!boot::Check_Firmware_Image(op.bytes, &why))
                refuse(where, "the file " + name + " is not a usable firmware image: " + why);
        }
    }
    return h;
}

} // namespace fabrello::updater
