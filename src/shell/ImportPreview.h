#pragma once
// What an import of a CSV list would change, before anything changes: the
// entries it adds, those that replace an existing one, and every refused row
// with its line and reason. The window shows it and lets the user accept all
// or nothing; the command line prints the refusals. Texts are in the language
// of the message table the preview was made with.
#include "base/Csv.h"
#include "base/Prompter.h"
#include "shell/MessageTable.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fabrello::shell {

enum class ImportAction { Add, Replace, Refuse };

struct ImportEntry {
    size_t Line = 0;      // line of the file (a device: its first line); 0 for no single line
    ImportAction Action = ImportAction::Add;
    std::string Subject;  // what the entry is: a device ID, a topic
    std::string Detail;   // Add, Replace: what it brings and where; Refuse: the reason
};

struct ImportPreview {
    std::vector<ImportEntry> Entries; // in file order
    int Added = 0;
    int Replaced = 0;
    int Refused = 0;

    void Add(ImportEntry entry);
    // Nothing is imported while a row is refused.
    bool Acceptable() const { return Refused == 0; }
    // "Line 7: reason" for each refused entry, in file order.
    std::vector<std::string> Refusal_Lines(const MessageTable& messages) const;
    // "2 to add, 1 to replace, 0 refused".
    std::string Summary(const MessageTable& messages) const;
};

// Texts of the CSV import and export, in the block of the message table kept
// for them.
namespace csv_msg {
constexpr int Line = 1250;               // "Line %1: %2"
constexpr int Unterminated_Quote = 1251;
constexpr int Stray_Quote = 1252;
constexpr int Not_Utf8 = 1253;
constexpr int Header = 1254;             // %1 the expected column names
constexpr int Field_Count = 1255;        // %1 fields of the line, %2 columns
constexpr int Not_A_Choice = 1256;       // %1 column, %2 value, %3 the choices
constexpr int Too_Long = 1257;           // %1 column
constexpr int Not_A_Number = 1258;       // %1 column, %2 value
constexpr int No_Eep = 1259;             // %1 EEP
constexpr int No_Case = 1260;            // %1 EEP, %2 case
constexpr int No_Field_Nearest = 1261;   // %1 EEP, %2 case, %3 name, %4 nearest names
constexpr int No_Field = 1262;           // %1 EEP, %2 case, %3 name
constexpr int Bit_Start = 1263;          // %1 value
constexpr int Device_Fields_Differ = 1264; // %1 line
constexpr int Device_Rows_Apart = 1265;  // %1 ID, %2 line
constexpr int Variable_Without_Eep = 1266;
constexpr int Smart_Ack_Eep = 1267;      // %1 RORG, %2 FUNC
constexpr int Topic_Empty = 1268;
constexpr int Table_Full = 1269;         // %1 table
constexpr int Not_A_Column = 1270;       // %1 column, %2 table
constexpr int Device_Detail = 1272;      // %1 EEPs, %2 variables
constexpr int Publish_Row = 1273;        // %1 row
constexpr int Subscribe_Row = 1274;      // %1 row
constexpr int Action_Add = 1275;
constexpr int Action_Replace = 1276;
constexpr int Action_Refused = 1277;
constexpr int Summary = 1278;            // %1 added, %2 replaced, %3 refused
constexpr int Nothing_Imported = 1279;
constexpr int Title_Devices = 1280;
constexpr int Title_Topics = 1281;
constexpr int Column_Line = 1282;
constexpr int Column_Action = 1283;
constexpr int Column_Subject = 1284;
constexpr int Column_Detail = 1285;
constexpr int Button_Import = 1286;
constexpr int Button_Cancel = 1287;
constexpr int Button_Export_Csv = 1288;
constexpr int Button_Import_Csv = 1289;
constexpr int Hint_Export_Csv = 1290;
constexpr int Hint_Import_Csv = 1291;
constexpr int File_Filter = 1292;
constexpr int Hint_Import = 1294;
constexpr int Hint_Cancel = 1295;
constexpr int Done = 1298;               // %1 added, %2 replaced
constexpr int Table_Publish = 1296;
constexpr int Table_Subscribe = 1297;
} // namespace csv_msg

// The file an export writes to: the name chosen in the save dialog (nullopt
// when it was cancelled), after the program's overwrite question (message 31,
// No the default) when a file is there; nullopt when the user says No.
std::optional<std::filesystem::path> Csv_Export_Target(const std::optional<std::string>& chosen,
                                                       const MessageTable& messages, Prompter& prompter);

// The reason a CSV reading stopped (CsvFault::None gives an empty text).
std::string Csv_Fault_Text(CsvFault fault, const MessageTable& messages);

} // namespace fabrello::shell
