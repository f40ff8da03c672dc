#pragma once
// Row operations, Enter-key movement and column auto-size shared by the table
// editors. They are free functions over a TextGrid: row 0 (headers) and column 0
// (row numbers) are never touched, and a table never gains or loses rows.
#include "base/Prompter.h"
#include "base/TextGrid.h"
#include "shell/AppSettings.h"
#include "shell/MessageTable.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fabrello::shell {

// The texts of the data columns (column 1 first) of the row copied last. It does
// not know which table it came from: each editor keeps its own "holds a row of my
// table" flag and passes it to Grid_Paste_Row.
using RowClipboard = std::vector<std::string>;

// The program's one clipboard, shared by every table; empty at start.
RowClipboard& Row_Clipboard();

// Empties row 'row' by moving every row below it up by one; the last row becomes empty.
void Grid_Delete_Row(TextGrid& grid, int row);

// Opens an empty row at 'row' by moving it and every row below down by one; the
// last row's content is lost. With 'preset', column 1 of the new row gets "Y".
void Grid_Insert_Row(TextGrid& grid, int row, bool preset);

// Replaces the clipboard with the data columns of 'row' (hidden columns included).
void Grid_Copy_Row(const TextGrid& grid, int row, RowClipboard& clipboard = Row_Clipboard());

// Copies the clipboard into 'row'. Refuses with message 1702 when 'clipboardValid'
// is false and with 1701 when the clipboard does not hold one text per data
// column; asks 1700 (Yes/No) before overwriting a row that holds text outside its
// check-box columns. Returns true when the row was written. The clipboard is kept.
bool Grid_Paste_Row(TextGrid& grid, int row, bool clipboardValid, Prompter& prompter,
                    const MessageTable& messages,
                    const RowClipboard& clipboard = Row_Clipboard());

// The Enter key: where the current cell goes and whether the key is consumed.
struct EnterJump {
    bool consumed = false; // true: the cell editor must not see the key
    int row = 0;           // the new current cell (unchanged when it does not move)
    int col = 0;
};
constexpr int kEnterKey = 13;

// With 'enable_jump_field_tables' on and 'key' Enter, moves right over the visible
// columns, then to the first visible data column of the next row (row 1 after the
// last row), and consumes the key. Otherwise nothing happens.
EnterJump Grid_Enter_Jump(const TextGrid& grid, int currentRow, int currentCol, int key,
                          const AppSettings& settings);

// A double-click on a cell. With 'Double_Click_Auto_Size' on and 'row' 0 (a header
// cell), returns the width of the widest text of column 'col' (header included) as
// 'measure' gives it, without margin; otherwise nullopt (leave the width alone).
std::optional<int> Grid_AutoSize_Column(const TextGrid& grid, int row, int col,
                                        const AppSettings& settings,
                                        const std::function<int(std::string_view)>& measure);

// The used rows of a table run from row 1 to the row before the first row whose
// key column is blank; returns their count (0 when row 1 is blank).
int Grid_Used_Rows(const TextGrid& grid, int keyCol);

// The first row after the used rows that still holds something that saving would
// write, or 0 when there is none. Only the columns in 'savedCols' count; a
// check-box cell counts when it is set ("Y"), any other cell when it is not blank.
int Grid_First_Unsaved_Row(const TextGrid& grid, int keyCol, const std::vector<int>& savedCols);

} // namespace fabrello::shell
