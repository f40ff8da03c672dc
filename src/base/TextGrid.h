#pragma once
// The data of a table editor: a grid of text cells with a fixed header row 0 and a
// fixed row-number column 0. Every cell holds a string; a check-box cell holds its
// state as text ("Y" / "N"). Columns keep their numbers whether shown or hidden,
// and each column has the kind of editor the view offers for it.
#include <string>
#include <string_view>
#include <vector>

namespace fabrello {

enum class ColumnKind {
    RowNumber, // column 0: the row number, never edited
    Text,      // free text
    Number,    // free text read as an integer by the checks
    CheckBox,  // "Y" when set, "N" when cleared, empty when never touched
    List,      // one of the column's values (or empty)
    Suggest    // free text; the column's values are offered as suggestions
};

class TextGrid {
public:
    // 'rows' and 'cols' include the header row and the row-number column.
    // Every cell starts empty; columns start as shown text columns.
    TextGrid(int rows = 1, int cols = 1);

    int rows() const { return m_rows; }
    int cols() const { return m_cols; }

    // Cell access; indices are not checked beyond a debug assertion.
    const std::string& cell(int r, int c) const;
    // Assigns in place, so a cell refilled on every load reuses its storage.
    void setCell(int r, int c, std::string_view text);

    // The header text of a column (the text of row 0).
    const std::string& header(int c) const { return cell(0, c); }
    void setHeader(int c, std::string_view text) { setCell(0, c, text); }

    ColumnKind columnKind(int c) const;
    void setColumnKind(int c, ColumnKind kind);
    // Values of a List column, or suggestions of a Suggest column.
    const std::vector<std::string>& columnValues(int c) const;
    void setColumnValues(int c, std::vector<std::string> values);

    bool isHidden(int c) const;
    void setHidden(int c, bool hidden);

    // Changes the number of rows; kept rows keep their cells, new rows are empty.
    void setRowCount(int rows);
    // Empties every cell of the data rows (header row untouched), then writes
    // the row numbers "1", "2", ... into column 0.
    void clearData();

    // True when the cell is empty after removing blanks and control characters.
    bool isBlank(int r, int c) const;

private:
    struct Column {
        ColumnKind kind = ColumnKind::Text;
        bool hidden = false;
        std::vector<std::string> values;
    };
    int m_rows;
    int m_cols;
    std::vector<std::string> m_cells; // row-major
    std::vector<Column> m_columns;
};

} // namespace fabrello
