#pragma once
// The EnOcean devices as a CSV list (doc/csv.md): one row per variable, with
// its device's ID and security fields and its EEP; a device without EEPs, and
// an EEP without variables, take one row with the columns after them empty.
// An import runs every row through the checks of the device and variable
// dialogs and the catalogue lookups, and changes nothing unless all rows pass.
#include "enocean/Catalog.h"
#include "enocean/EnOceanModel.h"
#include "shell/ImportPreview.h"
#include "shell/MessageTable.h"

#include <array>
#include <string>
#include <string_view>

namespace fabrello::enocean {

namespace device_csv {
enum Col {
    Id, Secure_Type, Key, RollCode, RollCodeAlg, RollCodeTx, CMACAlg, DataEnc, PTM, List, Rorg, Func, Type,
    Case, Data_Field, Position, Bit_Start, Count
};
}
// The first line of the file, in column order.
extern const std::array<const char*, device_csv::Count> Device_Csv_Columns;
// The values of the List column.
inline constexpr const char* kCsvUnidirectional = "Unidirectional";
inline constexpr const char* kCsvSmartAck = "Smart ACK";

// The whole file for DevList (UTF-8 with byte-order mark, commas, CRLF).
std::string Devices_Csv(const TDevList& DevList);

struct DeviceImport {
    shell::ImportPreview Preview;
    // The device list after the import: 'current' with every imported device
    // in place of the device with the same ID (the same number, in whatever
    // notation) or after the others. Only meaningful when Preview.Acceptable().
    TDevList Result;
};

// Reads a CSV list against the project's devices. Never throws for the file's
// content: every fault is a refused entry of the preview, with its line and
// the reason in the language of 'messages'.
DeviceImport Import_Devices_Csv(std::string_view bytes, const TDevList& current, const TCatalog_EnOcean& catalog,
                                const shell::MessageTable& messages);

// Up to 'count' data field names of 'fields' nearest to 'name' (by edit
// distance, letters compared without case), nearest first: those close to it
// (at most half its length apart, or holding it or held by it), or, when none
// is, the nearest ones whatever their distance.
std::vector<std::string> Nearest_Field_Names(const std::vector<std::unique_ptr<TDataField>>& fields,
                                             const std::string& name, size_t count = 3);

// A deep copy of a device list.
TDevList Copy_Devices(const TDevList& DevList);

} // namespace fabrello::enocean
