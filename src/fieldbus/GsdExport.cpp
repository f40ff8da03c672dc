/*
 * Produces the PROFIBUS GSD keyword file from two byte lengths read from ParGen.xml.
 * Read_Gsd_Lengths supplies the lengths. Gsd_Lines assembles the sections in file order, inserting
 * the maker details from ProductIdentity, the lengths, and the module and slot lines derived from
 * them through Gsd_Module_Count and moduleLines. Gsd_File_Bytes joins the lines with CR LF and
 * converts them, and Export_Gsd writes the result atomically. PROFIBUS_GSD_Can_Start runs before
 * the file-save dialog and PROFIBUS_GSD after it, with the chosen name.
 */
#include "fieldbus/GsdExport.h"

#include "parameters/ParGenFile.h"

#include "base/AtomicFile.h"
#include "base/Error.h"
#include "base/IntFromText.h"
#include "base/Text.h"
#include "base/Xml.h"
#include "shell/ProductIdentity.h"

#include <pugixml.hpp>

#include <cstdio>

namespace fabrello::fieldbus {
namespace {

// Every line of the header frame is this many characters: framed pads to it, and the rule and
// closing star lines are built to the same width.
constexpr size_t kHeaderWidth = 85;

// Upper-case hexadecimal, at least two digits.
std::string hex(int64_t v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02llX", (unsigned long long)v);
    return buf;
}

// A line of the header frame: ";*", the text padded with blanks, "*" in the
// last column.
std::string framed(std::string_view text)
{
    std::string s = ";*";
    s += text;
    // Text longer than 82 characters is not cut, so the '*' then lands past the last column.
    // Example: "" gives ";*", 82 blanks and "*", 85 characters.
    if (s.size() < kHeaderWidth - 1)
        s.append(kHeaderWidth - 1 - s.size(), ' ');
    s += '*';
    return s;
}

// Appends three lines per module for one direction and advances k, the running module number
// shared by both directions, so output modules are numbered after the input ones. Full modules
// carry 0x3F, one less than kGsdModuleBytes; the last carries its remaining length minus one.
// Example: length 100 gives two modules, 0x3F and, with rest 36, 0x23.
void moduleLines(std::vector<std::string>& lines, const char* name, const char* code,
                 int64_t length, int64_t& k)
{
    const int64_t count = Gsd_Module_Count(length);
    for (int64_t m = 1; m <= count; ++m, ++k) {
        std::string line = std::string("Module=\"") + name + "  (PORT" + std::to_string(k)
                           + ")    \" 0x" + code + ",0x";
        if (m < count) {
            line += "3F,0x00,0x" + hex(k);
        } else {
            const int64_t rest = length - kGsdModuleBytes * (count - 1);
            line += hex(rest - 1) + ",0x00,0x" + hex(k);
        }
        lines.push_back(std::move(line));
        lines.push_back(std::to_string(k));
        lines.push_back("EndModule");
    }
}

} // namespace

GsdLengths Read_Gsd_Lengths(const std::filesystem::path& parGenFile)
{
    using namespace parameters;
    // The lengths are read crossed: PROFINET_NB_OUT goes into in and PROFINET_NB_IN into out.
    // Missing or non-numeric text falls back to 0.
    const ParGenFile parGen(parGenFile, ParGen_Gsd_Policy);
    GsdLengths l;
    l.in = Int_From_Text(parGen.Text(pargen::PROFINET_NB_OUT).value_or(""), 0);
    l.out = Int_From_Text(parGen.Text(pargen::PROFINET_NB_IN).value_or(""), 0);
    return l;
}

int64_t Gsd_Module_Count(int64_t length)
{
    // Rounds up: 64 gives 1 and 65 gives 2; zero and negative lengths give no module.
    return length > 0 ? (length + kGsdModuleBytes - 1) / kGsdModuleBytes : 0;
}

std::vector<std::string> Gsd_Module_Lines(const GsdLengths& lengths)
{
    std::vector<std::string> lines;
    int64_t k = 1;
    moduleLines(lines, "DI", "42", lengths.in, k);
    moduleLines(lines, "DO", "82", lengths.out, k);
    return lines;
}

std::vector<std::string> Gsd_Banner(std::string_view title, size_t width)
{
    // Both rules are exactly width characters, e.g. width 79 gives ';' plus 78 '='. The title line
    // is padded with '=' to width but not cut, so a long title makes it wider.
    std::string rule = ";";
    rule.append(width - 1, '=');
    std::string middle = ";==== " + std::string(title) + " ";
    if (middle.size() < width)
        middle.append(width - middle.size(), '=');
    return {rule, middle, rule};
}

std::vector<std::string> Gsd_Lines(const GsdLengths& lengths)
{
    using shell::ProductIdentity;
    std::vector<std::string> l;
    // add copies fixed lines as they are; banner appends a section banner followed by one empty
    // line.
    auto add = [&](std::initializer_list<std::string_view> lines) {
        for (std::string_view s : lines)
            l.emplace_back(s);
    };
    auto banner = [&](std::string_view title, size_t width) {
        for (std::string& s : Gsd_Banner(title, width))
            l.push_back(std::move(s));
        l.emplace_back();
    };
    // Eleven blanks line the continuation lines up under the text after " Vendor:   ", which is
    // also eleven characters.
    const std::string indent(11, ' ');  // the text column of the vendor lines
    const std::string empty = framed("");
    // 3 + 80 + 2 characters: 85, the same width as the framed lines.
    const std::string rule = ";* " + std::string(80, '=') + " *";

    // 1. Header block
    add({";", ";********************** EnOcean / PROFIBUS Slave - Converter ************************",
         rule, empty});
    l.push_back(framed(" Vendor:   " + std::string(ProductIdentity::Maker_Name)));
    l.push_back(framed(indent + std::string(ProductIdentity::Maker_Street)));
    l.push_back(framed(indent + std::string(ProductIdentity::Maker_Town)));
    l.push_back(framed(indent + std::string(ProductIdentity::Maker_Country)));
    l.push_back(framed(indent + "Tel. : " + std::string(ProductIdentity::Maker_Phone)));
    l.push_back(framed(indent + "FAX. : " + std::string(ProductIdentity::Maker_Fax)));
    l.push_back(framed(indent + "eMail: " + std::string(ProductIdentity::Maker_Support_Mail)));
    add({empty, rule, empty});
    l.push_back(framed(" Function:       EnOcean / PROFIBUS Slave - Converter"));
    add({empty, empty});
    l.push_back(framed(" Order Number : VURUD"));
    add({empty, empty});
    l.push_back(";" + std::string(kHeaderWidth - 1, '*'));
    add({"", ""});

    // 2.
    add({"#Profibus_DP", "", ""});

    // 3. Texts of the user parameters
    banner("Prm-Text-Def-List", 85);
    add({"PrmText=1", "Text(0)=\"disable\"", "Text(1)=\"enable\"", "EndPrmText", ""});
    add({"PrmText  = 2", "Text(0)  = \"clock up\"", "Text(1)  = \"clock down\"", "EndPrmText", ""});
    add({"PrmText  = 3", "Text(1)  = \"10\"", "Text(2)  = \"20\"", "Text(3)  = \"30\"",
         "Text(4)  = \"40\"", "Text(5)  = \"50\"", "EndPrmText", "", ""});

    // 4. User parameter definitions
    banner("Ext-User-Prm-Data-Def-List", 86);
    struct Definition {
        const char* definition;
        const char* type;
        const char* textRef;
    };
    static const Definition definitions[] = {
        {"ExtUserPrmData=1 \"[SlotNumber]\"", "Unsigned8 0 0-32", nullptr},
        {"ExtUserPrmData=2 \"Diagnostic Alarm\"", "Bit(0) 0 0-1", "Prm_Text_Ref=1"},
        {"ExtUserPrmData=3 \"Process Alarm\"", "Bit(1) 0 0-1", "Prm_Text_Ref=1"},
        {"ExtUserPrmData=4 \"Counter mode\"", "Unsigned8 0 0-1", "Prm_Text_Ref=2"},
        {"ExtUserPrmData=5 \"Counter timebase (ms)\"", "Unsigned8 1 1-5", "Prm_Text_Ref=3"},
        {"ExtUserPrmData=6 \"Counter high-limit\"", "Unsigned16 65535 0-65535", nullptr},
        {"ExtUserPrmData=7 \"Counter low-limit\"", "Unsigned16 0 0-65535", nullptr}};
    for (const Definition& d : definitions) {
        add({d.definition, d.type});
        if (d.textRef)
            add({d.textRef});
        add({"EndExtUserPrmData", ""});
    }
    add({""});

    // 5.
    banner("General DP Keywords", 86);
    char ident[16];
    // Only the low 16 bits are printed, always as four upper-case hexadecimal digits after "0x".
    std::snprintf(ident, sizeof ident, "0x%04X", ProductIdentity::Profibus_Ident_Number & 0xFFFFu);
    add({"GSD_Revision = 5", "Vendor_Name = \"Corvane\"", "Model_Name = \"VURUD\"",
         "Revision = \"1.00\""});
    l.push_back(std::string("Ident_Number = ") + ident);
    add({"Protocol_Ident = 0", "Station_Type = 0", "FMS_supp = 0", "Hardware_Release = \"V1.00\"",
         "Software_Release = \"V1.00\"", "Redundancy = 0", "Repeater_Ctrl_Sig = 2", "24V_Pins = 0",
         "", ""});

    // 6.
    banner("Supported baudrates", 79);
    add({"9.6_supp = 1", "19.2_supp = 1", "45.45_supp = 1", "93.75_supp = 1", "187.5_supp = 1",
         "500_supp = 1", "1.5M_supp = 1", "3M_supp = 1", "6M_supp = 1", "12M_supp = 1", "",
         "MaxTsdr_9.6=15", "MaxTsdr_19.2=15", "MaxTsdr_45.45=15", "MaxTsdr_93.75=15",
         "MaxTsdr_187.5=15", "MaxTsdr_500=15", "MaxTsdr_1.5M=20", "MaxTsdr_3M=35",
         "MaxTsdr_6M=50", "MaxTsdr_12M=95", "", ""});

    // 7.
    const int64_t modules = Gsd_Module_Count(lengths.in) + Gsd_Module_Count(lengths.out);
    banner("Slave specific values", 79);
    add({"OrderNumber=\"VURUD\"", "Slave_Family = 9@Corvane@VURUD", "Implementation_Type = \"VPC3+\"",
         "Info_Text=\"Corvane: EnOcean / PROFIBUS Slave - Converter\"",
         "Bitmap_Device = \"DPV0_1N\"", "Bitmap_SF=\"DPV0_1S\"", ""});
    add({"Freeze_Mode_supp=1", "Sync_Mode_supp=1", "Fail_Safe=1", "Auto_Baud_supp=1",
         "Set_Slave_Add_supp=0", ""});
    add({"Min_Slave_Intervall=6", ""});
    add({"Modular_Station=1"});
    // Max_Module and the slot loop use the same count that Gsd_Module_Lines produces through
    // Gsd_Module_Count, so module and slot numbers line up.
    l.push_back("Max_Module=" + std::to_string(modules));
    add({"Modul_Offset=1"});
    // The lengths are written as read, including 0 or negative values, which produce no module.
    l.push_back("Max_Input_Len=" + std::to_string(lengths.in));
    l.push_back("Max_Output_Len=" + std::to_string(lengths.out));
    l.push_back("Max_Data_Len=" + std::to_string(lengths.in + lengths.out));
    add({"Max_Diag_Data_Len=15", ""});
    add({"WD_Base_1ms_supp = 1", "Publisher_supp = 1", ""});

    // 8.
    banner("User-Prm-Data", 79);
    add({"Max_User_Prm_Data_Len = 12", "Ext_User_Prm_Data_Const(0)= 0x00,0x00,0x00", ""});

    // 9.
    banner("Modulstatus", 79);
    add({"Unit_Diag_Area = 24 - 25", "Value(1)= \"Slot 1: Module error\"",
         "Value(2)= \"Slot 1: Wrong module\"", "Value(3)= \"Slot 1: No module\"",
         "Unit_Diag_Area_End", "Unit_Diag_Area = 26 - 27", "Value(1)= \"Slot 2: Module error\"",
         "Value(2)= \"Slot 2: Wrong module\"", "Value(3)= \"Slot 2: No module\"",
         "Unit_Diag_Area_End", "", ""});

    // 10.
    banner("Module-Definition-List", 79);
    for (std::string& s : Gsd_Module_Lines(lengths))
        l.push_back(std::move(s));
    add({"", "", ""});

    // 11. Slot s takes module s as its default and only module.
    add({"SlotDefinition"});
    // Slots run from 1 to modules. With both lengths 0, the slot definition holds no Slot line.
    for (int64_t s = 1; s <= modules; ++s) {
        const std::string n = std::to_string(s);
        l.push_back("Slot(" + n + ") = \"Slot " + n + "\" " + n + " " + n);
    }
    add({"EndSlotDefinition", "", "", "", ""});
    return l;
}

std::string Gsd_File_Bytes(const GsdLengths& lengths)
{
    std::string text;
    // Every line, the last included, gets CR LF before the whole text is passed to Utf8_To_Cp1252.
    for (const std::string& line : Gsd_Lines(lengths)) {
        text += line;
        text += "\r\n";
    }
    return Utf8_To_Cp1252(text);
}

void Export_Gsd(const shell::Workspace& workspace, const std::filesystem::path& target)
{
    // The lengths are read and the bytes built before Write_File_Atomic is called, so an error
    // reading ParGen.xml leaves target untouched.
    Write_File_Atomic(target, Gsd_File_Bytes(Read_Gsd_Lengths(workspace.ParGen_File)));
}

std::string Gsd_File_Name(std::string_view chosen)
{
    std::string name(chosen);
    // Example: "plant" becomes "plant.gsd"; "plant.GSD" stays as it is.
    if (!Ends_With_Ignore_Ascii_Case(name, ".gsd"))
        name += ".gsd";
    return name;
}

bool PROFIBUS_GSD_Can_Start(const shell::Workspace& workspace, const shell::MessageTable& messages,
                            Prompter& prompter)
{
    // With the error_code overload a failing check does not throw. exists then returns false, and
    // the step reports the file as missing.
    std::error_code ec;
    if (std::filesystem::exists(workspace.ParGen_File, ec))
        return true;
    prompter.Error(messages.Text(1704));
    return false;
}

std::optional<std::filesystem::path> PROFIBUS_GSD(const shell::Workspace& workspace,
                                                  const std::optional<std::string>& chosen,
                                                  const shell::MessageTable& messages,
                                                  Prompter& prompter)
{
    // A cancelled dialog returns at once, before any check or write.
    if (!chosen)
        return std::nullopt;
    const std::filesystem::path target = Gsd_File_Name(*chosen);
    std::error_code ec;
    // A failed existence check counts as no file, so no question is asked. No on message 1703
    // stops without writing.
    if (std::filesystem::exists(target, ec) && !prompter.Ask_Discard(messages.Text(1703)))
        return std::nullopt;
    Export_Gsd(workspace, target);
    return target;
}

} // namespace fabrello::fieldbus
