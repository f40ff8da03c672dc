/*
 * Tests the BACnet access-table check through Controllo_dati and Access_Check_Failure, giving each
 * rule one row and comparing the exact message text. Each case builds fresh AccessTables and fills
 * rows with setRow. A RecordingPrompter captures what would be shown to the user, and the tests
 * expect at most one message per run. The read table is checked before the write table, and rows
 * after the first empty Data Type are skipped. All tests share one MessageTable loaded with the
 * default texts.
 */
#include "bacnet/AccessCheck.h"

#include <gtest/gtest.h>

namespace fabrello::bacnet {
namespace {

// A function-local static set by a lambda loads the default texts once, on first call, and every
// test then reads that same table.
const shell::MessageTable& messages()
{
    static shell::MessageTable m = [] {
        shell::MessageTable t;
        t.Load_Default_Messages();
        return t;
    }();
    return m;
}

// Every cell is a string, so blanks and non-numeric text such as "x" or "junk" reach the check
// exactly as typed.
struct Row {
    std::string type, unit, position, bit, length;
};

// Mnemonic is always "m", so each row has a name and only the five given cells differ between
// cases.
void setRow(TextGrid& g, int r, const Row& row)
{
    g.setCell(r, col::Data_Type, row.type);
    g.setCell(r, col::Eng_Unit, row.unit);
    g.setCell(r, col::Position, row.position);
    g.setCell(r, col::Bit, row.bit);
    g.setCell(r, col::Length, row.length);
    g.setCell(r, col::Mnemonic, "m");
}

// The Length message names both the table and the type. For example, ("Read", "Access Door",
// "equal to 1") gives "!! [BACnet in Read] Length with variable \"Access Door\" must be equal to
// 1".
std::string lengthMsg(const std::string& table, const std::string& type, const std::string& tail)
{
    return "!! [BACnet in " + table + "] Length with variable \"" + type + "\" must be " + tail;
}

TEST(AccessCheck, EveryRuleOfTheReadTableWithItsExactMessage)
{
    const std::string R = "!! [BACnet in Read] ";
    struct Case {
        Row row;
        std::string expected; // without the "Error row 2" prefix; empty: passes
    };
    // Each bound is tested from both sides. Eng. Unit 65535 passes, but 65536, -1 and blank fail.
    // Position 1499 with Length 1 passes, while Length 2 would need a byte past 1499. Binary types
    // fail on a blank Bit, and with Bit 0..7 their Length is not checked. In Read, Integer Value
    // has no Length rule of its own and fails only by running past position 1499.
    const Case cases[] = {
        {{"Analog Input", "62", "0", "", "4"}, ""},
        {{"Analog Input", "-1", "0", "", "1"}, R + "Eng. Unit must be between 0 and 65535"},
        {{"Analog Input", "65536", "0", "", "1"}, R + "Eng. Unit must be between 0 and 65535"},
        {{"Analog Input", "", "0", "", "1"}, R + "Eng. Unit must be between 0 and 65535"},
        {{"Analog Input", "65535", "0", "", "1"}, ""},
        {{"Analog Input", "0", "1500", "", "1"}, R + "Position must be between 0 and 1499"},
        {{"Analog Input", "0", "x", "", "1"}, R + "Position must be between 0 and 1499"},
        {{"Analog Input", "0", "1499", "", "1"}, ""},
        {{"Analog Input", "0", "1499", "", "2"}, R + "Too many bytes to save starting from the Position indicate"},
        {{"Analog Input", "0", "0", "", "5"}, lengthMsg("Read", "Analog Input", "between 1 and 4")},
        {{"Analog Input", "0", "0", "", ""}, lengthMsg("Read", "Analog Input", "between 1 and 4")},
        {{"Positive Integer Value", "0", "0", "", "0"}, lengthMsg("Read", "Positive Integer Value", "between 1 and 4")},
        {{"Large Analog Value", "0", "0", "", "9"}, lengthMsg("Read", "Large Analog Value", "between 1 and 8")},
        {{"Large Analog Value", "0", "0", "", "8"}, ""},
        {{"Analog Value", "0", "0", "", "5"}, lengthMsg("Read", "Analog Value", "between 1 and 4")},
        {{"Multi State Input", "0", "0", "", "5"}, lengthMsg("Read", "Multi State Input", "between 1 and 4")},
        {{"Multi State Value", "0", "0", "", "5"}, lengthMsg("Read", "Multi State Value", "between 1 and 4")},
        {{"Life Safety Point", "0", "0", "", "3"}, lengthMsg("Read", "Life Safety Point", "1 or 2")},
        {{"Life Safety Zone", "0", "0", "", "3"}, lengthMsg("Read", "Life Safety Zone", "1 or 2")},
        {{"Access Door", "0", "0", "", "2"}, lengthMsg("Read", "Access Door", "equal to 1")},
        {{"Accumulator", "0", "0", "", "5"}, lengthMsg("Read", "Accumulator", "between 1 and 4")},
        {{"Binary Input", "0", "0", "", "99"}, R + "Bit must be between 0 and 7"},
        {{"Binary Value", "0", "1499", "7", "99"}, ""},
        {{"Binary Input", "0", "1499", "0", "x"}, ""},
        {{"Integer Value", "0", "0", "", "0"}, ""},
        {{"Integer Value", "0", "1499", "", "junk"}, ""},
        {{"Integer Value", "0", "1499", "", "2"}, R + "Too many bytes to save starting from the Position indicate"},
        {{"analog input", "0", "0", "", "99"}, ""}, // types compare exactly: no rule
        {{"Binary Out", "0", "0", "", "1"}, ""},    // a write type has no read rule
    };
    for (const auto& c : cases) {
        AccessTables t;
        // A valid row 1 makes row 2 the row under test, so failures carry the prefix "Error row
        // 2". It also keeps the table contiguous, since rows after an empty Data Type are skipped.
        setRow(t.read, 1, {"Analog Input", "62", "0", "", "1"});
        setRow(t.read, 2, c.row);
        // Position 5000 is outside 0..1499. So when row 2 passes, this write row's error shows
        // that the whole read table was accepted.
        setRow(t.write, 1, {"Analog Out", "0", "5000", "", "1"}); // would fail: never reached
        RecordingPrompter p;
        const bool ok = Controllo_dati(t, messages(), p);
        // Cases carry no name, so the five cells joined by "/" identify the failing case in
        // assertion output.
        const std::string label = c.row.type + "/" + c.row.unit + "/" + c.row.position + "/"
                                  + c.row.bit + "/" + c.row.length;
        if (c.expected.empty()) {
            // Passing row 2 lets the check reach the faulty write row.
            ASSERT_EQ(p.shown.size(), 1u) << label;
            EXPECT_EQ(p.shown[0].text, "Error row 1!! [BACnet in Write] Position must be between 0 and 1499") << label;
        } else {
            EXPECT_FALSE(ok) << label;
            ASSERT_EQ(p.shown.size(), 1u) << label;
            EXPECT_EQ(p.shown[0].text, "Error row 2" + c.expected) << label;
            // A failure is shown as an error box with only an Ok button.
            EXPECT_EQ(p.shown[0].kind, BoxKind::Error);
            EXPECT_EQ(p.shown[0].buttons, BoxButtons::Ok);
        }
    }
}

TEST(AccessCheck, EveryRuleOfTheWriteTableWithItsExactMessage)
{
    const std::string W = "!! [BACnet in Write] ";
    struct Case {
        Row row;
        std::string expected;
    };
    // The Bit errors come from binary types whose Bit cell is blank. Position 1496 with Length 4
    // ends at byte 1499 and passes. Position 1497 with Length 4 would reach byte 1500 and fails.
    const Case cases[] = {
        {{"Analog Out", "70000", "0", "", "1"}, W + "Eng. Unit must be between 0 and 65535"},
        {{"Analog Out", "0", "-1", "", "1"}, W + "Position must be between 0 and 1499"},
        {{"Binary Out", "0", "0", "", "1"}, W + "Bit must be between 0 and 7"},
        {{"Binary Value", "0", "0", "", "1"}, W + "Bit must be between 0 and 7"},
        {{"Analog Out", "0", "0", "", "5"}, lengthMsg("Write", "Analog Out", "between 1 and 4")},
        {{"Analog Value", "0", "0", "", "0"}, lengthMsg("Write", "Analog Value", "between 1 and 4")},
        {{"Positive Integer Value", "0", "0", "", "5"}, lengthMsg("Write", "Positive Integer Value", "between 1 and 4")},
        {{"Large Analog Value", "0", "0", "", "9"}, lengthMsg("Write", "Large Analog Value", "between 1 and 8")},
        {{"Integer Value", "0", "0", "", "5"}, lengthMsg("Write", "Integer Value", "between 1 and 4")},
        {{"Multi State Output", "0", "0", "", "5"}, lengthMsg("Write", "Multi State Output", "between 1 and 4")},
        {{"Multi State Value", "0", "0", "", "5"}, lengthMsg("Write", "Multi State Value", "between 1 and 4")},
        {{"Access Door", "0", "0", "", "2"}, lengthMsg("Write", "Access Door", "equal to 1")},
        {{"Analog Out", "0", "1497", "", "4"}, W + "Too many bytes to save starting from the Position indicate"},
        {{"Analog Out", "0", "1496", "", "4"}, ""},
        {{"Accumulator", "0", "1499", "", "junk"}, ""}, // no write rule for a read type
    };
    for (const auto& c : cases) {
        AccessTables t;
        setRow(t.read, 1, {"Analog Input", "62", "0", "", "1"});
        // The read row is valid, so the check reaches the single write row, and any failure is
        // reported as "Error row 1".
        setRow(t.write, 1, c.row);
        RecordingPrompter p;
        // The result is true exactly when no message is expected, and the captured texts must be
        // either empty or that one message.
        EXPECT_EQ(Controllo_dati(t, messages(), p), c.expected.empty()) << c.row.type;
        EXPECT_EQ(p.texts(), c.expected.empty() ? std::vector<std::string>{}
                                                : std::vector<std::string>{"Error row 1" + c.expected})
            << c.row.type;
    }
}

TEST(AccessCheck, ObjectLimitCountsBothTablesAndFollowsTheNameLength)
{
    struct Case {
        bool descLenght;
        int readRows, writeRows;
        std::string expected;
    };
    // With Desc_Lenght set, the limit is 1000 over read plus write rows: 600+401 fails and 600+400
    // passes. Without it, the limit is 2000: 1000+1000 passes and 2000+1 fails.
    const Case cases[] = {
        {true, 600, 401, "Error!! Too many Requests. Max requests 1000"},
        {true, 600, 400, ""},
        {true, 1000, 0, ""},
        {false, 1000, 1000, ""},
        {false, 2000, 1, "Error!! Too many Requests. Max requests 2000"},
    };
    for (const auto& c : cases) {
        AccessTables t;
        t.Desc_Lenght = c.descLenght;
        // This runs after Desc_Lenght is set and before any row is filled, so the tables take the
        // layout that goes with the flag.
        Prepare_Access_Tables(t);
        for (int r = 1; r <= c.readRows; ++r)
            setRow(t.read, r, {"Analog Input", "0", "0", "", "1"});
        for (int r = 1; r <= c.writeRows; ++r)
            setRow(t.write, r, {"Analog Out", "0", "0", "", "1"});
        // Access_Check_Failure returns the message instead of showing it. An empty optional means
        // the tables pass, and it is turned into "" here for the comparison.
        EXPECT_EQ(Access_Check_Failure(t, messages()).value_or(""), c.expected)
            << c.readRows << "+" << c.writeRows;
    }
}

TEST(AccessCheck, ReadErrorsComeBeforeWriteErrorsAndRowsAfterAGapAreIgnored)
{
    AccessTables t;
    setRow(t.read, 1, {"Analog Input", "0", "0", "", "1"});
    setRow(t.read, 3, {"Analog Input", "-5", "0", "", "1"}); // after the gap: not checked
    setRow(t.write, 1, {"Analog Out", "-5", "0", "", "1"});
    // Read row 2 is empty, so the bad read row 3 is skipped and the first error is found in the
    // write table.
    EXPECT_EQ(Access_Check_Failure(t, messages()).value_or(""),
              "Error row 1!! [BACnet in Write] Eng. Unit must be between 0 and 65535");
    // Filling row 2 joins row 3 back to the table. Row 2's own Length error is now reported, ahead
    // of both row 3 and the write row, which shows that read rows are checked first.
    setRow(t.read, 2, {"Analog Input", "0", "0", "", "0"});
    EXPECT_EQ(Access_Check_Failure(t, messages()).value_or(""),
              "Error row 2" + lengthMsg("Read", "Analog Input", "between 1 and 4"));
}

} // namespace
} // namespace fabrello::bacnet
