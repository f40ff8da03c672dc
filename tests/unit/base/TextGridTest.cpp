/*
 * Checks TextGrid, a table of strings whose column 0 holds row numbers and whose row 0 shows the
 * headers, as cell(0, 1) returning "Topic" after setHeader(1) shows. A new grid is all empty text,
 * and kind, value list, hidden flag and header are kept per column. clearData renumbers column 0
 * and empties the data cells while keeping headers and column settings, and isBlank treats blanks
 * and control bytes as empty.
 */
#include "base/TextGrid.h"

#include <gtest/gtest.h>

namespace fabrello {
namespace {

TEST(TextGrid, StartsEmptyWithRowNumberColumnAndKeepsColumnProperties)
{
    TextGrid g(4, 3);
    EXPECT_EQ(g.rows(), 4);
    EXPECT_EQ(g.cols(), 3);
    EXPECT_EQ(g.columnKind(0), ColumnKind::RowNumber);
    EXPECT_EQ(g.columnKind(1), ColumnKind::Text);
    for (int r = 0; r < g.rows(); ++r)
        for (int c = 0; c < g.cols(); ++c)
            EXPECT_EQ(g.cell(r, c), "");

    g.setColumnKind(2, ColumnKind::List);
    g.setColumnValues(2, {"0", "1"});
    g.setHidden(2, true);
    g.setHeader(1, "Topic");
    g.setCell(3, 2, "  x ");
    EXPECT_EQ(g.columnKind(2), ColumnKind::List);
    EXPECT_EQ(g.columnValues(2), (std::vector<std::string>{"0", "1"}));
    EXPECT_TRUE(g.isHidden(2));
    EXPECT_FALSE(g.isHidden(1));
    EXPECT_EQ(g.header(1), "Topic");
    EXPECT_EQ(g.cell(0, 1), "Topic");
    EXPECT_EQ(g.cell(3, 2), "  x "); // cells keep their text untrimmed
}

TEST(TextGrid, ClearDataNumbersRowsAndKeepsHeadersAndColumnSettings)
{
    TextGrid g(4, 3);
    g.setHeader(1, "H");
    g.setHidden(2, true);
    g.setCell(1, 0, "junk");
    g.setCell(2, 1, "a");
    g.setCell(3, 2, "b");
    g.clearData();
    EXPECT_EQ(g.header(1), "H");
    EXPECT_TRUE(g.isHidden(2));
    for (int r = 1; r < 4; ++r) {
        // After clearData, column 0 of row r holds r in decimal, and the "junk" is gone.
        EXPECT_EQ(g.cell(r, 0), std::to_string(r));
        EXPECT_EQ(g.cell(r, 1), "");
        EXPECT_EQ(g.cell(r, 2), "");
    }
}

TEST(TextGrid, SetRowCountKeepsRowsThatRemainAndAddsEmptyOnes)
{
    TextGrid g(3, 2);
    g.setCell(1, 1, "a");
    g.setCell(2, 1, "b");
    // Shrinking to two rows drops row 2's "b", so growing back to four gives an empty row 2 rather
    // than the old text.
    g.setRowCount(2);
    EXPECT_EQ(g.rows(), 2);
    EXPECT_EQ(g.cell(1, 1), "a");
    g.setRowCount(4);
    EXPECT_EQ(g.rows(), 4);
    EXPECT_EQ(g.cell(1, 1), "a");
    EXPECT_EQ(g.cell(2, 1), "");
    EXPECT_EQ(g.cell(3, 1), "");
}

TEST(TextGrid, BlankMeansEmptyAfterTrimmingBlanksAndControls)
{
    TextGrid g(2, 2);
    const struct {
        const char* text;
        bool blank;
    } cases[] = {{"", true}, {"   ", true}, {"\t \r\n", true}, {" a ", false}, {"N", false}};
    for (const auto& c : cases) {
        g.setCell(1, 1, c.text);
        EXPECT_EQ(g.isBlank(1, 1), c.blank) << '"' << c.text << '"';
    }
}

} // namespace
} // namespace fabrello
