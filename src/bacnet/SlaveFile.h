#pragma once
// Reading BACnet_Slave.xml. The access editor and the EDE export read the file
// through Read_Slave_File; the names of its elements and attributes stand
// here, and what differs between the two readers is a SlavePolicy.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fabrello::bacnet {

// Columns of the access tables, the same in both tables; columns 1 to 7 are
// stored as the attributes of a row.
namespace col {
enum Col { N = 0, Data_Type, Eng_Unit, Position, Bit, Length, Swap, Mnemonic, Count };
}

inline constexpr const char* Slave_Root = "BACnet_to_Modbus";
inline constexpr const char* Slave_Read_Section = "BACnet_in_Read";
inline constexpr const char* Slave_Write_Section = "BACnet_in_Write";
inline constexpr const char* Slave_Row = "row";
inline constexpr const char* Slave_Version_Comment = "SW_VERSION = 1.000";
// The attribute of each column, in file order (column 0, the row number, is not stored).
inline constexpr const char* Slave_Attributes[col::Count] = {nullptr,  "Data_Type", "Eng_Unit", "Position",
                                                             "Bit",    "Length",    "Swap",     "Mnemonic"};

// What a reader needs from the file.
struct SlavePolicy {
    // The attributes a row must have; a row without one stops the reading there.
    std::array<bool, col::Count> required;
    // Rows read per section; the rest are not looked at. -1: every row.
    int maxRows;
};

// The access editor: every attribute but Swap, and no more rows than its
// tables hold.
SlavePolicy Slave_Editor_Policy(int tableRows);
// The EDE export: Data_Type, Eng_Unit and Mnemonic of every row.
inline constexpr SlavePolicy Slave_Ede_Policy{{false, true, true, false, false, false, false, true}, -1};

// One row: the value of the first attribute of each column's name, nullopt
// where the row has none.
struct SlaveRow {
    std::array<std::optional<std::string>, col::Count> values;
};

// What was read, and where reading stopped. The rows before a fault are kept;
// each reader decides what a fault means to it.
struct SlaveRead {
    bool Exists = false;         // false for a missing file: no rows, no problem
    std::vector<SlaveRow> read;  // rows of BACnet_in_Read, in file order
    std::vector<SlaveRow> write; // rows of BACnet_in_Write
    std::string Problem;         // empty when whole; otherwise names the file and the fault

    bool Complete() const { return Problem.empty(); }
};

// Reads the file (root: its first node). A file that is not well-formed XML,
// a missing section or a row (any child node of a section, a comment too)
// without a required attribute stops the reading; nothing is thrown.
SlaveRead Read_Slave_File(const std::filesystem::path& file, const SlavePolicy& policy);
// The same from the text of a file; 'name' names it in the problem.
SlaveRead Read_Slave_Xml(std::string_view xml, const SlavePolicy& policy,
                         const std::string& name = "BACnet_Slave.xml");

} // namespace fabrello::bacnet
