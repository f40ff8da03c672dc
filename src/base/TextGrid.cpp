/*
 * Stores the grid as one row-major vector of strings plus one record per column, with every
 * accessor mapping (r, c) to index r * cols + c. Sizes below 1 are raised to 1, so row 0 and
 * column 0 always exist, and column 0 is marked as the row-number column when the grid is built.
 * setRowCount leaves the column count fixed, and clearData refills column 0 with row numbers.
 */
#include "base/TextGrid.h"

#include "base/Text.h"

#include <cassert>

namespace fabrello {

// Members are initialized in declaration order, so m_cells and m_columns are sized from the
// already raised counts: TextGrid(0, 3) gives 1 × 3 cells.
TextGrid::TextGrid(int rows, int cols)
    : m_rows(rows < 1 ? 1 : rows), m_cols(cols < 1 ? 1 : cols),
      m_cells(size_t(m_rows) * size_t(m_cols)), m_columns(size_t(m_cols))
{
    m_columns[0].kind = ColumnKind::RowNumber;
}

const std::string& TextGrid::cell(int r, int c) const
{
    assert(r >= 0 && r < m_rows && c >= 0 && c < m_cols);
    // With 4 columns, cell (2, 3) is element 2 * 4 + 3 = 11.
    return m_cells[size_t(r) * size_t(m_cols) + size_t(c)];
}

void TextGrid::setCell(int r, int c, std::string_view text)
{
    assert(r >= 0 && r < m_rows && c >= 0 && c < m_cols);
    m_cells[size_t(r) * size_t(m_cols) + size_t(c)].assign(text);
}

ColumnKind TextGrid::columnKind(int c) const
{
    assert(c >= 0 && c < m_cols);
    return m_columns[size_t(c)].kind;
}

void TextGrid::setColumnKind(int c, ColumnKind kind)
{
    assert(c >= 0 && c < m_cols);
    m_columns[size_t(c)].kind = kind;
}

const std::vector<std::string>& TextGrid::columnValues(int c) const
{
    assert(c >= 0 && c < m_cols);
    return m_columns[size_t(c)].values;
}

void TextGrid::setColumnValues(int c, std::vector<std::string> values)
{
    assert(c >= 0 && c < m_cols);
    m_columns[size_t(c)].values = std::move(values);
}

bool TextGrid::isHidden(int c) const
{
    assert(c >= 0 && c < m_cols);
    return m_columns[size_t(c)].hidden;
}

void TextGrid::setHidden(int c, bool hidden)
{
    assert(c >= 0 && c < m_cols);
    m_columns[size_t(c)].hidden = hidden;
}

void TextGrid::setRowCount(int rows)
{
    if (rows < 1)
        rows = 1;
    // Only whole rows are added or cut at the end, so kept cells keep their indices: with 4
    // columns, 3 rows grow from 12 to 20 cells at 5 rows.
    m_cells.resize(size_t(rows) * size_t(m_cols));
    m_rows = rows;
}

void TextGrid::clearData()
{
    // Row 0, the header, is skipped, and column 0 of row r gets the text of r.
    for (int r = 1; r < m_rows; ++r) {
        std::string* row = &m_cells[size_t(r) * size_t(m_cols)];
        row[0] = std::to_string(r);
        for (int c = 1; c < m_cols; ++c)
            row[c].clear();
    }
}

bool TextGrid::isBlank(int r, int c) const
{
    return Trim(cell(r, c)).empty();
}

} // namespace fabrello
