// The CSV reader and writer: quoting, separators, byte-order mark, line ends,
// empty cells and the faults that stop a reading.
#include "base/Csv.h"

#include <gtest/gtest.h>

using fabrello::Csv_File;
using fabrello::Csv_Record;
using fabrello::CsvFault;
using fabrello::Read_Csv;

namespace {

struct ReadCase {
    const char* name;
    std::string input;
    char separator;
    bool bom;
    std::vector<std::pair<size_t, std::vector<std::string>>> records; // line, fields
    CsvFault fault = CsvFault::None;
    size_t faultLine = 0;
};

TEST(Csv, ReadsWhatSpreadsheetProgramsWrite)
{
    const std::vector<ReadCase> cases = {
        {"comma, LF", "a,b\n1,2\n", ',', false, {{1, {"a", "b"}}, {2, {"1", "2"}}}},
        {"semicolon, CRLF, BOM", "\xEF\xBB\xBF" "a;b\r\n1;2\r\n", ';', true, {{1, {"a", "b"}}, {2, {"1", "2"}}}},
        {"lone CR line ends", "a,b\r1,2\r", ',', false, {{1, {"a", "b"}}, {2, {"1", "2"}}}},
        {"no final line break", "a,b\n1,2", ',', false, {{1, {"a", "b"}}, {2, {"1", "2"}}}},
        {"quoted separator and doubled quote", "a,b\n\"x,y\",\"say \"\"hi\"\"\"\n", ',', false,
         {{1, {"a", "b"}}, {2, {"x,y", "say \"hi\""}}}},
        {"line breaks inside a quoted field count as lines", "a,b\n\"one\r\ntwo\",\"3\n4\"\nz,w\n", ',', false,
         {{1, {"a", "b"}}, {2, {"one\r\ntwo", "3\n4"}}, {5, {"z", "w"}}}},
        {"empty cells keep their places", "a,b,c\n,,x\ny,,\n", ',', false,
         {{1, {"a", "b", "c"}}, {2, {"", "", "x"}}, {3, {"y", "", ""}}}},
        {"blank lines and separator-only lines are left out", "a;b\n\n;;\r\n1;2\n", ';', false,
         {{1, {"a", "b"}}, {4, {"1", "2"}}}},
        {"semicolons outnumber commas inside quotes", "\"a,b,c\";d\n", ';', false, {{1, {"a,b,c", "d"}}}},
        {"a quoted empty field", "\"\",x\n", ',', false, {{1, {"", "x"}}}},
        {"UTF-8 text", "Gerät,Città\n", ',', false, {{1, {"Gerät", "Città"}}}},
        {"unterminated quote", "a,b\n1,\"open\n2,3\n", ',', false, {{1, {"a", "b"}}}, CsvFault::Unterminated_Quote, 2},
        {"quote inside an unquoted field", "a,b\n1,x\"y\n", ',', false, {{1, {"a", "b"}}}, CsvFault::Stray_Quote, 2},
        {"text after a closing quote", "a,b\n\"x\"y,1\n", ',', false, {{1, {"a", "b"}}}, CsvFault::Stray_Quote, 2},
        {"Windows-1252 bytes", "a,b\n1,Ger\xE4t\n", ',', false, {{1, {"a", "b"}}}, CsvFault::Not_Utf8, 2},
        {"an overlong UTF-8 form", "\xC0\xAF,b\n", ',', false, {}, CsvFault::Not_Utf8, 1},
        {"empty text", "", ',', false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto t = Read_Csv(c.input);
        EXPECT_EQ(t.Separator, c.separator);
        EXPECT_EQ(t.Bom, c.bom);
        EXPECT_EQ(t.Fault, c.fault);
        EXPECT_EQ(t.Fault_Line, c.faultLine);
        // ASSERT ends the whole test on a count mismatch, so the loop below never indexes past
        // either vector.
        ASSERT_EQ(t.Records.size(), c.records.size());
        for (size_t i = 0; i < c.records.size(); ++i) {
            EXPECT_EQ(t.Records[i].Line, c.records[i].first) << i;
            EXPECT_EQ(t.Records[i].Fields, c.records[i].second) << i;
        }
    }
}

TEST(Csv, WritesQuotesOnlyWhereNeededAndReadsBackTheSameFields)
{
    // Each pair is the fields and the exact record text. Records end in CRLF, and a field is
    // quoted when it holds the separator, a quote, a line break or leading or trailing blanks,
    // with inner quotes doubled. "a;b" stays bare under the default comma.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"a", "b"}, "a,b\r\n"},
        {{"", "x", ""}, ",x,\r\n"},
        {{"x,y"}, "\"x,y\"\r\n"},
        {{"say \"hi\""}, "\"say \"\"hi\"\"\"\r\n"},
        {{"one\r\ntwo", "3\n4"}, "\"one\r\ntwo\",\"3\n4\"\r\n"},
        {{" padded ", "x"}, "\" padded \",x\r\n"},
        {{"a;b"}, "a;b\r\n"},
    };
    for (const auto& [fields, text] : cases) {
        EXPECT_EQ(Csv_Record(fields), text);
        // Behind a header line, as in the program's files, which tells the separator.
        const auto back = Read_Csv(Csv_File({{"h1", "h2", "h3"}, fields}));
        ASSERT_EQ(back.Fault, CsvFault::None) << text;
        ASSERT_EQ(back.Records.size(), 2u) << text;
        // Records[0] is the three-name header, and Records[1] is the data row. That row has one to
        // three fields, so reading back does not need equal field counts.
        EXPECT_EQ(back.Records[1].Fields, fields) << text;
    }
    // With ';' as the separator, the field holding ';' is quoted and 'c' is not.
    EXPECT_EQ(Csv_Record({"a;b", "c"}, ';'), "\"a;b\";c\r\n");
    // Csv_File puts a UTF-8 byte-order mark before the first record.
    EXPECT_EQ(Csv_File({{"x"}}), "\xEF\xBB\xBFx\r\n");
}

} // namespace
