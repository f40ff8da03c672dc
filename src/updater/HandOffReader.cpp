#include "updater/HandOffReader.h"

#include "boot/Firmware.h"
#include "boot/Udp.h"

#include "base/AtomicFile.h"
#include "base/IntFromText.h"
#include "base/Xml.h"

#include <cstdio>
#include <pugixml.hpp>

namespace fabrello::updater {
namespace {

std::string hex(uint64_t v)
{
    char buf[24];
    std::snprintf(buf, sizeof buf, "0x%05llX", static_cast<unsigned long long>(v));
    return buf;
}

[[noreturn]] void refuse(const std::string& where, const std::string& why)
{
    throw HandOffError(where + ": " + why);
}

// Reads the children of one element by name, saying where a fault lies.
class Reader {
public:
    Reader(pugi::xml_node node, std::string where) : m_node(node), m_where(std::move(where)) {}

    std::string Where(const char* name) const { return m_where + name; }

    std::string Text(const char* name) const
    {
        pugi::xml_node child = m_node.child(name);
        if (!child)
            refuse(Where(name), "the element is missing");
        return child.text().get();
    }
    uint64_t Number(const char* name, uint64_t max) const
    {
        const std::string t = Text(name);
        const auto v = Try_Int64_From_Text(t);
        if (!v || *v < 0 || uint64_t(*v) > max)
            refuse(Where(name), "\"" + t + "\" is not a number from 0 to " + std::to_string(max));
        return uint64_t(*v);
    }
    uint16_t Port(const char* name) const
    {
        const uint64_t v = Number(name, 65535);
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
        refuse(Where(name), "\"" + t + "\" is neither 0 nor 1");
    }

private:
    pugi::xml_node m_node;
    std::string m_where;
};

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
        at = comma + 1;
    }
    return out;
}

Operation readOperation(pugi::xml_node node, int number, const HandOff& h)
{
    const Reader r(node, "Operation " + std::to_string(number) + " / ");
    Operation op;
    op.protectionEnabled = r.Flag("Ope_Protection_Enabled", true);
    op.goToBootBefore = r.Flag("Ope_GoToBoot_Before");
    op.goToAppBefore = r.Flag("Ope_GoToApp_Before");
    const std::string ip = r.Text("Ope_IP_Address");
    // One run of the updater serves the one device of IP_Address_Dev.
    if (!ip.empty() && boot::Parse_Ipv4(ip) != h.device)
        refuse(r.Where("Ope_IP_Address"), "\"" + ip + "\" is not the device of IP_Address_Dev ("
                                              + h.deviceText + "); leave it empty");
    op.port = r.Port("Ope_Port");
    op.portSec = r.Port("Ope_Port_Sec");
    op.eraseWholeRegion = r.Flag("Ope_Erase_Memory");
    op.fileName = r.Text("Ope_FileName");
    if (op.fileName.empty())
        refuse(r.Where("Ope_FileName"), "no file is named");
    op.startAddress = uint32_t(r.Number("Ope_Start_Address", 0xFFFFFFFF));
    if (r.Number("Ope_Memory_Type", 0xFF) != 0)
        refuse(r.Where("Ope_Memory_Type"), "only 0 (the device's internal flash memory) is known");
    op.bankType = int(r.Number("Ope_Bank_Type", 0xFF));
    if (op.bankType != 1 && op.bankType != 2)
        refuse(r.Where("Ope_Bank_Type"), "only 1 (firmware image) and 2 (configuration bank) are known");
    op.readBack = r.Flag("Ope_Read_Back");
    op.writeChecksum = r.Flag("Ope_Write_CSS");
    op.checksumAddress = uint32_t(r.Number("Ope_Address_CSS", 0xFFFFFFFF));
    op.checksumCommand = uint8_t(r.Number("Ope_Command_CSS", 0xFF));
    if (op.checksumCommand != 1 && op.checksumCommand != 2)
        refuse(r.Where("Ope_Command_CSS"), "only 0x01 (sum of bytes) and 0x02 (CRC-32) are known");
    if (op.writeChecksum) {
        const boot::Region* cr = boot::Region_Of(op.checksumAddress, boot::kChecksumRecordSize);
        if (!cr || cr->kind != boot::RegionKind::Checksum_Record)
            refuse(r.Where("Ope_Address_CSS"), hex(op.checksumAddress) + " is not the checksum record ("
                                                   + hex(boot::kChecksumRecordStart) + ")");
    }
    op.writeInternal = r.Flag("Ope_Write_Internal_Data");
    op.internalAddress = uint32_t(r.Number("Ope_WID_Address", 0xFFFFFFFF));
    op.internalCommand = uint8_t(r.Number("Ope_WID_Command", 0xFF));
    op.internalData = bytesList(r, "Ope_WID_Data");
    if (op.writeInternal) {
        const boot::Region* pr = boot::Region_Of(op.internalAddress, op.internalData.size());
        if (!pr || pr->kind != boot::RegionKind::Protected)
            refuse(r.Where("Ope_WID_Address"), hex(op.internalAddress) + " is not inside the protected area");
        if (op.internalCommand != 2)
            refuse(r.Where("Ope_WID_Command"), "only 0x02 (write the bytes) is known");
    }
    op.goToAppAfter = r.Flag("Ope_GoToApp_After");
    return op;
}

} // namespace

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
    uint64_t n = 0;
    for (const Operation& op : operations)
        n += op.bytes.size();
    return n;
}

