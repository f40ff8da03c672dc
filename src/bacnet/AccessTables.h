#pragma once
// The BACnet access tables ("BACnet in Read" and "BACnet in Write") and their
// file BACnet_Slave.xml. Each row is one BACnet object placed in the device's
// data array; the tables are the editor's only data.
#include "bacnet/SlaveFile.h"
#include "base/TextGrid.h"
#include "shell/MessageTable.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fabrello::bacnet {

constexpr int kMaxObjects = 2000;        // rows per table and object limit
constexpr int kMaxObjectsLongNames = 1000; // the same with 32-character names
constexpr int kBacnetArrayBytes = 1500;  // the BACnet data arrays: NByte_IN and NByte_OUT

// The Data Type lists, in list order.
const std::vector<std::string>& Read_Data_Types();
const std::vector<std::string>& Write_Data_Types();

struct AccessTables {
    TextGrid read;
    TextGrid write;
    // Set when the configuration allows object names of 32 characters
    // (BACnet_Desc_Chars_Limit "1" in ParGen.xml): it halves the tables and the
    // object limit.
    bool Desc_Lenght = false;
    AccessTables();

    int Data_Rows() const { return Desc_Lenght ? kMaxObjectsLongNames : kMaxObjects; }
};

// Empties both tables to the row count 'Desc_Lenght' gives, with row numbers,
// column kinds, lists and the hidden Swap column; header texts are left alone.
void Prepare_Access_Tables(AccessTables& tables);
// Header texts of both tables from the message table.
void Set_Access_Headers(AccessTables& tables, const shell::MessageTable& messages);

// True when ParGen.xml exists and the text of BACnet_Desc_Chars_Limit under its
// root is exactly "1". Throws fabrello::Error when the file cannot be parsed.
bool Read_Desc_Lenght(const std::filesystem::path& parGenFile);

// As the editor loads: Desc_Lenght from ParGen.xml, prepared tables, then the
// rows of BACnet_Slave.xml when it exists (a missing file leaves the tables
// empty). Each table takes at most its row count. Throws fabrello::Error naming
// the fault when the file cannot be parsed, lacks a section or has a row without a
// required attribute; the rows read before the fault stay.
void Load_Access_Tables(const std::filesystem::path& parGenFile,
                        const std::filesystem::path& slaveFile, AccessTables& tables);
// Reads the rows of BACnet_Slave.xml given as text into prepared tables.
void Load_Access_Xml(std::string_view xml, AccessTables& tables);

// The exact bytes of BACnet_Slave.xml for the used rows of both tables.
std::string Access_File_Xml(const AccessTables& tables);
// Writes them atomically; throws fabrello::Error when the file cannot be written.
void Save_Access_File(const std::filesystem::path& file, const AccessTables& tables);

// Number of used rows: rows 1.. up to the first blank Data Type.
int Used_Access_Rows(const TextGrid& table);

// One used row as its cells stand (untrimmed), for readers such as the exports.
struct AccessObject {
    std::string Data_Type;
    std::string Eng_Unit;
    std::string Position;
    std::string Bit;
    std::string Length;
    std::string Swap;
    std::string Mnemonic;
};
AccessObject Access_Object(const TextGrid& table, int row);
// The used rows of a table, in row order.
std::vector<AccessObject> Used_Access_Objects(const TextGrid& table);

// The Length a Data Type chosen in the write table presets ("4", "8" or "1";
// compared upper-cased), or nullopt for a type without preset. The read table
// has no preset.
std::optional<std::string> Write_Length_Preset(std::string_view dataType);
// Applies the preset to 'row' of the write table after its Data Type was chosen.
void Write_Data_Type_Chosen(TextGrid& write, int row);

} // namespace fabrello::bacnet
