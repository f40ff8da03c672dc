/*
 * Validates the BACnet read and write tables before they are saved. Access_Check_Failure walks the
 * used rows of the read grid and then the write grid, checking each with checkRow against that
 * table's TableRules. The first failure becomes message 1932 plus the row number plus the rule's
 * own text. After both tables pass, the combined row count is checked against the object limit.
 * Controllo_dati shows any failure through the Prompter.
 */
#include "bacnet/AccessCheck.h"

#include "base/IntFromText.h"

#include <cstdint>

namespace fabrello::bacnet {
namespace {

// The type text, the inclusive Length range allowed for it, and the message number given when the
// Length falls outside that range.
struct LengthRule {
    const char* type;
    int min;
    int max;
    int message;
};

// Types compared exactly (case and blanks count); a type not listed has no
// Length rule.
const LengthRule kReadRules[] = {
    {"Analog Input", 1, 4, 1935},      {"Positive Integer Value", 1, 4, 1936},
    {"Large Analog Value", 1, 8, 1937}, {"Analog Value", 1, 4, 1938},
    {"Multi State Input", 1, 4, 1939}, {"Multi State Value", 1, 4, 1940},
    {"Life Safety Point", 1, 2, 1941}, {"Life Safety Zone", 1, 2, 1942},
    {"Access Door", 1, 1, 1943},       {"Accumulator", 1, 4, 1944},
};
const LengthRule kWriteRules[] = {
    {"Analog Out", 1, 4, 1949},         {"Analog Value", 1, 4, 1950},
    {"Positive Integer Value", 1, 4, 1951}, {"Large Analog Value", 1, 8, 1952},
    {"Integer Value", 1, 4, 1953},      {"Multi State Output", 1, 4, 1954},
    {"Multi State Value", 1, 4, 1955},  {"Access Door", 1, 1, 1956},
};

// The message numbers of one table's checks, the two binary types that need a Bit instead of a
// Length, and that table's Length rules.
struct TableRules {
    int engUnit;
    int position;
    const char* binary1;
    const char* binary2;
    int bit;
    const LengthRule* lengths;
    size_t lengthCount;
    int tooManyBytes;
};

// Checks run in a fixed order: unit, position, bit or length, then the last byte. The first
// failure is returned as text without the row prefix.
std::optional<std::string> checkRow(const TextGrid& g, int r, int nbyte, const TableRules& t,
                                    const shell::MessageTable& m)
{
    const std::string& type = g.cell(r, col::Data_Type);
    const int32_t unit = Int_From_Text(g.cell(r, col::Eng_Unit), -1);
    // An unreadable unit falls back to -1, which fails the range just like 70000 would.
    if (unit < 0 || unit > 65535)
        return m.Text(t.engUnit);
    const int32_t position = Int_From_Text(g.cell(r, col::Position), -1);
    if (position < 0 || position > nbyte - 1)
        return m.Text(t.position) + std::to_string(nbyte - 1);
    int64_t lastByte = position;
    if (type == t.binary1 || type == t.binary2) {
        // A binary row occupies only its position byte, so lastByte stays at the position, which
        // has already passed.
        if (g.cell(r, col::Bit).empty())
            return m.Text(t.bit);
    } else {
        // An empty Length reads as 0. A type with no rule accepts that, and lastByte then becomes
        // position - 1, which always passes the last check.
        const int32_t length = Int_From_Text(g.cell(r, col::Length), 0);
        for (size_t i = 0; i < t.lengthCount; ++i) {
            const LengthRule& rule = t.lengths[i];
            if (type == rule.type && (length < rule.min || length > rule.max))
                return m.Text(rule.message);
        }
        // The 64-bit sum cannot overflow for a huge Length. For example, position 6 with Length 4
        // ends at byte 9, which fits nbyte 10, while Length 5 ends at 10 and fails.
        lastByte = int64_t(position) + length - 1;
    }
    if (lastByte >= nbyte)
        return m.Text(t.tooManyBytes);
    return std::nullopt;
}

} // namespace

std::optional<std::string> Access_Check_Failure(const AccessTables& tables,
                                                const shell::MessageTable& m, int nbyteIn,
                                                int nbyteOut)
{
    const TableRules readRules{1933, 1934, "Binary Input", "Binary Value", 1945,
                               kReadRules, std::size(kReadRules), 1946};
    const TableRules writeRules{1947, 1948, "Binary Out", "Binary Value", 1957,
                                kWriteRules, std::size(kWriteRules), 1958};
    struct Pass {
        const TextGrid& grid;
        int nbyte;
        const TableRules& rules;
    };
    const Pass passes[] = {{tables.read, nbyteIn, readRules}, {tables.write, nbyteOut, writeRules}};
    int objects = 0;
    for (const Pass& p : passes) {
        const int used = Used_Access_Rows(p.grid);
        // Row 0 holds the headers, so the row number in the message is the grid row, counted from
        // 1.
        for (int r = 1; r <= used; ++r)
            if (auto rule = checkRow(p.grid, r, p.nbyte, p.rules, m))
                return m.Text(1932) + std::to_string(r) + *rule;
        objects += used;
    }
    // The limit applies to the read and write rows together. For example, with a limit of 10, 6
    // read rows and 5 write rows fail even though each table fits alone.
    const int limit = tables.Data_Rows();
    if (objects > limit)
        return m.Text(1959) + std::to_string(limit);
    return std::nullopt;
}

bool Controllo_dati(const AccessTables& tables, const shell::MessageTable& messages,
                    Prompter& prompter, int nbyteIn, int nbyteOut)
{
    if (auto failure = Access_Check_Failure(tables, messages, nbyteIn, nbyteOut)) {
        prompter.Error(*failure);
        return false;
    }
    return true;
}

} // namespace fabrello::bacnet
