/*
 * Sets up, loads and writes the two BACnet access grids. prepare sizes each grid to a header row
 * plus the data rows and gives each column its kind and value list. Loading first prepares empty
 * tables, then fills them from the rows the slave reader returned, rethrowing its fault
 * afterwards. Saving writes only the rows above the first blank Data Type. Write_Length_Preset
 * supplies the Length for a Data Type chosen in the write table.
 */
#include "bacnet/AccessTables.h"

#include "parameters/ParGenFile.h"

#include "base/Error.h"
#include "base/Text.h"
#include "base/Xml.h"
#include "shell/TableHelpers.h"

#include "base/RawXml.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace fabrello::bacnet {
namespace {

// The strings "0" to kBacnetArrayBytes-1. Prepare_Access_Tables builds them once through a static.
std::vector<std::string> positionValues()
{
    std::vector<std::string> v;
    for (int i = 0; i < kBacnetArrayBytes; ++i)
        v.push_back(std::to_string(i));
    return v;
}

void prepare(TextGrid& grid, int dataRows, const std::vector<std::string>& types,
             const std::vector<std::string>& positions)
{
    // One extra row for the headers. clearData then empties the data left over from an earlier
    // load.
    grid.setRowCount(dataRows + 1);
    grid.clearData();
    grid.setColumnKind(col::Data_Type, ColumnKind::List);
    grid.setColumnValues(col::Data_Type, types);
    grid.setColumnKind(col::Eng_Unit, ColumnKind::Number);
    grid.setColumnKind(col::Position, ColumnKind::List);
    grid.setColumnValues(col::Position, positions);
    grid.setColumnKind(col::Bit, ColumnKind::List);
    grid.setColumnValues(col::Bit, {"0", "1", "2", "3", "4", "5", "6", "7"});
    grid.setColumnKind(col::Length, ColumnKind::Number);
    grid.setColumnKind(col::Swap, ColumnKind::CheckBox);
    grid.setHidden(col::Swap, true);
    grid.setColumnKind(col::Mnemonic, ColumnKind::Text);
}

// The rows as read go into the table unchanged; a row without Swap gets "N".
void fillTable(TextGrid& grid, const std::vector<SlaveRow>& rows)
{
    // Data starts below the header row. Any missing value becomes "N", not only a missing Swap.
    int r = 1;
    for (const SlaveRow& row : rows) {
        for (int c = col::Data_Type; c < col::Count; ++c)
            grid.setCell(r, c, row.values[size_t(c)].value_or("N"));
        ++r;
    }
}

// The rows read before a fault stay in the tables; the fault is then thrown.
void fillTables(const SlaveRead& file, AccessTables& tables)
{
    fillTable(tables.read, file.read);
    fillTable(tables.write, file.write);
    // The throw comes after both fills, so a faulty file still shows what was read.
    if (!file.Complete())
        throw Error(file.Problem);
}

void saveSection(std::string& out, const char* name, const TextGrid& grid)
{
    const int used = Used_Access_Rows(grid);
    out += '<';
    out += name;
    // An empty table is written as a self-closing element with no rows.
    if (used == 0) {
        out += "/>";
        return;
    }
    out += '>';
    for (int r = 1; r <= used; ++r) {
        out += "<row";
        for (int c = col::Data_Type; c < col::Count; ++c)
            Append_Xml_Attribute(out, Slave_Attributes[c], grid.cell(r, c));
        out += "/>";
    }
    out += "</";
    out += name;
    out += '>';
}

} // namespace

const std::vector<std::string>& Read_Data_Types()
{
    // The order here is the order of the Data Type list in the read grid.
    static const std::vector<std::string> types = {
        "Analog Input",      "Analog Value",      "Binary Input",     "Binary Value",
        "Positive Integer Value", "Large Analog Value", "Integer Value", "Multi State Input",
        "Multi State Value", "Life Safety Point", "Life Safety Zone", "Access Door",
        "Accumulator"};
    return types;
}

const std::vector<std::string>& Write_Data_Types()
{
    static const std::vector<std::string> types = {
        "Analog Out",    "Analog Value",       "Binary Out",         "Binary Value",
        "Positive Integer Value", "Large Analog Value", "Integer Value", "Multi State Output",
        "Multi State Value", "Access Door"};
    return types;
}

// The grids start at kMaxObjects+1 rows, and Prepare_Access_Tables then sets the row count from
// Data_Rows.
AccessTables::AccessTables() : read(kMaxObjects + 1, col::Count), write(kMaxObjects + 1, col::Count)
{
    Prepare_Access_Tables(*this);
}