HandOff Parse_Hand_Off(const std::string& xml)
{
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size(), kXmlParseOptions);
    if (!parsed)
        refuse("Ethernet_Update.xml", std::string("not well-formed XML (") + parsed.description()
                                          + " at byte " + std::to_string(parsed.offset) + ")");
    pugi::xml_node root = doc.child("Ethernet_Update");
    if (!root)
        refuse("Ethernet_Update", "the root element is missing");
    const Reader r(root, "");
    HandOff h;
    const std::string version = r.Text("Version");
    if (version != "1000")
        refuse("Version", "\"" + version + "\" is not the known format 1000");
    h.title = r.Text("Title");
    h.deviceText = r.Text("IP_Address_Dev");
    const auto ip = boot::Parse_Ipv4(h.deviceText);
    if (!ip)
        refuse("IP_Address_Dev", "\"" + h.deviceText + "\" is not an IPv4 address such as 192.168.2.205");
    if (*ip == 0 || *ip == 0xFFFFFFFF || (*ip >> 28) == 0xE)
        refuse("IP_Address_Dev", "\"" + h.deviceText + "\" cannot be one device");
    h.device = *ip;
    h.applicationPort = r.Port("Application_Port");
    h.bootPort = r.Port("Boot_Port");
    h.bootPortSec = r.Port("Boot_Port_Sec");
    h.protectionAddress = uint32_t(r.Number("Address_Protection", 0xFFFFFFFF));
    const pugi::xml_node protections = root.child("Protections");
    if (!protections)
        refuse("Protections", "the element is missing");
    for (pugi::xml_node p : protections.children("Protection")) {
        const std::string t = p.text().get();
        const auto v = Try_Int64_From_Text(t);
        if (!v || *v < 0 || *v > 0xFFFF)
            refuse("Protections / Protection", "\"" + t + "\" is not a protection word from 0 to 0xFFFF");
        h.protections.push_back(uint16_t(*v));
    }
    if (h.protections.empty())
        refuse("Protections / Protection", "no protection word is given");
    const pugi::xml_node operations = root.child("Operations");
    if (!operations)
        refuse("Operations", "the element is missing");
    int number = 0;
    for (pugi::xml_node op : operations.children("Operation"))
        h.operations.push_back(readOperation(op, ++number, h));
    if (h.operations.empty())
        refuse("Operations / Operation", "no operation is given");
    // After go to application the device runs its application, which serves
    // no boot request: what follows must restart the boot loader first (or
    // it would fail part-way, with the earlier operations already active).
    for (size_t i = 1; i < h.operations.size(); ++i) {
        if (!h.operations[i - 1].goToAppAfter)
            continue;
        const std::string where = "Operation " + std::to_string(i + 1) + " / ";
        const std::string after = "operation " + std::to_string(i)
                                  + " ends with go to application (Ope_GoToApp_After), so this operation ";
        if (h.operations[i].goToAppBefore)
            refuse(where + "Ope_GoToApp_Before", after + "cannot begin with go to application again");
        if (!h.operations[i].goToBootBefore)
            refuse(where + "Ope_GoToBoot_Before", after + "must begin with go to boot (\"1\")");
    }
    return h;
}

HandOff Load_Hand_Off(const std::filesystem::path& file)
{
    std::string xml;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec) || !Read_File(file, xml))
        throw HandOffError("The hand-off file " + file.string() + " cannot be read");
    HandOff h = Parse_Hand_Off(xml);
    for (size_t i = 0; i < h.operations.size(); ++i) {
        Operation& op = h.operations[i];
        const std::string where = "Operation " + std::to_string(i + 1) + " / Ope_FileName";
        const std::string name = op.fileName.string();
        if (!std::filesystem::is_regular_file(op.fileName, ec))
            refuse(where, "the file " + name + " does not exist");
        if (!Read_File(op.fileName, op.bytes))
            refuse(where, "the file " + name + " cannot be read");
        if (op.bytes.empty())
            refuse(where, "the file " + name + " is empty");
        const boot::Region* at = boot::Region_Of(op.startAddress);
        const boot::RegionKind wanted = op.bankType == 1 ? boot::RegionKind::Firmware : boot::RegionKind::Bank;
        if (!at || at->kind != wanted)
            refuse("Operation " + std::to_string(i + 1) + " / Ope_Start_Address",
                   hex(op.startAddress) + " is not inside a "
                       + (op.bankType == 1 ? "firmware region" : "configuration bank"));
        if (op.bytes.size() > uint64_t(at->End() - op.startAddress))
            refuse(where, "the file " + name + " (" + std::to_string(op.bytes.size())
                              + " bytes) does not fit " + at->name + " at " + hex(op.startAddress) + " ("
                              + std::to_string(at->End() - op.startAddress) + " bytes)");
        op.region = at;
        if (op.bankType == 1) {
            std::string why;
            if (!boot::Check_Firmware_Image(op.bytes, &why))
                refuse(where, "the file " + name + " is not a usable firmware image: " + why);
        }
    }
    return h;
}

} // namespace fabrello::updater
