#pragma once
// The BACnet EDE export: the objects of the access tables (BACnet_Slave.xml)
// as an Engineering Data Exchange file (layout version 2), the semicolon
// separated list that BACnet workstations import. The file is Windows-1252
// text with CR LF after every line.
#include "base/Prompter.h"
#include "shell/MessageTable.h"
#include "shell/Workspace.h"

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fabrello::bacnet {

// One object line of the file; every field is text as written.
struct TBACnet_EDE_Obj {
    std::string Keyname;         // device instance "_" full Mnemonic "_" object instance
    std::string DevObjInstance;  // the device's object instance
    std::string ObjectName;      // Mnemonic cut to 16 (or 32) characters
    std::string ObjectType;      // object-type number, decimal
    std::string ObjectInstance;  // instance number within the object type, decimal
    std::string Description;     // the same text as ObjectName
    std::string UnitCode;        // Eng_Unit as stored

    bool operator==(const TBACnet_EDE_Obj&) const = default;
};

// The object-type number of a Data_Type text (trimmed, compared upper-cased);
// 0 for a text the table does not know.
int Ede_Object_Type(std::string_view dataType);

// What the export takes from ParGen.xml.
struct EdeDevice {
    std::string instance;    // BACnet_Ser_DEV_IDE when BACnet_Type is 1, else BACnet_DEV_IDE
    bool longNames = false;  // BACnet_Desc_Chars_Limit exactly "1": 32-character names
};

// Reads the device instance and the name length. A missing file or element
// gives an empty instance and 16-character names; a file that is not
// well-formed XML throws fabrello::Error naming it.
EdeDevice Read_Ede_Device(const std::filesystem::path& parGenFile);

// One row of BACnet_Slave.xml as the export reads it.
struct EdeRow {
    std::string Data_Type;
    std::string Eng_Unit;
    std::string Mnemonic;
    std::string table;  // "BACnet in Read" or "BACnet in Write", for error texts
    int row = 0;        // 1-based within its table
};

// The rows of both sections, all read rows first. A missing file gives no
// rows. Throws fabrello::Error naming the file and the fault when it cannot be
// parsed, lacks a section or has a row without Data_Type, Eng_Unit or Mnemonic.
std::vector<EdeRow> Read_Ede_Rows(const std::filesystem::path& slaveFile);

// The object list: instance numbers count per object type from 0, read and
// write rows sharing one sequence per type. Throws fabrello::Error naming the
// table and row when a Mnemonic or unit text (or the device instance) holds a
// ";" or a line break: the file has no quoting, so such a text would shift the
// columns of its line for every reader.
std::vector<TBACnet_EDE_Obj> Build_Ede_Objects(const EdeDevice& device,
                                               const std::vector<EdeRow>& rows);

// "hh:mm:ss dd/mm/yyyy" of a local time.
std::string Ede_Timestamp(const std::tm& localTime);

// The bytes of the file: the seven header lines, then one line per object,
// Windows-1252, CR LF after every line. Throws fabrello::Error when the
// configuration name holds a ";" or a line break.
std::string Ede_File_Bytes(std::string_view projectName, const std::tm& localTime,
                           const std::vector<TBACnet_EDE_Obj>& objects);

// The whole export for the active configuration: reads ParGen.xml and
// BACnet_Slave.xml, builds the list and writes 'target' atomically, replacing
// an old file. Every fault is found before anything is written, and a failed
// write leaves an old file as it was. Throws fabrello::Error.
void Export_Ede(const shell::Workspace& workspace, const std::filesystem::path& target,
                const std::tm& localTime);

// The local time now, for the file's time stamp.
std::tm Ede_Local_Time_Now();

// The name the step exports to: the chosen name, with ".csv" appended unless
// it already ends in ".csv" in any letter case.
std::string Ede_File_Name(std::string_view chosen);

// The main-window step after its file-save dialog: 'chosen' is the dialog's
// answer (nullopt when the user cancelled). Completes the name; when the file
// exists asks message 31 with Yes, No and Cancel and goes on only on Yes; then
// exports. Returns the file written, or nullopt when nothing was written
// because the user stopped. Export errors are thrown as fabrello::Error.
std::optional<std::filesystem::path> BACnet_EDE_File(const shell::Workspace& workspace,
                                                     const std::optional<std::string>& chosen,
                                                     const shell::MessageTable& messages,
                                                     Prompter& prompter, const std::tm& localTime);

} // namespace fabrello::bacnet
