/*
 * Tests the row helpers used by the editors' tables on a TextGrid. Row 0 is the header and column
 * 0 holds row numbers. Rows can be deleted, inserted, copied and pasted, with the overwrite
 * question asked through a RecordingPrompter using texts from a message table. There are also an
 * Enter key that jumps between cells, column auto-sizing from a header double click, and counting
 * of used and unsaved rows. Copy and paste either take an explicit RowClipboard or share the
 * single Row_Clipboard() instance.
 */
#include "shell/TableHelpers.h"

#include <gtest/gtest.h>

namespace fabrello::shell {
namespace {

MessageTable& messages()
{
    // Built once on first use and shared by every test, so the default texts are loaded only once.
    static MessageTable m = [] {
        MessageTable t;
        t.Load_Default_Messages();
        return t;
    }();
    return m;
}

// A small table shaped like the editors' tables: a text key column, a
// check-box column, a hidden text column and a visible text column.
TextGrid smallTable(int dataRows = 5)
{
    // One extra row for the header at row 0. Column 0 takes row numbers, and columns 1 to 4 hold
    // data.
    TextGrid g(dataRows + 1, 5);
    g.setColumnKind(1, ColumnKind::Text);
    g.setColumnKind(2, ColumnKind::CheckBox);
    g.setColumnKind(3, ColumnKind::Text);
    g.setHidden(3, true);
    g.setColumnKind(4, ColumnKind::Text);
    g.clearData();
    return g;
}

void fillRow(TextGrid& g, int r, const std::string& key)
{
    // Every data column is derived from the key, so a moved row can be checked column by column.
    g.setCell(r, 1, key);
    g.setCell(r, 2, "Y");
    g.setCell(r, 3, key + "-hidden");
    g.setCell(r, 4, key + "-m");
}

std::vector<std::string> keys(const TextGrid& g)
{
    std::vector<std::string> k;
    // Starts at 1 to skip the header row.
    for (int r = 1; r < g.rows(); ++r)
        k.push_back(g.cell(r, 1));
    return k;
}

void expectRowNumbersIntact(const TextGrid& g)
{
    // Every data row's column 0 must still read its own number after rows move.
    for (int r = 1; r < g.rows(); ++r)
        EXPECT_EQ(g.cell(r, 0), std::to_string(r));
}

// Deleting a row shifts every row below it up by one, in all data columns, and empties the last
// row. For example, deleting row 2 of A, B, C gives A, C and then empty rows.
TEST(GridDeleteRow, MovesRowsUpWithEveryDataColumnAndEmptiesTheLastRow)
{
    struct Case {
        int row;
        std::vector<std::string> before;
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {1, {"A", "B", "C", "", ""}, {"B", "C", "", "", ""}},
        {2, {"A", "B", "C", "", ""}, {"A", "C", "", "", ""}},
        {5, {"A", "B", "C", "D", "E"}, {"A", "B", "C", "D", ""}},
        {4, {"A", "B", "C", "D", "E"}, {"A", "B", "C", "E", ""}},
    };
    for (const auto& c : cases) {
        TextGrid g = smallTable();
        for (size_t i = 0; i < c.before.size(); ++i)
            if (!c.before[i].empty())
                fillRow(g, int(i) + 1, c.before[i]);
        Grid_Delete_Row(g, c.row);
        EXPECT_EQ(keys(g), c.after) << "row " << c.row;
        expectRowNumbersIntact(g);
        // Hidden and check-box columns move with their row; the last row is empty.
        for (int r = 1; r < g.rows(); ++r) {
            const std::string& k = g.cell(r, 1);
            EXPECT_EQ(g.cell(r, 3), k.empty() ? "" : k + "-hidden");
            EXPECT_EQ(g.cell(r, 2), k.empty() ? "" : "Y");
        }
    }
}

// Inserting at a row shifts that row and those below it down by one, and the last row's content is
// lost (E in the second case). The new row is empty except that column 1 reads "Y" when preset is
// set, as in A, Y, B.
TEST(GridInsertRow, MovesRowsDownLosesTheLastRowAndPresetsColumnOne)
{
    struct Case {
        int row;
        bool preset;
        std::vector<std::string> before;
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {1, false, {"A", "B", "C", "", ""}, {"", "A", "B", "C", ""}},
        {1, false, {"A", "B", "C", "D", "E"}, {"", "A", "B", "C", "D"}},
        {5, false, {"A", "B", "C", "D", "E"}, {"A", "B", "C", "D", ""}},
        {2, true, {"A", "B", "", "", ""}, {"A", "Y", "B", "", ""}},
    };
    for (const auto& c : cases) {
        TextGrid g = smallTable();
        for (size_t i = 0; i < c.before.size(); ++i)
            if (!c.before[i].empty())
                fillRow(g, int(i) + 1, c.before[i]);
        Grid_Insert_Row(g, c.row, c.preset);
        EXPECT_EQ(keys(g), c.after) << "row " << c.row;
        expectRowNumbersIntact(g);
        // Columns 2 and up of the new row are empty even when column 1 is preset.
        for (int col = 2; col < g.cols(); ++col)
            EXPECT_EQ(g.cell(c.row, col), "") << "row " << c.row << " col " << col;
    }
}

TEST(GridCopyPaste, CopyTakesEveryDataColumnAndPasteKeepsTheClipboard)
{
    TextGrid g = smallTable();
    fillRow(g, 1, "A");
    // Starts with a stale entry to show that copying replaces the clipboard's whole content.
    RowClipboard clip{"old"};
    Grid_Copy_Row(g, 1, clip);
    // All four data columns are copied, including the hidden one; the row number in column 0 is
    // not.
    EXPECT_EQ(clip, (RowClipboard{"A", "Y", "A-hidden", "A-m"}));

    RecordingPrompter p;
    EXPECT_TRUE(Grid_Paste_Row(g, 3, true, p, messages(), clip));
    // Paste reads the clipboard without clearing it; an empty target row needs no question, so
    // nothing is shown.
    EXPECT_TRUE(Grid_Paste_Row(g, 4, true, p, messages(), clip)); // pasting twice works
    EXPECT_TRUE(p.shown.empty());
    for (int r : {3, 4})
        for (int c = 1; c < g.cols(); ++c)
            EXPECT_EQ(g.cell(r, c), g.cell(1, c));
    EXPECT_EQ(g.cell(3, 0), "3");
    EXPECT_EQ(clip.size(), 4u);
}

// The valid flag is checked first and gives message 1702 even with a wrong clipboard. Next, the
// clipboard must hold exactly four texts, or message 1701 is shown. A target row with non-blank
// text in any text column, the hidden one included, asks question 1700 with Yes/No. Check boxes
// alone or blank-only text count as empty.
TEST(GridPasteRow, RefusalsAndTheOverwriteQuestion)
{
    const std::string m1700 = "Row Already used. Do you want to overwrite the values?";
    const std::string m1701 = "Error in the Copy values!!! Copy a valid row before Paste it";
    const std::string m1702 = "Error!!! Copy a valid row before Paste it";
    const RowClipboard good{"N", "", "h", "m"};
    struct Case {
        const char* name;
        bool valid;
        RowClipboard clip;
        std::vector<std::pair<int, std::string>> target; // cells of row 2 before the paste
        std::vector<Answer> answers;
        std::vector<std::string> expectedTexts;
        BoxKind kind;
        bool pasted;
    };
    const Case cases[] = {
        {"flag clear wins over a wrong clipboard", false, {"x"}, {}, {}, {m1702}, BoxKind::Error, false},
        {"flag clear", false, good, {}, {}, {m1702}, BoxKind::Error, false},
        {"too few texts", true, {"a", "b", "c"}, {}, {}, {m1701}, BoxKind::Error, false},
        {"too many texts", true, {"a", "b", "c", "d", "e"}, {}, {}, {m1701}, BoxKind::Error, false},
        {"empty row", true, good, {}, {}, {}, BoxKind::Error, true},
        {"only check boxes set", true, good, {{2, "Y"}}, {}, {}, BoxKind::Error, true},
        {"blank text only", true, good, {{4, "   "}}, {}, {}, BoxKind::Error, true},
        {"hidden text counts, answer Yes", true, good, {{3, "x"}}, {Answer::Yes}, {m1700}, BoxKind::Confirmation, true},
        {"text, answer No", true, good, {{1, "T"}}, {Answer::No}, {m1700}, BoxKind::Confirmation, false},
    };
    for (const auto& c : cases) {
        TextGrid g = smallTable();
        for (const auto& [col, text] : c.target)
            g.setCell(2, col, text);
        // A copy of the target is kept, so a refused paste can be shown to leave the row
        // unchanged.
        const TextGrid before = g;
        RecordingPrompter p;
        p.answers.assign(c.answers.begin(), c.answers.end());
        EXPECT_EQ(Grid_Paste_Row(g, 2, c.valid, p, messages(), c.clip), c.pasted) << c.name;
        EXPECT_EQ(p.texts(), c.expectedTexts) << c.name;
        if (!p.shown.empty()) {
            EXPECT_EQ(p.shown[0].kind, c.kind) << c.name;
            EXPECT_EQ(p.shown[0].buttons,
                      c.kind == BoxKind::Error ? BoxButtons::Ok : BoxButtons::YesNo)
                << c.name;
        }
        // After a paste, data column col holds clipboard entry col-1; otherwise the row is as
        // before.
        for (int col = 1; col < g.cols(); ++col)
            EXPECT_EQ(g.cell(2, col), c.pasted ? c.clip[size_t(col - 1)] : before.cell(2, col))
                << c.name << " col " << col;
    }
}

TEST(GridEnterJump, MovesOverVisibleColumnsAndWrapsOnlyWhenTheOptionIsOn)
{
    // Three data rows: row 3 is last, column 3 is hidden and column 4 is the last visible one.
    TextGrid g = smallTable(3); // column 3 hidden; last visible column 4; last row 3
    AppSettings on;
    on.enable_jump_field_tables = true;
    AppSettings off;
    struct Case {
        const AppSettings* settings;
        int row, col, key;
        bool consumed;
        int newRow, newCol;
    };
    // With the option on, Enter moves right, skipping hidden columns. After the last visible
    // column it goes to column 1 of the next row, and after the last row it returns to row 1. On
    // the header row or column 0 it is consumed without moving. With the option off, or for other
    // keys, it is not consumed and the position stays.
    const Case cases[] = {
        {&on, 1, 1, kEnterKey, true, 1, 2},
        {&on, 1, 2, kEnterKey, true, 1, 4}, // skips the hidden column
        {&on, 1, 4, kEnterKey, true, 2, 1}, // last visible column: next row
        {&on, 3, 4, kEnterKey, true, 1, 1}, // last row: back to row 1
        {&on, 0, 2, kEnterKey, true, 0, 2}, // header: consumed, no move
        {&on, 2, 0, kEnterKey, true, 2, 0},
        {&on, 1, 1, 'a', false, 1, 1},      // other keys pass
        {&off, 1, 1, kEnterKey, false, 1, 1},
        {&off, 3, 4, kEnterKey, false, 3, 4},
    };
    for (const auto& c : cases) {
        EnterJump j = Grid_Enter_Jump(g, c.row, c.col, c.key, *c.settings);
        EXPECT_EQ(j.consumed, c.consumed) << c.row << "," << c.col;
        EXPECT_EQ(j.row, c.newRow) << c.row << "," << c.col;
        EXPECT_EQ(j.col, c.newCol) << c.row << "," << c.col;
    }
}

TEST(GridAutoSizeColumn, OnlyHeaderDoubleClicksWithTheOptionOnGiveTheWidestText)
{
    TextGrid g = smallTable(3);
    g.setHeader(4, "Mnemonic");
    g.setCell(2, 4, "a much longer text");
    // Each character counts 7 pixels, so "a much longer text" (18 characters) gives 126, which
    // beats "Mnemonic" (8 characters). The 30-character header then gives 210.
    auto measure = [](std::string_view s) { return int(s.size()) * 7; };
    AppSettings on;
    on.Double_Click_Auto_Size = true;
    AppSettings off;

    EXPECT_EQ(Grid_AutoSize_Column(g, 0, 4, on, measure), std::optional<int>(18 * 7));
    g.setHeader(4, "A header wider than every cell");
    EXPECT_EQ(Grid_AutoSize_Column(g, 0, 4, on, measure), std::optional<int>(30 * 7));
    // Only a header double click with the option on gives a width; a data cell or the option off
    // give nothing.
    EXPECT_EQ(Grid_AutoSize_Column(g, 2, 4, on, measure), std::nullopt); // data cell
    EXPECT_EQ(Grid_AutoSize_Column(g, 0, 4, off, measure), std::nullopt);
}

// Used rows are counted from row 1, with column 1 as the key, up to the first blank key. The first
// unsaved row is the first row that holds something the listed columns would save but that would
// be lost; 0 means none.
TEST(GridUsedRows, EndAtTheFirstBlankKeyAndUnsavedRowsBelowAreFound)
{
    TextGrid g = smallTable();
    const std::vector<int> saved = {1, 2, 3, 4};
    EXPECT_EQ(Grid_Used_Rows(g, 1), 0);
    EXPECT_EQ(Grid_First_Unsaved_Row(g, 1, saved), 0);

    fillRow(g, 1, "A");
    fillRow(g, 2, "B");
    EXPECT_EQ(Grid_Used_Rows(g, 1), 2);
    EXPECT_EQ(Grid_First_Unsaved_Row(g, 1, saved), 0);

    // Row 3's key is only blanks, so counting stops before it. A cleared check box "N" in row 5
    // holds nothing.
    g.setCell(3, 1, "  "); // blank key: ends the used rows but holds nothing
    g.setCell(5, 2, "N");  // a cleared check box is nothing to lose
    EXPECT_EQ(Grid_First_Unsaved_Row(g, 1, saved), 0);

    g.setCell(5, 2, "Y");
    EXPECT_EQ(Grid_First_Unsaved_Row(g, 1, saved), 5);
    // Column 2 is not in this list, so the "Y" in row 5 is not counted.
    EXPECT_EQ(Grid_First_Unsaved_Row(g, 1, {1, 3, 4}), 0); // only saved columns count

    g.setCell(3, 4, "left behind"); // the key row itself is lost too
    EXPECT_EQ(Grid_First_Unsaved_Row(g, 1, saved), 3);
    fillRow(g, 4, "D");
    // Row 4 is full, but it lies below the blank key at row 3, so the count stays at 2.
    EXPECT_EQ(Grid_Used_Rows(g, 1), 2);
}

TEST(RowClipboard, IsOneSharedInstance)
{
    TextGrid g = smallTable();
    fillRow(g, 1, "A");
    // The overloads without a clipboard argument copy into and paste from the shared
    // Row_Clipboard().
    Grid_Copy_Row(g, 1);
    EXPECT_EQ(Row_Clipboard().front(), "A");
    RecordingPrompter p;
    EXPECT_TRUE(Grid_Paste_Row(g, 2, true, p, messages()));
    EXPECT_EQ(g.cell(2, 1), "A");
}

} // namespace
} // namespace fabrello::shell