void Prepare_Access_Tables(AccessTables& tables)
{
    static const std::vector<std::string> positions = positionValues();
    prepare(tables.read, tables.Data_Rows(), Read_Data_Types(), positions);
    prepare(tables.write, tables.Data_Rows(), Write_Data_Types(), positions);
}

void Set_Access_Headers(AccessTables& tables, const shell::MessageTable& messages)
{
    for (int c = 0; c < col::Count; ++c) {
        // Column c takes its header from message 1916+c in the read grid and 1924+c in the write
        // grid. For example, column 0 uses 1916 and 1924.
        tables.read.setHeader(c, messages.Text(1916 + c));
        tables.write.setHeader(c, messages.Text(1924 + c));
    }
}

bool Read_Desc_Lenght(const std::filesystem::path& parGenFile)
{
    using namespace parameters;
    // True only when the text is exactly "1".
    return ParGenFile(parGenFile, ParGen_Compiler_Policy).Text(pargen::BACnet_Desc_Chars_Limit) == "1";
}

void Load_Access_Tables(const std::filesystem::path& parGenFile,
                        const std::filesystem::path& slaveFile, AccessTables& tables)
{
    // The tables are cleared at the size for a false flag before ParGen.xml is read, so a throw
    // there leaves them empty. The second preparation uses the flag just read.
    tables.Desc_Lenght = false;
    Prepare_Access_Tables(tables);
    tables.Desc_Lenght = Read_Desc_Lenght(parGenFile);
    Prepare_Access_Tables(tables);
    fillTables(Read_Slave_File(slaveFile, Slave_Editor_Policy(tables.Data_Rows())), tables);
}

void Load_Access_Xml(std::string_view xml, AccessTables& tables)
{
    // Keeps the current Desc_Lenght instead of reading ParGen.xml.
    Prepare_Access_Tables(tables);
    fillTables(Read_Slave_Xml(xml, Slave_Editor_Policy(tables.Data_Rows())), tables);
}

std::string Access_File_Xml(const AccessTables& tables)
{
    std::string out;
    // The reservation is only a capacity estimate of 128 characters per row plus 128, and the
    // string grows past it if needed.
    out.reserve(size_t(Used_Access_Rows(tables.read) + Used_Access_Rows(tables.write)) * 128 + 128);
    out += '<';
    out += Slave_Root;
    out += '>';
    saveSection(out, Slave_Read_Section, tables.read);
    saveSection(out, Slave_Write_Section, tables.write);
    out += "</";
    out += Slave_Root;
    out += "><!--";
    out += Slave_Version_Comment;
    out += "-->";
    return out;
}

void Save_Access_File(const std::filesystem::path& file, const AccessTables& tables)
{
    Write_File_Atomic(file, Access_File_Xml(tables));
}

int Used_Access_Rows(const TextGrid& table)
{
    // A row counts as used by its Data Type column.
    return shell::Grid_Used_Rows(table, col::Data_Type);
}

AccessObject Access_Object(const TextGrid& t, int r)
{
    return {t.cell(r, col::Data_Type), t.cell(r, col::Eng_Unit), t.cell(r, col::Position),
            t.cell(r, col::Bit),       t.cell(r, col::Length),   t.cell(r, col::Swap),
            t.cell(r, col::Mnemonic)};
}

std::vector<AccessObject> Used_Access_Objects(const TextGrid& table)
{
    std::vector<AccessObject> objects;
    for (int r = 1, used = Used_Access_Rows(table); r <= used; ++r)
        objects.push_back(Access_Object(table, r));
    return objects;
}

std::optional<std::string> Write_Length_Preset(std::string_view dataType)
{
    // The comparison is case-insensitive, so "analog out" also gives "4", whereas the checks
    // before saving compare types exactly.
    const std::string t = Upper_Ascii(dataType);
    if (t == "ANALOG OUT" || t == "ANALOG VALUE" || t == "POSITIVE INTEGER VALUE"
        || t == "INTEGER VALUE" || t == "MULTI STATE OUTPUT" || t == "MULTI STATE VALUE")
        return "4";
    if (t == "LARGE ANALOG VALUE")
        return "8";
    if (t == "BINARY OUT" || t == "BINARY VALUE" || t == "ACCESS DOOR")
        return "1";
    return std::nullopt;
}

void Write_Data_Type_Chosen(TextGrid& write, int row)
{
    // A type without a preset leaves the Length cell as it was.
    if (auto length = Write_Length_Preset(write.cell(row, col::Data_Type)))
        write.setCell(row, col::Length, *length);
}

} // namespace fabrello::bacnet
