#pragma once
// Comma-separated values (RFC 4180) as spreadsheet programs write them: fields
// in double quotes may hold the separator, line breaks and doubled quotes;
// records end in CRLF, LF or CR; the text is UTF-8, with or without a
// byte-order mark; the separator is a comma or, as German and Italian
// spreadsheets write it, a semicolon, told by the first record.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace fabrello {

struct CsvRecord {
    size_t Line = 0; // 1-based line of the file on which the record starts
    std::vector<std::string> Fields;
};

enum class CsvFault {
    None,
    Unterminated_Quote, // a quoted field runs to the end of the file
    Stray_Quote,        // a quote inside an unquoted field, or text after a closing quote
    Not_Utf8            // the bytes of the record are not UTF-8
};

struct CsvText {
    char Separator = ',';
    bool Bom = false;
    // Every record read, in order. Records whose fields are all empty (blank
    // lines, or lines of separators only) are left out.
    std::vector<CsvRecord> Records;
    CsvFault Fault = CsvFault::None; // the reading stopped at the first fault
    size_t Fault_Line = 0;           // the line where the faulty record starts
};

// Reads the whole text. Never throws: a fault ends the reading with the
// records before it kept and the fault named in the result.
CsvText Read_Csv(std::string_view bytes);

// One record: fields joined by 'separator', quoted where they hold the
// separator, a quote, a line break, or blanks at either end (which spreadsheet
// programs would otherwise drop), then CRLF.
std::string Csv_Record(const std::vector<std::string>& fields, char separator = ',');

// Whole files as the program writes them: UTF-8 with a byte-order mark (so
// that spreadsheet programs take the text as UTF-8), comma-separated, CRLF.
std::string Csv_File(const std::vector<std::vector<std::string>>& records);

} // namespace fabrello
