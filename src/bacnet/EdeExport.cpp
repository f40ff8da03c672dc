/*
 * Turns the rows of BACnet_Slave.xml and the device settings of ParGen.xml into the text of an EDE
 * file and writes it. Export_Ede runs the chain in order. Read_Ede_Device and Read_Ede_Rows read
 * the inputs, Build_Ede_Objects numbers the objects per object type, Ede_File_Bytes lays out the
 * header and object lines, and Write_File_Atomic stores the bytes only after every earlier step
 * has passed. Each text that lands in a field is screened by breaksColumns, since the format has
 * no quoting. BACnet_EDE_File wraps the chain with the name completion and the overwrite question.
 */
#include "bacnet/EdeExport.h"

#include "bacnet/SlaveFile.h"

#include "parameters/ParGenFile.h"

#include "base/AtomicFile.h"
#include "base/Error.h"
#include "base/IntFromText.h"
#include "base/Text.h"
#include "base/Xml.h"

#include <pugixml.hpp>

#include <cstdio>
#include <map>

namespace fabrello::bacnet {
namespace {

// Appended after every line, header lines and object lines alike.
constexpr const char* kCrLf = "\r\n";

// The file has no quoting: a separator or a line break inside a field would
// move every later field of its line, or start a new line.
bool breaksColumns(std::string_view text)
{
    // Any one of the three characters is enough to refuse the text; an empty text passes.
    return text.find_first_of(";\r\n") != std::string_view::npos;
}

// Copies the three columns the export uses and numbers the rows of one section from 1 for error
// texts.
void appendRows(const std::vector<SlaveRow>& from, const char* table, std::vector<EdeRow>& rows)
{
    int r = 0;
    for (const SlaveRow& row : from) {
        EdeRow e;
        e.table = table;
        // Counts per call, so the write rows start again at 1 after the read rows.
        e.row = ++r;
        // The dereferences rely on the rows having been read with these attributes required;
        // Read_Ede_Rows calls this only after file.Complete().
        e.Data_Type = *row.values[col::Data_Type];
        e.Eng_Unit = *row.values[col::Eng_Unit];
        e.Mnemonic = *row.values[col::Mnemonic];
        rows.push_back(std::move(e));
    }
}

// Pads to two digits with a leading zero; a wider value such as 123 stays whole, and 16 bytes hold
// any int.
std::string twoDigits(int v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

} // namespace

int Ede_Object_Type(std::string_view dataType)
{
    // Built once on first call. The keys are upper case because the lookup text is trimmed and
    // upper-cased first, so " analog input " finds 0.
    static const std::map<std::string, int, std::less<>> types = {
        {"ANALOG INPUT", 0},          {"ANALOG OUT", 1},          {"ANALOG VALUE", 2},
        {"BINARY INPUT", 3},          {"BINARY OUT", 4},          {"BINARY VALUE", 5},
        {"MULTI STATE INPUT", 13},    {"MULTI STATE OUTPUT", 14}, {"MULTI STATE VALUE", 19},
        {"LIFE SAFETY POINT", 21},    {"LIFE SAFETY ZONE", 22},   {"ACCUMULATOR", 23},
        {"ACCESS DOOR", 30},          {"CHARACTERSTRING VALUE", 40},
        {"DATETIME VALUE", 44},       {"INTEGER VALUE", 45},      {"LARGE ANALOG VALUE", 46},
        {"POSITIVE INTEGER VALUE", 48}};
    auto it = types.find(Upper_Ascii(Trim(dataType)));
    // An unknown text gets 0, the same number as ANALOG INPUT, and so shares that type's instance
    // sequence in Build_Ede_Objects.
    return it == types.end() ? 0 : it->second;
}

EdeDevice Read_Ede_Device(const std::filesystem::path& parGenFile)
{
    using namespace parameters;
    EdeDevice device;
    const ParGenFile parGen(parGenFile, ParGen_Compiler_Policy);
    // A missing ParGen.xml gives the default device: an empty instance and 16-character names.
    if (!parGen.Exists())
        return device;
    // A missing or non-numeric BACnet_Type reads as 0, which selects BACnet_DEV_IDE.
    const int type = Int_From_Text(parGen.Text(pargen::BACnet_Type).value_or(""), 0);
    const char* element = type == 1 ? pargen::BACnet_Ser_DEV_IDE : pargen::BACnet_DEV_IDE;
    device.instance = parGen.Text(element).value_or("");
    // An absent element compares unequal to "1", so only an explicit "1" turns on long names.
    device.longNames = parGen.Text(pargen::BACnet_Desc_Chars_Limit) == "1";
    // Checked here as well as in Build_Ede_Objects so that the message can name the element and
    // the file.
    if (breaksColumns(device.instance))
        throw Error(std::string("The device instance (") + element + " in the file "
                    + parGenFile.string()
                    + ") holds a \";\" or a line break, which would shift the columns of every "
                      "object line of the EDE file. Nothing was written.");
    return device;
}

std::vector<EdeRow> Read_Ede_Rows(const std::filesystem::path& slaveFile)
{
    const SlaveRead file = Read_Slave_File(slaveFile, Slave_Ede_Policy);
    // Whatever problem the reader recorded becomes the error text.
    if (!file.Complete())
        throw Error(file.Problem);
    std::vector<EdeRow> rows;
    // Read rows come first, so their objects take the lower instance numbers of each type.
    appendRows(file.read, "BACnet in Read", rows);
    appendRows(file.write, "BACnet in Write", rows);
    return rows;
}

std::vector<TBACnet_EDE_Obj> Build_Ede_Objects(const EdeDevice& device,
                                               const std::vector<EdeRow>& rows)
{
    // Checked again for a device that did not come through Read_Ede_Device; this message cannot
    // name a file.
    if (breaksColumns(device.instance))
        throw Error("The device instance holds a \";\" or a line break, which would shift the "
                    "columns of every object line of the EDE file. Nothing was written.");
    // Object names are cut to 32 characters with long names, else to 16; Keyname keeps the full
    // Mnemonic.
    const size_t nameChars = device.longNames ? 32 : 16;
    // operator[] starts an unseen type at 0 and the post-increment hands out 0, 1, 2: rows ANALOG
    // INPUT, BINARY INPUT, ANALOG INPUT get instances 0, 0 and 1.
    std::map<int, int> counters;  // next instance per object type
    std::vector<TBACnet_EDE_Obj> objects;
    objects.reserve(rows.size());
    for (const EdeRow& row : rows) {
        // Only these two row texts are written into fields; Data_Type leaves as a number and needs
        // no check. The first faulty row stops the build, and no list is returned.
        for (auto [what, text] : {std::pair{"Mnemonic", &row.Mnemonic},
                                  std::pair{"Eng. Unit", &row.Eng_Unit}}) {
            if (breaksColumns(*text))
                throw Error(row.table + ", row " + std::to_string(row.row) + ": the " + what
                            + " holds a \";\" or a line break, which would shift the columns of "
                              "the EDE file. Nothing was written.");
        }
        const int type = Ede_Object_Type(row.Data_Type);
        const int instance = counters[type]++;
        TBACnet_EDE_Obj o;
        // With device instance "1001", Mnemonic "TEMP" and object instance 0 this gives
        // "1001_TEMP_0".
        o.Keyname = device.instance + "_" + row.Mnemonic + "_" + std::to_string(instance);
        o.DevObjInstance = device.instance;
        o.ObjectName = Utf16_Left(row.Mnemonic, nameChars);
        o.ObjectType = std::to_string(type);
        o.ObjectInstance = std::to_string(instance);
        // Description repeats the cut name, not the full Mnemonic.
        o.Description = o.ObjectName;
        o.UnitCode = row.Eng_Unit;
        objects.push_back(std::move(o));
    }
    return objects;
}

std::string Ede_Timestamp(const std::tm& t)
{
    // tm_mon counts from 0 and tm_year from 1900, hence the +1 and the +1900; the year is not
    // padded.
    return twoDigits(t.tm_hour) + ":" + twoDigits(t.tm_min) + ":" + twoDigits(t.tm_sec) + " "
           + twoDigits(t.tm_mday) + "/" + twoDigits(t.tm_mon + 1) + "/"
           + std::to_string(t.tm_year + 1900);
}

std::tm Ede_Local_Time_Now()
{
    std::time_t now = std::time(nullptr);
    // Zeroed first, so a failing localtime_r leaves all fields zero instead of indeterminate.
    std::tm local{};
    // The POSIX re-entrant form fills the caller's struct, not a shared static one.
    localtime_r(&now, &local);
    return local;
}

std::string Ede_File_Bytes(std::string_view projectName, const std::tm& localTime,
                           const std::vector<TBACnet_EDE_Obj>& objects)
{
    // Checked before any text is built, because the name goes into the first header line.
    if (breaksColumns(projectName))
        throw Error("The configuration name \"" + std::string(projectName)
                    + "\" holds a \";\" or a line break, which would shift the columns of the "
                      "EDE file. Nothing was written.");
    std::string text;
    // Only a size guess to limit reallocation; longer lines still fit.
    text.reserve(512 + objects.size() * 96);
    auto line = [&](std::string_view s) {
        text += s;
        text += kCrLf;
    };
    // Header lines carry six trailing separators, matching the seven columns of the object lines.
    line("PROJECT_NAME; Corvane--" + std::string(projectName) + ";;;;;;");
    line("VERSION_OF_REFERENCEFILE;1.0;;;;;;");
    line("TIMESTAMP_OF_LAST_CHANGE;" + Ede_Timestamp(localTime) + ";;;;;;");
    line("AUTHOR_OF_LAST_CHANGE;Corvane;;;;;;");
    line("VERSION_OF_LAYOUT;2;;;;;;");
    line("# mandatory;mandatory;mandatory;mandatory;mandatory;optional;optional;");
    line("# keyname;device obj.-instance;object-name;object-type;object-instance;description;"
         "unit-code;");
    // Every field, the last one included, is followed by ";", so each object line has seven
    // separators before CR LF.
    for (const TBACnet_EDE_Obj& o : objects) {
        for (const std::string* field : {&o.Keyname, &o.DevObjInstance, &o.ObjectName,
                                         &o.ObjectType, &o.ObjectInstance, &o.Description,
                                         &o.UnitCode}) {
            text += *field;
            text += ';';
        }
        text += kCrLf;
    }
    // The whole text is built as UTF-8 and converted once at the end.
    return Utf8_To_Cp1252(text);
}

void Export_Ede(const shell::Workspace& workspace, const std::filesystem::path& target,
                const std::tm& localTime)
{
    const EdeDevice device = Read_Ede_Device(workspace.ParGen_File);
    const std::vector<EdeRow> rows = Read_Ede_Rows(workspace.BACnet_Slave_File);
    const std::vector<TBACnet_EDE_Obj> objects = Build_Ede_Objects(device, rows);
    // All reading and checking is done before Write_File_Atomic is reached, so any thrown fault
    // leaves an existing target untouched.
    Write_File_Atomic(target, Ede_File_Bytes(workspace.Project_Name, localTime, objects));
}

std::string Ede_File_Name(std::string_view chosen)
{
    std::string name(chosen);
    // The comparison ignores letter case, so "Data.CSV" stays as it is while "Data" becomes
    // "Data.csv".
    if (!Ends_With_Ignore_Ascii_Case(name, ".csv"))
        name += ".csv";
    return name;
}

std::optional<std::filesystem::path> BACnet_EDE_File(const shell::Workspace& workspace,
                                                     const std::optional<std::string>& chosen,
                                                     const shell::MessageTable& messages,
                                                     Prompter& prompter, const std::tm& localTime)
{
    // A cancelled dialog writes nothing.
    if (!chosen)
        return std::nullopt;
    const std::filesystem::path target = Ede_File_Name(*chosen);
    std::error_code ec;
    // An error while checking existence counts as no file, so no question is asked; No and Cancel
    // both stop without writing.
    if (std::filesystem::exists(target, ec)
        && prompter.Ask_Yes_No_Cancel(messages.Text(31)) != Answer::Yes)
        return std::nullopt;
    Export_Ede(workspace, target, localTime);
    return target;
}

} // namespace fabrello::bacnet
