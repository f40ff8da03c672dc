#pragma once
// The cells of a table editor's grids as they stood at one moment (after a
// load or a save), so that Cancel can tell whether the user changed anything.
// The header row and the row-number column are not part of what is kept.
#include "base/TextGrid.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace fabrello {

class GridSnapshot {
public:
    // Keeps every cell of 'grids', in order.
    void Keep(std::initializer_list<const TextGrid*> grids)
    {
        m_cells.clear();
        forEachCell(grids, [this](const std::string& cell) { m_cells.push_back(cell); });
    }

    // True when a cell of 'grids' differs from the one kept, or the number of
    // cells differs.
    bool Differs(std::initializer_list<const TextGrid*> grids) const
    {
        size_t i = 0;
        bool changed = false;
        forEachCell(grids, [&](const std::string& cell) {
            changed = changed || i >= m_cells.size() || m_cells[i] != cell;
            ++i;
        });
        return changed || i != m_cells.size();
    }

private:
    template <typename F> static void forEachCell(std::initializer_list<const TextGrid*> grids, F f)
    {
        for (const TextGrid* g : grids)
            for (int r = 1; r < g->rows(); ++r)
                for (int c = 1; c < g->cols(); ++c)
                    f(g->cell(r, c));
    }

    std::vector<std::string> m_cells;
};

} // namespace fabrello
