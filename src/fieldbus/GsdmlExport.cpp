/*
 * Builds the PROFINET GSDML XML file and writes it into the directory of the path the user picked.
 * Read_Gsdml_Values reads two lengths and a station name from ParGen.xml. Gsdml_Document checks
 * the name and emits a fixed element tree through LineWriter, filling in only those values and the
 * vendor and device IDs; Export_Gsdml writes the result atomically. The file name comes from
 * Compose_Gsdml_Name with a suffix from Gsdml_Fixed_Part_2. PROFINET_XML runs the part of the
 * export step after the file-save dialog. LineWriter keeps a stack of open element names, so every
 * open must be matched by a close in reverse order.
 */
#include "fieldbus/GsdmlExport.h"

#include "parameters/ParGenFile.h"

#include "base/AtomicFile.h"
#include "base/Error.h"
#include "base/IntFromText.h"
#include "base/Text.h"
#include "base/Xml.h"
#include "base/XmlText.h"
#include "shell/ProductIdentity.h"

#include <pugixml.hpp>

#include <cstdio>
#include <initializer_list>
#include <utility>
#include <vector>

namespace fabrello::fieldbus {
namespace {

using Attrs = std::initializer_list<std::pair<std::string_view, std::string_view>>;

// Writes an XML document line by line: one element or comment per line,
// indented two blanks per level, CR LF after every line.
class LineWriter {
public:
    // Accumulates the whole document; a caller may set it before the first line to put bytes ahead
    // of the declaration.
    std::string out;

    void declaration() { line("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"); }
    // The text is written unescaped, so it must not contain "--".
    void comment(std::string_view text) { line("<!--" + std::string(text) + "-->"); }
    // An element with children: closed by close().
    void open(std::string_view name, Attrs attrs = {})
    {
        // The start tag is written before the name is pushed, so it sits at the parent's depth and
        // the children one level deeper.
        line(startTag(name, attrs) + ">");
        m_open.emplace_back(name);
    }
    // An element without children.
    void leaf(std::string_view name, Attrs attrs) { line(startTag(name, attrs) + "/>"); }
    // An element holding only text.
    void text(std::string_view name, std::string_view value)
    {
        // Element text is escaped with attribute set to false, so quotes and line breaks stay
        // literal inside the element.
        std::string s = "<" + std::string(name) + ">";
        escape(s, value, false);
        line(s + "</" + std::string(name) + ">");
    }
    // Pops before writing so the end tag gets the same indentation as its start tag; each call
    // closes the most recently opened element.
    void close()
    {
        std::string name = std::move(m_open.back());
        m_open.pop_back();
        line("</" + name + ">");
    }

private:
    // Names of the elements still open, innermost last; its size is the current depth.
    std::vector<std::string> m_open;

    void line(const std::string& s)
    {
        // Two blanks per open element; at depth 3 a line starts with six blanks.
        out.append(2 * m_open.size(), ' ');
        out += s;
        out += "\r\n";
    }

    // Attributes are written in the order given, each as name="value" with only the value escaped.
    static std::string startTag(std::string_view name, Attrs attrs)
    {
        std::string s = "<" + std::string(name);
        for (const auto& [n, v] : attrs) {
            s += ' ';
            s += n;
            s += "=\"";
            escape(s, v, true);
            s += '"';
        }
        return s;
    }

