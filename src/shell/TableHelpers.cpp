/*
 * Implements the table editors' row operations on a TextGrid. The writing functions start every
 * column loop at 1, so column 0 is never written. Delete and insert shift cell texts within the
 * fixed row count. Copy and paste go through a vector of texts indexed from column 1. The Enter,
 * auto-size and used-row helpers only read the grid and return where to go or what to set.
 */
#include "shell/TableHelpers.h"

#include "base/Text.h"

#include <algorithm>

namespace fabrello::shell {

// A function-local static, created on first use and shared by every caller that takes the default
// clipboard argument.
RowClipboard& Row_Clipboard()
{
    static RowClipboard clipboard;
    return clipboard;
}

void Grid_Delete_Row(TextGrid& grid, int row)
{
    // Each row from 'row' takes the texts of the next one. With 5 rows and row 2, rows 2 and 3
    // take rows 3 and 4, then row 4 is blanked.
    const int last = grid.rows() - 1;
    for (int r = row; r < last; ++r)
        for (int c = 1; c < grid.cols(); ++c)
            grid.setCell(r, c, grid.cell(r + 1, c));
    for (int c = 1; c < grid.cols(); ++c)
        grid.setCell(last, c, std::string());
}

void Grid_Insert_Row(TextGrid& grid, int row, bool preset)
{
    // Walks upward from the second-to-last row so no row is overwritten before it has moved. With
    // 5 rows and row 1, rows 3, 2 and 1 move to 4, 3 and 2, and row 4's old text is dropped.
    const int last = grid.rows() - 1;
    for (int r = last - 1; r >= row; --r)
        for (int c = 1; c < grid.cols(); ++c)
            grid.setCell(r + 1, c, grid.cell(r, c));
    for (int c = 1; c < grid.cols(); ++c)
        grid.setCell(row, c, std::string());
    if (preset && grid.cols() > 1)
        grid.setCell(row, 1, "Y");
}

void Grid_Copy_Row(const TextGrid& grid, int row, RowClipboard& clipboard)
{
    clipboard.clear();
    for (int c = 1; c < grid.cols(); ++c)
        clipboard.push_back(grid.cell(row, c));
}

bool Grid_Paste_Row(TextGrid& grid, int row, bool clipboardValid, Prompter& prompter,
                    const MessageTable& messages, const RowClipboard& clipboard)
{
    if (!clipboardValid) {
        prompter.Error(messages.Text(1702));
        return false;
    }
    // The clipboard must hold one text per data column, so a row copied from a table with another
    // column count is refused.
    if (clipboard.size() != size_t(grid.cols() - 1)) {
        prompter.Error(messages.Text(1701));
        return false;
    }
    bool used = false;
    // Stops at the first non-blank cell outside check-box columns, so check boxes alone never make
    // the row count as used.
    for (int c = 1; c < grid.cols() && !used; ++c)
        used = grid.columnKind(c) != ColumnKind::CheckBox && !grid.isBlank(row, c);
    if (used && !prompter.Ask_Discard(messages.Text(1700)))
        return false;
    // Copy first: the clipboard may be the caller's view of this very row.
    const RowClipboard values = clipboard;
    for (int c = 1; c < grid.cols(); ++c)
        grid.setCell(row, c, values[size_t(c - 1)]);
    return true;
}

EnterJump Grid_Enter_Jump(const TextGrid& grid, int currentRow, int currentCol, int key,
                          const AppSettings& settings)
{
    // The key passes through untouched unless the option is on and the key is Enter. From then on
    // it is consumed, even on the header row or the row-number column, where the cell stays put.
    EnterJump jump{false, currentRow, currentCol};
    if (!settings.enable_jump_field_tables || key != kEnterKey)
        return jump;
    jump.consumed = true;
    if (currentRow <= 0 || currentCol <= 0)
        return jump;
    for (int c = currentCol + 1; c < grid.cols(); ++c) {
        if (!grid.isHidden(c)) {
            jump.col = c;
            return jump;
        }
    }
    // With no visible column to the right, the cell wraps to the first visible data column of the
    // next row. After the last row it goes to row 1, so with 10 rows, row 9 goes to row 1.
    int first = 1;
    while (first < grid.cols() - 1 && grid.isHidden(first))
        ++first;
    jump.col = first;
    jump.row = currentRow >= grid.rows() - 1 ? 1 : currentRow + 1;
    return jump;
}

std::optional<int> Grid_AutoSize_Column(const TextGrid& grid, int row, int col,
                                        const AppSettings& settings,
                                        const std::function<int(std::string_view)>& measure)
{
    // Only a click on the header of an existing column sizes it. The widest non-empty text wins,
    // and an all-empty column gives 0.
    if (!settings.Double_Click_Auto_Size || row != 0 || col < 0 || col >= grid.cols())
        return std::nullopt;
    int width = 0;
    for (int r = 0; r < grid.rows(); ++r) {
        const std::string& text = grid.cell(r, col);
        if (!text.empty())
            width = std::max(width, measure(text));
    }
    return width;
}

int Grid_Used_Rows(const TextGrid& grid, int keyCol)
{
    // With rows 1 to 3 filled and row 4 blank, r stops at 4 and 3 is returned.
    int r = 1;
    while (r < grid.rows() && !grid.isBlank(r, keyCol))
        ++r;
    return r - 1;
}

int Grid_First_Unsaved_Row(const TextGrid& grid, int keyCol, const std::vector<int>& savedCols)
{
    // Scans only the rows after the used block. A check-box cell counts only when its trimmed text
    // is Y in any case. Row 0 is never returned, so 0 means none.
    for (int r = Grid_Used_Rows(grid, keyCol) + 1; r < grid.rows(); ++r) {
        for (int c : savedCols) {
            bool holds = grid.columnKind(c) == ColumnKind::CheckBox
                             ? Equal_Ignore_Ascii_Case(Trim(grid.cell(r, c)), "Y")
                             : !grid.isBlank(r, c);
            if (holds)
                return r;
        }
    }
    return 0;
}

} // namespace fabrello::shell
