#pragma once
// A table editor's TextGrid seen by a QTableView. The model holds no cells of
// its own: every read and write goes to the grid. Model row i is grid row
// i + 1 (grid row 0 holds the headers); model column c is grid column c, so
// hidden columns keep their numbers and are hidden in the view only.
#include "base/TextGrid.h"

#include <QAbstractTableModel>

#include <functional>
#include <string>
#include <vector>

namespace fabrello::ui {

class TextGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    TextGridModel(TextGrid& grid, QObject* parent);

    TextGrid& grid() const { return m_grid; }

    // Called after the user changed a cell through the view (not for the
    // resets and row changes the dialog makes itself).
    std::function<void(int gridRow, int col)> edited;

    // Header hints of columns 1 onwards: entry c - 1 is the hint of column c.
    void setHints(std::vector<std::string> hints);

    // Grid row of a model index and the reverse.
    static int gridRow(const QModelIndex& index) { return index.row() + 1; }
    QModelIndex cellIndex(int gridRow, int col) const { return index(gridRow - 1, col); }

    // Runs 'change', which may rewrite any cell or the headers, as one model
    // reset: the view drops its editors and asks for everything again.
    void resetWith(const std::function<void()>& change);
    // Tells the view that grid rows 'first' ... 'last' changed.
    void rowsChanged(int first, int last);
    // Tells the view that the header texts changed.
    void headersChanged();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    TextGrid& m_grid;
    std::vector<std::string> m_hints;
};

// A text as one line for a cell: line breaks shown as a return sign.
QString One_Line(const std::string& text);

} // namespace fabrello::ui