    // Markup characters as entities; in attribute values tabs and line breaks
    // as character references, so a reader gets them back instead of blanks.
    // XML 1.0 cannot carry the other control characters at all.
    static void escape(std::string& s, std::string_view v, bool attribute)
    {
        // Single quotes need no escaping, since startTag delimits every attribute value with
        // double quotes. Example: the attribute value a"b becomes a&quot;b, while the same text in
        // an element stays a"b.
        for (char ch : v) {
            switch (ch) {
            case '&': s += "&amp;"; break;
            case '<': s += "&lt;"; break;
            case '>': s += "&gt;"; break;
            case '"': s += attribute ? "&quot;" : "\""; break;
            case '\t': s += attribute ? "&#9;" : "\t"; break;
            case '\n': s += attribute ? "&#10;" : "\n"; break;
            case '\r': s += attribute ? "&#13;" : "\r"; break;
            default:
                // Gsdml_Document refuses what XML cannot carry before writing.
                s += ch;
            }
        }
    }
};

} // namespace

// Forms "-YYYYMMDD.xml", with the year zero-padded to four digits and the month and day to two.
// Values are printed as given, without range checks.
std::string Gsdml_Fixed_Part_2(int year, int month, int day)
{
    char buf[48];
    std::snprintf(buf, sizeof buf, "-%04d%02d%02d.xml", year, month, day);
    return buf;
}

std::string Gsdml_Fixed_Part_2(const std::tm& t)
{
    // std::tm counts years from 1900 and months from 0, hence the two corrections.
    return Gsdml_Fixed_Part_2(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
}

std::string Compose_Gsdml_Name(std::string_view userPart, std::string_view fixedPart2)
{
    // The fixed part always comes first and fixedPart2 last. A user part that is empty or only
    // blanks is dropped; otherwise it is appended untrimmed, after a '_' unless it already starts
    // with one. Example: "cell" and "_cell" both give Gsdml_Fixed_Part_1 + "_cell" + fixedPart2.
    std::string name(Gsdml_Fixed_Part_1);
    if (!Trim(userPart).empty()) {
        if (userPart.front() != '_')
            name += '_';
        name += userPart;
    }
    name += fixedPart2;
    return name;
}

GsdmlValues Read_Gsdml_Values(const std::filesystem::path& parGenFile)
{
    using namespace parameters;
    GsdmlValues v;
    // The lengths are read crossed: PROFINET_NB_IN sets outputLength and PROFINET_NB_OUT sets
    // inputLength. A missing element keeps the member's default; text that is not a number gives
    // 1438 through Int_From_Text.
    const ParGenFile parGen(parGenFile, ParGen_Compiler_Policy);
    if (auto t = parGen.Text(pargen::PROFINET_NB_IN))
        v.outputLength = Int_From_Text(*t, 1438);
    if (auto t = parGen.Text(pargen::PROFINET_NB_OUT))
        v.inputLength = Int_From_Text(*t, 1438);
    // A blank or missing name keeps the default; a non-blank name is stored untrimmed.
    if (auto t = parGen.Text(pargen::PROFINET_NAME_STA); t && !Trim(*t).empty())
        v.stationName = *t;
    return v;
}

std::string Gsdml_Document(const GsdmlValues& values)
{
    using shell::ProductIdentity;
    // The two IDs appear only in DeviceIdentity, and the lengths only as the Length of the Input
    // and Output DataItem.
    const std::string vendorId = hex(ProductIdentity::Profinet_Vendor_ID, 4);
    const std::string deviceId = hex(ProductIdentity::Profinet_Device_ID, 4);
    const std::string inputLength = std::to_string(values.inputLength);
    const std::string outputLength = std::to_string(values.outputLength);
    // The name is checked before any output is built, so an unusable name throws and Export_Gsdml
    // never reaches the write. It is later written twice, as ImplementationType and as
    // DNS_CompatibleName.
    const std::string_view station = values.stationName;
    // The engineering tools reject the whole file when one value is not XML.
    if (const std::string problem = Xml_Text_Problem(station); !problem.empty())
        throw Error("The name of station (PROFINET_NAME_STA) in ParGen.xml holds " + problem
                    + ", which a GSDML file cannot carry. Nothing was written.");

    LineWriter w;
    // Set before declaration(), so these three bytes precede every line; line() appends to
    // whatever out already holds.
    w.out = "\xEF\xBB\xBF";
    w.declaration();
    w.comment(" A fieldbus integration example. ");
    w.open("ISO15745Profile",
           {{"xmlns", "http://www.profibus.com/GSDML/2003/11/DeviceProfile"},
            {"xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance"},
            {"xsi:schemaLocation", "http://www.profibus.com/GSDML/2003/11/DeviceProfile "
                                   "..\\xsd\\GSDML-DeviceProfile-v2.31.xsd"}});

    w.open("ProfileHeader");
    w.text("ProfileIdentification", "PROFINET Device Profile");
    w.text("ProfileRevision", "1.00");
    w.text("ProfileName", "Device Profile for PROFINET Devices");
    w.text("ProfileSource", "PROFIBUS Nutzerorganisation e. V. (PNO)");
    w.text("ProfileClassID", "Device");
    w.open("ISO15745Reference");
    w.text("ISO15745Part", "4");
    w.text("ISO15745Edition", "1");
    w.text("ProfileTechnology", "GSDML");
    w.close();
    w.close();

    w.open("ProfileBody");
    w.open("DeviceIdentity", {{"VendorID", vendorId}, {"DeviceID", deviceId}});
    w.leaf("InfoText", {{"TextId", "IDT_INFO_Device"}});
    w.leaf("VendorName", {{"Value", "Corvane"}});
    w.close();
    w.open("DeviceFunction");
    w.leaf("Family", {{"MainFamily", "Gateway"}, {"ProductFamily", "ZEDAR"}});
    w.close();

    w.open("ApplicationProcess");

    w.open("DeviceAccessPointList");
    // Stays open until after SystemDefinedSubmoduleList and the two comments that follow it, which
    // therefore sit inside this item.
    w.open("DeviceAccessPointItem",
           {{"PNIO_Version", "V2.3"},
            {"RequiredSchemaVersion", "V2.25"},
            {"ID", "IDD_1"},
            {"PhysicalSlots", "0..4"},
            {"ModuleIdentNumber", "0x00000001"},
            {"MinDeviceInterval", "64"},
            {"ImplementationType", station},
            {"DNS_CompatibleName", station},
            {"FixedInSlots", "0"},
            {"ObjectUUID_LocalIndex", "1"},
            {"MultipleWriteSupported", "true"},
            {"MaxSupportedRecordSize", "8192"},
            {"ParameterizationSpeedupSupported", "true"},
            {"PowerOnToCommReady", "350"},
            {"DeviceAccessSupported", "true"},
            {"SharedDeviceSupported", "true"},
            {"CheckDeviceID_Allowed", "false"},
            {"NameOfStationNotTransferable", "true"}});
    w.open("ModuleInfo");
    w.leaf("Name", {{"TextId", "IDT_NAME_DAP1"}});
    w.leaf("InfoText", {{"TextId", "IDT_INFO_DAP1"}});
    w.leaf("VendorName", {{"Value", "Corvane"}});
    w.leaf("OrderNumber", {{"Value", "ZEDAR"}});
    w.close();
    w.open("SubslotList");
    // These subslot numbers match the SubslotNumber of the interface and port submodule items
    // further down: 32768, 32769 and 32770.
    w.leaf("SubslotItem", {{"SubslotNumber", "0"}, {"TextId", "IDT_SUBSLOT_1"}});
    w.leaf("SubslotItem", {{"SubslotNumber", "32768"}, {"TextId", "IDT_SUBSLOT_Interface"}});
    w.leaf("SubslotItem", {{"SubslotNumber", "32769"}, {"TextId", "IDT_SUBSLOT_Port1"}});
    w.leaf("SubslotItem", {{"SubslotNumber", "32770"}, {"TextId", "IDT_SUBSLOT_Port2"}});
    w.close();
    // The controller reserves the largest frame the device can carry, whatever
    // the lengths of the configuration's module.
    w.leaf("IOConfigData",
           {{"MaxInputLength", "1440"}, {"MaxOutputLength", "1440"}, {"MaxDataLength", "2880"}});
    w.open("UseableModules");
    // ModuleItemTarget must equal the ID of the ModuleItem in ModuleList; renaming either breaks
    // the reference.
    w.leaf("ModuleItemRef", {{"ModuleItemTarget", "IDM_1"}, {"FixedInSlots", "1"}});
    w.close();
    w.open("VirtualSubmoduleList");
    w.open("VirtualSubmoduleItem", {{"ID", "IDS_V1"}, {"SubmoduleIdentNumber", "0x00000000"}});
    w.leaf("IOData", {{"IOPS_Length", "1"}, {"IOCS_Length", "1"}});
    w.open("ModuleInfo");
    w.leaf("Name", {{"TextId", "IDT_NAME_VS1"}});
    w.leaf("InfoText", {{"TextId", "IDT_INFO_VS1"}});
    w.close();
    w.close();
    w.close();
    w.open("SystemDefinedSubmoduleList");
    w.open("InterfaceSubmoduleItem",
           {{"ID", "IDS_I"},
            {"SubmoduleIdentNumber", "0x00000001"},
            {"SubslotNumber", "32768"},
            {"TextId", "IDT_NAME_IS"},
            {"SupportedRT_Classes", "RT_CLASS_1"},
            {"SupportedProtocols", "SNMP;LLDP"},
            {"SupportedMibs", "MIB2"}});
    w.open("ApplicationRelations");
    w.leaf("TimingProperties",
           {{"SendClock", "32"}, {"ReductionRatio", "1 2 4 8 16 32 64 128 256 512"}});
    // Ends ApplicationRelations. The next close ends InterfaceSubmoduleItem, so the two port items
    // become its siblings.
    w.close();
    w.close();
    w.leaf("PortSubmoduleItem", {{"ID", "IDS_P1"},
                                 {"SubmoduleIdentNumber", "0x00000002"},
                                 {"SubslotNumber", "32769"},
                                 {"TextId", "IDT_NAME_PS1"},
                                 {"MaxPortRxDelay", "350"},
                                 {"MaxPortTxDelay", "160"}});
    w.leaf("PortSubmoduleItem", {{"ID", "IDS_P2"},
                                 {"SubmoduleIdentNumber", "0x00000002"},
                                 {"SubslotNumber", "32770"},
                                 {"TextId", "IDT_NAME_PS2"},
                                 {"MaxPortRxDelay", "350"},
                                 {"MaxPortTxDelay", "160"}});
    w.close();
    w.comment(" This element tells the engineering tool that the DAP supports fieldbus "
              "integration (slot clusters). ");
    // Written inside an XML comment, so readers see the element's text but do not parse it as an
    // element.
    w.comment(" FieldbusIntegrationSlots MaxSupported=\"127\" Range=\"100..9999\"/");
    w.close();  // DeviceAccessPointItem
    w.close();  // DeviceAccessPointList

    w.open("ModuleList");
    w.comment(" The \"normal\" module carrying the FAP. ");
    w.open("ModuleItem", {{"ID", "IDM_1"}, {"ModuleIdentNumber", "0x00000001"}});
    w.open("ModuleInfo");
    w.leaf("Name", {{"TextId", "IDT_NAME_M1"}});
    w.leaf("InfoText", {{"TextId", "IDT_INFO_M1"}});
    w.leaf("OrderNumber", {{"Value", "12345-0040-M"}});
    w.close();
    w.open("VirtualSubmoduleList");
    w.open("VirtualSubmoduleItem", {{"ID", "IDM_1"}, {"SubmoduleIdentNumber", "0x00000001"}});
    // Opened rather than written as a leaf because it holds Input and Output, whose DataItem
    // lengths are the two values from ParGen.xml.
    w.open("IOData", {{"IOPS_Length", "1"}, {"IOCS_Length", "1"}});
    w.open("Input");
    w.leaf("DataItem",
           {{"DataType", "OctetString"}, {"Length", inputLength}, {"TextId", "IDT_Input_1"}});
    w.close();
    w.open("Output");
    w.leaf("DataItem",
           {{"DataType", "OctetString"}, {"Length", outputLength}, {"TextId", "IDT_Output_1"}});
    w.close();
    w.close();  // IOData
    w.open("RecordDataList");
    w.open("ParameterRecordDataItem", {{"Index", "128"}, {"Length", "2"}});
    w.leaf("Name", {{"TextId", "IDT_NAME_M1_IDT_REF_channel"}});
    w.leaf("Const", {{"ByteOffset", "0"}, {"Data", "0x00,0x00"}});
    // ValueItemTarget names the ValueItem in ValueList, whose Assign contents 0, 1 and 2 cover
    // AllowedValues "0..2" and the default 2. Every TextId written in this document must match an
    // entry in the texts table below.
    w.leaf("Ref", {{"TextId", "IDT_REF_reaction_to_cpu_stop"},
                   {"Visible", "true"},
                   {"DataType", "BitArea"},
                   {"ByteOffset", "0"},
                   {"BitOffset", "0"},
                   {"BitLength", "2"},
                   {"DefaultValue", "2"},
                   {"AllowedValues", "0..2"},
                   {"ValueItemTarget", "IDV_reaction_to_cpu_stop"},
                   {"ID", "IDT_REF_reaction_to_cpu_stop"}});
    w.open("MenuList");
    // The MenuRef in the first item points at the ID of the second item, which in turn names the
    // parameter by the Ref's ID.
    w.open("MenuItem", {{"ID", "IDT_NAME_M1_IDT_REF_channel"}});
    w.leaf("Name", {{"TextId", "IDT_NAME_M1_IDT_REF_channel"}});
    w.leaf("MenuRef", {{"MenuTarget", "IDT_NAME_M1_Base_Parameters"}});
    w.close();
    w.open("MenuItem", {{"ID", "IDT_NAME_M1_Base_Parameters"}});
    w.leaf("Name", {{"TextId", "IDT_NAME_M1_Base_Parameters"}});
    w.leaf("ParameterRef", {{"ParameterTarget", "IDT_REF_reaction_to_cpu_stop"}});
    w.close();
    w.close();  // MenuList
    w.close();  // ParameterRecordDataItem
    w.close();  // RecordDataList
    w.open("ModuleInfo");
    w.leaf("Name", {{"TextId", "IDT_NAME_M1"}});
    w.leaf("InfoText", {{"TextId", "IDT_INFO_M1"}});
    w.close();
    w.close();  // VirtualSubmoduleItem
    w.close();  // VirtualSubmoduleList
    w.close();  // ModuleItem
    w.close();  // ModuleList

    w.open("ValueList");
    w.open("ValueItem", {{"ID", "IDV_reaction_to_cpu_stop"}});
    w.open("Assignments");
    w.leaf("Assign", {{"TextId", "IDT_ASSIGN_do_set_substitude_values"}, {"Content", "0"}});
    w.leaf("Assign", {{"TextId", "IDT_ASSIGN_do_values_will_hold"}, {"Content", "1"}});
    w.leaf("Assign", {{"TextId", "IDT_ASSIGN_do_continue_counting"}, {"Content", "2"}});
    w.close();
    w.close();
    w.close();

    w.open("CategoryList");
    w.open("CategoryItem", {{"ID", "IDC_DI"}, {"TextId", "IDT_CATEGORY_DI"}});
    w.leaf("InfoText", {{"TextId", "IDT_INFO_DI"}});
    w.close();
    w.open("CategoryItem", {{"ID", "IDC_DO"}, {"TextId", "IDT_CATEGORY_DO"}});
    w.leaf("InfoText", {{"TextId", "IDT_INFO_DO"}});
    w.close();
    w.close();

    w.open("ExternalTextList");
    w.open("PrimaryLanguage");
    // Each pair becomes one Text element, in table order.
    static const std::pair<const char*, const char*> texts[] = {
        {"IDT_INFO_Device", "Corvane Gateways"},
        {"IDT_NAME_DAP1", "ENOCEANDevice"},
        {"IDT_INFO_DAP1", "Profinet ENOCEAN Adapter"},
        {"IDT_SUBSLOT_1", "Subslot 1"},
        {"IDT_SUBSLOT_Interface", "Interface"},
        {"IDT_SUBSLOT_Port1", "Port 1"},
        {"IDT_SUBSLOT_Port2", "Port 2"},
        {"IDT_RECORD_NAME_Head", "Parameters of head module"},
        {"IDT_REF_Power", "Percent power"},
        {"IDT_NAME_VS1", "Submodule V1"},
        {"IDT_INFO_VS1", "Description of submodule V1"},
        {"IDT_NAME_IS", "I"},
        {"IDT_NAME_PS1", "P1"},
        {"IDT_NAME_PS2", "P2"},
        {"IDT_NAME_M1", "Module"},
        {"IDT_INFO_M1", "device ENOCEAN"},
        {"IDT_NAME_FAP", "FAP for ENOCEAN"},
        {"IDT_INFO_FAP", "Description of FAP for ENOCEAN"},
        {"IDT_RECORD_NAME_SlotCluster", "Parameters of the FAP"},
        {"IDT_REF_SlotClusterBegin", "Beginning of slot cluster"},
        {"IDT_NAME_M_PB1", "ENOCEAN Device "},
        {"IDT_INFO_M_PB1", "Description of ENOCEAN"},
        {"IDT_NAME_S_PB1", "Module of a ENOCEAN"},
        {"IDT_INFO_S_PB1", "Description of module of a ENOCEAN"},
        {"IDT_PB_Input", "Digital input ENOCEANCLIENT"},
        {"IDT_PB_InputBit0", "Digital input bit ENOCEAN"},
        {"IDT_NAME_S1", "Submodule 1"},
        {"IDT_INFO_S1", "Description of submodule 1"},
        {"IDT_Input_1", "Input byte"},
        {"IDT_Output_1", "Output word"},
        {"IDT_CATEGORY_DI", "Digital Input"},
        {"IDT_INFO_DI", "Description of digital input"},
        {"IDT_CATEGORY_DO", "Digital output"},
        {"IDT_INFO_DO", "Description of digital output"},
        {"IDT_NAME_M1_IDT_REF_channel", "Canale x"},
        {"IDT_REF_reaction_to_cpu_stop", "Reaction to CPU STOP"},
        {"IDT_NAME_M1_Base_Parameters", "Base Parameters"},
        {"IDT_ASSIGN_do_set_substitude_values", "Output substitute value"},
        {"IDT_ASSIGN_do_values_will_hold", "Keep last value"},
        {"IDT_ASSIGN_do_continue_counting", "Continue operation"}};
    constexpr size_t textCount = std::size(texts);
    // With 40 entries, only indices 37 to 39 get Value first. These are the three assignment texts
    // only while they stay last, so a text appended at the end would take that order and push one
    // of them back to the usual order.
    for (size_t i = 0; i < textCount; ++i) {
        const auto& [id, value] = texts[i];
        // The three assignment texts carry Value before TextId; tools that
        // already read the file see the same bytes.
        if (i + 3 >= textCount)
            w.leaf("Text", {{"Value", value}, {"TextId", id}});
        else
            w.leaf("Text", {{"TextId", id}, {"Value", value}});
    }
    w.close();  // PrimaryLanguage
    w.close();  // ExternalTextList

    w.close();  // ApplicationProcess
    w.close();  // ProfileBody
    w.close();  // ISO15745Profile
    // Every open has been closed by now, so m_open is empty; out is moved into the result.
    return std::move(w.out);
}

void Export_Gsdml(const shell::Workspace& workspace, const std::filesystem::path& target)
{
    // The document is complete before Write_File_Atomic is called, so a read error or a refused
    // station name leaves target untouched.
    Write_File_Atomic(target, Gsdml_Document(Read_Gsdml_Values(workspace.ParGen_File)));
}

std::filesystem::path Gsdml_Target(const std::string& chosenPath, std::string_view composedName)
{
    // Only the directory of the chosen path is kept; the chosen file name is replaced by
    // composedName. Example: "out/any.xml" with "x.xml" gives "out/x.xml", and a bare "any.xml"
    // gives "x.xml", relative to the current directory.
    return std::filesystem::path(chosenPath).parent_path() / std::string(composedName);
}

std::optional<std::filesystem::path> PROFINET_XML(const shell::Workspace& workspace,
                                                  std::string_view composedName,
                                                  const std::optional<std::string>& chosen,
                                                  const shell::MessageTable& messages,
                                                  Prompter& prompter)
{
    // A cancelled dialog returns before any check or write.
    if (!chosen)
        return std::nullopt;
    const std::filesystem::path target = Gsdml_Target(*chosen, composedName);
    std::error_code ec;
    // The existence test is made on the composed target, not on the chosen path. A failed test
    // counts as no file, and No on message 1811 stops without writing.
    if (std::filesystem::exists(target, ec) && !prompter.Ask_Discard(messages.Text(1811)))
        return std::nullopt;
    Export_Gsdml(workspace, target);
    return target;
}

} // namespace fabrello::fieldbus
